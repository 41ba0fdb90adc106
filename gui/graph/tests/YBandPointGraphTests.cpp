/*
 * Checks the band point graph through direct calls: the mapping between pixels and values, the hit
 * tests, the collecting of changes during a drag, and loading, saving and resetting bands. No
 * mouse events are sent, so a test sets the bands and the pointer records itself and reads what
 * the call returns or leaves in them. The graph works on the equaliser's own bands, so a value
 * written to eq.Band(i) is what the graph sees at its next call. Hit tests answer a band number,
 * or -1 for none.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/YSideChainEq.h"
#include "gui/graph/YBandPointGraph.h"
#include "gui/graph/YGraphEditor.h"
#include "io/xml/YXMLItem.h"
#include "testing/YRecordingWindowSystem.h"

namespace YBandPointGraphTestsDetail {

// Bands are noted in order of arrival and with repeats, so comparing the whole list checks both.
struct Changes : YEventReceiver {
    void OnChanged(YBandPointRecord* record) { bands.push_back(record->band); }
    std::vector<int32_t> bands;
};

// Six bands of a side-chain equaliser in a plain editor of 601 x 241
// pixels: x 20 Hz..20 kHz on columns 0..600, -24..24 dB on rows 240..0.
class YBandPointGraphTests : public ::testing::Test {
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
        editor->size = {601, 241};
        editor->SetPlain();
        editor->AddGraph(&graph, false);
        graph.Refresh(*editor);
        graph.OnPointChanged.ConnectMethod(&changes, &Changes::OnChanged);
    }
    void TearDown() override { delete window; }
    // Puts band i at the pixel.
    void Place(int32_t i, double column, double row) {
        eq.Band(i).x = graph.XOf(column);
        eq.Band(i).y = graph.YOf(row);
    }

    YRecordingGUIFixture gui;
    YSideChainEq eq;
    YControl* window = nullptr;
    YGraphEditor* editor = nullptr;
    YBandPointGraph graph{&eq};
    Changes changes;
};

TEST_F(YBandPointGraphTests, TheMappingSpansTheFrequencyAndGainRanges) {
    EXPECT_NEAR(graph.ColumnOf(std::log10(20.0)), 0, 1e-9);
    EXPECT_NEAR(graph.ColumnOf(std::log10(20000.0)), 600, 1e-9);
    EXPECT_NEAR(graph.RowOf(24), 0, 1e-9);
    EXPECT_NEAR(graph.RowOf(-24), 240, 1e-9);
    // Half the columns are half the logarithmic range: 1.301 + 1.5 = 2.801, the log10 of 632.46
    // Hz.
    EXPECT_NEAR(graph.XOf(300), std::log10(632.4555320336759), 1e-12);
}

TEST_F(YBandPointGraphTests, AnEnabledMarkerWinsTheHitTestAndTheLastDisabledOneComesNext) {
    for (int32_t i = 0; i < 6; ++i) Place(i, 50 + 100 * i, 200);
    Place(2, 300, 100);
    Place(3, 305, 104);
    struct Case {
        bool enabled2, enabled3;
        int32_t hit;
    };
    // The point (302, 102) is within reach of both markers and nearer to band 2, yet with both
    // disabled band 3 answers, so among disabled bands the order decides and not the distance.
    for (const Case& c :
         {Case{false, true, 3}, Case{true, true, 2}, Case{false, false, 3}, Case{true, false, 2}}) {
        eq.Band(2).enabled = c.enabled2;
        eq.Band(3).enabled = c.enabled3;
        EXPECT_EQ(graph.HitPoint(302, 102), c.hit) << c.enabled2 << c.enabled3;
    }
    // The tolerance is 3/2 of the scaled radius: 12 pixels.
    EXPECT_EQ(graph.HitPoint(300 - 12, 100), 2);
    // Column 282 is 18 pixels from band 2 and 23 from band 3, beyond the reach of both.
    EXPECT_EQ(graph.HitPoint(300 - 13 - 5, 100), -1);
}

TEST_F(YBandPointGraphTests, HandleTestsKeepToTheTypesThatHaveThem) {
    for (int32_t i = 0; i < 6; ++i) {
        eq.Band(i).enabled = false;
        Place(i, 50 + 100 * i, 200);
    }
    YHarmonics& band = eq.Band(2);
    band.enabled = true;
    band.dynamicsEnabled = true;
    Place(2, 300, 120);
    graph.handleOptions = YBandPointGraph::kShowDynamicHandles | YBandPointGraph::kDynamicHandleUp |
                          YBandPointGraph::kDynamicHandleDown | YBandPointGraph::kShowWidthHandles;
    struct Case {
        int32_t type;
        bool width, dynamic;
    };
    for (const Case& c :
         {Case{0, true, true}, Case{4, true, false}, Case{6, false, false}, Case{11, false, false}}) {
        // Only the type changes from case to case, so it alone decides whether the points 40
        // pixels right of and 30 above the marker are handles.
        band.type = c.type;
        EXPECT_EQ(graph.HitWidthHandle(*editor, 0, 340, 120) == 2, c.width) << c.type;
        EXPECT_EQ(graph.HitDynamicHandle(*editor, 0, 300, 90) == 2, c.dynamic) << c.type;
    }
    band.type = 0;
    // The grabbed side follows the pointer; index -1 leaves every record.
    graph.HitWidthHandle(*editor, 1, 260, 120);
    // True is the side left of the marker at column 300, false the right.
    EXPECT_TRUE(graph.pointers[1].grabbedSide);
    graph.HitWidthHandle(*editor, 1, 340, 120);
    EXPECT_FALSE(graph.pointers[1].grabbedSide);
    // Set by hand to the value a hit on the right would overwrite, so that a write in spite of
    // index -1 shows up.
    graph.pointers[1].grabbedSide = true;
    EXPECT_EQ(graph.HitWidthHandle(*editor, -1, 340, 120), 2);
    EXPECT_TRUE(graph.pointers[1].grabbedSide);
    // Only upward handles: a point below the marker is no handle.
    graph.handleOptions &= ~YBandPointGraph::kDynamicHandleDown;
    EXPECT_EQ(graph.HitDynamicHandle(*editor, -1, 300, 150), -1);
    EXPECT_EQ(graph.HitDynamicHandle(*editor, -1, 300, 90), 2);
}

TEST_F(YBandPointGraphTests, ChangesOfADragAreRaisedAtOnceOrCollectedForTheRelease) {
    YBandPointGraph::PointerRecord& record = graph.pointers[0];
    graph.displayOptions |= YBandPointGraph::kImmediateNotify;
    // The flag says whether anything changed: band 5 comes with false and is not raised even in
    // immediate mode.
    graph.NotifyChanged(record, true, 4);
    graph.NotifyChanged(record, false, 5);
    EXPECT_EQ(changes.bands, std::vector<int32_t>{4});
    changes.bands.clear();
    graph.displayOptions &= ~YBandPointGraph::kImmediateNotify;
    record.draggedBand = 1;
    // Band 3 is noted twice but raised once, and 300 is not among the six bands and is dropped.
    for (int32_t band : {3, 1, 3, 300}) graph.NotifyChanged(record, true, band);
    EXPECT_TRUE(changes.bands.empty());
    graph.FinishDrag(record);
    EXPECT_EQ(changes.bands, (std::vector<int32_t>{1, 3}));
    EXPECT_TRUE(record.IsIdle());
}

// The bands stay the equaliser's own objects: a load fills them in place,
// holds them to the ranges and rebuilds the filters.
TEST_F(YBandPointGraphTests, ALoadFillsTheBandsInPlaceAndHoldsThemToTheRanges) {
    std::vector<const YHarmonics*> before;
    for (int32_t i = 0; i < 6; ++i) before.push_back(&eq.Band(i));
    YXMLItem item(YString("Graph"));
    for (int32_t i = 0; i < 3; ++i) item.AddSubItem(YString("point"));
    YXMLItem& first = *item.GetFirstSubItem();
    // As a log10 value 5 means 100 kHz, and 30 dB lies above the gain range, so both must end at
    // their upper limits, log10(20000) = 4.301 and 24.
    YVariant x, y;
    x.SetDouble(5);
    y.SetDouble(30);
    first.SetAttribute(YHashedString("X"), x);
    first.SetAttribute(YHashedString("Y"), y);
    eq.needsUpdate = false;
    graph.LoadFromXML(item);
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(&eq.Band(i), before[size_t(i)]) << i;
    EXPECT_DOUBLE_EQ(eq.Band(0).x, 4.301029995663981);
    EXPECT_DOUBLE_EQ(eq.Band(0).y, 24);
    EXPECT_DOUBLE_EQ(eq.Band(0).appliedY, 24);
    // Bands without a stored point are switched off.
    for (int32_t i = 3; i < 6; ++i) EXPECT_FALSE(eq.Band(i).enabled) << i;
    YXMLItem saved(YString("Graph"));
    EXPECT_TRUE(graph.SaveToXML(saved));
    // The three bands switched off are saved as well, so a later load finds a point for each of
    // them.
    EXPECT_EQ(saved.CountSubItems(YString("point")), 6);
}

TEST(YBandPointResetTests, ABandGetsItsDefaultShapeAndKeepsItsPlace) {
    YHarmonics band;
    band.x = 3;
    band.y = 5;
    band.type = 4;
    band.width = 0.1;
    band.mute = true;
    band.left = false;
    band.harmonicEnabled[3] = false;
    YBandPointGraph::ResetBandParameters(band);
    EXPECT_EQ(band.type, 0);
    EXPECT_NEAR(band.GetQ(), std::sqrt(0.5), 1e-9);
    EXPECT_FALSE(band.mute);
    EXPECT_TRUE(band.left && band.right && band.harmonicEnabled[3]);
    EXPECT_EQ(band.x, 3);
    // appliedY was never set here, so 5 shows that the reset also carries y over into the applied
    // value.
    EXPECT_EQ(band.appliedY, 5);
}

} // namespace YBandPointGraphTestsDetail
