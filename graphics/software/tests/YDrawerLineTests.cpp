#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "graphics/YLineClipping.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "graphics/software/tests/YDrawerFixtures.h"

using namespace YDrawerFixtures;

namespace YDrawerLineTestsDetail {

struct Plot {
    int x, y, coverage;
};

// What a line leaves on a black bitmap: Add of opaque white sums the
// coverages of every plot of a pixel, Copy keeps the last plot's coverage as
// the alpha byte. Pixel, sum and last coverage of every touched pixel.
struct Footprint {
    std::map<std::pair<int, int>, std::pair<int, int>> pixels;
    bool operator==(const Footprint&) const = default;
};

template <typename Draw> Footprint Trace(int width, int height, Draw draw) {
    YBitmap sums(width, height), lasts(width, height);
    const uint32_t clear = 0;
    sums.Fill(&kBlack);
    lasts.Fill(&clear);
    YDrawerToYBitmap summing(&sums), copying(&lasts);
    draw(summing, YLinePen{kWhite, 1, YMixingMode::Add});
    draw(copying, YLinePen{kWhite, 1, YMixingMode::Copy});
    Footprint f;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (lasts.At(x, y) != 0) f.pixels[{x, y}] = {Ch(sums.At(x, y), 0), Ch(lasts.At(x, y), 3)};
    return f;
}

// The footprint of plots given in order: sums add up, the last one stays.
Footprint FromPlots(const std::vector<Plot>& plots) {
    Footprint f;
    for (const Plot& p : plots) {
        auto& [sum, last] = f.pixels[{p.x, p.y}];
        sum = std::min(sum + p.coverage, 255);
        last = p.coverage;
    }
    return f;
}

void PrintTo(const Footprint& f, std::ostream* os) {
    for (const auto& [at, value] : f.pixels)
        *os << "(" << at.first << "," << at.second << ") " << value.first << "/" << value.second << "; ";
}

} // namespace YDrawerLineTestsDetail

using namespace YDrawerLineTestsDetail;

TEST(YDrawerLineTests, IntegerLinesShareEachStepBetweenTwoPixels) {
    struct Case {
        YPoint from, to;
        std::vector<Plot> plots;
    };
    const Case cases[] = {
        {{0, 0}, {10, 3}, {{0, 0, 255}, {1, 0, 179}, {1, 1, 76},  {2, 1, 153}, {2, 0, 102},
                           {3, 1, 230}, {3, 0, 25},  {4, 1, 204}, {4, 2, 51},  {5, 2, 127},
                           {5, 1, 128}, {6, 2, 204}, {6, 1, 51},  {7, 2, 230}, {7, 3, 25},
                           {8, 2, 153}, {8, 3, 102}, {9, 3, 179}, {9, 2, 76},  {10, 3, 255}}},
        {{5, 0},
         {0, 8},
         {{0, 8, 255},
          {1, 7, 159},
          {0, 7, 96},
          {1, 6, 191},
          {2, 6, 64},
          {2, 5, 223},
          {1, 5, 32},
          {3, 4, 127},
          {2, 4, 128},
          {3, 3, 223},
          {4, 3, 32},
          {4, 2, 191},
          {3, 2, 64},
          {4, 1, 159},
          {5, 1, 96},
          {5, 0, 255}}},
        // Horizontal, vertical and diagonal lines are solid; one point is one pixel.
        {{2, 4}, {6, 4}, {{2, 4, 255}, {3, 4, 255}, {4, 4, 255}, {5, 4, 255}, {6, 4, 255}}},
        {{3, 6}, {3, 3}, {{3, 6, 255}, {3, 5, 255}, {3, 4, 255}, {3, 3, 255}}},
        {{1, 1}, {4, 4}, {{1, 1, 255}, {2, 2, 255}, {3, 3, 255}, {4, 4, 255}}},
        {{7, 2}, {4, 5}, {{4, 5, 255}, {5, 4, 255}, {6, 3, 255}, {7, 2, 255}}},
        {{5, 5}, {5, 5}, {{5, 5, 255}}},
    };
    for (const Case& c : cases) {
        const Footprint expected = FromPlots(c.plots);
        // Either direction gives the same pixels.
        for (const auto& ends : {std::pair{c.from, c.to}, std::pair{c.to, c.from}}) {
            const YPoint p = ends.first, q = ends.second;
            EXPECT_EQ(Trace(12, 12, [&](YDrawer& d, const YLinePen& pen) { d.Line(p, q, pen); }), expected)
                << p.x << "," << p.y << " to " << q.x << "," << q.y;
        }
    }
}

