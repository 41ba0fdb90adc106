/*
 * Turns the span between two envelope points into a ready-to-evaluate curve and computes its
 * values and slopes. A Make method picks the kind, sets the end and fills the parameter block
 * belonging to that kind; it must run before any evaluation, because Value, the slope methods,
 * RampOf and ArrayOf switch on the kind and read only its block. Value does the arithmetic here
 * for one x, while the ramp and array methods pass the same block to vector kernels, so a block's
 * meaning must stay the same for both. Value has no range check: the caller picks the segment that
 * covers x.
 */
#include "parameters/envelope/YEnvelopeSegment.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "parameters/envelope/YCurveSegments.h"
#include "parameters/envelope/YEnvelope.h"

namespace YEnvelopeSegmentDetail {

// An absolute distance in x for the difference quotients of SlopeLeft and SlopeRight; it does not
// scale with the segment's width.
constexpr double kNumericStep = 1e-10;

// The count of stairs, pulses, teeth, triangles or waves from a curvature.
double ShapeCount(double c, uint32_t flags) noexcept {
    // The square drops the sign of c, so callers that need a direction read it from c themselves.
    // A curvature of 0.25 gives 4 shapes, 0.5 gives 16.
    const double n = 64 * c * c;
    // With the flag, the count rounds to the nearest whole number: c = 0.2 gives 2.56 and so 3,
    // without it 2.56 stays. The lower limits of 1 and 0.5 keep the widths that callers divide by
    // n finite at c = 0.
    if (flags & YEnvelopePointFlags::kIntegralCurvature) return std::max(std::floor(n + 0.5), 1.0);
    return std::max(n, 0.5);
}

double Fraction(double t) noexcept {
    return t - std::floor(t);
}

// The quartic of kind 8 over (x0, y0) .. (x1, y1) with curvature c: the
// unit shape of the curvature fitted onto the span.
void SetQuartic(CurveQuarticParams& q, double x0, double y0, double x1, double y1, double c) noexcept {
    YQuarticSegment shape;
    shape.k[0] = c;
    // For c > 0 the unit shape is c*t^4 + (1 - c)*t, which starts flat and ends steep. The other
    // branch is the same curve for -c, turned by half a turn about (0.5, 0.5). At t = 0.5, c = 0.5
    // gives 0.28125 and c = -0.5 gives 0.71875. Both run from 0 to 1, and c = 0 is the straight
    // line.
    if (c > 0) {
        shape.k[3] = 1 - c;
    } else {
        shape.k[1] = -4 * c;
        shape.k[2] = 6 * c;
        shape.k[3] = 1 - 3 * c;
    }
    YCurvePoint from{x0, y0}, to{x1, y1};
    // The fit rewrites the shape in place, so the offset and the coefficients may be copied out
    // only after it. They belong together: the polynomial is in x + shift, not in x.
    FitQuarticShape(shape, from, to);
    q.shift = shape.xOffset;
    q.a4 = shape.k[0];
    q.a3 = shape.k[1];
    q.a2 = shape.k[2];
    q.a1 = shape.k[3];
    q.a0 = shape.k[4];
}

double QuarticValue(const CurveQuarticParams& q, double x) noexcept {
    const double t = x + q.shift;
    return t * t * (q.a4 * t * t + q.a3 * t + q.a2) + q.a1 * t + q.a0;
}

// The derivative of QuarticValue. The shift only moves x, so no scale factor enters.
double QuarticSlope(const CurveQuarticParams& q, double x) noexcept {
    const double t = x + q.shift;
    return ((4 * q.a4 * t + 3 * q.a3) * t + 2 * q.a2) * t + q.a1;
}

// The power curve from (x0, y0) to (x1, y1) with the exponent e and its inverse.
void SetPower(CurvePowerParams& p, double x0, double y0, double x1, double y1, double e) noexcept {
    // PowerValue forms u = (x + shift) * scale, which runs from 0 at x0 to 1 at x1; this needs x1
    // above x0.
    p.shift = -x0;
    p.scale = 1 / (x1 - x0);
    p.base = y0;
    p.range = y1 - y0;
    p.exponent1 = e;
    p.exponent2 = 1 / e;
}

// Computes 1 - (1 - u^e)^(1/e) over the range; e = 2 and u = 0.6 give 1 - sqrt(0.64) = 0.2. Both
// clamps keep pow from a negative base, which would give NaN for a fractional exponent. They also
// hold the curve at its end values when x lies outside the span.
double PowerValue(const CurvePowerParams& p, double x) noexcept {
    const double u = std::max((x + p.shift) * p.scale, 0.0);
    return p.base + p.range * (1 - std::pow(std::max(0.0, 1 - std::pow(u, p.exponent1)), p.exponent2));
}

// Solves q^e = 1/2 for e, which makes the power curve pass through (q, 1 - q) of its unit square.
// q = 0.5 gives e = 1, a straight line; q = 0.75 gives about 2.41, a curve through (0.75, 0.25).
// The inner limit keeps q = 0 out of the division, the outer one keeps q = 1 from dividing by a
// zero logarithm.
double DoublePowerExponent(double q) noexcept {
    return std::numbers::ln2 / std::max(std::log(1 / std::max(q, 1e-10)), 1e-10);
}

// Fills a ramp from a two-halves curve: the values up to the break from the
// lower half, the rest from the upper.
template <typename T, typename Lower, typename Upper>
void FillTwoHalves(T* out, double x0, double dx, int32_t count, double breakX, Lower&& lower,
                   Upper&& upper) noexcept {
    int32_t first = 0;
    if (x0 < breakX) {
        // Counts the samples at or below the break: x0 = 0, dx = 0.25 and a break at 1 give 5, the
        // last one on the break itself. Value gives that x to the upper half, but the halves meet
        // there. With a step of zero or less, a ramp that starts below the break never passes it,
        // so the lower half takes everything.
        const double steps = dx > 0 ? std::floor((breakX - x0) / dx) + 1 : double(count);
        // The minimum is taken in double because a tiny dx can give a step count too large for
        // int32_t.
        first = int32_t(std::min(double(count), steps));
        lower(out, x0, first);
    }
    // The upper half restarts at the x of its own first sample, so the two runs join without a gap
    // or a repeated sample.
    if (first < count) upper(out + first, x0 + first * dx, count - first);
}

} // namespace YEnvelopeSegmentDetail

