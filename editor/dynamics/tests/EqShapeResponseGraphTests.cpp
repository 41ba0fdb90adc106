#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "editor/dynamics/EqShapeResponseGraph.h"
#include "graphics/YBitmap.h"
#include "gui/graph/YGraphEditor.h"
#include "testing/EqualizerTestBands.h"
#include "testing/YRecordingWindowSystem.h"
#include "testing/YTextStyleDrawer.h"

namespace EqShapeResponseGraphTestsDetail {

// A plain editor of 601 x 241 pixels: 20 Hz..20 kHz on columns 0..600 and
// -24..24 dB on rows 240..0 (5 pixels a dB), the curve in opaque white.
class EqShapeResponseGraphTests : public ::testing::Test {
protected:
    explicit EqShapeResponseGraphTests(double rate = 48000.0) : b(2, rate) {}
    void SetUp() override {
        window = new YControl(gui.Context(), YString::Static("window"));
        gui.OpenWindow(window, {100, 100}, {700, 300});
        window->Clear(YControlFlag::AutoSaveState);
        editor = new YGraphEditor(window, YString::Static("eq"));
        editor->size = {601, 241};
        editor->SetPlain();
        graph.ownColour = 0xFFFFFFFFu;
        graph.owner = &b.eq;
        editor->AddGraph(&graph, false);
        graph.Refresh(*editor);
    }
    void TearDown() override { delete window; }
    YBitmap Paint(YRect clip = {0, 0, 600, 240}) {
        // Room beyond the plot, for a clip that misses it.
        YBitmap bitmap(700, 300);
        const uint32_t clear = 0;
        bitmap.Fill(&clear);
        YTextStyleDrawer drawer(&bitmap);
        YClipRectGuard guard(&drawer, clip, true);
        graph.Paint(*editor, drawer);
        return bitmap;
    }
    // The curve's row at a frequency, from the last paint.
    double RowAt(double hz) const {
        const double column = graph.ColumnOf(std::log10(hz));
        return graph.curve[int32_t(std::lround(column))].y;
    }
    void Settle() {
        b.Rebuild();
        b.Run(64);
    }

    YRecordingGUIFixture gui;
    EqualizerTestBands::Bench b;
    YControl* window = nullptr;
    YGraphEditor* editor = nullptr;
    EqShapeResponseGraph graph;
};

class EqShapeResponseGraphAt32kHzTests : public EqShapeResponseGraphTests {
protected:
    EqShapeResponseGraphAt32kHzTests() : EqShapeResponseGraphTests(32000.0) {}
};

} // namespace EqShapeResponseGraphTestsDetail

using namespace EqShapeResponseGraphTestsDetail;

TEST_F(EqShapeResponseGraphTests, TheCurveFollowsTheBandsOfItsChannel) {
    // Narrow bands (Q 6.7), so that neither reaches the other's frequency.
    b.Place(0, EqBandItem::kPeak, 1000, 6.0).q = 0.2;
    EqBandItem& right = b.Place(1, EqBandItem::kPeak, 100, -6.0);
    right.q = 0.2;
    right.L = false;
    b.eq.Band(0).RefreshCopies();
    right.RefreshCopies();
    Settle();
    const YBitmap bitmap = Paint();
    EXPECT_NEAR(RowAt(1000), 120 - 6 * 5, 0.5);
    EXPECT_NEAR(RowAt(100), 120, 0.5) << "R only: not on channel 0";
    // The fill reaches from the curve down to the 0 dB row, nothing above it.
    const int32_t c = int32_t(std::lround(graph.ColumnOf(3.0)));
    EXPECT_NE(bitmap.At(c, 100), 0u);
    EXPECT_NE(bitmap.At(c, 115), 0u);
    EXPECT_EQ(bitmap.At(c, 80), 0u);
    graph.channel = 1;
    Paint();
    EXPECT_NEAR(RowAt(1000), 90, 0.5);
    EXPECT_NEAR(RowAt(100), 150, 0.5);
    // A band item's own graph peaks at its gain and shows nothing else.
    graph.channel = 0;
    graph.singleBand = &b.eq.Band(1);
    Paint();
    EXPECT_NEAR(RowAt(100), 120, 0.5) << "an R-only band's own graph is flat on channel 0";
    graph.channel = 1;
    Paint();
    EXPECT_NEAR(RowAt(100), 150, 0.5);
    EXPECT_NEAR(RowAt(1000), 120, 0.5);
}

TEST_F(EqShapeResponseGraphTests, ValuesOutsideTheRangeLieOnItsEdge) {
    b.Place(0, EqBandItem::kPeak, 1000, 24.0);
    b.Place(1, EqBandItem::kNotch, 100, 0.0);
    Settle();
    const double twelve = 12;
    graph.range.range = &twelve;
    graph.Refresh(*editor);
    Paint();
    // 10 pixels a dB now: +24 dB at the top row, the notch at the bottom one.
    EXPECT_NEAR(RowAt(1000), 0, 1e-9);
    EXPECT_NEAR(RowAt(100), 240, 1e-9);
    for (int32_t c = 0; c <= 600; ++c) {
        ASSERT_GE(graph.curve[c].y, 0) << c;
        ASSERT_LE(graph.curve[c].y, 240) << c;
    }
}

TEST_F(EqShapeResponseGraphAt32kHzTests, FrequenciesFromHalfTheRateUpFallToTheBottom) {
    b.Place(0, EqBandItem::kPeak, 1000, 6.0);
    Settle();
    Paint();
    EXPECT_NEAR(RowAt(10000), 120, 0.5);
    EXPECT_NEAR(RowAt(17000), 240, 1e-9);
    EXPECT_NEAR(RowAt(20000), 240, 1e-9);
}

TEST_F(EqShapeResponseGraphTests, AnEmptyClipTakesNoSnapshotAndAPendingUpdateRunsFirst) {
    b.Place(0, EqBandItem::kPeak, 1000, 6.0);
    b.eq.updatePending = true;
    const YBitmap nothing = Paint({650, 260, 690, 290});
    EXPECT_TRUE(b.eq.updatePending.load());
    EXPECT_EQ(graph.snapshot.source.bandCount, 0);
    // A paint runs the update and shows its bands before any audio runs,
    // and the same once a block took them over.
    Paint();
    EXPECT_FALSE(b.eq.updatePending.load());
    EXPECT_NEAR(RowAt(1000), 90, 0.5) << "the design, not the running bands";
    b.Run(64);
    Paint();
    EXPECT_NEAR(RowAt(1000), 90, 0.5);
    // A change made while audio runs shows at the next paint, before the
    // next block.
    b.Place(0, EqBandItem::kPeak, 1000, -6.0);
    b.eq.updatePending = true;
    Paint();
    EXPECT_NEAR(RowAt(1000), 150, 0.5);
}
