#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "dsp/YSpectrumAnalyzerCore.h"
#include "graphics/YBitmap.h"
#include "gui/displays/YMeterCursorGraph.h"
#include "gui/displays/YMeterHistoryGraph.h"
#include "gui/displays/YSonogram.h"
#include "gui/displays/YSpectrumCurveGraph.h"
#include "gui/graph/YGraphEditor.h"
#include "testing/YTestGUIFixture.h"
#include "testing/YTextStyleDrawer.h"

namespace YAnalyzerPaintTestsDetail {

constexpr int32_t kPaintPoints = YAnalyzerDisplayView::kPoints;

// An editor whose plot is exactly the control, width x height pixels,
// painted by the test style's software drawer into a cleared bitmap.
struct PlotFixture {
    PlotFixture(int32_t width, int32_t height) {
        editor = new YGraphEditor(gui.module.GetContextControl(), YString::FromUtf8("analyzer"));
        editor->size = {width, height};
        editor->SetPlain();
        bitmap = YBitmap(width, height);
    }
    ~PlotFixture() { delete editor; }
    void Clear() {
        const uint32_t clear = 0;
        bitmap.Fill(&clear);
    }
    void Paint(YGraph& graph) {
        YTextStyleDrawer drawer(&bitmap);
        drawer.SetClipRect(YRect{0, 0, bitmap.GetWidth() - 1, bitmap.GetHeight() - 1});
        graph.Paint(*editor, drawer);
    }
    int32_t CountNonClear() const {
        int32_t n = 0;
        for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
            for (int32_t x = 0; x < bitmap.GetWidth(); ++x) n += bitmap.At(x, y) != 0;
        return n;
    }

    YTestGUIFixture gui;
    YGraphEditor* editor;
    YBitmap bitmap;
};

// A sonogram whose frames are a flat spectrum at the level given.
class LevelSonogram : public Sonogram {
public:
    void GetSpectrum(float* out) override {
        // Level l on a -60 dB floor.
        const float v = float(std::pow(10.0, (-60.0 + 60.0 * level) / 20.0));
        std::fill(out, out + kPaintPoints, v);
    }
    double level = 0;
};

// An analyzer core whose palette is opaque, so blitted rows read back exactly.
struct OpaqueAnalyzer : YSpectrumAnalyzerCore {
    OpaqueAnalyzer() {
        const uint32_t opaque[5] = {0xFF000000u, 0xFF143C78u, 0xFFBE6E00u, 0xFFFFBE00u, 0xFFFFFFFFu};
        std::copy(opaque, opaque + 5, colors);
        floordB = -60;
    }
};

// Red, green and blue within 3 of each other: blending a colour of alpha
// 254 over the cleared target darkens it a little and leaves the target's
// alpha as it was.
::testing::AssertionResult SameRGB(uint32_t painted, uint32_t colour) {
    for (int32_t shift : {0, 8, 16}) {
        if (std::abs(int32_t((painted >> shift) & 0xFF) - int32_t((colour >> shift) & 0xFF)) > 3)
            return ::testing::AssertionFailure() << std::hex << painted << " is not " << colour;
    }
    return ::testing::AssertionSuccess();
}

double LevelOfFrame(int32_t k) {
    return (k % 160) / 200.0;
}

} // namespace YAnalyzerPaintTestsDetail

using namespace YAnalyzerPaintTestsDetail;

