#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/YException.h"
#include "graphics/YBitmap.h"
#include "graphics/YOffsetDrawer.h"
#include "gui/graph/YGraphEditor.h"
#include "gui/scales/YScaleMarks.h"
#include "testing/YTestGUIFixture.h"
#include "testing/YTextStyleDrawer.h"

namespace YGraphEditorPaintTestsDetail {

// What a colour blended once over the cleared bitmap gives.
uint32_t Blended(uint32_t colour) {
    YBitmap pixel(1, 1);
    const uint32_t clear = 0;
    pixel.Fill(&clear);
    YDrawerToYBitmap(&pixel).FillRectangle(YRect{0, 0, 0, 0}, colour, YMixingMode::AlphaBlend);
    return pixel.At(0, 0);
}

// Red, green and blue within 1 of each other (outlines and fills round apart).
bool SameRGB(uint32_t a, uint32_t b) {
    for (int32_t shift : {0, 8, 16}) {
        if (std::abs(int32_t((a >> shift) & 0xFF) - int32_t((b >> shift) & 0xFF)) > 1) return false;
    }
    return true;
}

uint32_t WithAlpha(uint32_t colour, uint32_t alpha) {
    return (colour & 0x00FFFFFFu) | alpha << 24;
}

// An editor whose plot is exactly width x height pixels, painted by the
// test style's software drawer into a cleared bitmap.
struct PaintFixture {
    PaintFixture(int32_t width, int32_t height) {
        editor = new YGraphEditor(gui.module.GetContextControl(), YString::FromUtf8("graph"));
        editor->size = {width + 46, height + 22};
        editor->LayoutPlotArea();
        // Wider by whatever more than 36 pixels the y labels take.
        editor->size.x += editor->GetPlotRect().x1 - 41;
        editor->LayoutPlotArea();
        bitmap = YBitmap(editor->size.x, editor->size.y);
    }
    ~PaintFixture() { delete editor; }
    void Paint() {
        const uint32_t clear = 0;
        bitmap.Fill(&clear);
        YTextStyleDrawer drawer(&bitmap);
        editor->Paint(drawer);
    }
    // Columns of the row whose pixel equals the colour.
    std::vector<int32_t> ColumnsOf(int32_t row, uint32_t colour) const {
        std::vector<int32_t> columns;
        for (int32_t x = 0; x < bitmap.GetWidth(); ++x) {
            if (bitmap.At(x, row) == colour) columns.push_back(x);
        }
        return columns;
    }

    YTestGUIFixture gui;
    YGraphEditor* editor;
    YBitmap bitmap;
};

class PaintedGraph : public YGraph {
public:
    void Paint(YGraphEditor&, YDrawer&) override { ++paints; }
    int32_t paints = 0;
};

} // namespace YGraphEditorPaintTestsDetail

using namespace YGraphEditorPaintTestsDetail;

TEST(YGraphEditorPaintTests, ContrastColours) {
    struct Case {
        uint32_t colour, contrast;
    };
    for (const Case& c :
         {Case{0xFF404040u, 0xFFFFFFFFu}, Case{0x80200040u, 0x807F00FFu}, Case{0xFFC0C0C0u, 0xFF000000u},
          Case{0x11000000u, 0x11FFFFFFu}, Case{0xFF80FF00u, 0xFF000000u}}) {
        EXPECT_EQ(ContrastColour(c.colour), c.contrast) << std::hex << c.colour;
    }
}

// 600 pixels with spacings 60 and 30 and 4 subdivisions: 80 intervals, a
// line every 7.5 pixels in whole positions, every 4th major.
TEST(YGraphEditorPaintTests, DefaultGridColumnsAndColours) {
    PaintFixture f(600, 200);
    YGraphEditor& e = *f.editor;
    e.flags2 = YGraphEditor::kGridX;
    const YRect plot = e.GetPlotRect();
    ASSERT_EQ(plot.x2 - plot.x1 + 1, 600);
    f.Paint();
    const uint32_t style = e.GetStyleColor(1);
    const uint32_t contrast = ContrastColour(style);
    // The test style answers metric n with n + 10.
    const uint32_t major = WithAlpha(contrast, (((style >> 24) + 1) * (38 + 10)) >> 8);
    const uint32_t minor = WithAlpha(contrast, (((style >> 24) + 1) * (39 + 10)) >> 8);
    const int32_t row = (plot.y1 + plot.y2) / 2;
    std::vector<int32_t> majors, minors;
    for (int32_t l = 1; l < 80; ++l) (l % 4 ? minors : majors).push_back(plot.x1 + l * 600 / 80);
    EXPECT_EQ(f.ColumnsOf(row, Blended(major)), majors);
    EXPECT_EQ(f.ColumnsOf(row, Blended(minor)), minors);

    // Subdivisions of 0 and spacings of 0 draw no minor lines and divide by nothing.
    e.subdivisionsX = 0;
    f.Paint();
    EXPECT_TRUE(f.ColumnsOf(row, Blended(minor)).empty());
    e.subdivisionsX = 4;
    e.labelSpacingX = 0;
    e.labelSpacingY = 0;
    e.flags2 |= YGraphEditor::kGridY;
    f.Paint();
}

