// The scaled image primitives and their per-mode kernels: the stretch in
// both directions, the stretch along one axis with the other repeated, the
// turned picture and the stretch cut to a sector (a knob's value arc).
// Every sample reaches the pixel through the mode's formula with the
// effective alpha ((sample alpha + 1) x opacity) >> 8.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/YException.h"
#include "graphics/software/YBilinearRows.h"
#include "graphics/software/YDrawerModes.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "kernels/VecPixelBlend.h"

namespace {

using YPixelBlend::Blend;
using YPixelBlend::EffectiveAlpha;

// Integer part toward zero, held inside 0..last (NaN gives 0).
int32_t Index(float v, int32_t last) noexcept {
    return v >= 0 ? (v < float(last) ? int32_t(v) : last) : 0;
}

// The nearest pixel, halves to even, held inside the bitmap.
int32_t NearestIndex(float v, int32_t last) noexcept {
    return Index(std::nearbyint(v), last);
}

// Positions are held inside the bitmap, so that rounding at the ends of a
// cut never reads past it.
uint32_t Bilinear(const YBitmap& source, float x, float y) noexcept {
    uint32_t sample;
    return source.GetPixelBilinear(sample, std::clamp(x, 0.0f, float(source.GetWidth() - 1)),
                                   std::clamp(y, 0.0f, float(source.GetHeight() - 1)));
}

struct NearestSampler {
    uint32_t operator()(const YBitmap& s, float x, float y) const noexcept {
        return s.At(NearestIndex(x, s.GetWidth() - 1), NearestIndex(y, s.GetHeight() - 1));
    }
};
struct BicubicSampler {
    uint32_t operator()(const YBitmap& s, float x, float y) const noexcept {
        uint32_t sample;
        return s.GetPixelBicubic(sample, std::clamp(x, 0.0f, float(s.GetWidth() - 1)),
                                 std::clamp(y, 0.0f, float(s.GetHeight() - 1)));
    }
};

template <int Mode> inline void BlendSampleInto(uint32_t& pixel, uint32_t sample, uint32_t opacity) noexcept {
    Blend<Mode>(pixel, sample, EffectiveAlpha(sample >> 24, opacity));
}

// Both axes fitted; each position computed afresh from its offset.
template <int Mode, typename Sampler>
void StretchLoop(YBitmap& bitmap, const YRect& r, const YBitmap& source, float sx1, float sy1, float stepX,
                 float stepY, uint32_t opacity) noexcept {
    const Sampler sample;
    for (int32_t y = r.y1; y <= r.y2; ++y) {
        uint32_t* row = &bitmap.At(0, y);
        const float py = float(y - r.y1) * stepY + sy1;
        for (int32_t x = r.x1; x <= r.x2; ++x)
            BlendSampleInto<Mode>(row[x], sample(source, float(x - r.x1) * stepX + sx1, py), opacity);
    }
}

// Blends a run of samples; AlphaBlend and Copy through the kernels.
template <int Mode>
void BlendRow(uint32_t* row, const uint32_t* samples, int32_t count, uint32_t opacity) noexcept {
    if constexpr (Mode == 1) {
        VecAlphaBlendBlit(row, 0, samples, 0, count, 1, opacity);
    } else if constexpr (Mode == 12) {
        VecScaleAlphaCopy(row, samples, count, opacity);
    } else {
        for (int32_t k = 0; k < count; ++k) BlendSampleInto<Mode>(row[k], samples[k], opacity);
    }
}

// The one-axis stretch samples its rows a chunk at a time, then blends them.
constexpr int32_t kRowChunk = 256;

// The bilinear stretch: StretchLoop's positions, a strip of columns at a
// time, rows sampled by YBilinearRows.
template <int Mode>
void BilinearStretchLoop(YBitmap& bitmap, const YRect& r, const YBitmap& source, float sx1, float sy1,
                         float stepX, float stepY, uint32_t opacity) noexcept {
    for (int32_t x = r.x1; x <= r.x2; x += YBilinearRows::kColumns) {
        const int32_t count = std::min(YBilinearRows::kColumns, r.x2 - x + 1);
        YBilinearRows rows(source, x - r.x1, count, stepX, sx1);
        for (int32_t y = r.y1; y <= r.y2; ++y)
            BlendRow<Mode>(&bitmap.At(x, y), rows.Row(float(y - r.y1) * stepY + sy1), count, opacity);
    }
}

// Quality 0 nearest, 1 bilinear, 2 bicubic; a source under 2 pixels wide
// or high is always sampled nearest, and any other quality draws nothing.
template <int Mode>
void StretchInstance(YBitmap& bitmap, YRect r, const YBitmap& source, float sx1, float sy1, float sx2,
                     float sy2, const uint32_t& colour, int32_t quality) noexcept {
    const bool small = source.GetWidth() < 2 || source.GetHeight() < 2;
    if (!small && (quality < 0 || quality > 2)) return;
    const YRect& clip = bitmap.GetClipRect();
    float stepX = 0, stepY = 0;
    if (!YBitmap::FitStretchAxis(r.x1, r.x2, sx1, sx2, stepX, clip.x1, clip.x2, source.GetWidth()) ||
        !YBitmap::FitStretchAxis(r.y1, r.y2, sy1, sy2, stepY, clip.y1, clip.y2, source.GetHeight()))
        return;
    const uint32_t opacity = colour >> 24;
    if (small || quality == 0)
        StretchLoop<Mode, NearestSampler>(bitmap, r, source, sx1, sy1, stepX, stepY, opacity);
    else if (quality == 1)
        BilinearStretchLoop<Mode>(bitmap, r, source, sx1, sy1, stepX, stepY, opacity);
    else
        StretchLoop<Mode, BicubicSampler>(bitmap, r, source, sx1, sy1, stepX, stepY, opacity);
}

// Scales x and repeats the source rows, the pattern's phase counted from the
// destination's top as passed.
template <int Mode>
void StretchHInstance(YBitmap& bitmap, YRect r, const YBitmap& source, float sx1, int32_t sy1, float sx2,
                      int32_t sy2, const uint32_t& colour) noexcept {
    if (r.y2 < r.y1 || sy2 < sy1) return;
    const YRect& clip = bitmap.GetClipRect();
    const int32_t phaseTop = r.y1;
    float step = 0;
    if (!YBitmap::FitStretchAxis(r.x1, r.x2, sx1, sx2, step, clip.x1, clip.x2, source.GetWidth())) return;
    const int32_t top = std::max(r.y1, clip.y1), bottom = std::min(r.y2, clip.y2);
    const int32_t firstRow = std::max(sy1, 0), rows = std::min(sy2, source.GetHeight() - 1) - firstRow + 1;
    if (bottom < top || rows <= 0) return;
    const uint32_t opacity = colour >> 24;
    const bool nearest = source.GetWidth() < 2 || source.GetHeight() < 2;
    uint32_t samples[kRowChunk];
    for (int32_t y = top; y <= bottom; ++y) {
        uint32_t* row = &bitmap.At(0, y);
        const int32_t sourceRow = firstRow + int32_t((int64_t(y) - phaseTop) % rows);
        const uint32_t* line = &source.At(0, sourceRow);
        for (int32_t x = r.x1; x <= r.x2; x += kRowChunk) {
            const int32_t count = std::min(kRowChunk, r.x2 - x + 1);
            if (nearest) {
                for (int32_t k = 0; k < count; ++k)
                    samples[k] = line[NearestIndex(float(x - r.x1 + k) * step + sx1, source.GetWidth() - 1)];
            } else {
                source.GetRowBilinear(samples, x - r.x1, count, step, sx1, float(sourceRow));
            }
            BlendRow<Mode>(row + x, samples, count, opacity);
        }
    }
}

// Scales y and repeats the source columns, the phase counted from the
// destination's left edge as passed.
template <int Mode>
void StretchVInstance(YBitmap& bitmap, YRect r, const YBitmap& source, int32_t sx1, float sy1, int32_t sx2,
                      float sy2, const uint32_t& colour) noexcept {
    if (r.x2 < r.x1 || sx2 < sx1) return;
    const YRect& clip = bitmap.GetClipRect();
    const int32_t phaseLeft = r.x1;
    float step = 0;
    if (!YBitmap::FitStretchAxis(r.y1, r.y2, sy1, sy2, step, clip.y1, clip.y2, source.GetHeight())) return;
    const int32_t left = std::max(r.x1, clip.x1), right = std::min(r.x2, clip.x2);
    const int32_t firstColumn = std::max(sx1, 0),
                  columns = std::min(sx2, source.GetWidth() - 1) - firstColumn + 1;
    if (right < left || columns <= 0) return;
    const uint32_t opacity = colour >> 24;
    const bool nearest = source.GetWidth() < 2 || source.GetHeight() < 2;
    const int32_t startColumn = firstColumn + int32_t((int64_t(left) - phaseLeft) % columns);
    const int32_t lastColumn = firstColumn + columns - 1;
    for (int32_t y = r.y1; y <= r.y2; ++y) {
        uint32_t* row = &bitmap.At(0, y);
        const float py = float(y - r.y1) * step + sy1;
        const uint32_t* line = &source.At(0, NearestIndex(py, source.GetHeight() - 1));
        for (int32_t x = left, column = startColumn; x <= right; ++x) {
            const uint32_t sample = nearest ? line[column] : Bilinear(source, float(column), py);
            BlendSampleInto<Mode>(row[x], sample, opacity);
            column = column == lastColumn ? firstColumn : column + 1;
        }
    }
}

// The destination as passed maps onto the source rectangle, turned by the
// angle about the source centre; pixels whose source point falls outside
// the source rectangle stay as they are.
template <int Mode>
void RotatedInstance(YBitmap& bitmap, YRect r, const YBitmap& source, float sx1, float sy1, float sx2,
                     float sy2, float angle, const uint32_t& colour) noexcept {
    const float sn = std::sin(angle), cs = std::cos(angle);
    const YRect passed = r;
    if (bitmap.ClipRect(r)) return;
    const float cx = (sx1 + sx2) * 0.5f, cy = (sy1 + sy2) * 0.5f;
    // One pixel wide or high: infinite reciprocals make every position NaN.
    const float ix = 1 / float(int64_t(passed.x2) - passed.x1),
                iy = 1 / float(int64_t(passed.y2) - passed.y1);
    const float wx = sx2 - sx1, wy = sy2 - sy1, ox = sx1 - cx, oy = sy1 - cy;
    const uint32_t opacity = colour >> 24;
    for (int32_t y = r.y1; y <= r.y2; ++y) {
        uint32_t* row = &bitmap.At(0, y);
        const float v = (float(int64_t(y) - passed.y1) * wy) * iy + oy;
        for (int32_t x = r.x1; x <= r.x2; ++x) {
            const float u = (float(int64_t(x) - passed.x1) * wx) * ix + ox;
            const float qx = (u * cs + cx) - v * sn;
            if (!(qx >= sx1 && qx <= sx2)) continue;
            const float qy = v * cs + (u * sn + cy);
            if (!(qy >= sy1 && qy <= sy2)) continue;
            BlendSampleInto<Mode>(row[x], Bilinear(source, qx, qy), opacity);
        }
    }
}

// Directions about the centre of the destination as passed, from straight
// down and clockwise on the screen: left pi/2, up pi, right 3pi/2, straight
// down 2pi; the centre itself counts as right.
double ArcAngle(double dx, double dy) noexcept {
    const double phi = std::fabs(dx) < 1e-10 && std::fabs(dy) < 1e-10 ? 0 : std::atan2(dy, dx);
    const double t = phi + 4.71238898038469;
    return t > 6.283185307179586 ? phi - 1.5707963267948966 : t;
}

// The stretch mapping sampled nearest with truncation, kept to the sector.
template <int Mode>
void ArcInstance(YBitmap& bitmap, YRect r, const YBitmap& source, float sx1, float sy1, float sx2, float sy2,
                 double first, double second, const uint32_t& colour) noexcept {
    const YRect passed = r;
    const YRect& clip = bitmap.GetClipRect();
    float stepX = 0, stepY = 0;
    if (!YBitmap::FitStretchAxis(r.x1, r.x2, sx1, sx2, stepX, clip.x1, clip.x2, source.GetWidth()) ||
        !YBitmap::FitStretchAxis(r.y1, r.y2, sy1, sy2, stepY, clip.y1, clip.y2, source.GetHeight()))
        return;
    const double lo = second < first ? second : first, hi = first > second ? first : second;
    const double cx = (double(passed.x1) + passed.x2) * 0.5, cy = (double(passed.y1) + passed.y2) * 0.5;
    const uint32_t opacity = colour >> 24;
    const int32_t lastColumn = source.GetWidth() - 1;
    for (int32_t y = r.y1; y <= r.y2; ++y) {
        uint32_t* row = &bitmap.At(0, y);
        const double dy = y - cy;
        const uint32_t* line = &source.At(0, Index(float(y - r.y1) * stepY + sy1, source.GetHeight() - 1));
        for (int32_t x = r.x1; x <= r.x2; ++x) {
            const double t = ArcAngle(x - cx, dy);
            if (!(t >= lo && t <= hi)) continue;
            BlendSampleInto<Mode>(row[x], line[Index(float(x - r.x1) * stepX + sx1, lastColumn)], opacity);
        }
    }
}

template <int Mode> struct StretchEntry {
    static void Run(YBitmap& b, YRect r, const YBitmap& s, float x1, float y1, float x2, float y2,
                    const uint32_t& c, int32_t quality) noexcept {
        StretchInstance<Mode>(b, r, s, x1, y1, x2, y2, c, quality);
    }
};
template <int Mode> struct StretchHEntry {
    static void Run(YBitmap& b, YRect r, const YBitmap& s, float x1, int32_t y1, float x2, int32_t y2,
                    const uint32_t& c) noexcept {
        StretchHInstance<Mode>(b, r, s, x1, y1, x2, y2, c);
    }
};
template <int Mode> struct StretchVEntry {
    static void Run(YBitmap& b, YRect r, const YBitmap& s, int32_t x1, float y1, int32_t x2, float y2,
                    const uint32_t& c) noexcept {
        StretchVInstance<Mode>(b, r, s, x1, y1, x2, y2, c);
    }
};
template <int Mode> struct RotatedEntry {
    static void Run(YBitmap& b, YRect r, const YBitmap& s, float x1, float y1, float x2, float y2,
                    float angle, const uint32_t& c) noexcept {
        RotatedInstance<Mode>(b, r, s, x1, y1, x2, y2, angle, c);
    }
};
template <int Mode> struct ArcEntry {
    static void Run(YBitmap& b, YRect r, const YBitmap& s, float x1, float y1, float x2, float y2,
                    double first, double second, const uint32_t& c) noexcept {
        ArcInstance<Mode>(b, r, s, x1, y1, x2, y2, first, second, c);
    }
};

constexpr auto kStretch = MakeModeTable<StretchEntry>();
constexpr auto kStretchH = MakeModeTable<StretchHEntry>();
constexpr auto kStretchV = MakeModeTable<StretchVEntry>();
constexpr auto kRotated = MakeModeTable<RotatedEntry>();
constexpr auto kArc = MakeModeTable<ArcEntry>();

// A source the scaled blits can read: pixels, and a size that no step or
// repetition divides by zero.
bool IsReadable(const YBitmap* source) noexcept {
    return HasDrawablePixels(source) && source->GetWidth() > 0 && source->GetHeight() > 0;
}

} // namespace