TEST(YDrawerLineTests, IntegerLineEndsWithAFullPixelOnTheClipBorder) {
    // (0, 0) to (10, 3) cut at column 4 becomes the line to the border point
    // (4, 2), which ends full there.
    const Footprint columns = Trace(12, 12, [](YDrawer& d, const YLinePen& pen) {
        d.SetClipRect(YRect{0, 0, 4, 11});
        d.Line(YPoint{0, 0}, YPoint{10, 3}, pen);
    });
    EXPECT_EQ(
        columns,
        FromPlots(
            {{0, 0, 255}, {1, 0, 128}, {1, 1, 127}, {2, 1, 255}, {3, 1, 128}, {3, 2, 127}, {4, 2, 255}}));
    // Cut at row 1 it ends at (4, 1); the neighbour of (2, 1) in row 0 is
    // drawn, no pixel of row 2 is.
    const Footprint rows = Trace(12, 12, [](YDrawer& d, const YLinePen& pen) {
        d.SetClipRect(YRect{0, 0, 11, 1});
        d.Line(YPoint{0, 0}, YPoint{10, 3}, pen);
    });
    EXPECT_EQ(rows, FromPlots({{0, 0, 255},
                               {1, 0, 191},
                               {1, 1, 64},
                               {2, 1, 127},
                               {2, 0, 128},
                               {3, 1, 191},
                               {3, 0, 64},
                               {4, 1, 255}}));
}

TEST(YDrawerLineTests, ConnectedLinesPlaceThePenFirstAndBlendJointsTwice) {
    YBitmap bitmap(12, 12);
    YDrawerToYBitmap drawer(&bitmap);
    const YLinePen half{0x80000000u, 5, YMixingMode::AlphaBlend};
    drawer.LineTo(YPoint{1, 1}, half); // places the pen only
    drawer.LineTo(YPoint{1, 1}, half); // to the pen itself: nothing
    drawer.LineTo(YPoint{6, 1}, half);
    drawer.LineTo(YPoint{6, 6}, YLinePen{kBlack, 1, YMixingMode::None}); // counts, draws nothing
    drawer.LineTo(YPoint{6, 8}, half);
    EXPECT_EQ(bitmap.At(0, 1), kWhite);
    EXPECT_EQ(bitmap.At(3, 1), 0xFF7E7E7Eu);
    // The joint (6, 1) was drawn as an end and again as a start.
    EXPECT_EQ(bitmap.At(6, 1), 0xFF3E3E3Eu);
    EXPECT_EQ(bitmap.At(6, 5), 0xFF7E7E7Eu);
    EXPECT_EQ(bitmap.penPosition, (YPoint{6, 8}));

    // After EndLine the next LineTo places the pen again, also after real lines.
    drawer.LineToF(YPointF{9.0, 9.0}, half);
    drawer.EndLine();
    drawer.LineTo(YPoint{10, 10}, half);
    EXPECT_EQ(bitmap.At(10, 10), kWhite);
    EXPECT_EQ(bitmap.penPosition, (YPoint{10, 10}));
    // The first call of a sequence places the pen whatever its mode.
    drawer.EndLine();
    drawer.LineTo(YPoint{2, 10}, YLinePen{kBlack, 1, YMixingMode(99)});
    drawer.LineTo(YPoint{4, 10}, half);
    EXPECT_EQ(bitmap.At(3, 10), 0xFF7E7E7Eu);
}