using namespace YEnvelopeSegmentDetail;
using Kind = YEnvelopeSegmentKind;

void YEnvelopeSegment::MakeConstant(double value, double endX) noexcept {
    kind = Kind::kConstant;
    end = endX;
    constant = value;
}

void YEnvelopeSegment::MakeLinear(double x0, double y0, double x1, double y1) noexcept {
    kind = Kind::kLinear;
    end = x1;
    linear.endX = x1;
    linear.slope = (y1 - y0) / (x1 - x0);
    // The offset is the line's value at x = 0, not at x0. From (2, 1) to (4, 5) the slope is 2 and
    // the offset -3, so x = 3 gives 3.
    linear.offset = y0 - linear.slope * x0;
}

void YEnvelopeSegment::MakeStairs(double x0, double y0, double x1, double y1, double c,
                                  uint32_t flags) noexcept {
    const double n = ShapeCount(c, flags);
    // One stair or less never leaves the start level, so a constant replaces it. The negated test
    // also sends a NaN count here.
    if (!(n > 1)) {
        MakeConstant(y0, x1);
        return;
    }
    kind = Kind::kStairs;
    end = x1;
    stairs.endX = x1;
    stairs.startX = x0;
    stairs.startY = y0;
    stairs.stepWidth = (x1 - x0) / n;
    stairs.stepsPerX = 1 / stairs.stepWidth;
    // The first stair lies at y0 and the last one step short of y1: four stairs from 0 to 1 stand
    // at 0, 0.25, 0.5 and 0.75, and 1 is reached only at x1.
    stairs.stepY = (y1 - y0) / n;
}

void YEnvelopeSegment::MakePulses(double x0, double y0, double x1, double y1, double c,
                                  uint32_t flags) noexcept {
    const double n = ShapeCount(c, flags);
    kind = Kind::kPulses;
    end = x1;
    pulses.endX = x1;
    pulses.startX = x0;
    // The sign of the curvature chooses the starting level: y1 for a positive one, y0 for zero or
    // a negative one.
    pulses.level0 = c > 1e-10 ? y1 : y0;
    pulses.level1 = c > 1e-10 ? y0 : y1;
    // A pulse is two half periods, one at each level. Four pulses over a width of 1 make half
    // periods of 0.125.
    pulses.halfPeriod = (x1 - x0) / (2 * n);
    pulses.halfPeriodsPerX = 1 / pulses.halfPeriod;
}

