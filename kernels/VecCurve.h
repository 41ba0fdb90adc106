#pragma once
#include "kernels/YKernelDispatch.h"

#include <cstdint>

// The curve-segment kernels: evaluate one segment of an envelope at a whole
// block of positions in one call. Each kind has a ramp form, where the
// positions are start + i * step, and an array form, where they are read from
// src; the float kernels write floats (reading float positions in the array
// form), the kernels ending in Double read and write doubles. Positions are
// never clamped to the segment: choosing the segment is the caller's work.
// A count of zero or less writes nothing; dst may be the very same array as
// src. The AVX2 and AVX-512 builds fuse multiply-adds and compute the power
// and sine kinds in vector groups with their own logarithm, exponential and
// sine (VecMathInline.h), so their results differ from the baseline build in
// the last bits and, for special values, as described there.
// Threads: any, usually the audio thread; the kernels only read their record,
// keep no state, allocate nothing and take no lock.

// The parameter records: consecutive doubles inside an envelope segment,
// filled by the envelope when it prepares its segments. Fields the kernels do
// not read keep their slot.

struct CurveLinearParams {
    double endX; // not read
    double offset;
    double slope;
};

// y = (a2 * x + a1) * x + a0.
struct CurveQuadraticParams {
    double a2, a1, a0;
};

// The quadratic of CurveQuadraticParams applied to
// v = mapScale * sqrt(max(innerScale * x + innerOffset, 0)) + mapOffset.
struct CurveSqrtQuadraticParams {
    double a2, a1, a0;
    // Nonzero: the segment is a plain quadratic in x and the caller uses the
    // quadratic kernels on this record instead (not read by the kernels).
    int32_t plain;
    int32_t plainPadding;
    double reserved;
    double mapOffset;
    double innerOffset;
    double innerScale;
    double mapScale;
};

// y = ((a3 * x + a2) * x + a1) * x + a0.
struct CurveCubicParams {
    double a3, a2, a1, a0;
};

// r = x + shift; y = (a1 * r + a0) + r^2 * ((a3 * r + a2) + a4 * r^2).
struct CurveQuarticParams {
    double shift;
    double a4, a3, a2, a1, a0;
};

// Two quartics: positions at or above breakX use upper, all others lower.
struct CurveTwoHalvesParams {
    CurveQuarticParams lower;
    CurveQuarticParams upper;
    double breakX;
};

// u = (x + shift) * scale; y = (1 - max(1 - u^exponent1, 0)^exponent2) * range + base:
// base at u = 0, base + range at u = 1.
struct CurvePowerParams {
    double shift;
    double scale;
    double base;
    double range;
    double exponent1;
    double exponent2;
};

// Two power curves: positions at or above breakX use upper, all others lower.
struct CurveTwoPartParams {
    CurvePowerParams lower;
    CurvePowerParams upper;
    double breakX;
};

// y = trunc((x - startX) * stepsPerX) * stepY + startY.
struct CurveStairsParams {
    double endX; // not read
    double startX;
    double startY;
    double stepWidth; // not read
    double stepsPerX;
    double stepY;
};

// level0 where trunc((x - startX) * halfPeriodsPerX) is even, level1 where odd.
struct CurvePulsesParams {
    double endX; // not read
    double startX;
    double level0;
    double level1;
    double halfPeriod; // not read
    double halfPeriodsPerX;
};

// f = frac((x - startX) * cyclesPerX); y = f * height + base.
struct CurveSawParams {
    double endX; // not read
    double startX;
    double base;
    double height;
    double cyclesPerX;
};

// f as for the saw; y = (1 - |2f - 1|) * height + base.
struct CurveTriangleParams {
    double endX; // not read
    double startX;
    double base;
    double height;
    double unused; // not read
    double cyclesPerX;
};

// y = sin((x - startX) * radiansPerX - pi/2) * amplitude + middle: the minimum
// at startX (for a positive amplitude).
struct CurveSineParams {
    double endX; // not read
    double startX;
    double middle;
    double amplitude;
    double unused; // not read
    double radiansPerX;
};

static_assert(sizeof(CurveSqrtQuadraticParams) == 9 * sizeof(double));
static_assert(sizeof(CurveTwoHalvesParams) == 13 * sizeof(double));
static_assert(sizeof(CurveTwoPartParams) == 13 * sizeof(double));
static_assert(sizeof(CurveTriangleParams) == 6 * sizeof(double));