void YDrawerToYBitmap::StretchBlt(YRect destination, const YBitmap* source, YRect s, uint8_t opacity,
                                  YMixingMode mode) {
    GuardBorder("YDrawerToYBitmap::StretchBlt", [&] {
        if (!IsReadable(source) || !IsDrawingMode(mode) || !HasDrawablePixels(target)) return;
        // Copy takes the mode table too: its instance writes what
        // YBitmap::StretchCopy writes, a row at a time.
        kStretch[size_t(mode) - 1](*target, destination, *source, float(s.x1), float(s.y1), float(s.x2),
                                   float(s.y2), ImageColour(opacity), 1);
    });
}

void YDrawerToYBitmap::StretchBltH(YRect destination, const YBitmap* source, YRect s, uint8_t opacity,
                                   YMixingMode mode) {
    GuardBorder("YDrawerToYBitmap::StretchBltH", [&] {
        if (!IsReadable(source) || !IsDrawingMode(mode) || !HasDrawablePixels(target)) return;
        kStretchH[size_t(mode) - 1](*target, destination, *source, float(s.x1), s.y1, float(s.x2), s.y2,
                                    ImageColour(opacity));
    });
}

void YDrawerToYBitmap::StretchBltV(YRect destination, const YBitmap* source, YRect s, uint8_t opacity,
                                   YMixingMode mode) {
    GuardBorder("YDrawerToYBitmap::StretchBltV", [&] {
        if (!IsReadable(source) || !IsDrawingMode(mode) || !HasDrawablePixels(target)) return;
        kStretchV[size_t(mode) - 1](*target, destination, *source, s.x1, float(s.y1), s.x2, float(s.y2),
                                    ImageColour(opacity));
    });
}

