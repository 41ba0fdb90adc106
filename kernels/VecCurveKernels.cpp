#include "kernels/VecCurve.h"
#include "kernels/VecDoubleArray.h"
#include "kernels/VecFloatArray.h"
#include "kernels/VecMathInline.h"
#include "platform/Ipp.h"

#include <cmath>
#include <type_traits>
#include <utility>

// The curve-segment kernels of one build, float and double families. Every
// kind is written once as a formula over a generic value that is a vector of
// any width or a single element; the loop drivers below walk the arrays in
// whole vectors and finish with single elements.

namespace YKernels::YKERNEL_BUILD {

namespace {

#if defined(YKERNEL_BUILD_Avx512)
constexpr int kFloatLanes = 16;
constexpr int kDoubleLanes = 8;
constexpr bool kVectorMath = true;
#elif defined(YKERNEL_BUILD_Avx2)
constexpr int kFloatLanes = 8;
constexpr int kDoubleLanes = 4;
constexpr bool kVectorMath = true;
#else
constexpr int kFloatLanes = 4;
constexpr int kDoubleLanes = 2;
constexpr bool kVectorMath = false;
#endif

// Lanes of a full vector and of the block that follows the unrolled loop,
// for arithmetic in float or double.
template <typename Calc> constexpr int kLanes = sizeof(Calc) == 4 ? kFloatLanes : kDoubleLanes;
template <typename Calc>
constexpr int kShortBlock = sizeof(Calc) == 4 ? (kFloatLanes < 8 ? kFloatLanes : 8) : kDoubleLanes;

template <int N> using Width = std::integral_constant<int, N>;

template <typename T, int N> using Vec = typename VecOf<T, N>::type;

// A vector of sources kept in a register: the formulas read x several times,
// and the compiler would load it again for each read, which made the AVX-512
// build slower than the AVX2 build once the arrays left the L1 cache.
template <typename V> YVEC_INLINE V InRegister(V v) {
    KeepInRegister(v);
    return v;
}

// Array form: dst[i] = f(src[i]) computed in Calc (float or double) and
// stored as T; blocks of four vectors, then short blocks, then elements.
template <typename Calc, typename T, typename F>
YVEC_INLINE void ArrayLoop(T* dst, const T* src, int count, F f) {
    auto block = [&](int i, auto width) {
        constexpr int n = decltype(width)::value;
        for (int j = 0; j < n; j += kLanes<Calc>) {
            const auto x =
                Convert<Vec<Calc, kLanes<Calc>>>(InRegister(Load<Vec<T, kLanes<Calc>>>(src + i + j)));
            Store(dst + i + j, Convert<Vec<T, kLanes<Calc>>>(f(x)));
        }
    };
    int i = 0;
    for (; count - i >= 4 * kLanes<Calc>; i += 4 * kLanes<Calc>) block(i, Width<4 * kLanes<Calc>>{});
    constexpr int s = kShortBlock<Calc>;
    for (; count - i >= s; i += s)
        Store(dst + i, Convert<Vec<T, s>>(f(Convert<Vec<Calc, s>>(InRegister(Load<Vec<T, s>>(src + i))))));
    for (; i < count; ++i) dst[i] = T(f(Calc(src[i])));
}

// The lanes of a and then those of b.
template <typename V, int... Lanes>
YVEC_INLINE auto Concatenate(V a, V b, std::integer_sequence<int, Lanes...>) {
    return __builtin_shufflevector(a, b, Lanes...);
}

// Ramp positions x_i = start + i * step, formed in double by repeated
// addition: each stage starts its lanes at start + (i + k) * step and
// advances them by its width times step; the elements after the last block
// restart at start + i * step and add step one by one. The position is
// rounded to Calc, f evaluated in Calc and the result stored as T.
template <int Blocks, int N, typename Calc, typename T, typename F>
YVEC_INLINE void RampStage(T* dst, double start, double step, int& i, int count, F& f) {
    // Positions stay in full double registers: a float vector takes its
    // lanes from one of them (a half-width block) or two.
    using Positions = VecD<kDoubleLanes>;
    constexpr int perVector = N > kDoubleLanes ? N / kDoubleLanes : 1;
    static_assert(perVector <= 2 && (perVector == 2 || N == kDoubleLanes));
    constexpr int blockWidth = Blocks * N;
    if (count - i < blockWidth) return;
    Positions x[Blocks * perVector];
    for (int j = 0; j < Blocks * perVector; ++j)
        x[j] = Fma(Iota<Positions>() + double(i + j * kDoubleLanes), step, start);
    const double advance = double(blockWidth) * step;
    do {
        for (int j = 0; j < Blocks; ++j) {
            Vec<Calc, N> position;
            if constexpr (perVector == 1) {
                position = Convert<Vec<Calc, N>>(x[j]);
            } else {
                const auto low = Convert<Vec<Calc, kDoubleLanes>>(x[2 * j]);
                const auto high = Convert<Vec<Calc, kDoubleLanes>>(x[2 * j + 1]);
                position = Concatenate(low, high, std::make_integer_sequence<int, N>{});
            }
            Store(dst + i + j * N, Convert<Vec<T, N>>(f(position)));
        }
        for (Positions& p : x) p += advance;
        i += blockWidth;
    } while (count - i >= blockWidth);
}

template <typename Calc, typename T, typename F>
YVEC_INLINE void RampLoop(T* dst, double start, double step, int count, F f) {
    int i = 0;
    RampStage<4, kLanes<Calc>, Calc>(dst, start, step, i, count, f);
    RampStage<1, kShortBlock<Calc>, Calc>(dst, start, step, i, count, f);
    double x = Fma(double(i), step, start);
    for (; i < count; ++i, x += step) dst[i] = T(f(Calc(x)));
}

// Grouped form of the power, stairs and sine kinds: groups of a full vector
// while they fill, then one group each of a half and a quarter vector down to
// 128 bits, then the last elements one at a time through `last`, which is not
// the vector formula (the C library, or truncation as a real number).
template <typename T, typename G, typename S>
YVEC_INLINE void GroupLoop(T* dst, const T* src, int count, G group, S last) {
    constexpr int lanes = kLanes<T>;
    constexpr int smallest = int(16 / sizeof(T));
    int i = 0;
    for (; count - i >= lanes; i += lanes) Store(dst + i, group(Load<Vec<T, lanes>>(src + i)));
    if constexpr (lanes / 2 >= smallest) {
        if (count - i >= lanes / 2) {
            Store(dst + i, group(Load<Vec<T, lanes / 2>>(src + i)));
            i += lanes / 2;
        }
    }
    if constexpr (lanes / 4 >= smallest) {
        if (count - i >= lanes / 4) {
            Store(dst + i, group(Load<Vec<T, lanes / 4>>(src + i)));
            i += lanes / 4;
        }
    }
    for (; i < count; ++i) dst[i] = last(src[i]);
}

// The power, stairs and sine ramp kernels first write the positions: a ramp
// when |step| >= 1e-10, else (a NaN step included) start everywhere.
void FillPositions(float* dst, double start, double step, int count) {
    if (std::fabs(step) >= 1e-10)
        ::VecFillRamp(dst, count, start, step);
    else
        ippsSet_32f(float(start), dst, count);
}

void FillPositions(double* dst, double start, double step, int count) {
    if (std::fabs(step) >= 1e-10)
        ::VecFillRampDouble(dst, count, start, step);
    else
        ippsSet_64f(start, dst, count);
}

YVEC_INLINE float PowC(float x, float e) {
    return powf(x, e);
}
YVEC_INLINE double PowC(double x, double e) {
    return pow(x, e);
}
YVEC_INLINE float SinC(float x) {
    return sinf(x);
}
YVEC_INLINE double SinC(double x) {
    return sin(x);
}

// The formulas of the kinds, with the record's values rounded once to Calc.

template <typename Calc> auto QuadraticCurve(const CurveQuadraticParams& p) {
    const Calc a2 = Calc(p.a2), a1 = Calc(p.a1), a0 = Calc(p.a0);
    return [=](auto x) { return Fma(Fma(a2, x, a1), x, a0); };
}

auto SqrtQuadraticCurve(const CurveSqrtQuadraticParams& p) {
    return [p](auto x) {
        using V = decltype(x);
        const V s = Fma(p.innerScale, x, p.innerOffset);
        const V m = Sqrt(s > 0.0 ? s : V{}); // a negative radicand and NaN count as 0
        const V v = Fma(p.mapScale, m, p.mapOffset);
        return Fma(Fma(p.a2, v, p.a1), v, p.a0);
    };
}

auto CubicCurve(const CurveCubicParams& p) {
    return [p](auto x) { return Fma(Fma(Fma(p.a3, x, p.a2), x, p.a1), x, p.a0); };
}

// The polynomial in r = x + shift (the ramp form adds shift to start).
auto QuarticPolynomial(const CurveQuarticParams& p) {
    return [p](auto r) {
        const auto r2 = r * r;
        return Fma(r2, Fma(p.a4, r2, Fma(p.a3, r, p.a2)), Fma(p.a1, r, p.a0));
    };
}

auto TwoHalvesCurve(const CurveTwoHalvesParams& p) {
    return [p](auto x) {
        using V = decltype(x);
        const auto upper = x >= p.breakX;
        auto pick = [&](double u, double l) { return upper ? Splat<V>(u) : Splat<V>(l); };
        const V r = x + pick(p.upper.shift, p.lower.shift);
        const V a4 = pick(p.upper.a4, p.lower.a4), a3 = pick(p.upper.a3, p.lower.a3);
        const V a2 = pick(p.upper.a2, p.lower.a2), a1 = pick(p.upper.a1, p.lower.a1);
        const V a0 = pick(p.upper.a0, p.lower.a0);
        const V r2 = r * r;
        return Fma(r2, Fma(a4, r2, Fma(a3, r, a2)), Fma(a1, r, a0));
    };
}

template <typename Calc> auto PulsesCurve(const CurvePulsesParams& p) {
    const Calc x0 = Calc(p.startX), rate = Calc(p.halfPeriodsPerX);
    const Calc level0 = Calc(p.level0), level1 = Calc(p.level1);
    return [=](auto x) {
        using V = decltype(x);
        const auto k = TruncToInt32((x - x0) * rate);
        return OddMask<V>(k) ? Splat<V>(level1) : Splat<V>(level0);
    };
}

template <typename Calc> auto SawCurve(const CurveSawParams& p) {
    const Calc x0 = Calc(p.startX), rate = Calc(p.cyclesPerX), base = Calc(p.base), height = Calc(p.height);
    return [=](auto x) {
        const auto t = (x - x0) * rate;
        return Fma(t - Floor(t), height, base);
    };
}

template <typename Calc> auto TriangleCurve(const CurveTriangleParams& p) {
    const Calc x0 = Calc(p.startX), rate = Calc(p.cyclesPerX), base = Calc(p.base), height = Calc(p.height);
    return [=](auto x) {
        const auto t = (x - x0) * rate;
        const auto f = t - Floor(t);
        return Fma(Calc(1) - Abs(Calc(2) * f - Calc(1)), height, base);
    };
}

// The power curve of one element with the C library's pow; the clamp of
// 1 - u^exponent1 at 0 turns a NaN into 0.
template <typename T>
YVEC_INLINE T PowerCurveScalar(T x, T shift, T scale, T base, T range, T exponent1, T exponent2) {
    const T b = (x + shift) * scale;
    const T w = T(1) - PowC(b, exponent1);
    const T p2 = PowC(w > T(0) ? w : T(0), exponent2);
    return Fma(T(1) - p2, range, base);
}

// Power curve over an array (in place allowed), record values rounded to T.
// The wider builds compute whole groups with VecPow, where a NaN 1 - u^e1
// passes the clamp, and the last elements with the C library.
template <typename T> void PowerApply(const CurvePowerParams* params, T* out, const T* in, int count) {
    const T shift = T(params->shift), scale = T(params->scale), base = T(params->base);
    const T range = T(params->range), exponent1 = T(params->exponent1), exponent2 = T(params->exponent2);
    auto last = [=](T x) { return PowerCurveScalar(x, shift, scale, base, range, exponent1, exponent2); };
    if constexpr (kVectorMath) {
        auto group = [=](auto x) {
            using V = decltype(x);
            const V b = (x + shift) * scale;
            const V w = T(1) - VecPow(b, exponent1);
            const V p2 = VecPow(w < T(0) ? V{} : w, exponent2);
            return Fma(T(1) - p2, range, base);
        };
        GroupLoop(out, in, count, group, last);
    } else {
        for (int i = 0; i < count; ++i) out[i] = last(in[i]);
    }
}

void VecCurvePowerApply(const CurvePowerParams* params, float* out, const float* in, int count) {
    PowerApply(params, out, in, count);
}

void VecCurvePowerApplyDouble(const CurvePowerParams* params, double* out, const double* in, int count) {
    PowerApply(params, out, in, count);
}

// Sine curve over an array: u = (x - startX) * radiansPerX - pi/2 (pi/2
// rounded to T); VecSin for groups, the C library for the rest.
template <typename T> void SineApply(const CurveSineParams* params, T* out, const T* in, int count) {
    const T x0 = T(params->startX), rate = T(params->radiansPerX);
    const T middle = T(params->middle), amplitude = T(params->amplitude);
    const T halfPi = T(1.5707963267948966);
    auto last = [=](T x) { return Fma(SinC(Fma(x - x0, rate, -halfPi)), amplitude, middle); };
    if constexpr (kVectorMath) {
        auto group = [=](auto x) { return Fma(VecSin(Fma(x - x0, rate, -halfPi)), amplitude, middle); };
        GroupLoop(out, in, count, group, last);
    } else {
        for (int i = 0; i < count; ++i) out[i] = last(in[i]);
    }
}

void VecCurveSineApply(const CurveSineParams* params, float* out, const float* in, int count) {
    SineApply(params, out, in, count);
}

void VecCurveSineApplyDouble(const CurveSineParams* params, double* out, const double* in, int count) {
    SineApply(params, out, in, count);
}

// Stairs: k = (x - startX) * stepsPerX truncated toward zero through a 32-bit
// integer; the wider builds truncate their last elements as a real number.
template <typename T> void StairsApply(const CurveStairsParams* params, T* out, const T* in, int count) {
    const T x0 = T(params->startX), rate = T(params->stepsPerX);
    const T base = T(params->startY), height = T(params->stepY);
    auto group = [=](auto x) {
        using V = decltype(x);
        const V k = Convert<V>(TruncToInt32((x - x0) * rate));
        return Fma(k, height, base);
    };
    if constexpr (kVectorMath)
        GroupLoop(out, in, count, group, [=](T x) { return Fma(std::trunc((x - x0) * rate), height, base); });
    else
        GroupLoop(out, in, count, group, group);
}

template <typename T>
void TwoPartPowerApply(const CurveTwoPartParams* params, T* out, const T* in, int count) {
    for (int i = 0; i < count; ++i) {
        const double x = in[i];
        const CurvePowerParams& p = x < params->breakX ? params->lower : params->upper; // NaN: upper
        out[i] = T(PowerCurveScalar(x, p.shift, p.scale, p.base, p.range, p.exponent1, p.exponent2));
    }
}

// Test access to the vector approximations, in whole vectors of `width`.
template <typename T>
bool VecMathApply(VecMathRoutine routine, int width, T* dst, const T* src, T exponent, int count) {
    if constexpr (!kVectorMath) {
        return false;
    } else {
        auto run = [&](auto lanes) {
            constexpr int n = decltype(lanes)::value;
            if (count % n != 0) return false;
            for (int i = 0; i < count; i += n) {
                const auto x = Load<Vec<T, n>>(src + i);
                switch (routine) {
                case VecMathRoutine::Log:
                    Store(dst + i, VecLog(x));
                    break;
                case VecMathRoutine::Exp:
                    Store(dst + i, VecExp(x));
                    break;
                case VecMathRoutine::Pow:
                    Store(dst + i, VecPow(x, exponent));
                    break;
                case VecMathRoutine::Sin:
                    Store(dst + i, VecSin(x));
                    break;
                }
            }
            return true;
        };
        const int smallest = int(16 / sizeof(T));
        if (width == smallest) return run(Width<16 / sizeof(T)>{});
        if (width == 2 * smallest) return run(Width<32 / sizeof(T)>{});
#if defined(YKERNEL_BUILD_Avx512)
        if (width == 4 * smallest) return run(Width<64 / sizeof(T)>{});
#endif
        return false;
    }
}

} // namespace

// Float family.

void VecCurveLinearRamp(const CurveLinearParams* params, float* dst, double start, double step, int count) {
    if (count <= 0) return;
    // The values themselves advance like ramp positions, in double.
    RampLoop<double>(dst, Fma(start, params->slope, params->offset), step * params->slope, count,
                     [](auto y) { return y; });
}

#if !defined(YKERNEL_BUILD_Avx512)
void VecCurveLinearArray(const CurveLinearParams* params, float* dst, const float* src, int count) {
    if (count <= 0) return;
    ::VecScaleOffset(dst, src, count, float(params->slope), float(params->offset));
}
#endif

void VecCurveQuadraticRamp(const CurveQuadraticParams* params, float* dst, double start, double step,
                           int count) {
    if (count > 0) RampLoop<float>(dst, start, step, count, QuadraticCurve<float>(*params));
}

void VecCurveQuadraticArray(const CurveQuadraticParams* params, float* dst, const float* src, int count) {
    if (count > 0) ArrayLoop<float>(dst, src, count, QuadraticCurve<float>(*params));
}

void VecCurveSqrtQuadraticRamp(const CurveSqrtQuadraticParams* params, float* dst, double start, double step,
                               int count) {
    if (count > 0) RampLoop<double>(dst, start, step, count, SqrtQuadraticCurve(*params));
}

void VecCurveSqrtQuadraticArray(const CurveSqrtQuadraticParams* params, float* dst, const float* src,
                                int count) {
    if (count > 0) ArrayLoop<double>(dst, src, count, SqrtQuadraticCurve(*params));
}

void VecCurveCubicRamp(const CurveCubicParams* params, float* dst, double start, double step, int count) {
    if (count > 0) RampLoop<double>(dst, start, step, count, CubicCurve(*params));
}

void VecCurveCubicArray(const CurveCubicParams* params, float* dst, const float* src, int count) {
    if (count > 0) ArrayLoop<double>(dst, src, count, CubicCurve(*params));
}

void VecCurveQuarticRamp(const CurveQuarticParams* params, float* dst, double start, double step, int count) {
    if (count > 0) RampLoop<double>(dst, start + params->shift, step, count, QuarticPolynomial(*params));
}

void VecCurveQuarticArray(const CurveQuarticParams* params, float* dst, const float* src, int count) {
    const auto polynomial = QuarticPolynomial(*params);
    const double shift = params->shift;
    if (count > 0) ArrayLoop<double>(dst, src, count, [=](auto x) { return polynomial(x + shift); });
}

void VecCurveTwoSidedQuarticArray(const CurveTwoHalvesParams* params, float* dst, const float* src,
                                  int count) {
    if (count > 0) ArrayLoop<double>(dst, src, count, TwoHalvesCurve(*params));
}

void VecCurvePowerRamp(const CurvePowerParams* params, float* dst, double start, double step, int count) {
    if (count <= 0) return;
    FillPositions(dst, start, step, count);
    VecCurvePowerApply(params, dst, dst, count);
}

void VecCurvePowerArray(const CurvePowerParams* params, float* dst, const float* src, int count) {
    if (count > 0) VecCurvePowerApply(params, dst, src, count);
}

void VecCurveTwoSidedPowerArray(const CurveTwoPartParams* params, float* dst, const float* src, int count) {
    TwoPartPowerApply(params, dst, src, count);
}

void VecCurveStaircaseRamp(const CurveStairsParams* params, float* dst, double start, double step,
                           int count) {
    if (count <= 0) return;
    FillPositions(dst, start, step, count);
    StairsApply(params, dst, dst, count);
}

void VecCurveStaircaseArray(const CurveStairsParams* params, float* dst, const float* src, int count) {
    if (count > 0) StairsApply(params, dst, src, count);
}

void VecCurveSquareRamp(const CurvePulsesParams* params, float* dst, double start, double step, int count) {
    if (count > 0) RampLoop<float>(dst, start, step, count, PulsesCurve<float>(*params));
}

void VecCurveSquareArray(const CurvePulsesParams* params, float* dst, const float* src, int count) {
    if (count > 0) ArrayLoop<float>(dst, src, count, PulsesCurve<float>(*params));
}

void VecCurveSawtoothRamp(const CurveSawParams* params, float* dst, double start, double step, int count) {
    if (count > 0) RampLoop<float>(dst, start, step, count, SawCurve<float>(*params));
}

void VecCurveSawtoothArray(const CurveSawParams* params, float* dst, const float* src, int count) {
    if (count > 0) ArrayLoop<float>(dst, src, count, SawCurve<float>(*params));
}

void VecCurveTriangleRamp(const CurveTriangleParams* params, float* dst, double start, double step,
                          int count) {
    if (count > 0) RampLoop<float>(dst, start, step, count, TriangleCurve<float>(*params));
}

void VecCurveTriangleArray(const CurveTriangleParams* params, float* dst, const float* src, int count) {
    if (count > 0) ArrayLoop<float>(dst, src, count, TriangleCurve<float>(*params));
}

void VecCurveSineRamp(const CurveSineParams* params, float* dst, double start, double step, int count) {
    if (count <= 0) return;
    FillPositions(dst, start, step, count);
    VecCurveSineApply(params, dst, dst, count);
}

void VecCurveSineArray(const CurveSineParams* params, float* dst, const float* src, int count) {
    if (count > 0) VecCurveSineApply(params, dst, src, count);
}

// Double family: the same kinds, all in double.

void VecCurveLinearRampDouble(const CurveLinearParams* params, double* dst, double start, double step,
                              int count) {
    if (count <= 0) return;
    RampLoop<double>(dst, Fma(start, params->slope, params->offset), step * params->slope, count,
                     [](auto y) { return y; });
}

#if !defined(YKERNEL_BUILD_Avx512)
void VecCurveLinearArrayDouble(const CurveLinearParams* params, double* dst, const double* src, int count) {
    if (count <= 0) return;
    ::VecScaleOffsetDouble(dst, src, count, params->slope, params->offset);
}
#endif

void VecCurveQuadraticRampDouble(const CurveQuadraticParams* params, double* dst, double start, double step,
                                 int count) {
    if (count > 0) RampLoop<double>(dst, start, step, count, QuadraticCurve<double>(*params));
}

void VecCurveQuadraticArrayDouble(const CurveQuadraticParams* params, double* dst, const double* src,
                                  int count) {
    if (count > 0) ArrayLoop<double>(dst, src, count, QuadraticCurve<double>(*params));
}

void VecCurveSqrtQuadraticRampDouble(const CurveSqrtQuadraticParams* params, double* dst, double start,
                                     double step, int count) {
    if (count > 0) RampLoop<double>(dst, start, step, count, SqrtQuadraticCurve(*params));
}

void VecCurveSqrtQuadraticArrayDouble(const CurveSqrtQuadraticParams* params, double* dst, const double* src,
                                      int count) {
    if (count > 0) ArrayLoop<double>(dst, src, count, SqrtQuadraticCurve(*params));
}

void VecCurveCubicRampDouble(const CurveCubicParams* params, double* dst, double start, double step,
                             int count) {
    if (count > 0) RampLoop<double>(dst, start, step, count, CubicCurve(*params));
}

void VecCurveCubicArrayDouble(const CurveCubicParams* params, double* dst, const double* src, int count) {
    if (count > 0) ArrayLoop<double>(dst, src, count, CubicCurve(*params));
}

void VecCurveQuarticRampDouble(const CurveQuarticParams* params, double* dst, double start, double step,
                               int count) {
    if (count > 0) RampLoop<double>(dst, start + params->shift, step, count, QuarticPolynomial(*params));
}

void VecCurveQuarticArrayDouble(const CurveQuarticParams* params, double* dst, const double* src, int count) {
    const auto polynomial = QuarticPolynomial(*params);
    const double shift = params->shift;
    if (count > 0) ArrayLoop<double>(dst, src, count, [=](auto x) { return polynomial(x + shift); });
}

void VecCurveTwoSidedQuarticArrayDouble(const CurveTwoHalvesParams* params, double* dst, const double* src,
                                        int count) {
    if (count > 0) ArrayLoop<double>(dst, src, count, TwoHalvesCurve(*params));
}

void VecCurvePowerRampDouble(const CurvePowerParams* params, double* dst, double start, double step,
                             int count) {
    if (count <= 0) return;
    FillPositions(dst, start, step, count);
    VecCurvePowerApplyDouble(params, dst, dst, count);
}

void VecCurvePowerArrayDouble(const CurvePowerParams* params, double* dst, const double* src, int count) {
    if (count > 0) VecCurvePowerApplyDouble(params, dst, src, count);
}

void VecCurveTwoSidedPowerArrayDouble(const CurveTwoPartParams* params, double* dst, const double* src,
                                      int count) {
    TwoPartPowerApply(params, dst, src, count);
}

void VecCurveStaircaseRampDouble(const CurveStairsParams* params, double* dst, double start, double step,
                                 int count) {
    if (count <= 0) return;
    FillPositions(dst, start, step, count);
    StairsApply(params, dst, dst, count);
}

void VecCurveStaircaseArrayDouble(const CurveStairsParams* params, double* dst, const double* src,
                                  int count) {
    if (count > 0) StairsApply(params, dst, src, count);
}

void VecCurveSquareRampDouble(const CurvePulsesParams* params, double* dst, double start, double step,
                              int count) {
    if (count > 0) RampLoop<double>(dst, start, step, count, PulsesCurve<double>(*params));
}

void VecCurveSquareArrayDouble(const CurvePulsesParams* params, double* dst, const double* src, int count) {
    if (count > 0) ArrayLoop<double>(dst, src, count, PulsesCurve<double>(*params));
}

void VecCurveSawtoothRampDouble(const CurveSawParams* params, double* dst, double start, double step,
                                int count) {
    if (count > 0) RampLoop<double>(dst, start, step, count, SawCurve<double>(*params));
}

void VecCurveSawtoothArrayDouble(const CurveSawParams* params, double* dst, const double* src, int count) {
    if (count > 0) ArrayLoop<double>(dst, src, count, SawCurve<double>(*params));
}

void VecCurveTriangleRampDouble(const CurveTriangleParams* params, double* dst, double start, double step,
                                int count) {
    if (count > 0) RampLoop<double>(dst, start, step, count, TriangleCurve<double>(*params));
}

void VecCurveTriangleArrayDouble(const CurveTriangleParams* params, double* dst, const double* src,
                                 int count) {
    if (count > 0) ArrayLoop<double>(dst, src, count, TriangleCurve<double>(*params));
}

void VecCurveSineRampDouble(const CurveSineParams* params, double* dst, double start, double step,
                            int count) {
    if (count <= 0) return;
    FillPositions(dst, start, step, count);
    VecCurveSineApplyDouble(params, dst, dst, count);
}

void VecCurveSineArrayDouble(const CurveSineParams* params, double* dst, const double* src, int count) {
    if (count > 0) VecCurveSineApplyDouble(params, dst, src, count);
}

bool VecMathForTesting(VecMathRoutine routine, int width, float* dst, const float* src, float exponent,
                       int count) {
    return VecMathApply(routine, width, dst, src, exponent, count);
}

bool VecMathForTestingDouble(VecMathRoutine routine, int width, double* dst, const double* src,
                             double exponent, int count) {
    return VecMathApply(routine, width, dst, src, exponent, count);
}

} // namespace YKernels::YKERNEL_BUILD