TEST(YAnalyzerPaintTests, SonogramScrollsTheRingWithTheNewestRowAtTheBottom) {
    PlotFixture f(40, 100);
    ASSERT_EQ(f.editor->GetPlotRect().Height(), 100);
    OpaqueAnalyzer analyzer;
    LevelSonogram sonogram;
    sonogram.analyzer = &analyzer;
    YAnalyzerInput input;
    // Before the first paint frames are ignored: there is no ring yet.
    sonogram.OnNewSpectrum(input);
    f.Clear();
    f.Paint(sonogram);
    EXPECT_EQ(sonogram.GetHistoryLength(), 100);
    EXPECT_EQ(sonogram.GetStripCount(), 2);
    EXPECT_EQ(sonogram.GetWriteIndex(), 0);
    // The zeroed rows show palette colour 0 everywhere.
    EXPECT_TRUE(SameRGB(f.bitmap.At(5, 0), analyzer.colors[0]));
    EXPECT_TRUE(SameRGB(f.bitmap.At(5, 99), analyzer.colors[0]));

    for (int32_t k = 0; k < 150; ++k) {
        sonogram.level = LevelOfFrame(k);
        sonogram.OnNewSpectrum(input);
        if (k % 40 == 39) f.Paint(sonogram);
    }
    f.Clear();
    f.Paint(sonogram);
    ASSERT_EQ(sonogram.GetWriteIndex(), 50);
    // Rows 50..99 from the top, then 0..49: frame 50 on top, 149 at the bottom.
    for (int32_t y : {0, 1, 49, 50, 98, 99}) {
        const int32_t frame = y + 50;
        EXPECT_TRUE(SameRGB(f.bitmap.At(20, y), BlendPalette(analyzer.colors, LevelOfFrame(frame)))) << y;
    }
    EXPECT_EQ(sonogram.GetDroppedFrames(), 0u);
}

TEST(YAnalyzerPaintTests, SonogramRendersAWholeRingOfNewFrames) {
    // As many frames as rows between two paints bring the write position
    // back where it was: every row is new all the same.
    for (int32_t rows : {1, 40}) {
        PlotFixture f(8, rows);
        OpaqueAnalyzer analyzer;
        LevelSonogram sonogram;
        sonogram.analyzer = &analyzer;
        YAnalyzerInput input;
        f.Paint(sonogram);
        sonogram.level = 0.9;
        for (int32_t k = 0; k < rows; ++k) sonogram.OnNewSpectrum(input);
        f.Clear();
        f.Paint(sonogram);
        ASSERT_EQ(sonogram.GetWriteIndex(), 0);
        for (int32_t y = 0; y < rows; ++y)
            EXPECT_TRUE(SameRGB(f.bitmap.At(4, y), 0xFFFFFFFFu)) << rows << " " << y;
    }
}

TEST(YAnalyzerPaintTests, SonogramKeeps256PendingFramesAndDropsTheRest) {
    PlotFixture f(16, 300);
    LevelSonogram sonogram;
    YAnalyzerInput input;
    f.Paint(sonogram);
    for (int32_t k = 0; k < 300; ++k) sonogram.OnNewSpectrum(input);
    EXPECT_EQ(sonogram.GetDroppedFrames(), 44u);
    f.Paint(sonogram);
    EXPECT_EQ(sonogram.GetWriteIndex(), 256);
    // The next paint's room is the whole pool again.
    for (int32_t k = 0; k < 10; ++k) sonogram.OnNewSpectrum(input);
    f.Paint(sonogram);
    EXPECT_EQ(sonogram.GetWriteIndex(), 266);
    EXPECT_EQ(sonogram.GetDroppedFrames(), 44u);
}

TEST(YAnalyzerPaintTests, SonogramRerendersOnZoomAndKeepsRowsOnResize) {
    PlotFixture f(64, 70);
    OpaqueAnalyzer analyzer;
    LevelSonogram sonogram;
    sonogram.analyzer = &analyzer;
    YAnalyzerInput input;
    f.Paint(sonogram);
    sonogram.level = 0.5;
    sonogram.OnNewSpectrum(input);
    f.Paint(sonogram);
    const uint32_t expected = BlendPalette(analyzer.colors, 0.5);
    EXPECT_EQ(sonogram.GetStrip(0).At(10, 0), expected);
    // A new palette reaches every stored row.
    analyzer.colors[2] = 0xFF00FF00u;
    f.Paint(sonogram);
    EXPECT_EQ(sonogram.GetStrip(0).At(10, 0), BlendPalette(analyzer.colors, 0.5));
    EXPECT_NE(BlendPalette(analyzer.colors, 0.5), expected);
    // A smaller plot keeps the rows that fit and restarts the order.
    f.editor->size = {64, 30};
    f.editor->LayoutPlotArea();
    f.Paint(sonogram);
    EXPECT_EQ(sonogram.GetHistoryLength(), 30);
    EXPECT_EQ(sonogram.GetStripCount(), 1);
    EXPECT_EQ(sonogram.GetWriteIndex(), 0);
    EXPECT_FLOAT_EQ(sonogram.GetRow(0)[0], float(std::pow(10.0, -30.0 / 20.0)));
    sonogram.ClearHistory();
    EXPECT_EQ(sonogram.GetHistoryLength(), 0);
    sonogram.OnNewSpectrum(input);
    f.Paint(sonogram);
    EXPECT_EQ(sonogram.GetWriteIndex(), 0) << "a frame before the ring was sized again is ignored";
}

