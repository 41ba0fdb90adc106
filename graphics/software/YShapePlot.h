#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "graphics/YBitmap.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "graphics/software/YPixelBlend.h"
#include "kernels/VecPixelBlend.h"

// What the shape primitives of the software drawer (rounded rectangles,
// circles, polygons) share: the pixel write at a coverage, runs at full
// coverage (AlphaBlend through the vector kernel) and the clip test in 64
// bits.
// Shape geometry is computed in 64-bit integers so that far coordinates and
// huge radii can neither wrap nor reach outside the clip rectangle.
// Threads: the GUI thread that paints.
namespace YShapePlot {

// The clip rectangle widened to 64 bits.
struct Clip {
    int64_t x1, y1, x2, y2;
    explicit Clip(const YRect& r) noexcept : x1(r.x1), y1(r.y1), x2(r.x2), y2(r.y2) {}
    bool IsEmpty() const noexcept { return x2 < x1 || y2 < y1; }
    bool Contains(int64_t x, int64_t y) const noexcept { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
    bool HasRow(int64_t y) const noexcept { return y >= y1 && y <= y2; }
    bool HasColumn(int64_t x) const noexcept { return x >= x1 && x <= x2; }
};

// One pixel at a coverage: the mode's pixel plot, or for Copy the colour
// word with its alpha scaled by the coverage (the old pixel is not read).
template <int Mode>
inline void Plot(const uint32_t& colour, YBitmap& bitmap, int64_t x, int64_t y, uint32_t coverage) noexcept {
    if constexpr (Mode == 12)
        bitmap.At(int32_t(x), int32_t(y)) =
            (colour & 0x00FFFFFFu) | YPixelBlend::EffectiveAlpha(colour >> 24, coverage) << 24;
    else
        YDrawerToYBitmap::PlotPixel<Mode>(colour, bitmap, int32_t(x), int32_t(y), int32_t(coverage));
}

// Plot behind the clip test.
template <int Mode>
inline void PlotClipped(const Clip& clip, const uint32_t& colour, YBitmap& bitmap, int64_t x, int64_t y,
                        uint32_t coverage) noexcept {
    if (clip.Contains(x, y)) Plot<Mode>(colour, bitmap, x, y, coverage);
}

// Pixels x1..x2 of row y at full coverage, cut to the clip first. At
// coverage 255 the effective alpha is the colour's own, so every mode is
// its blend with that alpha (Copy stores the colour word itself).
template <int Mode>
inline void Run(const Clip& clip, const uint32_t& colour, YBitmap& bitmap, int64_t y, int64_t x1,
                int64_t x2) noexcept {
    if (!clip.HasRow(y)) return;
    x1 = std::max(x1, clip.x1);
    x2 = std::min(x2, clip.x2);
    if (x1 > x2) return;
    uint32_t* row = &bitmap.At(0, int32_t(y));
    if constexpr (Mode == 1) {
        VecAlphaBlendFill(row + x1, 0, int32_t(x2 - x1 + 1), 1, colour);
    } else if constexpr (Mode >= 7 && Mode <= 11) {
        // The colour's hue, saturation and value once per run.
        const uint32_t a = colour >> 24;
        if (a == 0) return;
        const YPixelBlend::HSV source = YPixelBlend::ToHSV(colour);
        for (int64_t x = x1; x <= x2; ++x)
            YPixelBlend::MixColour(row[x], YPixelBlend::Recolour<Mode>(row[x], source), a);
    } else {
        const uint32_t s = colour, a = colour >> 24;
        for (int64_t x = x1; x <= x2; ++x) YPixelBlend::Blend<Mode>(row[x], s, a);
    }
}

// Rows y1..y2 of columns x1..x2 at full coverage, cut to the clip.
template <int Mode>
inline void Block(const Clip& clip, const uint32_t& colour, YBitmap& bitmap, int64_t x1, int64_t y1,
                  int64_t x2, int64_t y2) noexcept {
    y1 = std::max(y1, clip.y1);
    y2 = std::min(y2, clip.y2);
    if constexpr (Mode == 1) {
        x1 = std::max(x1, clip.x1);
        x2 = std::min(x2, clip.x2);
        if (x1 <= x2 && y1 <= y2)
            VecAlphaBlendFill(&bitmap.At(int32_t(x1), int32_t(y1)), bitmap.GetWidth(), int32_t(x2 - x1 + 1),
                              int32_t(y2 - y1 + 1), colour);
    } else {
        for (int64_t y = y1; y <= y2; ++y) Run<Mode>(clip, colour, bitmap, y, x1, x2);
    }
}

// Column x, rows y1..y2 at full coverage, cut to the clip.
template <int Mode>
inline void Column(const Clip& clip, const uint32_t& colour, YBitmap& bitmap, int64_t x, int64_t y1,
                   int64_t y2) noexcept {
    if (!clip.HasColumn(x)) return;
    const uint32_t s = colour, a = colour >> 24;
    for (int64_t y = std::max(y1, clip.y1), end = std::min(y2, clip.y2); y <= end; ++y)
        YPixelBlend::Blend<Mode>(bitmap.At(int32_t(x), int32_t(y)), s, a);
}

// The anti-aliased coverage of a pixel at offset (dx, dy) from the centre of
// a disc of radius r: 255 within r, falling to 0 at r + 1, in single
// precision and rounded to nearest, ties to even. Offsets up to 2^31 in
// magnitude: the sum of squares is unsigned.
inline uint32_t DiscCoverage(int64_t r, int64_t dx, int64_t dy) noexcept {
    const uint64_t ux = uint64_t(dx < 0 ? -dx : dx), uy = uint64_t(dy < 0 ? -dy : dy);
    const float d = std::sqrt(float(ux * ux + uy * uy));
    const float t = std::max(std::min(float(r) - d + 1.0f, 1.0f), 0.0f);
    return uint32_t(std::nearbyint(t * 255.0f));
}

} // namespace YShapePlot
