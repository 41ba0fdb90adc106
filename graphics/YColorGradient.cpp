/*
 * Computes colours between neighbouring palette entries and scales the alpha of gradient colours
 * in place.
 */
#include "graphics/YColorGradient.h"

#include <algorithm>
#include <cmath>

namespace {

// The product is cut, not rounded: 255 at 0.5 gives 127. Negative and non-finite products give 0.
uint32_t ScaledAlpha(uint32_t colour, float factor) noexcept {
    const float alpha = float(colour >> 24) * factor;
    const uint32_t a = std::isfinite(alpha) ? uint32_t(std::clamp(alpha, 0.0f, 255.0f)) : 0;
    return (colour & 0x00FFFFFFu) | a << 24;
}

} // namespace

void YTwoColorGradient::ScaleAlpha(float factor) {
    first = ScaledAlpha(first, factor);
    second = ScaledAlpha(second, factor);
}

uint32_t YPaletteGradient::GetColorAt(float position) const {
    const float scaled = std::isfinite(position) ? std::clamp(position * 9.0f, 0.0f, 8.0f) : 0.0f;
    // Stops one short of the last entry so that k + 1 exists.
    const int32_t k = std::min(int32_t(scaled), kEntries - 2);
    const int32_t e = int32_t(std::lround((scaled - float(k)) * 255.0f));
    const uint32_t from = entries[size_t(k)], to = entries[size_t(k + 1)];
    // The ends return early because the mix divides by 256 with weights summing to 255, which
    // would turn 255 into 254.
    if (e <= 0) return from;
    if (e >= 255) return to;
    uint32_t result = 0;
    for (int32_t shift = 0; shift < 32; shift += 8) {
        const uint32_t a = (from >> shift) & 0xFF, b = (to >> shift) & 0xFF;
        result |= ((b * uint32_t(e) + a * uint32_t(255 - e)) >> 8) << shift;
    }
    return result;
}

void YPaletteGradient::ScaleAlpha(float factor) {
    for (uint32_t& entry : entries) entry = ScaledAlpha(entry, factor);
    base = ScaledAlpha(base, factor);
}
