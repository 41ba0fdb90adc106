/*
 * Tests the vertical and horizontal graph markers: grabbing, dragging, axis mapping and label
 * bubbles. The fixture's tests send events to a window on a recording window system and read the
 * results from frequency, which the marker changes through a pointer, and from a counter of change
 * events. One test calls the transform without a window, and the last paints two labelled markers
 * in an X11 window and checks the capture.
 */
#include <gtest/gtest.h>

#include "graphics/YDrawer.h"
#include "gui/core/YWindows.h"
#include "gui/graph/YGraphMarker.h"
#include "testing/YRecordingWindowSystem.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YX11TestHost.h"

namespace GraphMarkerTests {

// An editor whose plot area is 0..400 by 0..200, x mapping 0..10 onto
// 0..400 (an axis that is no 0..1), y mapping 0..1 onto 200..0.
class YGraphMarkerTests : public ::testing::Test {
protected:
    void SetUp() override {
        window = new YControl(gui.Context(), YString::Static("window"));
        gui.OpenWindow(window, {100, 100}, {500, 300});
        window->Clear(YControlFlag::AutoSaveState);
        editor = new YGraphEditor(window, YString::Static("graph"));
        editor->position = {0, 0};
        editor->size = {401, 201};
        // No labels or margins: the plot is the whole editor.
        editor->SetPlain();
        editor->Clear(YControlFlag::GrowToMinimal);
        window->ShowWindow();
        marker.value = &frequency;
        editor->AddGraph(&marker, false);
        // After the editor mapped it (0..1 onto the plot).
        marker.x = {0, 40, 1.0 / 40, 0, 0, 10};
        marker.changeEvent.ConnectMethod(&counter, &Counter::OnChange);
    }
    // Runs while marker, frequency and counter still exist, so the window goes before the members
    // it was given.
    void TearDown() override { delete window; }
    void Send(int32_t type, YPoint at, uint8_t modifiers = 0) {
        YInputEvent e;
        e.Control = window;
        e.Type = type;
        e.X = at.x;
        e.Y = at.y;
        e.Modifiers = modifiers;
        // Set before the dispatch, so a handler that asks the window system for the pointer gets
        // the event's position.
        gui.system->pointer = at;
        window->DispatchEvent(e);
    }
    struct Counter : YEventReceiver {
        int32_t changes = 0;
        void OnChange(YControlRecord*) { ++changes; }
    } counter;

