#include <gtest/gtest.h>

#include <cmath>

#include "dsp/YSideChainEq.h"
#include "graphics/YBitmap.h"
#include "gui/graph/EqShapeCurveGraph.h"
#include "gui/graph/YGraphEditor.h"
#include "runtime/YLock.h"
#include "testing/YRecordingWindowSystem.h"
#include "testing/YTextStyleDrawer.h"

namespace EqShapeCurveGraphTestsDetail {

// A six-band side-chain equaliser at 48 kHz with only band 1 on: a 6 dB
// peak at 1 kHz.
struct Eq {
    YSideChainEq eq;
    YCriticalSection lock;
    Eq() {
        eq.SetBandCountValue(6);
        eq.BandParameters().Build(eq, YString());
        eq.SetBandCount(false);
        eq.CutFilters().CreateParameters();
        for (int32_t i = 0; i < 6; i++) eq.Band(i).enabled = false;
        Band().enabled = true;
        Band().type = YBiquad::kPeak;
        Band().x = 3.0;
        Band().y = 6.0;
        eq.lock = &lock;
        eq.Setup(1, 48000.0);
        Update();
    }
    YHarmonics& Band() { return eq.Band(1); }
    void Update() {
        for (int32_t i = 0; i < 6; i++) eq.Band(i).TakeOverAppliedValues();
        eq.UpdateFilters();
    }
};

// A plain editor of 601 x 201 pixels: x 20 Hz..20 kHz on columns 0..600,
// the dB range on rows 200..0.
class EqShapeCurveGraphTests : public ::testing::Test {
protected:
    void SetUp() override {
        window = new YControl(gui.Context(), YString::Static("window"));
        gui.OpenWindow(window, {100, 100}, {700, 300});
        window->Clear(YControlFlag::AutoSaveState);
        editor = new YGraphEditor(window, YString::Static("eq"));
        editor->position = {0, 0};
        editor->size = {601, 201};
        editor->SetPlain();
        editor->Clear(YControlFlag::GrowToMinimal);
        graph.Owner = &fixture.eq;
        graph.ownColour = 0xFF20C0F0u;
        editor->AddGraph(&graph, false);
        graph.Refresh(*editor);
    }
    void TearDown() override { delete window; }
    YBitmap Paint() {
        YBitmap bitmap(editor->size.x, editor->size.y);
        const uint32_t clear = 0;
        bitmap.Fill(&clear);
        YTextStyleDrawer drawer(&bitmap);
        graph.Paint(*editor, drawer);
        return bitmap;
    }

    YRecordingGUIFixture gui;
    Eq fixture;
    YControl* window = nullptr;
    YGraphEditor* editor = nullptr;
    EqShapeCurveGraph graph;
};

TEST_F(EqShapeCurveGraphTests, TheResponsePeaksAtTheBandAndVanishesAboveNyquist) {
    Paint();
    EXPECT_NEAR(graph.GetResponseDb(3.0), 6.0, 1e-6);
    EXPECT_NEAR(graph.GetResponseDb(1.5), 0.0, 0.05);
    EXPECT_EQ(graph.GetResponseDb(std::log10(24000.0)), -200);
    // A band's own graph: only its sections, flat 0 dB when it is off or muted.
    EqShapeCurveGraph band;
    band.Owner = &fixture.eq;
    band.Band = &fixture.Band();
    band.Copy();
    EXPECT_NEAR(band.GetResponseDb(3.0), 6.0, 1e-6);
    fixture.Band().mute = true;
    band.Copy();
    EXPECT_EQ(band.GetResponseDb(3.0), 0);
    graph.Copy();
    EXPECT_NEAR(graph.GetResponseDb(3.0), 0.0, 1e-9) << "no bands: flat";
}

TEST_F(EqShapeCurveGraphTests, TheChannelSwitchesChooseTheSectionsOfEachGraph) {
    fixture.Band().right = false;
    fixture.Update();
    EqShapeCurveGraph second;
    second.Owner = &fixture.eq;
    second.Channel = 1;
    graph.Copy();
    second.Copy();
    EXPECT_NEAR(graph.GetResponseDb(3.0), 6.0, 1e-6);
    EXPECT_NEAR(second.GetResponseDb(3.0), 0.0, 1e-9);
    // Parallel mode 1 divides the sum by the copies, one that is off counting 1.
    fixture.eq.parallelSwitch = true;
    fixture.eq.parallelMode = 2;
    second.Copy();
    EXPECT_NEAR(second.GetResponseDb(3.0), 20 * std::log10(double(second.SectionCount)), 1e-9);
    fixture.eq.parallelMode = 1;
    second.Copy();
    EXPECT_NEAR(second.GetResponseDb(3.0), 0.0, 1e-9);
}

TEST_F(EqShapeCurveGraphTests, ThePaintRunsAPendingUpdateWithoutHoldingTheLockExclusively) {
    fixture.Band().y = -6.0;
    fixture.Band().TakeOverAppliedValues();
    fixture.eq.needsUpdate = true;
    Paint();
    EXPECT_FALSE(fixture.eq.needsUpdate);
    EXPECT_NEAR(graph.GetResponseDb(3.0), -6.0, 1e-6);
    // A fully clipped paint copies nothing and leaves the request.
    fixture.eq.needsUpdate = true;
    YBitmap bitmap(10, 10);
    YTextStyleDrawer drawer(&bitmap);
    drawer.SetClipRect({700, 700, 710, 710});
    graph.Paint(*editor, drawer);
    EXPECT_TRUE(fixture.eq.needsUpdate);
}

// Rows from the response per column, and the fill to the 0 dB row (100).
TEST_F(EqShapeCurveGraphTests, CurveRowsFollowTheResponseAndTheFillReachesZeroDb) {
    const YBitmap bitmap = Paint();
    ASSERT_EQ(graph.Curve.Count(), 601);
    for (int32_t c : {0, 150, 300, 450, 600}) {
        const double x = 1.3010299956639813 + 3.0 * c / 600;
        const double db = std::clamp(graph.GetResponseDb(x), -24.0, 24.0);
        EXPECT_NEAR(graph.Curve[c].y, 200 - (db + 24) * 200 / 48, 1e-9) << c;
    }
    // The peak at 1 kHz (column 339) rises 25 rows above the 0 dB row.
    const int32_t column = int32_t(std::lround((3.0 - 1.3010299956639813) * 200));
    EXPECT_NEAR(graph.Curve[column].y, 75, 0.1);
    EXPECT_NE(bitmap.At(column, 90), 0u);
    EXPECT_EQ(bitmap.At(column, 60), 0u);
    EXPECT_EQ(bitmap.At(column, 120), 0u);
    // The explicit range -60..20 clamps differently.
    graph.SymmetricRange = false;
    graph.Refresh(*editor);
    Paint();
    EXPECT_NEAR(graph.Curve[column].y, 200 - (6.0 + 60) * 200 / 80, 0.01);
}

} // namespace EqShapeCurveGraphTestsDetail
