#pragma once
#include <cstdint>
#include <type_traits>

#include "kernels/VecCurve.h"

struct YEnvelopePoint;

// The shapes a prepared envelope is made of.
enum class YEnvelopeSegmentKind : int32_t {
    kConstant = 0,
    kStairs = 1,
    kPulses = 2,
    kSaw = 3,
    kTriangles = 4,
    kSines = 5,
    kLinear = 6,
    kQuadratic = 7,
    kQuartic = 8,
    kDoubleQuartic = 9,
    kDoublePower = 10,
    kPower = 11,
    kBezier = 12,
    kCubic = 13,
};

// One chunk of a prepared envelope: it serves x from the previous segment's
// end up to (not including) its own end. A plain fixed-size record of every
// kind, so that an evaluator keeps its segments by value, copies them as bytes
// and rebuilds them without allocating; the kind selects the formula. Block
// fills go through the curve kernels, one call per segment and block.
// Threads: made by the evaluator on its thread; the const operations may run
// on any thread that owns the evaluator (usually the audio thread).
struct YEnvelopeSegment {
    // --- Set-up: each sets the kind, the end and the parameters ---
    // (x0, y0) and (x1, y1) are the points that bound the interval, x1 - x0 > 1e-8.
    void MakeConstant(double value, double endX) noexcept;
    void MakeLinear(double x0, double y0, double x1, double y1) noexcept;
    // The counted kinds take the left point's curvature and flag bits. Stairs
    // with a count of 1 or less become a constant at y0.
    void MakeStairs(double x0, double y0, double x1, double y1, double c, uint32_t flags) noexcept;
    void MakePulses(double x0, double y0, double x1, double y1, double c, uint32_t flags) noexcept;
    void MakeSaw(double x0, double y0, double x1, double y1, double c, uint32_t flags) noexcept;
    void MakeTriangles(double x0, double y0, double x1, double y1, double c, uint32_t flags) noexcept;
    void MakeSines(double x0, double y0, double x1, double y1, double c, uint32_t flags) noexcept;
    void MakeQuadratic(double x0, double y0, double x1, double y1, double c) noexcept;
    void MakeQuartic(double x0, double y0, double x1, double y1, double c) noexcept;
    void MakeDoubleQuartic(double x0, double y0, double x1, double y1, double c) noexcept;
    void MakeDoublePower(double x0, double y0, double x1, double y1, double c) noexcept;
    void MakePower(double x0, double y0, double x1, double y1, double c) noexcept;
    // The quadratic Bezier arc from a over the control point k to b.
    void MakeBezier(double ax, double ay, double kx, double ky, double bx, double by) noexcept;
    // The Hermite cubic from (xa, ya) with slope ma to (xb, yb) with slope mb.
    void MakeCubic(double xa, double ya, double ma, double xb, double yb, double mb) noexcept;

    // --- Evaluation ---
    double Value(double x) const noexcept;
    // out[i] = the value at x0 + i * dx.
    void FillRamp(float* out, double x0, double dx, int32_t count) const noexcept;
    void FillRampDouble(double* out, double x0, double dx, int32_t count) const noexcept;
    // out[i] = the value at in[i]; out may be in.
    void FillArray(float* out, const float* in, int32_t count) const noexcept;
    void FillArrayDouble(double* out, const double* in, int32_t count) const noexcept;
    double SlopeLeft(double x) const noexcept;
    double SlopeRight(double x) const noexcept;

    YEnvelopeSegmentKind kind = YEnvelopeSegmentKind::kConstant;
    double end = 0;

    struct Quadratic {
        double endX;
        CurveQuadraticParams curve;
    };
    struct Cubic {
        double endX;
        CurveCubicParams curve;
    };
    struct Quartic {
        double endX;
        CurveQuarticParams curve;
    };
    struct TwoQuartics {
        double endX;
        CurveTwoHalvesParams curve;
    };
    struct Power {
        double endX;
        CurvePowerParams curve;
    };
    struct TwoPowers {
        double endX;
        CurveTwoPartParams curve;
    };
    struct Bezier {
        double endX;
        // a2, a1, a0 hold the quadratic in x when plain is set.
        CurveSqrtQuadraticParams curve;
    };
    // The kernels' records; those of the constant and of kinds whose kernel
    // record starts with the end repeat the end in their first field.
    union {
        double constant;
        CurveLinearParams linear;
        CurveStairsParams stairs;
        CurvePulsesParams pulses;
        CurveSawParams saw;
        CurveTriangleParams triangles;
        CurveSineParams sines;
        Quadratic quadratic;
        Cubic cubic;
        Quartic quartic;
        TwoQuartics twoQuartics;
        Power power;
        TwoPowers twoPowers;
        Bezier bezier;
    };
};

static_assert(std::is_trivially_copyable_v<YEnvelopeSegment>, "segments are copied as bytes");
static_assert(sizeof(YEnvelopeSegment) == 16 * sizeof(double), "one fixed record size for every kind");