// The kernels in pointer order: R(name, record) for a ramp kernel, A(name,
// record) for an array kernel, both running their own build at each level,
// and L(name, record, baseline, avx2, avx512) for the linear array kernel,
// which has no AVX-512 build: the last three are the build namespaces (inside
// YKernels) whose kernel the SSE2, AVX2 and AVX-512 levels run, so its AVX2
// build serves AVX-512 processors. Each entry stands for a float kernel and
// its double twin, name##Double.
#define YVEC_CURVE_KERNELS(R, A, L)                                                                          \
    R(VecCurveLinearRamp, CurveLinearParams)                                                                 \
    L(VecCurveLinearArray, CurveLinearParams, Sse2, Avx2, Avx2)                                              \
    R(VecCurveQuadraticRamp, CurveQuadraticParams)                                                           \
    A(VecCurveQuadraticArray, CurveQuadraticParams)                                                          \
    R(VecCurveSqrtQuadraticRamp, CurveSqrtQuadraticParams)                                                   \
    A(VecCurveSqrtQuadraticArray, CurveSqrtQuadraticParams)                                                  \
    R(VecCurveCubicRamp, CurveCubicParams)                                                                   \
    A(VecCurveCubicArray, CurveCubicParams)                                                                  \
    R(VecCurveQuarticRamp, CurveQuarticParams)                                                               \
    A(VecCurveQuarticArray, CurveQuarticParams)                                                              \
    A(VecCurveTwoSidedQuarticArray, CurveTwoHalvesParams)                                                    \
    R(VecCurvePowerRamp, CurvePowerParams)                                                                   \
    A(VecCurvePowerArray, CurvePowerParams)                                                                  \
    A(VecCurveTwoSidedPowerArray, CurveTwoPartParams)                                                        \
    R(VecCurveStaircaseRamp, CurveStairsParams)                                                              \
    A(VecCurveStaircaseArray, CurveStairsParams)                                                             \
    R(VecCurveSquareRamp, CurvePulsesParams)                                                                 \
    A(VecCurveSquareArray, CurvePulsesParams)                                                                \
    R(VecCurveSawtoothRamp, CurveSawParams)                                                                  \
    A(VecCurveSawtoothArray, CurveSawParams)                                                                 \
    R(VecCurveTriangleRamp, CurveTriangleParams)                                                             \
    A(VecCurveTriangleArray, CurveTriangleParams)                                                            \
    R(VecCurveSineRamp, CurveSineParams)                                                                     \
    A(VecCurveSineArray, CurveSineParams)

#define YVEC_CURVE_RAMP_PARAMS(Params, T) (const Params* params, T* dst, double start, double step, int count)
#define YVEC_CURVE_ARRAY_PARAMS(Params, T) (const Params* params, T* dst, const T* src, int count)

#define YVEC_CURVE_DECLARE_RAMP(name, Params)                                                                \
    YKERNEL_DECLARE(name, void, YVEC_CURVE_RAMP_PARAMS(Params, float))                                       \
    YKERNEL_DECLARE_BUILDS(name, void, YVEC_CURVE_RAMP_PARAMS(Params, float))                                \
    YKERNEL_DECLARE(name##Double, void, YVEC_CURVE_RAMP_PARAMS(Params, double))                              \
    YKERNEL_DECLARE_BUILDS(name##Double, void, YVEC_CURVE_RAMP_PARAMS(Params, double))
#define YVEC_CURVE_DECLARE_ARRAY(name, Params)                                                               \
    YKERNEL_DECLARE(name, void, YVEC_CURVE_ARRAY_PARAMS(Params, float))                                      \
    YKERNEL_DECLARE_BUILDS(name, void, YVEC_CURVE_ARRAY_PARAMS(Params, float))                               \
    YKERNEL_DECLARE(name##Double, void, YVEC_CURVE_ARRAY_PARAMS(Params, double))                             \
    YKERNEL_DECLARE_BUILDS(name##Double, void, YVEC_CURVE_ARRAY_PARAMS(Params, double))
#define YVEC_CURVE_DECLARE_LINEAR_ARRAY(name, Params, ...)                                                   \
    YKERNEL_DECLARE(name, void, YVEC_CURVE_ARRAY_PARAMS(Params, float))                                      \
    YKERNEL_DECLARE(name##Double, void, YVEC_CURVE_ARRAY_PARAMS(Params, double))                             \
    namespace YKernels::Sse2 {                                                                               \
    void name YVEC_CURVE_ARRAY_PARAMS(Params, float);                                                        \
    void name##Double YVEC_CURVE_ARRAY_PARAMS(Params, double);                                               \
    }                                                                                                        \
    namespace YKernels::Avx2 {                                                                               \
    void name YVEC_CURVE_ARRAY_PARAMS(Params, float);                                                        \
    void name##Double YVEC_CURVE_ARRAY_PARAMS(Params, double);                                               \
    }

YVEC_CURVE_KERNELS(YVEC_CURVE_DECLARE_RAMP, YVEC_CURVE_DECLARE_ARRAY, YVEC_CURVE_DECLARE_LINEAR_ARRAY)

#undef YVEC_CURVE_DECLARE_RAMP
#undef YVEC_CURVE_DECLARE_ARRAY
#undef YVEC_CURVE_DECLARE_LINEAR_ARRAY

// Test access to the vector approximations of the AVX2 and AVX-512 builds:
// applies one of them to count / width whole vectors of width lanes (float:
// 4, 8 or 16; double: 2, 4 or 8), so a test chooses which values share a
// vector. Returns false, writing nothing, when the build has no vector of
// that width (the baseline build has none) or count is not a multiple of it.
enum class VecMathRoutine { Log, Exp, Pow, Sin };

YKERNEL_DECLARE_BUILDS(VecMathForTesting, bool,
                       (VecMathRoutine routine, int width, float* dst, const float* src, float exponent,
                        int count))
YKERNEL_DECLARE_BUILDS(VecMathForTestingDouble, bool,
                       (VecMathRoutine routine, int width, double* dst, const double* src, double exponent,
                        int count))