void YEnvelopeSegment::MakeSaw(double x0, double y0, double x1, double y1, double c,
                               uint32_t flags) noexcept {
    const double n = ShapeCount(c, flags);
    // Unlike in MakePulses, a curvature of zero counts as positive here. A negative one swaps the
    // levels, so each tooth runs from y1 towards y0.
    const bool rising = c >= -1e-10;
    kind = Kind::kSaw;
    end = x1;
    saw.endX = x1;
    saw.startX = x0;
    saw.base = rising ? y0 : y1;
    saw.height = rising ? y1 - y0 : y0 - y1;
    saw.cyclesPerX = n / (x1 - x0);
}

void YEnvelopeSegment::MakeTriangles(double x0, double y0, double x1, double y1, double c,
                                     uint32_t flags) noexcept {
    const double n = ShapeCount(c, flags);
    const bool rising = c >= -1e-10;
    kind = Kind::kTriangles;
    end = x1;
    triangles.endX = x1;
    triangles.startX = x0;
    triangles.base = rising ? y0 : y1;
    triangles.height = rising ? y1 - y0 : y0 - y1;
    triangles.unused = 0;
    // Leaving out half a cycle makes a whole count end on a peak instead of back at the base, so
    // the curve arrives at the opposite level. One triangle is thus a straight line from y0 to y1
    // when rising; a count of 0.5 gives zero cycles and stays at the base.
    triangles.cyclesPerX = (n - 0.5) / (x1 - x0);
}

void YEnvelopeSegment::MakeSines(double x0, double y0, double x1, double y1, double c,
                                 uint32_t flags) noexcept {
    const double n = ShapeCount(c, flags);
    const double lo = c >= -1e-10 ? y0 : y1;
    const double hi = c >= -1e-10 ? y1 : y0;
    kind = Kind::kSines;
    end = x1;
    sines.endX = x1;
    sines.startX = x0;
    sines.middle = lo + (hi - lo) / 2;
    // This is negative when hi lies below lo, which is intended: the wave must start at lo in
    // either case.
    sines.amplitude = (hi - lo) / 2;
    sines.unused = 0;
    // That is n - 0.5 full turns. With the quarter turn that Value subtracts, the wave starts at
    // lo and, for a whole n, ends at hi.
    sines.radiansPerX = (2 * std::numbers::pi * n - std::numbers::pi) / (x1 - x0);
}

void YEnvelopeSegment::MakeQuadratic(double x0, double y0, double x1, double y1, double c) noexcept {
    const double w = x1 - x0, dy = y1 - y0;
    // In u = (x - x0) / w the curve is y0 + dy * ((1 - c) * u + c * u * u); s and k are its
    // coefficients in x - x0, and the lines below expand them into powers of x. From (0, 0) to (2,
    // 4) with c = 0.5, s = 1 and k = 0.5, so x = 1 gives 1.5 and x = 2 gives 4.
    const double s = (1 - c) * dy / w;
    const double k = c * dy / (w * w);
    kind = Kind::kQuadratic;
    end = x1;
    quadratic.endX = x1;
    quadratic.curve.a2 = k;
    quadratic.curve.a1 = s - 2 * k * x0;
    quadratic.curve.a0 = y0 - s * x0 + k * x0 * x0;
}

void YEnvelopeSegment::MakeQuartic(double x0, double y0, double x1, double y1, double c) noexcept {
    kind = Kind::kQuartic;
    end = x1;
    quartic.endX = x1;
    SetQuartic(quartic.curve, x0, y0, x1, y1, c);
}

