#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>

#include "graphics/software/YDrawerToYBitmap.h"
#include "graphics/software/tests/ShapeTestSupport.h"

namespace YDrawerToYBitmapCirclesTestsDetail {

using namespace ShapeTestSupport;

// The outline written out plainly from the drawing rules, unclipped.
CoverageMap CircleModel(int32_t width, int32_t height, YPoint centre, int r) {
    CoverageMap m(width, height);
    const int cx = centre.x, cy = centre.y;
    if (r == 0) {
        m.Put(cx, cy, 255);
        return m;
    }
    m.Put(cx, cy + r, 255), m.Put(cx, cy - r, 255), m.Put(cx + r, cy, 255), m.Put(cx - r, cy, 255);
    int h = 1, g = 0, c = 0;
    const auto step = [&] {
        const float f = std::sqrt(float((r - h) * (r + h)));
        g = int(f + 1.0f);
        c = int(255.0f - std::fabs(float(g) - f) * 255.0f);
    };
    const auto four = [&](int a, int b, int v) {
        m.Put(cx + a, cy + b, v), m.Put(cx + a, cy - b, v), m.Put(cx - a, cy + b, v),
            m.Put(cx - a, cy - b, v);
    };
    for (step(); h + 1 < g; ++h, step()) {
        four(h, g, c), four(g, h, c);
        if (c != 255) four(h, g - 1, 255 - c), four(g - 1, h, 255 - c);
    }
    four(h, g, c);
    if (h < g) {
        four(g, h, c);
        if (c != 255) four(h, g - 1, 255 - c);
    }
    return m;
}

// The disc written out plainly from the drawing rules, unclipped: the two
// extreme rows graded pixel by pixel, the others at their two ends.
CoverageMap DiscModel(int32_t width, int32_t height, YPoint centre, int r) {
    CoverageMap m(width, height);
    if (r <= 0) return m;
    const auto cov = [&](int dx, int dy) {
        const float t = std::min(float(r) - std::sqrt(float(dx * dx + dy * dy)) + 1.0f, 1.0f);
        return t < 0 ? 0 : int(std::nearbyint(t * 255.0f));
    };
    for (int dy = -r; dy <= r; ++dy) {
        const double t = double(float(std::abs(dy))) - 0.5;
        const int o = int(std::sqrt(float(double(r * r) - t * t)) + 0.5f);
        for (int dx = -o; dx <= o; ++dx)
            m.Put(centre.x + dx, centre.y + dy, std::abs(dy) == r || std::abs(dx) == o ? cov(dx, dy) : 255);
    }
    return m;
}

Draw Circle(YPoint centre, int radius) {
    return [=](YDrawer& d, YMixingMode mode, const uint32_t& c) { d.Circle(centre, radius, c, mode); };
}
Draw Disc(YPoint centre, int radius) {
    return [=](YDrawer& d, YMixingMode mode, const uint32_t& c) { d.FillCircle(centre, radius, c, mode); };
}

// The coverages around (8, 8) as rows of a 17 x 17 map, from offset -8.
int At(const CoverageMap& map, int dx, int dy) {
    return map.At(8 + dx, 8 + dy);
}

} // namespace YDrawerToYBitmapCirclesTestsDetail

using namespace YDrawerToYBitmapCirclesTestsDetail;