TEST(YAnalyzerPaintTests, OnePixelPlotsAndEmptyViewsPaintWithoutDividingByZero) {
    struct Case {
        int32_t width, height;
    };
    for (Case c : {Case{1, 1}, Case{1, 50}, Case{50, 1}, Case{2, 2}}) {
        PlotFixture f(c.width, c.height);
        OpaqueAnalyzer analyzer;
        std::vector<float> s(kPaintPoints, 0.5f);
        YComparisonCurveGraph curve;
        curve.analyzer = &analyzer;
        curve.comparison = s.data();
        curve.UpdateSpectrum();
        f.Clear();
        f.Paint(curve);
        if (c.width < 2 || c.height < 2) {
            EXPECT_EQ(f.CountNonClear(), 0) << c.width << "x" << c.height;
        }
        LevelSonogram sonogram;
        sonogram.analyzer = &analyzer;
        sonogram.level = 0.9;
        YAnalyzerInput input;
        f.Paint(sonogram);
        sonogram.OnNewSpectrum(input);
        f.Paint(sonogram);
        EXPECT_TRUE(SameRGB(f.bitmap.At(0, c.height - 1), 0xFFFFFFFFu)) << c.width << "x" << c.height;
    }
}

TEST(YAnalyzerPaintTests, BarsAreGradientsWithGapsAndTheStripBlendsThePalette) {
    // 301 columns: bar i ends at column 10 i, the next starts two further on.
    PlotFixture f(301, 60);
    OpaqueAnalyzer analyzer;
    std::vector<float> s(kPaintPoints, 1.0f);
    YComparisonCurveGraph curve;
    curve.comparison = s.data();
    const int32_t viewType = 1;
    curve.viewType = &viewType;
    curve.ownColour = 0xFF00FF00u;
    curve.UpdateSpectrum();
    f.Clear();
    f.Paint(curve);
    const int32_t row = 30;
    for (int32_t i = 1; i < 30; ++i) {
        EXPECT_NE(f.bitmap.At(10 * i, row), 0u) << i;
        EXPECT_EQ(f.bitmap.At(10 * i + 1, row), 0u) << i;
        EXPECT_NE(f.bitmap.At(10 * i + 2, row), 0u) << i;
    }
    // Full at the top, (alpha 100 + 100) / 256 at the bottom.
    EXPECT_EQ(f.bitmap.At(5, 0), 0xFF00FF00u);
    EXPECT_LT(f.bitmap.At(5, 59) >> 24, 0xB0u);

    // The strip: a flat level 0.5 (-30 dB on -60) blends colours 2 and 3.
    std::fill(s.begin(), s.end(), float(std::pow(10.0, -30.0 / 20.0)));
    YComparisonCurveGraph strip;
    strip.analyzer = &analyzer;
    strip.comparison = s.data();
    strip.lineAlpha = 0;
    strip.fillAlpha = 0;
    strip.ownColour = 0xFFFFFFFFu;
    strip.UpdateSpectrum();
    f.Clear();
    f.Paint(strip);
    const uint32_t expected = BlendPalette(analyzer.colors, 0.5);
    EXPECT_TRUE(SameRGB(f.bitmap.At(100, 59), expected));
    EXPECT_TRUE(SameRGB(f.bitmap.At(100, 59 - 10), expected)) << "S + 1 rows tall";
    EXPECT_EQ(f.bitmap.At(100, 59 - 11), 0u);
    // The second strip stacks above the first.
    strip.colorStripIndex = 1;
    f.Clear();
    f.Paint(strip);
    EXPECT_EQ(f.bitmap.At(100, 59), 0u);
    EXPECT_TRUE(SameRGB(f.bitmap.At(100, 49), expected));
    EXPECT_TRUE(SameRGB(f.bitmap.At(100, 39), expected));
}