void YEnvelopeSegment::MakeDoubleQuartic(double x0, double y0, double x1, double y1, double c) noexcept {
    const double xm = (x0 + x1) / 2, ym = (y0 + y1) / 2;
    kind = Kind::kDoubleQuartic;
    end = x1;
    twoQuartics.endX = x1;
    SetQuartic(twoQuartics.curve.lower, x0, y0, xm, ym, c);
    // The opposite curvature makes the upper half the lower one turned about the midpoint. For c >
    // 0 the unit slope is 1 + 3c on both sides of the break, so the S-curve has no corner there.
    SetQuartic(twoQuartics.curve.upper, xm, ym, x1, y1, -c);
    twoQuartics.curve.breakX = xm;
}

void YEnvelopeSegment::MakeDoublePower(double x0, double y0, double x1, double y1, double c) noexcept {
    const double xm = (x0 + x1) / 2, ym = (y0 + y1) / 2;
    kind = Kind::kDoublePower;
    end = x1;
    twoPowers.endX = x1;
    // The halves get mirrored targets: c = 0.5 sends the lower one through (0.75, 0.25) of its own
    // square and the upper one through (0.25, 0.75). Curvatures from -1 to 1 cover the full 0 to 1
    // that the exponent function expects.
    SetPower(twoPowers.curve.lower, x0, y0, xm, ym, DoublePowerExponent(c / 2 + 0.5));
    SetPower(twoPowers.curve.upper, xm, ym, x1, y1, DoublePowerExponent(0.5 - c / 2));
    twoPowers.curve.breakX = xm;
}

void YEnvelopeSegment::MakePower(double x0, double y0, double x1, double y1, double c) noexcept {
    kind = Kind::kPower;
    end = x1;
    power.endX = x1;
    // The exponential keeps the exponent positive and makes opposite curvatures reciprocal: c = 0
    // gives 1, a straight line, c = 1 about 20.1 and c = -1 about 0.05.
    SetPower(power.curve, x0, y0, x1, y1, std::exp(3 * c));
}

void YEnvelopeSegment::MakeBezier(double ax, double ay, double kx, double ky, double bx, double by) noexcept {
    kind = Kind::kBezier;
    end = bx;
    bezier.endX = bx;
    YQuadraticSegment q;
    ComputeQuadraticSegment(q, {ax, ay}, {kx, ky}, {bx, by});
    CurveSqrtQuadraticParams& b = bezier.curve;
    b.plainPadding = 0;
    b.reserved = 0;
    // Mode 1: the control point lies half-way in x, y is a quadratic in x.
    b.plain = q.mode;
    b.a2 = q.a;
    b.a1 = q.b;
    b.a0 = q.c;
    // In mode 0, y is a quadratic in the curve parameter, not in x. These four values turn x into
    // that parameter through a square root, as Value shows.
    if (q.mode == 0) {
        b.mapOffset = q.solve[0];
        b.innerOffset = q.solve[1];
        b.innerScale = q.solve[2];
        b.mapScale = q.solve[3];
    } else {
        b.mapOffset = b.innerOffset = b.innerScale = b.mapScale = 0;
    }
}

void YEnvelopeSegment::MakeCubic(double xa, double ya, double ma, double xb, double yb, double mb) noexcept {
    YCubicCoefficients c;
    ComputeCubicSegment({xa, ya}, ma, {xb, yb}, mb, c);
    kind = Kind::kCubic;
    end = xb;
    cubic.endX = xb;
    // The coefficients apply to x itself, with no shift as in the quartic.
    cubic.curve.a3 = c.c3;
    cubic.curve.a2 = c.c2;
    cubic.curve.a1 = c.c1;
    cubic.curve.a0 = c.c0;
}

