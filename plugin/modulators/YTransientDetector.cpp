/*
 * Measures how fast a level changes from sample to sample. Each input enters one running sum; the
 * root of that window's mean enters a second, and the ratio of the second sum to its previous
 * value becomes the output. Rings, positions and sums live in the windows and carry over between
 * calls, so a signal may be split into blocks of any size. Setup must come first, or the output is
 * all zeros.
 */
#include "plugin/modulators/YTransientDetector.h"

#include <algorithm>
#include <cmath>

namespace {

// The ceiling of the detector's output for a window time w (seconds).
double CeilingFor(double w) noexcept {
    return 0.010402976880000026 +
           w * (-0.354776623542 +
                w * (9.19609538838 +
                     w * (-139.423931897 + w * (1110.73858786 + w * (-4340.17949486 + w * 6571.60321045)))));
}

constexpr float kLargestInput = 1e10f;

} // namespace

void YTransientDetector::Setup(double rate, double time) {
    windowTime = time;
    sampleRate = rate;
    sensitivity = rate * 2.2675736961451248e-05;
    input.SetLength(std::max(windowTime, 0.01) * rate);
    contour.SetLength(windowTime * rate);
    ceiling = CeilingFor(windowTime);
    Reset();
}

void YTransientDetector::Reset() noexcept {
    input.Reset();
    contour.Reset();
    previousSum = 0;
}

void YTransientDetector::Process(const float* source, float* destination, int32_t n, bool enhanced) noexcept {
    Run<false>(source, destination, n, enhanced);
}

void YTransientDetector::ProcessAttack(const float* source, float* destination, int32_t n,
                                       bool enhanced) noexcept {
    Run<true>(source, destination, n, enhanced);
}

template <bool AttackOnly>
void YTransientDetector::Run(const float* source, float* destination, int32_t n, bool enhanced) noexcept {
    if (n <= 0) return;
    // Before the first set-up the windows have no ring.
    if (input.GetLength() < 1 || contour.GetLength() < 1) {
        std::fill(destination, destination + n, 0.0f);
        return;
    }
    float* ring1 = input.Ring();
    float* ring2 = contour.Ring();
    const int32_t na = input.GetLength();
    const int32_t nb = contour.GetLength();
    const double inverseA = input.GetInverseLength();
    const double inverseB = contour.GetInverseLength();
    // References, so that advancing them updates the windows themselves.
    int32_t& p1 = input.Position();
    int32_t& p2 = contour.Position();
    double& s1 = input.Sum();
    double& s2 = contour.Sum();
    const double inverseCeiling = 1.0 / ceiling;
    for (int32_t i = 0; i < n; ++i) {
        float x = source[i];
        // Written as negated comparisons so that a NaN fails the test and becomes 0.
        if (!(x <= kLargestInput)) x = (x > 0) ? kLargestInput : 0.0f;
        if (!(x >= -kLargestInput)) x = -kLargestInput;
        s1 += double(x) - double(ring1[p1]);
        ring1[p1] = x;
        if (++p1 >= na) p1 = 0;
        // Negative input or rounding can push the sum below zero, which the root must not see.
        const float m = float(std::sqrt(std::max(inverseA * s1, 0.0)));
        s2 = double(m) + (previousSum - double(ring2[p2]));
        ring2[p2] = m;
        if (++p2 >= nb) p2 = 0;
        // The floors keep silence from dividing by zero: both sides become 1e-8, the ratio 1 and
        // the output 0.
        const double u = std::max(s2 * inverseB, 1e-8) / std::max(previousSum * inverseB, 1e-8);
        double d = 0;
        // Taking 1 / u for falls makes halving count as much as doubling: both give 1 before
        // scaling.
        if constexpr (AttackOnly)
            d = u > 1 ? (u - 1) * sensitivity : 0.0;
        else
            d = ((u > 1 ? u : 1 / u) - 1) * sensitivity;
        double out = std::min(d, ceiling) * inverseCeiling;
        if (enhanced) out *= x;
        destination[i] = float(out);
        previousSum = s2;
    }
    // Rounding can leave the running sums drifting; a sum gone non-finite starts over.
    if (!std::isfinite(s1) || !std::isfinite(s2)) Reset();
}
