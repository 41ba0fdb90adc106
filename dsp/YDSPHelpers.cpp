#include "dsp/YDSPHelpers.h"

#include <algorithm>
#include <cmath>

#include "core/YException.h"

namespace {

[[noreturn]] void ThrowDivisionByZero() {
    ThrowYException("Complex division by zero.");
}

} // namespace

YComplex& ComplexDivide(YComplex& a, const YComplex& b) {
    const double p = b.re, q = b.im;
    if (std::fabs(p) <= std::fabs(q)) {
        if (q == 0.0 || std::isnan(q)) ThrowDivisionByZero();
        const double r = p / q;
        const double den = p * r + q;
        if (den == 0.0) ThrowDivisionByZero();
        const double inverse = 1.0 / den;
        const YComplex result{(a.re * r + a.im) * inverse, (a.im * r - a.re) * inverse};
        a = result;
    } else {
        if (std::isnan(p) || std::isnan(q)) ThrowDivisionByZero();
        const double r = q / p;
        const double den = q * r + p;
        if (den == 0.0) ThrowDivisionByZero();
        const YComplex result{(a.im * r + a.re) / den, (a.im - a.re * r) / den};
        a = result;
    }
    return a;
}

double ComputeCubicSegment(const YCurvePoint& p0, double s0, const YCurvePoint& p1, double s1,
                           YCubicCoefficients& out) {
    const double x0 = p0.x;
    const double dx = p1.x - p0.x, dy = p1.y - p0.y;
    const double d = (3.0 * dy - (2.0 * s0 + s1) * dx) / (dx * dx);
    const double c = (dy - (d * dx * dx + s0 * dx)) / (dx * dx * dx);
    out.c3 = c;
    out.c2 = d - 3.0 * c * x0;
    out.c1 = 3.0 * c * x0 * x0 - 2.0 * d * x0 + s0;
    out.c0 = d * x0 * x0 + p0.y - (c * x0 * x0 + s0) * x0;
    return x0;
}

void ComputeQuadraticSegment(YQuadraticSegment& segment, const YCurvePoint& p0, const YCurvePoint& p1,
                             const YCurvePoint& p2) {
    const double ay = p0.y - 2.0 * p1.y + p2.y;
    const double by = 2.0 * (p1.y - p0.y);
    const double gx = p0.x - 2.0 * p1.x + p2.x;
    if (std::fabs(gx) >= 1e-10) {
        segment.a = ay;
        segment.b = by;
        segment.c = p0.y;
        segment.mode = 0;
        segment.solve[0] = (p0.x - p1.x) / gx;
        segment.solve[1] = p1.x * p1.x - p2.x * p0.x;
        segment.solve[2] = gx;
        segment.solve[3] = 1.0 / gx;
        return;
    }
    const double f = 1.0 / (p2.x - p0.x);
    const double x0 = p0.x;
    segment.a = f * f * ay;
    segment.b = f * by - 2.0 * x0 * f * f * ay;
    segment.c = p0.y + ay * f * f * x0 * x0 - f * by * x0;
    segment.mode = 1;
    std::fill(std::begin(segment.solve), std::end(segment.solve), 0.0);
}

void FitQuarticShape(YQuarticSegment& segment, YCurvePoint& p0, YCurvePoint& p1) {
    segment.xOffset = -p0.x;
    p1.x -= p0.x;
    p0.x = 0.0;
    const double w = 1.0 / std::max(p1.x - p0.x, 1e-5);
    const double h = p1.y - p0.y;
    double scale = h;
    for (int32_t i = 3; i >= 0; --i) {
        scale *= w;
        segment.k[i] *= scale;
    }
    segment.k[4] = segment.k[4] * h + p0.y;
}
