// Bodies of the waveform kernels, compiled once per processor build (the
// namespace YKernels::YKERNEL_BUILD names the build). Every formula is written
// once over a generic value that is a vector of the block's width or a single
// float; the drivers below walk an array in the build's blocks and finish
// with single samples. Single samples divide exactly and call the C library
// (the windows in double precision); so do the SSE2 blocks, lane by lane,
// while the AVX2 and AVX-512 blocks divide by a refined reciprocal estimate
// and evaluate sine, cosine, exp, log and power inline.
// Threads: any; no state, no allocation, no lock.
#include "kernels/VecMathInline.h"
#include "kernels/VecWaveform.h"
#include "platform/Ipp.h"

#include <cmath>
#include <cstdint>
#include <type_traits>

namespace YKernels::YKERNEL_BUILD {

namespace {

#if defined(YKERNEL_BUILD_Avx512)
constexpr int kWidest = 16;
constexpr bool kVectorMath = true;
#elif defined(YKERNEL_BUILD_Avx2)
constexpr int kWidest = 8;
constexpr bool kVectorMath = true;
#else
constexpr int kWidest = 4;
constexpr bool kVectorMath = false;
#endif

constexpr int kTableMask = 8191;
constexpr int kChunk = 256;
constexpr float kTwoPi = 6.2831855f;
constexpr float kFourPi = 12.566371f;
constexpr double kTwoPiDouble = 6.283185307179586;
constexpr double kFourPiDouble = 12.566370614359172;
constexpr float kLn8 = 2.0794415f;
constexpr float kLn20 = 2.9957323f;
constexpr float kLog2Of20 = 4.321928f;
constexpr double kAccumulatorToPhase = 2.3283064370807974e-10;

template <int N> using Width = std::integral_constant<int, N>;
template <int N> struct LanesOf { using type = VecF<N>; };
template <> struct LanesOf<1> { using type = float; };
// N float lanes, or one float.
template <int N> using Lanes = typename LanesOf<N>::type;

#define YWAVE_WIDTH(w) constexpr int N = decltype(w)::value

template <int N> YVEC_INLINE Lanes<N> LoadLanes(const float* p) {
    if constexpr (N == 1)
        return *p;
    else
        return Load<VecF<N>>(p);
}

template <int N> YVEC_INLINE void StoreLanes(float* p, Lanes<N> v) {
    if constexpr (N == 1)
        *p = v;
    else
        Store(p, v);
}

// body(i, Width<N>) over [0, count): the widest blocks while they fill, then
// one block of each narrower width down to 4, then single samples.
template <typename Body> YVEC_INLINE void ForBlocks(int count, Body&& body) {
    int i = 0;
    for (; count - i >= kWidest; i += kWidest) body(i, Width<kWidest>{});
    if constexpr (kWidest >= 16) {
        if (count - i >= 8) {
            body(i, Width<8>{});
            i += 8;
        }
    }
    if constexpr (kWidest >= 8) {
        if (count - i >= 4) {
            body(i, Width<4>{});
            i += 4;
        }
    }
    for (; i < count; ++i) body(i, Width<1>{});
}

// body(start, n) over chunks of at most kChunk samples.
template <typename Body> YVEC_INLINE void ForChunks(int count, Body&& body) {
    for (int c = 0; c < count;) {
        const int n = count - c < kChunk ? count - c : kChunk;
        body(c, n);
        c += n;
    }
}

// Shape parameters of samples index .. index + N - 1 (counted from the start
// of the call): y[index >> shift] each, shift already in 0..31.
template <int N> YVEC_INLINE Lanes<N> Param(const float* y, int index, int shift) {
    if constexpr (N == 1) {
        return y[index >> shift];
    } else {
        if (shift == 0) return Load<VecF<N>>(y + index);
        VecF<N> p;
        for (int k = 0; k < N; ++k) p[k] = y[(index + k) >> shift];
        return p;
    }
}

// Comparison forms of min and max: a NaN in a gives b, in every build.
template <typename V, typename S> YVEC_INLINE V Min(V a, S b) {
    return a < b ? a : AsVec<V>(b);
}
template <typename V, typename S> YVEC_INLINE V Max(V a, S b) {
    return a > b ? a : AsVec<V>(b);
}

// fn applied lane by lane (the SSE2 blocks' calls of the C library).
template <typename Fn, typename V, typename... Vs> YVEC_INLINE V EachLane(Fn fn, V v, Vs... vs) {
    if constexpr (kIsScalar<V>) {
        return fn(v, vs...);
    } else {
        V r;
        for (int k = 0; k < VecInfo<V>::lanes; ++k) r[k] = fn(v[k], vs[k]...);
        return r;
    }
}

// a / b: exact for single samples, in blocks the reciprocal estimate refined
// by one Newton step on the quotient.
template <typename V> YVEC_INLINE V Divide(V a, V b) {
    if constexpr (kIsScalar<V>) {
        return a / b;
    } else {
        V r;
        if constexpr (sizeof(V) == 16) {
            r = (V)_mm_rcp_ps((__m128)b);
        }
#if defined(__AVX__)
        else if constexpr (sizeof(V) == 32) {
            r = (V)_mm256_rcp_ps((__m256)b);
        }
#endif
#if defined(__AVX512F__)
        else {
            r = (V)_mm512_mask_rcp14_ps((__m512)b, __mmask16(0xFFFF), (__m512)b);
        }
#endif
        const V q = a * r;
        return Fma(r, Fma(-b, q, a), q);
    }
}

template <typename V> YVEC_INLINE V Sine(V a) {
    if constexpr (kIsScalar<V> || !kVectorMath)
        return EachLane([](float v) { return sinf(v); }, a);
    else
        return VecSin(a);
}

template <typename V> YVEC_INLINE V Cosine(V a) {
    if constexpr (kIsScalar<V> || !kVectorMath)
        return EachLane([](float v) { return cosf(v); }, a);
    else
        return VecCos(a);
}

// b^e for a base b >= 0 (0^e = 0 for e > 0).
template <typename V> YVEC_INLINE V Power(V b, V e) {
    if constexpr (kIsScalar<V> || !kVectorMath)
        return EachLane([](float u, float v) { return powf(u, v); }, b, e);
    else
        return VecExp(e * VecLog(b));
}

// 2^(3d) = 8^d in blocks: exp2f per lane in the SSE2 build, e^(d ln 8) in the
// wide builds.
template <typename V> YVEC_INLINE V EightToThe(V d) {
    if constexpr (kVectorMath)
        return VecExp(d * kLn8);
    else
        return EachLane([](float v) { return exp2f(v * 3.0f); }, d);
}

template <typename V> YVEC_INLINE V Gather(const float* t, typename VecInfo<V>::Int32 index) {
#if defined(__AVX512F__)
    // The masked form from zeros: the unmasked one starts from an undefined
    // register that g++ 12 reports as uninitialised.
    if constexpr (sizeof(V) == 64)
        return (V)_mm512_mask_i32gather_ps(_mm512_setzero_ps(), __mmask16(0xFFFF), (__m512i)index, t, 4);
#endif
    // Lane by lane below AVX-512: on the processors we measure (Zen 1) the
    // AVX2 gather instructions take about half as long again as the loads.
    V r;
    for (int k = 0; k < VecInfo<V>::lanes; ++k) r[k] = t[index[k]];
    return r;
}

// Catmull-Rom spline through pm1, p0, p1, p2 at fraction f: p0 at f = 0.
template <typename V> YVEC_INLINE V CubicSpline(V pm1, V p0, V p1, V p2, V f) {
    const V d3 = Fma(p0 - p1, 3.0f, -pm1) + p2;
    const V d2 = Fma(Fma(p0, 5.0f, p2), -0.5f, (p1 + p1) + pm1);
    const V d1 = (p1 - pm1) * 0.5f;
    return Fma(Fma(Fma(f * 0.5f, d3, d2), f, d1), f, p0);
}

// The table at index j (0 .. 8191) plus fraction f. Blocks wrap every
// neighbour into the table; single samples read the guard entries.
template <bool Cubic, typename V>
YVEC_INLINE V Interpolate(const float* t, typename VecInfo<V>::Int32 j, V f) {
    if constexpr (kIsScalar<V>) {
        if constexpr (Cubic)
            return CubicSpline(t[j - 1], t[j], t[j + 1], t[j + 2], f);
        else
            return Fma(t[j + 1] - t[j], f, t[j]);
    } else {
#if defined(__AVX512F__)
        if constexpr (!Cubic && sizeof(V) == 64) {
            // Each entry with its neighbour in one 64-bit lane: two gathers
            // of eight lanes cost less than two of sixteen. The last entry's
            // neighbour is the first, as in the other builds, not the guard
            // entry beside it, which an owner may hold at the last value.
            const __m256i lowIndex = (__m256i)__builtin_shufflevector(j, j, 0, 1, 2, 3, 4, 5, 6, 7);
            const __m256i highIndex = (__m256i)__builtin_shufflevector(j, j, 8, 9, 10, 11, 12, 13, 14, 15);
            const __m512 low = _mm512_castpd_ps(
                _mm512_mask_i32gather_pd(_mm512_setzero_pd(), __mmask8(0xFF), lowIndex, t, 4));
            const __m512 high = _mm512_castpd_ps(
                _mm512_mask_i32gather_pd(_mm512_setzero_pd(), __mmask8(0xFF), highIndex, t, 4));
            const __m512i evens =
                _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
            const V p0 = (V)_mm512_permutex2var_ps(low, evens, high);
            const __m512 next =
                _mm512_permutex2var_ps(low, _mm512_add_epi32(evens, _mm512_set1_epi32(1)), high);
            const __mmask16 last = _mm512_cmpeq_epi32_mask((__m512i)j, _mm512_set1_epi32(kTableMask));
            const V p1 = (V)_mm512_mask_mov_ps(next, last, _mm512_set1_ps(t[0]));
            return Fma(p1 - p0, f, p0);
        }
#endif
        const V p0 = Gather<V>(t, j);
        const V p1 = Gather<V>(t, (j + 1) & kTableMask);
        if constexpr (Cubic)
            return CubicSpline(Gather<V>(t, (j - 1) & kTableMask), p0, p1, Gather<V>(t, (j + 2) & kTableMask),
                               f);
        else
            return Fma(p1 - p0, f, p0);
    }
}

// The read at phase v: position s = 8192 v, k = trunc(s) wrapped into the
// table, fraction s - k (negative for negative s). A position whose
// magnitude is not below 2^31 (infinities too) reads entry 0 with fraction 0,
// NaN with fraction NaN: the conversion never leaves the integer range.
template <bool Cubic, typename V> YVEC_INLINE V ReadAt(const float* t, V v) {
    const V s = v * 8192.0f;
    const auto inRange = Abs(s) < 2147483648.0f;
    const V safe = inRange ? s : V{};
    const auto k = TruncToInt32(safe);
    V f = s - Convert<V>(k);
    f = inRange ? f : (s == s ? V{} : s);
    return Interpolate<Cubic>(t, k & kTableMask, f);
}

template <bool Cubic> void ReadPass(const float* t, float* out, const float* in, int count) {
    ForBlocks(count, [&](int i, auto w) {
        YWAVE_WIDTH(w);
        StoreLanes<N>(out + i, ReadAt<Cubic>(t, LoadLanes<N>(in + i)));
    });
}

// out = T(in); out may be in.
void Read(const float* t, float* out, const float* in, int count, bool cubic) {
    if (cubic)
        ReadPass<true>(t, out, in, count);
    else
        ReadPass<false>(t, out, in, count);
}

// out[i] = shape(x[i], p_i), p_i counted from sample base of the call.
template <typename Shape>
YVEC_INLINE void ShapePass(float* out, const float* x, const float* y, int shift, int base, int count,
                           Shape shape) {
    ForBlocks(count, [&](int i, auto w) {
        YWAVE_WIDTH(w);
        StoreLanes<N>(out + i, shape(LoadLanes<N>(x + i), Param<N>(y, base + i, shift)));
    });
}

// out[i] = value(out[i], x[i], p_i).
template <typename Value>
YVEC_INLINE void ValuePass(float* out, const float* x, const float* y, int shift, int base, int count,
                           Value value) {
    ForBlocks(count, [&](int i, auto w) {
        YWAVE_WIDTH(w);
        StoreLanes<N>(out + i,
                      value(LoadLanes<N>(out + i), LoadLanes<N>(x + i), Param<N>(y, base + i, shift)));
    });
}

// out[i] = value(out[i], x[i]) without a shape parameter.
template <typename Value> YVEC_INLINE void WindowPass(float* out, const float* x, int count, Value value) {
    ForBlocks(count, [&](int i, auto w) {
        YWAVE_WIDTH(w);
        StoreLanes<N>(out + i, value(LoadLanes<N>(out + i), LoadLanes<N>(x + i)));
    });
}

// dst[i] = map(src[i]).
template <typename Map> YVEC_INLINE void MapPass(float* dst, const float* src, int count, Map map) {
    ForBlocks(count, [&](int i, auto w) {
        YWAVE_WIDTH(w);
        StoreLanes<N>(dst + i, map(LoadLanes<N>(src + i)));
    });
}

// The bends shared by several types.
const auto kStretch = [](auto x, auto p) { return Fma(p * 15.0f, x, x); };
const auto kQuadratic = [](auto x, auto p) { return Fma((x * 15.0f) * p, x, x); };
const auto kOffset = [](auto x, auto p) { return x + p; };

// Rises over the first quarter of the period, falls over the last.
void QuarterTaper(float* out, const float* x, int count) {
    WindowPass(out, x, count, [](auto u, auto x) {
        using V = decltype(u);
        if constexpr (kIsScalar<V>) {
            double a;
            if (x < 0.25f)
                a = double(x) * kFourPiDouble;
            else if (x > 0.75f)
                a = double(x) * kFourPiDouble - kTwoPiDouble;
            else
                return u;
            return u * float(0.5 - 0.5 * std::cos(a));
        } else {
            const V a = (x < 0.5f ? x : x - 0.5f) * kFourPi;
            const V window = Fma(Cosine(a), -0.5f, 0.5f);
            return Abs(x - 0.5f) > 0.25f ? u * window : u;
        }
    });
}

// The Hann window 0.5 - 0.5 cos(2 pi x).
void HannWindow(float* out, const float* x, int count) {
    WindowPass(out, x, count, [](auto u, auto x) {
        if constexpr (kIsScalar<decltype(u)>)
            return u * float(0.5 - 0.5 * std::cos(double(x) * kTwoPiDouble));
        else
            return u * Fma(Cosine(x * kTwoPi), -0.5f, 0.5f);
    });
}

// The phase bend then the read in place.
template <typename Shape>
YVEC_INLINE void BendAndRead(const float* const* table, float* out, const float* x, const float* y, int shift,
                             int count, bool cubic, Shape shape) {
    if (count <= 0) return;
    ShapePass(out, x, y, shift & 31, 0, count, shape);
    Read(*table, out, out, count, cubic);
}

// The power bend of types 2 (base b) and 15 (base a = |2x - 1|, limited
// above at 1): b^k for p >= 0.5, else 1 - (1 - b)^k limited at 0, with
// k = 8^|2p - 1|. Bases are limited below at 0, so phases outside 0..1 give
// the same in every build.
template <bool LimitAbove, typename V> YVEC_INLINE V PowerBend(V b, V p) {
    V result;
    if constexpr (kIsScalar<V>) {
        if (p < 0.5f) {
            const float k = exp2f(3.0f - p * 6.0f);
            result = Max(1.0f - powf(Max(1.0f - b, 0.0f), k), 0.0f);
        } else {
            const float k = exp2f(p * 6.0f - 3.0f);
            result = powf(Max(b, 0.0f), k);
            if constexpr (LimitAbove) result = Min(result, 1.0f);
        }
    } else {
        const auto upper = p >= 0.5f;
        const V d = upper ? (p + p) - 1.0f : 1.0f - (p + p);
        const V base = Max(upper ? b : 1.0f - b, 0.0f);
        const V q = Power(base, EightToThe(d));
        result = upper ? (LimitAbove ? Min(q, 1.0f) : q) : Max(1.0f - q, 0.0f);
    }
    return result;
}

// Sign of u kept, magnitude raised to 20^(2p - 1).
template <typename V> YVEC_INLINE V PowerCurve(V u, V p) {
    if constexpr (kIsScalar<V>) {
        const float e = exp2f(Fma(p, 2.0f * kLog2Of20, -kLog2Of20));
        return u < 0.0f ? -powf(-u, e) : powf(u, e);
    } else {
        const V level = (p + p) - 1.0f;
        V r;
        if constexpr (kVectorMath) {
            r = VecExp(VecExp(level * kLn20) * VecLog(Abs(u)));
        } else {
            const V e = EachLane([](float v) { return exp2f(kLog2Of20 * v); }, level);
            r = Power(Abs(u), e);
        }
        return u >= 0.0f ? r : -r;
    }
}

// clamp(0.5 v + 0.5, 0, 1): a wave value as a phase of one period.
template <typename V> YVEC_INLINE V FeedbackPhase(V v) {
    return Max(Min(Fma(v, 0.5f, 0.5f), 1.0f), 0.0f);
}

// Types 26 and 27: `passes` feedback reads, crossfaded from T(x) by p.
void FeedbackBlend(const float* const* table, float* out, const float* x, const float* y, int shift,
                   int count, bool cubic, int passes) {
    if (count <= 0) return;
    shift &= 31;
    const float* t = *table;
    Read(t, out, x, count, cubic);
    alignas(64) float phase[kChunk];
    alignas(64) float value[kChunk];
    ForChunks(count, [&](int c, int n) {
        const float* source = out + c;
        for (int pass = 0; pass < passes; ++pass) {
            MapPass(phase, source, n, [](auto v) { return FeedbackPhase(v); });
            Read(t, value, phase, n, cubic);
            source = value;
        }
        ValuePass(out + c, value, y, shift, c, n, [](auto a, auto b, auto p) { return Fma(b - a, p, a); });
    });
}

// Types 28 and 29: `passes` reads at (clamp(v, -1, 1) + 1) g, g = scale p^2 + 0.5.
void ScaledFeedback(const float* const* table, float* out, const float* x, const float* y, int shift,
                    int count, bool cubic, float scale, int passes) {
    if (count <= 0) return;
    shift &= 31;
    const float* t = *table;
    Read(t, out, x, count, cubic);
    for (int pass = 0; pass < passes; ++pass) {
        // out doubles as x here: the pass reads only out and p.
        ValuePass(out, out, y, shift, 0, count, [scale](auto v, auto, auto p) {
            const auto g = Fma(p * p, scale, 0.5f);
            return Fma(Max(Min(v, 1.0f), -1.0f), g, g);
        });
        Read(t, out, out, count, cubic);
    }
}

// Types 17, 24 and 25: per chunk a second phase from x (and p), both reads,
// then combine(A, B, p) into out.
template <typename Second, typename Combine>
YVEC_INLINE void TwoReads(const float* const* table, float* out, const float* x, const float* y, int shift,
                          int count, bool cubic, Second second, Combine combine) {
    if (count <= 0) return;
    shift &= 31;
    const float* t = *table;
    alignas(64) float phase[kChunk];
    alignas(64) float value[kChunk];
    ForChunks(count, [&](int c, int n) {
        ShapePass(phase, x + c, y, shift, c, n, second);
        Read(t, out + c, x + c, n, cubic);
        Read(t, value, phase, n, cubic);
        combine(out + c, value, c, n);
    });
}

} // namespace

void WaveShapeType0 YWAVE_READ_PARAMS {
    if (count > 0) ReadPass<false>(*table, out, x, count);
}

void WaveShapeType0Table YWAVE_READ_PARAMS {
    if (count > 0) ReadPass<true>(*table, out, x, count);
}

namespace {

// The oscillators' phase accumulator of a double phase: trunc(frac(a) *
// (2^32 - 1)) modulo 2^32, by defined conversions only.
uint32_t Accumulator(double a) {
    double f = a - std::trunc(a);
    if (!(f == f)) f = 0.0; // NaN and infinities
    return uint32_t(int64_t(f * 4294967295.0));
}

// c + (i + lane) d for the lanes of a block, wrapping modulo 2^32.
template <int N> YVEC_INLINE auto Accumulators(uint32_t c, uint32_t d, int i) {
    const uint32_t first = c + uint32_t(i) * d;
    if constexpr (N == 1) {
        return first;
    } else {
        using U = typename VecOf<uint32_t, N>::type;
        return U{} + first + Iota<U>() * d;
    }
}

template <bool Cubic>
double TableOscillator(const float* const* table, float* out, double start, double increment, int count) {
    const uint32_t c = Accumulator(start);
    if (count <= 0) return double(c) * kAccumulatorToPhase;
    const uint32_t d = Accumulator(increment);
    const float* t = *table;
    // The SSE2 build reads the linear oscillator one sample at a time: its
    // four-lane blocks cost as much as they save.
    const int blocked = Cubic || kVectorMath ? count : 0;
    ForBlocks(blocked, [&](int i, auto w) {
        YWAVE_WIDTH(w);
        const auto phase = Accumulators<N>(c, d, i);
        const auto index = phase >> 19;
        const auto fraction = phase & 0x7FFFFu;
        if constexpr (N == 1) {
            out[i] = Interpolate<Cubic, float>(t, int32_t(index), float(int32_t(fraction)) * 0x1p-19f);
        } else {
            using I = typename VecOf<int32_t, N>::type;
            const VecF<N> f = Convert<VecF<N>>((I)fraction) * 0x1p-19f;
            Store(out + i, Interpolate<Cubic, VecF<N>>(t, (I)index, f));
        }
    });
    for (int i = blocked; i < count; ++i) {
        const uint32_t phase = c + uint32_t(i) * d;
        out[i] =
            Interpolate<Cubic, float>(t, int32_t(phase >> 19), float(int32_t(phase & 0x7FFFFu)) * 0x1p-19f);
    }
    return double(uint32_t(c + uint32_t(count) * d)) * kAccumulatorToPhase;
}

} // namespace

double OscillatorPhaseRamp(float* out, double start, double increment, int count) {
    const uint32_t c = Accumulator(start);
    if (count <= 0) return double(float(c) * 0x1p-32f);
    const uint32_t d = Accumulator(increment);
    ForBlocks(count, [&](int i, auto w) {
        YWAVE_WIDTH(w);
        const auto phase = Accumulators<N>(c, d, i);
        if constexpr (N == 1) {
            out[i] = float(double(phase) * kAccumulatorToPhase);
        } else {
            const auto wide = __builtin_convertvector(phase, VecD<N>) * kAccumulatorToPhase;
            Store(out + i, __builtin_convertvector(wide, VecF<N>));
        }
    });
    return double(float(uint32_t(c + uint32_t(count) * d)) * 0x1p-32f);
}

double OscillatorTableLinear YWAVE_OSCILLATOR_PARAMS {
    return TableOscillator<false>(table, out, start, increment, count);
}

double OscillatorTableCubic YWAVE_OSCILLATOR_PARAMS {
    return TableOscillator<true>(table, out, start, increment, count);
}

// Moved middle: [0, g] reads the first half of the table, the rest the
// second; g = 0.98 p + 0.01.
void WaveShapeType1 YWAVE_SHAPE_PARAMS {
    BendAndRead(table, out, x, y, shift, count, cubic, [](auto x, auto p) {
        const auto g = Fma(p, 0.98f, 0.01f);
        return x <= g ? Divide(x * 0.5f, g) : Divide((x - g) * 0.5f, 1.0f - g) + 0.5f;
    });
}

// Power curve of the phase, exponent 8^|2p - 1|, its side by p >= 0.5.
void WaveShapeType2 YWAVE_SHAPE_PARAMS {
    BendAndRead(table, out, x, y, shift, count, cubic, [](auto x, auto p) { return PowerBend<false>(x, p); });
}

// The whole period within [0, g], g = 0.99 p + 0.01, then phase 0.
void WaveShapeType3 YWAVE_SHAPE_PARAMS {
    BendAndRead(table, out, x, y, shift, count, cubic, [](auto x, auto p) {
        using V = decltype(x);
        const V g = Fma(p, 0.99f, 0.01f);
        return x <= g ? Divide(x, g) : V{};
    });
}

// 1 + 15 p passes through the table per period.
void WaveShapeType4 YWAVE_SHAPE_PARAMS {
    BendAndRead(table, out, x, y, shift, count, cubic, kStretch);
}

void WaveShapeType5 YWAVE_SHAPE_PARAMS {
    BendAndRead(table, out, x, y, shift, count, cubic, kStretch);
    QuarterTaper(out, x, count);
}

void WaveShapeType6 YWAVE_SHAPE_PARAMS {
    BendAndRead(table, out, x, y, shift, count, cubic, kStretch);
    HannWindow(out, x, count);
}

// The wave times a sine of 1 + 15 p periods per period.
void WaveShapeType7 YWAVE_SHAPE_PARAMS {
    if (count <= 0) return;
    Read(*table, out, x, count, cubic);
    ValuePass(out, x, y, shift & 31, 0, count, [](auto u, auto x, auto p) {
        const auto a = x * kTwoPi;
        return Sine(Fma(a, p * 15.0f, a)) * u;
    });
}

// Quadratic phase x + 15 p x^2: 1 + 15 p passes with rising speed.
void WaveShapeType8 YWAVE_SHAPE_PARAMS {
    BendAndRead(table, out, x, y, shift, count, cubic, kQuadratic);
}

void WaveShapeType9 YWAVE_SHAPE_PARAMS {
    BendAndRead(table, out, x, y, shift, count, cubic, kQuadratic);
    QuarterTaper(out, x, count);
}

void WaveShapeType10 YWAVE_SHAPE_PARAMS {
    BendAndRead(table, out, x, y, shift, count, cubic, kQuadratic);
    HannWindow(out, x, count);
}

// Point-symmetric power S-curve, exponent e^(8p - 4). Bases are limited
// below at 0, so phases outside 0..1 give 0 or 1 in every build.
void WaveShapeType11 YWAVE_SHAPE_PARAMS {
    BendAndRead(table, out, x, y, shift, count, cubic, [](auto x, auto p) {
        using V = decltype(x);
        const auto lower = x <= 0.5f;
        const V m = Max(lower ? x + x : 2.0f - (x + x), 0.0f);
        const V v = Fma(p, 8.0f, -4.0f);
        V e;
        if constexpr (kIsScalar<V> || !kVectorMath)
            e = EachLane([](float a) { return expf(a); }, v);
        else
            e = VecExp(v);
        const V w = Power(m, e) * 0.5f;
        return lower ? w : Min(1.0f - w, 1.0f);
    });
}

// Phase offset by p periods.
void WaveShapeType12 YWAVE_SHAPE_PARAMS {
    BendAndRead(table, out, x, y, shift, count, cubic, kOffset);
}

// Two passes through the table, the first within [0, g).
void WaveShapeType13 YWAVE_SHAPE_PARAMS {
    BendAndRead(table, out, x, y, shift, count, cubic, [](auto x, auto p) {
        const auto g = Fma(p, 0.98f, 0.01f);
        return x < g ? Divide(x, g) : Divide(x - 1.0f, 1.0f - g) + 1.0f;
    });
}

// Backwards then forwards, the middle of the table where |2x - 1| = g.
void WaveShapeType14 YWAVE_SHAPE_PARAMS {
    BendAndRead(table, out, x, y, shift, count, cubic, [](auto x, auto p) {
        const auto a = Abs(Fma(x, 2.0f, -1.0f));
        const auto g = Fma(p, 0.98f, 0.01f);
        return a <= g ? Divide(a * 0.5f, g) : Divide((a - g) * 0.5f, 1.0f - g) + 0.5f;
    });
}

// Backwards then forwards through the power curve of type 2.
void WaveShapeType15 YWAVE_SHAPE_PARAMS {
    BendAndRead(table, out, x, y, shift, count, cubic,
                [](auto x, auto p) { return PowerBend<true>(Abs(Fma(x, 2.0f, -1.0f)), p); });
}

// Forwards until phase p, then backwards from 1 - p.
void WaveShapeType16 YWAVE_SHAPE_PARAMS {
    BendAndRead(table, out, x, y, shift, count, cubic,
                [](auto x, auto p) { return x < p ? x : Max(1.0f - x, 0.0f); });
}

// Crossfade towards the time-reversed wave.
void WaveShapeType17 YWAVE_SHAPE_PARAMS {
    TwoReads(
        table, out, x, y, shift, count, cubic, [](auto x, auto) { return Max(1.0f - x, 0.0f); },
        [&](float* a, const float* b, int c, int n) {
            ValuePass(a, b, y, shift & 31, c, n, [](auto a, auto b, auto p) { return Fma(b - a, p, a); });
        });
}

// Sign flipped wherever p >= x does not hold (NaN flips too).
void WaveShapeType18 YWAVE_SHAPE_PARAMS {
    if (count <= 0) return;
    Read(*table, out, x, count, cubic);
    ValuePass(out, x, y, shift & 31, 0, count, [](auto u, auto x, auto p) { return p >= x ? u : -u; });
}

// Values at or above L = 2p - 1 folded to (1 - u) + L.
void WaveShapeType19 YWAVE_SHAPE_PARAMS {
    if (count <= 0) return;
    Read(*table, out, x, count, cubic);
    ValuePass(out, x, y, shift & 31, 0, count, [](auto u, auto, auto p) {
        const auto level = (p + p) - 1.0f;
        return u >= level ? (1.0f - u) + level : u;
    });
}

// Floor at L = 2p - 1.
void WaveShapeType20 YWAVE_SHAPE_PARAMS {
    if (count <= 0) return;
    Read(*table, out, x, count, cubic);
    ValuePass(out, x, y, shift & 31, 0, count, [](auto u, auto, auto p) {
        const auto level = (p + p) - 1.0f;
        return level > u ? level : u;
    });
}

// Gate: magnitudes below p become +0.
void WaveShapeType21 YWAVE_SHAPE_PARAMS {
    if (count <= 0) return;
    Read(*table, out, x, count, cubic);
    ValuePass(out, x, y, shift & 31, 0, count, [](auto u, auto, auto p) {
        using V = decltype(u);
        return Abs(u) < p ? V{} : u;
    });
}

// Power curve of the level, exponent 20^(2p - 1), sign kept.
void WaveShapeType22 YWAVE_SHAPE_PARAMS {
    if (count <= 0) return;
    Read(*table, out, x, count, cubic);
    ValuePass(out, x, y, shift & 31, 0, count, [](auto u, auto, auto p) { return PowerCurve(u, p); });
}

// Phase quantised into steps of 1 / (100 p^2 + 2).
void WaveShapeType23 YWAVE_SHAPE_PARAMS {
    BendAndRead(table, out, x, y, shift, count, cubic, [](auto x, auto p) {
        const auto steps = Fma(p * p, 100.0f, 2.0f);
        return Divide(Floor(x * steps), steps);
    });
}

// The wave times its reading p periods later.
void WaveShapeType24 YWAVE_SHAPE_PARAMS {
    TwoReads(table, out, x, y, shift, count, cubic, kOffset,
             [](float* a, const float* b, int, int n) { ippsMul_32f_I(b, a, n); });
}

// Crossfade towards the product with the time-reversed wave.
void WaveShapeType25 YWAVE_SHAPE_PARAMS {
    TwoReads(
        table, out, x, y, shift, count, cubic, [](auto x, auto) { return Max(1.0f - x, 0.0f); },
        [&](float* a, const float* b, int c, int n) {
            ValuePass(a, b, y, shift & 31, c, n,
                      [](auto a, auto b, auto p) { return Fma(-p, Fma(-a, b, a), a); });
        });
}

void WaveShapeType26 YWAVE_SHAPE_PARAMS {
    FeedbackBlend(table, out, x, y, shift, count, cubic, 1);
}

void WaveShapeType27 YWAVE_SHAPE_PARAMS {
    FeedbackBlend(table, out, x, y, shift, count, cubic, 2);
}

void WaveShapeType28 YWAVE_SHAPE_PARAMS {
    ScaledFeedback(table, out, x, y, shift, count, cubic, 8.0f, 1);
}

void WaveShapeType29 YWAVE_SHAPE_PARAMS {
    ScaledFeedback(table, out, x, y, shift, count, cubic, 2.0f, 2);
}

} // namespace YKernels::YKERNEL_BUILD
