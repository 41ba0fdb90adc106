#include "dsp/YHarmonicsShaper.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

void YHarmonicsShaper::Process(float* block, int32_t n) const noexcept {
    if (n <= 0) return;
    int32_t highestOrder = 0;
    for (int32_t k = 5; k >= 1 && highestOrder == 0; k--)
        if (std::fabs(harmonicLevels[size_t(k - 1)]) > kActiveLevel) highestOrder = k;
    if (highestOrder == 0) {
        std::memset(block, 0, size_t(n) * sizeof(float));
        return;
    }
    for (int32_t start = 0; start < n; start += kChunk)
        ProcessChunk(block + start, std::min(kChunk, n - start), highestOrder);
}

void YHarmonicsShaper::ProcessChunk(float* block, int32_t n, int32_t highestOrder) const noexcept {
    if (highestOrder == 1) {
        const float gain = float(drive * harmonicLevels[0]);
        for (int32_t i = 0; i < n; i++) {
            const float y = block[i] * gain;
            block[i] = std::isfinite(y) ? y : 0.0f;
        }
        return;
    }
    // Plain loops over the chunk; the compiler vectorises each of them.
    float out[kChunk], x[kChunk], older[kChunk], newer[kChunk];
    const float d = float(drive), fundamental = float(harmonicLevels[0]), second = float(harmonicLevels[1]);
    for (int32_t i = 0; i < n; i++) {
        float v = d * block[i];
        v = std::isfinite(v) ? v : 0.0f;
        // The fundamental takes the driven signal unclipped.
        out[i] = fundamental * v;
        x[i] = std::clamp(v, -1.0f, 1.0f);
    }
    // T2 + 1 = 2x^2 enters at order 2; the recursion goes on with T2.
    for (int32_t i = 0; i < n; i++) {
        const float t2 = 2.0f * x[i] * x[i];
        out[i] += second * t2;
        newer[i] = t2 - 1.0f;
    }
    std::memcpy(older, x, size_t(n) * sizeof(float));
    float* previous = older; // T(k-2)
    float* current = newer;  // T(k-1)
    for (int32_t k = 3; k <= highestOrder; k++) {
        // T(k) = 2x T(k-1) - T(k-2) overwrites T(k-2).
        for (int32_t i = 0; i < n; i++) previous[i] = 2.0f * x[i] * current[i] - previous[i];
        std::swap(previous, current);
        const float level = float(harmonicLevels[size_t(k - 1)]);
        // T4 enters as T4 - 1: no offset at zero input.
        const float offset = k == 4 ? 1.0f : 0.0f;
        for (int32_t i = 0; i < n; i++) out[i] += level * (current[i] - offset);
    }
    for (int32_t i = 0; i < n; i++) block[i] = std::isfinite(out[i]) ? out[i] : 0.0f;
}
