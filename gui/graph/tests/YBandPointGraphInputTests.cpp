/*
 * Plays mouse input into a band point graph and checks the bands, the raised events and the
 * pointer record it leaves behind. Band i starts on a known pixel, so a press at column 250, row
 * 120 grabs band 2, and a press elsewhere hits a handle or empty ground. Moves after a press drag
 * what was grabbed until the release ends the drag. Events come back through four lists, but the
 * menu request passes through the pending event queue first, which a test has to run itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/YSideChainEq.h"
#include "gui/graph/YBandPointGraph.h"
#include "gui/graph/YGraphEditor.h"
#include "io/xml/YXMLItem.h"
#include "testing/YRecordingWindowSystem.h"

namespace YBandPointGraphInputTestsDetail {

// Each handler keeps only the band number, in order of arrival, so comparing a whole list also
// catches an event raised twice.
struct Events : YEventReceiver {
    void Changed(YBandPointRecord* r) { changed.push_back(r->band); }
    void Selected(YBandPointRecord* r) { selected.push_back(r->band); }
    void Enabled(YBandPointRecord* r) { enabled.push_back(r->band); }
    void Menu(YBandPointRecord* r) { menu.push_back(r->band); }
    std::vector<int32_t> changed, selected, enabled, menu;
};

// Six bands in a plain editor of 601 x 241 pixels (20 Hz..20 kHz on columns
// 0..600, -24..24 dB on rows 240..0): band i at column 50 + 100 i, row 120,
// all enabled Peaks with dynamics on.
class YBandPointGraphInputTests : public ::testing::Test {
protected:
    void SetUp() override {
        eq.SetBandCountValue(6);
        eq.BandParameters().Build(eq, YString());
        eq.SetBandCount(false);
        eq.Setup(1, 48000.0);
        window = new YControl(gui.Context(), YString::Static("window"));
        gui.OpenWindow(window, {100, 100}, {700, 300});
        window->Clear(YControlFlag::AutoSaveState);
        window->ShowWindow();
        editor = new YGraphEditor(window, YString::Static("eq"));
        editor->size = {601, 241};
        editor->SetPlain();
        editor->AddGraph(&graph, false);
        graph.Refresh(*editor);
        graph.listenTarget = &listened;
        graph.temporaryListenTarget = &temporaryListen;
        graph.OnPointChanged.ConnectMethod(&events, &Events::Changed);
        graph.OnPointSelected.ConnectMethod(&events, &Events::Selected);
        graph.OnPointEnabled.ConnectMethod(&events, &Events::Enabled);
        graph.OnPointMenu.ConnectMethod(&events, &Events::Menu);
        for (int32_t i = 0; i < 6; ++i) {
            YHarmonics& band = eq.Band(i);
            band.enabled = true;
            band.type = 0;
            band.width = 0.5;
            band.dynamicsEnabled = true;
            // x is log10 of the frequency: column 50 gives 1.301 + 3 * 50 / 600 = 1.551, about
            // 35.6 Hz. XOf takes no editor, so the graph has to be attached and refreshed first.
            band.x = graph.XOf(50 + 100 * i);
            band.y = 0;
        }
    }
    void TearDown() override { delete window; }
    int32_t Send(int32_t type, YPoint at, uint8_t modifiers = 0, int32_t wheel = 0) {
        YInputEvent e;
        e.Type = type;
        e.X = at.x;
        e.Y = at.y;
        e.Modifiers = modifiers;
        e.WheelDelta = wheel;
        // The fake system's pointer follows the event, so a test that finds it elsewhere
        // afterwards knows that the graph has moved it.
        gui.system->pointer = at;
        return graph.OnEvent(*editor, e);
    }

    YRecordingGUIFixture gui;
    YSideChainEq eq;
    YControl* window = nullptr;
    YGraphEditor* editor = nullptr;
    YFilterBandPointGraph graph{&eq};
    // -1 stands for no band and is what a finished drag has to leave here.
    int32_t listened = -1;
    bool temporaryListen = false;
    Events events;
};

TEST_F(YBandPointGraphInputTests, ClicksSelectAloneAndShiftClicksToggle) {
    EXPECT_EQ(Send(kLeftDown, {250, 120}), 1);
    Send(kLeftUp, {250, 120});
    EXPECT_EQ(events.selected, std::vector<int32_t>{2});
    EXPECT_TRUE(eq.Band(2).selected);
    Send(kLeftDown, {350, 120}, kModifierShift);
    Send(kLeftUp, {350, 120});
    EXPECT_TRUE(eq.Band(2).selected && eq.Band(3).selected);
    // Emptied so that the last check shows that a deselecting click raises no Selected event.
    events.selected.clear();
    Send(kLeftDown, {350, 120}, kModifierShift);
    Send(kLeftUp, {350, 120});
    EXPECT_FALSE(eq.Band(3).selected);
    EXPECT_TRUE(events.selected.empty());
}

TEST_F(YBandPointGraphInputTests, PointDragsFollowTheModifiers) {
    graph.displayOptions |= YBandPointGraph::kImmediateNotify;
    struct Case {
        uint8_t modifiers;
        YPoint to;
        double column, row;
        bool warped;
    };
    // Plain; Shift keeps X; Alt keeps Y; Ctrl: 0.05 % of the range a pixel,
    // the pointer put back.
    for (const Case& c :
         {Case{0, {270, 100}, 270, 100, false}, Case{kModifierShift, {270, 100}, 250, 100, false},
          Case{kModifierAlt, {270, 100}, 270, 120, false},
          Case{kModifierCtrl, {270, 100}, 250 + 600 * 0.0005 * 20, 120 - 240 * 0.0005 * 20, true}}) {
        // The band goes back to its start for each case, since the last drag moved it. With Ctrl,
        // 20 pixels right and up become 600 * 0.0005 * 20 = 6 columns and 240 * 0.0005 * 20 = 2.4
        // rows, so the marker ends at 256 and 117.6.
        eq.Band(2).x = graph.XOf(250);
        eq.Band(2).y = 0;
        Send(kLeftDown, {250, 120}, c.modifiers);
        Send(kMouseMove, c.to, c.modifiers);
        EXPECT_NEAR(graph.ColumnOf(eq.Band(2).x), c.column, 1e-9) << int(c.modifiers);
        EXPECT_NEAR(graph.RowOf(eq.Band(2).y), c.row, 1e-9) << int(c.modifiers);
        EXPECT_EQ(gui.system->pointer == (YPoint{250, 120}), c.warped) << int(c.modifiers);
        Send(kLeftUp, c.to);
        EXPECT_EQ(listened, -1);
    }
    // Alt+Shift: X follows the pointer, moving up widens the band.
    eq.Band(2).x = graph.XOf(250);
    // Only x was put back, so the marker still stands at row 117.6 from the Ctrl case, near enough
    // for this press. The 10 rows up at 0.005 each take the width from 0.5 to 0.55.
    Send(kLeftDown, {250, 120}, kModifierAlt | kModifierShift);
    Send(kMouseMove, {280, 110}, kModifierAlt | kModifierShift);
    EXPECT_TRUE(temporaryListen);
    EXPECT_NEAR(graph.ColumnOf(eq.Band(2).x), 280, 1e-9);
    EXPECT_NEAR(eq.Band(2).width, 0.55, 1e-12);
    Send(kLeftUp, {280, 110});
    EXPECT_FALSE(temporaryListen);
}

TEST_F(YBandPointGraphInputTests, HandleDragsStepByTheirRates) {
    // The right width handle 10 pixels right: +0.05, with Ctrl +0.005.
    for (const auto& [modifiers, change] :
         {std::pair{uint8_t(0), 0.05}, std::pair{uint8_t(kModifierCtrl), 0.005}}) {
        eq.Band(2).width = 0.5;
        Send(kLeftDown, {290, 120}, modifiers);
        // Stops here if the press took the marker instead, for then the move would shift the band
        // and leave its width.
        ASSERT_EQ(graph.pointers[0].widthHandleBand, 2);
        Send(kMouseMove, {300, 120}, modifiers);
        Send(kLeftUp, {300, 120});
        EXPECT_NEAR(eq.Band(2).width, 0.5 + change, 1e-12) << int(modifiers);
    }
    // A dynamic-gain handle one pixel up: +0.24 dB; far up it stops at +24.
    graph.handleOptions = YBandPointGraph::kShowDynamicHandles | YBandPointGraph::kDynamicHandleUp;
    eq.Band(2).dynamicGain = 0;
    Send(kLeftDown, {250, 100});
    ASSERT_EQ(graph.pointers[0].dynamicHandleBand, 2);
    Send(kMouseMove, {250, 99});
    EXPECT_NEAR(eq.Band(2).dynamicGain, 0.24, 1e-9);
    Send(kMouseMove, {250, -5000});
    EXPECT_NEAR(eq.Band(2).dynamicGain, 24, 1e-9);
    Send(kLeftUp, {250, -5000});
}

TEST_F(YBandPointGraphInputTests, WithoutImmediateNotifyChangesArriveAtTheRelease) {
    graph.displayOptions &= ~YBandPointGraph::kImmediateNotify;
    Send(kLeftDown, {250, 120});
    // The press itself raises one event even in this mode; the nine moves raise none and end in a
    // single event at the release.
    EXPECT_EQ(events.changed, std::vector<int32_t>{2});
    for (int32_t x = 255; x < 300; x += 5) Send(kMouseMove, {x, 120});
    EXPECT_EQ(events.changed.size(), 1u);
    Send(kLeftUp, {300, 120});
    EXPECT_EQ(events.changed, (std::vector<int32_t>{2, 2}));
}

TEST_F(YBandPointGraphInputTests, DoubleClicksEnableOrActivateTheNearestDisabledBand) {
    EXPECT_EQ(Send(kLeftDoubleClick, {300, 40}), 0) << "all bands enabled";
    Send(kLeftDoubleClick, {250, 120});
    EXPECT_FALSE(eq.Band(2).enabled);
    EXPECT_EQ(events.enabled, std::vector<int32_t>{2});
    eq.Band(4).enabled = false;
    eq.Band(4).type = 5;
    // Two bands are disabled now, at columns 250 and 450. The click at 440 is nearer to band 4,
    // which moves to the pointer, turns into a Peak and is dragged from there until the release.
    EXPECT_EQ(Send(kLeftDoubleClick, {440, 40}), 1);
    EXPECT_TRUE(eq.Band(4).enabled);
    EXPECT_EQ(eq.Band(4).type, 0);
    EXPECT_NEAR(graph.ColumnOf(eq.Band(4).x), 440, 1e-9);
    EXPECT_NEAR(graph.RowOf(eq.Band(4).y), 40, 1e-9);
    EXPECT_EQ(graph.pointers[0].draggedBand, 4);
    Send(kLeftUp, {440, 40});
}

TEST_F(YBandPointGraphInputTests, TheWheelWidensAndTheRightButtonResetsOrAsksForTheMenu) {
    EXPECT_EQ(Send(kMouseWheel, {250, 120}, 0, 360), 1);
    // Three wheel steps of 120 at 0.025 each: 0.5 + 0.075.
    EXPECT_NEAR(eq.Band(2).width, 0.575, 1e-12);
    eq.Band(3).type = 7;
    EXPECT_EQ(Send(kMouseWheel, {350, 120}, 0, 120), 0);
    // A right press on a marker released away from it changes nothing.
    const double width = eq.Band(2).width;
    EXPECT_EQ(Send(kRightDown, {250, 120}), 1);
    EXPECT_EQ(Send(kRightUp, {250, 200}), 1);
    EXPECT_EQ(eq.Band(2).width, width);
    Send(kRightDown, {250, 120});
    Send(kRightUp, {251, 121});
    YPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(events.menu, std::vector<int32_t>{2});
    // On a width handle the release resets the width.
    Send(kRightDown, {290, 120});
    Send(kRightUp, {290, 120});
    // This width is the default shape's, a Q of about 0.71, and not the 0.5 of the set-up.
    EXPECT_NEAR(eq.Band(2).width, 0.8746168546108438, 1e-15);
}

TEST_F(YBandPointGraphInputTests, ARubberBandSelectsOnlyEnabledBandsInside) {
    eq.Band(3).enabled = false;
    // The press answers 0 although it starts the rubber band. The box spans columns 200 to 460 and
    // rows 60 to 180, which takes in bands 2, 3 and 4; band 3 drops out as disabled.
    EXPECT_EQ(Send(kLeftDown, {200, 60}), 0);
    Send(kMouseMove, {460, 180});
    Send(kLeftUp, {460, 180});
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(eq.Band(i).selected, i == 2 || i == 4) << i;
    // Help: four items, and the equaliser's fifth.
    YXMLItem help(YString("help"));
    graph.GetHelp(help);
    EXPECT_EQ(help.CountSubItems(YString("controlitem")), 5);
}

} // namespace YBandPointGraphInputTestsDetail
