/*
 * Drives the listening graph with hand-made mouse events and checks what it writes into the
 * equaliser and the editor. Send hands each event straight to the graph, whose answer is 1 for an
 * event it took and 0 for one it left alone. A press that is taken switches frequencyListen on,
 * moves then change frequency and width, and the release switches it off. The readout and the
 * rubber band option are checked after a Paint.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "dsp/YSideChainEq.h"
#include "graphics/YBitmap.h"
#include "gui/core/YInputEvent.h"
#include "gui/graph/EqListenGraph.h"
#include "gui/graph/YBandPointGraph.h"
#include "gui/graph/YGraphEditor.h"
#include "testing/YRecordingWindowSystem.h"
#include "testing/YTextStyleDrawer.h"

namespace EqListenGraphTestsDetail {

// A plain editor of 601 x 201 pixels over a six-band side-chain equaliser.
class EqListenGraphTests : public ::testing::Test {
protected:
    void SetUp() override {
        eq.SetBandCountValue(6);
        eq.BandParameters().Build(eq, YString());
        eq.SetBandCount(false);
        eq.CutFilters().CreateParameters();
        eq.Setup(1, 48000.0);
        window = new YControl(gui.Context(), YString::Static("window"));
        gui.OpenWindow(window, {100, 100}, {700, 300});
        window->Clear(YControlFlag::AutoSaveState);
        editor = new YGraphEditor(window, YString::Static("eq"));
        editor->size = {601, 201};
        editor->SetPlain();
        listen.Owner = &eq;
        listen.BandGraph = &bands;
        editor->AddGraph(&listen, false);
    }
    void TearDown() override { delete window; }
    int32_t Send(int32_t type, YPoint at, uint8_t modifiers = 0) {
        YInputEvent e;
        e.Type = type;
        e.X = at.x;
        e.Y = at.y;
        e.Modifiers = modifiers;
        return listen.OnEvent(*editor, e);
    }

    YRecordingGUIFixture gui;
    YSideChainEq eq;
    YControl* window = nullptr;
    YGraphEditor* editor = nullptr;
    EqListenGraph listen;
    YBandPointGraph bands{&eq};
};

TEST_F(EqListenGraphTests, AShiftPressListensAtThePointerUntilTheRelease) {
    struct Case {
        YPoint at;
        double frequency, width;
    };
    // The column scale is logarithmic: column 300 of 600 is the geometric mean, sqrt(20 * 20000) =
    // 632.456 Hz. Rows run the other way, so row 200 is width 0, row 100 is 0.5 and row 0 is 1.
    for (const Case& c : {Case{{0, 200}, 20, 0}, Case{{600, 0}, 20000, 1}, Case{{300, 100}, 632.456, 0.5}}) {
        EXPECT_EQ(Send(kLeftDown, c.at, kModifierShift), 1);
        EXPECT_TRUE(eq.frequencyListen);
        EXPECT_TRUE(eq.needsUpdate);
        EXPECT_NEAR(eq.listenFrequency, c.frequency, 1e-3) << c.at.x;
        EXPECT_NEAR(eq.listenWidth, c.width, 1e-12) << c.at.y;
        // Beyond the plot the band stays at the ends.
        EXPECT_EQ(Send(kMouseMove, {5000, -5000}), 1);
        EXPECT_NEAR(eq.listenFrequency, 20000, 1e-6);
        EXPECT_EQ(eq.listenWidth, 1);
        EXPECT_EQ(Send(kLeftUp, c.at), 1);
        EXPECT_FALSE(eq.frequencyListen);
    }
    // The readout shows the frequency and its note while listening.
    Send(kLeftDown, {300, 100}, kModifierShift);
    // The bitmap may be tiny, since only the text that Paint leaves in the editor is read.
    YBitmap bitmap(10, 10);
    YTextStyleDrawer drawer(&bitmap);
    listen.Paint(*editor, drawer);
    EXPECT_NE(editor->readoutText.ToUtf8().find('\n'), std::string::npos) << editor->readoutText.ToUtf8();
    Send(kLeftUp, {300, 100});
}

TEST_F(EqListenGraphTests, PressesWithoutShiftOrOutsideTheEditorAreLeftAlone) {
    // Cleared first, so that the check further down proves none of these events asked for a filter
    // update.
    eq.needsUpdate = false;
    EXPECT_EQ(Send(kLeftDown, {300, 100}), 0);
    EXPECT_EQ(Send(kLeftDown, {700, 100}, kModifierShift), 0);
    EXPECT_EQ(Send(kMouseMove, {300, 100}), 0);
    EXPECT_EQ(Send(kLeftUp, {300, 100}), 0);
    EXPECT_FALSE(eq.frequencyListen);
    EXPECT_FALSE(eq.needsUpdate);
    // Auto-listen takes any press, and turns the rubber band off at the next paint.
    eq.autoListen = true;
    EXPECT_EQ(Send(kLeftDown, {300, 100}), 1);
    YBitmap bitmap(10, 10);
    YTextStyleDrawer drawer(&bitmap);
    listen.Paint(*editor, drawer);
    EXPECT_FALSE(bands.displayOptions & YBandPointGraph::kRubberBandSelect);
    Send(kLeftUp, {300, 100});
    // A second Paint has to follow the change, because the graph adjusts the band graph's option
    // while painting.
    eq.autoListen = false;
    listen.Paint(*editor, drawer);
    EXPECT_TRUE(bands.displayOptions & YBandPointGraph::kRubberBandSelect);
}

// A press on the editor's axis labels, outside its plot, does not listen.
TEST_F(EqListenGraphTests, OnlyAPressInThePlotListens) {
    editor->flags |= YGraphEditor::kLabelsX | YGraphEditor::kLabelsY;
    editor->LayoutPlotArea();
    const YRect plot = editor->GetPlotRect();
    // Without room for labels the points left of and below the plot would not lie on them, and the
    // cases would prove nothing.
    ASSERT_GT(plot.x1, 0);
    struct Case {
        YPoint at;
        int32_t result;
    };
    // The first two points lie 2 pixels left of the plot and 3 below it; the last two are its
    // corners, so the edges count as inside.
    for (const Case& c :
         {Case{{plot.x1 - 2, (plot.y1 + plot.y2) / 2}, 0}, Case{{plot.x1 + 10, plot.y2 + 3}, 0},
          Case{{plot.x1, plot.y2}, 1}, Case{{plot.x2, plot.y1}, 1}}) {
        EXPECT_EQ(Send(kLeftDown, c.at, kModifierShift), c.result) << c.at.x << "," << c.at.y;
        EXPECT_EQ(eq.frequencyListen, c.result == 1);
        Send(kLeftUp, c.at);
    }
}

} // namespace EqListenGraphTestsDetail
