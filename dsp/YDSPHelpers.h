#pragma once
#include <cstdint>

// Small numeric helpers of the DSP blocks and their owners: complex division
// for the equaliser response maths, and the curve segments of the envelope
// graph menu and the signal generator's curves.
// Threads: any; plain functions on caller-owned values.

struct YComplex {
    double re = 0.0;
    double im = 0.0;
};

// a becomes a / b by Smith's method, and a is returned. Throws YException
// "Complex division by zero." for a zero or not-a-number divisor, leaving a
// unchanged.
YComplex& ComplexDivide(YComplex& a, const YComplex& b);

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
                           YCubicCoefficients& out);

// A quadratic Bezier segment made ready for evaluation as a function of x.
// Mode 0: y(t) = ay t^2 + by t + y0 with t solved from x by the quadratic
// formula over the four solve values. Mode 1: x is linear in t and the
// coefficients are a polynomial in x directly.
struct YQuadraticSegment {
    double a = 0.0, b = 0.0, c = 0.0;
    int32_t mode = 0;
    double solve[4] = {};
};
void ComputeQuadraticSegment(YQuadraticSegment& segment, const YCurvePoint& p0, const YCurvePoint& control,
                             const YCurvePoint& p2);

// A unit quartic shape q(u) = k4 u^4 + .. + k0 on u in 0..1 and the x offset
// that moves its span to start at 0.
struct YQuarticSegment {
    double xOffset = 0.0;
    double k[5] = {}; // k4, k3, k2, k1, k0
};
// Maps the unit shape onto the span from p0 to p1 (both moved so that p0.x
// becomes 0): y = y0 + h q((x - x0) / (x1 - x0)) in the shifted x. A span
// narrower than 1e-5 counts as 1e-5 wide.
void FitQuarticShape(YQuarticSegment& segment, YCurvePoint& p0, YCurvePoint& p1);