TEST(YDrawerLineTests, RealLinesSplatEveryPixelOfLength) {
    struct Case {
        YPointF from, to;
        std::vector<Plot> plots;
    };
    const Case cases[] = {
        {{2.0, 5.0}, {6.0, 5.0}, {{2, 5, 255}, {3, 5, 255}, {4, 5, 255}, {5, 5, 255}, {6, 5, 255}}},
        {{2.0, 5.5},
         {4.0, 5.5},
         {{2, 6, 127}, {2, 5, 128}, {3, 6, 127}, {3, 5, 128}, {4, 6, 127}, {4, 5, 128}}},
        {{3.0, 4.0}, {3.0, 4.0}, {{3, 4, 255}}},
        {{3.5, 4.0}, {3.5, 4.0}, {{4, 4, 127}, {3, 4, 128}}},
        // The end at 6.5 is not a whole step away: (7, 5) stays untouched.
        {{2.0, 5.0}, {6.5, 5.0}, {{2, 5, 255}, {3, 5, 255}, {4, 5, 255}, {5, 5, 255}, {6, 5, 255}}},
        {{0.0, 0.0},
         {3.0, 4.0},
         {{0, 0, 255},
          {1, 1, 122},
          {1, 0, 30},
          {0, 1, 82},
          {0, 0, 20},
          {2, 2, 31},
          {2, 1, 20},
          {1, 2, 122},
          {1, 1, 81},
          {2, 3, 81},
          {2, 2, 122},
          {1, 3, 20},
          {1, 2, 31},
          {3, 4, 20},
          {3, 3, 82},
          {2, 4, 30},
          {2, 3, 122}}},
        // The same direction one pixel on reaches its end exactly: a sixth splat.
        {{1.0, 1.0},
         {4.0, 5.0},
         {{1, 1, 255},
          {2, 2, 122},
          {2, 1, 30},
          {1, 2, 82},
          {1, 1, 20},
          {3, 3, 31},
          {3, 2, 20},
          {2, 3, 122},
          {2, 2, 81},
          {3, 4, 81},
          {3, 3, 122},
          {2, 4, 20},
          {2, 3, 31},
          {4, 5, 20},
          {4, 4, 82},
          {3, 5, 30},
          {3, 4, 122},
          {4, 5, 255}}},
        {{3.0, 8.0},
         {3.0, 2.0},
         {{3, 2, 255}, {3, 3, 255}, {3, 4, 255}, {3, 5, 255}, {3, 6, 255}, {3, 7, 255}, {3, 8, 255}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Trace(12, 12, [&](YDrawer& d, const YLinePen& pen) { d.LineF(c.from, c.to, pen); }),
                  FromPlots(c.plots))
            << c.from.x << "," << c.from.y << " to " << c.to.x << "," << c.to.y;

    // A steep line is walked from its upper end, in either direction.
    const auto steep = [](YPointF p, YPointF q) {
        return Trace(8, 301, [&](YDrawer& d, const YLinePen& pen) { d.LineF(p, q, pen); });
    };
    const Footprint down = steep(YPointF{2.0, 300.0}, YPointF{2.25, 0.0});
    EXPECT_EQ(down.pixels.at({3, 0}), (std::pair{63, 63}));
    EXPECT_EQ(down.pixels.at({2, 0}), (std::pair{192, 192}));
    EXPECT_EQ(down, steep(YPointF{2.25, 0.0}, YPointF{2.0, 300.0}));
    // Any slope: the same pixels, coverages and order both ways.
    const auto slanted = [](YPointF p, YPointF q) {
        return Trace(12, 12, [&](YDrawer& d, const YLinePen& pen) { d.LineF(p, q, pen); });
    };
    EXPECT_EQ(slanted(YPointF{0.3, 9.7}, YPointF{10.1, 1.2}), slanted(YPointF{10.1, 1.2}, YPointF{0.3, 9.7}));
}

TEST(YDrawerLineTests, CopyKeepsTheLastSplatOfEachPixel) {
    YBitmap bitmap(8, 8);
    YDrawerToYBitmap drawer(&bitmap);
    drawer.LineF(YPointF{2.5, 5.0}, YPointF{4.5, 5.0}, YLinePen{0xFF102030u, 1, YMixingMode::Copy});
    for (int x : {2, 3, 4}) EXPECT_EQ(bitmap.At(x, 5), 0x80102030u) << x;
    EXPECT_EQ(bitmap.At(5, 5), 0x7F102030u);
    EXPECT_EQ(bitmap.At(1, 5), kWhite);
}

TEST(YDrawerLineTests, RealPenMovesOnlyForDrawnSegments) {
    YBitmap bitmap(12, 12);
    YDrawerToYBitmap drawer(&bitmap);
    const YLinePen pen{0x80000000u, 1, YMixingMode::AlphaBlend};
    drawer.LineToF(YPointF{1.0, 2.0}, YLinePen{kBlack, 1, YMixingMode::None}); // places, whatever the mode
    EXPECT_EQ(bitmap.realPenPosition, (YPointF{1.0, 2.0}));
    drawer.LineToF(YPointF{1.0 + 5e-11, 2.0 - 5e-11}, pen); // a tiny move: nothing
    EXPECT_EQ(bitmap.realPenPosition, (YPointF{1.0, 2.0}));
    drawer.LineToF(YPointF{6.0, 6.0}, YLinePen{kBlack, 1, YMixingMode(27)});
    EXPECT_EQ(bitmap.realPenPosition, (YPointF{1.0, 2.0}));
    drawer.LineToF(YPointF{5.0, 2.0}, pen);
    drawer.LineToF(YPointF{5.0, 6.0}, pen);
    EXPECT_EQ(bitmap.At(3, 2), 0xFF7E7E7Eu);
    EXPECT_EQ(bitmap.At(5, 2), 0xFF3E3E3Eu); // the joint, splatted twice
    EXPECT_EQ(bitmap.realPenPosition, (YPointF{5.0, 6.0}));
    // The integer pen was never touched by the real lines.
    EXPECT_EQ(bitmap.penPosition, (YPoint{}));
}

// Fault: a point that is not finite never passed the end of its walk, and
// the pens started unset. Such points draw nothing, quickly, and leave the
// pen and the counter alone; both pens start at (0, 0).
TEST(YDrawerLineTests, PointsThatAreNotFiniteDrawNothing) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    YBitmap bitmap(16, 16), untouched(16, 16);
    EXPECT_EQ(bitmap.realPenPosition, (YPointF{}));
    EXPECT_EQ(bitmap.penPosition, (YPoint{}));
    YDrawerToYBitmap drawer(&bitmap);
    const YLinePen pen{kBlack, 1, YMixingMode::AlphaBlend};
    for (const YPointF p :
         {YPointF{kNaN, 3.0}, YPointF{3.0, kInf}, YPointF{-kInf, kInf}, YPointF{kNaN, kNaN}}) {
        drawer.LineF(p, YPointF{5.0, 5.0}, pen);
        drawer.LineF(YPointF{5.0, 5.0}, p, pen);
        drawer.LineToF(p, pen); // the first call of the sequence: ignored
    }
    EXPECT_EQ(FirstDifference(bitmap, untouched), "");
    // So the next finite point places the pen, and the one after draws.
    drawer.LineToF(YPointF{2.0, 2.0}, pen);
    drawer.LineToF(YPointF{kNaN, 1.0}, pen);
    drawer.LineToF(YPointF{2.0, 4.0}, pen);
    EXPECT_EQ(bitmap.At(2, 2), kBlack);
    EXPECT_EQ(bitmap.At(2, 4), kBlack);
    EXPECT_EQ(bitmap.At(2, 5), kWhite);
}

TEST(YDrawerLineTests, RealLinesAreClippedInRealArithmetic) {
    const auto draw = [](YRect clip, YPointF p, YPointF q) {
        return Trace(16, 16, [&](YDrawer& d, const YLinePen& pen) {
            d.SetClipRect(clip);
            d.LineF(p, q, pen);
        });
    };
    // A clip rectangle one pixel wide or high holds no real line.
    EXPECT_TRUE(draw(YRect{4, 0, 4, 15}, YPointF{4.0, 1.0}, YPointF{4.0, 9.0}).pixels.empty());
    EXPECT_TRUE(draw(YRect{0, 4, 15, 4}, YPointF{1.0, 4.0}, YPointF{9.0, 4.0}).pixels.empty());
    // A vertical line on the right edge is drawn; half a pixel beyond it is not.
    EXPECT_EQ(draw(YRect{2, 2, 9, 9}, YPointF{9.0, 0.0}, YPointF{9.0, 15.0}).pixels.size(), 8u);
    EXPECT_TRUE(draw(YRect{2, 2, 9, 9}, YPointF{9.5, 0.0}, YPointF{9.5, 15.0}).pixels.empty());
    // Far end points are cut before any conversion to integers.
    const Footprint far = draw(YRect{0, 0, 15, 15}, YPointF{-1e9, 5.0}, YPointF{1e9, 5.0});
    EXPECT_EQ(far.pixels.size(), 16u);
    EXPECT_EQ(far.pixels.at({0, 5}), (std::pair{255, 255}));
    EXPECT_TRUE(draw(YRect{0, 0, 15, 15}, YPointF{-1e9, -5.0}, YPointF{1e9, -1e3}).pixels.empty());
    // Products that overflow leave points that are not finite: nothing, and the walk ends.
    EXPECT_TRUE(draw(YRect{0, 0, 15, 15}, YPointF{-1e300, 1e300}, YPointF{1e300, -1e300}).pixels.empty());
}

TEST(YDrawerLineTests, PenWidthHasNoEffect) {
    const auto draw = [](int32_t width) {
        return Trace(12, 12, [&](YDrawer& d, const YLinePen& pen) {
            d.Line(YPoint{0, 0}, YPoint{10, 3}, YLinePen{pen.colour, width, pen.mode});
            d.LineF(YPointF{0.5, 9.0}, YPointF{11.0, 4.2}, YLinePen{pen.colour, width, pen.mode});
        });
    };
    EXPECT_EQ(draw(1), draw(5));
}

TEST(YDrawerLineTests, ClippersMoveEndPointsOntoTheEdges) {
    struct Case {
        YPoint p, q;
        bool visible;
        YPoint cp, cq;
    };
    const YRect r{0, 0, 9, 9};
    for (const Case& c : {
             Case{{-5, 5}, {15, 5}, true, {0, 5}, {9, 5}},
             Case{{15, 5}, {-5, 5}, true, {0, 5}, {9, 5}}, // reordered by x
             Case{{-10, -10}, {20, 20}, true, {0, 0}, {9, 9}},
             Case{{-10, 0}, {-1, 9}, false, {}, {}},
             Case{{5, -10}, {5, 20}, true, {5, 0}, {5, 9}},
             Case{{-5, 5}, {5, -5}, true, {0, 0}, {0, 0}},
             // Far ends: differences of 33 bits and products beyond 64.
             Case{{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, true, {0, 0}, {9, 9}},
             Case{{INT32_MIN, 4}, {INT32_MAX, 4}, true, {0, 4}, {9, 4}},
         }) {
        YPoint p = c.p, q = c.q;
        ASSERT_EQ(ClipLineToRect(r, p, q), c.visible) << c.p.x << "," << c.p.y;
        if (!c.visible) continue;
        EXPECT_EQ(p, c.cp) << c.p.x << "," << c.p.y;
        EXPECT_EQ(q, c.cq) << c.p.x << "," << c.p.y;
    }

    YPointF p{-2.0, 1.0}, q{8.0, 6.0};
    ASSERT_TRUE(ClipLineToRectD(YRectF{0, 0, 4, 4}, p, q));
    EXPECT_EQ(p, (YPointF{0.0, 2.0}));
    EXPECT_EQ(q, (YPointF{4.0, 4.0}));
    YPointF a{5.0, 0.0}, b{0.0, 5.0};
    ASSERT_TRUE(ClipLineToRectD(YRectF{0, 0, 4, 4}, a, b));
    EXPECT_EQ(a, (YPointF{1.0, 4.0}));
    EXPECT_EQ(b, (YPointF{4.0, 1.0}));
    YPointF far1{0.0, 0.0}, far2{3.0, 3.0};
    EXPECT_FALSE(ClipLineToRectD(YRectF{0, 0, 1e-11, 4}, far1, far2));
}
