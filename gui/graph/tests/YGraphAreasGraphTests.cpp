/*
 * Paints areas of the frequency axis into a bitmap and compares single pixels to check where bars,
 * borders and names land. Add places an area by fractions of the axis, Paint draws the graph
 * directly onto a cleared bitmap without waiting for a window repaint, and OnClear supplies the
 * expected fill colour. A test may change the shared areas between two paints, because each Paint
 * starts from a new bitmap.
 */
#include <gtest/gtest.h>

#include <memory>

#include "dsp/YGraphAreas.h"
#include "graphics/YBitmap.h"
#include "gui/graph/YGraphAreasGraph.h"
#include "gui/graph/YGraphEditor.h"
#include "testing/YRecordingWindowSystem.h"
#include "testing/YTextStyleDrawer.h"

namespace YGraphAreasGraphTestsDetail {

// A plain editor of 601 x 91 pixels: the plot is columns 0..600, rows 0..90.
class YGraphAreasGraphTests : public ::testing::Test {
protected:
    void SetUp() override {
        window = new YControl(gui.Context(), YString::Static("window"));
        gui.OpenWindow(window, {100, 100}, {700, 200});
        window->Clear(YControlFlag::AutoSaveState);
        editor = new YGraphEditor(window, YString::Static("eq"));
        // With 601 columns a fraction u falls on column 600 * u: 0.25 is column 150, 0.5 is 300
        // and 0.75 is 450.
        editor->size = {601, 91};
        editor->SetPlain();
        editor->AddGraph(&graph, false);
    }
    // The window goes first, while the graph whose address the editor holds is still a live
    // member.
    void TearDown() override { delete window; }
    // An area over u0..u1 of the frequency axis.
    YGraphArea& Add(double u0, double u1, int32_t row, int32_t height, uint32_t colour,
                    const char* name = "") {
        auto area = std::make_unique<YGraphArea>();
        // Fractions are scaled to the parameter's own range, so the tests need not know its units.
        const double low = area->min.GetMin(), span = area->min.GetMax() - low;
        area->min.SetValue(low + u0 * span);
        area->max.SetValue(low + u1 * span);
        area->row = row;
        area->height = height;
        area->color = colour;
        area->name = YString::FromUtf8(name);
        areas.Areas().push_back(std::move(area));
        // The vector holds owning pointers, so the reference survives later calls of Add, but not
        // a clear of the list.
        return *areas.Areas().back();
    }
    YBitmap Paint() {
        YBitmap bitmap(editor->size.x, editor->size.y);
        // Transparent black: a pixel that nothing touched reads 0, so any other value counts as
        // ink.
        const uint32_t clear = 0;
        bitmap.Fill(&clear);
        YTextStyleDrawer drawer(&bitmap);
        graph.Paint(*editor, drawer);
        return bitmap;
    }
    // Blends the colour over the same background with the drawer itself, so the expected value has
    // the same rounding as the painted one.
    static uint32_t OnClear(uint32_t colour) {
        YBitmap pixel(1, 1);
        const uint32_t clear = 0;
        pixel.Fill(&clear);
        YDrawerToYBitmap(&pixel).FillRectangle({0, 0, 0, 0}, colour, YMixingMode::AlphaBlend);
        return pixel.At(0, 0);
    }

