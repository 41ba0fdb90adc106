#pragma once
#include <cstdint>

// The polynomial segments that curves are built from: a cubic between two
// points with given end slopes, a quadratic Bezier segment ready to be
// evaluated as a function of x, and a unit quartic shape fitted onto a span.
// The envelope model makes its cubic, Bezier and quartic segments with them,
// the equaliser graph menu and the generator's curves through the envelope.
// Threads: any; plain functions on caller-owned values.

struct YCurvePoint {
    double x = 0.0;
    double y = 0.0;
};

// The cubic y = c3 x^3 + c2 x^2 + c1 x + c0 through two points with the given
// end slopes; returns x0.
struct YCubicCoefficients {
    double c3 = 0.0, c2 = 0.0, c1 = 0.0, c0 = 0.0;
};
double ComputeCubicSegment(const YCurvePoint& p0, double slope0, const YCurvePoint& p1, double slope1,
                           YCubicCoefficients& out) noexcept;

// A quadratic Bezier segment made ready for evaluation as a function of x.
// Mode 0: y(t) = a t^2 + b t + c with t solved from x by the quadratic
// formula over the four solve values ((x0 - x1) / gx, x1^2 - x2 x0, gx and
// 1 / gx). Mode 1: x is linear in t and a, b, c are a polynomial in x.
struct YQuadraticSegment {
    double a = 0.0, b = 0.0, c = 0.0;
    int32_t mode = 0;
    double solve[4] = {};
};
void ComputeQuadraticSegment(YQuadraticSegment& segment, const YCurvePoint& p0, const YCurvePoint& control,
                             const YCurvePoint& p2) noexcept;

// A unit quartic shape q(u) = k4 u^4 + .. + k0 on u in 0..1 and the x offset
// that moves its span to start at 0.
struct YQuarticSegment {
    double xOffset = 0.0;
    double k[5] = {}; // k4, k3, k2, k1, k0
};
// Maps the unit shape onto the span from p0 to p1 (both moved so that p0.x
// becomes 0): y = y0 + h q((x - x0) / (x1 - x0)) in the shifted x. A span
// narrower than 1e-5 counts as 1e-5 wide.
void FitQuarticShape(YQuarticSegment& segment, YCurvePoint& p0, YCurvePoint& p1) noexcept;
