#include "graphics/software/YBilinearRows.h"

#include <algorithm>
#include <immintrin.h>

namespace {

// The weight as GetPixelBilinear rounds it: to nearest even in the current
// rounding mode, low 8 bits.
uint32_t Weight(float fraction) noexcept {
    return uint32_t(_mm_cvtss_si64(_mm_set_ss(255.0f * fraction))) & 255;
}

// GetPixelBilinear's mix, (b x w + a x (255 - w)) >> 8 per channel with a
// exactly at w = 0 and b at 255, as one formula: (a x wa + b x wb) >> 8
// with wa = 256, wb = 0 and wa = 0, wb = 256 at the ends. No 16-bit sum
// overflows (at most 255 x 256).
struct Weights {
    uint16_t a, b;
};
Weights WeightsOf(uint32_t w) noexcept {
    return w == 0 ? Weights{256, 0} : w == 255 ? Weights{0, 256} : Weights{uint16_t(255 - w), uint16_t(w)};
}

// Byte by byte over whole rows, a loop the compiler widens to 16-bit lanes.
void MixRows(uint32_t* out, const uint32_t* top, const uint32_t* bottom, int32_t count, uint16_t wa,
             uint16_t wb) noexcept {
    const uint8_t* __restrict a = reinterpret_cast<const uint8_t*>(top);
    const uint8_t* __restrict b = reinterpret_cast<const uint8_t*>(bottom);
    uint8_t* __restrict o = reinterpret_cast<uint8_t*>(out);
    for (int32_t i = 0; i < count * 4; ++i) o[i] = uint8_t(uint16_t(a[i] * wa + b[i] * wb) >> 8);
}

// The same with a weight pair per byte.
void MixColumns(uint32_t* out, const uint32_t* left, const uint32_t* right, const uint16_t* __restrict wa,
                const uint16_t* __restrict wb, int32_t count) noexcept {
    const uint8_t* __restrict a = reinterpret_cast<const uint8_t*>(left);
    const uint8_t* __restrict b = reinterpret_cast<const uint8_t*>(right);
    uint8_t* __restrict o = reinterpret_cast<uint8_t*>(out);
    for (int32_t i = 0; i < count * 4; ++i) o[i] = uint8_t(uint16_t(a[i] * wa[i] + b[i] * wb[i]) >> 8);
}

} // namespace

YBilinearRows::YBilinearRows(const YBitmap& source, int32_t first, int32_t count, float step,
                             float start) noexcept
    : source(source), count(std::clamp(count, 0, kColumns)) {
    const float lastX = float(source.GetWidth() - 1);
    const int32_t lastPair = source.GetWidth() - 2;
    for (int32_t k = 0; k < this->count; ++k) {
        float x = float(first + k) * step + start;
        x = x >= 0 ? std::min(x, lastX) : 0;
        const int32_t ix = std::min(int32_t(x), lastPair);
        columns[k] = ix;
        const Weights w = WeightsOf(Weight(x - float(ix)));
        std::fill_n(leftWeights + 4 * k, 4, w.a);
        std::fill_n(rightWeights + 4 * k, 4, w.b);
    }
}

const uint32_t* YBilinearRows::Across(int32_t sourceRow) noexcept {
    for (int32_t slot = 0; slot < 2; ++slot)
        if (acrossRow[slot] == sourceRow) {
            lastUsed = slot;
            return across[slot];
        }
    // The other slot holds the row mixed just before, which the caller may
    // still read.
    const int32_t slot = 1 - lastUsed;
    const uint32_t* line = &source.At(0, sourceRow);
    for (int32_t k = 0; k < count; ++k) {
        left[k] = line[columns[k]];
        right[k] = line[columns[k] + 1];
    }
    MixColumns(across[slot], left, right, leftWeights, rightWeights, count);
    acrossRow[slot] = sourceRow;
    lastUsed = slot;
    return across[slot];
}

const uint32_t* YBilinearRows::Row(float y) noexcept {
    const int32_t height = source.GetHeight();
    y = y >= 0 ? std::min(y, float(height - 1)) : 0;
    const int32_t iy = std::min(int32_t(y), height - 2);
    const uint32_t w = Weight(y - float(iy));
    if (w == 0) return Across(iy);
    if (w == 255) return Across(iy + 1);
    const uint32_t* top = Across(iy);
    const uint32_t* bottom = Across(iy + 1);
    const Weights pair = WeightsOf(w);
    MixRows(mixed, top, bottom, count, pair.a, pair.b);
    return mixed;
}
