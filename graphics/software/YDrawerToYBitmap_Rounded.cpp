// The rounded rectangles of the software drawer: the anti-aliased one-pixel
// outline and the fill with anti-aliased corners, each one algorithm built
// for every mode. Corner geometry in single precision as the drawing rules
// fix it; positions and radius products in 64 bits, so any rectangle and
// radius stays exact and no pixel outside the clip rectangle is visited.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "core/YException.h"
#include "graphics/software/YArcWalk.h"
#include "graphics/software/YDrawerModes.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "graphics/software/YShapePlot.h"

// Named: the library builds its sources in unity batches.
namespace RoundedShapes {

using YShapePlot::Clip;

struct Corners {
    int64_t x1, y1, x2, y2;
};

Corners Ordered(const YRect& r) noexcept {
    return {std::min(r.x1, r.x2), std::min(r.y1, r.y2), std::max(r.x1, r.x2), std::max(r.y1, r.y2)};
}

// The radius limited to half the shorter side; below one means no rounding.
int64_t EffectiveRadius(const Corners& r, int32_t radius) noexcept {
    return std::min<int64_t>(radius, std::min((r.x2 - r.x1) / 2, (r.y2 - r.y1) / 2));
}

template <int Mode> struct OutlineInstance {
    static void Run(YBitmap& bitmap, const Corners& s, int32_t radius, const uint32_t& colour) {
        const Clip clip(bitmap.GetClipRect());
        if (clip.IsEmpty()) return;
        const int64_t r = EffectiveRadius(s, radius);
        if (r <= 0) {
            // The plain border, each pixel once.
            YShapePlot::Run<Mode>(clip, colour, bitmap, s.y1, s.x1, s.x2);
            if (s.y2 != s.y1) YShapePlot::Run<Mode>(clip, colour, bitmap, s.y2, s.x1, s.x2);
            YShapePlot::Column<Mode>(clip, colour, bitmap, s.x1, s.y1 + 1, s.y2 - 1);
            if (s.x2 != s.x1) YShapePlot::Column<Mode>(clip, colour, bitmap, s.x2, s.y1 + 1, s.y2 - 1);
            return;
        }
        // The sides, then the four pixels that close them toward the corners.
        YShapePlot::Run<Mode>(clip, colour, bitmap, s.y1, s.x1 + r, s.x2 - r - 1);
        YShapePlot::Run<Mode>(clip, colour, bitmap, s.y2, s.x1 + r, s.x2 - r - 1);
        YShapePlot::Column<Mode>(clip, colour, bitmap, s.x1, s.y1 + r, s.y2 - r - 1);
        YShapePlot::Column<Mode>(clip, colour, bitmap, s.x2, s.y1 + r, s.y2 - r - 1);
        YShapePlot::PlotClipped<Mode>(clip, colour, bitmap, s.x2 - r, s.y2, 255);
        YShapePlot::PlotClipped<Mode>(clip, colour, bitmap, s.x2 - r, s.y1, 255);
        YShapePlot::PlotClipped<Mode>(clip, colour, bitmap, s.x2, s.y2 - r, 255);
        YShapePlot::PlotClipped<Mode>(clip, colour, bitmap, s.x1, s.y2 - r, 255);
        YArcWalk::Walk(
            r, s.x1 + r, s.x2 - r, s.y1 + r, s.y2 - r, clip, false,
            [&](int64_t x, int64_t y, uint32_t c) { YShapePlot::Plot<Mode>(colour, bitmap, x, y, c); });
    }
};

// How far the row at vertical offset dy from a corner's centre reaches
// beyond the centre column: the chord at the pixel edge nearer the centre,
// rounded up unless within 0.01 of a whole pixel.
int64_t HalfWidth(int64_t r, int64_t dy) noexcept {
    const float t = float(dy < 0 ? -dy : dy) - 0.5f;
    // Far beyond 32-bit squares float rounding can take the square below 0.
    return int64_t(std::sqrt(std::max(float(r * r) - t * t, 0.0f)) + 0.99f);
}

template <int Mode> struct FillInstance {
    static void Run(YBitmap& bitmap, const Corners& s, int32_t radius, const uint32_t& colour) {
        const Clip clip(bitmap.GetClipRect());
        if (clip.IsEmpty()) return;
        const int64_t r = EffectiveRadius(s, radius);
        if (r <= 0) {
            YShapePlot::Block<Mode>(clip, colour, bitmap, s.x1, s.y1, s.x2, s.y2);
            return;
        }
        const int64_t xl = s.x1 + r, xr = s.x2 - r;
        // Full-coverage bands: between the corners at top and bottom, and the middle.
        YShapePlot::Block<Mode>(clip, colour, bitmap, xl, s.y1, xr - 1, s.y1 + r - 1);
        YShapePlot::Block<Mode>(clip, colour, bitmap, xl, s.y2 - r, xr - 1, s.y2);
        YShapePlot::Block<Mode>(clip, colour, bitmap, s.x1, s.y1 + r, s.x2, s.y2 - r - 1);

        // The top and bottom rows grade every corner pixel; only those inside the clip are computed.
        const auto edgeRow = [&](int64_t y, int64_t dy) {
            if (!clip.HasRow(y)) return;
            const int64_t n = HalfWidth(r, dy);
            for (int64_t dx = std::max(-n, clip.x1 - xl), end = std::min<int64_t>(-1, clip.x2 - xl);
                 dx <= end; ++dx)
                YShapePlot::Plot<Mode>(colour, bitmap, xl + dx, y, YShapePlot::DiscCoverage(r, dx, dy));
            for (int64_t dx = std::max<int64_t>(0, clip.x1 - xr), end = std::min(n, clip.x2 - xr); dx <= end;
                 ++dx)
                YShapePlot::Plot<Mode>(colour, bitmap, xr + dx, y, YShapePlot::DiscCoverage(r, dx, dy));
        };
        // A corner row: its outermost pixel graded, the rest up to the band at full coverage.
        const auto cornerRow = [&](int64_t y, int64_t dy) {
            const int64_t h = HalfWidth(r, dy);
            const uint32_t c = YShapePlot::DiscCoverage(r, h, dy);
            YShapePlot::PlotClipped<Mode>(clip, colour, bitmap, xl - h, y, c);
            YShapePlot::Run<Mode>(clip, colour, bitmap, y, xl - h + 1, xl - 1);
            YShapePlot::Run<Mode>(clip, colour, bitmap, y, xr, xr + h - 1);
            YShapePlot::PlotClipped<Mode>(clip, colour, bitmap, xr + h, y, c);
        };
        edgeRow(s.y1, -r);
        // Top corner rows y1 + 1 .. y1 + r - 1 and bottom ones y2 - r .. y2 - 1, those in the clip.
        for (int64_t y = std::max(s.y1 + 1, clip.y1), end = std::min(s.y1 + r - 1, clip.y2); y <= end; ++y)
            cornerRow(y, y - (s.y1 + r));
        for (int64_t y = std::max(s.y2 - r, clip.y1), end = std::min(s.y2 - 1, clip.y2); y <= end; ++y)
            cornerRow(y, y - (s.y2 - r));
        edgeRow(s.y2, r);
    }
};

constexpr auto kOutline = MakeModeTable<OutlineInstance>();
constexpr auto kFill = MakeModeTable<FillInstance>();

} // namespace RoundedShapes

void YDrawerToYBitmap::RoundRectangle(YRect r, int32_t corner, const uint32_t& colour, YMixingMode mode) {
    GuardBorder("YDrawerToYBitmap::RoundRectangle", [&] {
        if (!IsDrawingMode(mode) || !HasDrawablePixels(target)) return;
        const uint32_t copy = colour;
        RoundedShapes::kOutline[size_t(mode) - 1](*target, RoundedShapes::Ordered(r), corner, copy);
    });
}

void YDrawerToYBitmap::FillRoundRectangle(YRect r, int32_t corner, const uint32_t& colour, YMixingMode mode) {
    GuardBorder("YDrawerToYBitmap::FillRoundRectangle", [&] {
        if (!IsDrawingMode(mode) || !HasDrawablePixels(target)) return;
        const uint32_t copy = colour;
        RoundedShapes::kFill[size_t(mode) - 1](*target, RoundedShapes::Ordered(r), corner, copy);
    });
}
