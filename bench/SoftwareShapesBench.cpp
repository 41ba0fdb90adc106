// The software drawer's shapes over a 512 x 512 bitmap in AlphaBlend and
// one HSV mode (Color): 100 anti-aliased discs and circles of radius 20,
// 100 rounded rectangles filled and outlined, 100 triangles, a 1000-point
// graph filled to a baseline and a 1000-point polyline.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "graphics/YBitmap.h"
#include "graphics/software/YDrawerToYBitmap.h"

namespace SoftwareShapesBenchDetail {

constexpr int kSide = 512;
constexpr int kShapes = 100;
constexpr int kPoints = 1000;

// Gives each pixel its own mix of channels, with an alpha from 128 to 255. At x = 100, y = 50 the
// bytes from the lowest up are 188, 150, 150 and 228.
void Gradient(YBitmap& bitmap) {
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        for (int x = 0; x < bitmap.GetWidth(); ++x)
            bitmap.At(x, y) = uint32_t((x * 7) & 255) | uint32_t((y * 3) & 255) << 8 |
                              uint32_t((x + y) & 255) << 16 | uint32_t(128 + (x & 127)) << 24;
}

// Positions spread over the bitmap, the same every run.
std::vector<YPoint> Spread(int count, int margin) {
    // Coordinates run from margin to kSide - margin - 1. A margin of 24 gives 24 to 487, so a disc
    // of radius 20 stays within 4 to 507, inside the bitmap. The margin must stay below kSide / 2,
    // or the modulo has no valid range.
    std::vector<YPoint> points;
    uint32_t seed = 12345;
    const auto next = [&] {
        // The unsigned product wraps at 32 bits by definition. The low 8 bits are shifted out
        // below because they repeat after short periods in such a generator.
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % uint32_t(kSide - 2 * margin)) + margin;
    };
    for (int i = 0; i < count; ++i) {
        const int x = next();
        points.push_back({x, next()});
    }
    return points;
}

YAlignedArray<YPointF, 32> Curve() {
    YAlignedArray<YPointF, 32> curve;
    for (int i = 0; i < kPoints; ++i) {
        // Dividing by kPoints - 1 puts the last point on x = 511. The step is about 0.51 pixels,
        // so roughly two points share a pixel column. The height stays within 256 - 220 and 256 +
        // 220, so the curve never leaves the bitmap.
        const double x = i * (kSide - 1.0) / (kPoints - 1);
        curve.Add(YPointF{x, 256 + 180 * std::sin(x * 0.03) + 40 * std::sin(x * 0.41)});
    }
    return curve;
}

// The benchmark's argument is the number of the mixing mode, and the label shows its name beside
// the result. The bitmap is filled once, before timing, so each iteration draws over the previous
// one's output.
template <typename Draw> void Run(benchmark::State& state, int itemsPerRun, Draw draw) {
    YBitmap target(kSide, kSide);
    Gradient(target);
    YDrawerToYBitmap drawer(&target);
    const YMixingMode mode = YMixingMode(state.range(0));
    for (auto _ : state) {
        draw(drawer, mode);
        benchmark::DoNotOptimize(target.GetPixels());
    }
    state.SetItemsProcessed(state.iterations() * itemsPerRun);
    state.SetLabel(MixingModeName(mode));
}

void Discs(benchmark::State& state) {
    const std::vector<YPoint> centres = Spread(kShapes, 24);
    Run(state, kShapes, [&](YDrawer& d, YMixingMode mode) {
        for (const YPoint& c : centres) d.FillCircle(c, 20, 0xC8E03C28u, mode);
    });
}

void Circles(benchmark::State& state) {
    const std::vector<YPoint> centres = Spread(kShapes, 24);
    Run(state, kShapes, [&](YDrawer& d, YMixingMode mode) {
        for (const YPoint& c : centres) d.Circle(c, 20, 0xC8E03C28u, mode);
    });
}

void RoundRectangles(benchmark::State& state) {
    const std::vector<YPoint> corners = Spread(kShapes, 40);
    Run(state, kShapes, [&](YDrawer& d, YMixingMode mode) {
        // With inclusive corners this is 60 x 30 pixels; the margin of 40 keeps it inside the
        // bitmap.
        for (const YPoint& c : corners)
            d.FillRoundRectangle({c.x - 30, c.y - 15, c.x + 29, c.y + 14}, 8, 0xC828B45Au, mode);
    });
}

void RoundRectangleOutlines(benchmark::State& state) {
    const std::vector<YPoint> corners = Spread(kShapes, 40);
    Run(state, kShapes, [&](YDrawer& d, YMixingMode mode) {
        for (const YPoint& c : corners)
            d.RoundRectangle({c.x - 30, c.y - 15, c.x + 29, c.y + 14}, 8, 0xFF28B45Au, mode);
    });
}

void Triangles(benchmark::State& state) {
    const std::vector<YPoint> corners = Spread(kShapes, 30);
    Run(state, kShapes, [&](YDrawer& d, YMixingMode mode) {
        // The margin of 30 exceeds the largest offset, 28, so no corner falls outside.
        for (const YPoint& c : corners)
            d.FillTriangle({c.x - 25, c.y + 20}, {c.x, c.y - 28}, {c.x + 27, c.y + 12}, 0xC8E08020u, mode);
    });
}

void Graph(benchmark::State& state) {
    const YAlignedArray<YPointF, 32> curve = Curve();
    const YTwoColorGradient colours(0xA03C8CDCu);
    Run(state, kPoints, [&](YDrawer& d, YMixingMode mode) {
        // The baseline is the bottom row, so the filled columns are between about 35 and 475
        // pixels tall.
        d.PaintHorizontalGraph(curve, kSide - 1, &colours, mode, YPoint{});
    });
}

void Polyline(benchmark::State& state) {
    const YAlignedArray<YPointF, 32> curve = Curve();
    YLinePen pen;
    pen.colour = 0xFFF0F0F0u;
    Run(state, kPoints, [&](YDrawer& d, YMixingMode mode) {
        // The mode is known only inside Run, so the captured pen receives it here, before it is
        // used.
        pen.mode = mode;
        d.PolyLineF(curve, pen, YPoint{});
    });
}

} // namespace SoftwareShapesBenchDetail

using namespace SoftwareShapesBenchDetail;

// 1 and 7 reach Run as state.range(0) and select AlphaBlend and Color.
BENCHMARK(Discs)->Arg(1)->Arg(7);
BENCHMARK(Circles)->Arg(1)->Arg(7);
BENCHMARK(RoundRectangles)->Arg(1)->Arg(7);
BENCHMARK(RoundRectangleOutlines)->Arg(1)->Arg(7);
BENCHMARK(Triangles)->Arg(1)->Arg(7);
BENCHMARK(Graph)->Arg(1)->Arg(7);
BENCHMARK(Polyline)->Arg(1)->Arg(7);
