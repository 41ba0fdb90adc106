#include "kernels/VecMathInline.h"
#include "kernels/Waveshaper.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The waveshaper kernels of one build. Each shape's curve, and each block
// variant, is written once over a generic value that is either a vector of
// lanes or one sample: the vector groups take vector approximations of the
// sine, tanh and arctangent in every build (calling the library per lane
// would make the SSE2 build no faster than a scalar loop) and, in the AVX2
// and AVX-512 builds, reciprocal estimates refined by one Newton step; the
// last 0 to 3 samples use the library functions and exact division. Ramped
// blocks take the vector forms for every sample, the last ones padded.

namespace YKernels::YKERNEL_BUILD {

namespace {

// The SSE2 build divides exactly; the wider ones refine a reciprocal estimate.
#if defined(YKERNEL_BUILD_Avx512)
constexpr int kLanes = 16;
constexpr bool kReciprocalEstimate = true;
#elif defined(YKERNEL_BUILD_Avx2)
constexpr int kLanes = 8;
constexpr bool kReciprocalEstimate = true;
#else
constexpr int kLanes = 4;
constexpr bool kReciprocalEstimate = false;
#endif

enum class Variant { Antialiased, Plain, Fold, Threshold, ThresholdFold };

template <typename V> YVEC_INLINE V WithSignOf(V magnitude, V sign) {
    if constexpr (kIsScalar<V>) {
        return std::copysign(magnitude, sign);
    } else {
        using U = typename VecInfo<V>::UInt;
        const U signBit = (U)Splat<V>(-0.0f);
        return (V)(((U)magnitude & ~signBit) | ((U)sign & signBit));
    }
}

// a < b ? a : b, without a branch for single samples too (the choice is
// as random as the signal).
template <typename V> YVEC_INLINE V Min(V a, V b) {
    if constexpr (kIsScalar<V>)
        return _mm_cvtss_f32(_mm_min_ss(_mm_set_ss(a), _mm_set_ss(b)));
    else
        return a < b ? a : b;
}

// n / d; the wide builds' groups take the reciprocal estimate and one
// Newton step on the quotient (d is at least 1 wherever its value is used).
// The 12-bit estimates differ from one processor to the next and one step
// leaves up to 6 units in the last place: they take a step on the
// reciprocal first, so that every processor gives the quotient within 2.
template <typename V> YVEC_INLINE V Divide(V n, V d) {
    if constexpr (kIsScalar<V> || !kReciprocalEstimate) {
        return n / d;
    } else {
        V r;
        if constexpr (sizeof(V) == 16) r = (V)_mm_rcp_ps((__m128)d);
#if defined(__AVX__)
        if constexpr (sizeof(V) == 32) r = (V)_mm256_rcp_ps((__m256)d);
#endif
#if defined(__AVX512F__)
        if constexpr (sizeof(V) == 64) r = (V)_mm512_mask_rcp14_ps((__m512)d, __mmask16(0xFFFF), (__m512)d);
#endif
        if constexpr (sizeof(V) < 64) r = Fma(r, Fma(-d, r, Splat<V>(1.0f)), r);
        const V q0 = n * r;
        return Fma(-r, Fma(d, q0, -n), q0);
    }
}

// The sine of the family-0 curve, whose arguments lie in [0, pi/2] in
// every variant (lanes outside it are never selected): the Taylor series up
// to x^11 there, within 6e-8 and with no range reduction.
template <typename V> YVEC_INLINE V SinOf(V x) {
    if constexpr (kIsScalar<V>) {
        return sinf(x);
    } else {
        const V z = x * x;
        V p = Fma(z, -2.5052108e-8f, 2.7557319e-6f);
        p = Fma(p, z, -1.9841270e-4f);
        p = Fma(p, z, 8.3333333e-3f);
        p = Fma(p, z, -1.6666667e-1f);
        return Fma(x * z, p, x);
    }
}

template <typename V> YVEC_INLINE V TanhOf(V y) {
    if constexpr (kIsScalar<V>) {
        return tanhf(y);
    } else {
        const V w = Abs(y);
        const V z = w * w;
        V p = Fma(-0.0057049887f, z, 0.020639088f);
        p = Fma(p, z, -0.053739715f);
        p = Fma(p, z, 0.13331442f);
        p = Fma(p, z, -0.3333328f);
        const V small = Fma(w * z, p, w);
        const V large = 1.0f - Divide(Splat<V>(2.0f), VecExp(w + w) + 1.0f);
        V t = w <= 0.625f ? small : large;
        // From 9 on tanh rounds to 1; this also keeps the overflowing
        // exponential out of the result.
        t = w > 9.0f ? Splat<V>(1.0f) : t;
        return WithSignOf(t, y);
    }
}

template <typename V> YVEC_INLINE V AtanOf(V y) {
    if constexpr (kIsScalar<V>) {
        return atanf(y);
    } else {
        const V t = Abs(y);
        const auto high = t > 2.4142137f;
        const auto middle = t >= 0.41421357f;
        const V one = Splat<V>(1.0f);
        const V numerator = high ? Splat<V>(-1.0f) : middle ? t - 1.0f : t;
        const V denominator = high ? t : middle ? t + 1.0f : one;
        const V offset = high ? Splat<V>(1.5707964f) : middle ? Splat<V>(0.7853982f) : V{};
        const V w = Divide(numerator, denominator);
        const V z = w * w;
        const V p = Fma(z * z, Fma(0.080537446f, z, -0.13877685f), Fma(0.19977711f, z, -0.3333295f));
        return WithSignOf(Fma(z * w, p, w) + offset, y);
    }
}

// The triangle fold of period 2 onto [0, 1], in floating point so that
// every magnitude folds (from 2^24 on every float is even; inf folds to 0,
// NaN stays NaN).
template <typename V> YVEC_INLINE V FoldOf(V w) {
    w = w > 16777216.0f ? AsVec<V>(16777216.0f) : w;
    const V r = w - 2.0f * Floor(w * 0.5f);
    return r <= 1.0f ? r : 2.0f - r;
}

// The kernel's copy of the record, with the values each call forms once.
struct Locals {
    explicit Locals(const WaveshaperKernelState& s)
        : mix(s.mix), oneMinusMix(1.0f - s.mix), analog(s.analog), threshold(s.threshold),
          oneMinusThreshold(1.0f - s.threshold), gain(s.outputGain), ceiling(s.ceiling), a(s.inputScale),
          b(s.outputScale), foldScale(s.foldScale) {}
    float mix, oneMinusMix, analog, threshold, oneMinusThreshold, gain, ceiling, a, b, foldScale;
};

// B * f(A * v) of each family, for v >= 0.
template <int Family, typename V> YVEC_INLINE V Curve(const Locals& p, V v) {
    if constexpr (Family == 0) {
        return p.b * SinOf(p.a * v);
    } else if constexpr (Family == 1) {
        const V w = p.a * v;
        const V q = -0.15f * w * w;
        return p.b * Fma(w, q, w + q);
    } else if constexpr (Family == 2) {
        const V r = Fma(p.a, v, -1.0f);
        return p.b * Fma(-r, r, 1.0f);
    } else if constexpr (Family == 3) {
        // B * w / (1 + w^2) with B = 1 / A.
        const V w = p.a * v;
        return Divide(v, Fma(w, w, 1.0f));
    } else if constexpr (Family == 4) {
        return p.b * TanhOf(p.a * v);
    } else if constexpr (Family == 5) {
        const V w = p.a * v;
        const V w2 = w * w;
        return Divide((p.b * w) * (w2 + 27.0f), Fma(9.0f, w2, AsVec<V>(27.0f)));
    } else {
        return p.b * AtanOf(p.a * v);
    }
}

// out = x * (1 - mix) + mix * (s + k * min(|s|, |s - x|)^2), for the groups
// and the single samples alike: the form x + mix * (s - x) would lose s
// beside a huge x and make the last samples of a block disagree with the rest.
// The amounts W are the locals' floats or, along a ramp, one per lane.
template <bool Term, typename V, typename W> YVEC_INLINE V BlendBy(V x, V s, W mix, W oneMinusMix, W analog) {
    const V dry = x * oneMinusMix;
    if constexpr (Term) {
        const V d = Min(Abs(s), Abs(s - x));
        return Fma(mix, Fma(analog, d * d, s), dry);
    } else {
        return Fma(mix, s, dry);
    }
}

template <bool Term, typename V> YVEC_INLINE V Blend(const Locals& p, V x, V s) {
    return BlendBy<Term>(x, s, p.mix, p.oneMinusMix, p.analog);
}

// One sample or one group: the shaped magnitude with the sign of x, with
// curve(v) standing for the family's curve B * f(A * v).
template <Variant Var, typename V, typename CurveOf>
YVEC_INLINE V SignedShape(const Locals& p, V x, CurveOf curve) {
    const V a = Abs(x);
    const V ceiling = AsVec<V>(p.ceiling);
    V m;
    if constexpr (Var == Variant::Plain) {
        m = a < 1.0f ? p.gain * curve(a) : ceiling;
    } else if constexpr (Var == Variant::Fold) {
        m = p.gain * curve(FoldOf(a));
    } else if constexpr (Var == Variant::Threshold) {
        const V curved = p.gain * (curve(a - p.threshold) + p.threshold);
        m = a < p.threshold ? p.gain * a : a < 1.0f ? curved : ceiling;
    } else {
        const V folded = p.oneMinusThreshold * FoldOf((a - p.threshold) * p.foldScale);
        const V curved = p.gain * (curve(folded) + p.threshold);
        m = a < p.threshold ? p.gain * a : curved;
    }
    return x < 0.0f ? -m : m;
}

// The signed shape blended with x.
template <Variant Var, bool Term, typename V, typename CurveOf>
YVEC_INLINE V ShapeThrough(const Locals& p, V x, CurveOf curve) {
    return Blend<Term>(p, x, SignedShape<Var>(p, x, curve));
}

template <int Family, Variant Var, bool Term, typename V> YVEC_INLINE V Shape(const Locals& p, V x) {
    return ShapeThrough<Var, Term>(
        p, x, [&](V v) __attribute__((always_inline)) { return Curve<Family>(p, v); });
}

// Groups of the build's width, then one of each narrower width down to 4
// as far as they fill, then the last samples one at a time.
template <int Family, Variant Var, bool Term>
void BlockLoop(const Locals& p, const float* input, float* output, int count) {
    int i = 0;
    for (; count - i >= kLanes; i += kLanes)
        Store(output + i, Shape<Family, Var, Term>(p, Load<VecF<kLanes>>(input + i)));
    if constexpr (kLanes / 2 >= 4) {
        if (count - i >= kLanes / 2) {
            Store(output + i, Shape<Family, Var, Term>(p, Load<VecF<kLanes / 2>>(input + i)));
            i += kLanes / 2;
        }
    }
    if constexpr (kLanes / 4 >= 4) {
        if (count - i >= kLanes / 4) {
            Store(output + i, Shape<Family, Var, Term>(p, Load<VecF<kLanes / 4>>(input + i)));
            i += kLanes / 4;
        }
    }
    for (; i < count; ++i) output[i] = Shape<Family, Var, Term>(p, input[i]);
}

template <int Family, Variant Var>
void BlockKernel(const WaveshaperKernelState* state, const float* input, float* output, int count) {
    if (count <= 0) return;
    const Locals p(*state);
    if (double(p.analog) > 1e-8)
        BlockLoop<Family, Var, true>(p, input, output, count);
    else
        BlockLoop<Family, Var, false>(p, input, output, count);
}

// Antialiasing of each family in double precision: the shape constant c
// (u = c * x), the antiderivative F of the unit shape clamped at |x| = 1
// (continued linearly beyond) and the clamped unit shape itself.
template <int Family> struct Antiderivative;

template <> struct Antiderivative<0> {
    static constexpr double c = 1.5707963267948966;
    static double F(double u, bool outside) {
        return outside ? std::fabs(u) - 0.5707963267948966 : 1.0 - cos(u);
    }
    static double Unit(double u, bool outside) { return outside ? std::copysign(1.0, u) : sin(u); }
};

template <> struct Antiderivative<1> {
    static constexpr double c = 1.1941918983186133;
    static constexpr double end = 0.7248232177119183;
    static double F(double u, bool outside) {
        const double m = std::fabs(u), u2 = u * u;
        if (outside) return Fma(end, m, -0.31394781631824953);
        return u2 * ((0.5 + u2 * -0.0375) + m * -0.05);
    }
    static double Unit(double u, bool outside) {
        return outside ? std::copysign(end, u) : u - 0.15 * u * std::fabs(u) - 0.15 * u * u * u;
    }
};

template <> struct Antiderivative<2> {
    static constexpr double c = 1.0;
    static double F(double u, bool outside) {
        const double m = std::fabs(u);
        return outside ? m - 0.33333333333333326 : Fma(m * -0.3333333333333333, u * u, u * u);
    }
    static double Unit(double u, bool outside) {
        return outside ? std::copysign(1.0, u) : 2.0 * u - u * std::fabs(u);
    }
};

template <> struct Antiderivative<3> {
    static constexpr double c = 1.0;
    static double F(double u, bool outside) {
        return outside ? Fma(0.5, std::fabs(u), -0.15342640972002736) : 0.5 * log(Fma(u, u, 1.0));
    }
    static double Unit(double u, bool outside) { return outside ? std::copysign(0.5, u) : u / (1.0 + u * u); }
};

template <> struct Antiderivative<4> {
    static constexpr double c = 3.141592653589793;
    static constexpr double end = 0.99627207622075;
    static double F(double u, bool outside) {
        return outside ? Fma(end, std::fabs(u), -0.6795698613736127) : log(cosh(std::fabs(u)));
    }
    static double Unit(double u, bool outside) { return outside ? std::copysign(end, u) : tanh(u); }
};

template <> struct Antiderivative<5> {
    static constexpr double c = 3.0;
    static double F(double u, bool outside) {
        if (outside) return std::fabs(u) - 0.651607518834374;
        const double w = u * u;
        return Fma(1.3333333333333333, log(Fma(9.0, w, 27.0)), Fma(w, 0.05555555555555555, -4.394449155));
    }
    static double Unit(double u, bool outside) {
        return outside ? std::copysign(1.0, u) : u * (u * u + 27.0) / (9.0 * u * u + 27.0);
    }
};

template <> struct Antiderivative<6> {
    static constexpr double c = 6.283185307179586;
    static constexpr double end = 1.4129651365067377;
    static double F(double u, bool outside) {
        const double m = std::fabs(u);
        return outside ? Fma(end, m, -1.8503844667068492) : Fma(m, atan(m), -0.5 * log(Fma(u, u, 1.0)));
    }
    static double Unit(double u, bool outside) { return outside ? std::copysign(end, u) : atan(u); }
};

// First-order antiderivative antialiasing, one sample at a time: the mean of
// the clamped unit shape between the previous argument and this one. Where
// the argument does not move (or the quotient is not finite, after a NaN or
// infinite sample) the unit shape at the argument itself is taken, so a
// signal that stops at a value settles on the curve instead of keeping the
// last slope as an offset.
// Kept out of the loop: the common path calls no second library function.
template <int Family> [[gnu::noinline]] double UnitAt(double u, bool outside) {
    return Antiderivative<Family>::Unit(u, outside);
}

template <int Family>
void AntialiasedKernel(const WaveshaperKernelState* state, WaveshaperChannelState* channel,
                       const float* input, float* output, int count) {
    if (count <= 0) return;
    using S = Antiderivative<Family>;
    const Locals p(*state);
    double previousArgument = channel->previousArgument;
    double previousIntegral = channel->previousIntegral;
    double previousValue = channel->previousValue;
    for (int i = 0; i < count; ++i) {
        const float x = input[i];
        const double u = S::c * double(x);
        const bool outside = std::fabs(double(x)) > 1.0;
        const double integral = S::F(u, outside);
        const double step = u - previousArgument;
        double value = (integral - previousIntegral) / step;
        if (!(std::fabs(step) > 1e-10 && std::isfinite(value))) [[unlikely]]
            value = UnitAt<Family>(u, outside);
        previousArgument = u;
        previousIntegral = integral;
        previousValue = value;
        output[i] = Blend<true>(p, x, float(value) * p.gain);
    }
    channel->previousArgument = previousArgument;
    channel->previousIntegral = previousIntegral;
    channel->previousValue = previousValue;
}

template <int Family, Variant Var>
YVEC_INLINE void Kernel(const WaveshaperKernelState* state, WaveshaperChannelState* channel,
                        const float* input, float* output, int32_t count) {
    if constexpr (Var == Variant::Antialiased)
        AntialiasedKernel<Family>(state, channel, input, output, count);
    else
        BlockKernel<Family, Var>(state, input, output, count);
}

// One sample of a ramp: its wet amount, even-harmonics weight and gained,
// finite-made input. Sample i takes each value at start + i * step, so no
// sum runs from sample to sample and groups of lanes form them at once.
struct RampSample {
    float mix, even, x;
};

YVEC_INLINE RampSample RampSampleAt(const WaveshaperRamp& r, int32_t i, float input) {
    const double k = double(i);
    RampSample s;
    s.mix = float(Fma(k, r.mixStep, r.mix));
    s.even = float(Fma(k, r.evenStep, r.even));
    s.x = input * float(Fma(k, r.gainStep, r.gain));
    // The one-sample calls' caller makes the sample finite.
    if (!std::isfinite(s.x)) [[unlikely]]
        s.x = std::isnan(s.x) ? 0.0f : std::copysign(1.0f, s.x);
    return s;
}

// The ramp moved on by count samples, with the last sample's floats.
YVEC_INLINE void FinishRamp(WaveshaperRamp& r, int32_t count) {
    const RampSample last = RampSampleAt(r, count - 1, 0.0f);
    const double k = double(count);
    r.mix = Fma(k, r.mixStep, r.mix);
    r.even = Fma(k, r.evenStep, r.even);
    r.gain = Fma(k, r.gainStep, r.gain);
    r.lastMix = last.mix;
    r.lastEven = last.even;
}

// A value of the ramp in each lane of a group from sample i on: the
// group's first value in double, then float steps across the lanes.
template <typename V> YVEC_INLINE V RampLanes(V lanes, double start, double step, int32_t i) {
    return Fma(lanes, float(step), float(Fma(double(i), step, start)));
}

// A group of kLanes ramp samples from sample i on (lanes holds 0, 1, 2, ...):
// each lane takes its own mix, weight and gain, and the shape and blend of
// the block groups (the vector curves). Term leaves the even-harmonics term
// out when no sample of the ramp has a weight; with a weight of 0 the term
// adds exactly nothing.
template <int Family, Variant Var, bool Term>
YVEC_INLINE VecF<kLanes> RampGroup(const Locals& p, const WaveshaperRamp& r, VecF<kLanes> lanes, int32_t i,
                                   VecF<kLanes> in) {
    using V = VecF<kLanes>;
    const V mix = RampLanes(lanes, r.mix, r.mixStep, i);
    const V even = RampLanes(lanes, r.even, r.evenStep, i);
    V x = in * RampLanes(lanes, r.gain, r.gainStep, i);
    const auto finite = Abs(x) <= 3.4028235e38f;
    if (AnyLane(finite == 0)) [[unlikely]] {
        const V full = WithSignOf(Splat<V>(1.0f), x);
        x = finite ? x : (x == x ? full : V{});
    }
    const V shaped = SignedShape<Var>(
        p, x, [&](V v) __attribute__((always_inline)) { return Curve<Family>(p, v); });
    return BlendBy<Term>(x, shaped, mix, 1.0f - mix, even);
}

// A ramp in groups of the build's width; the last samples that fill no
// group run as one group padded with silence, so that every sample takes
// the vector curves.
template <int Family, Variant Var, bool Term>
void RampLoop(const Locals& p, const WaveshaperRamp& r, const float* input, float* output, int32_t count) {
    using V = VecF<kLanes>;
    V lanes = Iota<V>();
    KeepInRegister(lanes);
    int32_t i = 0;
    for (; count - i >= kLanes; i += kLanes)
        Store(output + i, RampGroup<Family, Var, Term>(p, r, lanes, i, Load<V>(input + i)));
    if (i == count) return;
    float padded[kLanes] = {};
    std::memcpy(padded, input + i, sizeof(float) * size_t(count - i));
    Store(padded, RampGroup<Family, Var, Term>(p, r, lanes, i, Load<V>(padded)));
    std::memcpy(output + i, padded, sizeof(float) * size_t(count - i));
}

// Kernel's computation along a ramp: the antialiased form one sample at a
// time (its states carry from sample to sample), the block forms in groups.
template <int Family, Variant Var>
void RampedKernel(const WaveshaperKernelState* state, WaveshaperChannelState* channel, const float* input,
                  float* output, int32_t count, WaveshaperRamp* ramp) {
    if (count <= 0) return;
    WaveshaperRamp r = *ramp;
    if constexpr (Var == Variant::Antialiased) {
        WaveshaperKernelState record = *state;
        for (int32_t i = 0; i < count; ++i) {
            const RampSample s = RampSampleAt(r, i, input[i]);
            record.mix = s.mix;
            record.analog = s.even;
            AntialiasedKernel<Family>(&record, channel, &s.x, output + i, 1);
        }
    } else {
        const Locals p(*state);
        // Every weight of the ramp lies between its ends.
        const bool term = r.even != 0.0 || r.evenStep != 0.0;
        if (term)
            RampLoop<Family, Var, true>(p, r, input, output, count);
        else
            RampLoop<Family, Var, false>(p, r, input, output, count);
    }
    FinishRamp(r, count);
    *ramp = r;
}

} // namespace

#define YWAVESHAPER_DEFINE_RAMPED(name, family, variant)                                                     \
    void name##Ramped(const WaveshaperKernelState* state, WaveshaperChannelState* channel,                   \
                      const float* input, float* output, int32_t count, WaveshaperRamp* ramp) {              \
        RampedKernel<family, Variant::variant>(state, channel, input, output, count, ramp);                  \
    }
