#include "kernels/VecFloatArray.h"
#include "kernels/VecNarrowBelow.h"
#include "kernels/VecShuffle.h"
#include "platform/Ipp.h"

#include <cmath>
#include <cstdint>
#include <immintrin.h>

// Bodies of the float array kernels up to VecFromMidSide, compiled once per
// build. Every kernel runs whole vectors of the build's widest type, then
// narrower vectors, then single elements; all stages round alike, so an
// element's result never depends on where it sits in the array. The AVX2 and
// AVX-512 builds fuse exactly the multiply-adds written as Fma below and
// every other product is rounded on its own, so the compiler must not
// contract a product and a sum by itself.
#pragma GCC optimize("fp-contract=off")

namespace YKernels::YKERNEL_BUILD {
namespace {

typedef float VF4 __attribute__((vector_size(16)));
typedef float VF8 __attribute__((vector_size(32)));
typedef float VF16 __attribute__((vector_size(64)));
typedef int32_t VI4 __attribute__((vector_size(16)));
typedef int32_t VI8 __attribute__((vector_size(32)));
typedef int32_t VI16 __attribute__((vector_size(64)));

#if YKERNEL_BUILD_Avx512
constexpr bool fused = true;
typedef VF16 VF;
#elif YKERNEL_BUILD_Avx2
constexpr bool fused = true;
typedef VF8 VF;
#else
constexpr bool fused = false;
typedef VF4 VF;
#endif

// Doubles in a register as wide as VF: the ramps keep the lanes of one float
// vector in two of them.
typedef double VD __attribute__((vector_size(sizeof(VF))));

// The two halves of a ramp rounded to float and joined into one vector.
inline VF ToFloat(VD low, VD high) {
#if YKERNEL_BUILD_Avx512
    const __m512 joined = _mm512_castps256_ps512(__m256(__builtin_convertvector(low, VF8)));
    return VF(_mm512_insertf32x8(joined, __m256(__builtin_convertvector(high, VF8)), 1));
#elif YKERNEL_BUILD_Avx2
    const __m256 joined = _mm256_castps128_ps256(_mm256_cvtpd_ps(__m256d(low)));
    return VF(_mm256_insertf128_ps(joined, _mm256_cvtpd_ps(__m256d(high)), 1));
#else
    return VF(_mm_movelh_ps(_mm_cvtpd_ps(__m128d(low)), _mm_cvtpd_ps(__m128d(high))));
#endif
}

// Lanes of the build's widest float vector.
constexpr int lanes = int(sizeof(VF) / sizeof(float));

// The widest vector of the kernels that only move floats (the pair split and
// the decimations by 2 and 4). The AVX2 build keeps to 128 bits there: the
// 256-bit forms need shuffles or loads across the halves of a register, and
// where 256-bit operations are split in two they ran slower than the SSE2
// build, while the 128-bit forms run as fast; loads and stores bound these
// loops, so 256 bits would gain little elsewhere either.
#if YKERNEL_BUILD_Avx2
typedef VF4 VPick;
#else
typedef VF VPick;
#endif

template <typename T> constexpr int LanesOf = int(sizeof(T) / sizeof(float));

// The integer lanes matching a float type, for bit operations and masks.
template <typename T> struct IntOf;
template <> struct IntOf<float> { using Type = uint32_t; };
template <> struct IntOf<VF4> { using Type = VI4; };
template <> struct IntOf<VF8> { using Type = VI8; };
template <> struct IntOf<VF16> { using Type = VI16; };

template <typename T> inline T Load(const float* p) {
    T v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

template <typename T> inline void Store(float* p, T v) {
    __builtin_memcpy(p, &v, sizeof v);
}

// k in every lane; the broadcast instructions keep the sign of a zero and
// are hoisted out of the loops.
template <typename T> inline T Splat(float k) {
    if constexpr (LanesOf<T> == 1) {
        return k;
    } else if constexpr (LanesOf<T> == 4) {
        return T(_mm_set1_ps(k));
    } else {
#if YKERNEL_BUILD_Avx2 || YKERNEL_BUILD_Avx512
        if constexpr (LanesOf<T> == 8) return T(_mm256_set1_ps(k));
#endif
#if YKERNEL_BUILD_Avx512
        if constexpr (LanesOf<T> == 16) return T(_mm512_set1_ps(k));
#endif
    }
}

// a x b + c, one rounding in the fused builds.
inline float Fma(float a, float b, float c) {
    if constexpr (fused) return __builtin_fmaf(a, b, c);
    return a * b + c;
}

#if YKERNEL_BUILD_Avx2 || YKERNEL_BUILD_Avx512
inline VF4 Fma(VF4 a, VF4 b, VF4 c) {
    return VF4(_mm_fmadd_ps(__m128(a), __m128(b), __m128(c)));
}
inline VF8 Fma(VF8 a, VF8 b, VF8 c) {
    return VF8(_mm256_fmadd_ps(__m256(a), __m256(b), __m256(c)));
}
#else
inline VF4 Fma(VF4 a, VF4 b, VF4 c) {
    return a * b + c;
}
#endif
#if YKERNEL_BUILD_Avx512
inline VF16 Fma(VF16 a, VF16 b, VF16 c) {
    return VF16(_mm512_fmadd_ps(__m512(a), __m512(b), __m512(c)));
}
#endif

inline double FmaDouble(double a, double b, double c) {
    if constexpr (fused) return __builtin_fma(a, b, c);
    return a * b + c;
}

// min and max as the compare-and-select instructions do them: a NaN in the
// first operand yields the second.
template <typename T> inline T Min(T a, T b) {
    return a < b ? a : b;
}

template <typename T> inline T Max(T a, T b) {
    return a > b ? a : b;
}

template <typename T> inline T Abs(T x) {
    typename IntOf<T>::Type bits;
    __builtin_memcpy(&bits, &x, sizeof bits);
    bits &= INT32_MAX;
    __builtin_memcpy(&x, &bits, sizeof bits);
    return x;
}

// True when every lane of a comparison's mask is set, from the sign bits.
inline bool AllLanes(VI4 mask) {
    return _mm_movemask_ps(__m128(mask)) == 0xF;
}
#if YKERNEL_BUILD_Avx2 || YKERNEL_BUILD_Avx512
inline bool AllLanes(VI8 mask) {
    return _mm256_movemask_ps(__m256(mask)) == 0xFF;
}
#endif
#if YKERNEL_BUILD_Avx512
inline bool AllLanes(VI16 mask) {
    return _mm512_movepi32_mask(__m512i(mask)) == 0xFFFF;
}
#endif

template <typename T> inline T FlipSign(T x) {
    typename IntOf<T>::Type bits;
    __builtin_memcpy(&bits, &x, sizeof bits);
    bits ^= INT32_MIN;
    __builtin_memcpy(&x, &bits, sizeof bits);
    return x;
}

// Floor towards minus infinity. The SSE2 build has no floor instruction and
// calls the C library for each element.
inline float Floor(float x) {
    return floorf(x);
}

#if YKERNEL_BUILD_Avx2 || YKERNEL_BUILD_Avx512
inline VF4 Floor(VF4 x) {
    return VF4(_mm_floor_ps(__m128(x)));
}
inline VF8 Floor(VF8 x) {
    return VF8(_mm256_floor_ps(__m256(x)));
}
#else
inline VF4 Floor(VF4 x) {
    for (int j = 0; j < 4; ++j) x[j] = floorf(x[j]);
    return x;
}
#endif
#if YKERNEL_BUILD_Avx512
inline VF16 Floor(VF16 x) {
    // The masked form: the plain one trips a false uninitialised warning.
    return VF16(
        _mm512_mask_roundscale_ps(__m512(x), 0xFFFF, __m512(x), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
}
#endif

// Calls body(T{}, i) for every index from 0 to n - 1 in groups of the lanes
// of T: vectors of type W (the build's widest unless given), then narrower
// ones, then at most three single floats. Those run in a loop of known bound:
// the compiler would vectorise an open one, and for kernels of several arrays
// its overlap checks need so many registers that the AVX-512 build saved
// them on a stack frame on every call, slower than the AVX2 build on short
// arrays.
template <typename W = VF, typename Body> inline void Run(int n, Body body) {
    constexpr int width = LanesOf<W>;
    int i = 0;
#pragma GCC unroll 4
    for (; i <= n - width; i += width) body(W{}, i);
    if constexpr (width >= 16) {
        if (i <= n - 8) {
            body(VF8{}, i);
            i += 8;
        }
    }
    if constexpr (width >= 8) {
        if (i <= n - 4) {
            body(VF4{}, i);
            i += 4;
        }
    }
    for (int k = 0; k < 3 && i < n; ++k, ++i) body(float{}, i);
}

// The loop of a light kernel: Body::Apply(T{}, i, args...) for every group
// of elements, as Run calls its body. In the AVX2 build, arrays shorter than
// kNarrowBelow run here in 128-bit vectors only, so the kernel itself needs
// no vzeroupper; longer ones jump to a function with the 256-bit loop. The
// other builds run Run.
#if YKERNEL_BUILD_Avx2
template <typename Body, typename... Args> __attribute__((noinline)) void WideLoop(int n, Args... args) {
    Run(n, [=](auto z, int i) { Body::Apply(z, i, args...); });
}
#endif

// Calls body(T{}, i) as Run does, in 128-bit vectors and single floats
// only; its last elements in a loop of known bound, so that the vectorizer
// does not widen it to 256 bits.
template <typename Body> inline void RunNarrow(int n, Body body) {
    int i = 0;
#pragma GCC unroll 4
    for (; i <= n - 4; i += 4) body(VF4{}, i);
    for (int k = 0; k < 3 && i < n; ++k, ++i) body(float{}, i);
}

template <typename Body, typename... Args> inline void RunLight(int n, Args... args) {
#if YKERNEL_BUILD_Avx2
    if (n >= kNarrowBelow) return WideLoop<Body>(n, args...);
    RunNarrow(n, [=](auto z, int i) { Body::Apply(z, i, args...); });
#else
    Run(n, [=](auto z, int i) { Body::Apply(z, i, args...); });
#endif
}

// start + m x step, the way every ramp stage computes its first value.
inline double RampAt(double start, double step, int m) {
    return FmaDouble(double(m), step, start);
}

// RampAt for m = first, first + 1, ... in the lanes, computed in one vector:
// lanes written one at a time would be stored and read back whole, which
// misses store forwarding and costs more than a short block.
inline VD RampLanes(double start, double step, int first) {
    VD m;
    for (int j = 0; j < int(sizeof(VD) / sizeof(double)); ++j) m[j] = double(first + j);
    const VD s = VD{} + step, c = VD{} + start;
#if YKERNEL_BUILD_Avx512
    return VD(_mm512_fmadd_pd(__m512d(m), __m512d(s), __m512d(c)));
#elif YKERNEL_BUILD_Avx2
    return VD(_mm256_fmadd_pd(__m256d(m), __m256d(s), __m256d(c)));
#else
    return m * s + c;
#endif
}

// Runs `count` ramps g_r(i) = start[r] + i x step[r] in double precision
// beside the elements: vector(i, g) for whole vectors (g holds the values
// rounded to float), then one(i, g) per remaining element. Returns in next
// the ramp values that follow the last element.
template <int count, typename Vector, typename One>
inline void RunRamps(int n, const double (&start)[count], const double (&step)[count], double (&next)[count],
                     Vector vector, One one) {
    if (n <= 0) {
        for (int r = 0; r < count; ++r) next[r] = start[r];
        return;
    }
    int i = 0;
    if (n >= lanes) {
        constexpr int half = lanes / 2;
        VD low[count], high[count], advance[count];
        for (int r = 0; r < count; ++r) {
            low[r] = RampLanes(start[r], step[r], 0);
            high[r] = RampLanes(start[r], step[r], half);
            advance[r] = VD{} + double(lanes) * step[r];
        }
        for (; i <= n - lanes; i += lanes) {
            VF values[count];
            for (int r = 0; r < count; ++r) {
                values[r] = ToFloat(low[r], high[r]);
                low[r] += advance[r];
                high[r] += advance[r];
            }
            vector(i, values);
        }
    }
    if (i == n) {
        for (int r = 0; r < count; ++r) next[r] = RampAt(start[r], step[r], n);
        return;
    }
    double h[count];
    for (int r = 0; r < count; ++r) h[r] = RampAt(start[r], step[r], i);
    for (; i < n; ++i) {
        float values[count];
        for (int r = 0; r < count; ++r) {
            values[r] = float(h[r]);
            h[r] += step[r];
        }
        one(i, values);
    }
    for (int r = 0; r < count; ++r) next[r] = h[r];
}

// Lane permutations of the pair kernels (interleaved stereo and complex).
inline VI4 EvenLanes(VF4) {
    return VI4{0, 2, 4, 6};
}
inline VI4 SwappedPairs(VF4) {
    return VI4{1, 0, 3, 2};
}
inline VI4 FirstOfPairs(VF4) {
    return VI4{0, 0, 2, 2};
}
#if YKERNEL_BUILD_Avx2 || YKERNEL_BUILD_Avx512
inline VI8 EvenLanes(VF8) {
    return VI8{0, 2, 4, 6, 8, 10, 12, 14};
}
inline VI8 SwappedPairs(VF8) {
    return VI8{1, 0, 3, 2, 5, 4, 7, 6};
}
inline VI8 FirstOfPairs(VF8) {
    return VI8{0, 0, 2, 2, 4, 4, 6, 6};
}
#endif
#if YKERNEL_BUILD_Avx512
inline VI16 EvenLanes(VF16) {
    return VI16{0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30};
}
inline VI16 SwappedPairs(VF16) {
    return VI16{1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14};
}
inline VI16 FirstOfPairs(VF16) {
    return VI16{0, 0, 2, 2, 4, 4, 6, 6, 8, 8, 10, 10, 12, 12, 14, 14};
}
#endif

template <typename T> inline T SecondOfPairs(T x) {
    return VecShuffle(x, FirstOfPairs(x) + 1);
}

// Two lanes of a, then two lanes of b, as the shuffle instruction picks them.
template <int pick> inline VF4 PickLanes(VF4 a, VF4 b) {
    return VF4(_mm_shuffle_ps(__m128(a), __m128(b), pick));
}

// Lanes first, first + stride, first + 2 x stride, ... of the stride x
// lanes floats at s, for strides 2 and 4. Only the AVX-512 build comes here
// with vectors wider than four lanes, and permutes across a whole register in
// one instruction.
template <typename T, int stride, int first = 0> inline T StridedLanes(const float* s) {
    static_assert(stride == 2 || (stride == 4 && first == 0));
    constexpr int width = LanesOf<T>;
    if constexpr (width == 4) {
        const T x = PickLanes < first == 0 ? 0x88 : 0xDD > (Load<T>(s), Load<T>(s + 4));
        if constexpr (stride == 2) return x;
        return PickLanes<0x88>(x, PickLanes<0x88>(Load<T>(s + 8), Load<T>(s + 12)));
    } else {
        const auto even = EvenLanes(T{});
        const T x = VecShuffle(Load<T>(s), Load<T>(s + width), even + first);
        if constexpr (stride == 2) return x;
        return VecShuffle(x, VecShuffle(Load<T>(s + 2 * width), Load<T>(s + 3 * width), even), even);
    }
}

// Stores v at d, or adds it to what d holds.
template <bool add, typename T> inline void Put(float* d, T v) {
    if constexpr (add) v = Load<T>(d) + v;
    Store(d, v);
}

// Every step-th float from s, four at a time from single loads. Every build
// runs this same loop: wider vectors of single loads gain nothing, and the
// compiler's own vectorisation of it in the wider builds permutes across the
// halves of a register, which costs several times as much where 256-bit
// operations are split in two.
template <bool add> inline void Gather(float* d, const float* s, int n, long step) {
    int i = 0;
    for (; i <= n - 4; i += 4) {
        const float* p = s + i * step;
        Put<add>(d + i, VF4{p[0], p[step], p[2 * step], p[3 * step]});
    }
    for (; i < n; ++i) Put<add>(d + i, s[i * step]);
}

template <bool add> inline void Decimate(float* d, const float* s, int n, int stride) {
    if (n <= 0) return;
    // Strides 2 and 4 load whole vectors and pick their lanes; the source
    // ends at element (n - 1) x stride, so the vectors stop one element
    // short and the last element comes on its own.
    const auto strided = [=]<int by>() {
        Run<VPick>(n - 1, [=](auto z, int i) {
            using T = decltype(z);
            if constexpr (LanesOf<T> == 1) {
                Put<add>(d + i, s[long(i) * by]);
            } else {
                Put<add>(d + i, StridedLanes<T, by>(s + long(i) * by));
            }
        });
        Put<add>(d + n - 1, s[long(n - 1) * by]);
    };
    // Strides known at compile time keep loops of their own.
    switch (stride) {
    case 1:
        return Run(n, [=](auto z, int i) { Put<add>(d + i, Load<decltype(z)>(s + i)); });
    case 2:
        return strided.template operator()<2>();
    case 4:
        return strided.template operator()<4>();
    case 8:
        return Gather<add>(d, s, n, 8);
    case 16:
        return Gather<add>(d, s, n, 16);
    case 32:
        return Gather<add>(d, s, n, 32);
    case 64:
        return Gather<add>(d, s, n, 64);
    case 128:
        return Gather<add>(d, s, n, 128);
    case 256:
        return Gather<add>(d, s, n, 256);
    default:
        return Gather<add>(d, s, n, stride);
    }
}

// +1 in the first lane of each pair, -1 in the second.
template <typename T> inline T PairSigns() {
    T v;
    for (int j = 0; j < LanesOf<T>; ++j) v[j] = (j & 1) ? -1.0f : 1.0f;
    return v;
}

template <typename T> inline T SumSquares(const float* const* ch, int channelCount, int i) {
    T sum = Load<T>(ch[0] + i) * Load<T>(ch[0] + i);
    if (channelCount == 2) return Fma(Load<T>(ch[1] + i), Load<T>(ch[1] + i), sum);
    for (int c = 1; c < channelCount; ++c) {
        const T square = Load<T>(ch[c] + i) * Load<T>(ch[c] + i);
        sum = sum + square;
    }
    return sum;
}

} // namespace

// Stops after the first group of vectors of W that holds a magnitude of t or
// more, so a loud block is decided near its start. A NaN fails the
// comparison, so it never counts.
template <typename W> inline bool AnyAbsAtLeast(const float* s, int n, float t) {
    constexpr int width = LanesOf<W>;
    const W limit = Splat<W>(t);
#if YKERNEL_BUILD_Avx512
    // Compares into mask registers, which a vector mask would only be made from.
    const auto at = [&](int i) {
        if constexpr (width == 16)
            return _mm512_cmp_ps_mask(__m512(Abs(Load<W>(s + i))), __m512(limit), _CMP_GE_OQ) != 0;
        else
            return !AllLanes(~(Abs(Load<W>(s + i)) >= limit));
    };
    int i = 0;
    for (; i <= n - 4 * width; i += 4 * width)
        if (at(i) | at(i + width) | at(i + 2 * width) | at(i + 3 * width)) return true;
    for (; i <= n - width; i += width)
        if (at(i)) return true;
#else
    const auto at = [&](int i) { return Abs(Load<W>(s + i)) >= limit; };
    int i = 0;
    for (; i <= n - 4 * width; i += 4 * width)
        if (!AllLanes(~(at(i) | at(i + width) | at(i + 2 * width) | at(i + 3 * width)))) return true;
    for (; i <= n - width; i += width)
        if (!AllLanes(~at(i))) return true;
#endif
    for (; i < n; ++i)
        if (__builtin_fabsf(s[i]) >= t) return true;
    return false;
}

#if YKERNEL_BUILD_Avx2
static __attribute__((noinline)) bool WideAnyAbsAtLeast(const float* s, int n, float t) {
    return AnyAbsAtLeast<VF>(s, n, t);
}
#endif

// A light kernel, run as RunLight runs its bodies.
bool VecAnyAbsAtLeast(const float* s, int n, float t) {
#if YKERNEL_BUILD_Avx2
    if (n >= kNarrowBelow) return WideAnyAbsAtLeast(s, n, t);
    return AnyAbsAtLeast<VF4>(s, n, t);
#else
    return AnyAbsAtLeast<VF>(s, n, t);
#endif
}

// No early exit: arrays that pass, the usual case, are read whole anyway,
// so vectors of W only fold their comparisons into one mask; narrower groups
// and single elements fold theirs into one flag.
template <typename W> inline bool AllAbsWithin(const float* s, int n, float t) {
    typename IntOf<W>::Type within = ~typename IntOf<W>::Type{};
    bool rest = true;
    const auto body = [&](auto z, int i) {
        using T = decltype(z);
        // A NaN fails the comparison, as a magnitude beyond t does.
        const auto passes = Abs(Load<T>(s + i)) <= Splat<T>(t);
        if constexpr (LanesOf<T> == 1) {
            rest = rest & passes;
        } else if constexpr (LanesOf<T> == LanesOf<W>) {
            within &= passes;
        } else {
            rest = rest & AllLanes(passes);
        }
    };
    Run<W>(n, body);
    return rest & AllLanes(within);
}

#if YKERNEL_BUILD_Avx2
static __attribute__((noinline)) bool WideAllAbsWithin(const float* s, int n, float t) {
    return AllAbsWithin<VF>(s, n, t);
}
#endif

// Not a light kernel: the input guard calls it on every block, and the AVX2
// build's 128-bit loop ran short blocks slower than the SSE2 build (1.7x at
// 64 on Zen 5), while its 256-bit loop beats both at every length. The
// AVX-512 build folds 512-bit masks only on long arrays: below 512 elements
// its 256-bit loop is the faster one.
bool VecAllAbsWithin(const float* s, int n, float t) {
#if YKERNEL_BUILD_Avx2
    return WideAllAbsWithin(s, n, t);
#elif YKERNEL_BUILD_Avx512
    if (n < 512) return AllAbsWithin<VF8>(s, n, t);
    return AllAbsWithin<VF>(s, n, t);
#else
    return AllAbsWithin<VF>(s, n, t);
#endif
}

struct Negate {
    template <typename T> static void Apply(T, int i, float* d) { Store(d + i, FlipSign(Load<T>(d + i))); }
};

void VecNegate(float* d, int n) {
    RunLight<Negate>(n, d);
}

double VecFillRamp(float* d, int n, double start, double step) {
    double next[1];
    RunRamps<1>(
        n, {start}, {step}, next, [=](int i, const VF* g) { Store(d + i, g[0]); },
        [=](int i, const float* g) { d[i] = g[0]; });
    return next[0];
}

void VecFrac(float* d, const float* s, int n) {
    Run(n, [=](auto z, int i) {
        const auto x = Load<decltype(z)>(s + i);
        Store(d + i, x - Floor(x));
    });
}

void VecSubtractFromScalar(float* d, const float* s, int n, float c) {
    Run(n, [=](auto z, int i) {
        using T = decltype(z);
        Store(d + i, Splat<T>(c) - Load<T>(s + i));
    });
}

struct Clamp {
    template <typename T> static void Apply(T, int i, float* d, const float* s, float lo, float hi) {
        Store(d + i, Max(Min(Load<T>(s + i), Splat<T>(hi)), Splat<T>(lo)));
    }
};

void VecClamp(float* d, const float* s, int n, float lo, float hi) {
    RunLight<Clamp>(n, d, s, lo, hi);
}

void VecSplitPairs(float* d1, float* d2, const float* s, int n) {
    const int pairs = n / 2;
    Run<VPick>(pairs, [=](auto z, int p) {
        using T = decltype(z);
        if constexpr (LanesOf<T> == 1) {
            d1[p] = s[2 * p];
            d2[p] = s[2 * p + 1];
        } else {
            const T even = StridedLanes<T, 2>(s + 2 * p), odd = StridedLanes<T, 2, 1>(s + 2 * p);
            Store(d1 + p, even);
            Store(d2 + p, odd);
        }
    });
}

void VecDecimate(float* d, const float* s, int n, int stride) {
    if (stride == 1) {
        ippsCopy_32f(s, d, n);
        return;
    }
    Decimate<false>(d, s, n, stride);
}

void VecDecimateAdd(float* d, const float* s, int n, int stride) {
    Decimate<true>(d, s, n, stride);
}

double VecMultiplyRamp(float* d, const float* s, int n, double start, double step) {
    double next[1];
    RunRamps<1>(
        n, {start}, {step}, next, [=](int i, const VF* g) { Store(d + i, g[0] * Load<VF>(s + i)); },
        [=](int i, const float* g) { d[i] = g[0] * s[i]; });
    return next[0];
}

void VecMultiplyAdd(float* d, const float* s, int n, float k) {
    Run(n, [=](auto z, int i) {
        using T = decltype(z);
        Store(d + i, Fma(Load<T>(s + i), Splat<T>(k), Load<T>(d + i)));
    });
}

void VecMultiplyAddRamp(float* d, const float* s, int n, double start, double step) {
    double next[1];
    RunRamps<1>(
        n, {start}, {step}, next,
        [=](int i, const VF* g) { Store(d + i, Fma(Load<VF>(s + i), g[0], Load<VF>(d + i))); },
        [=](int i, const float* g) { d[i] = Fma(s[i], g[0], d[i]); });
}

void VecAddThenScale(float* d, const float* s, int n, float c, float k) {
    Run(n, [=](auto z, int i) {
        using T = decltype(z);
        Store(d + i, (Load<T>(s + i) + Splat<T>(c)) * Splat<T>(k));
    });
}

void VecAddScaleClamp(float* d, const float* s, int n, float c, float k, float lo, float hi) {
    Run(n, [=](auto z, int i) {
        using T = decltype(z);
        const T x = (Load<T>(s + i) + Splat<T>(c)) * Splat<T>(k);
        Store(d + i, Max(Min(x, Splat<T>(hi)), Splat<T>(lo)));
    });
}

void VecScaleOffset(float* d, const float* s, int n, float k, float c) {
    Run(n, [=](auto z, int i) {
        using T = decltype(z);
        Store(d + i, Fma(Load<T>(s + i), Splat<T>(k), Splat<T>(c)));
    });
}

struct ScaleToTwo {
    template <typename T> static void Apply(T, int i, float* d1, float* d2, const float* s, float k) {
        const T p = Load<T>(s + i) * Splat<T>(k);
        Store(d2 + i, p);
        Store(d1 + i, p);
    }
};

void VecScaleToTwo(float* d1, float* d2, const float* s, int n, float k) {
    RunLight<ScaleToTwo>(n, d1, d2, s, k);
}

void VecMultiplyAddToTwo(float* d1, float* d2, const float* s, int n, float k) {
    Run(n, [=](auto z, int i) {
        using T = decltype(z);
        const T p = Load<T>(s + i) * Splat<T>(k);
        const T x1 = Load<T>(d1 + i) + p, x2 = Load<T>(d2 + i) + p;
        Store(d1 + i, x1);
        Store(d2 + i, x2);
    });
}

void VecMultiplyToTwo(float* d1, float* d2, const float* a, const float* b, int n) {
    Run(n, [=](auto z, int i) {
        using T = decltype(z);
        const T p = Load<T>(a + i) * Load<T>(b + i);
        Store(d2 + i, p);
        Store(d1 + i, p);
    });
}

void VecProductAddToTwo(float* d1, float* d2, const float* a, const float* b, int n) {
    Run(n, [=](auto z, int i) {
        using T = decltype(z);
        const T p = Load<T>(a + i) * Load<T>(b + i);
        const T x1 = Load<T>(d1 + i) + p, x2 = Load<T>(d2 + i) + p;
        Store(d1 + i, x1);
        Store(d2 + i, x2);
    });
}

struct Multiply3 {
    template <typename T> static void Apply(T, int i, float* d, const float* a, const float* b, float k) {
        Store(d + i, (Load<T>(a + i) * Splat<T>(k)) * Load<T>(b + i));
    }
};

void VecMultiply3(float* d, const float* a, const float* b, int n, float k) {
    RunLight<Multiply3>(n, d, a, b, k);
}

void VecMultiplyAdd3(float* d, const float* a, const float* b, int n, float k) {
    Run(n, [=](auto z, int i) {
        using T = decltype(z);
        Store(d + i, Fma(Load<T>(b + i), Load<T>(a + i) * Splat<T>(k), Load<T>(d + i)));
    });
}

void VecMix2(float* d, const float* a, const float* b, int n, float ka, float kb) {
    Run(n, [=](auto z, int i) {
        using T = decltype(z);
        Store(d + i, Fma(Load<T>(b + i), Splat<T>(kb), Load<T>(a + i) * Splat<T>(ka)));
    });
}

void VecMix2InPlace(float* d, const float* s, int n, float kd, float ks) {
    const auto body = [=](auto z, int i) {
        using T = decltype(z);
        Store(d + i, Fma(Load<T>(s + i), Splat<T>(ks), Load<T>(d + i) * Splat<T>(kd)));
    };
#if YKERNEL_BUILD_Avx512
    // Short blocks in 256-bit vectors: at 64 elements the 512-bit loop ran
    // slower than the AVX2 build (the same elements in each lane either way).
    if (n < 256) return Run<VF8>(n, body);
#endif
    Run(n, body);
}

void VecMix2ByArrays(float* d, const float* s, int n, const float* wd, const float* ws) {
    Run(n, [=](auto z, int i) {
        using T = decltype(z);
        Store(d + i, Fma(Load<T>(s + i), Load<T>(ws + i), Load<T>(d + i) * Load<T>(wd + i)));
    });
}

void VecMix2Ramp(float* d, const float* a, const float* b, int n, double gaStart, double gaStep,
                 double gbStart, double gbStep) {
    double next[2];
    RunRamps<2>(
        n, {gaStart, gbStart}, {gaStep, gbStep}, next,
        [=](int i, const VF* g) { Store(d + i, Fma(Load<VF>(b + i), g[1], Load<VF>(a + i) * g[0])); },
        [=](int i, const float* g) { d[i] = Fma(b[i], g[1], a[i] * g[0]); });
}

void VecLerp(float* d, const float* a, const float* b, int n, const float* w) {
    Run(n, [=](auto z, int i) {
        using T = decltype(z);
        const T x = Load<T>(a + i);
        Store(d + i, Fma(Load<T>(b + i) - x, Load<T>(w + i), x));
    });
}

void VecMultiplyConjugate(float* d, const float* a, const float* b, int n) {
    // For pair (ar, ai) x conj(br, bi): the first lane of each pair is
    // bi x ai + br x ar, the second br x ai - bi x ar; in the fused builds
    // the second product of each is rounded first and becomes the addend.
    Run(n, [=](auto z, int k) {
        using T = decltype(z);
        if constexpr (LanesOf<T> == 1) {
            const float ar = a[2 * k], ai = a[2 * k + 1], br = b[2 * k], bi = b[2 * k + 1];
            const float re = Fma(bi, ai, br * ar), im = Fma(br, ai, -(bi * ar));
            d[2 * k] = re;
            d[2 * k + 1] = im;
        } else {
            // T holds lanes / 2 pairs; two of them make up lanes pairs.
            for (int half = 0; half < 2; ++half) {
                const int at = 2 * k + half * LanesOf<T>;
                const T x = Load<T>(a + at), y = Load<T>(b + at);
                const T ar = VecShuffle(x, FirstOfPairs(x));
                const T ai = SecondOfPairs(x);
                const T ySwapped = VecShuffle(y, SwappedPairs(y));
                // (br, -bi) x ar rounded, then + (bi, br) x ai.
                const T first = (y * PairSigns<T>()) * ar;
                T result;
                if constexpr (fused) {
                    result = Fma(ySwapped, ai, first);
                } else {
                    result = first + ySwapped * ai;
                }
                Store(d + at, result);
            }
        }
    });
}

struct Pow4 {
    template <typename T> static void Apply(T, int i, float* d, const float* s) {
        const T x = Load<T>(s + i), q = x * x;
        Store(d + i, q * q);
    }
};

void VecPow4(float* d, const float* s, int n) {
    RunLight<Pow4>(n, d, s);
}

struct SquareRoot {
    template <typename T> static void Apply(T, int i, float* d, const float* s) {
        const T x = Load<T>(s + i);
        T r;
        if constexpr (sizeof(T) == sizeof(float)) {
            r = __builtin_sqrtf(x);
        } else if constexpr (sizeof(T) == 16) {
            r = T(_mm_sqrt_ps(__m128(x)));
#if YKERNEL_BUILD_Avx2 || YKERNEL_BUILD_Avx512
        } else if constexpr (sizeof(T) == 32) {
            r = T(_mm256_sqrt_ps(__m256(x)));
#endif
#if YKERNEL_BUILD_Avx512
        } else if constexpr (sizeof(T) == 64) {
            r = T(_mm512_maskz_sqrt_ps(__mmask16(0xFFFF), __m512(x)));
#endif
        } else {
            for (int k = 0; k < int(sizeof(T) / sizeof(float)); ++k) r[k] = __builtin_sqrtf(x[k]);
        }
        Store(d + i, r);
    }
};

void VecSquareRoot(float* d, const float* s, int n) {
    RunLight<SquareRoot>(n, d, s);
}

void VecSumSquaresChannels(float* d, const float* const* ch, int channelCount, int n) {
    if (channelCount < 1) {
        Run(n, [=](auto z, int i) { Store(d + i, Splat<decltype(z)>(0.0f)); });
        return;
    }
    Run(n, [=](auto z, int i) { Store(d + i, SumSquares<decltype(z)>(ch, channelCount, i)); });
}

void VecSumSquaresChannelsScaled(float* d, const float* const* ch, int channelCount, int n, float scale) {
    if (channelCount < 1) {
        Run(n, [=](auto z, int i) { Store(d + i, Splat<decltype(z)>(0.0f)); });
        return;
    }
    Run(n, [=](auto z, int i) {
        using T = decltype(z);
        Store(d + i, SumSquares<T>(ch, channelCount, i) * Splat<T>(scale));
    });
}

void VecAdd(float* d, const float* s, int n) {
    Run(n, [=](auto z, int i) {
        using T = decltype(z);
        Store(d + i, Load<T>(d + i) + Load<T>(s + i));
    });
}

void VecToMidSideHalf(float* d1, float* d2, const float* a, const float* b, int n) {
    Run(n, [=](auto z, int i) {
        using T = decltype(z);
        const T x = Load<T>(a + i), y = Load<T>(b + i);
        const T half = Splat<T>(0.5f);
        Store(d1 + i, (x + y) * half);
        Store(d2 + i, (x - y) * half);
    });
}

void VecFromMidSide(float* d1, float* d2, const float* a, const float* b, int n) {
    Run(n, [=](auto z, int i) {
        using T = decltype(z);
        const T x = Load<T>(a + i), y = Load<T>(b + i);
        Store(d1 + i, x + y);
        Store(d2 + i, x - y);
    });
}

} // namespace YKernels::YKERNEL_BUILD