    YRecordingGUIFixture gui;
    YControl* window = nullptr;
    YGraphEditor* editor = nullptr;
    YGraphAreas areas;
    YGraphAreasGraph graph{&areas};
};

// Rows 0 and 2 of height 1 with MaximizeRows on a plot 90 rows high: h = 30,
// the areas take the bottom and the top third; InvertRows swaps them.
TEST_F(YGraphAreasGraphTests, MaximizedRowsShareThePlotHeight) {
    // Row 1 is left empty but still takes its share: 90 / 3 = 30 pixels a row, with row 0 at the
    // bottom (60..90) and row 2 at the top (0..30).
    Add(0.25, 0.5, 0, 1, 0xFF204080u);
    Add(0.5, 0.75, 2, 1, 0xFF204080u);
    areas.maximizeRows = true;
    struct Case {
        bool invert;
        int32_t firstTop, firstBottom;
    };
    for (const Case& c : {Case{false, 60, 90}, Case{true, 0, 30}}) {
        areas.invertRows = c.invert;
        const YBitmap bitmap = Paint();
        // Fill: the area colour at ((255 + 1) * 127) / 256; border: colour 1.
        EXPECT_EQ(bitmap.At(200, (c.firstTop + c.firstBottom) / 2), OnClear(0x7F204080u)) << c.invert;
        // Lines keep the target's alpha: compare the colour bytes.
        const uint32_t border = YTextStyle::Colour(1) & 0xFFFFFF;
        // Column 150 is the left edge of the first area, 5 rows below its top corner; the next two
        // checks take its top and bottom edges.
        EXPECT_EQ(bitmap.At(150, c.firstTop + 5) & 0xFFFFFF, border) << c.invert;
        EXPECT_EQ(bitmap.At(200, c.firstTop) & 0xFFFFFF, border) << c.invert;
        EXPECT_EQ(bitmap.At(200, c.firstBottom) & 0xFFFFFF, border) << c.invert;
        // Row 45 lies in the empty middle third, whichever way the rows run.
        EXPECT_EQ(bitmap.At(200, 45), 0u) << c.invert;
        EXPECT_EQ(bitmap.At(100, c.firstTop + 5), 0u) << c.invert;
        // The second area, columns 300..450, sits in the opposite third: 90 - 90 + 15 = row 15 at
        // first, 90 - 30 + 15 = row 75 when inverted.
        EXPECT_EQ(bitmap.At(400, 90 - c.firstBottom + 15), OnClear(0x7F204080u)) << c.invert;
    }
    // Every area disabled, or every enabled area without height: nothing.
    for (auto& area : areas.Areas()) area->height = 0;
    EXPECT_EQ(Paint().At(200, 75), 0u);
    for (auto& area : areas.Areas()) area->SetEnabled(false);
    EXPECT_EQ(Paint().At(200, 75), 0u);
}

TEST_F(YGraphAreasGraphTests, OpaqueFillsTakeAContrastBorderAndSwappedEndsDrawTheSameBar) {
    areas.alpha = 1.0;
    areas.rowHeight = 20;
    struct Case {
        uint32_t colour, border;
    };
    // A light fill is expected to get a black border and a dark one a white border.
    for (const Case& c : {Case{0xFFE0E0C0u, 0xFF000000u}, Case{0xFF202040u, 0xFFFFFFFFu}}) {
        areas.Areas().clear();
        // The ends are given in the wrong order on purpose; the bar must still cover columns
        // 150..300.
        Add(0.5, 0.25, 0, 1, c.colour);
        const YBitmap bitmap = Paint();
        // Row 0 of 20 pixels from the bottom: rows 70..90, columns 150..300.
        EXPECT_EQ(bitmap.At(150, 80) & 0xFFFFFF, c.border & 0xFFFFFF) << std::hex << c.colour;
        EXPECT_EQ(bitmap.At(300, 80) & 0xFFFFFF, c.border & 0xFFFFFF) << std::hex << c.colour;
        EXPECT_EQ(bitmap.At(200, 70) & 0xFFFFFF, c.border & 0xFFFFFF) << std::hex << c.colour;
        EXPECT_EQ(bitmap.At(200, 80), OnClear(c.colour)) << std::hex << c.colour;
        EXPECT_EQ(bitmap.At(200, 69), 0u);
    }
}

TEST_F(YGraphAreasGraphTests, NamesStayInsideWhenTheirFirstWordFitsAndSpillOtherwise) {
    areas.rowHeight = 40;
    // Counts painted pixels left and right of the bar. With rows 40 pixels high the bar starts at
    // row 50, so rows 52 to 89 cover the height where its name can stand.
    const auto outsideInk = [&](const YBitmap& bitmap, int32_t x1, int32_t x2) {
        int32_t count = 0;
        for (int32_t y = 52; y < 90; ++y)
            for (int32_t x = 0; x <= 600; ++x)
                if ((x < x1 || x > x2) && bitmap.At(x, y) != 0) ++count;
        return count;
    };
    // Columns 120..360 leave ample room for "Low", so no ink may fall outside.
    Add(0.2, 0.6, 0, 1, 0x80204080u, "Low end");
    EXPECT_EQ(outsideInk(Paint(), 120, 360), 0);
    areas.Areas().clear();
    Add(0.5, 0.51, 0, 1, 0x80204080u, "Subharmonics");
    // The bar is only 6 pixels wide, so the name has to run past it. The bound is loose because
    // the exact count depends on the glyphs.
    EXPECT_GT(outsideInk(Paint(), 300, 306), 10);
}

} // namespace YGraphAreasGraphTestsDetail
