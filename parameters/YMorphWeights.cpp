/*
 * Turns a position in the unit square into one weight per morph point. Both public functions place
 * points through PointPosition, so the positions handed out are the ones the distance weights are
 * measured from; the four-point case needs no distances and multiplies the edge fractions
 * directly.
 */
#include "parameters/YMorphWeights.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

void PointPosition(int32_t count, int32_t i, double& x, double& y) noexcept {
    if (count == 4) {
        x = double(i & 1);
        y = double(i >> 1);
        return;
    }
    // Three points start at -90 degrees and step by -120, which gives (0.5, 0), about (0.067,
    // 0.75) and about (0.933, 0.75).
    const double step = (count == 3 ? -2.0 : 2.0) * std::numbers::pi / count;
    const double start = count == 3 ? -std::numbers::pi / 2 : 0.0;
    const double angle = start + i * step;
    x = (std::cos(angle) + 1) / 2;
    y = (std::sin(angle) + 1) / 2;
}

// d^a with the usual exponents exact.
double Power(double d, double a) noexcept {
    constexpr double kNear = 1e-10;
    if (std::fabs(a - 1) < kNear) return d;
    if (std::fabs(a - 2) < kNear) return d * d;
    if (std::fabs(a - 3) < kNear) return d * d * d;
    if (std::fabs(a - 4) < kNear) return (d * d) * (d * d);
    if (std::fabs(a - 0.5) < kNear) return std::sqrt(d);
    return std::pow(d, a);
}

} // namespace

void ComputeMorphPointPositions(int32_t count, double* positions) noexcept {
    for (int32_t i = 0; i < count; ++i) PointPosition(count, i, positions[2 * i], positions[2 * i + 1]);
}

void ComputeMorphWeights(int32_t count, double x, double y, double* weights, double* positions,
                         double exponent) noexcept {
    if (count <= 0) return;
    if (positions) ComputeMorphPointPositions(count, positions);
    if (count == 4) {
        weights[0] = (1 - y) * (1 - x);
        weights[1] = (1 - y) * x;
        weights[2] = (1 - x) * y;
        weights[3] = x * y;
        return;
    }
    double sum = 0;
    for (int32_t i = 0; i < count; ++i) {
        double px, py;
        PointPosition(count, i, px, py);
        // With a positive exponent the floor keeps a position exactly on a point finite: its
        // inverse is 1e10, so after scaling that point takes nearly the whole weight.
        const double inverse = 1 / std::max(Power(std::hypot(x - px, y - py), exponent), 1e-10);
        weights[i] = inverse;
        sum += inverse;
    }
    const double scale = 1 / std::max(sum, 1e-10);
    for (int32_t i = 0; i < count; ++i) weights[i] *= scale;
}
