#pragma once
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "kernels/VecFloatArray.h"

// The sample steps that a multiband module's split and mix share.
// Threads: any; the audio thread calls them inside the block.
namespace YBandSignal {

// dst = src times the gain ramp g0 + i d, a constant gain, or a copy.
inline void GainRamp(const float* src, float* dst, int32_t n, float g0, float d) noexcept {
    if (!src || !dst) return;
    if (std::fabs(d) >= 1e-10f) {
        for (int32_t i = 0; i < n; ++i) dst[i] = src[i] * (g0 + float(i) * d);
    } else if (std::fabs(g0 - 1.0f) >= 1e-10f) {
        for (int32_t i = 0; i < n; ++i) dst[i] = src[i] * g0;
    } else if (src != dst) {
        std::memcpy(dst, src, size_t(n) * sizeof(float));
    }
}

// Zeroes samples that are not finite, so that one bad block latches nothing
// in a band plug-in or the sum.
inline void Sanitize(float* x, int32_t n) noexcept {
    if (VecAllAbsWithin(x, n, FLT_MAX)) return;
    for (int32_t i = 0; i < n; ++i)
        if (!std::isfinite(x[i])) x[i] = 0.0f;
}

} // namespace YBandSignal