TEST(YAnalyzerPaintTests, PeakLabelsNeedAnAnalyzerThatIsSetUp) {
    PlotFixture f(200, 100);
    YSpectrumAnalyzerCore analyzer;
    analyzer.floordB = -60;
    std::vector<float> s(kPaintPoints, 1e-4f);
    s[300] = 1.0f;
    YComparisonCurveGraph curve;
    curve.analyzer = &analyzer;
    curve.comparison = s.data();
    curve.ownPeakLabels = true;
    curve.showColorValues = false;
    curve.lineAlpha = 0;
    curve.fillAlpha = 0;
    curve.UpdateSpectrum();
    f.Clear();
    f.Paint(curve);
    EXPECT_EQ(f.CountNonClear(), 0) << "no grid, no labels";
    analyzer.SetupAnalysis(48000, 4096, 20000, 0.02);
    f.Clear();
    f.Paint(curve);
    EXPECT_GT(f.CountNonClear(), 50) << "a marker, a line and a box";
}

TEST(YAnalyzerPaintTests, TheMeterCursorFadesInUpToItsColumn) {
    struct Case {
        uint32_t colour, strip;
    };
    // ((a + 1) 120 / 256) & 0x7F: 255 gives 120, 1 gives 0, 128 gives 60.
    const Case cases[] = {{0xFFFFFFFFu, 0x78FFFFFFu}, {0x01102030u, 0x00102030u}, {0x80FF0000u, 0x3CFF0000u}};
    for (const Case& c : cases)
        EXPECT_EQ(YMeterCursorGraph::StripColour(c.colour), c.strip) << std::hex << c.colour;

    PlotFixture f(100, 20);
    YMeterCursorGraph cursor;
    cursor.ownColour = 0xFFFFFFFFu;
    cursor.cursorColumn = 40;
    f.Clear();
    f.Paint(cursor);
    // Columns 35..40 carry the strip, brightest at the cursor; none beyond.
    EXPECT_EQ(f.bitmap.At(34, 10), 0u);
    EXPECT_EQ(f.bitmap.At(41, 10), 0u);
    EXPECT_NE(f.bitmap.At(40, 10), 0u);
    EXPECT_GT(f.bitmap.At(40, 0) & 0xFF, f.bitmap.At(36, 0) & 0xFF);
    EXPECT_EQ(f.bitmap.At(40, 0), f.bitmap.At(40, 19)) << "over the full height";
}

// A meter history paints its level as a line across the plot, a value of v
// at the row v up from the bottom; a curve that cannot be placed (NaN, out of
// range) sits on the plot's edge and never outside it.
TEST(YAnalyzerPaintTests, AMeterHistoryDrawsItsLevelAtItsRows) {
    PlotFixture f(101, 51);
    YMeterHistoryGraph graph;
    graph.ownColour = 0xFFFFFFFFu;
    const float level[3] = {0.5f, 0.5f, 0.5f};
    const float wild[3] = {std::nanf(""), 7.0f, -3.0f};
    graph.drawData[0] = level;
    graph.drawCount = 3;
    f.Clear();
    f.Paint(graph);
    const int32_t row = 50 - 25;
    for (int32_t x : {2, 50, 98}) {
        EXPECT_NE(f.bitmap.At(x, row), 0u) << x;
        EXPECT_EQ(f.bitmap.At(x, row - 3), 0u) << x;
        EXPECT_EQ(f.bitmap.At(x, row + 3), 0u) << x;
    }
    graph.drawData[0] = wild;
    f.Clear();
    f.Paint(graph);
    EXPECT_GT(f.CountNonClear(), 0);
    graph.drawCount = 1;
    f.Clear();
    f.Paint(graph);
    EXPECT_EQ(f.CountNonClear(), 0) << "one point is no line";
}
