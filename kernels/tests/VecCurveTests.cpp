/*
 * Compares the curve kernels of three builds with plain scalar formulas and hand-computed values.
 * Runnable narrows each kernel to the builds this processor supports, CheckArray and CheckRamp run
 * those builds on guarded buffers, and CheckKind drives both over many counts in float and double.
 * The same parameter record goes to the kernel and to its reference, so a failure points at the
 * arithmetic and not at the setup. ApplyVecMath takes a separate route, through test entries, to
 * the vector logarithm, exponential, power and sine. The last test checks which build the public
 * kernel pointers select.
 */
#include "kernels/VecCurve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "testing/YKernelBuildScope.h"

namespace VecCurveTestsDetail {

using YKernels::Build;

// The doubles are start and step, and element i belongs to the position start + i * step. They
// stay double for float kernels too, so a float kernel has to round positions itself.
template <typename Params, typename T> using RampFunction = void (*)(const Params*, T*, double, double, int);
// The destination comes before the source, and the two may be the same buffer, which CheckArray
// relies on.
template <typename Params, typename T> using ArrayFunction = void (*)(const Params*, T*, const T*, int);

// The enum value is kept beside the name because some expectations depend on the build, such as
// how many elements go through vector math.
template <typename F> struct BuildOf {
    const char* name;
    Build build;
    F function;
};

// The builds of one kernel that this processor can run (avx512 is null for
// the linear array kernels, which have no AVX-512 build).
template <typename F> std::vector<BuildOf<F>> Runnable(F sse2, F avx2, F avx512) {
    // The order must follow the numeric values of Build, since the loop below indexes this array
    // with int(build). A null entry is skipped before CanRun is asked.
    const F functions[] = {sse2, avx2, avx512};
    std::vector<BuildOf<F>> builds;
    for (Build build : kKernelBuilds)
        if (functions[int(build)] && YKernels::CanRun(build))
            builds.push_back({KernelBuildName(build), build, functions[int(build)]});
    return builds;
}

// Pastes one kernel name into the three namespaces. Runnable deduces a single type F from the
// three addresses, so the name must exist with the same signature in each of them.
#define CURVE_BUILDS(name) Runnable(&YKernels::Sse2::name, &YKernels::Avx2::name, &YKernels::Avx512::name)

// The value has a finite binary fraction and fits a float exactly, so comparing with == works in
// both types.
template <typename T> constexpr T kGuard = T(-12345.75);
constexpr int kGuardCount = 8;

// A destination with guard values on both sides, to catch stray writes.
template <typename T> class Guarded {
public:
    // A negative count is treated as 0, which still leaves 16 guard elements and a valid data()
    // pointer in the middle of them.
    explicit Guarded(int count) : values(std::max(count, 0) + 2 * kGuardCount, kGuard<T>) {}
    T* data() { return values.data() + kGuardCount; }
    T operator[](int i) const { return values[kGuardCount + i]; }
    // Walks inward from both ends at once. Only writes within eight elements of the payload are
    // seen; the payload itself is not looked at.
    bool GuardsIntact() const {
        for (int i = 0; i < kGuardCount; ++i)
            if (values[i] != kGuard<T> || values[values.size() - 1 - i] != kGuard<T>) return false;
        return true;
    }
    // Stricter than GuardsIntact: the payload must hold the guard value as well, so a single
    // written element anywhere in the buffer gives false.
    bool Untouched() const {
        return std::all_of(values.begin(), values.end(), [](T v) { return v == kGuard<T>; });
    }

private:
    std::vector<T> values;
};

// Unlike ==, this tells -0 from +0 and accepts two NaNs with the same payload.
template <typename T> bool SameBits(T a, T b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Lets tests compare NaN payloads, which == cannot do because a NaN is unequal even to itself.
uint32_t Bits(float x) {
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

uint64_t Bits(double x) {
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// |got - expected| <= tolerance * max(1, |expected|); NaN must meet NaN.
template <typename T>::testing::AssertionResult Close(T got, double expected, double tolerance) {
    // NaN has to be handled first, since the comparisons below are false for it. A NaN result
    // where a number was expected falls through them and ends as a failure.
    if (std::isnan(expected)) {
        if (std::isnan(got)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << got << " where NaN was expected";
    }
    // Equal infinities must pass here, because their difference is NaN and would fail the
    // tolerance check. It also serves callers that pass a tolerance of 0.
    if (got == expected) return ::testing::AssertionSuccess();
    const double error = std::fabs(double(got) - expected);
    // The bound is relative above 1 and absolute below. With a tolerance of 1e-6, an expected 100
    // allows an error of 1e-4, while an expected 0.01 still allows 1e-6.
    if (error <= tolerance * std::max(1.0, std::fabs(expected))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << got << " differs from " << expected << " by " << error;
}

// Draws in double and then rounds to T, so the same seed gives float and double vectors that hold
// the same positions up to rounding.
template <typename T> std::vector<T> Uniform(int count, double low, double high, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> value(low, high);
    std::vector<T> values(count);
    for (T& v : values) v = T(value(random));
    return values;
}

// Counts around every block size of the three builds.
const int kCounts[] = {1, 2, 3, 4, 5, 7, 8, 9, 13, 15, 16, 17, 23, 27, 31, 33, 67, 130, 300};

// Every build of an array kernel against the reference, out of place (with
// guards) and in place (which must give the very same values).
template <typename Params, typename T, typename Ref>
void CheckArray(const std::vector<BuildOf<ArrayFunction<Params, T>>>& builds, const Params& params,
                const std::vector<T>& in, Ref reference, double tolerance) {
    const int count = int(in.size());
    for (const auto& b : builds) {
        // A fresh buffer per build keeps one build's results from hiding elements that the next
        // one leaves unwritten.
        Guarded<T> out(count);
        b.function(&params, out.data(), in.data(), count);
        EXPECT_TRUE(out.GuardsIntact()) << b.name << " count " << count;
        // Source and destination are one buffer here. A kernel that stores a block before it has
        // loaded all the inputs of that block would read its own results.
        std::vector<T> inPlace = in;
        b.function(&params, inPlace.data(), inPlace.data(), count);
        for (int i = 0; i < count; ++i) {
            // The reference receives the element in type T, so rounding the input to float is not
            // counted as an error of the kernel.
            EXPECT_TRUE(Close(out[i], reference(in[i]), tolerance))
                << b.name << " count " << count << " element " << i << " at " << in[i];
            // Bits are compared, so even a changed sign of zero between the two calls fails. Two
            // NaNs are accepted whatever their payloads are.
            EXPECT_TRUE(SameBits(out[i], inPlace[i]) || (std::isnan(out[i]) && std::isnan(inPlace[i])))
                << b.name << " in place, element " << i;
        }
    }
}

// Every build of a ramp kernel against the reference at start + i * step
// (callers choose dyadic starts and steps, so the positions are exact).
template <typename Params, typename T, typename Ref>
void CheckRamp(const std::vector<BuildOf<RampFunction<Params, T>>>& builds, const Params& params,
               double start, double step, int count, Ref reference, double tolerance) {
    // The expected position is computed afresh as start + i * step and not accumulated, so a
    // kernel that adds up steps must not drift beyond the tolerance.
    for (const auto& b : builds) {
        Guarded<T> out(count);
        b.function(&params, out.data(), start, step, count);
        EXPECT_TRUE(out.GuardsIntact()) << b.name << " count " << count;
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(Close(out[i], reference(start + i * step), tolerance))
                << b.name << " count " << count << " element " << i;
    }
}

// Both forms in both families over random positions in [low, high] and a
// dyadic ramp through the same range. floatRef and doubleRef take the
// position as the kernel sees it (float or double).
template <typename Params, typename FloatRef, typename DoubleRef>
void CheckKind(RampFunction<Params, float> rampSse2, RampFunction<Params, float> rampAvx2,
               RampFunction<Params, float> rampAvx512, ArrayFunction<Params, float> arraySse2,
               ArrayFunction<Params, float> arrayAvx2, ArrayFunction<Params, float> arrayAvx512,
               RampFunction<Params, double> rampDoubleSse2, RampFunction<Params, double> rampDoubleAvx2,
               RampFunction<Params, double> rampDoubleAvx512, ArrayFunction<Params, double> arrayDoubleSse2,
               ArrayFunction<Params, double> arrayDoubleAvx2, ArrayFunction<Params, double> arrayDoubleAvx512,
               const Params& params, double low, double high, FloatRef floatRef, DoubleRef doubleRef,
               double floatTolerance, double doubleTolerance) {
    // The seed grows with each count, so every length gets its own data and a repeated run gets
    // the same data again.
    uint32_t seed = 1;
    for (int count : kCounts) {
        // Only the first pointer of a group decides whether that form is tested, so a group must
        // be given whole or as NO_ARGS.
        if (arraySse2) {
            CheckArray(Runnable(arraySse2, arrayAvx2, arrayAvx512), params,
                       Uniform<float>(count, low, high, seed), floatRef, floatTolerance);
            CheckArray(Runnable(arrayDoubleSse2, arrayDoubleAvx2, arrayDoubleAvx512), params,
                       Uniform<double>(count, low, high, seed), doubleRef, doubleTolerance);
        }
        ++seed;
        if (rampSse2) {
            // 2^-6 steps from a dyadic start below low.
            const double step = std::ceil((high - low) * 64.0 / count) / 64.0;
            // Rounding down means the ramp starts at low only when low is a multiple of 1/64,
            // otherwise slightly below it.
            const double start = std::floor(low * 64.0) / 64.0;
            // The exact double position is rounded to float once before the formula sees it, which
            // matches a kernel that forms the position in double and then converts.
            CheckRamp(
                Runnable(rampSse2, rampAvx2, rampAvx512), params, start, step, count,
                [&](double x) { return floatRef(float(x)); }, floatTolerance);
            CheckRamp(Runnable(rampDoubleSse2, rampDoubleAvx2, rampDoubleAvx512), params, start, step, count,
                      doubleRef, doubleTolerance);
        }
    }
}

// Expands to three arguments in the order that CheckKind expects within each group: Sse2, Avx2,
// Avx512.
#define BUILD_ARGS(name) &YKernels::Sse2::name, &YKernels::Avx2::name, &YKernels::Avx512::name
// Fills one group of CheckKind for a kind that has no kernel of that form, as with the two-sided
// kinds, which are tested only as arrays.
#define NO_ARGS nullptr, nullptr, nullptr

// References written plainly from the formulas: T-typed arithmetic without
// fused multiply-adds, the C library for powers, floors and sines.

template <typename T> T QuadraticOf(const CurveQuadraticParams& p, T x) {
    // The coefficients are rounded to T before use, so the float version gathers float rounding at
    // each step. The other polynomial references compute in double and are rounded once by the
    // caller.
    return (T(p.a2) * x + T(p.a1)) * x + T(p.a0);
}

double SqrtQuadraticOf(const CurveSqrtQuadraticParams& p, double x) {
    // A negative or NaN radicand counts as 0, because s > 0 is false for both. The result is then
    // the quadratic at v = mapOffset.
    const double s = p.innerScale * x + p.innerOffset;
    const double v = p.mapScale * (s > 0 ? std::sqrt(s) : 0.0) + p.mapOffset;
    return (p.a2 * v + p.a1) * v + p.a0;
}

double CubicOf(const CurveCubicParams& p, double x) {
    return ((p.a3 * x + p.a2) * x + p.a1) * x + p.a0;
}

double QuarticOf(const CurveQuarticParams& p, double x) {
    // Splits the polynomial into a linear part and r * r times the rest; multiplied out it is a4
    // r^4 + a3 r^3 + a2 r^2 + a1 r + a0. At r = 0 each term except a0 vanishes, so the result is
    // exactly a0.
    const double r = x + p.shift;
    return (p.a1 * r + p.a0) + r * r * ((p.a3 * r + p.a2) + p.a4 * r * r);
}

double TwoHalvesOf(const CurveTwoHalvesParams& p, double x) {
    // breakX belongs to upper. A NaN fails the comparison and goes to lower, the opposite of
    // TwoPartOf.
    return QuarticOf(x >= p.breakX ? p.upper : p.lower, x);
}

template <typename T> T PowerOf(const CurvePowerParams& p, T x) {
    // The curve is base + range * (1 - (1 - u^exponent1)^exponent2). It starts at base for u = 0
    // and, with a positive exponent2, reaches base + range at u = 1 and stays there, because w is
    // clamped to 0 beyond that.
    const T u = (x + T(p.shift)) * T(p.scale);
    const T w = T(1) - std::pow(u, T(p.exponent1));
    // The test w > 0 also turns a NaN from the first power into 0, so a NaN position yields base +
    // range when exponent2 is positive.
    return (T(1) - std::pow(w > 0 ? w : T(0), T(p.exponent2))) * T(p.range) + T(p.base);
}

double TwoPartOf(const CurveTwoPartParams& p, double x) {
    // Written with < so that both breakX itself and a NaN take the upper part.
    return PowerOf<double>(x < p.breakX ? p.lower : p.upper, x);
}

template <typename T> T StairsOf(const CurveStairsParams& p, T x) {
    // The cast truncates toward zero, so phases between -1 and 1 share step 0. The phase must fit
    // an int32_t, as the conversion is undefined outside that range.
    return T(int32_t((x - T(p.startX)) * T(p.stepsPerX))) * T(p.stepY) + T(p.startY);
}

template <typename T> T PulsesOf(const CurvePulsesParams& p, T x) {
    // An odd quotient picks level1. This holds below startX too: a phase of -1.98 truncates to -1,
    // whose lowest bit is set.
    return int32_t((x - T(p.startX)) * T(p.halfPeriodsPerX)) & 1 ? T(p.level1) : T(p.level0);
}

template <typename T> T SawOf(const CurveSawParams& p, T x) {
    // Subtracting the floor gives a rising fraction on both sides of startX. A phase of -0.25 has
    // the floor -1 and the fraction 0.75.
    const T t = (x - T(p.startX)) * T(p.cyclesPerX);
    return (t - std::floor(t)) * T(p.height) + T(p.base);
}

template <typename T> T TriangleOf(const CurveTriangleParams& p, T x) {
    const T t = (x - T(p.startX)) * T(p.cyclesPerX);
    // The fraction f is folded around one half: f = 0 gives 0, f = 0.25 gives 0.5 and f = 0.5
    // gives the peak of 1, before height and base are applied.
    const T f = t - std::floor(t);
    return (T(1) - std::fabs(T(2) * f - T(1))) * T(p.height) + T(p.base);
}

template <typename T> T SineOf(const CurveSineParams& p, T x) {
    // Subtracting a quarter period puts the minimum, middle - amplitude, at startX.
    return std::sin((x - T(p.startX)) * T(p.radiansPerX) - T(1.5707963267948966)) * T(p.amplitude) +
           T(p.middle);
}

// A parameter record filled from a run of doubles.
template <typename Params> Params RecordOf(const double* values) {
    // Copies sizeof(Params) bytes, so Params must be trivially copyable and made of doubles only,
    // and values must hold at least as many doubles as the record.
    Params params;
    std::memcpy(&params, values, sizeof params);
    return params;
}

// Vector math through the test entry of one build, at one vector width.
template <typename T>
std::vector<T> ApplyVecMath(Build build, VecMathRoutine routine, int width, const std::vector<T>& x,
                            T exponent = T(0)) {
    // The initial -1 makes an element that was never written stand out in most checks.
    std::vector<T> out(x.size(), T(-1));
    bool done = false;
    if constexpr (sizeof(T) == 4) {
        // A build other than Avx512 goes to the Avx2 entry, so callers must take their builds from
        // VecMathWidths, which never lists the baseline.
        auto f = build == Build::Avx512 ? &YKernels::Avx512::VecMathForTesting
                                        : &YKernels::Avx2::VecMathForTesting;
        done = f(routine, width, out.data(), x.data(), exponent, int(x.size()));
    } else {
        auto f = build == Build::Avx512 ? &YKernels::Avx512::VecMathForTestingDouble
                                        : &YKernels::Avx2::VecMathForTestingDouble;
        done = f(routine, width, out.data(), x.data(), exponent, int(x.size()));
    }
    // A refused width is reported here, but the vector is still returned. ASSERT_TRUE cannot be
    // used because it returns without a value.
    EXPECT_TRUE(done) << "width " << width;
    return out;
}

// (build, width) pairs of the vector math that this processor can run.
template <typename T> std::vector<std::pair<Build, int>> VecMathWidths() {
    std::vector<std::pair<Build, int>> widths;
    // One 128-bit vector: 4 floats or 2 doubles. Avx2 is tested at 4 and 8 floats and Avx512 at 4,
    // 8 and 16, with half as many for doubles. Without either build the list is empty and the
    // loops over it do nothing.
    const int smallest = int(16 / sizeof(T));
    if (YKernels::CanRun(Build::Avx2))
        for (int w : {smallest, 2 * smallest}) widths.emplace_back(Build::Avx2, w);
    if (YKernels::CanRun(Build::Avx512))
        for (int w : {smallest, 2 * smallest, 4 * smallest}) widths.emplace_back(Build::Avx512, w);
    return widths;
}

} // namespace VecCurveTestsDetail

using namespace VecCurveTestsDetail;

TEST(VecCurveTests, CountsOfZeroOrLessWriteNothing) {
    // Records with ordinary values, so that a stray write would show.
    const double record[13] = {1, 0.5, 0.25, 2, 0.75, 1.5, 0.5, 1, 2, 0.125, 3, 1, 0.5};
    std::vector<float> srcF(64, 0.5f);
    std::vector<double> srcD(64, 0.5);
    int kernels = 0;
    // Counts one kernel per call, whatever number of builds can run here, so the total checked at
    // the end does not depend on the processor.
    auto check = [&](const auto& builds, auto call) {
        ++kernels;
        // The callback returns whether its own fresh buffer is untouched, so one stray write
        // cannot affect the next count.
        for (const auto& b : builds)
            for (int count : {0, -5}) {
                EXPECT_TRUE(call(b.function, count)) << b.name << " kernel " << kernels << " count " << count;
            }
    };
// Each entry produces two checks, one for the float kernel and one for the name with Double
// appended. The buffer has 64 elements, so a kernel that wrongly rounded 0 up to one block would
// write inside it and be noticed.
#define CHECK_NOTHING_RAMP(name, Params)                                                                     \
    check(CURVE_BUILDS(name), [&](auto f, int count) {                                                       \
        Guarded<float> out(64);                                                                              \
        const Params params = RecordOf<Params>(record);                                                      \
        f(&params, out.data(), 0.25, 0.125, count);                                                          \
        return out.Untouched();                                                                              \
    });                                                                                                      \
    check(CURVE_BUILDS(name##Double), [&](auto f, int count) {                                               \
        Guarded<double> out(64);                                                                             \
        const Params params = RecordOf<Params>(record);                                                      \
        f(&params, out.data(), 0.25, 0.125, count);                                                          \
        return out.Untouched();                                                                              \
    });
// Takes the build lists as arguments, so that the linear kernels can share the body while
// supplying lists without an Avx512 entry.
#define CHECK_NOTHING_ARRAY_BUILDS(name, Params, builds, buildsDouble)                                       \
    check(builds, [&](auto f, int count) {                                                                   \
        Guarded<float> out(64);                                                                              \
        const Params params = RecordOf<Params>(record);                                                      \
        f(&params, out.data(), srcF.data(), count);                                                          \
        return out.Untouched();                                                                              \
    });                                                                                                      \
    check(buildsDouble, [&](auto f, int count) {                                                             \
        Guarded<double> out(64);                                                                             \
        const Params params = RecordOf<Params>(record);                                                      \
        f(&params, out.data(), srcD.data(), count);                                                          \
        return out.Untouched();                                                                              \
    });
#define CHECK_NOTHING_ARRAY(name, Params)                                                                    \
    CHECK_NOTHING_ARRAY_BUILDS(name, Params, CURVE_BUILDS(name), CURVE_BUILDS(name##Double))
// The null is cast to ArrayFunction because a bare nullptr would give Runnable no pointer type to
// deduce F from. Further arguments after Params are accepted and ignored.
#define CHECK_NOTHING_LINEAR(name, Params, ...)                                                              \
    CHECK_NOTHING_ARRAY_BUILDS(                                                                              \
        name, Params,                                                                                        \
        Runnable(&YKernels::Sse2::name, &YKernels::Avx2::name, ArrayFunction<Params, float>(nullptr)),       \
        Runnable(&YKernels::Sse2::name##Double, &YKernels::Avx2::name##Double,                               \
                 ArrayFunction<Params, double>(nullptr)))
    // The kernel list calls one of the three macros per entry, and each of them runs two checks,
    // so the expected total of 48 stands for 24 entries. A change to the list has to be matched by
    // that number.
    YVEC_CURVE_KERNELS(CHECK_NOTHING_RAMP, CHECK_NOTHING_ARRAY, CHECK_NOTHING_LINEAR)
#undef CHECK_NOTHING_RAMP
#undef CHECK_NOTHING_ARRAY_BUILDS
#undef CHECK_NOTHING_ARRAY
#undef CHECK_NOTHING_LINEAR
    EXPECT_EQ(kernels, 48);
}

TEST(VecCurveTests, LinearKindAdvancesByRepeatedSteps) {
    // The value is 1 + 3 * x. From x = 2 in steps of 0.5 this gives 7 and then 1.5 more per
    // element. The leading 99 has no part in the expected results, so a kernel that used it would
    // fail.
    const CurveLinearParams p{99, 1, 3};
    for (const auto& b : CURVE_BUILDS(VecCurveLinearRamp)) {
        Guarded<float> out(4);
        b.function(&p, out.data(), 2, 0.5, 4);
        EXPECT_EQ(std::vector<float>(out.data(), out.data() + 4), (std::vector<float>{7, 8.5f, 10, 11.5f}))
            << b.name;
    }
    for (const auto& b : CURVE_BUILDS(VecCurveLinearRampDouble)) {
        Guarded<double> out(4);
        b.function(&p, out.data(), 2, 0.5, 4);
        EXPECT_EQ(std::vector<double>(out.data(), out.data() + 4), (std::vector<double>{7, 8.5, 10, 11.5}))
            << b.name;
    }
    // Long ramps, against the exact values (dyadic start, step and slope).
    const CurveLinearParams q{0, -0.75, 1.25};
    for (int count : kCounts) {
        CheckRamp(
            CURVE_BUILDS(VecCurveLinearRamp), q, -3.5, 0.0625, count,
            [&](double x) { return float(x * 1.25 - 0.75); }, 0);
        CheckRamp(
            CURVE_BUILDS(VecCurveLinearRampDouble), q, -3.5, 0.0625, count,
            [&](double x) { return x * 1.25 - 0.75; }, 0);
    }
}

TEST(VecCurveTests, LinearArrayUsesFloatRoundedSlopeAndOffset) {
    const CurveLinearParams p{0, 0.3, 0.1};
    // The expected line uses the constants rounded to float first. Computing in double and
    // rounding at the end would give slightly different values.
    const float slope = 0.1f, offset = 0.3f;
    // The small tolerances cover the difference between a fused multiply-add, which rounds once,
    // and the reference, which rounds the product and the sum separately.
    for (int count : kCounts) {
        const std::vector<float> in = Uniform<float>(count, -10, 10, count);
        CheckArray(
            Runnable(&YKernels::Sse2::VecCurveLinearArray, &YKernels::Avx2::VecCurveLinearArray,
                     ArrayFunction<CurveLinearParams, float>(nullptr)),
            p, in, [&](float x) { return x * slope + offset; }, 2e-7);
        CheckArray(
            Runnable(&YKernels::Sse2::VecCurveLinearArrayDouble, &YKernels::Avx2::VecCurveLinearArrayDouble,
                     ArrayFunction<CurveLinearParams, double>(nullptr)),
            p, Uniform<double>(count, -10, 10, count), [&](double x) { return x * 0.1 + 0.3; }, 1e-15);
    }
    // With offset 0 the fused and the plain forms agree: src * 0.1f exactly.
    const CurveLinearParams q{0, 0, 0.1};
    const std::vector<float> in = Uniform<float>(33, -10, 10, 5);
    CheckArray(
        Runnable(&YKernels::Sse2::VecCurveLinearArray, &YKernels::Avx2::VecCurveLinearArray,
                 ArrayFunction<CurveLinearParams, float>(nullptr)),
        q, in, [&](float x) { return x * 0.1f; }, 0);
}

TEST(VecCurveTests, PolynomialKindsMatchTheirFormulas) {
    // The float tolerance is about ten times wider than for the kinds below, because this
    // reference and its kernel work in float throughout. The others are compared with a double
    // result rounded once.
    for (const CurveQuadraticParams& p :
         {CurveQuadraticParams{0.7, -1.3, 0.2}, CurveQuadraticParams{-2.1, 0, 5.5}})
        CheckKind(
            BUILD_ARGS(VecCurveQuadraticRamp), BUILD_ARGS(VecCurveQuadraticArray),
            BUILD_ARGS(VecCurveQuadraticRampDouble), BUILD_ARGS(VecCurveQuadraticArrayDouble), p, -4, 4,
            [&](float x) { return QuadraticOf<float>(p, x); }, [&](double x) { return QuadraticOf(p, x); },
            3e-6, 1e-14);
    // The radicand changes sign inside the tested range for both records, at x = 1/3 and at x =
    // 1.5, so the clamp to 0 and the square root are both covered.
    for (const CurveSqrtQuadraticParams& p :
         {CurveSqrtQuadraticParams{0.5, -1, 2, 0, 0, 0, 0.25, -0.5, 1.5, 0.75},
          CurveSqrtQuadraticParams{-1.5, 0.3, 0.1, 1, 0, 0, -0.2, 3, -2, 1.1}})
        CheckKind(
            BUILD_ARGS(VecCurveSqrtQuadraticRamp), BUILD_ARGS(VecCurveSqrtQuadraticArray),
            BUILD_ARGS(VecCurveSqrtQuadraticRampDouble), BUILD_ARGS(VecCurveSqrtQuadraticArrayDouble), p, -3,
            3, [&](float x) { return float(SqrtQuadraticOf(p, x)); },
            [&](double x) { return SqrtQuadraticOf(p, x); }, 2.5e-7, 1e-14);
    for (const CurveCubicParams& p :
         {CurveCubicParams{0.3, -0.9, 1.7, -0.1}, CurveCubicParams{-2, 0.5, 0, 3}})
        CheckKind(
            BUILD_ARGS(VecCurveCubicRamp), BUILD_ARGS(VecCurveCubicArray),
            BUILD_ARGS(VecCurveCubicRampDouble), BUILD_ARGS(VecCurveCubicArrayDouble), p, -4, 4,
            [&](float x) { return float(CubicOf(p, x)); }, [&](double x) { return CubicOf(p, x); }, 2.5e-7,
            1e-14);
    for (const CurveQuarticParams& p : {CurveQuarticParams{-0.5, 0.2, -0.4, 1.1, -0.7, 0.3},
                                        CurveQuarticParams{1.25, -1, 0.5, 0.25, 2, -1}})
        CheckKind(
            BUILD_ARGS(VecCurveQuarticRamp), BUILD_ARGS(VecCurveQuarticArray),
            BUILD_ARGS(VecCurveQuarticRampDouble), BUILD_ARGS(VecCurveQuarticArrayDouble), p, -3, 3,
            [&](float x) { return float(QuarticOf(p, x)); }, [&](double x) { return QuarticOf(p, x); },
            2.5e-7, 1e-14);
    // The break at 0.375 lies inside the range from -3 to 3, so the random positions fall on both
    // halves.
    const CurveTwoHalvesParams halves{{-0.5, 0.2, -0.4, 1.1, -0.7, 0.3}, {1.25, -1, 0.5, 0.25, 2, -1}, 0.375};
    // Params is named explicitly because it cannot be deduced through the nullptr arguments of
    // NO_ARGS.
    CheckKind<CurveTwoHalvesParams>(
        NO_ARGS, BUILD_ARGS(VecCurveTwoSidedQuarticArray), NO_ARGS,
        BUILD_ARGS(VecCurveTwoSidedQuarticArrayDouble), halves, -3, 3,
        [&](float x) { return float(TwoHalvesOf(halves, x)); },
        [&](double x) { return TwoHalvesOf(halves, x); }, 2.5e-7, 1e-14);
}

TEST(VecCurveTests, PolynomialEdgeCases) {
    // Positions that round to the same float give the same float quadratic.
    const CurveQuadraticParams quadratic{0.1, 0.2, 0.3};
    for (const auto& b : CURVE_BUILDS(VecCurveQuadraticRamp)) {
        Guarded<float> out(3);
        // The three positions differ only from the ninth decimal on, far below the float spacing
        // near 1, so each becomes 1.0f. A kernel that kept them in double would not be using the
        // float formula.
        b.function(&quadratic, out.data(), 1 + 1e-9, 1e-10, 3);
        const float expected = QuadraticOf<float>(quadratic, 1.0f);
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(Close(out[i], expected, 1e-7)) << b.name;
        EXPECT_EQ(out[0], out[2]) << b.name;
    }
    // The double quadratic keeps coefficients that floats cannot hold.
    for (const auto& b : CURVE_BUILDS(VecCurveQuadraticArrayDouble)) {
        const double x = 1.0 / 3.0;
        double out = 0;
        b.function(&quadratic, &out, &x, 1);
        EXPECT_DOUBLE_EQ(out, (0.1 * x + 0.2) * x + 0.3) << b.name;
    }
    // A negative radicand gives the value at v = mapOffset.
    const CurveSqrtQuadraticParams sqrtQuadratic{2, 3, 4, 0, 0, 0, 0.5, -1, 1, 7};
    const float negative[] = {0.5f, 0.999f, -3};
    // This is (1 + 3) * 0.5 + 4 = 6. The radicand is x - 1 here, so 0.999 tests the clamp just
    // below the point where the root begins.
    const double mapped = (2 * 0.5 + 3) * 0.5 + 4;
    for (const auto& b : CURVE_BUILDS(VecCurveSqrtQuadraticArray)) {
        float out[3];
        b.function(&sqrtQuadratic, out, negative, 3);
        for (float v : out) EXPECT_EQ(v, float(mapped)) << b.name;
    }
    // Quartic with shift = -x0 at x0 gives a0 exactly, in both forms.
    const CurveQuarticParams quartic{-1.7, 0.3, -0.2, 0.9, 1.1, 0.4};
    // Only the first element is compared, since the second lies one step away from the point where
    // r is 0.
    for (const auto& b : CURVE_BUILDS(VecCurveQuarticRampDouble)) {
        double out[2];
        b.function(&quartic, out, 1.7, 1, 2);
        EXPECT_EQ(out[0], 0.4) << b.name;
    }
    for (const auto& b : CURVE_BUILDS(VecCurveQuarticArray)) {
        const float x = 1.5f;
        // The position is 1.5 and not 1.7 as above because 1.5 is exact in float. With 1.7f the
        // sum x + shift would leave a small remainder and the result would not be exactly a0.
        const CurveQuarticParams shifted{-1.5, 0.3, -0.2, 0.9, 1.1, 0.4};
        float out = 0;
        b.function(&shifted, &out, &x, 1);
        EXPECT_EQ(out, 0.4f) << b.name;
    }
    // Two halves: breakX itself takes upper, the next smaller value lower.
    const CurveTwoHalvesParams halves{{0, 0, 0, 0, 0, -1}, {0, 0, 0, 0, 0, 1}, 0.25};
    for (const auto& b : CURVE_BUILDS(VecCurveTwoSidedQuarticArrayDouble)) {
        // The two sides alternate, so a vector holds both and the choice must be made per element.
        // Nineteen is not a multiple of 2, 4, 8 or 16, which leaves elements after the last full
        // vector.
        std::vector<double> in(19, 0.25);
        for (size_t i = 1; i < in.size(); i += 2) in[i] = std::nextafter(0.25, 0.0);
        std::vector<double> out(in.size());
        b.function(&halves, out.data(), in.data(), int(in.size()));
        for (size_t i = 0; i < in.size(); ++i)
            EXPECT_EQ(out[i], i % 2 ? -1 : 1) << b.name << " element " << i;
    }
    for (const auto& b : CURVE_BUILDS(VecCurveTwoSidedQuarticArray)) {
        std::vector<float> in(19, 0.25f);
        for (size_t i = 1; i < in.size(); i += 2) in[i] = std::nextafter(0.25f, 0.0f);
        std::vector<float> out(in.size());
        b.function(&halves, out.data(), in.data(), int(in.size()));
        for (size_t i = 0; i < in.size(); ++i)
            EXPECT_EQ(out[i], i % 2 ? -1 : 1) << b.name << " element " << i;
    }
}

// The shifts are multiples of 1/64, so the ramps of CheckKind start exactly at u = 0. Below it a
// fractional exponent would give NaN. The part from u = 1 to 1.2 covers the clamp.
TEST(VecCurveTests, PowerKindsMatchTheirFormulas) {
    // u = (x + shift) * scale runs from 0 to 1.2 over [low, high]; the outer
    // exponent stays at 1 or above, where the vector powers are well behaved.
    for (const CurvePowerParams& p :
         {CurvePowerParams{2.5, 0.25, 1, 2, 1.7, 1.3}, CurvePowerParams{-1, 0.5, -0.5, 3, 0.4, 2.5},
          CurvePowerParams{0.5, 1, 0.25, -1, 3, 1}})
        CheckKind(
            BUILD_ARGS(VecCurvePowerRamp), BUILD_ARGS(VecCurvePowerArray),
            BUILD_ARGS(VecCurvePowerRampDouble), BUILD_ARGS(VecCurvePowerArrayDouble), p, -p.shift,
            1.2 / p.scale - p.shift, [&](float x) { return PowerOf<float>(p, x); },
            [&](double x) { return PowerOf<double>(p, x); }, 2e-6, 1e-14);
    // Over the range from 1 to 2.9, lower sees u from 0.875 up to 1 and upper sees u from 0.25 to
    // 0.95, so neither part meets a negative u.
    const CurveTwoPartParams twoPart{{2.5, 0.25, 1, 2, 1.7, 1.3}, {-1, 0.5, -0.5, 3, 0.4, 2.5}, 1.5};
    CheckKind<CurveTwoPartParams>(
        NO_ARGS, BUILD_ARGS(VecCurveTwoSidedPowerArray), NO_ARGS,
        BUILD_ARGS(VecCurveTwoSidedPowerArrayDouble), twoPart, 1, 2.9,
        [&](float x) { return float(TwoPartOf(twoPart, x)); },
        [&](double x) { return TwoPartOf(twoPart, x); }, 2.5e-7, 1e-15);
}

TEST(VecCurveTests, PowerEdgeCases) {
    // Exponents 1 and 1: the straight line base + range * u, clamped past u = 1.
    const CurvePowerParams line{0, 0.5, 1, 2, 1, 1};
    struct Case {
        float x, y;
    };
    // u is half of x, so x = 2 just reaches the end value 3, while 3 and 7 lie beyond it and must
    // stay at 3.
    const Case cases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 3}, {7, 3}};
    for (const auto& b : CURVE_BUILDS(VecCurvePowerArray)) {
        // Counts 1, 5 and 21 leave one element after groups of four, and 16 leaves none, so both
        // ways of computing a power meet the clamp.
        for (int count : {1, 5, 16, 21}) {
            std::vector<float> in(count), out(count);
            for (int i = 0; i < count; ++i) in[i] = cases[i % 5].x;
            b.function(&line, out.data(), in.data(), count);
            for (int i = 0; i < count; ++i)
                EXPECT_TRUE(Close(out[i], cases[i % 5].y, 1e-6)) << b.name << " " << i;
        }
    }
    // Two parts: breakX itself takes upper, and so does NaN (whose NaN power
    // the clamp turns into 0).
    const CurveTwoPartParams twoPart{{0, 1, -1, 0, 1, 1}, {0, 1, 1, 0, 1, 1}, 0.5};
    for (const auto& b : CURVE_BUILDS(VecCurveTwoSidedPowerArray)) {
        const float in[] = {0.5f, std::nextafter(0.5f, 0.0f), std::nanf("")};
        float out[3];
        b.function(&twoPart, out, in, 3);
        EXPECT_EQ(out[0], 1) << b.name;
        EXPECT_EQ(out[1], -1) << b.name;
        EXPECT_EQ(out[2], 1) << b.name;
    }
}

TEST(VecCurveTests, GroupsUseVectorMathAndTheLastElementsTheCLibrary) {
    // A negative u with exponent1 = 2: the vector power gives NaN, powf and pow
    // the square. So NaN marks exactly the elements computed in groups: all
    // but the last count mod 4 (float) or count mod 2 (double) in the wider
    // builds, none in the baseline build.
    const CurvePowerParams p{0, -1, 0, 1, 2, 1};
    for (int count : {1, 3, 4, 5, 13, 23, 27, 31}) {
        const std::vector<float> in(count, 0.5f);
        for (const auto& b : CURVE_BUILDS(VecCurvePowerArray)) {
            std::vector<float> out(count);
            b.function(&p, out.data(), in.data(), count);
            // For a count of 13 the first 12 elements are grouped and only the last uses powf. The
            // same rule for both wider builds means that what remains after wide vectors is still
            // taken in fours.
            const int grouped = b.build == Build::Baseline ? 0 : count - count % 4;
            for (int i = 0; i < count; ++i) {
                if (i < grouped)
                    EXPECT_TRUE(std::isnan(out[i])) << b.name << " count " << count << " element " << i;
                else
                    EXPECT_FLOAT_EQ(out[i], 0.25f) << b.name << " count " << count << " element " << i;
            }
        }
        const std::vector<double> inD(count, 0.5);
        for (const auto& b : CURVE_BUILDS(VecCurvePowerArrayDouble)) {
            std::vector<double> out(count);
            b.function(&p, out.data(), inD.data(), count);
            // With doubles the smallest group is two, so at most one element is left for pow: a
            // count of 23 has 22 grouped.
            const int grouped = b.build == Build::Baseline ? 0 : count - count % 2;
            for (int i = 0; i < count; ++i) {
                if (i < grouped)
                    EXPECT_TRUE(std::isnan(out[i])) << b.name << " count " << count << " element " << i;
                else
                    EXPECT_DOUBLE_EQ(out[i], 0.25) << b.name << " count " << count << " element " << i;
            }
        }
    }
    // A phase of 3e9: the vector sine takes it as 0 (so out = middle), sinf
    // and sin give their true value; again only the last elements differ.
    const CurveSineParams sine{0, 0, 5, 1, 0, 1};
    for (int count : {3, 13, 23, 27}) {
        const std::vector<float> in(count, 3e9f);
        // Follows the float arithmetic of the formula, so the phase is rounded to float before the
        // sine is taken. A double phase would give an unrelated sine at this size.
        const float last = std::sin(3e9f - 1.5707964f) + 5;
        // If the true sine were too small to change 5, grouped and single elements would look
        // alike and the check below would prove nothing.
        ASSERT_NE(last, 5);
        for (const auto& b : CURVE_BUILDS(VecCurveSineArray)) {
            std::vector<float> out(count);
            b.function(&sine, out.data(), in.data(), count);
            const int grouped = b.build == Build::Baseline ? 0 : count - count % 4;
            for (int i = 0; i < count; ++i)
                EXPECT_FLOAT_EQ(out[i], i < grouped ? 5 : last)
                    << b.name << " count " << count << " element " << i;
        }
        const std::vector<double> inD(count, 3e9);
        const double lastD = std::sin(3e9 - 1.5707963267948966) + 5;
        for (const auto& b : CURVE_BUILDS(VecCurveSineArrayDouble)) {
            std::vector<double> out(count);
            b.function(&sine, out.data(), inD.data(), count);
            const int grouped = b.build == Build::Baseline ? 0 : count - count % 2;
            for (int i = 0; i < count; ++i)
                EXPECT_DOUBLE_EQ(out[i], i < grouped ? 5 : lastD)
                    << b.name << " count " << count << " element " << i;
        }
    }
    // Exponent1 = 0.5 on a negative u: powf gives NaN, the clamp makes w = 0
    // and the last elements give base + range; groups let the NaN through.
    const CurvePowerParams root{0, -1, 1, 2, 0.5, 1};
    // Exponent2 = 0 at u = 1: pow(0, 0) is NaN in a group, 1 for the C library.
    const CurvePowerParams zeroPower{0, 1, 1, 2, 1, 0};
    for (const auto& b : CURVE_BUILDS(VecCurvePowerArray)) {
        // Seven floats make one group of four and three single elements, so index 0 stands for the
        // group and index 6 for the C library.
        const std::vector<float> in(7, 0.5f), ones(7, 1.0f);
        std::vector<float> out(7), zeroOut(7);
        b.function(&root, out.data(), in.data(), 7);
        b.function(&zeroPower, zeroOut.data(), ones.data(), 7);
        const bool grouped = b.build != Build::Baseline;
        EXPECT_EQ(std::isnan(out[0]), grouped) << b.name;
        EXPECT_EQ(out[6], 3) << b.name;
        EXPECT_EQ(std::isnan(zeroOut[0]), grouped) << b.name;
        // At u = 1 the inner w is 0, pow(0, 0) is 1 in the C library, and (1 - 1) * 2 + 1 leaves
        // the base of 1.
        EXPECT_EQ(zeroOut[6], 1) << b.name;
    }
}

TEST(VecCurveTests, PeriodicKindsMatchTheirFormulas) {
    // Ranges on both sides of startX: negative phases must give the same
    // values in every build (the floor of a negative phase is below it).
    for (const CurveStairsParams& p :
         {CurveStairsParams{0, 0.3, 1, 0, 4, 0.5}, CurveStairsParams{0, -1, -2, 0, 2.5, -0.75}})
        CheckKind(
            BUILD_ARGS(VecCurveStaircaseRamp), BUILD_ARGS(VecCurveStaircaseArray),
            BUILD_ARGS(VecCurveStaircaseRampDouble), BUILD_ARGS(VecCurveStaircaseArrayDouble), p, -5, 5,
            [&](float x) { return StairsOf<float>(p, x); }, [&](double x) { return StairsOf<double>(p, x); },
            1e-6, 1e-14);
    // The result is one of two levels, so a tolerance of 0 requires the kernel to truncate each
    // phase to an integer of the same parity as the reference does.
    for (const CurvePulsesParams& p :
         {CurvePulsesParams{0, 0.3, 1, -2, 0, 4}, CurvePulsesParams{0, -1, 0.5, 0.25, 0, 0.7}})
        CheckKind(
            BUILD_ARGS(VecCurveSquareRamp), BUILD_ARGS(VecCurveSquareArray),
            BUILD_ARGS(VecCurveSquareRampDouble), BUILD_ARGS(VecCurveSquareArrayDouble), p, -5, 5,
            [&](float x) { return PulsesOf<float>(p, x); }, [&](double x) { return PulsesOf<double>(p, x); },
            0, 0);
    for (const CurveSawParams& p :
         {CurveSawParams{0, 0.3, 1, 2, 1.5}, CurveSawParams{0, -1, -0.5, 0.75, 3.25}})
        CheckKind(
            BUILD_ARGS(VecCurveSawtoothRamp), BUILD_ARGS(VecCurveSawtoothArray),
            BUILD_ARGS(VecCurveSawtoothRampDouble), BUILD_ARGS(VecCurveSawtoothArrayDouble), p, -5, 5,
            [&](float x) { return SawOf<float>(p, x); }, [&](double x) { return SawOf<double>(p, x); }, 1e-6,
            1e-14);
    for (const CurveTriangleParams& p :
         {CurveTriangleParams{0, 0.3, 1, 2, 0, 1.5}, CurveTriangleParams{0, -1, -0.5, 0.75, 0, 3.25}})
        CheckKind(
            BUILD_ARGS(VecCurveTriangleRamp), BUILD_ARGS(VecCurveTriangleArray),
            BUILD_ARGS(VecCurveTriangleRampDouble), BUILD_ARGS(VecCurveTriangleArrayDouble), p, -5, 5,
            [&](float x) { return TriangleOf<float>(p, x); },
            [&](double x) { return TriangleOf<double>(p, x); }, 1e-6, 1e-14);
    // In the second record the phase reaches about 43 radians, where neighboring floats are 3.8e-6
    // apart. The float tolerance is wider than for the other periodic kinds to allow for that.
    for (const CurveSineParams& p :
         {CurveSineParams{0, 0.3, 1, 2, 0, 1.5}, CurveSineParams{0, -1, -0.5, 0.75, 0, 7.25}})
        CheckKind(
            BUILD_ARGS(VecCurveSineRamp), BUILD_ARGS(VecCurveSineArray), BUILD_ARGS(VecCurveSineRampDouble),
            BUILD_ARGS(VecCurveSineArrayDouble), p, -5, 5, [&](float x) { return SineOf<float>(p, x); },
            [&](double x) { return SineOf<double>(p, x); }, 1e-5, 3e-14);
}

TEST(VecCurveTests, PeriodicEdgeCases) {
    // Stairs (startX 0, 4 steps per x, from 1 by 0.5) truncate toward zero:
    // the step around startX is twice as wide.
    const CurveStairsParams stairs{0, 0, 1, 0, 4, 0.5};
    // Traced: 0.3 * 4 = 1.2 gives step 1 and the value 1.5; -0.2 * 4 = -0.8 gives step 0 and the
    // value 1; -0.3 * 4 = -1.2 gives step -1 and the value 0.5. The last entry has a phase of
    // 2.999, which must not round up to 3.
    const float stairsIn[] = {0.3f, -0.2f, -0.3f, -0.125f, -0.375f, 0.74975f};
    const float stairsOut[] = {1.5f, 1, 0.5f, 1, 0.5f, 2};
    // Pulses (startX 0, 2 half periods per x): level0 on (-0.5, 0.5).
    const CurvePulsesParams pulses{0, 0, 10, 20, 0, 2};
    // The boundaries are part of the table: 0.5 and -0.5 give the quotients 1 and -1, both odd, so
    // both take level1. 1.85 gives 3.7, which truncates to 3.
    const float pulsesIn[] = {-0.49f, 0.49f, 0.5f, 0.99f, -0.5f, -0.99f, 1.85f, -0.25f};
    const float pulsesOut[] = {10, 10, 20, 20, 20, 20, 20, 10};
    // Saw (base 1, height 2): base at startX, almost base + height below it.
    const CurveSawParams saw{0, 0, 1, 2, 1};
    // For -1e-6 the fraction is 0.999999 and the value 2.999998. It is listed as 3 because the
    // tolerance at that size is 3e-6.
    const float sawIn[] = {0, -0.25f, 0.5f, -1e-6f, 3};
    const float sawOut[] = {1, 2.5f, 2, 3, 1};
    // Triangle (height 2, base 0): 1, 2, 1 at a quarter, half and three quarters.
    const CurveTriangleParams triangle{0, 0, 0, 2, 0, 1};
    const float triangleIn[] = {0.25f, 0.5f, 0.75f, 0, 1, -0.25f, -0.5f};
    const float triangleOut[] = {1, 2, 1, 0, 0, 1, 2};
    // Repeating the short tables gives lengths from 5 to 72, so the same values are computed both
    // in full vectors and as leftovers.
    for (int repeat : {1, 3, 9}) {
        auto check = [&](const auto& builds, const auto& params, const float* in, const float* expected,
                         int n, double tolerance) {
            std::vector<float> src, want;
            for (int r = 0; r < repeat; ++r) {
                src.insert(src.end(), in, in + n);
                want.insert(want.end(), expected, expected + n);
            }
            for (const auto& b : builds) {
                std::vector<float> out(src.size());
                b.function(&params, out.data(), src.data(), int(src.size()));
                for (size_t i = 0; i < src.size(); ++i)
                    EXPECT_TRUE(Close(out[i], want[i], tolerance)) << b.name << " at " << src[i];
            }
        };
        check(CURVE_BUILDS(VecCurveStaircaseArray), stairs, stairsIn, stairsOut, 6, 0);
        check(CURVE_BUILDS(VecCurveSquareArray), pulses, pulsesIn, pulsesOut, 8, 0);
        check(CURVE_BUILDS(VecCurveSawtoothArray), saw, sawIn, sawOut, 5, 1e-6);
        check(CURVE_BUILDS(VecCurveTriangleArray), triangle, triangleIn, triangleOut, 7, 1e-6);
    }
    // Double family: a quotient of -2.5 truncates to -2, one of 1.0 is odd.
    const CurveStairsParams stairsD{0, 1, 0, 0, 1, 1};
    const CurvePulsesParams pulsesD{0, 1, 10, 20, 0, 1};
    for (const auto& b : CURVE_BUILDS(VecCurveStaircaseArrayDouble)) {
        // Three elements are one more than a vector of two doubles, so an element is left over in
        // addition to a pair.
        const double in[] = {-1.5, -1.5, -1.5};
        double out[3];
        b.function(&stairsD, out, in, 3);
        for (double v : out) EXPECT_EQ(v, -2) << b.name;
    }
    for (const auto& b : CURVE_BUILDS(VecCurveSquareArrayDouble)) {
        const double in[] = {2, 2, 2};
        double out[3];
        b.function(&pulsesD, out, in, 3);
        for (double v : out) EXPECT_EQ(v, 20) << b.name;
    }
    // A tiny negative phase rounds up to a whole cycle: 1 - 1e-9 is 1.0f.
    const CurveSawParams unitSaw{0, 0, 0, 1, 1};
    for (const auto& b : CURVE_BUILDS(VecCurveSawtoothArray)) {
        // Floats just below 1 are about 6e-8 apart, so 1 - 1e-9 has no float of its own. The
        // fraction can therefore reach 1, and the kernel must return base + height there and not
        // wrap to base.
        const std::vector<float> in(9, -1e-9f);
        std::vector<float> out(9);
        b.function(&unitSaw, out.data(), in.data(), 9);
        for (float v : out) EXPECT_EQ(v, 1.0f) << b.name;
    }
    // Sine: the minimum at startX, the middle a quarter period later.
    const CurveSineParams sine{0, 0.5, 1, 2, 0, 3};
    for (const auto& b : CURVE_BUILDS(VecCurveSineArray)) {
        std::vector<float> in(9, 0.5f), out(9);
        // With 3 radians per x, an offset of pi / 6 is a quarter period, so the odd elements sit
        // at the middle value 1 and the even ones at the minimum 1 - 2 = -1.
        for (size_t i = 1; i < in.size(); i += 2) in[i] = float(0.5 + M_PI / 6);
        b.function(&sine, out.data(), in.data(), 9);
        for (size_t i = 0; i < in.size(); ++i)
            EXPECT_TRUE(Close(out[i], i % 2 ? 1 : -1, 4e-6)) << b.name << i;
    }
    for (const auto& b : CURVE_BUILDS(VecCurveSineRampDouble)) {
        double out[5];
        // Each step is a quarter period, so the expected values run -1, 1, 3, 1, -1 through a
        // whole cycle.
        b.function(&sine, out, 0.5, M_PI / 6, 5);
        for (int i = 0; i < 5; ++i) EXPECT_NEAR(out[i], 1 - 2 * std::cos(i * M_PI / 2), 1e-14) << b.name << i;
    }
}

TEST(VecCurveTests, FillFirstRampsTreatTinyStepsAsNone) {
    // Power, stairs and sine ramps: |step| < 1e-10 (and NaN) repeats start;
    // 1e-10 itself is a step. The other ramps always step.
    const CurvePowerParams power{0, 1, 0, 1, 1, 1};
    // The steep slopes make tiny steps visible: at 2e-10 the stairs have a phase near 2, and the
    // sine below has moved by 0.2 radians.
    const CurveStairsParams stairs{0, 0, 0, 0, 1e10, 1};
    const CurveSineParams sine{0, 0, 0, 1, 0, 1e9};
    const CurveSawParams saw{0, 0, 0, 1, 1e9};
    const double start = 0.125;
    for (double step : {5e-11, 0.0, -5e-11, std::nan(""), 1e-10}) {
        // This is false for NaN, so the checks below expect a NaN step to behave like no step.
        const bool steps = step == 1e-10;
        for (const auto& b : CURVE_BUILDS(VecCurvePowerRampDouble)) {
            double out[3];
            b.function(&power, out, start, step, 3);
            EXPECT_NEAR(out[2], steps ? start + 2e-10 : start, 1e-15) << b.name << " step " << step;
            EXPECT_NEAR(out[0], start, 1e-15) << b.name;
        }
        for (const auto& b : CURVE_BUILDS(VecCurveStaircaseRamp)) {
            float out[3];
            b.function(&stairs, out, 0, step, 3);
            // Only the sign is checked, because the phase after two steps may round to just under
            // 2 and truncate to 1.
            EXPECT_EQ(out[2] > 0, steps) << b.name << " step " << step;
        }
        for (const auto& b : CURVE_BUILDS(VecCurveSineRampDouble)) {
            double out[3];
            b.function(&sine, out, 0, step, 3);
            EXPECT_NEAR(out[2], steps ? std::sin(0.2 - M_PI / 2) : -1, 1e-9) << b.name << " step " << step;
        }
    }
    for (const auto& b : CURVE_BUILDS(VecCurvePowerRamp)) {
        float out[5];
        b.function(&power, out, 0.3, 5e-11, 5);
        // Equal positions must give identical floats, while the value itself is only held to 1e-6.
        for (float v : out) EXPECT_EQ(v, out[0]) << b.name;
        EXPECT_NEAR(out[0], 0.3f, 1e-6) << b.name;
    }
    for (const auto& b : CURVE_BUILDS(VecCurveSawtoothRamp)) {
        float out[3];
        // The same 5e-11 step that the ramps above ignore counts here: at 1e9 cycles per x it
        // advances the phase by 0.05 per element.
        b.function(&saw, out, 0, 5e-11, 3);
        EXPECT_EQ(out[0], 0) << b.name;
        EXPECT_TRUE(Close(out[1], 0.05, 1e-5)) << b.name;
        EXPECT_TRUE(Close(out[2], 0.1, 1e-5)) << b.name;
    }
}

TEST(VecCurveTests, VecLogExpPowSpecialValues) {
    const float inf = std::numeric_limits<float>::infinity();
    // The odd payload makes it possible to tell a NaN passed through from one newly made by the
    // routine.
    const float nan = std::bit_cast<float>(0x7FC12345u);
    for (const auto& [build, width] : VecMathWidths<float>()) {
        auto apply = [&](VecMathRoutine routine, std::vector<float> x, float e = 0) {
            // Fills up to a multiple of the width with a harmless 1: one value at width 8 becomes
            // 8 values, and eight values at width 16 become 16.
            x.resize((x.size() + width - 1) / width * width, 1.0f);
            return ApplyVecMath(build, routine, width, x, e);
        };
        // 1e-39f is subnormal and is treated like zero, giving -inf. Negative inputs, -inf
        // included, give one fixed NaN pattern, while an incoming NaN keeps its own bits.
        const auto log = apply(VecMathRoutine::Log, {1, -1, -0.0f, 1e-39f, inf, -inf, nan, 0});
        EXPECT_EQ(log[0], 0) << width;
        EXPECT_EQ(Bits(log[1]), 0x7FC00101u) << width;
        EXPECT_EQ(log[2], -inf) << width;
        EXPECT_EQ(log[3], -inf) << width;
        EXPECT_EQ(log[4], inf) << width;
        EXPECT_EQ(Bits(log[5]), 0x7FC00101u) << width;
        EXPECT_EQ(Bits(log[6]), Bits(nan)) << width;
        EXPECT_EQ(log[7], -inf) << width;
        // The limits lie inside the float range. e^87.3 is about 8e37 and would still fit, yet it
        // becomes inf, and -87.3 becomes 0. The results just inside both limits are finite and
        // normal.
        const auto exp = apply(VecMathRoutine::Exp, {0, 87.29f, 87.3f, -87.3f, nan, inf, -inf, -87.29f});
        EXPECT_EQ(exp[0], 1) << width;
        EXPECT_TRUE(std::isfinite(exp[1]) && exp[1] > 1e37f) << width;
        EXPECT_EQ(exp[2], inf) << width;
        EXPECT_EQ(exp[3], 0) << width;
        EXPECT_EQ(Bits(exp[4]), Bits(nan)) << width;
        EXPECT_EQ(exp[5], inf) << width;
        EXPECT_EQ(exp[6], 0) << width;
        EXPECT_TRUE(std::isnormal(exp[7])) << width;
        // The results are those of exp(e * log(x)): 0 to the power 0 is 0 * -inf and so NaN, a
        // negative base fails in the logarithm even for a whole exponent, and 0 to the power -1
        // gives inf.
        EXPECT_EQ(apply(VecMathRoutine::Pow, {1}, 2.5f)[0], 1) << width;
        EXPECT_EQ(apply(VecMathRoutine::Pow, {0}, 2)[0], 0) << width;
        EXPECT_TRUE(std::isnan(apply(VecMathRoutine::Pow, {0}, 0)[0])) << width;
        EXPECT_TRUE(std::isnan(apply(VecMathRoutine::Pow, {-8}, 3)[0])) << width;
        EXPECT_EQ(apply(VecMathRoutine::Pow, {0}, -1)[0], inf) << width;
        EXPECT_EQ(apply(VecMathRoutine::Pow, {inf}, -1)[0], 0) << width;
    }
    const double infD = std::numeric_limits<double>::infinity();
    const double nanD = std::bit_cast<double>(0x7FF8000000012345ull);
    for (const auto& [build, width] : VecMathWidths<double>()) {
        auto apply = [&](VecMathRoutine routine, std::vector<double> x, double e = 0) {
            // Pads as in the float case; the double widths are 2, 4 and 8.
            x.resize((x.size() + width - 1) / width * width, 1.0);
            return ApplyVecMath(build, routine, width, x, e);
        };
        const auto log = apply(VecMathRoutine::Log, {1, -1, -0.0, 1e-310, infD, -infD, nanD, 0.5});
        EXPECT_EQ(log[0], 0) << width;
        EXPECT_EQ(Bits(log[1]), 0x7FF8000000000101ull) << width;
        EXPECT_EQ(log[2], -infD) << width;
        EXPECT_EQ(log[3], -infD) << width;
        EXPECT_EQ(log[4], infD) << width;
        EXPECT_EQ(Bits(log[5]), 0x7FF8000000000101ull) << width;
        EXPECT_EQ(Bits(log[6]), Bits(nanD)) << width;
        EXPECT_NEAR(log[7], -M_LN2, 1e-16) << width;
        // The limits again lie a little inside the range of the type: doubles hold e^x up to about
        // x = 709.78, but 708.39 already gives inf and -708.39 gives 0.
        const auto exp = apply(VecMathRoutine::Exp, {0, 708.38, 708.39, -708.39, nanD, -infD});
        EXPECT_EQ(exp[0], 1) << width;
        EXPECT_TRUE(std::isfinite(exp[1])) << width;
        EXPECT_EQ(exp[2], infD) << width;
        EXPECT_EQ(exp[3], 0) << width;
        EXPECT_EQ(Bits(exp[4]), Bits(nanD)) << width;
        EXPECT_EQ(exp[5], 0) << width;
        EXPECT_EQ(apply(VecMathRoutine::Pow, {1}, 2.5)[0], 1) << width;
        EXPECT_TRUE(std::isnan(apply(VecMathRoutine::Pow, {0}, 0)[0])) << width;
        EXPECT_TRUE(std::isnan(apply(VecMathRoutine::Pow, {-8}, 3)[0])) << width;
        EXPECT_EQ(apply(VecMathRoutine::Pow, {0}, -1)[0], infD) << width;
    }
}

TEST(VecCurveTests, VecSinSpecialValues) {
    const float inf = std::numeric_limits<float>::infinity();
    for (const auto& [build, width] : VecMathWidths<float>()) {
        auto apply = [&](std::vector<float> x) {
            // Exactly one vector is passed, because the result for inf depends on what shares the
            // vector. The lists have at most four values, which fits the smallest float width.
            x.resize(width, 0.5f);
            return ApplyVecMath(build, VecMathRoutine::Sin, width, x);
        };
        // Phases too large to reduce come back as zero with the sign of the input, so the sign bit
        // has to be checked separately from the value.
        const auto zeros = apply({0, -0.0f, 3e9f, -3e9f});
        EXPECT_TRUE(zeros[0] == 0 && !std::signbit(zeros[0])) << width;
        EXPECT_TRUE(zeros[1] == 0 && std::signbit(zeros[1])) << width;
        EXPECT_TRUE(zeros[2] == 0 && !std::signbit(zeros[2])) << width;
        EXPECT_TRUE(zeros[3] == 0 && std::signbit(zeros[3])) << width;
        EXPECT_TRUE(std::isnan(apply({inf})[0])) << width;
        // A huge finite phase in the same vector turns inf into +0 too.
        const auto mixed = apply({inf, 3e9f});
        EXPECT_TRUE(mixed[0] == 0 && mixed[1] == 0) << width;
        // An ordinary element next to a huge phase must still get its true sine.
        EXPECT_FLOAT_EQ(mixed[2], std::sin(0.5f)) << width;
    }
    const double infD = std::numeric_limits<double>::infinity();
    for (const auto& [build, width] : VecMathWidths<double>()) {
        // Unlike in the float case, inf stays NaN in double even with a huge phase beside it. The
        // smallest width is 2, so both special elements always fit.
        std::vector<double> x(width, 0.5);
        x[0] = infD;
        x[1] = -3e9;
        const auto out = ApplyVecMath(build, VecMathRoutine::Sin, width, x);
        EXPECT_TRUE(std::isnan(out[0])) << width;
        EXPECT_TRUE(out[1] == 0 && std::signbit(out[1])) << width;
    }
}

TEST(VecCurveTests, VecMathAccuracy) {
    // The Cephes polynomials keep within a few units in the last place over
    // the ranges the curves use.
    struct Case {
        // For Log, reference is null and the test calls std::log itself. The tolerances go to
        // Close, so they are relative for results above 1 and absolute below.
        VecMathRoutine routine;
        double low, high;
        double (*reference)(double);
        double floatTolerance, doubleTolerance;
    };
    const Case cases[] = {
        {VecMathRoutine::Log, -40, 40, nullptr, 2e-7, 4e-16}, // low and high are exponents of 2
        {VecMathRoutine::Exp, -87, 87, [](double x) { return std::exp(x); }, 2e-7, 4e-16},
        {VecMathRoutine::Sin, -100, 100, [](double x) { return std::sin(x); }, 2e-7, 4e-16},
    };
    for (const Case& c : cases) {
        // 512 is a multiple of each tested width from 2 to 16, so no padding is needed.
        std::vector<double> xD = Uniform<double>(512, c.low, c.high, 7);
        // Drawing exponents and not values spreads the inputs evenly over magnitudes from 2^-40 to
        // 2^40.
        if (c.routine == VecMathRoutine::Log)
            for (double& x : xD) x = std::exp2(x);
        std::vector<float> xF(xD.begin(), xD.end());
        for (const auto& [build, width] : VecMathWidths<float>()) {
            const auto out = ApplyVecMath(build, c.routine, width, xF);
            for (size_t i = 0; i < xF.size(); ++i) {
                // The reference is evaluated at the rounded float input. Using the double it came
                // from would charge the input rounding to the routine.
                const double want = c.reference ? c.reference(xF[i]) : std::log(double(xF[i]));
                EXPECT_TRUE(Close(out[i], want, c.floatTolerance)) << int(c.routine) << " at " << xF[i];
            }
        }
        for (const auto& [build, width] : VecMathWidths<double>()) {
            const auto out = ApplyVecMath(build, c.routine, width, xD);
            for (size_t i = 0; i < xD.size(); ++i) {
                const double want = c.reference ? c.reference(xD[i]) : std::log(xD[i]);
                EXPECT_TRUE(Close(out[i], want, c.doubleTolerance)) << int(c.routine) << " at " << xD[i];
            }
        }
    }
}

TEST(VecCurveTests, PointersDispatchAndLinearArraysSkipAvx512) {
    const CurveCubicParams cubic{1, 2, 3, 4};
    const float in[] = {0.5f, -1, 2};
    float out[3];
    // Called without a namespace, so the call goes through the public pointer, whose current
    // target Get() returns further down.
    VecCurveCubicArray(&cubic, out, in, 3);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(out[i], float(CubicOf(cubic, in[i])));

    const CurveLinearParams linear{0, 1, 2};
    VecCurveLinearArray(&linear, out, in, 3);
    // Expected values follow 1 + 2 * x: -1 stays -1, and 2 gives 5 in the double call below.
    EXPECT_EQ(out[1], -1);
    double outD[3];
    const double inD[] = {0.5, -1, 2};
    VecCurveLinearArrayDouble(&linear, outD, inD, 3);
    EXPECT_EQ(outD[2], 5);
    const Build chosen = YKernels::BuildForLevel(GetCPULevel());
    // True for Avx2 and Avx512 alike, because the linear array kernels have nothing above Avx2 and
    // must use that build on an Avx512 processor as well.
    const bool wide = chosen != Build::Baseline;
    EXPECT_EQ(VecCurveLinearArray.Get(),
              wide ? &YKernels::Avx2::VecCurveLinearArray : &YKernels::Sse2::VecCurveLinearArray);
    EXPECT_EQ(VecCurveLinearArrayDouble.Get(),
              wide ? &YKernels::Avx2::VecCurveLinearArrayDouble : &YKernels::Sse2::VecCurveLinearArrayDouble);
    // The cubic kernel exists in all three builds, so unlike the linear arrays its pointer must
    // follow the chosen build exactly.
    auto cubicBuild = chosen == Build::Avx512 ? &YKernels::Avx512::VecCurveCubicArray
                      : wide                  ? &YKernels::Avx2::VecCurveCubicArray
                                              : &YKernels::Sse2::VecCurveCubicArray;
    EXPECT_EQ(VecCurveCubicArray.Get(), cubicBuild);
}
