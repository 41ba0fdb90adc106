/*
 * Tests the horizontal, interval and vertical trackers by the normalized values they end up with.
 * Send passes input to the window, which dispatches it to the tracker under the pointer or in
 * focus, and the tests then read the YValue the tracker edits. Positions are in window
 * coordinates, so the expected values follow from where the thumb's middle can travel.
 */
#include <gtest/gtest.h>

#include "gui/controls/YTracker.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"
#include "testing/YRecordingWindowSystem.h"

namespace TrackerTests {

// The normalized size of one fine step; the expected results of Ctrl drags and wheel turns are
// multiples of it.
constexpr double kInc = 0.00025;

// A tracker at (50, 50), 210 by 20: its thumb of 10 travels 200 pixels.
class YTrackerTests : public ::testing::Test {
protected:
    void SetUp() override {
        window = new YControl(gui.Context(), YString::Static("window"));
        gui.OpenWindow(window, {100, 100}, {300, 200});
        window->Clear(YControlFlag::AutoSaveState);
        value = new YValue(YValueCell<double>(0.5), 0, 1);
        tracker = new YTracker(window, YString::Static("t"), value, true);
        tracker->position = {50, 50};
        tracker->size = {210, 20};
        // The tests' arithmetic depends on the width staying 210, so the tracker must not be
        // enlarged to a minimal size.
        tracker->Clear(YControlFlag::GrowToMinimal);
        window->ShowWindow();
        tracker->SetFocus();
    }
    void TearDown() override { delete window; }
    void Send(int32_t type, YPoint at, uint8_t modifiers = 0, int32_t key = 0, int32_t wheel = 0) {
        YInputEvent e;
        e.Control = window;
        e.Type = type;
        e.X = at.x;
        e.Y = at.y;
        e.Modifiers = modifiers;
        e.KeyCode = key;
        e.WheelDelta = wheel;
        // For mouse events the recorded system pointer has to agree with the event's position. Key
        // events leave it where it was.
        if (type <= kMouseWheel) gui.system->pointer = at;
        window->DispatchEvent(e);
    }

    YRecordingGUIFixture gui;
    YControl* window = nullptr;
    YValue* value = nullptr;
    YTracker* tracker = nullptr;
};

TEST_F(YTrackerTests, APressJumpsToThePointerClampedAndCtrlDragsFinely) {
    struct Case {
        const char* what;
        int32_t x;
        double value;
    };
    // The thumb's middle at x 55 is 0, at x 255 is 1.
    for (const Case& c : {Case{"left of the track", 52, 0}, Case{"the middle", 155, 0.5},
                          Case{"a quarter", 105, 0.25}, Case{"right of the track", 258, 1}}) {
        Send(kLeftDown, {c.x, 60});
        Send(kLeftUp, {c.x, 60});
        EXPECT_NEAR(value->GetNormalized(), c.value, 1e-9) << c.what;
    }
    value->SetNormalized(0.5);
    // The press lands on the thumb's middle at 0.5. Moving up 10 pixels then adds 4 steps a pixel,
    // 40 * 0.00025 = 0.01, so the value is 0.51. The pointer ends at the press point again,
    // although Send had moved it to y 50.
    Send(kLeftDown, {155, 60}, kModifierCtrl);
    Send(kMouseMove, {155, 50}, kModifierCtrl);
    EXPECT_NEAR(value->GetNormalized(), 0.5 + 40 * kInc, 1e-9);
    EXPECT_EQ(gui.system->pointer, (YPoint{155, 60}));
    // Escape goes back to the press's value, and the drag goes on.
    Send(kKeyDown, {155, 60}, 0, 27);
    EXPECT_NEAR(value->GetNormalized(), 0.5, 1e-9);
    Send(kLeftUp, {155, 60});
    // One wheel notch of 120 adds 4 steps, 0.001. With Shift held the same notch leaves the value
    // alone.
    Send(kMouseWheel, {155, 60}, 0, 0, 120);
    EXPECT_NEAR(value->GetNormalized(), 0.5 + 4 * kInc, 1e-9);
    Send(kMouseWheel, {155, 60}, kModifierShift, 0, 120);
    EXPECT_NEAR(value->GetNormalized(), 0.5 + 4 * kInc, 1e-9);
}

TEST_F(YTrackerTests, AnIntervalTrackerEditsItsTopLimitWithTheRightButtonAndAlt) {
    auto* top = new YValue(YValueCell<double>(0.9), 0, 1);
    auto* interval = new YTracker(window, YString::Static("i"), new YValue(YValueCell<double>(0.1), 0, 1),
                                  true, top, true);
    interval->position = {50, 100};
    interval->size = {210, 20};
    interval->Clear(YControlFlag::GrowToMinimal);
    // x 235 stands for (235 - 55) / 200 = 0.9. The limit follows the pointer's place: adding the
    // 30 pixels dragged to the starting 0.9 would have ended at 1.
    Send(kRightDown, {205, 110});
    Send(kMouseMove, {235, 110});
    Send(kRightUp, {235, 110});
    EXPECT_NEAR(top->GetNormalized(), 0.9, 1e-9);
    // Keys go to the focused control, and SetUp had given the focus to the other tracker.
    interval->SetFocus();
    // Alt + Home takes the top limit to its minimum: below the bottom
    // limit, so the two swap and the bottom shows first.
    Send(kKeyDown, {0, 0}, kModifierAlt, 36);
    EXPECT_NEAR(interval->GetValue()->GetNormalized(), 0, 1e-9);
    EXPECT_NEAR(top->GetNormalized(), 0.1, 1e-9);
    // End without Alt takes the bottom limit to 1, above the top's 0.1, so the two swap again: the
    // bottom becomes 0.1 and the top 1.
    Send(kKeyDown, {0, 0}, 0, 35);
    EXPECT_NEAR(interval->GetValue()->GetNormalized(), 0.1, 1e-9);
    EXPECT_NEAR(top->GetNormalized(), 1, 1e-9);
    YXMLItem help(YString("help"));
    interval->GetHelpEntry(help);
    EXPECT_EQ(help.GetAttributeText(YHashedString("controlname"), {}).ToUtf8(), "Interval tracker");
    EXPECT_EQ(help.CountSubItems(YString("controlitem")), 8);
}

TEST_F(YTrackerTests, TheVerticalSliderAsksForTextEntryOnItsThumbOnly) {
    auto* slider = new YVTracker(window, YString::Static("v"), new YValue(YValueCell<double>(0), 0, 1), true);
    EXPECT_EQ(slider->minimalClientSize.y, 80);
    EXPECT_EQ(slider->layoutRatio.x, 0);
    // Setting the client rectangle directly fixes the track at 110 pixels without a layout, so y
    // 105 is on the thumb at the bottom and y 20 is on the bare track.
    slider->clientRect = {0, 0, 19, 109};
    // Value 0: the thumb lies at the bottom.
    EXPECT_TRUE(slider->IsTextEntryPoint({10, 105}));
    EXPECT_FALSE(slider->IsTextEntryPoint({10, 20}));
}

} // namespace TrackerTests