// The source rectangle is cut to the source bitmap first: the turned
// picture's samples and their bilinear neighbours then lie inside it.
void YDrawerToYBitmap::RotatedBlt(YRect destination, const YBitmap* source, YRect s, float angle,
                                  uint8_t opacity, YMixingMode mode) {
    GuardBorder("YDrawerToYBitmap::RotatedBlt", [&] {
        if (!IsReadable(source) || !IsDrawingMode(mode) || !HasDrawablePixels(target)) return;
        s = YRect{std::max(s.x1, 0), std::max(s.y1, 0), std::min(s.x2, source->GetWidth() - 1),
                  std::min(s.y2, source->GetHeight() - 1)};
        if (s.IsEmpty()) return;
        const uint32_t colour = ImageColour(opacity);
        YRect r = destination;
        if (mode == YMixingMode::Copy)
            target->RotatedCopy(r, *source, float(s.x1), float(s.y1), float(s.x2), float(s.y2), angle,
                                &colour);
        else
            kRotated[size_t(mode) - 1](*target, r, *source, float(s.x1), float(s.y1), float(s.x2),
                                       float(s.y2), angle, colour);
    });
}

void YDrawerToYBitmap::StretchBltArc(YRect destination, const YBitmap* source, YRect s, double firstAngle,
                                     double secondAngle, uint8_t opacity, YMixingMode mode) {
    GuardBorder("YDrawerToYBitmap::StretchBltArc", [&] {
        if (!IsReadable(source) || !IsDrawingMode(mode) || !HasDrawablePixels(target)) return;
        kArc[size_t(mode) - 1](*target, destination, *source, float(s.x1), float(s.y1), float(s.x2),
                               float(s.y2), firstAngle, secondAngle, ImageColour(opacity));
    });
}
