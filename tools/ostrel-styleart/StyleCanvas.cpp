/*
 * Builds vector artwork as coverage: shapes are scaled from design units and painted white or
 * black into one oversized bitmap, which is averaged down only on output. Every shape method ends
 * in FillUnits, directly or through Disc, Arc or RoundRect, so scaling and colour choice happen
 * there once. Calls paint in sequence, so an erase cuts only what was drawn before it. ToMask and
 * ToBitmap leave the fine bitmap unchanged, and the two file functions serialise finished masks
 * and bitmaps into bytes.
 */
#include <algorithm>
#include <cmath>

#include "StyleArt.h"
#include "core/YArray.h"
#include "graphics/software/YDrawerToYBitmap.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Coverage is white drawn over opaque black; erasing draws black.
constexpr uint32_t kOn = 0xFFFFFFFFu;
// Opaque on purpose: under alpha blending, a fill with zero alpha would leave the old coverage in
// place.
constexpr uint32_t kOff = 0xFF000000u;

} // namespace

// Scale maps design units to fine pixels: 26 pixels at supersample 8 with 26 units gives 8 fine
// pixels per unit, 13 pixels at 12 gives 6.
StyleCanvas::StyleCanvas(int32_t side, int32_t fineness, double units)
    : size(side), supersample(fineness), scale(double(side) * fineness / units) {
    fine.Create(side * fineness, side * fineness);
    const uint32_t black = kOff;
    fine.Fill(&black);
}

// Takes x, y pairs; an unpaired last value is ignored.
void StyleCanvas::FillUnits(const std::vector<double>& xy, bool erase) {
    YAlignedArray<YPointF, 32> points;
    for (size_t i = 0; i + 1 < xy.size(); i += 2) points.Add(YPointF{Unit(xy[i]), Unit(xy[i + 1])});
    YDrawerToYBitmap drawer(&fine);
    drawer.FillPolygonF(points, erase ? kOff : kOn, YMixingMode::AlphaBlend, YPoint{});
}

void StyleCanvas::Polygon(const std::vector<double>& xy, bool erase) {
    FillUnits(xy, erase);
}

void StyleCanvas::Disc(double x, double y, double radius, bool erase) {
    std::vector<double> xy;
    const int32_t steps = 96;
    for (int32_t i = 0; i < steps; ++i) {
        const double a = 2 * kPi * i / steps;
        xy.push_back(x + radius * std::cos(a));
        xy.push_back(y + radius * std::sin(a));
    }
    FillUnits(xy, erase);
}

void StyleCanvas::Ring(double x, double y, double radius, double width) {
    Arc(x, y, radius, 0, 360, width);
}

void StyleCanvas::Stroke(const std::vector<double>& xy, double width, bool closed, bool erase) {
    const size_t n = xy.size() / 2;
    const double h = width / 2;
    // An open line of n points has n - 1 segments; a closed one has n, the last wrapping to point
    // 0 through the modulo below.
    for (size_t i = 0; i + (closed ? 0 : 1) < n; ++i) {
        const size_t j = (i + 1) % n;
        const double x1 = xy[2 * i], y1 = xy[2 * i + 1], x2 = xy[2 * j], y2 = xy[2 * j + 1];
        const double length = std::hypot(x2 - x1, y2 - y1);
        // Coincident points would divide by zero; their discs are still drawn below.
        if (length > 1e-9) {
            // The segment's normal, scaled to half the width, offsets both ends to form a
            // rectangle.
            const double nx = -(y2 - y1) / length * h, ny = (x2 - x1) / length * h;
            FillUnits({x1 + nx, y1 + ny, x2 + nx, y2 + ny, x2 - nx, y2 - ny, x1 - nx, y1 - ny}, erase);
        }
    }
    for (size_t i = 0; i < n; ++i) Disc(xy[2 * i], xy[2 * i + 1], h, erase);
}

void StyleCanvas::Arc(double x, double y, double radius, double a0, double a1, double width, bool erase) {
    // A stroke wider than twice the radius clamps the inner edge to the centre instead of turning
    // it inside out.
    const double ro = radius + width / 2, ri = std::max(0.0, radius - width / 2);
    // About 4 degrees per quad and at least 8 quads: a sweep of 270 gives 67.
    const int32_t steps = std::max(8, int32_t(std::abs(a1 - a0) / 4));
    // One band of quads: a single polygon of a full ring would fill its hole.
    for (int32_t i = 0; i < steps; ++i) {
        const double b0 = (a0 + (a1 - a0) * i / steps) * kPi / 180,
                     b1 = (a0 + (a1 - a0) * (i + 1) / steps) * kPi / 180;
        // Sines are subtracted because y grows downwards while angles run counter-clockwise.
        FillUnits({x + ro * std::cos(b0), y - ro * std::sin(b0), x + ro * std::cos(b1), y - ro * std::sin(b1),
                   x + ri * std::cos(b1), y - ri * std::sin(b1), x + ri * std::cos(b0),
                   y - ri * std::sin(b0)},
                  erase);
    }
    // A full circle has no ends to round off.
    if (std::abs(a1 - a0) < 359.9) {
        for (const double a : {a0, a1})
            Disc(x + radius * std::cos(a * kPi / 180), y - radius * std::sin(a * kPi / 180), width / 2,
                 erase);
    }
}

