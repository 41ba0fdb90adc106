/*
 * Turns the positions into a pair of weights per band and applies them to one band per call. When
 * SetBands keeps the count, it saves the old weights and flags the bands; the next non-empty
 * ProcessBand call of a flagged band ramps over its block and clears that flag, so bands finish
 * their ramps independently. Before the first SetBands, and after Reset, no band index is valid
 * and the output is silent.
 */
#include "plugin/multiband/YStereoSplitter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kernels/VecFloatArray.h"

namespace {

// One channel times a gain that moves by step per sample: a ramp, a constant
// multiply, a copy or nothing at unity.
void ApplyGain(const float* source, float* destination, int32_t n, double gain, double step) noexcept {
    if (step != 0.0) {
        VecMultiplyRamp(destination, source, n, gain, step);
    } else if (std::fabs(gain - 1.0) >= 1e-10) {
        const float k = float(gain);
        for (int32_t i = 0; i < n; ++i) destination[i] = source[i] * k;
    } else if (destination != source) {
        // Reached only at unity gain: in place there is nothing to do, and memmove permits buffers
        // that overlap.
        std::memmove(destination, source, sizeof(float) * std::size_t(n));
    }
}

} // namespace

void YStereoSplitter::Reserve(int32_t bands) {
    const std::size_t n = std::size_t(std::max(bands, int32_t(1)));
    changed.reserve(n);
    weightsA.reserve(n);
    weightsB.reserve(n);
    previousA.reserve(n);
    previousB.reserve(n);
}

void YStereoSplitter::Reset() noexcept {
    bandCount = 0;
    std::fill(changed.begin(), changed.end(), uint8_t(0));
}

void YStereoSplitter::SetBands(int32_t n, const double* positions, bool newMidSide) {
    n = std::max(n, int32_t(0));
    const std::size_t size = std::size_t(n);
    changed.resize(size, 0);
    weightsA.resize(size, 0.0);
    weightsB.resize(size, 0.0);
    previousA.resize(size, 0.0);
    previousB.resize(size, 0.0);
    if (n == bandCount) {
        std::fill(changed.begin(), changed.end(), uint8_t(1));
        previousA = weightsA;
        previousB = weightsB;
    }
    bandCount = n;
    midSide = newMidSide;
    if (n < 1) return;
    // Positions 0.25 and 0.75 give A = 1, 0.75, 0.25 and B = 0.25, 0.75, 1. Each sums to 2, so
    // panorama halves them; the fixed end weights of 1 keep both sums above zero.
    weightsA[0] = 1.0;
    for (int32_t j = 0; j <= n - 2; ++j) {
        weightsA[std::size_t(j) + 1] = 1.0 - positions[j];
        weightsB[std::size_t(j)] = positions[j];
    }
    weightsB[size - 1] = 1.0;
    double sumA = 0.0, sumB = 0.0;
    for (std::size_t k = 0; k < size; ++k) {
        sumA += weightsA[k];
        sumB += weightsB[k];
    }
    const double v = midSide ? 0.5 : 1.0;
    for (std::size_t k = 0; k < size; ++k) {
        weightsA[k] *= v / sumA;
        weightsB[k] *= v / sumB;
    }
}

void YStereoSplitter::ProcessBand(int32_t band, const float* leftIn, const float* rightIn, float* leftOut,
                                  float* rightOut, int32_t count) noexcept {
    if (count <= 0) return;
    if (band < 0 || band >= bandCount) {
        std::memset(leftOut, 0, sizeof(float) * std::size_t(count));
        std::memset(rightOut, 0, sizeof(float) * std::size_t(count));
        return;
    }
    const std::size_t k = std::size_t(band);
    double a = weightsA[k], b = weightsB[k], stepA = 0.0, stepB = 0.0;
    if (changed[k]) {
        changed[k] = 0;
        stepA = (weightsA[k] - previousA[k]) / count;
        stepB = (weightsB[k] - previousB[k]) / count;
        // Starting one step in makes the last sample land on the new weight: from 0.2 to 0.6 over
        // 4 samples gives 0.3, 0.4, 0.5, 0.6.
        a = previousA[k] + stepA;
        b = previousB[k] + stepB;
    }
    if (midSide) {
        for (int32_t i = 0; i < count; ++i) {
            // Both inputs are read before either output is written, which is what makes in-place
            // use work.
            const double l = leftIn[i], r = rightIn[i];
            const double m = (a + stepA * i) * (l + r);
            const double d = (b + stepB * i) * (l - r);
            leftOut[i] = float(m + d);
            rightOut[i] = float(m - d);
        }
    } else {
        ApplyGain(leftIn, leftOut, count, a, stepA);
        ApplyGain(rightIn, rightOut, count, b, stepB);
    }
}
