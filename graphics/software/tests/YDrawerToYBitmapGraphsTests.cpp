/*
 * Checks how YDrawerToYBitmap turns lists of points into filled graphs, polylines and single
 * pixels. The coverage checks draw one shape twice, through a graph painter and as a polygon
 * closed by hand, and compare the maps, in which -1 marks an untouched pixel. FillRecorder listens
 * one level lower and keeps the outline that a painter hands to the virtual FillPolygonF. The
 * polyline tests read the pen position left in the bitmap and compare added pixels with those of
 * separate segments. The exception test shares LastReport with its hook, which has to be put back
 * afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/YException.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "graphics/software/tests/ShapeTestSupport.h"

namespace YDrawerToYBitmapGraphsTestsDetail {

using namespace ShapeTestSupport;
using PointList = YAlignedArray<YPointF, 32>;

PointList List(const std::vector<YPointF>& points) {
    PointList list;
    for (const YPointF& p : points) list.Add(p);
    return list;
}

// Copies the points out as a vector, so that whole lists can be compared exactly, point by point
// and in order.
std::vector<YPointF> Values(const PointList& list) {
    return {list.begin(), list.end()};
}

// A colour source that fails, as a framework or as anything else.
struct Throwing : YColorGradient {
    bool IsVerticallyUniform() const override { return true; }
    // Fails on the first colour asked for; the flag picks which of two kinds of exception leaves,
    // because the painter is expected to report one and stay silent about the other.
    uint32_t GetColorAt(float) const override {
        if (framework) ThrowYException(YString::Static("Out of colours."));
        throw std::runtime_error("out of colours");
    }
    uint32_t GetBaseColor(float position) const override { return GetColorAt(position); }
    void ScaleAlpha(float) override {}
    bool framework = false;
};

// The outline every fill received, and the offset it came with.
struct FillRecorder : YDrawerToYBitmap {
    using YDrawerToYBitmap::YDrawerToYBitmap;
    void FillPolygonF(const YAlignedArray<YPointF, 32>& points, const uint32_t& colour, YMixingMode mode,
                      const YPoint& origin) override {
        // Recorded before the real fill runs, so a call counts even if it draws no pixel. Both
        // vectors grow together: outlines[i] came with origins[i].
        outlines.push_back(Values(points));
        origins.push_back(origin);
        YDrawerToYBitmap::FillPolygonF(points, colour, mode, origin);
    }
    std::vector<std::vector<YPointF>> outlines;
    std::vector<YPoint> origins;
};

// The lambda captures by value, so it holds its own copy of the points and may run after the
// braced list at the call site is gone.
Draw FilledOutline(const std::vector<YPointF>& points, YPoint offset = {}) {
    return [=](YDrawer& d, YMixingMode mode, const uint32_t& c) {
        d.FillPolygonF(List(points), c, mode, offset);
    };
}

// One point per column, x from 0 to count - 1. With base 10 and amplitude 6 the curve starts at y
// = 10 and stays within 4 to 16, clear of a baseline at 22.
std::vector<YPointF> SineCurve(int count, double base, double amplitude) {
    std::vector<YPointF> points;
    for (int i = 0; i < count; ++i) points.push_back({double(i), base + amplitude * std::sin(i * 0.35)});
    return points;
}

// Remember gets nothing but the text, so it has to leave it in a variable outside the test. Clear
// this before each case, or an earlier report would be read again.
std::string LastReport;
void Remember(const YString& text) {
    LastReport = text.ToUtf8();
}

} // namespace YDrawerToYBitmapGraphsTestsDetail

using namespace YDrawerToYBitmapGraphsTestsDetail;

TEST(YDrawerToYBitmapGraphsTests, GraphFillsDownToTheBaseline) {
    // Two points: the quadrilateral down to the baseline.
    const PointList two = List({{2, 5}, {12, 9}});
    const YTwoColorGradient colours(kProbe);
    // The painter takes its colour from the gradient, so the colour passed in is ignored. The
    // captures are references: the list and the gradient must outlive the draw.
    const Draw graph = [&](YDrawer& d, YMixingMode mode, const uint32_t&) {
        d.PaintHorizontalGraph(two, 15, &colours, mode, YPoint{});
    };
    const CoverageMap quad = Coverage(20, 20, graph);
    EXPECT_EQ(quad, Coverage(20, 20, FilledOutline({{2, 5}, {12, 9}, {12, 15}, {2, 15}})));
    EXPECT_EQ(quad.At(2, 5), 255);
    // The baseline row belongs to the fill: row 15 is fully covered and row 16 is untouched.
    EXPECT_EQ(quad.At(12, 15), 255);
    EXPECT_EQ(quad.At(12, 16), -1);

    // A sine over 32 columns filled to row 22: each column from about the
    // curve down to the baseline without a gap, the baseline row whole.
    const std::vector<YPointF> sine = SineCurve(32, 10, 6);
    const PointList curve = List(sine);
    const CoverageMap map = Coverage(32, 24, [&](YDrawer& d, YMixingMode mode, const uint32_t&) {
        d.PaintHorizontalGraph(curve, 22, &colours, mode, YPoint{});
    });
    std::vector<YPointF> closed = sine;
    // Right end first, then left, so the outline runs on from the curve's last point without
    // crossing itself.
    closed.push_back({31, 22}), closed.push_back({0, 22});
    EXPECT_EQ(map, Coverage(32, 24, FilledOutline(closed)));
    for (int x = 0; x < 32; ++x) {
        // If a column were empty, top would stop at 24 and the loop below would check nothing; the
        // upper bound on top at the end still catches that.
        int top = 0;
        while (top < 24 && map.At(x, top) < 0) ++top;
        for (int y = top; y <= 22; ++y) EXPECT_EQ(map.At(x, y), 255) << x << ", " << y;
        EXPECT_EQ(map.At(x, 23), -1);
        // Points lie one column apart, so the segments to both neighbours can reach into column x;
        // the indices are clamped at the ends. For x = 0 the curve is at 10 and the next point at
        // about 12.06, so top must lie between 9 and 13.
        const double lo = std::floor(sine[size_t(std::max(x - 1, 0))].y),
                     hi = sine[size_t(std::min(x + 1, 31))].y;
        EXPECT_GE(top, int(std::min(lo, std::floor(sine[size_t(x)].y))) - 1) << "column " << x;
        EXPECT_LE(top, int(std::max({hi, sine[size_t(x)].y, sine[size_t(std::max(x - 1, 0))].y})) + 1)
            << "column " << x;
    }
    // The caller's curve is the same afterwards.
    EXPECT_EQ(Values(curve), sine);

    // A baseline above the curve fills between them all the same.
    const PointList low = List({{2, 15}, {10, 18}, {18, 16}});
    EXPECT_EQ(Coverage(20, 20,
                       [&](YDrawer& d, YMixingMode mode, const uint32_t&) {
                           // The offset goes to both drawings, so a painter that moved the curve
                           // but not its baseline would differ from the polygon.
                           d.PaintHorizontalGraph(low, 3, &colours, mode, YPoint{1, 1});
                       }),
              Coverage(20, 20, FilledOutline({{2, 15}, {10, 18}, {18, 16}, {18, 3}, {2, 3}}, {1, 1})));
}

TEST(YDrawerToYBitmapGraphsTests, IntervalGraphFillsTheBandBetweenTwoCurves) {
    const std::vector<YPointF> upper = SineCurve(30, 6, 4), lower = SineCurve(30, 16, 4);
    std::vector<YPointF> band = upper;
    // The lower curve is appended backwards, from right to left; in its own order the outline
    // would cross itself.
    band.insert(band.end(), lower.rbegin(), lower.rend());
    const PointList first = List(upper), second = List(lower);
    const CoverageMap map = Coverage(32, 24, [&](YDrawer& d, YMixingMode mode, const uint32_t& c) {
        d.PaintHorizontalIntervalGraph(first, second, c, mode, YPoint{});
    });
    EXPECT_EQ(map, Coverage(32, 24, FilledOutline(band)));
    // Between the curves every column is filled, outside them nothing.
    for (int x = 0; x < 30; ++x) {
        // The curves share a phase and lie 10 rows apart. They change by up to about 1.4 rows per
        // column, so rows close to them are left unchecked. At x = 0, with curves at 6 and 16,
        // rows 8 to 14 must be full and rows 0 to 3 and 19 to 23 untouched.
        for (int y = int(upper[size_t(x)].y) + 2; y <= int(lower[size_t(x)].y) - 2; ++y)
            EXPECT_EQ(map.At(x, y), 255) << x << ", " << y;
        for (int y = 0; y <= int(upper[size_t(x)].y) - 3; ++y) EXPECT_EQ(map.At(x, y), -1) << x << ", " << y;
        for (int y = int(lower[size_t(x)].y) + 3; y < 24; ++y) EXPECT_EQ(map.At(x, y), -1) << x << ", " << y;
    }
    EXPECT_EQ(Values(first), upper);
    EXPECT_EQ(Values(second), lower);

    struct Case {
        const char* name;
        // An empty outline means that no fill may be requested. The curves need not match in
        // length: five and three points give an outline of eight. An empty second curve leaves the
        // first as the outline, but a first curve of one point draws nothing even though the
        // second has three.
        std::vector<YPointF> first, second, outline;
    };
    for (const Case& c : {Case{"five and three",
                               {{1, 2}, {5, 3}, {9, 2}, {13, 4}, {17, 2}},
                               {{1, 12}, {9, 14}, {17, 12}},
                               {{1, 2}, {5, 3}, {9, 2}, {13, 4}, {17, 2}, {17, 12}, {9, 14}, {1, 12}}},
                          Case{"empty second", {{1, 2}, {9, 12}, {17, 3}}, {}, {{1, 2}, {9, 12}, {17, 3}}},
                          Case{"one point first", {{1, 2}}, {{1, 12}, {9, 14}, {17, 12}}, {}}}) {
        YBitmap bitmap(20, 16);
        FillRecorder recorder(&bitmap);
        recorder.PaintHorizontalIntervalGraph(List(c.first), List(c.second), kProbe, YMixingMode::Copy,
                                              YPoint{2, 1});
        if (c.outline.empty()) {
            EXPECT_TRUE(recorder.outlines.empty()) << c.name;
            continue;
        }
        // An ASSERT, since the lines below index element 0, which does not exist if no fill
        // arrived.
        ASSERT_EQ(recorder.outlines.size(), 1u) << c.name;
        EXPECT_EQ(recorder.outlines[0], c.outline) << c.name;
        // The points arrive unshifted; the offset travels beside them as the origin.
        EXPECT_EQ(recorder.origins[0], (YPoint{2, 1})) << c.name;
    }
}

// Both painters reach the fill through the drawer's own virtual FillPolygonF.
TEST(YDrawerToYBitmapGraphsTests, GraphsFillThroughTheDrawersPolygonFill) {
    YBitmap bitmap(20, 16);
    FillRecorder recorder(&bitmap);
    const YTwoColorGradient colours(kProbe);
    recorder.PaintHorizontalGraph(List({{1, 4}, {9, 2}, {17, 6}}), 12, &colours, YMixingMode::AlphaBlend,
                                  YPoint{3, -1});
    ASSERT_EQ(recorder.outlines.size(), 1u);
    EXPECT_EQ(recorder.outlines[0], (std::vector<YPointF>{{1, 4}, {9, 2}, {17, 6}, {17, 12}, {1, 12}}));
    EXPECT_EQ(recorder.origins[0], (YPoint{3, -1}));

    // Fewer than two points, or no colour source: nothing, not even the fill.
    recorder.PaintHorizontalGraph(List({{1, 4}}), 12, &colours, YMixingMode::AlphaBlend, YPoint{});
    recorder.PaintHorizontalGraph(List({}), 12, &colours, YMixingMode::AlphaBlend, YPoint{});
    recorder.PaintHorizontalGraph(List({{1, 4}, {9, 2}}), 12, nullptr, YMixingMode::AlphaBlend, YPoint{});
    // Still the one outline from the valid call above.
    EXPECT_EQ(recorder.outlines.size(), 1u);
}

TEST(YDrawerToYBitmapGraphsTests, FailuresStopAtTheGraphsBorder) {
    // The hook outlives the test, so the previous one is kept and restored below. The checks in
    // the loop are non-fatal, so a failing one cannot skip the restoring.
    const YSystemExceptionHook previous = SetSystemExceptionHook(Remember);
    YBitmap bitmap(10, 10);
    YDrawerToYBitmap drawer(&bitmap);
    const PointList curve = List({{1, 1}, {8, 3}});
    for (bool framework : {false, true}) {
        LastReport.clear();
        Throwing colours;
        colours.framework = framework;
        EXPECT_NO_THROW(drawer.PaintHorizontalGraph(curve, 8, &colours, YMixingMode::AlphaBlend, YPoint{}));
        // Neither exception may escape, but only the foreign one is reported, under the painter's
        // name; the framework's own leaves no text.
        EXPECT_EQ(LastReport, framework ? "" : "SYSTEM EXCEPTION! YDrawerToYBitmap::PaintHorizontalGraph");
    }
    SetSystemExceptionHook(previous);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(bitmap.GetPixels()[i], 0xFFFFFFFFu);
    // The caller's list must have its two points after a failure too, with no closing points left
    // in it.
    EXPECT_EQ(curve.Count(), 2);
}

// The polyline's walk: the bitmap's pen position follows its last point; a
// mode that draws nothing, or fewer than two points, leave it alone.
TEST(YDrawerToYBitmapGraphsTests, PolylinesLeaveThePenAtTheirLastPoint) {
    YBitmap bitmap(20, 20);
    YDrawerToYBitmap drawer(&bitmap);
    const YPoint a{2, 3}, b{12, 9};
    const YPoint aba[] = {a, b, a}, same[] = {b, b};
    YLinePen pen;
    pen.mode = YMixingMode::Add;

    struct Case {
        const char* name;
        const YPoint* points;
        int32_t count;
        YMixingMode mode;
        // The expected pen is the last point plus the offset: (2, 3) with (3, -2) gives (5, 1).
        // Two equal points still move it, to (12, 9) + (1, 1) = (13, 10).
        YPoint offset, pen;
    };
    for (const Case& c : {Case{"there and back", aba, 3, YMixingMode::Add, {3, -2}, {5, 1}},
                          Case{"one point", aba, 1, YMixingMode::Add, {}, {-1, -1}},
                          Case{"negative count", aba, -4, YMixingMode::Add, {}, {-1, -1}},
                          Case{"no mode", aba, 3, YMixingMode::None, {}, {-1, -1}},
                          Case{"beyond the modes", aba, 3, YMixingMode(27), {}, {-1, -1}},
                          Case{"equal points", same, 2, YMixingMode::Add, {1, 1}, {13, 10}}}) {
        // The position stays in the bitmap between calls, so each case starts from a value that
        // shows whether the pen moved.
        bitmap.penPosition = {-1, -1};
        pen.mode = c.mode;
        drawer.PolyLine(c.points, c.count, pen, c.offset);
        EXPECT_EQ(bitmap.penPosition, c.pen) << c.name;
    }

    struct RealCase {
        const char* name;
        std::vector<YPointF> points;
        YPointF pen;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const RealCase& c :
         {RealCase{"there and back", {{2.5, 3}, {12, 9.5}, {2.5, 3}}, {4.5, 4}},
          RealCase{"closer than 1e-10", {{2.5, 3}, {2.5 + 5e-11, 3 - 5e-11}}, {4.5, 4}},
          RealCase{"not finite passed over", {{nan, 3}, {2.5, 3}, {12, nan}, {6, 7}}, {8, 8}},
          RealCase{"one point", {{2.5, 3}}, {-1, -1}}}) {
        bitmap.realPenPosition = {-1, -1};
        pen.mode = YMixingMode::Add;
        drawer.PolyLineF(List(c.points), pen, YPoint{2, 1});
        EXPECT_EQ(bitmap.realPenPosition, c.pen) << c.name;
        // Reset again, or the second painter could pass on the position left by the first.
        bitmap.realPenPosition = {-1, -1};
        drawer.PaintHorizontalPolyLine(List(c.points), pen, YPoint{2, 1});
        EXPECT_EQ(bitmap.realPenPosition, c.pen) << c.name;
    }
}

// A polyline draws what its segments draw one by one: in Add a segment drawn
// twice, or a closing segment, would show. Its pen width does not count.
TEST(YDrawerToYBitmapGraphsTests, PolylinesDrawTheirSegmentsOnce) {
    YLinePen pen;
    pen.colour = 0x80402010u;
    pen.mode = YMixingMode::Add;
    // The repeated first point must add nothing, while the way back over the third segment must
    // add a second time, as it does in the separate lines.
    const YPoint points[] = {{2, 3}, {2, 3}, {15, 7}, {4, 16}, {15, 7}};
    YBitmap chained(20, 20), separate(20, 20);
    // Add needs a dark ground: on white the sums would already be at their limit and a segment
    // drawn twice would not show.
    const uint32_t black = 0xFF000000u;
    chained.Fill(&black);
    separate.Fill(&black);
    YDrawerToYBitmap chainDrawer(&chained), segmentDrawer(&separate);
    pen.width = 5;
    chainDrawer.PolyLine(points, 5, pen, YPoint{1, 0});
    pen.width = 1;
    segmentDrawer.Line({3, 3}, {16, 7}, pen);
    segmentDrawer.Line({16, 7}, {5, 16}, pen);
    segmentDrawer.Line({5, 16}, {16, 7}, pen);
    EXPECT_EQ(FirstDifference(chained, separate), "");
    YBitmap blank(20, 20);
    blank.Fill(&black);
    // Rules out that the two bitmaps agree merely because neither was drawn on.
    EXPECT_NE(FirstDifference(chained, blank), "");

    const PointList real = List({{2.5, 3.25}, {15.75, 7.5}, {4.5, 16}});
    chained.Fill(&black);
    separate.Fill(&black);
    chainDrawer.PolyLineF(real, pen, YPoint{});
    segmentDrawer.LineF({2.5, 3.25}, {15.75, 7.5}, pen);
    segmentDrawer.LineF({15.75, 7.5}, {4.5, 16}, pen);
    EXPECT_EQ(FirstDifference(chained, separate), "");
    // Only this bitmap is cleared; chained keeps the PolyLineF result as the reference for the
    // second painter.
    separate.Fill(&black);
    segmentDrawer.PaintHorizontalPolyLine(real, pen, YPoint{});
    EXPECT_EQ(FirstDifference(chained, separate), "");
}

TEST(YDrawerToYBitmapGraphsTests, SetPixelStoresTheWordInsideTheClipOnly) {
    YBitmap bitmap(10, 8);
    // Both ends of the clip are inclusive. The first loop below hits its four corners, the second
    // steps just past each side and once outside the bitmap.
    bitmap.SetClipRect({2, 1, 7, 5});
    YDrawerToYBitmap drawer(&bitmap);
    for (const YPoint p : {YPoint{2, 1}, YPoint{7, 1}, YPoint{2, 5}, YPoint{7, 5}})
        drawer.SetPixel(p, 0x00123456u);
    for (const YPoint p : {YPoint{1, 1}, YPoint{8, 5}, YPoint{2, 0}, YPoint{7, 6}, YPoint{-1, -1}})
        drawer.SetPixel(p, 0xFF000000u);
    int changed = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x)
            if (bitmap.At(x, y) != 0xFFFFFFFFu) {
                ++changed;
                EXPECT_EQ(bitmap.At(x, y), 0x00123456u) << x << ", " << y;
            }
    // The loop looks at changed pixels alone, so this count is what notices a corner that was not
    // written.
    EXPECT_EQ(changed, 4);
}