// Marks at 0, 0.5 and 1 with axis lines: only the middle major line, but the
// minor lines of both intervals; their fractions feed the snap list.
TEST(YGraphEditorPaintTests, ScaleMarksMakeGridLinesAndSnapping) {
    PaintFixture f(400, 100);
    YGraphEditor& e = *f.editor;
    YScaleMarks marks;
    marks.SetIntegerRangePlain(0, 2, 1);
    ASSERT_EQ(marks.GetCount(), 3);
    e.marksX = &marks;
    e.gridColour = 0xFF00FF00u;
    e.flags2 = YGraphEditor::kGridX | YGraphEditor::kAxisLines;
    e.subdivisionsX = 2;
    e.LayoutPlotArea();
    f.Paint();
    const YRect plot = e.GetPlotRect();
    const int32_t row = (plot.y1 + plot.y2) / 2;
    const int32_t l = plot.x1, r = plot.x2, m = (plot.x1 + plot.x2) / 2;
    EXPECT_EQ(f.ColumnsOf(row, Blended(0xFF00FF00u)), (std::vector<int32_t>{m}));
    EXPECT_EQ(f.ColumnsOf(row, Blended(0x8000FF00u)),
              (std::vector<int32_t>{l + (m - l) / 2, m + (r - m) / 2}));
    EXPECT_DOUBLE_EQ(e.SnapX(0.3), 0.25);
    EXPECT_DOUBLE_EQ(e.SnapX(0.6), 0.5);
}

TEST(YGraphEditorPaintTests, ReadoutBoxesAndZoomRectangle) {
    PaintFixture f(300, 200);
    YGraphEditor& e = *f.editor;
    const YRect plot = e.GetPlotRect();
    // A box 40 wide asked for 5 pixels left of the right edge flips left.
    const YRect flipped = e.PlaceBox({plot.x2 - 5, plot.y1 + 10}, {40, 20}, false, false);
    EXPECT_EQ(flipped.x2, plot.x2 - 5 - 2);
    EXPECT_EQ(flipped.y1, plot.y1 + 10);
    const YRect fits = e.PlaceBox({plot.x1 + 10, plot.y1 + 10}, {40, 20}, false, false);
    EXPECT_EQ(fits.x1, plot.x1 + 10);

    // White text gets a black box, black text a white one.
    for (const auto& [text, box] :
         {std::pair{0xFFFFFFFFu, 0xFF000000u}, std::pair{0xFF000000u, 0xFFFFFFFFu}}) {
        e.flags2 = 0;
        e.readoutPosition = {plot.x1 + 10, plot.y1 + 10};
        f.Paint();
        YTextStyleDrawer drawer(&f.bitmap);
        e.DrawReadout(drawer, YString::FromUtf8("1"), text, {plot.x1 + 10, plot.y1 + 10});
        EXPECT_TRUE(SameRGB(f.bitmap.At(plot.x1 + 10, plot.y1 + 10), box)) << std::hex << text;
    }

    // A zoom rectangle dragged right to left is painted with ordered corners.
    e.flags |= YGraphEditor::kZoomRectangle;
    e.zoomX1 = 0.75;
    e.zoomY1 = 0.25;
    e.zoomX2 = 0.25;
    e.zoomY2 = 0.75;
    f.Paint();
    const int32_t x1 = int32_t(std::lround(e.ColumnOfFraction(0.25))),
                  x2 = int32_t(std::lround(e.ColumnOfFraction(0.75)));
    const int32_t y1 = int32_t(std::lround(e.RowOfFraction(0.75))),
                  y2 = int32_t(std::lround(e.RowOfFraction(0.25)));
    EXPECT_TRUE(SameRGB(f.bitmap.At(x1, y1), 0xFF040000u));
    EXPECT_TRUE(SameRGB(f.bitmap.At(x2, y2), 0xFF040000u));
    const uint32_t fill = YTextStyle::Colour(4);
    EXPECT_EQ(f.bitmap.At((x1 + x2) / 2, (y1 + y2) / 2), Blended(WithAlpha(fill, (256 * 50) >> 8)));
}

void ThrowingLabel(YString&, YGraphEditor&, double) {
    ThrowYException(YString::FromUtf8("no label"));
}

