#include <gtest/gtest.h>

#include <vector>

#include "dsp/YGraphPointList.h"
#include "dsp/YSideChainEq.h"
#include "gui/graph/YBandRecordGraph.h"
#include "gui/graph/YGraphEditor.h"
#include "testing/YRecordingWindowSystem.h"

namespace YBandRecordGraphTestsDetail {

// A side-chain equaliser's bands as records, for graphs of either behaviour.
class EqualiserRecords : public YBandRecords {
public:
    explicit EqualiserRecords(YSideChainEq& eq) : eq(eq) {}
    int32_t BandCount() override { return eq.BandCount(); }
    YBandRecord Band(int32_t i) override {
        YHarmonics& band = eq.Band(i);
        return {band.selected,    band.x, band.y, band.enabled, band.width,
                band.dynamicGain, true,   true,   nullptr};
    }
    YGraphPointList& BandList() override { return eq.BandList(); }
    YLock* Lock() override { return nullptr; }
    void ResetPlacedBand(int32_t) override {}
    void TakeOverLoadedBand(int32_t) override {}
    void BandsLoaded() override {}
    YString WidthText(int32_t) override { return YString("Q"); }

private:
    YSideChainEq& eq;
};

struct Menus : YEventReceiver {
    void Menu(YBandPointRecord* r) { bands.push_back(r->band); }
    std::vector<int32_t> bands;
};

// The processor's graph as DynamicsProcessorGraph configures it.
YBandRecordGraph::Behaviour ProcessorBehaviour() {
    YBandRecordGraph::Behaviour b;
    b.pointers = 15;
    b.roundedHits = b.imageRadiusPerBand = b.coloursFromGraph = true;
    b.altShiftUpWidens = false;
    b.altShiftFollowsPointer = b.rightReleaseEndsClick = b.clampAfterWidthReset = true;
    return b;
}

// Six bands in a plain editor of 601 x 241 pixels, band 2 at column 300.6,
// row 120, width 0.5; the others far off.
class YBandRecordGraphTests : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        eq.SetBandCountValue(6);
        eq.BandParameters().Build(eq, YString());
        eq.SetBandCount(false);
        window = new YControl(gui.Context(), YString::Static("window"));
        gui.OpenWindow(window, {100, 100}, {700, 300});
        window->Clear(YControlFlag::AutoSaveState);
        editor = new YGraphEditor(window, YString::Static("eq"));
        editor->size = {601, 241};
        editor->SetPlain();
        graph = std::make_unique<YBandRecordGraph>(&records, GetParam() ? ProcessorBehaviour()
                                                                        : YBandRecordGraph::Behaviour{});
        editor->AddGraph(graph.get(), false);
        graph->Refresh(*editor);
        graph->OnPointMenu.ConnectMethod(&menus, &Menus::Menu);
        for (int32_t i = 0; i < 6; ++i) {
            eq.Band(i).x = graph->XOf(10);
            eq.Band(i).y = graph->YOf(230);
        }
        eq.Band(2).x = graph->XOf(300.6);
        eq.Band(2).y = 0;
        eq.Band(2).width = 0.5;
    }
    void TearDown() override {
        graph.reset();
        delete window;
    }
    int32_t Send(int32_t type, YPoint at, uint8_t modifiers = 0, int32_t pointer = 0) {
        YInputEvent e;
        e.Type = type;
        e.X = at.x;
        e.Y = at.y;
        e.Modifiers = modifiers;
        e.TouchPoint = pointer;
        gui.system->pointer = at;
        return graph->OnEvent(*editor, e);
    }
    bool Processor() const { return GetParam(); }

    YRecordingGUIFixture gui;
    YSideChainEq eq;
    EqualiserRecords records{eq};
    YControl* window = nullptr;
    YGraphEditor* editor = nullptr;
    std::unique_ptr<YBandRecordGraph> graph;
    Menus menus;
};

// The one graph answers each owner as that owner's graph did: where a hit
// lands, how many pointers count, which way Alt+Shift changes the width
// and whether a right release ends the click.
TEST_P(YBandRecordGraphTests, TheBehaviourChoosesBetweenTheOwnersWays) {
    // Column 300.6 truncates to 300 and rounds to 301; the tolerance is 12.
    EXPECT_EQ(graph->HitPoint(313, 120), Processor() ? 2 : -1);
    EXPECT_EQ(graph->HitPoint(288, 120), Processor() ? -1 : 2);
    EXPECT_EQ(Send(kLeftDown, {300, 120}, 0, 15), Processor() ? 0 : 1);
    Send(kLeftUp, {300, 120}, 0, 15);
    // Alt+Shift 10 rows up: the equaliser widens and keeps its start column.
    Send(kLeftDown, {300, 120}, kModifierAlt | kModifierShift);
    Send(kMouseMove, {330, 110}, kModifierAlt | kModifierShift);
    EXPECT_NEAR(eq.Band(2).width, Processor() ? 0.45 : 0.55, 1e-12);
    EXPECT_EQ(graph->pointers[0].lastPosition.x, Processor() ? 330 : 300);
    EXPECT_EQ(graph->pointers[0].lastPosition.y, 110);
    Send(kLeftUp, {330, 110});
    // A second right release without a press opens the menu again only on
    // the equaliser.
    const int32_t column = int32_t(graph->ColumnOf(eq.Band(2).x));
    EXPECT_EQ(Send(kRightDown, {column, 120}), 1);
    EXPECT_EQ(Send(kRightUp, {column, 120}), 1);
    EXPECT_EQ(Send(kRightUp, {column, 120}), Processor() ? 0 : 1);
    YPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(menus.bands, Processor() ? std::vector<int32_t>{2} : (std::vector<int32_t>{2, 2}));
}

INSTANTIATE_TEST_SUITE_P(EqualiserAndProcessor, YBandRecordGraphTests, ::testing::Bool());

} // namespace YBandRecordGraphTestsDetail
