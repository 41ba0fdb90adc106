/*
 * Turns amount into a gain t, the least a bin can get, weights the bins in two passes that
 * multiply into p but read energy from q, then rescales to the old peak.
 */
#include "dsp/YDeharmonize.h"

#include <algorithm>
#include <cstring>

void DeharmonizeSpectrum(float* p, int32_t count, double amount, float* q) noexcept {
    if (count <= 0 || !(amount > 1e-10)) return;
    const float peak = *std::max_element(p, p + count);
    if (!(peak > 1e-5f)) return;
    std::memcpy(q, p, size_t(count) * sizeof(float));
    // (1 - amount)^16 by four squarings.
    double keep = 1.0 - std::min(amount, 1.0);
    for (int32_t i = 0; i < 4; i++) keep *= keep;
    const float t = float(keep);
    for (int32_t harmonic = 2; harmonic <= 3; harmonic++) {
        int32_t i = 1;
        for (; harmonic * i <= count - 1; i++) {
            // Harmonic 3 and i = 4 sum q[10] to q[12]; the bin's gain is then w + t * (1 - w).
            float w = 0;
            for (int32_t j = harmonic * i - harmonic + 1; j <= harmonic * i; j++) w += q[j];
            p[i] = p[i] * w + t * (p[i] - p[i] * w);
        }
        p[0] *= t;
        // The multiples of these bins lie past the spectrum, so w counts as 0.
        for (; i < count; i++) p[i] *= t;
    }
    const float peak2 = *std::max_element(p, p + count);
    if (peak2 > 1e-20f) {
        const float scale = peak / peak2;
        for (int32_t i = 0; i < count; i++) p[i] *= scale;
    }
}