TEST(YGraphEditorPaintTests, GraphsPaintInPassesAndAfterFailingLabels) {
    PaintFixture f(200, 100);
    YGraphEditor& e = *f.editor;
    PaintedGraph plain, over, hidden;
    over.flags |= YGraph::kSecondPass;
    hidden.flags &= uint8_t(~YGraph::kVisible);
    e.AddGraph(&plain, false);
    e.AddGraph(&over, false);
    e.AddGraph(&hidden, false);
    e.SetXLabelFunction(ThrowingLabel);
    f.Paint();
    EXPECT_EQ(plain.paints, 1);
    EXPECT_EQ(over.paints, 1);
    EXPECT_EQ(hidden.paints, 0);
    // An empty plot paints nothing at all.
    e.size = {10, 10};
    e.LayoutPlotArea();
    f.Paint();
    EXPECT_EQ(plain.paints, 1);
}

namespace YGraphEditorPaintTestsDetail {

// Pixels the paint touched inside a rectangle.
int32_t PaintedIn(const YBitmap& bitmap, YRect r) {
    int32_t count = 0;
    for (int32_t y = std::max(r.y1, 0); y <= std::min(r.y2, bitmap.GetHeight() - 1); ++y) {
        for (int32_t x = std::max(r.x1, 0); x <= std::min(r.x2, bitmap.GetWidth() - 1); ++x)
            count += bitmap.At(x, y) != 0;
    }
    return count;
}

} // namespace YGraphEditorPaintTestsDetail

// Zoomed in to a span that holds no frequency mark the axis still has its
// labels: the default ones, as without marks.
TEST(YGraphEditorPaintTests, AnAxisZoomedFarInKeepsItsLabels) {
    PaintFixture f(600, 100);
    YGraphEditor& e = *f.editor;
    e.flags2 = 0;
    e.flags &= uint8_t(~(YGraphEditor::kLabelsY | YGraphEditor::kZoomY));
    e.unitsColour = 0xFF00FFFFu;
    e.zoomX.position = 0.5;
    e.zoomX.span = 0.0047;
    e.ViewFromZoomers();
    ASSERT_NEAR(e.ViewEndX() - e.ViewStartX(), 0.0047, 1e-12);
    const YRect plot = e.GetPlotRect();
    const YRect band{plot.x1 - 20, plot.y2 + 1, plot.x2 + 20, e.size.y - 1};
    f.Paint();
    const int32_t unmarked = PaintedIn(f.bitmap, band);
    ASSERT_GT(unmarked, 100);
    YFrequencyMarks frequencies(20, 20000);
    e.marksX = &frequencies;
    f.Paint();
    EXPECT_EQ(PaintedIn(f.bitmap, band), unmarked);
    // A whole view shows the marks' own labels.
    e.zoomX.position = 0;
    e.zoomX.span = 1;
    e.ViewFromZoomers();
    f.Paint();
    EXPECT_GT(PaintedIn(f.bitmap, band), 0);
    EXPECT_NE(PaintedIn(f.bitmap, band), unmarked);
}

// Painted through an offset drawer (as in a window, where the editor sits
// somewhere inside), the default labels and the readout box move with the
// rest: nothing lands above or left of the editor's place.
TEST(YGraphEditorPaintTests, TextMovesWithTheDrawersOffset) {
    PaintFixture f(300, 100);
    YGraphEditor& e = *f.editor;
    e.flags2 = 0;
    e.unitsColour = 0xFF00FFFFu;
    e.SetReadout(YString::FromUtf8("readout"), 0xFFFFFFFFu);
    const YPoint at{40, 30};
    YBitmap bitmap(e.size.x + at.x, e.size.y + at.y);
    const uint32_t clear = 0;
    bitmap.Fill(&clear);
    YTextStyleDrawer inner(&bitmap);
    YOffsetDrawer moved(&inner, at);
    struct Readout : YGraph {
        void Paint(YGraphEditor& editor, YDrawer&) override {
            editor.SetReadout(YString::FromUtf8("readout"), 0xFFFFFFFFu);
            editor.readoutPosition = {editor.GetPlotRect().x1 + 5, editor.GetPlotRect().y1 + 5};
        }
    } readout;
    e.AddGraph(&readout, false);
    e.Paint(moved);
    EXPECT_EQ(PaintedIn(bitmap, YRect{0, 0, bitmap.GetWidth() - 1, at.y - 1}), 0);
    EXPECT_EQ(PaintedIn(bitmap, YRect{0, 0, at.x - 1, bitmap.GetHeight() - 1}), 0);
    const YRect plot = e.GetPlotRect();
    EXPECT_GT(
        PaintedIn(bitmap, YRect{at.x + plot.x1, at.y + plot.y2 + 1, at.x + plot.x2, bitmap.GetHeight() - 1}),
        50)
        << "the x labels";
    EXPECT_GT(PaintedIn(bitmap, YRect{at.x + plot.x1 + 5, at.y + plot.y1 + 5, at.x + plot.x1 + 60,
                                      at.y + plot.y1 + 25}),
              20)
        << "the readout box";
}
