// Bodies of the double array kernels, compiled once per processor build (the
// namespace YKernels::YKERNEL_BUILD names the build). Callers reach them
// through the kernel pointers of kernels/VecDoubleArray.h.
// Threads: any; the kernels keep no state and take no lock.
#include "kernels/VecDoubleArray.h"
#include "kernels/VecNarrowBelow.h"
#include "kernels/VecShuffle.h"

#include <cstddef>
#include <cstdint>
#include <immintrin.h>
#include <type_traits>
#include <utility>

namespace YKernels::YKERNEL_BUILD {

namespace {

// Doubles per register, registers per step of the element-wise kernels and of
// the quarter turn; the normalisation always takes two registers of pairs.
#if YKERNEL_BUILD_Avx512
typedef __m512d VD;
constexpr int kLanes = 8;
constexpr int kStepVectors = 4;
#elif YKERNEL_BUILD_Avx2
typedef __m256d VD;
constexpr int kLanes = 4;
constexpr int kStepVectors = 4;
#else
typedef __m128d VD;
constexpr int kLanes = 2;
constexpr int kStepVectors = 2;
#endif
#if YKERNEL_BUILD_Avx2 || YKERNEL_BUILD_Avx512
constexpr bool kFused = true;
#else
constexpr bool kFused = false;
#endif

// The same lanes as 64-bit integers, for the permutation masks and the sign
// flip on bit patterns.
typedef long long VI __attribute__((vector_size(sizeof(VD))));

template <typename F, std::size_t... J> constexpr VI MakeMask(F lane, std::index_sequence<J...>) {
    return VI{lane(J)...};
}
template <typename F> constexpr VI MakeMask(F lane) {
    return MakeMask(lane, std::make_index_sequence<kLanes>());
}

// The first (kFirstOfBlocks) and the second (kSecondOfBlocks) lane of each
// 128-bit block of two registers, a's and b's in turn: the unpack
// instructions, which never cross blocks. Applied to two registers of pairs
// they give the x and the y of kLanes pairs (in an order of their own, the
// same for both), and applied to those they give the pairs back in place.
constexpr VI kFirstOfBlocks =
    MakeMask([](std::size_t j) { return (long long)(j - j % 2 + (j % 2) * kLanes); });
constexpr VI kSecondOfBlocks = kFirstOfBlocks + 1;
// Swaps the two elements of every pair and flips the sign bit of the one that
// moves to the front.
constexpr VI kSwapPairs = MakeMask([](std::size_t j) { return (long long)(j ^ 1); });
constexpr VI kFrontSign = MakeMask([](std::size_t j) { return j % 2 == 0 ? INT64_MIN : 0ll; });

template <typename V> inline V Load(const double* p) {
    V v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

template <typename V> inline void Store(double* p, V v) {
    __builtin_memcpy(p, &v, sizeof v);
}

template <typename V> inline V Splat(double x) {
    if constexpr (std::is_same_v<V, double>)
        return x;
    else
        return V{} + x;
}

// a * b + c, fused in the AVX2 and AVX-512 builds.
template <typename V> inline V Fma(V a, V b, V c) {
    if constexpr (!kFused) {
        return a * b + c;
    } else if constexpr (std::is_same_v<V, double>) {
        return __builtin_fma(a, b, c);
    } else {
#if YKERNEL_BUILD_Avx512
        if constexpr (sizeof(V) == 64)
            return _mm512_fmadd_pd(a, b, c);
        else
            return _mm256_fmadd_pd(a, b, c);
#elif YKERNEL_BUILD_Avx2
        return _mm256_fmadd_pd(a, b, c);
#else
        return a * b + c;
#endif
    }
}

template <typename V> inline V Sqrt(V x) {
    if constexpr (std::is_same_v<V, double>) return __builtin_sqrt(x);
#if YKERNEL_BUILD_Avx512
    else
        return _mm512_maskz_sqrt_pd(0xFF, x); // the unmasked form trips GCC 12's uninitialised warning
#elif YKERNEL_BUILD_Avx2
    else
        return _mm256_sqrt_pd(x);
#else
    else
        return _mm_sqrt_pd(x);
#endif
}

// The comparisons of the processor's min and max instructions: a NaN in
// either operand yields b. Written as selects so that the vector body and the
// one-by-one remainder round and treat NaN alike.
template <typename V> inline V MinOf(V a, V b) {
    return a < b ? a : b;
}
template <typename V> inline V MaxOf(V a, V b) {
    return a > b ? a : b;
}

// hi first, then lo. The SSE2 build turns a NaN into hi, the others keep it.
template <typename V> inline V Clamp(V x, V lo, V hi) {
    if constexpr (kFused)
        return MaxOf(lo, MinOf(hi, x));
    else
        return MaxOf(MinOf(x, hi), lo);
}

// dst[i] = f(src[i]) in steps of kStepVectors registers, then one by one.
// Each step loads all its registers before it stores, so dst may be src.
template <typename V = VD, typename F> inline void MapIn(double* dst, const double* src, int count, F f) {
    constexpr int lanes = int(sizeof(V) / sizeof(double));
    constexpr int step = lanes * kStepVectors;
    int i = 0;
    for (; i + step <= count; i += step) {
        V v[kStepVectors];
        for (int j = 0; j < kStepVectors; ++j) v[j] = Load<V>(src + i + j * lanes);
        for (int j = 0; j < kStepVectors; ++j) Store(dst + i + j * lanes, f(v[j]));
    }
    for (; i < count; ++i) dst[i] = f(src[i]);
}

// The AVX-512 build runs arrays of kWideFrom doubles or more in 256-bit
// registers: once source and destination no longer fit the level 1 cache
// together, the 512-bit loop ran up to a sixth slower than the AVX2 build.
#if YKERNEL_BUILD_Avx512
constexpr int kWideFrom = 2048;
#endif

template <typename F> inline void Map(double* dst, const double* src, int count, F f) {
#if YKERNEL_BUILD_Avx512
    if (count >= kWideFrom) return MapIn<__m256d>(dst, src, count, f);
#endif
    MapIn(dst, src, count, f);
}

#if YKERNEL_BUILD_Avx2
template <typename F> __attribute__((noinline)) void WideMap(double* dst, const double* src, int count, F f) {
    Map(dst, src, count, f);
}
#endif

// Map for a light kernel: in the AVX2 build, arrays shorter than kNarrowBelow
// run here in 128-bit registers only, their last elements in a loop of known
// bound that the vectorizer does not widen, so the kernel needs no
// vzeroupper; longer ones jump to the 256-bit loop.
template <typename F> inline void MapLight(double* dst, const double* src, int count, F f) {
#if YKERNEL_BUILD_Avx2
    if (count >= kNarrowBelow) return WideMap(dst, src, count, f);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128d a = Load<__m128d>(src + i), b = Load<__m128d>(src + i + 2);
        Store(dst + i, f(a));
        Store(dst + i + 2, f(b));
    }
    for (int k = 0; k < 3 && i < count; ++k, ++i) dst[i] = f(src[i]);
#else
    Map(dst, src, count, f);
#endif
}

inline VD LaneIndices() {
    VD v;
    for (int j = 0; j < kLanes; ++j) v[j] = double(j);
    return v;
}

} // namespace

double VecFillRampDouble(double* dst, int count, double start, double step) {
    if (count <= 0) return start;
    constexpr int groupSize = kLanes * kStepVectors;
    const int whole = count - count % groupSize;
    if (whole > 0) {
        if constexpr (kFused) {
            // Two registers, each continuing from its own last one: one
            // chain of additions left the AVX2 build no faster than the SSE2
            // build's pair of stores per addition.
            const VD advance = Splat<VD>(2 * kLanes * step);
            VD v = Fma(LaneIndices(), Splat<VD>(step), Splat<VD>(start));
            VD w = Fma(LaneIndices() + double(kLanes), Splat<VD>(step), Splat<VD>(start));
            for (int i = 0; i < whole; i += 2 * kLanes) {
                Store(dst + i, v);
                Store(dst + i + kLanes, w);
                v += advance;
                w += advance;
            }
        } else {
            // The pair (start, start + step) advances by 4 steps per pass; the
            // second register of a pass is the pair plus 2 steps.
            const VD twoSteps = Splat<VD>(2 * step), fourSteps = Splat<VD>(4 * step);
            VD pair = Fma(LaneIndices(), Splat<VD>(step), Splat<VD>(start));
            for (int i = 0; i < whole; i += 2 * kLanes) {
                Store(dst + i, pair);
                Store(dst + i + kLanes, pair + twoSteps);
                pair += fourSteps;
            }
        }
    }
    double value = Fma(double(whole), step, start);
    for (int i = whole; i < count; ++i) {
        dst[i] = value;
        value += step;
    }
    return value;
}

void VecClampDouble(double* dst, const double* src, int count, double lo, double hi) {
    Map(dst, src, count, [lo, hi](auto x) {
        using V = decltype(x);
        return Clamp(x, Splat<V>(lo), Splat<V>(hi));
    });
}

void VecAddThenScaleDouble(double* dst, const double* src, int count, double add, double scale) {
    Map(dst, src, count, [add, scale](auto x) {
        using V = decltype(x);
        return (x + Splat<V>(add)) * Splat<V>(scale);
    });
}

void VecScaleOffsetDouble(double* dst, const double* src, int count, double scale, double offset) {
    Map(dst, src, count, [scale, offset](auto x) {
        using V = decltype(x);
        return Fma(x, Splat<V>(scale), Splat<V>(offset));
    });
}

int VecNormalizePairsDouble(double* dst, const double* src, int pairCount) {
    // The floor of the squared length keeps (0, 0) at (0, 0).
    constexpr double minSquare = 1e-10;
    int p = 0;
    for (; p + kLanes <= pairCount; p += kLanes) {
        const VD a = Load<VD>(src + 2 * std::ptrdiff_t(p));
        const VD b = Load<VD>(src + 2 * std::ptrdiff_t(p) + kLanes);
        VD x = VecShuffle(a, b, kFirstOfBlocks);
        VD y = VecShuffle(a, b, kSecondOfBlocks);
        const VD r = Splat<VD>(1.0) / Sqrt(MaxOf(Fma(y, y, x * x), Splat<VD>(minSquare)));
        x *= r;
        y *= r;
        Store(dst + 2 * std::ptrdiff_t(p), VecShuffle(x, y, kFirstOfBlocks));
        Store(dst + 2 * std::ptrdiff_t(p) + kLanes, VecShuffle(x, y, kSecondOfBlocks));
    }
    for (; p < pairCount; ++p) {
        const double x = src[2 * std::ptrdiff_t(p)], y = src[2 * std::ptrdiff_t(p) + 1];
        const double r = 1.0 / Sqrt(MaxOf(Fma(y, y, x * x), minSquare));
        dst[2 * std::ptrdiff_t(p)] = x * r;
        dst[2 * std::ptrdiff_t(p) + 1] = y * r;
    }
    return int(2u * unsigned(pairCount));
}

int VecToggleSignOffset64(double* dst, const double* src, int pairCount) {
    // Works on bit patterns, so -0, infinities and NaN payloads pass exactly.
    constexpr int stepPairs = kLanes * kStepVectors / 2;
    int p = 0;
    for (; p + stepPairs <= pairCount; p += stepPairs) {
        // A pair never straddles two registers, so each register may be
        // stored before the next is loaded, in place too.
        for (int j = 0; j < kStepVectors; ++j) {
            double* at = dst + 2 * std::ptrdiff_t(p) + j * kLanes;
            VI v;
            __builtin_memcpy(&v, src + 2 * std::ptrdiff_t(p) + j * kLanes, sizeof v);
            v = VecShuffle(v, kSwapPairs) ^ kFrontSign;
            __builtin_memcpy(at, &v, sizeof v);
        }
    }
    for (; p < pairCount; ++p) {
        uint64_t x, y;
        __builtin_memcpy(&x, src + 2 * std::ptrdiff_t(p), sizeof x);
        __builtin_memcpy(&y, src + 2 * std::ptrdiff_t(p) + 1, sizeof y);
        y ^= uint64_t(1) << 63;
        __builtin_memcpy(dst + 2 * std::ptrdiff_t(p), &y, sizeof y);
        __builtin_memcpy(dst + 2 * std::ptrdiff_t(p) + 1, &x, sizeof x);
    }
    return int(2u * unsigned(pairCount));
}

void VecCubeDouble(double* dst, const double* src, int count) {
    Map(dst, src, count, [](auto x) { return (x * x) * x; });
}

void VecPow4Double(double* dst, const double* src, int count) {
    MapLight(dst, src, count, [](auto x) {
        const auto square = x * x;
        return square * square;
    });
}

} // namespace YKernels::YKERNEL_BUILD
