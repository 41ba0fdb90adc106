/*
 * Reads bitmap pixels at fractional positions and builds stretched, rotated, halved and resized
 * copies from them. A stretch cuts each axis to the clip and to the source, then walks the
 * remaining destination pixels, maps each back to a source position and stores one sample with its
 * alpha scaled; what was there is replaced, not blended. Resizing creates the target and runs such
 * a stretch over all of it, unless the sizes allow a plain copy or a halving. Resample and
 * RotateClockwise build a temporary whose storage then replaces their own. Masks take the same
 * path with single bytes.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <immintrin.h>

#include "graphics/YAlphaMask.h"
#include "graphics/YBitmap.h"

namespace {

// Low 8 bits of the weight, rounded to nearest even: the conversion rounds
// by the current mode, which painting leaves at its default, as nearbyint
// does (without the library call).
uint32_t Weight(float fraction) noexcept {
    // 0.5 gives 127.5 and so 128. A fraction outside 0 to 1 wraps instead of saturating (-0.5
    // gives -128, again 128), so callers must hold positions inside the bitmap.
    return uint32_t(_mm_cvtss_si64(_mm_set_ss(255.0f * fraction))) & 255;
}

// Each byte (b x wb + a x (256 - wb)) >> 8 with wb = w x 256 / 255 rounded:
// the two weights sum to 256, so a flat colour keeps its value (255 - w
// would darken it a step at each mix). Two bytes a multiply: no product of
// one byte reaches the next 16-bit field.
uint32_t MixSamples(uint32_t a, uint32_t b, uint32_t w) noexcept {
    // Both shortcuts match the formula, which gives wb = 256 for 255 and wb = 0 for 0; they only
    // save the multiplications.
    if (w == 255) return b;
    if (w == 0) return a;
    // For w = 128 this is 32895 / 255 = 129, leaving 127 for a.
    const uint32_t wb = (w * 256 + 127) / 255, wa = 256 - wb;
    // A field holds at most 255 x 256 = 0xFF00, so the sum cannot carry into its neighbour; the
    // mask after the shift drops the upper field's fraction bits, which land above the lower byte.
    const uint32_t low = (((b & 0x00FF00FFu) * wb + (a & 0x00FF00FFu) * wa) >> 8) & 0x00FF00FFu;
    const uint32_t high =
        ((((b >> 8) & 0x00FF00FFu) * wb + ((a >> 8) & 0x00FF00FFu) * wa) >> 8) & 0x00FF00FFu;
    return low | high << 8;
}

// Truncation toward zero; values outside the int32 range count as negative.
int32_t Truncated(float v) noexcept {
    // The range test comes first because converting an unrepresentable float is undefined; NaN
    // fails it too and gives -1. Small negatives such as -0.5 give 0.
    return v >= -2147483648.0f && v < 2147483648.0f ? int32_t(v) : -1;
}

// Truncation toward zero, held within +-2^62 (NaN gives 0).
int64_t Truncated64(float v) noexcept {
    // 2^62 is exact as a float and leaves room to add or subtract any int32 coordinate in int64
    // without overflow.
    constexpr float kLimit = 4611686018427387904.0f;
    return v >= -kLimit && v <= kLimit ? int64_t(v) : v < 0 ? -int64_t(kLimit) : v > 0 ? int64_t(kLimit) : 0;
}

// Holds a filtered value to a byte and drops the fraction: 254.9 gives 254.
uint32_t Clamped(float q) noexcept {
    return q <= 0 ? 0 : q >= 255 ? 255 : uint32_t(q);
}

// Adding 1 to the alpha makes opacity 255 neutral: alpha 128 gives 129 x 255 >> 8 = 128, and 255
// stays 255. Opacity 0 clears the alpha but keeps the colour bits.
uint32_t ScaledAlpha(uint32_t sample, uint32_t opacity) noexcept {
    return (sample & 0x00FFFFFFu) | ((((sample >> 24) + 1) * opacity) >> 8) << 24;
}

} // namespace

// Mixes the two upper and the two lower neighbours by fx, then both results by fy. x and y must
// lie within 0 and the last column or row: the cell index is held in range here, but the weights
// are not.
uint32_t& YBitmap::GetPixelBilinear(uint32_t& out, float x, float y) const noexcept {
    int32_t ix = Truncated(x), iy = Truncated(y);
    // The cell starts at width - 2 at most, so ix + 1 exists. At x = width - 1 the fraction is
    // then 1, the weight 255, and the last pixel comes back unmixed.
    if (ix < 0)
        ix = 0;
    else if (width >= 2 && ix > width - 2)
        ix = width - 2;
    if (iy < 0)
        iy = 0;
    else if (height >= 2 && iy > height - 2)
        iy = height - 2;
    const uint32_t fx = Weight(x - float(ix)), fy = Weight(y - float(iy));
    const uint32_t top = width >= 2 ? MixSamples(At(ix, iy), At(ix + 1, iy), fx) : At(ix, iy);
    // With a single row, a y in range is 0, so fy is 0 and this value has no effect.
    uint32_t bottom = At(ix, iy);
    if (height >= 2)
        bottom = width >= 2 ? MixSamples(At(ix, iy + 1), At(ix + 1, iy + 1), fx) : At(ix, iy + 1);
    out = MixSamples(top, bottom, fy);
    return out;
}

// Does the work of GetPixelBilinear for count pixels of one row, with the row pointers and fy
// found once. Unlike there, positions outside the bitmap are allowed: they are held to the edge,
// and NaN counts as 0.
void YBitmap::GetRowBilinear(uint32_t* out, int32_t first, int32_t count, float step, float start,
                             float y) const noexcept {
    const float lastX = float(width - 1);
    y = y >= 0 ? std::min(y, float(height - 1)) : 0;
    const int32_t iy = height >= 2 ? std::min(int32_t(y), height - 2) : 0;
    const uint32_t fy = Weight(y - float(iy));
    const uint32_t* top = &At(0, iy);
    // Relies on rows following each other without padding.
    const uint32_t* bottom = height >= 2 ? top + width : top;
    for (int32_t k = 0; k < count; ++k) {
        // Computed from the index rather than by adding step, so rounding errors do not pile up
        // and a row split into several calls gets the same positions.
        float x = float(first + k) * step + start;
        x = x >= 0 ? std::min(x, lastX) : 0;
        if (width < 2) {
            out[k] = MixSamples(top[0], bottom[0], fy);
            continue;
        }
        const int32_t ix = std::min(int32_t(x), width - 2);
        const uint32_t fx = Weight(x - float(ix));
        out[k] =
            MixSamples(MixSamples(top[ix], top[ix + 1], fx), MixSamples(bottom[ix], bottom[ix + 1], fx), fy);
    }
}

// Runs a Catmull-Rom curve through four pixels in each of four rows, then through the four
// results, one byte channel at a time. The curve passes through the middle pixels: t = 0 gives
// p[1] and t = 1 gives p[2].
uint32_t& YBitmap::GetPixelBicubic(uint32_t& out, float x, float y) const noexcept {
    const int32_t ix = Truncated(x), iy = Truncated(y);
    int32_t columns[4], rows[4];
    for (int k = 0; k < 4; ++k) {
        // Clamping repeats the border pixel where the 4 x 4 neighbourhood reaches past an edge.
        columns[k] = std::clamp(ix - 1 + k, 0, width - 1);
        rows[k] = std::clamp(iy - 1 + k, 0, height - 1);
    }
    const float t = std::clamp(x - float(ix), 0.0f, 1.0f), s = std::clamp(y - float(iy), 0.0f, 1.0f);
    out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        float rowValues[4];
        for (int k = 0; k < 4; ++k) {
            float p[4];
            for (int c = 0; c < 4; ++c) p[c] = float((At(columns[c], rows[k]) >> shift) & 255);
            const float q =
                (((2 * p[2] + p[0]) + 0.5f * ((-5 * p[1] - p[3]) + ((p[3] - p[0]) + 3 * (p[1] - p[2])) * t)) *
                     t +
                 0.5f * (p[2] - p[0])) *
                    t +
                p[1];
            // The curve can overshoot: 0, 255, 255, 0 at t = 0.5 gives about 287, which would
            // spill into the next channel when shifted.
            rowValues[k] = float(Clamped(q));
        }
        const float* p = rowValues;
        // The same curve as for the rows, with s in place of t.
        const float q =
            (((2 * p[2] + p[0]) + 0.5f * ((-5 * p[1] - p[3]) + ((3 * (p[1] - p[2]) - p[0]) + p[3]) * s)) * s +
             0.5f * (p[2] - p[0])) *
                s +
            p[1];
        out |= Clamped(q) << shift;
    }
    return out;
}

// Cuts one axis, both ends inclusive, to the clip and the source, and sets step, the source
// distance per destination pixel. For d 0..100, s 0..50 and clip 10..60, step is 0.5, d becomes
// 10..60 and s1 becomes 5. Afterwards s1 is the source position of d1. On false, d1 and d2 are
// unchanged, but s1, s2 and step may not be.
bool YBitmap::FitStretchAxis(int32_t& d1, int32_t& d2, float& s1, float& s2, float& step, int32_t clip1,
                             int32_t clip2, int32_t size) noexcept {
    if (d2 < d1 || s1 > s2) return false;
    step = d1 == d2 ? 0 : (s2 - s1) / float(int64_t(d2) - d1);
    const float inverse = step == 0 ? 0 : 1 / step;
    // 64 bits, because the source cuts can move an end far beyond int32 before the test for an
    // empty range.
    int64_t first = d1, last = d2;
    if (first < clip1) {
        s1 += float(clip1 - first) * step;
        first = clip1;
    }
    // A start before the source skips the pixels that would read there: s1 = -4 with step 0.5
    // moves first on by 8. The negated test also catches NaN.
    if (!(s1 >= 0)) {
        first -= Truncated64(s1 * inverse);
        s1 = 0;
    }
    if (last > clip2) {
        s2 -= float(last - clip2) * step;
        last = clip2;
    }
    // Stops at the last source pixel: with size 10, s1 = 0 and step 0.5, last is at most first +
    // 18.
    if (s2 >= float(size)) last = std::min(last, first + Truncated64((float(size - 1) - s1) * inverse));
    if (last < first) return false;
    // Both ends now lie within clip1..clip2, so narrowing loses nothing.
    d1 = int32_t(first);
    d2 = int32_t(last);
    return true;
}

// Only the alpha of colour is used, as opacity. On return r holds the cut rectangle; its x range
// may already be cut when the vertical fit fails and nothing is drawn. Quality 0 takes the nearest
// pixel, 1 is bilinear, 2 bicubic.
void YBitmap::StretchCopy(YRect& r, const YBitmap& source, float sx1, float sy1, float sx2, float sy2,
                          const uint32_t* colour, int32_t quality) noexcept {
    if (!pixels || !source.pixels || quality < 0 || quality > 2) return;
    float stepX = 0, stepY = 0;
    if (!FitStretchAxis(r.x1, r.x2, sx1, sx2, stepX, clip.x1, clip.x2, source.width) ||
        !FitStretchAxis(r.y1, r.y2, sy1, sy2, stepY, clip.y1, clip.y2, source.height))
        return;
    const uint32_t opacity = *colour >> 24;
    // A source one pixel wide or high has no pair to interpolate between.
    const bool nearest = quality == 0 || source.width < 2 || source.height < 2;
    // The cut leaves positions from 0 to the last pixel, up to rounding.
    const float lastX = float(source.width - 1), lastY = float(source.height - 1);
    for (int32_t y = r.y1; y <= r.y2; ++y)
        for (int32_t x = r.x1; x <= r.x2; ++x) {
            const float px = float(x - r.x1) * stepX + sx1, py = float(y - r.y1) * stepY + sy1;
            uint32_t sample;
            if (nearest) {
                const int32_t nx = std::clamp(Truncated(std::nearbyint(px)), 0, source.width - 1);
                const int32_t ny = std::clamp(Truncated(std::nearbyint(py)), 0, source.height - 1);
                sample = source.At(nx, ny);
            } else if (quality == 1) {
                source.GetPixelBilinear(sample, std::min(px, lastX), std::min(py, lastY));
            } else {
                source.GetPixelBicubic(sample, std::min(px, lastX), std::min(py, lastY));
            }
            At(x, y) = ScaledAlpha(sample, opacity);
        }
}

// Goes over the destination and turns each position back into the source around the centre of the
// source rectangle. With y pointing down, a quarter turn reads qx = cx - v, so the source's right
// side appears at the top: positive angles turn the picture anticlockwise. Pixels that map outside
// the source rectangle stay as they were.
void YBitmap::RotatedCopy(YRect& r, const YBitmap& source, float sx1, float sy1, float sx2, float sy2,
                          float angle, const uint32_t* colour) noexcept {
    if (!pixels || !source.pixels) return;
    const float sn = std::sin(angle), cs = std::cos(angle);
    // Scale and offsets refer to the whole rectangle; taking them from the clipped r would shift
    // and stretch the picture.
    const YRect passed = r;
    if (ClipRect(r)) return;
    const float cx = (sx1 + sx2) * 0.5f, cy = (sy1 + sy2) * 0.5f;
    const float scaleX = (sx2 - sx1) * (1 / float(int64_t(passed.x2) - passed.x1));
    const float scaleY = (sy2 - sy1) * (1 / float(int64_t(passed.y2) - passed.y1));
    const uint32_t opacity = *colour >> 24;
    for (int32_t y = r.y1; y <= r.y2; ++y)
        for (int32_t x = r.x1; x <= r.x2; ++x) {
            const float u = float(int64_t(x) - passed.x1) * scaleX + (sx1 - cx);
            const float v = float(int64_t(y) - passed.y1) * scaleY + (sy1 - cy);
            const float qx = u * cs + cx - v * sn, qy = v * cs + (u * sn + cy);
            // Also false for a rectangle one pixel wide or high (no number).
            if (!(qx >= sx1 && qx <= sx2 && qy >= sy1 && qy <= sy2)) continue;
            uint32_t sample;
            // The source rectangle may reach beyond the bitmap; there the edge pixels repeat.
            source.GetPixelBilinear(sample, std::clamp(qx, 0.0f, float(source.width - 1)),
                                    std::clamp(qy, 0.0f, float(source.height - 1)));
            At(x, y) = ScaledAlpha(sample, opacity);
        }
}

// Moves the storage over without copying pixels and leaves other empty, so that only one bitmap
// owns it. other must be a different bitmap, since Free comes first.
void YBitmap::TakeOver(YBitmap& other) noexcept {
    Free();
    indexed = other.indexed;
    pixels = other.pixels;
    block = other.block;
    indexData = other.indexData;
    texture = other.texture;
    SetSizeAndWholeClip(other.width, other.height);
    other.pixels = nullptr;
    other.block = nullptr;
    other.indexData = nullptr;
    other.texture = nullptr;
    other.indexed = false;
    other.width = other.height = 0;
    other.clip = YRect{};
    SetChanged();
}

// The order of cases matters: an exact half, rounded down (101 to 50), goes to HalveFrom whatever
// the quality, and an indexed source is expanded in a copy because StretchCopy works on full
// colour pixels.
void YBitmap::ResampleFrom(const YBitmap& source, int32_t newWidth, int32_t newHeight, int32_t quality) {
    if (newWidth == source.width && newHeight == source.height) {
        if (&source != this) {
            Free();
            CopyFrom(source);
        }
    } else if (newWidth == source.width / 2 && newHeight == source.height / 2) {
        HalveFrom(source);
    } else if (source.indexed) {
        YBitmap expanded(source);
        expanded.ExpandIndexed();
        ResampleFrom(expanded, newWidth, newHeight, quality);
    } else {
        Create(newWidth, newHeight);
        YRect r{0, 0, width - 1, height - 1};
        const uint32_t opaque = 0xFFFFFFFFu;
        // Corners map to corners: 100 to 199 pixels gives a step of 99 / 198 = 0.5. A growing
        // width raises quality 0 to bilinear; the height is not considered. The opaque colour
        // keeps the alpha as sampled.
        StretchCopy(r, source, 0, 0, float(source.width - 1), float(source.height - 1), &opaque,
                    newWidth > source.width && quality < 2 ? 1 : quality);
    }
    SetChanged();
}

// The result is built apart, so this bitmap stays intact as the source until TakeOver.
void YBitmap::Resample(int32_t newWidth, int32_t newHeight, int32_t quality) {
    if (newWidth == width && newHeight == height) return;
    YBitmap temporary;
    temporary.ResampleFrom(*this, newWidth, newHeight, quality);
    TakeOver(temporary);
}

// Makes one pixel from each 2 x 2 block; an odd last column or row is dropped.
void YBitmap::HalveFrom(const YBitmap& source) {
    const int32_t w = source.width / 2, h = source.height / 2;
    if (&source == this) {
        YBitmap copy(source);
        HalveFrom(copy);
        return;
    }
    if (source.indexed) {
        CreateIndexed(w, h);
        if (block) {
            std::memcpy(block, source.block, 1024);
            // Indices cannot be averaged like colours, so the upper left one of each block stands
            // for it.
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    indexData[size_t(y) * size_t(w) + size_t(x)] =
                        source.indexData[size_t(2 * y) * size_t(source.width) + size_t(2 * x)];
        }
    } else {
        Create(w, h);
        for (int32_t y = 0; y < h && pixels; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const uint32_t p[4] = {source.At(2 * x, 2 * y), source.At(2 * x + 1, 2 * y),
                                       source.At(2 * x, 2 * y + 1), source.At(2 * x + 1, 2 * y + 1)};
                uint32_t alphaSum = 0;
                bool opaque = true;
                for (uint32_t word : p) {
                    alphaSum += word >> 24;
                    opaque = opaque && word >> 24 == 255;
                }
                uint32_t out = (alphaSum >> 2) << 24;
                // Without any alpha there is no weight to divide by; the first pixel's colour is
                // kept.
                if (alphaSum == 0) {
                    out = p[0] & 0x00FFFFFFu;
                } else {
                    for (int shift = 0; shift < 24; shift += 8) {
                        uint32_t sum = 0;
                        // Weighting by alpha keeps clear pixels from tinting the result: one
                        // opaque red pixel among three clear ones gives red 255 with alpha 63. For
                        // four opaque pixels a plain mean gives the same value without a division.
                        for (uint32_t word : p) sum += ((word >> shift) & 255) * (opaque ? 1 : word >> 24);
                        out |= (opaque ? sum >> 2 : sum / alphaSum) << shift;
                    }
                }
                At(x, y) = out;
            }
    }
    SetChanged();
}

// The new row y is the old column y read from the bottom up: in a 3 x 2 bitmap the old (0, 1) goes
// to (0, 0) and the old (0, 0) to (1, 0).
void YBitmap::RotateClockwise() {
    if (!HasPixels()) return;
    YBitmap turned;
    if (indexed) {
        turned.CreateIndexed(height, width);
        std::memcpy(turned.block, block, 1024);
        for (int32_t y = 0; y < width; ++y)
            for (int32_t x = 0; x < height; ++x)
                turned.indexData[size_t(y) * size_t(height) + size_t(x)] =
                    indexData[size_t(height - 1 - x) * size_t(width) + size_t(y)];
    } else {
        turned.Create(height, width);
        for (int32_t y = 0; y < width; ++y)
            for (int32_t x = 0; x < height; ++x) turned.At(x, y) = At(y, height - 1 - x);
    }
    TakeOver(turned);
}

// --- alpha masks ---

void YAlphaMask::StretchCopy(YRect d, const YAlphaMask& source, float x0, float y0, float x1, float y1,
                             uint8_t value, int32_t quality) noexcept {
    if (d.IsEmpty() || x0 > x1 || y0 > y1 || !bytes || !source.bytes || quality < 0 || quality > 2) return;
    const float tx = d.x1 == d.x2 ? 0 : (x1 - x0) / float(d.x2 - d.x1);
    const float ty = d.y1 == d.y2 ? 0 : (y1 - y0) / float(d.y2 - d.y1);
    const float ix = tx == 0 ? 0 : 1 / tx, iy = ty == 0 ? 0 : 1 / ty;
    if (d.x1 < clip.x1) {
        x0 += float(clip.x1 - d.x1) * tx;
        d.x1 = clip.x1;
    }
    if (d.y1 < clip.y1) {
        y0 += float(clip.y1 - d.y1) * ty;
        d.y1 = clip.y1;
    }
    if (d.x2 > clip.x2) {
        x1 -= float(d.x2 - clip.x2) * tx;
        d.x2 = clip.x2;
    }
    if (d.y2 > clip.y2) {
        y1 -= float(d.y2 - clip.y2) * ty;
        d.y2 = clip.y2;
    }
    if (!(x0 >= 0)) {
        d.x1 += Truncated(-x0 * ix);
        x0 = 0;
    }
    if (!(y0 >= 0)) {
        d.y1 += Truncated(-y0 * iy);
        y0 = 0;
    }
    if (float(source.width) <= x1) d.x2 = d.x1 + Truncated((float(source.width - 1) - x0) * ix);
    if (float(source.height) <= y1) d.y2 = d.y1 + Truncated((float(source.height - 1) - y0) * iy);
    if (d.IsEmpty()) return;
    const uint32_t v = value;
    const bool nearest = quality == 0 || source.width <= 1 || source.height <= 1;
    for (int32_t y = d.y1; y <= d.y2; ++y)
        for (int32_t x = d.x1; x <= d.x2; ++x) {
            const float fx = float(x - d.x1) * tx + x0, fy = float(y - d.y1) * ty + y0;
            uint32_t s;
            if (nearest) {
                s = source.At(std::clamp(Truncated(std::nearbyint(fx)), 0, source.width - 1),
                              std::clamp(Truncated(std::nearbyint(fy)), 0, source.height - 1));
            } else {
                // Held to width - 2 so that sx + 1 exists; at the last column wx becomes 1.
                const int32_t sx = std::clamp(Truncated(fx), 0, source.width - 2);
                const int32_t sy = std::clamp(Truncated(fy), 0, source.height - 2);
                const float wx = fx - float(sx), wy = fy - float(sy);
                // Each row's mix is cut to a whole number before the vertical one: 10 and 13 at
                // 0.5 give 11.
                const float top =
                    std::trunc(float(source.At(sx, sy)) * (1 - wx) + float(source.At(sx + 1, sy)) * wx);
                const float bottom = std::trunc(float(source.At(sx, sy + 1)) * (1 - wx) +
                                                float(source.At(sx + 1, sy + 1)) * wx);
                s = uint32_t(std::clamp(std::trunc(top + (bottom - top) * wy), 0.0f, 255.0f));
            }
            // s + 1 makes 255 neutral on either side: s = 255 gives value, and value 255 gives s.
            At(x, y) = uint8_t((v * (s + 1)) >> 8);
        }
}

// Unlike the bitmap version, it has no special case for halving.
void YAlphaMask::ResampleFrom(const YAlphaMask& source, int32_t newWidth, int32_t newHeight,
                              int32_t quality) {
    if (newWidth == source.width && newHeight == source.height) {
        if (&source != this) {
            Create(source.width, source.height);
            if (bytes) std::memcpy(bytes.get(), source.bytes.get(), size_t(GetPixelCount()));
        }
    } else {
        Create(newWidth, newHeight);
        StretchCopy(YRect{0, 0, width - 1, height - 1}, source, 0, 0, float(source.width - 1),
                    float(source.height - 1), 255, newWidth > source.width && quality < 2 ? 1 : quality);
    }
    SetChanged();
}

void YAlphaMask::Resample(int32_t newWidth, int32_t newHeight, int32_t quality) {
    if (newWidth == width && newHeight == height) return;
    YAlphaMask temporary;
    temporary.ResampleFrom(*this, newWidth, newHeight, quality);
    Free();
    bytes = std::move(temporary.bytes);
    // Only the bytes were moved out, so the temporary still knows its size.
    SetSizeAndWholeClip(temporary.width, temporary.height);
    SetChanged();
}