TEST(YDrawerToYBitmapCirclesTests, OutlinesHoldTheirNumbers) {
    const YPoint c{8, 8};
    const CoverageMap one = Coverage(17, 17, Circle(c, 1));
    EXPECT_EQ(one.Touched(), 8);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (dx != 0 || dy != 0) {
                EXPECT_EQ(At(one, dx, dy), dx == 0 || dy == 0 ? 255 : 0) << dx << ", " << dy;
            }

    const CoverageMap two = Coverage(17, 17, Circle(c, 2));
    EXPECT_EQ(two.Touched(), 16);
    for (int s : {-1, 1})
        for (int t : {-1, 1}) {
            EXPECT_EQ(At(two, 2 * s, 0), 255);
            EXPECT_EQ(At(two, 0, 2 * t), 255);
            EXPECT_EQ(At(two, s, 2 * t), 186);
            EXPECT_EQ(At(two, 2 * s, t), 186);
            EXPECT_EQ(At(two, s, t), 69);
        }

    const CoverageMap five = Coverage(17, 17, Circle(c, 5));
    struct Cell {
        int dx, dy, coverage;
    };
    for (const Cell& cell : {Cell{0, 5, 255},
                             {1, 5, 229},
                             {1, 4, 26},
                             {2, 5, 148},
                             {2, 4, 107},
                             {3, 5, 0},
                             {3, 4, 255},
                             {4, 4, 0}})
        for (int s : {-1, 1})
            for (int t : {-1, 1}) {
                EXPECT_EQ(At(five, s * cell.dx, t * cell.dy), cell.coverage) << cell.dx << ", " << cell.dy;
                EXPECT_EQ(At(five, s * cell.dy, t * cell.dx), cell.coverage) << cell.dy << ", " << cell.dx;
            }
}

TEST(YDrawerToYBitmapCirclesTests, DiscsHoldTheirNumbers) {
    const YPoint c{8, 8};
    const CoverageMap one = Coverage(17, 17, Disc(c, 1));
    EXPECT_EQ(one.Touched(), 9);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) EXPECT_EQ(At(one, dx, dy), dx != 0 && dy != 0 ? 149 : 255);

    const CoverageMap two = Coverage(17, 17, Disc(c, 2));
    EXPECT_EQ(two.Touched(), 21);
    for (int t : {-2, 2})
        for (int dx = -1; dx <= 1; ++dx) EXPECT_EQ(At(two, dx, t), dx == 0 ? 255 : 195);
    for (int t : {-1, 1})
        for (int dx = -2; dx <= 2; ++dx) EXPECT_EQ(At(two, dx, t), std::abs(dx) == 2 ? 195 : 255);
    for (int dx = -2; dx <= 2; ++dx) EXPECT_EQ(At(two, dx, 0), 255);

    for (const Draw& draw : {Disc(c, 0), Disc(c, -3), Disc(c, INT_MIN)})
        EXPECT_EQ(Coverage(17, 17, draw).Touched(), 0);
}

// Radius 8 at (20, 20): rows 13 and 27 read 101, nine times 255, 101. The
// same when the clip's edge lies on either row: the clip never changes a
// pixel it lets through.
TEST(YDrawerToYBitmapCirclesTests, ClipEdgesDoNotRegradeADisc) {
    const std::vector<int> row{101, 255, 255, 255, 255, 255, 255, 255, 255, 255, 101};
    const YRect bottomOn13{0, 0, 40, 13}, topOn27{0, 27, 40, 40};
    for (const YRect* clip : {static_cast<const YRect*>(nullptr), &bottomOn13, &topOn27}) {
        const CoverageMap map = Coverage(41, 41, Disc({20, 20}, 8), clip);
        for (int y : {13, 27}) {
            if (clip && (y < clip->y1 || y > clip->y2)) continue;
            EXPECT_EQ(map.At(14, y), -1);
            EXPECT_EQ(map.At(26, y), -1);
            for (int x = 15; x <= 25; ++x) EXPECT_EQ(map.At(x, y), row[size_t(x - 15)]) << x << ", " << y;
        }
    }
    // Touching the clip from the left (cx + r = x1): column x1 on rows cy - 2 .. cy + 2 only.
    const YRect touching{25, 0, 40, 40};
    const CoverageMap edge = Coverage(41, 41, Disc({20, 20}, 5), &touching);
    EXPECT_EQ(edge.Touched(), 5);
    const int expected[] = {157, 230, 255, 230, 157};
    for (int dy = -2; dy <= 2; ++dy) EXPECT_EQ(edge.At(25, 20 + dy), expected[dy + 2]);
}

