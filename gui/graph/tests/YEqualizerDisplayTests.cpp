#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "dsp/YSideChainEq.h"
#include "graphics/YBitmap.h"
#include "graphics/YPNGImage.h"
#include "gui/core/YStyleBase.h"
#include "gui/graph/YEqualizerDisplay.h"
#include "gui/graph/YGraphEditor.h"
#include "parameters/YParameterKinds.h"
#include "testing/YRecordingWindowSystem.h"
#include "testing/YTestPaths.h"
#include "testing/YTextStyleDrawer.h"

namespace YEqualizerDisplayTestsDetail {

// The style's marker and guide opacities as the product's style has them.
class PointStyle : public YStyleBase {
public:
    int32_t GetMetric(int32_t index) override { return index == 41 ? 230 : index == 42 ? 25 : 0; }
    std::unique_ptr<YStyleBase> Clone() const override { return std::make_unique<PointStyle>(); }
};

// An editor that counts its repaint requests (the window system merges them).
class CountingEditor : public YGraphEditor {
public:
    using YGraphEditor::YGraphEditor;
    void InvalidateControl() override {
        ++repaints;
        YGraphEditor::InvalidateControl();
    }
    int32_t repaints = 0;
};

// The six "point" bands of a side-chain equaliser, with both cut filters
// on, shown in a 600 x 300 editor.
class YEqualizerDisplayTests : public ::testing::Test {
protected:
    void SetUp() override {
        eq.SetBandCountValue(6);
        eq.BandParameters().Build(eq, YString());
        eq.SetBandCount(false);
        eq.CutFilters().CreateParameters();
        const double gains[6] = {4, -6, 3, 0, -4, 6};
        for (int32_t i = 0; i < 6; ++i) {
            eq.Band(i).enabled = true;
            eq.Band(i).y = gains[i];
            eq.Band(i).right = i % 2 == 0;
        }
        eq.Setup(2, 48000.0);
        for (int32_t i = 0; i < 6; ++i) eq.Band(i).TakeOverAppliedValues();
        eq.UpdateFilters();
        YPendingEventQueue::Global().ExecuteAll();
        window = new YControl(gui.Context(), YString::Static("window"));
        window->SetStyle(&style);
        gui.OpenWindow(window, {100, 100}, {700, 400});
        window->Clear(YControlFlag::AutoSaveState);
        editor = new CountingEditor(window, YString::Static("eq"));
        editor->size = {600, 300};
        editor->SetPlain();
        window->ShowWindow();
        display = std::make_unique<YEqualizerDisplay>(eq);
        display->AttachCutMarkers();
        display->Bind(editor);
    }
    void TearDown() override {
        display.reset();
        delete window;
    }

    YRecordingGUIFixture gui;
    PointStyle style;
    YSideChainEq eq;
    YControl* window = nullptr;
    CountingEditor* editor = nullptr;
    std::unique_ptr<YEqualizerDisplay> display;
};

TEST_F(YEqualizerDisplayTests, OneUpdateRepaintsTheBoundEditorOnceOnTheTick) {
    EXPECT_EQ(editor->GetGraphCount(), 7);
    EXPECT_EQ(editor->marksX, &display->frequencyMarks);
    editor->repaints = 0;
    eq.UpdateFilters();
    // Nothing before the tick; then one repaint however often it is asked.
    EXPECT_EQ(editor->repaints, 0);
    YPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(editor->repaints, 1);
    YPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(editor->repaints, 1);
    // Two updates before the tick repaint once.
    eq.UpdateFilters();
    eq.UpdateFilters();
    YPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(editor->repaints, 2);
    // An editor that goes first is forgotten.
    delete window;
    window = nullptr;
    EXPECT_EQ(display->GetBoundControl(), nullptr);
    eq.UpdateFilters();
    YPendingEventQueue::Global().ExecuteAll();
}

// Both channels' curves differ where the bands of the odd positions are
// left-only; the cut markers stand at the cut frequencies.
TEST_F(YEqualizerDisplayTests, TheTestWindowShowsBothCurvesTheAreasAndTheMarkers) {
    ASSERT_NE(display->highPassMarker.value, nullptr);
    auto area = std::make_unique<YGraphArea>();
    area->name = YString("Low end");
    area->min.SetValue(1.4);
    area->max.SetValue(2.3);
    area->color = 0x80E08020u;
    eq.AreasGraph().Areas().push_back(std::move(area));
    display->responses[0].ownColour = 0xFF30A0FFu;
    display->responses[1].ownColour = 0xFFFF8030u;
    display->highPassMarker.ownColour = display->lowPassMarker.ownColour = 0xFF40E040u;
    display->bands.ownColour = 0xFFFFFFFFu;
    eq.Band(2).selected = true;
    editor->ViewFromZoomers();
    YBitmap bitmap(editor->size.x, editor->size.y);
    const uint32_t dark = 0xFF181C20u;
    bitmap.Fill(&dark);
    YTextStyleDrawer drawer(&bitmap);
    for (int32_t i = 0; i < editor->GetGraphCount(); ++i) editor->GetGraph(i)->Paint(*editor, drawer);
    SaveBitmapAsPNG(bitmap, YString::FromUtf8(YTestScreenshotPath("EqualizerDisplay.png")));
    const double x = std::log10(143.94);
    EXPECT_NEAR(display->responses[0].GetResponseDb(x), -6, 1.5);
    EXPECT_NEAR(display->responses[1].GetResponseDb(x), 0, 1.5);
    EXPECT_EQ(display->responses[0].Curve.Count(), 600);
}

} // namespace YEqualizerDisplayTestsDetail
