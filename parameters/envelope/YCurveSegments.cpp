/*
 * Computes polynomial coefficients for three kinds of curve segment, leaving evaluation to the
 * caller. The cubic and the linear-x quadratic are worked out relative to the first point and then
 * expanded into plain powers of x. The quartic instead shifts its points so that the span starts
 * at 0.
 */
#include "parameters/envelope/YCurveSegments.h"

#include <algorithm>
#include <cmath>

// The operations run in the order the envelope's stored curves were always
// evaluated in, so that a curve keeps its values to the last bit.

double ComputeCubicSegment(const YCurvePoint& p0, double s0, const YCurvePoint& p1, double s1,
                           YCubicCoefficients& out) noexcept {
    const double x0 = p0.x;
    const double dx = p1.x - p0.x;
    // In t = x - x0 the cubic is c t^3 + d t^2 + s0 t + p0.y. The two x must differ, because dx is
    // a divisor.
    const double d = (3 * (p1.y - p0.y) - (2 * s0 + s1) * dx) / (dx * dx);
    const double c = (p1.y - p0.y - (dx * dx * d + dx * s0)) / (dx * dx * dx);
    out.c3 = c;
    out.c2 = d - 3 * c * x0;
    out.c1 = 3 * c * x0 * x0 - 2 * d * x0 + s0;
    out.c0 = d * x0 * x0 + p0.y - (x0 * x0 * c + s0) * x0;
    return x0;
}

void ComputeQuadraticSegment(YQuadraticSegment& segment, const YCurvePoint& p0, const YCurvePoint& p1,
                             const YCurvePoint& p2) noexcept {
    const double ay = p0.y - 2 * p1.y + p2.y;
    const double by = 2 * (p1.y - p0.y);
    const double gx = p0.x - 2 * p1.x + p2.x;
    if (std::fabs(gx) >= 1e-10) {
        segment.a = ay;
        segment.b = by;
        segment.c = p0.y;
        segment.mode = 0;
        segment.solve[0] = (p0.x - p1.x) / gx;
        // The square root in the solution for t is taken of solve[1] + gx * x.
        segment.solve[1] = p1.x * p1.x - p0.x * p2.x;
        segment.solve[2] = gx;
        segment.solve[3] = 1 / gx;
        return;
    }
    // Here t = f * (x - x0). Points (0,0), (1,1), (2,0) give a = -0.5, b = 1, c = 0, so y is 0.5
    // at x = 1.
    const double f = 1 / (p2.x - p0.x);
    const double x0 = p0.x;
    segment.a = f * f * ay;
    segment.b = f * by - 2 * segment.a * x0;
    segment.c = p0.y + segment.a * x0 * x0 - f * by * x0;
    segment.mode = 1;
    std::fill(std::begin(segment.solve), std::end(segment.solve), 0.0);
}

void FitQuarticShape(YQuarticSegment& segment, YCurvePoint& p0, YCurvePoint& p1) noexcept {
    segment.xOffset = -p0.x;
    p1.x -= p0.x;
    p0.x = 0;
    const double w = 1 / std::max(p1.x - p0.x, 1e-5);
    const double h = p1.y - p0.y;
    double* k = segment.k;
    // Each power of u brings one factor w, and h scales the height. For q(u) = u from (2,1) to
    // (4,3), w = 0.5 and h = 2, giving y = x + 1 in shifted x.
    k[0] = k[0] * w * w * w * w * h;
    k[1] = k[1] * w * w * w * h;
    k[2] = k[2] * w * w * h;
    k[3] = k[3] * w * h;
    k[4] = k[4] * h + p0.y;
}
