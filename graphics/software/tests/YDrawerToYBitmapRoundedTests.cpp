/*
 * Checks how YDrawerToYBitmap draws rounded rectangles, outlined and filled, against numbers
 * worked out by hand and against two plain models. Outline and Fill wrap one drawer call in a
 * Draw, Coverage turns a Draw into a map of the coverage each pixel received, and that map is
 * compared with one written out in the test or built by OutlineModel or FillModel. In these maps
 * -1 marks a pixel that was not touched, which is different from a pixel touched at coverage 0.
 * Further tests blend the models pixel by pixel, pass modes outside the valid range and use
 * rectangles as wide as the 32-bit plane.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>

#include "graphics/software/YDrawerToYBitmap.h"
#include "graphics/software/tests/ShapeTestSupport.h"

namespace YDrawerToYBitmapRoundedTestsDetail {

using namespace ShapeTestSupport;

// Each axis is swapped on its own, so any two opposite corners give the same rectangle: (20, 18,
// 1, 2) becomes (1, 2, 20, 18). Both models depend on this, because a negative side would leave
// their loops empty.
YRect Normalised(YRect q) {
    if (q.x1 > q.x2) std::swap(q.x1, q.x2);
    if (q.y1 > q.y2) std::swap(q.y1, q.y2);
    return q;
}

// The outline written out plainly from the drawing rules, unclipped, to
// check the drawer's clipped and 64-bit version against.
CoverageMap OutlineModel(int32_t width, int32_t height, YRect q, int radius) {
    CoverageMap m(width, height);
    q = Normalised(q);
    // The sides are coordinate differences, one less than the pixel count, and halving rounds
    // down: x from 0 to 9 limits the radius to 4. Afterwards x1 + r <= x2 - r holds, and the same
    // for y, so the corner centres never pass each other.
    const int r = std::min(radius, std::min((q.x2 - q.x1) / 2, (q.y2 - q.y1) / 2));
    if (r <= 0) {
        // A radius that is negative, zero or limited to zero gives a square outline. Testing pixel
        // by pixel puts the corners once, and also copes with a rectangle one pixel wide, where
        // both sides are the same column.
        for (int y = q.y1; y <= q.y2; ++y)
            for (int x = q.x1; x <= q.x2; ++x)
                if (x == q.x1 || x == q.x2 || y == q.y1 || y == q.y2) m.Put(x, y, 255);
        return m;
    }
    // The straight runs stop one pixel before x2 - r and y2 - r, and the four Puts after them
    // supply that last pixel. When a side is exactly 2r long, such as x from 0 to 8 with radius 4,
    // the loop is empty and the pixel at x = 4 comes from those Puts alone.
    for (int x = q.x1 + r; x <= q.x2 - r - 1; ++x) m.Put(x, q.y1, 255), m.Put(x, q.y2, 255);
    for (int y = q.y1 + r; y <= q.y2 - r - 1; ++y) m.Put(q.x1, y, 255), m.Put(q.x2, y, 255);
    m.Put(q.x2 - r, q.y2, 255), m.Put(q.x2 - r, q.y1, 255), m.Put(q.x2, q.y2 - r, 255),
        m.Put(q.x1, q.y2 - r, 255);
    // Centres of the four corner arcs. The offsets a and b below count outwards from them, so one
    // computed point serves all four corners.
    const int xL = q.x1 + r, xR = q.x2 - r, yT = q.y1 + r, yB = q.y2 - r;
    int k = 1, j = 0, c = 0;
    const auto step = [&] {
        // At offset k the arc lies at s = sqrt(r^2 - k^2). j is the next whole offset beyond s, c
        // is the share of that outer pixel, and its inner neighbour at j - 1 gets 255 - c. With r
        // = 4 and k = 1, s is 3.873, so j = 4 and c = 222, leaving 33 for the inner one. When s is
        // a whole number, j is s + 1 and c is 0, so the inner pixel gets everything.
        const float s = std::sqrt(float((r - k) * (r + k)));
        j = int(s + 1.0f);
        c = int(255.0f - std::fabs(float(j) - s) * 255.0f);
    };
    const auto four = [&](int a, int b, int v) {
        m.Put(xR + a, yB + b, v), m.Put(xR + a, yT - b, v), m.Put(xL - a, yB + b, v),
            m.Put(xL - a, yT - b, v);
    };
    // Mirrors the point across the diagonal of its corner, so only an eighth of the circle has to
    // be computed.
    const auto fourSwapped = [&](int a, int b, int v) {
        m.Put(xR + b, yB + a, v), m.Put(xR + b, yT - a, v), m.Put(xL - b, yB + a, v),
            m.Put(xL - b, yT - a, v);
    };
    // Runs while the inner pixel (k, j - 1) still lies off the diagonal, where its mirror image is
    // a different pixel. Radius 4 draws k = 1 and k = 2 here, both with j = 4, and leaves k = 3
    // with j = 3 to the closing step.
    for (step(); k + 1 < j; ++k, step()) {
        four(k, j, c), fourSwapped(k, j, c);
        four(k, j - 1, 255 - c), fourSwapped(k, j - 1, 255 - c);
    }
    four(k, j, c);
    // With j = k + 1 the inner pixel (k, k) is its own mirror image, so it is put once and only
    // the outer one is swapped. Radius 2 ends this way at k = 1, j = 2, with 186 outside and 69 on
    // the diagonal. With k = j the outer pixel is itself on the diagonal and nothing is left to
    // add.
    if (k < j) fourSwapped(k, j, c), four(k, j - 1, 255 - c);
    return m;
}

// The fill written out plainly from the drawing rules, unclipped.
CoverageMap FillModel(int32_t width, int32_t height, YRect q, int radius) {
    CoverageMap m(width, height);
    q = Normalised(q);
    const int r = std::min(radius, std::min((q.x2 - q.x1) / 2, (q.y2 - q.y1) / 2));
    const auto block = [&](int x1, int y1, int x2, int y2) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) m.Put(x, y, 255);
    };
    if (r <= 0) {
        block(q.x1, q.y1, q.x2, q.y2);
        return m;
    }
    // Column xr belongs to the right-hand corners and row y2 - r to the bottom ones, which is why
    // the blocks and corner rows below have uneven bounds. Changing one bound without its
    // counterpart leaves a gap or puts pixels twice.
    const int xl = q.x1 + r, xr = q.x2 - r;
    block(xl, q.y1, xr - 1, q.y1 + r - 1);
    block(xl, q.y2 - r, xr - 1, q.y2);
    block(q.x1, q.y1 + r, q.x2, q.y2 - r - 1);
    // Half width of a corner row, measured half a pixel nearer the centre than the row itself;
    // adding 0.99 before truncating rounds up all but tiny fractions. For r = 3 and dy = 3, sqrt(9
    // - 6.25) + 0.99 = 2.648 gives 2, so the pixel three columns out stays untouched.
    const auto h = [&](int dy) {
        const float t = float(std::abs(dy)) - 0.5f;
        return int(std::sqrt(float(r * r) - t * t) + 0.99f);
    };
    // Full coverage up to distance r from the centre, falling to nothing at r + 1. For r = 2 at
    // offset (1, 2) the distance is 2.236, so 2 - 2.236 + 1 = 0.764 becomes 195.
    const auto cov = [&](int dx, int dy) {
        const float t = std::max(std::min(float(r) - std::sqrt(float(dx * dx + dy * dy)) + 1.0f, 1.0f), 0.0f);
        return int(std::nearbyint(t * 255.0f));
    };
    // The topmost and bottommost rows run almost along the arc, so several neighbouring pixels are
    // partly covered and each needs its own value.
    const auto edgeRow = [&](int y, int dy) {
        const int n = h(dy);
        for (int dx = -n; dx <= -1; ++dx) m.Put(xl + dx, y, cov(dx, dy));
        for (int dx = 0; dx <= n; ++dx) m.Put(xr + dx, y, cov(dx, dy));
    };
    // In the rows further in, just the outermost pixel on either side is graded and the rest is
    // full. The offset w enters cov squared, so one value serves both sides.
    const auto cornerRow = [&](int y, int dy) {
        const int w = h(dy), c = cov(w, dy);
        m.Put(xl - w, y, c);
        for (int x = xl - w + 1; x <= xl - 1; ++x) m.Put(x, y, 255);
        for (int x = xr; x <= xr + w - 1; ++x) m.Put(x, y, 255);
        m.Put(xr + w, y, c);
    };
    edgeRow(q.y1, -r);
    for (int dy = -(r - 1); dy <= -1; ++dy) cornerRow(q.y1 + r + dy, dy);
    for (int dy = 0; dy <= r - 1; ++dy) cornerRow(q.y2 - r + dy, dy);
    edgeRow(q.y2, r);
    return m;
}

// The rectangle and radius are captured by value, so the Draw may be kept after this call returns.
// Mode and colour stay open, which lets the same shape be measured for coverage and then drawn in
// real modes.
Draw Outline(YRect q, int radius) {
    return [=](YDrawer& d, YMixingMode mode, const uint32_t& c) { d.RoundRectangle(q, radius, c, mode); };
}
Draw Fill(YRect q, int radius) {
    return [=](YDrawer& d, YMixingMode mode, const uint32_t& c) { d.FillRoundRectangle(q, radius, c, mode); };
}

struct Expected {
    int x, y, coverage;
};
CoverageMap MapOf(int32_t width, int32_t height, std::initializer_list<Expected> cells) {
    CoverageMap m(width, height);
    for (const Expected& e : cells) m.Put(e.x, e.y, e.coverage);
    return m;
}

} // namespace YDrawerToYBitmapRoundedTestsDetail

using namespace YDrawerToYBitmapRoundedTestsDetail;

TEST(YDrawerToYBitmapRoundedTests, OutlineOfRadiusFourIsTheWorkedExample) {
    CoverageMap expected(20, 18);
    for (int x = 6; x <= 13; ++x) expected.Put(x, 3, 255), expected.Put(x, 15, 255);
    for (int y = 7; y <= 11; ++y) expected.Put(2, y, 255), expected.Put(17, y, 255);
    // k = 1 (j = 4): outer 222, inner 33; k = 2 (j = 4): outer 118, inner 137; closing k = j = 3: 164.
    for (const Expected& e :
         {Expected{14, 15, 222}, {14, 3, 222}, {5, 15, 222},  {5, 3, 222},  {17, 12, 222}, {17, 6, 222},
          {2, 12, 222},          {2, 6, 222},  {14, 14, 33},  {14, 4, 33},  {5, 14, 33},   {5, 4, 33},
          {16, 12, 33},          {16, 6, 33},  {3, 12, 33},   {3, 6, 33},   {15, 15, 118}, {15, 3, 118},
          {4, 15, 118},          {4, 3, 118},  {17, 13, 118}, {17, 5, 118}, {2, 13, 118},  {2, 5, 118},
          {15, 14, 137},         {15, 4, 137}, {4, 14, 137},  {4, 4, 137},  {16, 13, 137}, {16, 5, 137},
          {3, 13, 137},          {3, 5, 137},  {16, 14, 164}, {16, 4, 164}, {3, 14, 164},  {3, 4, 164}})
        expected.Put(e.x, e.y, e.coverage);
    // 16 pixels on the horizontal sides, 10 on the vertical ones and 36 graded ones at the
    // corners.
    EXPECT_EQ(expected.Touched(), 62);
    EXPECT_EQ(Coverage(20, 18, Outline({2, 3, 17, 15}, 4)), expected);
    // Reversed corners draw the same.
    EXPECT_EQ(Coverage(20, 18, Outline({17, 15, 2, 3}, 4)), expected);
}

TEST(YDrawerToYBitmapRoundedTests, OutlineCornersHoldTheirNumbers) {
    // Radius 2 on (0, 0, 10, 8): one closing step, k = 1, j = 2.
    CoverageMap two(11, 9);
    for (int x = 2; x <= 8; ++x) two.Put(x, 0, 255), two.Put(x, 8, 255);
    for (int y = 2; y <= 6; ++y) two.Put(0, y, 255), two.Put(10, y, 255);
    for (const Expected& e : {Expected{9, 8, 186},
                              {9, 0, 186},
                              {1, 8, 186},
                              {1, 0, 186},
                              {10, 7, 186},
                              {10, 1, 186},
                              {0, 7, 186},
                              {0, 1, 186},
                              {9, 7, 69},
                              {9, 1, 69},
                              {1, 7, 69},
                              {1, 1, 69}})
        two.Put(e.x, e.y, e.coverage);
    EXPECT_EQ(Coverage(11, 9, Outline({0, 0, 10, 8}, 2)), two);

    // Radius 1: the rectangle's four corner pixels are handed over at coverage 0.
    const CoverageMap one = Coverage(8, 6, Outline({0, 0, 7, 5}, 1));
    // sqrt(1 - 1) is 0, so the diagonal offset (1, 1) gets j = 1 and c = 0. Expecting 0 rather
    // than -1 means the check also fails if the drawer skips these pixels.
    for (const auto& [x, y] : {std::pair{0, 0}, {7, 0}, {0, 5}, {7, 5}}) EXPECT_EQ(one.At(x, y), 0);
    EXPECT_EQ(one.At(1, 0), 255);
    EXPECT_EQ(one.At(0, 1), 255);

    // Radius 5: step 3 meets the arc exactly (outer 0, inner 255); the closing diagonal gets 0.
    const CoverageMap five = Coverage(13, 13, Outline({0, 0, 12, 12}, 5));
    // At k = 3 the root sqrt(25 - 9) is exactly 4, hence j = 5. Seen from the centre (7, 7), (10,
    // 12) is offset (3, 5) and (10, 11) is offset (3, 4).
    EXPECT_EQ(five.At(10, 12), 0);
    EXPECT_EQ(five.At(10, 11), 255);
    EXPECT_EQ(five.At(11, 11), 0);
    EXPECT_EQ(five.At(1, 1), 0);
}

TEST(YDrawerToYBitmapRoundedTests, FillCornersHoldTheirNumbers) {
    // Radius 1 in 8 x 6: the corners 149, every other pixel 255.
    const CoverageMap one = Coverage(8, 6, Fill({0, 0, 7, 5}, 1));
    // 48 is the whole 8 x 6, so the corner pixels are touched as well. Their 149 comes from the
    // distance 1.414: 1 - 1.414 + 1 = 0.586 of 255.
    EXPECT_EQ(one.Touched(), 48);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(one.At(x, y), (x == 0 || x == 7) && (y == 0 || y == 5) ? 149 : 255) << x << ", " << y;

    struct Row {
        int y;
        std::vector<int> coverages; // from x = 0; -1 untouched
    };
    struct Case {
        YRect r;
        int radius;
        std::vector<Row> rows;
    };
    for (const Case& c :
         {Case{{0, 0, 9, 7},
               2,
               {{0, {44, 195, 255, 255, 255, 255, 255, 255, 195, 44}},
                {1, {195, 255, 255, 255, 255, 255, 255, 255, 255, 195}},
                {5, {255, 255, 255, 255, 255, 255, 255, 255, 255, 255}},
                {6, {195, 255, 255, 255, 255, 255, 255, 255, 255, 195}},
                {7, {44, 195, 255, 255, 255, 255, 255, 255, 195, 44}}}},
          Case{{0, 0, 11, 9},
               3,
               {{0, {-1, 101, 214, 255, 255, 255, 255, 255, 255, 214, 101, -1}},
                {1, {101, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 101}},
                {2, {214, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 214}},
                {7, {214, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 214}},
                {8, {101, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 101}},
                {9, {-1, 101, 214, 255, 255, 255, 255, 255, 255, 214, 101, -1}}}},
          // Radius 5: xl = 5, xr = 8; the top row 43, 157, 230 left of xl, 255, 230, 157, 43 from xr.
          Case{{0, 0, 13, 11},
               5,
               {{0, {-1, -1, 43, 157, 230, 255, 255, 255, 255, 230, 157, 43, -1, -1}},
                {1, {-1, 88, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 88, -1}}}}}) {
        // The bitmap ends exactly at the right and bottom edges of the shape, since x2 and y2 are
        // inclusive.
        const CoverageMap map = Coverage(c.r.x2 + 1, c.r.y2 + 1, Fill(c.r, c.radius));
        for (const Row& row : c.rows)
            for (int x = 0; x < int(row.coverages.size()); ++x)
                EXPECT_EQ(map.At(x, row.y), row.coverages[size_t(x)])
                    << "radius " << c.radius << " at " << x << ", " << row.y << map.Describe();
    }
}

TEST(YDrawerToYBitmapRoundedTests, RadiusIsLimitedToHalfTheShorterSide) {
    // The limit halves the coordinate difference, not the pixel count: 9 gives 4, 5 gives 2, and 1
    // or 0 gives 0, which draws a square rectangle.
    struct Case {
        YRect r;
        int given, drawnAs;
    };
    for (const Case& c : {Case{{0, 0, 10, 8}, 100, 4}, Case{{0, 0, 9, 9}, 100, 4}, Case{{0, 0, 5, 99}, 5, 2},
                          Case{{2, 0, 2, 5}, 100, 0}, Case{{2, 0, 3, 5}, 100, 0}, Case{{0, 4, 9, 4}, 7, 0}}) {
        // Comparing two drawings with each other needs no model. The 100 rows make room for the
        // rectangle that reaches y = 99.
        EXPECT_EQ(Coverage(12, 100, Outline(c.r, c.given)), Coverage(12, 100, Outline(c.r, c.drawnAs)))
            << c.r.x2 << " x " << c.r.y2;
        EXPECT_EQ(Coverage(12, 100, Fill(c.r, c.given)), Coverage(12, 100, Fill(c.r, c.drawnAs)));
    }
    // One or two pixels wide, any radius: the whole rectangle at full coverage.
    for (const YRect& r : {YRect{2, 0, 2, 5}, YRect{2, 0, 3, 5}})
        for (const Draw& draw : {Outline(r, 100), Fill(r, 100)}) {
            const CoverageMap map = Coverage(6, 6, draw);
            // Width and height count both end pixels, so the two rectangles expect 6 and 12.
            EXPECT_EQ(map.Touched(), int(r.Width() * r.Height()));
            for (int y = 0; y <= 5; ++y)
                for (int x = r.x1; x <= r.x2; ++x) EXPECT_EQ(map.At(x, y), 255);
        }
}

// Radii -1 to 6 and 100 over rectangles of every kind of side, against the
// plain model: unclipped, and clipped by a rectangle that cuts every shape.
TEST(YDrawerToYBitmapRoundedTests, EveryRadiusMatchesTheModelClippedOrNot) {
    constexpr int kW = 24, kH = 20;
    const YRect clips[] = {{4, 5, 12, 11}, {0, 4, 3, 9}, {15, 10, 23, 16}, {5, 0, 9, 4}, {12, 14, 19, 19}};
    for (const YRect& r : {YRect{2, 3, 17, 15}, YRect{1, 1, 8, 6}, YRect{0, 0, 10, 8}, YRect{3, 2, 4, 12},
                           YRect{5, 5, 5, 9}, YRect{6, 9, 6, 9}, YRect{20, 18, 1, 2}})
        for (int radius : {-1, 0, 1, 2, 3, 4, 5, 6, 100}) {
            // The models are built once without a clip and cut afterwards, so a drawer whose
            // clipping shifted an arc or changed a coverage would differ from the cut map.
            const CoverageMap outline = OutlineModel(kW, kH, r, radius), fill = FillModel(kW, kH, r, radius);
            EXPECT_EQ(Coverage(kW, kH, Outline(r, radius)), outline) << "radius " << radius;
            EXPECT_EQ(Coverage(kW, kH, Fill(r, radius)), fill) << "radius " << radius;
            for (const YRect& clip : clips) {
                EXPECT_EQ(Coverage(kW, kH, Outline(r, radius), &clip), outline.Cut(clip))
                    << "radius " << radius;
                EXPECT_EQ(Coverage(kW, kH, Fill(r, radius), &clip), fill.Cut(clip)) << "radius " << radius;
            }
            // In AlphaBlend, Copy and Add each pixel of the model blended once at its coverage.
            for (int mode : {1, 12, 15})
                for (const auto& [draw, model] :
                     {std::pair{Outline(r, radius), &outline}, {Fill(r, radius), &fill}}) {
                    // Both bitmaps start from the same gradient, so a difference can come only
                    // from the drawing.
                    YBitmap actual(kW, kH), expected(kW, kH);
                    PaintGradient(actual);
                    PaintGradient(expected);
                    YDrawerToYBitmap drawer(&actual);
                    draw(drawer, YMixingMode(mode), 0x9C3C8CDCu);
                    // The plot runs for values from 0 upwards, so pixels touched at coverage 0 go
                    // through the mode too. A pixel the drawer handled twice shows up wherever the
                    // second blend changes it.
                    for (int y = 0; y < kH; ++y)
                        for (int x = 0; x < kW; ++x)
                            if (model->At(x, y) >= 0)
                                PlotAt(mode, 0x9C3C8CDCu, expected, x, y, model->At(x, y));
                    EXPECT_EQ(FirstDifference(actual, expected), "")
                        << "mode " << mode << ", radius " << radius;
                }
            // Mirror-symmetric about both centre lines.
            const YRect n = Normalised(r);
            for (const CoverageMap* map : {&outline, &fill})
                for (int y = n.y1; y <= n.y2; ++y)
                    for (int x = n.x1; x <= n.x2; ++x) {
                        EXPECT_EQ(map->At(x, y), map->At(n.x1 + n.x2 - x, y)) << x << ", " << y;
                        EXPECT_EQ(map->At(x, y), map->At(x, n.y1 + n.y2 - y)) << x << ", " << y;
                    }
        }
}

TEST(YDrawerToYBitmapRoundedTests, ModesOutsideTheTableDrawNothing) {
    // The values just below and just above the modes 1 to 26, then two negative ones, the last
    // being the lowest 32-bit integer. A range check on the upper end alone would let the
    // negatives through.
    for (int mode : {0, 27, -1, int(0x80000000u)})
        for (const Draw& draw : {Outline({1, 1, 8, 6}, 2), Fill({1, 1, 8, 6}, 2)}) {
            YBitmap bitmap(10, 8);
            YDrawerToYBitmap drawer(&bitmap);
            draw(drawer, YMixingMode(mode), 0xFF000000u);
            // Relies on a new bitmap being opaque white in all 10 x 8 pixels, so that opaque black
            // shows wherever it is drawn.
            for (int i = 0; i < 80; ++i) ASSERT_EQ(bitmap.GetPixels()[i], 0xFFFFFFFFu) << "mode " << mode;
        }
}

// Rectangles across the whole 32-bit plane: widths beyond 32 bits, radii
// whose squares leave 32 bits, and only the clip's pixels visited.
TEST(YDrawerToYBitmapRoundedTests, HugeRectanglesDrawTheirClippedPart) {
    // The sides span 2^32 - 1, which no 32-bit integer holds. Half of that is 2147483647, so even
    // INT_MAX is not reduced as a radius. Walking the rectangle's own rows and columns instead of
    // the clip would not finish in any useful time.
    const YRect plane{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    for (int radius : {0, -5, 1 << 30, INT_MAX}) {
        // The bitmap lies inside the fill's middle band or its plain rectangle.
        const CoverageMap fill = Coverage(20, 16, Fill(plane, radius));
        EXPECT_EQ(fill.Touched(), 20 * 16) << radius;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 20; ++x) ASSERT_EQ(fill.At(x, y), 255);
        // The outline's sides and corners all lie far outside.
        EXPECT_EQ(Coverage(20, 16, Outline(plane, radius)).Touched(), 0) << radius;
    }
    // A side through the bitmap: the left side of a rectangle reaching far right and down.
    const CoverageMap side = Coverage(20, 16, Outline({5, INT_MIN, INT_MAX, INT_MAX}, 100000));
    EXPECT_EQ(side.Touched(), 16);
    for (int y = 0; y < 16; ++y) EXPECT_EQ(side.At(5, y), 255);
    // A corner of radius 100000 whose arc crosses the bitmap: one pixel or an
    // outer and inner pair per column, as on a circle of that radius.
    const CoverageMap corner = Coverage(20, 16, Outline({-99990, 8, 99990, 400000}, 100000));
    EXPECT_EQ(corner.At(10, 8), 255);
    for (int x = 0; x < 20; ++x) {
        int inColumn = 0;
        // The comparison adds 0 or 1, so this counts touched pixels, those at coverage 0 included.
        for (int y = 0; y < 16; ++y) inColumn += corner.At(x, y) >= 0;
        EXPECT_TRUE(inColumn >= 1 && inColumn <= 2) << "column " << x;
    }
}