YWAVESHAPER_KERNELS(YWAVESHAPER_DEFINE_RAMPED)
#undef YWAVESHAPER_DEFINE_RAMPED

#define YWAVESHAPER_DEFINE(name, family, variant)                                                            \
    void name(const WaveshaperKernelState* state, WaveshaperChannelState* channel, const float* input,       \
              float* output, int32_t count) {                                                                \
        Kernel<family, Variant::variant>(state, channel, input, output, count);                              \
    }
YWAVESHAPER_KERNELS(YWAVESHAPER_DEFINE)
#undef YWAVESHAPER_DEFINE

WaveshaperBlockFunction GetWaveshaperKernel(bool antialiased, bool withThreshold, bool withFold,
                                            int32_t shapeType) {
    // Five kernels per family in the list's order: Antialiased, Plain, Fold,
    // Threshold, ThresholdFold.
#define YWAVESHAPER_ENTRY(name, family, variant) &name,
    static constexpr WaveshaperBlockFunction kKernels[] = {YWAVESHAPER_KERNELS(YWAVESHAPER_ENTRY)};
#undef YWAVESHAPER_ENTRY
    if (shapeType < 0 || shapeType > 8) return nullptr;
    const int family = shapeType == 7 ? 1 : shapeType == 8 ? 6 : shapeType;
    if (antialiased) {
#if defined(YKERNEL_BUILD_Avx512)
        if (family == 0) return &Avx2::WaveshapeType0Antialiased;
        if (family == 3) return &Avx2::WaveshapeType3Antialiased;
#endif
        return kKernels[family * 5];
    }
    return kKernels[family * 5 + 1 + (withThreshold ? 2 : 0) + (withFold ? 1 : 0)];
}

WaveshaperRampFunction GetWaveshaperRampKernel(bool antialiased, bool withThreshold, bool withFold,
                                               int32_t shapeType) {
    // In the order of GetWaveshaperKernel's list, with its choices.
#define YWAVESHAPER_ENTRY(name, family, variant) &name##Ramped,
    static constexpr WaveshaperRampFunction kKernels[] = {YWAVESHAPER_KERNELS(YWAVESHAPER_ENTRY)};
#undef YWAVESHAPER_ENTRY
    if (shapeType < 0 || shapeType > 8) return nullptr;
    const int family = shapeType == 7 ? 1 : shapeType == 8 ? 6 : shapeType;
    if (antialiased) {
#if defined(YKERNEL_BUILD_Avx512)
        if (family == 0) return &Avx2::WaveshapeType0AntialiasedRamped;
        if (family == 3) return &Avx2::WaveshapeType3AntialiasedRamped;
#endif
        return kKernels[family * 5];
    }
    return kKernels[family * 5 + 1 + (withThreshold ? 2 : 0) + (withFold ? 1 : 0)];
}

} // namespace YKernels::YKERNEL_BUILD