void StyleCanvas::Rect(double x1, double y1, double x2, double y2, bool erase) {
    FillUnits({x1, y1, x2, y1, x2, y2, x1, y2}, erase);
}

void StyleCanvas::RoundRect(double x1, double y1, double x2, double y2, double r, bool erase) {
    std::vector<double> xy;
    // Centres run top right, top left, bottom left, bottom right, matching the quarter turns from
    // angle 0, so the outline never crosses itself.
    const double cx[4] = {x2 - r, x1 + r, x1 + r, x2 - r}, cy[4] = {y1 + r, y1 + r, y2 - r, y2 - r};
    for (int32_t corner = 0; corner < 4; ++corner)
        for (int32_t i = 0; i <= 12; ++i) {
            const double a = (corner * 90 + i * 7.5) * kPi / 180;
            xy.push_back(cx[corner] + r * std::cos(a));
            xy.push_back(cy[corner] - r * std::sin(a));
        }
    FillUnits(xy, erase);
}

void StyleCanvas::Frame(double x1, double y1, double x2, double y2, double r, double width) {
    const double h = width / 2;
    // Outer shape, then the inner one erased: only for frames drawn first.
    RoundRect(x1 - h, y1 - h, x2 + h, y2 + h, r + h);
    // The given rectangle is the middle of the line: edge 5 with width 2.2 is covered from 3.9 to
    // 6.1.
    RoundRect(x1 + h, y1 + h, x2 - h, y2 - h, std::max(0.0, r - h), true);
}

void StyleCanvas::ToMask(YAlphaMask& mask) const {
    mask.Create(size, size);
    const int32_t s = supersample;
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) {
            // Red alone suffices, as the canvas holds only greys. Adding half the sample count
            // rounds to nearest: at s = 8, 32 white samples sum to 8160, and (8160 + 32) / 64 =
            // 128.
            uint32_t sum = 0;
            for (int32_t v = 0; v < s; ++v)
                for (int32_t u = 0; u < s; ++u) sum += (fine.At(x * s + u, y * s + v) >> 16) & 0xFF;
            mask.At(x, y) = uint8_t((sum + uint32_t(s * s / 2)) / uint32_t(s * s));
        }
}

void StyleCanvas::ToBitmap(YBitmap& bitmap, uint32_t colour) const {
    YAlphaMask mask;
    ToMask(mask);
    bitmap.Create(size, size);
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) {
            // Only alpha carries the coverage; the colour channels stay unmultiplied, even where
            // alpha is 0.
            const uint32_t a = ((colour >> 24) * mask.At(x, y) + 127) / 255;
            bitmap.At(x, y) = (colour & 0x00FFFFFFu) | a << 24;
        }
}

std::vector<uint8_t> MaskFileBytes(const YAlphaMask& mask) {
    std::vector<uint8_t> bytes = {'M', 'A', 'S', 'K'};
    // Words are written low byte first whatever the host's byte order, so 26 becomes 1A 00 00 00.
    for (const int32_t word : {mask.GetWidth(), mask.GetHeight(), 0, 0})
        for (int32_t shift = 0; shift < 32; shift += 8) bytes.push_back(uint8_t(uint32_t(word) >> shift));
    for (int64_t i = 0; i < mask.GetPixelCount(); ++i) bytes.push_back(mask.GetBytes()[i]);
    return bytes;
}

std::vector<uint8_t> TGAFileBytes(const YBitmap& bitmap) {
    // The header holds each dimension in 16 bits, so neither may exceed 65535.
    const int32_t w = bitmap.GetWidth(), h = bitmap.GetHeight();
    // True-colour, 32 bits with 8 alpha bits, top-down.
    std::vector<uint8_t> bytes = {
        0,  0,   2, 0, 0, 0, 0, 0, 0, 0, 0, 0, uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8),
        32, 0x28};
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t p = bitmap.At(x, y);
            // Low byte first yields the blue, green, red, alpha order that TGA expects.
            bytes.push_back(uint8_t(p));
            bytes.push_back(uint8_t(p >> 8));
            bytes.push_back(uint8_t(p >> 16));
            bytes.push_back(uint8_t(p >> 24));
        }
    return bytes;
}
