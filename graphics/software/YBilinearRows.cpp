#include "graphics/software/YBilinearRows.h"

#include <algorithm>
#include <immintrin.h>

#include "kernels/VecPixelBlend.h"

namespace {

// The weight as GetPixelBilinear rounds it: to nearest even in the current
// rounding mode, low 8 bits.
uint32_t Weight(float fraction) noexcept {
    return uint32_t(_mm_cvtss_si64(_mm_set_ss(255.0f * fraction))) & 255;
}

// GetPixelBilinear's mix, (a x wa + b x wb) >> 8 per channel with the
// weights summing to 256 (wb = w x 256 / 255 rounded), as the kernels' one
// formula: wa = 256, wb = 0 and wa = 0, wb = 256 at the ends.
struct Weights {
    uint16_t a, b;
};
Weights WeightsOf(uint32_t w) noexcept {
    const uint32_t b = (w * 256 + 127) / 255;
    return Weights{uint16_t(256 - b), uint16_t(b)};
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
        weights[k] = w.a | uint32_t(w.b) << 16;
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
    VecMixPixelPairs(across[slot], &source.At(0, sourceRow), columns, weights, count);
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
    VecMixPixelRows(mixed, top, bottom, count, pair.a, pair.b);
    return mixed;
}
