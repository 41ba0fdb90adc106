/*
 * Runs each shape of ShapePrimitives through the drawer in all 26 mixing modes and compares the
 * result with a plain plot, pixel by pixel. A shape is first drawn through Coverage to learn which
 * pixels it touches and how strongly, and that map then predicts the outcome for each mode, colour
 * and clip rectangle. The same shapes are also sent to bitmaps without 32-bit pixels, which must
 * stay as they were.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "graphics/YMixingMode.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "graphics/software/tests/ShapeTestSupport.h"

namespace YDrawerToYBitmapShapeModesTestsDetail {

using namespace ShapeTestSupport;

// The points run evenly from x = 1 to x = 23, so count must be at least 2 or the step divides by
// zero. 23 points lie one pixel apart, 12 points two pixels apart.
YAlignedArray<YPointF, 32> Sine(double base, double amplitude, int count) {
    YAlignedArray<YPointF, 32> points;
    for (int i = 0; i < count; ++i)
        points.Add(YPointF{1 + i * 22.0 / (count - 1), base + amplitude * std::sin(i * 0.9)});
    return points;
}

struct ShapePrimitive {
    const char* name;
    Draw draw;
};

// Shapes that cover full and graded pixels, touching spans and crossings.
std::vector<ShapePrimitive> ShapePrimitives() {
    return {
        {"rounded outline",
         [](YDrawer& d, YMixingMode m, const uint32_t& c) {
             d.RoundRectangle({2, 3, 21, 17}, 4, c, m);
         }},
        {"square outline",
         [](YDrawer& d, YMixingMode m, const uint32_t& c) {
             d.RoundRectangle({3, 2, 9, 9}, 0, c, m);
         }},
        {"rounded fill",
         [](YDrawer& d, YMixingMode m, const uint32_t& c) {
             d.FillRoundRectangle({1, 2, 20, 16}, 5, c, m);
         }},
        {"square fill",
         [](YDrawer& d, YMixingMode m, const uint32_t& c) {
             d.FillRoundRectangle({4, 4, 12, 8}, -1, c, m);
         }},
        {"circle",
         [](YDrawer& d, YMixingMode m, const uint32_t& c) {
             d.Circle({12, 10}, 7, c, m);
         }},
        {"disc",
         [](YDrawer& d, YMixingMode m, const uint32_t& c) {
             d.FillCircle({12, 10}, 8, c, m);
         }},
        {"small disc",
         [](YDrawer& d, YMixingMode m, const uint32_t& c) {
             d.FillCircle({3, 3}, 1, c, m);
         }},
        {"triangle",
         [](YDrawer& d, YMixingMode m, const uint32_t& c) {
             d.FillTriangle({2, 2}, {22, 6}, {8, 19}, c, m);
         }},
        {"bow tie",
         [](YDrawer& d, YMixingMode m, const uint32_t& c) {
             // This corner order makes two edges cross at (11, 10).
             const YPoint p[] = {{2, 2}, {20, 18}, {20, 2}, {2, 18}};
             d.FillPolygon(p, 4, c, m, YPoint{1, 0});
         }},
        {"graph",
         [](YDrawer& d, YMixingMode m, const uint32_t& c) {
             const YTwoColorGradient colours(c);
             d.PaintHorizontalGraph(Sine(8, 5, 23), 18, &colours, m, YPoint{});
         }},
        {"band",
         [](YDrawer& d, YMixingMode m, const uint32_t& c) {
             // Both curves share phase and amplitude, so the band is 8 pixels high at every x.
             d.PaintHorizontalIntervalGraph(Sine(5, 4, 12), Sine(13, 4, 12), c, m, YPoint{});
         }},
    };
}

} // namespace YDrawerToYBitmapShapeModesTestsDetail

using namespace YDrawerToYBitmapShapeModesTestsDetail;

// Each primitive's 26 instances against the pixel plot of their mode: over a
// background with every level, each pixel of the shape is blended exactly
// once at the coverage the shape gives it (read back from Copy), nothing
// else changes, and a clip rectangle only leaves pixels out.
TEST(YDrawerToYBitmapShapeModesTests, EveryModeBlendsEachPixelOnceAtItsCoverage) {
    constexpr int kW = 24, kH = 20;
    const YRect clips[] = {{0, 0, kW - 1, kH - 1}, {5, 4, 15, 12}};
    for (const ShapePrimitive& primitive : ShapePrimitives()) {
        // Measured once per shape and without a clip, because the touched pixels and their
        // coverage must not depend on mode, colour or clip.
        const CoverageMap coverage = Coverage(kW, kH, primitive.draw);
        // A shape that drew nothing would otherwise pass all the comparisons below.
        ASSERT_GT(coverage.Touched(), 0) << primitive.name;
        // Alpha 0xA0, 0 and 0xFF: partly transparent, fully transparent and opaque. With 11
        // shapes, 26 modes and 2 clips this makes 1716 runs.
        for (const uint32_t colour : {0xA03C8CDCu, 0x00FF8040u, 0xFF10F0A0u})
            for (int mode = 1; mode <= 26; ++mode)
                for (const YRect& clip : clips) {
                    YBitmap actual(kW, kH), expected(kW, kH);
                    PaintGradient(actual);
                    PaintGradient(expected);
                    // The drawn bitmap alone gets the clip; the expected one is limited by the
                    // loop bounds below. A pixel drawn outside the clip therefore differs from the
                    // untouched gradient there.
                    actual.SetClipRect(clip);
                    YDrawerToYBitmap drawer(&actual);
                    primitive.draw(drawer, YMixingMode(mode), colour);
                    for (int y = clip.y1; y <= clip.y2; ++y)
                        for (int x = clip.x1; x <= clip.x2; ++x)
                            if (coverage.At(x, y) >= 0)
                                PlotAt(mode, colour, expected, x, y, coverage.At(x, y));
                    ASSERT_EQ(FirstDifference(actual, expected), "")
                        << primitive.name << " in " << MixingModeName(YMixingMode(mode)) << std::hex
                        << ", colour " << colour << std::dec << ", clip " << clip.x1 << ", " << clip.y1;
                }
    }
}

// A bitmap that only announces its size, or holds palette indices, has no
// 32-bit pixels to draw on: every shape leaves it alone.
TEST(YDrawerToYBitmapShapeModesTests, TargetsWithoutPixelsDrawNothing) {
    YBitmap pending, indexed;
    pending.SetPendingSize(24, 20);
    indexed.CreateIndexed(24, 20);
    // With the same index everywhere, a single byte changed to another value fails the check at
    // the end.
    std::fill(indexed.GetIndexData(), indexed.GetIndexData() + 24 * 20, uint8_t(7));
    for (YBitmap* bitmap : {&pending, &indexed})
        for (const ShapePrimitive& primitive : ShapePrimitives()) {
            YDrawerToYBitmap drawer(bitmap);
            primitive.draw(drawer, YMixingMode::AlphaBlend, 0xFF000000u);
            // ShapePrimitives holds no line, so one is drawn here with a pen left at its defaults.
            YLinePen pen;
            const YPoint points[] = {{1, 1}, {20, 15}};
            drawer.PolyLine(points, 2, pen, YPoint{});
        }
    // Still null, so no draw made the pending bitmap allocate its pixels.
    EXPECT_EQ(pending.GetPixels(), nullptr);
    EXPECT_TRUE(std::all_of(indexed.GetIndexData(), indexed.GetIndexData() + 24 * 20,
                            [](uint8_t i) { return i == 7; }));
}