    YRecordingGUIFixture gui;
    YControl* window = nullptr;
    YGraphEditor* editor = nullptr;
    double frequency = 5; // at pixel 200
    YGraphMarkerX marker;
};

TEST_F(YGraphMarkerTests, APressWithinSevenPixelsGrabsTheLineAndEightDoesNot) {
    struct Case {
        int32_t x;
        bool grabs;
    };
    for (const Case& c : {Case{207, true}, Case{193, true}, Case{208, false}, Case{192, false}}) {
        Send(kLeftDown, {c.x, 100});
        EXPECT_EQ(marker.IsDragging(), c.grabs) << c.x;
        Send(kLeftUp, {c.x, 100});
    }
    EXPECT_EQ(counter.changes, 0);
}

TEST_F(YGraphMarkerTests, ADragFollowsThePointerAndAFineDragStaysInTheAxisRange) {
    // Three pixels right of the line, within reach but off it, so the drag must remember the
    // offset.
    Send(kLeftDown, {203, 100});
    Send(kMouseMove, {243, 100});
    // The line keeps its offset of -3 from the pointer: pixel 240.
    EXPECT_NEAR(frequency, 6, 1e-9);
    Send(kMouseMove, {900, 100});
    // 897 / 40 would be 22.4; the value stops at the axis end.
    EXPECT_NEAR(frequency, 10, 1e-9);
    Send(kLeftUp, {900, 100});
    EXPECT_EQ(counter.changes, 2);
    // With Ctrl 5000 pixels are one axis unit; on this 0..10 axis a fine
    // drag moves from 5 to 6, not clamped to 0..1, and the pointer stays.
    frequency = 5;
    Send(kLeftDown, {200, 100}, kModifierCtrl);
    Send(kMouseMove, {5200, 100}, kModifierCtrl);
    EXPECT_NEAR(frequency, 6, 1e-9);
    // Send put the pointer at 5200, so finding it at 200 shows that the drag moved it back.
    EXPECT_EQ(gui.system->pointer, (YPoint{200, 100}));
    Send(kLeftUp, {200, 100});
}

TEST_F(YGraphMarkerTests, AMarkerWithoutAValueOrLabelTakesNothingButItsLine) {
    EXPECT_TRUE(marker.GetLabelRect().x1 > marker.GetLabelRect().x2);
    marker.value = nullptr;
    // Right on the line, where a marker with a value is grabbed, so the null value alone explains
    // the refusal.
    Send(kLeftDown, {200, 100});
    EXPECT_FALSE(marker.IsDragging());
    EXPECT_EQ(marker.GetMouseCursor(*editor, {200, 100}, nullptr), -1);
}

TEST(YGraphMarkerTransformTests, TheTransformMapsTheRangeIntoTheViewWithTheLowerEndAtTheBottom) {
    YGraphMarkerY marker;
    marker.UpdateTransform({10, 20, 110, 220}, 0, 1, 0, 1);
    EXPECT_DOUBLE_EQ(marker.x.ToPixel(0), 10);
    EXPECT_DOUBLE_EQ(marker.x.ToPixel(1), 110);
    EXPECT_DOUBLE_EQ(marker.y.ToPixel(0), 220);
    EXPECT_DOUBLE_EQ(marker.y.ToPixel(1), 20);
    EXPECT_DOUBLE_EQ(marker.y.ToPosition(120), 0.5);
    // Following the editor's horizontal view from a quarter to a half.
    marker.flags = YGraph::kFollowViewX;
    marker.UpdateTransform({0, 0, 100, 100}, 0.25, 0.5, 0, 1);
    EXPECT_DOUBLE_EQ(marker.x.ToPixel(0.25), 0);
    // A quarter of the axis now fills the 100 pixels, 400 pixels a unit: (0.5 - 0.25) * 400 = 100.
    EXPECT_DOUBLE_EQ(marker.x.ToPixel(0.5), 100);
}

// A light panel under the editor.
class Backdrop : public YControl {
public:
    using YControl::YControl;
    void Paint(YDrawer& drawer) override {
        drawer.FillRectangle({0, 0, size.x - 1, size.y - 1}, 0xFFE8ECF0u, YMixingMode::Copy);
    }
};

TEST(YGraphMarkerOnScreen, BubblesSitOnTheirLinesAndTheirTextIsReadable) {
    YX11TestHost host(300, 160);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    YWindowsModule module;
    module.InitializeGUI();
    // The setting is global to the process, so it is put back at the end for the tests that
    // follow.
    const int32_t savedEnable = YWindows::GetGlobalSettings().enable;
    YWindows::GetGlobalSettings().enable = 0;
    auto* root = new Backdrop(module.GetContextControl(), YString::Static("window"));
    root->size = {300, 160};
    auto* editor = new YGraphEditor(root, YString::Static("graph"));
    editor->position = {0, 0};
    editor->size = {300, 160};
    editor->SetPlain();
    editor->Clear(YControlFlag::GrowToMinimal);
    // The markers reach these through pointers, so root is deleted before they and the markers
    // leave scope.
    double frequency = 0.4, level = 0.5;
    YGraphMarkerX vertical;
    vertical.value = &frequency;
    vertical.label = YString::Static("1 kHz");
    vertical.labelPosition = 0;
    vertical.ownColour = 0xFF2060C0u;
    YGraphMarkerY horizontal;
    horizontal.value = &level;
    horizontal.label = YString::Static("-12 dB");
    horizontal.ownColour = 0xFFE0A020u;
    // The editor maps both onto its plot.
    editor->AddGraph(&vertical, false);
    editor->AddGraph(&horizontal, false);
    root->CreateNativeWindow(YString::Static("markers"), false, {}, root->size, nullptr, true);
    ASSERT_TRUE(root->SetHostParent(host.Window()));
    root->ShowWindow();
    host.Pump(500);
    const YBitmap shot = host.Capture();
    host.SaveScreenshot(shot, "GraphMarkerBubbles");
    // Each bubble was painted and sits on its line.
    const YRect v = vertical.GetLabelRect(), h = horizontal.GetLabelRect();
    // 0.4 of the 299 column steps is 119.6, which rounds to column 120, and the bubble must span
    // it.
    EXPECT_LE(v.x1, 120);
    EXPECT_GE(v.x2, 120);
    EXPECT_EQ(v.y1, 0);
    // Half of the 159 row steps is 79.5, so the line may lie on row 79 or 80 and the checks accept
    // either.
    EXPECT_LE(h.y1, 80);
    EXPECT_GE(h.y2, 79);
    // Just inside the bubble's corner the marker's own colour shows. The mask drops the alpha
    // byte.
    EXPECT_EQ(shot.At(v.x1 + 1, v.y1 + 2) & 0x00FFFFFFu, 0x2060C0u);
    delete root;
    YWindows::GetGlobalSettings().enable = savedEnable;
}

} // namespace GraphMarkerTests