double YEnvelopeSegment::Value(double x) const noexcept {
    switch (kind) {
    case Kind::kConstant:
        return constant;
    case Kind::kStairs:
        // Truncation keeps an x slightly before the start on the first stair, where rounding down
        // would drop it one stair lower.
        return stairs.startY + std::trunc((x - stairs.startX) * stairs.stepsPerX) * stairs.stepY;
    case Kind::kPulses: {
        const double index = std::trunc((x - pulses.startX) * pulses.halfPeriodsPerX);
        // Even half periods have the first level, odd ones the second.
        return std::fmod(index, 2.0) == 0 ? pulses.level0 : pulses.level1;
    }
    case Kind::kSaw:
        // The phase wraps to 0 after each whole tooth, so with a whole count the value at x1
        // itself is the base again, not the top.
        return saw.base + Fraction((x - saw.startX) * saw.cyclesPerX) * saw.height;
    case Kind::kTriangles:
        // The folded phase rises from 0 to 1 at mid-cycle and falls back: 0.25 gives 0.5, 0.5
        // gives 1, 0.75 gives 0.5.
        return triangles.base +
               (1 - std::fabs(2 * Fraction((x - triangles.startX) * triangles.cyclesPerX) - 1)) *
                   triangles.height;
    case Kind::kSines:
        return sines.middle +
               sines.amplitude * std::sin((x - sines.startX) * sines.radiansPerX - std::numbers::pi / 2);
    case Kind::kLinear:
        return linear.offset + linear.slope * x;
    case Kind::kQuadratic:
        return (quadratic.curve.a2 * x + quadratic.curve.a1) * x + quadratic.curve.a0;
    case Kind::kQuartic:
        return QuarticValue(quartic.curve, x);
    case Kind::kDoubleQuartic:
        return QuarticValue(x < twoQuartics.curve.breakX ? twoQuartics.curve.lower : twoQuartics.curve.upper,
                            x);
    case Kind::kDoublePower:
        return PowerValue(x < twoPowers.curve.breakX ? twoPowers.curve.lower : twoPowers.curve.upper, x);
    case Kind::kPower:
        return PowerValue(power.curve, x);
    case Kind::kBezier: {
        const CurveSqrtQuadraticParams& b = bezier.curve;
        if (b.plain) return (b.a2 * x + b.a1) * x + b.a0;
        // First the curve parameter is solved from x, then y is computed from it. The clamp stops
        // rounding near the end of the root's range from producing NaN.
        const double s =
            std::sqrt(std::max(b.innerScale * x + b.innerOffset, 0.0)) * b.mapScale + b.mapOffset;
        return (b.a2 * s + b.a1) * s + b.a0;
    }
    case Kind::kCubic:
        return ((cubic.curve.a3 * x + cubic.curve.a2) * x + cubic.curve.a1) * x + cubic.curve.a0;
    }
    // Reached only when the kind holds no listed value.
    return 0;
}

// The slope on the side before x. Kinds with a simple derivative use it directly, and stairs and
// pulses report 0 even at their jumps.
double YEnvelopeSegment::SlopeLeft(double x) const noexcept {
    switch (kind) {
    case Kind::kConstant:
    case Kind::kStairs:
    case Kind::kPulses:
        return 0;
    case Kind::kLinear:
        return linear.slope;
    case Kind::kQuadratic:
        return 2 * quadratic.curve.a2 * x + quadratic.curve.a1;
    case Kind::kQuartic:
        return QuarticSlope(quartic.curve, x);
    case Kind::kCubic:
        return (3 * cubic.curve.a3 * x + 2 * cubic.curve.a2) * x + cubic.curve.a1;
    default:
        // The backward difference takes its second sample before x, so at a two-halves break it
        // measures the lower half.
        return (Value(x) - Value(x - kNumericStep)) / kNumericStep;
    }
}

double YEnvelopeSegment::SlopeRight(double x) const noexcept {
    switch (kind) {
    case Kind::kConstant:
    case Kind::kStairs:
    case Kind::kPulses:
    case Kind::kLinear:
    case Kind::kQuadratic:
    case Kind::kQuartic:
    case Kind::kCubic:
        // These kinds have one formula for both sides of x, so the left slope serves as the right
        // one.
        return SlopeLeft(x);
    default:
        return (Value(x + kNumericStep) - Value(x)) / kNumericStep;
    }
}

