// The circles of the software drawer: the anti-aliased one-pixel outline
// and the anti-aliased disc, each one algorithm built for every mode. The
// geometry is the drawing rules' single-precision one; centres, offsets and
// radius products are 64-bit, so huge radii neither wrap nor walk pixels
// outside the clip rectangle.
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
namespace CircleShapes {

using YShapePlot::Clip;

// True when the square of radius r about (cx, cy) misses the clip.
bool Misses(const Clip& clip, int64_t cx, int64_t cy, int64_t r) noexcept {
    return clip.x2 < cx - r || cx + r < clip.x1 || clip.y2 < cy - r || cy + r < clip.y1;
}

template <int Mode> struct OutlineInstance {
    static void Run(YBitmap& bitmap, YPoint centre, int64_t r, const uint32_t& colour) {
        const Clip clip(bitmap.GetClipRect());
        const int64_t cx = centre.x, cy = centre.y;
        if (clip.IsEmpty() || Misses(clip, cx, cy, r)) return;
        const auto plot = [&](int64_t x, int64_t y, uint32_t c) {
            YShapePlot::Plot<Mode>(colour, bitmap, x, y, c);
        };
        // Radius 0 puts its four axis points on the centre, as the rules say.
        const std::pair<int64_t, int64_t> axis[] = {{cx, cy + r}, {cx, cy - r}, {cx + r, cy}, {cx - r, cy}};
        for (const auto& [x, y] : axis)
            if (clip.Contains(x, y)) plot(x, y, 255);
        if (r >= 1) YArcWalk::Walk(r, cx, cx, cy, cy, clip, true, plot);
    }
};

// The half chord of row dy at its pixel edge nearer the centre, to the
// nearest pixel: the square in double, the root in single precision. Only
// far beyond 32-bit squares can |dy| round past r and the square go negative.
int64_t HalfChord(int64_t r, int64_t dy) noexcept {
    const double t = double(float(dy < 0 ? -dy : dy)) - 0.5;
    return int64_t(std::sqrt(std::max(float(double(r * r) - t * t), 0.0f)) + 0.5f);
}

template <int Mode> struct FillInstance {
    static void Run(YBitmap& bitmap, YPoint centre, int64_t r, const uint32_t& colour) {
        const Clip clip(bitmap.GetClipRect());
        const int64_t cx = centre.x, cy = centre.y;
        if (r <= 0 || clip.IsEmpty() || Misses(clip, cx, cy, r)) return;
        const int64_t left = clip.x1 - cx, right = clip.x2 - cx;
        for (int64_t dy = std::max(-r, clip.y1 - cy), bottom = std::min(r, clip.y2 - cy); dy <= bottom;
             ++dy) {
            const int64_t o = HalfChord(r, dy);
            const int64_t a = std::max(-o, left), b = std::min(o, right);
            if (a > b) continue;
            const int64_t y = cy + dy;
            // The top and bottom rows grade every pixel; the others only their
            // two ends, whether or not the clip cuts the row, so that a clipped
            // disc shows the same pixels as the whole one.
            if (dy == -r || dy == r) {
                for (int64_t dx = a; dx <= b; ++dx)
                    YShapePlot::Plot<Mode>(colour, bitmap, cx + dx, y, YShapePlot::DiscCoverage(r, dx, dy));
                continue;
            }
            if (a == -o)
                YShapePlot::Plot<Mode>(colour, bitmap, cx + a, y, YShapePlot::DiscCoverage(r, a, dy));
            YShapePlot::Run<Mode>(clip, colour, bitmap, y, cx + std::max(a, -o + 1), cx + std::min(b, o - 1));
            if (b == o) YShapePlot::Plot<Mode>(colour, bitmap, cx + b, y, YShapePlot::DiscCoverage(r, b, dy));
        }
    }
};

constexpr auto kOutline = MakeModeTable<OutlineInstance>();
constexpr auto kFill = MakeModeTable<FillInstance>();

// A negative radius draws the circle of its magnitude.
int64_t Magnitude(int32_t radius) noexcept {
    return radius < 0 ? -int64_t(radius) : int64_t(radius);
}

} // namespace CircleShapes

void YDrawerToYBitmap::Circle(YPoint centre, int32_t radius, const uint32_t& colour, YMixingMode mode) {
    GuardBorder("YDrawerToYBitmap::Circle", [&] {
        if (!IsDrawingMode(mode) || !HasDrawablePixels(target)) return;
        const uint32_t copy = colour;
        CircleShapes::kOutline[size_t(mode) - 1](*target, centre, CircleShapes::Magnitude(radius), copy);
    });
}

void YDrawerToYBitmap::FillCircle(YPoint centre, int32_t radius, const uint32_t& colour, YMixingMode mode) {
    GuardBorder("YDrawerToYBitmap::FillCircle", [&] {
        if (!IsDrawingMode(mode) || !HasDrawablePixels(target)) return;
        const uint32_t copy = colour;
        CircleShapes::kFill[size_t(mode) - 1](*target, centre, radius, copy);
    });
}