// Radii 0 to 8 against the plain models, whole and under clip rectangles
// that cut them on every side; centres near and beyond the bitmap's edges.
TEST(YDrawerToYBitmapCirclesTests, EveryRadiusMatchesTheModelClippedOrNot) {
    constexpr int kW = 30, kH = 26;
    const YRect clips[] = {{0, 0, kW - 1, kH - 1}, {9, 7, 16, 14},  {0, 0, 12, 25},
                           {14, 11, 29, 25},       {5, 12, 25, 12}, {0, 4, 6, 9},
                           {18, 12, 29, 17},       {8, 0, 12, 5},   {13, 18, 20, 25}};
    for (const YPoint centre : {YPoint{12, 11}, YPoint{3, 4}, YPoint{27, 24}, YPoint{-2, 11}})
        for (int r = 0; r <= 8; ++r) {
            const CoverageMap circle = CircleModel(kW, kH, centre, r), disc = DiscModel(kW, kH, centre, r);
            for (const YRect& clip : clips) {
                EXPECT_EQ(Coverage(kW, kH, Circle(centre, r), &clip), circle.Cut(clip))
                    << "radius " << r << " at " << centre.x << ", " << centre.y;
                EXPECT_EQ(Coverage(kW, kH, Disc(centre, r), &clip), disc.Cut(clip))
                    << "radius " << r << " at " << centre.x << ", " << centre.y;
                // A negative radius outlines the circle of its magnitude, clipped or not.
                EXPECT_EQ(Coverage(kW, kH, Circle(centre, -r), &clip), circle.Cut(clip));
            }
        }
}

// The four axis points of radius 0 fall on the centre, which the outline's
// rules blend four times; every other radius blends each pixel once.
TEST(YDrawerToYBitmapCirclesTests, RadiusZeroOutlineBlendsTheCentreFourTimes) {
    YBitmap bitmap(5, 5);
    const uint32_t black = 0xFF000000u;
    bitmap.Fill(&black);
    YDrawerToYBitmap drawer(&bitmap);
    drawer.Circle({2, 2}, 0, 0xFF0A0A0Au, YMixingMode::Add);
    EXPECT_EQ(bitmap.At(2, 2), 0xFF282828u);
    EXPECT_EQ(bitmap.At(1, 2), black);
}

// Radii past 46340, whose squares leave 32 bits, and centres at the ends of
// the 32-bit range: exact where the arithmetic allows, never outside the bitmap.
TEST(YDrawerToYBitmapCirclesTests, HugeRadiiDrawTheirClippedPart) {
    const CoverageMap covered = Coverage(40, 30, Disc({20, 15}, 50000));
    EXPECT_EQ(covered.Touched(), 40 * 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_EQ(covered.At(x, y), 255);

    // The top of a circle of radius 50000 crosses the bitmap as a nearly flat arc on row 10.
    const CoverageMap arc = Coverage(40, 30, Circle({20, 50010}, 50000));
    EXPECT_EQ(arc.At(20, 10), 255);
    for (int x = 0; x < 40; ++x) {
        int inColumn = 0;
        for (int y = 0; y < 30; ++y)
            if (arc.At(x, y) >= 0) {
                ++inColumn;
                EXPECT_TRUE(y >= 9 && y <= 11) << x << ", " << y;
            }
        EXPECT_GE(inColumn, 1) << "column " << x;
    }

    for (const Draw& draw :
         {Disc({INT_MAX, INT_MAX}, INT_MAX), Disc({INT_MIN, INT_MIN}, INT_MAX),
          Circle({INT_MAX, INT_MIN}, INT_MIN), Circle({0, 0}, INT_MAX), Circle({INT_MIN, 0}, INT_MAX)})
        EXPECT_EQ(Coverage(40, 30, draw).Touched(), 0);
    // A circle of radius INT_MAX about a point of the bitmap passes far outside it.
    EXPECT_EQ(Coverage(40, 30, Circle({20, 15}, INT_MAX)).Touched(), 0);
}

TEST(YDrawerToYBitmapCirclesTests, ModesOutsideTheTableDrawNothing) {
    for (int mode : {0, 27, -1})
        for (const Draw& draw : {Circle({4, 4}, 3), Disc({4, 4}, 3)}) {
            YBitmap bitmap(9, 9);
            YDrawerToYBitmap drawer(&bitmap);
            draw(drawer, YMixingMode(mode), 0xFF000000u);
            for (int i = 0; i < 81; ++i) ASSERT_EQ(bitmap.GetPixels()[i], 0xFFFFFFFFu) << "mode " << mode;
        }
}