namespace YEnvelopeSegmentDetail {

// The kernels of both precisions, chosen by the output type.
template <typename T> struct Kernels;

// Every curve kernel, once: each has a float and a double build.
#define YENVELOPE_KERNELS(X)                                                                                 \
    X(VecCurveLinearRamp)                                                                                    \
    X(VecCurveLinearArray)                                                                                   \
    X(VecCurveQuadraticRamp)                                                                                 \
    X(VecCurveQuadraticArray)                                                                                \
    X(VecCurveSqrtQuadraticRamp)                                                                             \
    X(VecCurveSqrtQuadraticArray)                                                                            \
    X(VecCurveCubicRamp)                                                                                     \
    X(VecCurveCubicArray)                                                                                    \
    X(VecCurveQuarticRamp)                                                                                   \
    X(VecCurveQuarticArray)                                                                                  \
    X(VecCurveTwoSidedQuarticArray)                                                                          \
    X(VecCurvePowerRamp)                                                                                     \
    X(VecCurvePowerArray)                                                                                    \
    X(VecCurveTwoSidedPowerArray)                                                                            \
    X(VecCurveStaircaseRamp)                                                                                 \
    X(VecCurveStaircaseArray)                                                                                \
    X(VecCurveSquareRamp)                                                                                    \
    X(VecCurveSquareArray)                                                                                   \
    X(VecCurveSawtoothRamp)                                                                                  \
    X(VecCurveSawtoothArray)                                                                                 \
    X(VecCurveTriangleRamp)                                                                                  \
    X(VecCurveTriangleArray)                                                                                 \
    X(VecCurveSineRamp)                                                                                      \
    X(VecCurveSineArray)

// Each accessor returns a reference to the global kernel of the same name. The leading :: is
// needed because the accessor hides that name inside the struct. Callers therefore write two pairs
// of brackets: the first fetches the kernel, the second calls it.
#define YENVELOPE_FLOAT_KERNEL(name)                                                                         \
    static auto& name() {                                                                                    \
        return ::name;                                                                                       \
    }
// Pastes Double onto the name, so a kernel added to the list must exist under both names.
#define YENVELOPE_DOUBLE_KERNEL(name)                                                                        \
    static auto& name() {                                                                                    \
        return ::name##Double;                                                                               \
    }
template <> struct Kernels<float> { YENVELOPE_KERNELS(YENVELOPE_FLOAT_KERNEL) };
template <> struct Kernels<double> { YENVELOPE_KERNELS(YENVELOPE_DOUBLE_KERNEL) };
#undef YENVELOPE_DOUBLE_KERNEL
#undef YENVELOPE_FLOAT_KERNEL
#undef YENVELOPE_KERNELS

// Only the output type differs between the precisions; the parameter blocks, x0 and dx are double
// for both.
template <typename T>
void RampOf(const YEnvelopeSegment& s, T* out, double x0, double dx, int32_t count) noexcept {
    using K = Kernels<T>;
    // The fill below would get a reversed range from a negative count.
    if (count <= 0) return;
    switch (s.kind) {
    case Kind::kConstant:
        std::fill(out, out + count, T(s.constant));
        return;
    case Kind::kStairs:
        return K::VecCurveStaircaseRamp()(&s.stairs, out, x0, dx, count);
    case Kind::kPulses:
        return K::VecCurveSquareRamp()(&s.pulses, out, x0, dx, count);
    case Kind::kSaw:
        return K::VecCurveSawtoothRamp()(&s.saw, out, x0, dx, count);
    case Kind::kTriangles:
        return K::VecCurveTriangleRamp()(&s.triangles, out, x0, dx, count);
    case Kind::kSines:
        return K::VecCurveSineRamp()(&s.sines, out, x0, dx, count);
    case Kind::kLinear:
        return K::VecCurveLinearRamp()(&s.linear, out, x0, dx, count);
    case Kind::kQuadratic:
        return K::VecCurveQuadraticRamp()(&s.quadratic.curve, out, x0, dx, count);
    case Kind::kQuartic:
        return K::VecCurveQuarticRamp()(&s.quartic.curve, out, x0, dx, count);
    case Kind::kDoubleQuartic: {
        const CurveTwoHalvesParams& h = s.twoQuartics.curve;
        // The kernel list has no two-sided ramp, so the ramp is cut at the break and each part
        // goes to the one-sided kernel.
        return FillTwoHalves(
            out, x0, dx, count, h.breakX,
            [&](T* o, double x, int32_t n) { K::VecCurveQuarticRamp()(&h.lower, o, x, dx, n); },
            [&](T* o, double x, int32_t n) { K::VecCurveQuarticRamp()(&h.upper, o, x, dx, n); });
    }
    case Kind::kDoublePower: {
        const CurveTwoPartParams& h = s.twoPowers.curve;
        return FillTwoHalves(
            out, x0, dx, count, h.breakX,
            [&](T* o, double x, int32_t n) { K::VecCurvePowerRamp()(&h.lower, o, x, dx, n); },
            [&](T* o, double x, int32_t n) { K::VecCurvePowerRamp()(&h.upper, o, x, dx, n); });
    }
    case Kind::kPower:
        return K::VecCurvePowerRamp()(&s.power.curve, out, x0, dx, count);
    case Kind::kBezier: {
        const CurveSqrtQuadraticParams& b = s.bezier.curve;
        // A plain curve goes to the quadratic kernel, which reads this block as
        // CurveQuadraticParams. The two layouts must therefore keep matching where a2, a1 and a0
        // lie.
        if (b.plain)
            return K::VecCurveQuadraticRamp()(reinterpret_cast<const CurveQuadraticParams*>(&b), out, x0, dx,
                                              count);
        return K::VecCurveSqrtQuadraticRamp()(&b, out, x0, dx, count);
    }
    case Kind::kCubic:
        return K::VecCurveCubicRamp()(&s.cubic.curve, out, x0, dx, count);
    }
}

// The counterpart of RampOf for x values in any order. Input and output share one type, so the
// float build also takes its positions in float.
template <typename T> void ArrayOf(const YEnvelopeSegment& s, T* out, const T* in, int32_t count) noexcept {
    using K = Kernels<T>;
    if (count <= 0) return;
    switch (s.kind) {
    case Kind::kConstant:
        std::fill(out, out + count, T(s.constant));
        return;
    case Kind::kStairs:
        return K::VecCurveStaircaseArray()(&s.stairs, out, in, count);
    case Kind::kPulses:
        return K::VecCurveSquareArray()(&s.pulses, out, in, count);
    case Kind::kSaw:
        return K::VecCurveSawtoothArray()(&s.saw, out, in, count);
    case Kind::kTriangles:
        return K::VecCurveTriangleArray()(&s.triangles, out, in, count);
    case Kind::kSines:
        return K::VecCurveSineArray()(&s.sines, out, in, count);
    case Kind::kLinear:
        return K::VecCurveLinearArray()(&s.linear, out, in, count);
    case Kind::kQuadratic:
        return K::VecCurveQuadraticArray()(&s.quadratic.curve, out, in, count);
    case Kind::kQuartic:
        return K::VecCurveQuarticArray()(&s.quartic.curve, out, in, count);
    case Kind::kDoubleQuartic:
        // Unordered input cannot be cut once at the break as a ramp can, so the two-sided kernel
        // gets both halves and the break together.
        return K::VecCurveTwoSidedQuarticArray()(&s.twoQuartics.curve, out, in, count);
    case Kind::kDoublePower:
        return K::VecCurveTwoSidedPowerArray()(&s.twoPowers.curve, out, in, count);
    case Kind::kPower:
        return K::VecCurvePowerArray()(&s.power.curve, out, in, count);
    case Kind::kBezier: {
        const CurveSqrtQuadraticParams& b = s.bezier.curve;
        // The same reuse of the quadratic kernel as in RampOf, with the same demand on the layout.
        if (b.plain)
            return K::VecCurveQuadraticArray()(reinterpret_cast<const CurveQuadraticParams*>(&b), out, in,
                                               count);
        return K::VecCurveSqrtQuadraticArray()(&b, out, in, count);
    }
    case Kind::kCubic:
        return K::VecCurveCubicArray()(&s.cubic.curve, out, in, count);
    }
}

} // namespace YEnvelopeSegmentDetail

// The type of out selects the float kernels; the Double variants differ only in that type.
void YEnvelopeSegment::FillRamp(float* out, double x0, double dx, int32_t count) const noexcept {
    RampOf(*this, out, x0, dx, count);
}

void YEnvelopeSegment::FillRampDouble(double* out, double x0, double dx, int32_t count) const noexcept {
    RampOf(*this, out, x0, dx, count);
}

void YEnvelopeSegment::FillArray(float* out, const float* in, int32_t count) const noexcept {
    ArrayOf(*this, out, in, count);
}

void YEnvelopeSegment::FillArrayDouble(double* out, const double* in, int32_t count) const noexcept {
    ArrayOf(*this, out, in, count);
}
