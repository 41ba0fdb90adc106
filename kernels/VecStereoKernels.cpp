// Bodies of the stereo panorama, swap, moving average, geometric ramp and
// modulation blend kernels, compiled once per processor build (the namespace
// YKernels::YKERNEL_BUILD names the build). Callers reach them through the
// kernel pointers of kernels/VecFloatArray.h.
// Threads: any; the kernels keep no state and take no lock.
#include "kernels/VecFloatArray.h"

#include <cmath>
#include <cstdint>
#include <immintrin.h>
#include <type_traits>

namespace YKernels::YKERNEL_BUILD {

namespace {

// Lanes of one native register of this build.
#if YKERNEL_BUILD_Avx512
constexpr int kLanes = 16;
#elif YKERNEL_BUILD_Avx2
constexpr int kLanes = 8;
#else
constexpr int kLanes = 4;
#endif

template <int N> struct VectorOf { typedef float Type __attribute__((vector_size(N * sizeof(float)))); };

// N floats in a register; one float for the one-by-one remainder, so that the
// vector steps and the remainder share one body with the same rounding.
template <int N> using Vec = std::conditional_t<N == 1, float, typename VectorOf<N>::Type>;

template <typename V> constexpr int LanesOf = sizeof(V) / sizeof(float);

template <typename V> inline V Load(const float* p) {
    if constexpr (std::is_same_v<V, float>) {
        return *p;
    } else {
        V v;
        __builtin_memcpy(&v, p, sizeof v);
        return v;
    }
}

// A vector that several operations read, loaded once: left alone, the
// compiler folds a load into each of them, and in the AVX-512 build three
// loads of the same element cost more than the wider vectors gain.
template <typename V> inline V LoadOnce(const float* p) {
    V v = Load<V>(p);
    if constexpr (!std::is_same_v<V, float>) {
        // Registers 16 to 31 ("v") exist only with AVX-512; clang refuses "v" without it.
#if defined(__AVX512F__)
        asm("" : "+v"(v));
#else
        asm("" : "+x"(v));
#endif
    }
    return v;
}

template <typename V> inline void Store(float* p, V v) {
    if constexpr (std::is_same_v<V, float>)
        *p = v;
    else
        __builtin_memcpy(p, &v, sizeof v);
}

template <typename V> inline V Splat(float x) {
    if constexpr (std::is_same_v<V, float>) {
        return x;
    } else {
        return x - V{}; // exact for every x, -0 included
    }
}

// 0, 1, 2, ... per lane, for the lane offsets of ramps.
template <typename V> inline V LaneIndices() {
    if constexpr (std::is_same_v<V, float>) {
        return 0.0f;
    } else {
        V v;
        for (int j = 0; j < LanesOf<V>; ++j) v[j] = float(j);
        return v;
    }
}

// a x b + c: one fused multiply-add in the AVX2 and AVX-512 builds, a rounded
// product and a rounded sum in the baseline build.
template <typename V> inline V Fma(V a, V b, V c) {
#if YKERNEL_BUILD_Sse2
    return a * b + c;
#else
    if constexpr (std::is_same_v<V, float>) {
        return __builtin_fmaf(a, b, c);
    } else if constexpr (sizeof(V) == 16) {
        return (V)_mm_fmadd_ps((__m128)a, (__m128)b, (__m128)c);
    } else if constexpr (sizeof(V) == 32) {
        return (V)_mm256_fmadd_ps((__m256)a, (__m256)b, (__m256)c);
    } else {
#if YKERNEL_BUILD_Avx512
        return (V)_mm512_fmadd_ps((__m512)a, (__m512)b, (__m512)c);
#else
        static_assert(sizeof(V) == 0, "no 512-bit registers in this build");
#endif
    }
#endif
}

template <typename V> inline V Max(V a, V b) {
    return a > b ? a : b;
}

template <typename V> inline V Min(V a, V b) {
    return a < b ? a : b;
}

// Runs body<N>(i) over whole steps of `unroll` registers of N lanes from index
// i while a whole step fits; returns the index of the first element left.
template <int N, int Unroll = 1, typename Body> inline int Steps(int i, int count, Body& body) {
    for (; count - i >= N * Unroll; i += N * Unroll)
        for (int u = 0; u < Unroll; ++u) body.template operator()<N>(i + u * N);
    return i;
}

// The element-wise loop: steps of `Unroll` native registers, then (AVX-512
// only, when asked) steps of 8, then one element at a time.
template <int Unroll, bool ThenEight, typename Body> inline void ForEach(int count, Body body) {
    int i = Steps<kLanes, Unroll>(0, count, body);
#if YKERNEL_BUILD_Avx512
    if constexpr (ThenEight) i = Steps<8>(i, count, body);
#endif
    Steps<1>(i, count, body);
}

// Steps of the modulation kernels: 8 elements (baseline), 32 (AVX2), 64 and
// then 8 (AVX-512).
#if YKERNEL_BUILD_Sse2
constexpr int kBlendUnroll = 2;
#else
constexpr int kBlendUnroll = 4;
#endif

// Steps of the swap: 8, 16, 32 and then 8.
constexpr int kSwapUnroll = 2;

// Steps of the constant panorama kernels: 4, 8, 32 and then 8.
#if YKERNEL_BUILD_Avx512
constexpr int kPanUnroll = 2;
#else
constexpr int kPanUnroll = 1;
#endif

// ---------------------------------------------------------------- panorama

struct PanCoefficients {
    float a11, a12, a21, a22;
};

// The panorama matrix of level v and pan p: the side the pan points to keeps
// its own channel and takes the share that the other side gives up.
template <typename V> inline void PanMatrix(V v, V p, V& a11, V& a12, V& a21, V& a22) {
    const V zero{};
    const auto negative = p < zero;
    a11 = negative ? v : v * (1.0f - p);
    a12 = negative ? -v * p : zero;
    a21 = negative ? zero : v * p;
    a22 = negative ? v * (1.0f + p) : v;
}

PanCoefficients PanMatrixOf(float level, float pan) {
    PanCoefficients c;
    PanMatrix(level, pan, c.a11, c.a12, c.a21, c.a22);
    return c;
}

// Inputs of element block i, scaled by the gains when they are given.
template <bool HasGains, typename V>
inline void LoadPair(const float* inL, const float* inR, const float* gains, int i, V& a, V& b) {
    a = Load<V>(inL + i);
    b = Load<V>(inR + i);
    if constexpr (HasGains) {
        const V g = Load<V>(gains + i);
        a = a * g;
        b = b * g;
    }
}

// Applies the matrix to one block of elements and stores or adds the result;
// each output is a chain of multiply-adds, started from the old output when
// accumulating.
template <bool Accumulate, bool HasGains, typename V>
inline void MixBlock(float* outL, float* outR, const float* inL, const float* inR, const float* gains, int i,
                     V a11, V a12, V a21, V a22) {
    V a, b;
    LoadPair<HasGains>(inL, inR, gains, i, a, b);
    V l, r;
    if constexpr (Accumulate) {
        l = Fma(a12, b, Fma(a11, a, Load<V>(outL + i)));
        r = Fma(a22, b, Fma(a21, a, Load<V>(outR + i)));
    } else {
        l = Fma(a12, b, a11 * a);
        r = Fma(a22, b, a21 * a);
    }
    Store(outL + i, l);
    Store(outR + i, r);
}

template <bool Accumulate, bool HasGains>
void MatrixLoop(float* outL, float* outR, const float* inL, const float* inR, int count, PanCoefficients c,
                const float* gains) {
    ForEach<kPanUnroll, true>(count, [&]<int N>(int i) {
        using V = Vec<N>;
        MixBlock<Accumulate, HasGains>(outL, outR, inL, inR, gains, i, Splat<V>(c.a11), Splat<V>(c.a12),
                                       Splat<V>(c.a21), Splat<V>(c.a22));
    });
}

void MatrixMix(float* outL, float* outR, const float* inL, const float* inR, int count, PanCoefficients c,
               bool accumulate, const float* gains) {
    if (accumulate) {
        if (gains)
            MatrixLoop<true, true>(outL, outR, inL, inR, count, c, gains);
        else
            MatrixLoop<true, false>(outL, outR, inL, inR, count, c, gains);
    } else {
        if (gains)
            MatrixLoop<false, true>(outL, outR, inL, inR, count, c, gains);
        else
            MatrixLoop<false, false>(outL, outR, inL, inR, count, c, gains);
    }
}

// A linear single-precision ramp over one stage of blocks of V: lane j of the
// first block starts at start + (m + j) x step, m being the stage's first
// index, and every block advances all lanes by (lanes) x step.
template <typename V> struct Ramp {
    V value, increment;

    Ramp(float start, float step, int m) {
        const float first = Fma(float(m), step, start);
        value = Fma(LaneIndices<V>(), Splat<V>(step), Splat<V>(first));
        increment = Splat<V>(float(LanesOf<V>) * step);
    }
    void Advance() { value += increment; }
};

// Runs one stage of ramp blocks of N lanes from index i; returns the index of
// the first element left. Each stage restarts its ramps from their start.
template <int N, typename Body> inline int RampStage(int i, int count, Body& body) {
    if (count - i >= N) body.template operator()<N>(i, (count - i) / N);
    return i + (count - i) / N * N;
}

// The stages of the ramp kernels: blocks of one native register, then (AVX-512)
// blocks of 8, then one element at a time.
template <typename Body> inline void ForEachRamp(int count, Body body) {
    int i = RampStage<kLanes>(0, count, body);
#if YKERNEL_BUILD_Avx512
    i = RampStage<8>(i, count, body);
#endif
    RampStage<1>(i, count, body);
}

template <bool Accumulate, bool HasGains, bool HasLaw>
void PanRampLoop(float* outL, float* outR, const float* inL, const float* inR, int count, float levelStart,
                 float levelStep, float panStart, float panStep, float lawStart, float lawStep,
                 const float* gains) {
    ForEachRamp(count, [&]<int N>(int first, int blocks) {
        using V = Vec<N>;
        Ramp<V> level(levelStart, levelStep, first), pan(panStart, panStep, first),
            law(lawStart, lawStep, first);
        for (int block = 0, i = first; block < blocks; ++block, i += N) {
            V a11, a12, a21, a22;
            PanMatrix(level.value, pan.value, a11, a12, a21, a22);
            if constexpr (HasLaw) {
                V a, b;
                LoadPair<HasGains>(inL, inR, gains, i, a, b);
                const V absPan = pan.value < V{} ? -pan.value : pan.value;
                const V k = Fma(law.value - 1.0f, absPan, Splat<V>(1.0f));
                const V l = Fma(a12, b, a11 * a);
                const V r = Fma(a22, b, a21 * a);
                if constexpr (Accumulate) {
                    Store(outL + i, Fma(k, l, Load<V>(outL + i)));
                    Store(outR + i, Fma(k, r, Load<V>(outR + i)));
                } else {
                    Store(outL + i, k * l);
                    Store(outR + i, k * r);
                }
                law.Advance();
            } else {
                MixBlock<Accumulate, HasGains>(outL, outR, inL, inR, gains, i, a11, a12, a21, a22);
            }
            level.Advance();
            pan.Advance();
        }
    });
}

template <bool HasLaw>
void PanRamp(float* outL, float* outR, const float* inL, const float* inR, int count, float levelStart,
             float levelStep, float panStart, float panStep, float lawStart, float lawStep, bool accumulate,
             const float* gains) {
    if (accumulate) {
        if (gains)
            PanRampLoop<true, true, HasLaw>(outL, outR, inL, inR, count, levelStart, levelStep, panStart,
                                            panStep, lawStart, lawStep, gains);
        else
            PanRampLoop<true, false, HasLaw>(outL, outR, inL, inR, count, levelStart, levelStep, panStart,
                                             panStep, lawStart, lawStep, gains);
    } else {
        if (gains)
            PanRampLoop<false, true, HasLaw>(outL, outR, inL, inR, count, levelStart, levelStep, panStart,
                                             panStep, lawStart, lawStep, gains);
        else
            PanRampLoop<false, false, HasLaw>(outL, outR, inL, inR, count, levelStart, levelStep, panStart,
                                              panStep, lawStart, lawStep, gains);
    }
}

} // namespace

void VecStereoMix(float* outL, float* outR, const float* inL, const float* inR, int count, float level,
                  float pan, bool accumulate, const float* gains) {
    if (count <= 0) return;
    MatrixMix(outL, outR, inL, inR, count, PanMatrixOf(level, pan), accumulate, gains);
}

void VecStereoMixRamp(float* outL, float* outR, const float* inL, const float* inR, int count,
                      float levelStart, float levelStep, float panStart, float panStep, bool accumulate,
                      const float* gains) {
    if (count <= 0) return;
    PanRamp<false>(outL, outR, inL, inR, count, levelStart, levelStep, panStart, panStep, 1.0f, 0.0f,
                   accumulate, gains);
}

void VecStereoPanLaw(float* outL, float* outR, const float* inL, const float* inR, int count, float level,
                     float pan, float law, bool accumulate, const float* gains) {
    if (count <= 0) return;
    PanCoefficients c = PanMatrixOf(level, pan);
    const float k = 1.0f + (law - 1.0f) * std::fabs(pan);
    c = {c.a11 * k, c.a12 * k, c.a21 * k, c.a22 * k};
    MatrixMix(outL, outR, inL, inR, count, c, accumulate, gains);
}

void VecStereoPanLawRamp(float* outL, float* outR, const float* inL, const float* inR, int count,
                         float levelStart, float levelStep, float panStart, float panStep, float lawStart,
                         float lawStep, bool accumulate, const float* gains) {
    if (count <= 0) return;
    PanRamp<true>(outL, outR, inL, inR, count, levelStart, levelStep, panStart, panStep, lawStart, lawStep,
                  accumulate, gains);
}

void VecStereoWidthPan(float* outL, float* outR, const float* inL, const float* inR, int count, float level,
                       float pan, float width, bool accumulate, const float* gains) {
    if (count <= 0) return;
    // Width matrix [bR bL; bL bR] with bL^2 + bR^2 = 1, so that each channel
    // keeps its power; the square root is exact rather than an estimate, so
    // every build folds the same matrix.
    const float u = 0.5f / std::sqrt(0.5f * width * width + 0.5f);
    const float bL = (1.0f - width) * u;
    const float bR = (1.0f + width) * u;
    const PanCoefficients p = PanMatrixOf(level, pan);
    const PanCoefficients c = {p.a11 * bR + p.a12 * bL, p.a11 * bL + p.a12 * bR, p.a21 * bR + p.a22 * bL,
                               p.a21 * bL + p.a22 * bR};
    MatrixMix(outL, outR, inL, inR, count, c, accumulate, gains);
}

// ---------------------------------------------------------------- swap, average, geometric ramp

// Swaps the elements at i in groups of N lanes.
struct SwapBody {
    float* a;
    float* b;
    template <int N> void operator()(int i) const {
        using V = Vec<N>;
        const V fromA = Load<V>(a + i);
        const V fromB = Load<V>(b + i);
        Store(a + i, fromB);
        Store(b + i, fromA);
    }
};

#if YKERNEL_BUILD_Avx2
constexpr int kSwapNarrowBelow = 256;

// The 256-bit loop of arrays from kSwapNarrowBelow on, apart so that the short
// ones need no vzeroupper.
__attribute__((noinline)) void WideSwap(float* a, float* b, int count) {
    ForEach<kSwapUnroll, true>(count, SwapBody{a, b});
}
#endif

void VecSwap(float* a, float* b, int count) {
    if (count <= 0) return;
#if YKERNEL_BUILD_Avx2
    // A swap only moves memory: on Zen the 256-bit loop gains nothing on
    // short arrays and pays the vzeroupper; from 256 elements on both loops
    // take the same time. The last elements run in a loop of known bound, so
    // that the vectorizer does not widen it to 256 bits.
    if (count >= kSwapNarrowBelow) return WideSwap(a, b, count);
    SwapBody body{a, b};
    int i = Steps<4, kSwapUnroll>(0, count, body);
    i = Steps<4>(i, count, body);
    for (int k = 0; k < 3 && i < count; ++k, ++i) body.operator()<1>(i);
#else
    ForEach<kSwapUnroll, true>(count, SwapBody{a, b});
#endif
}

void VecMovingAverage(float* dst, const float* src, int count, int window, bool clamp) {
    if (count <= 0) return;
    // A window below one element would divide by zero or less; it averages
    // over the element alone.
    if (window < 1) window = 1;
    const int64_t n = count;
    const int64_t h = window / 2; // elements before the current one
    const int64_t g = window - h; // the current one and those after it
    const float scale = float(1.0 / window);

    // The sums of the window before i (left) and from i on (right); the right
    // sum starts as a sum rounded to single precision once.
    double left = 0.0, right = 0.0;
    const int64_t firstRight = g < n ? g : n;
    for (int64_t j = 0; j < firstRight; ++j) right += src[j];
    right = float(right);

    const auto put = [&](int64_t i) {
        float v = float(left + right) * scale;
        if (clamp && v < 0.0f) v = 0.0f;
        dst[i] = v;
    };
    if (window <= n) {
        int64_t i = 0;
        for (; i < h; ++i) {
            put(i);
            left += src[i];
            right += src[i + g] - src[i];
        }
        for (; i < n - g; ++i) {
            put(i);
            left += src[i] - src[i - h];
            right += src[i + g] - src[i];
        }
        for (; i < n; ++i) {
            put(i);
            left += src[i] - src[i - h];
            right -= src[i];
        }
    } else {
        for (int64_t i = 0; i < n; ++i) {
            put(i);
            left += src[i];
            if (i - h >= 0) left -= src[i - h];
            right -= src[i];
            if (i + g < n) right += src[i + g];
        }
    }
}

void VecMultiplyGeometricRamp(float* dst, const float* src, int count, double ratio) {
    double factor = 1.0;
    for (int i = 0; i < count; ++i) {
        dst[i] = float(double(src[i]) * factor);
        factor *= ratio;
    }
}

// ---------------------------------------------------------------- modulation blends

void VecAddProduct(float* x, int count, float a, float b) {
    if (count <= 0) return;
    const float product = a * b;
    ForEach<kBlendUnroll, true>(count, [&]<int N>(int i) {
        using V = Vec<N>;
        Store(x + i, Load<V>(x + i) + product);
    });
}

void VecSubtractProduct(float* x, int count, float a, float b) {
    if (count <= 0) return;
    const float product = a * b;
    ForEach<kBlendUnroll, true>(count, [&]<int N>(int i) {
        using V = Vec<N>;
        Store(x + i, Load<V>(x + i) - product);
    });
}

void VecSoftMax(float* x, int count, float c, float k) {
    if (count <= 0) return;
    ForEach<kBlendUnroll, true>(count, [&]<int N>(int i) {
        using V = Vec<N>;
        const V v = LoadOnce<V>(x + i);
        Store(x + i, Fma(Splat<V>(k), Max(Splat<V>(c), v) - v, v));
    });
}

void VecSoftMin(float* x, int count, float c, float k) {
    if (count <= 0) return;
    ForEach<kBlendUnroll, true>(count, [&]<int N>(int i) {
        using V = Vec<N>;
        const V v = LoadOnce<V>(x + i);
        Store(x + i, Fma(Splat<V>(k), Min(Splat<V>(c), v) - v, v));
    });
}

void VecScaleAroundOne(float* x, const float* y, int count, float k) {
    if (count <= 0) return;
    ForEach<kBlendUnroll, true>(count, [&]<int N>(int i) {
        using V = Vec<N>;
        const V v = Load<V>(x + i);
        // x - k x (x - x y), both differences fused in the wider builds.
        const V lost = Fma(-v, Load<V>(y + i), v);
        Store(x + i, Fma(Splat<V>(-k), lost, v));
    });
}

void VecMultiplyAddB(float* x, const float* y, int count, float k) {
    if (count <= 0) return;
    ForEach<kBlendUnroll, true>(count, [&]<int N>(int i) {
        using V = Vec<N>;
        Store(x + i, Fma(Load<V>(y + i), Splat<V>(k), Load<V>(x + i)));
    });
}

void VecSubtractScaled(float* x, const float* y, int count, float k) {
    if (count <= 0) return;
    ForEach<kBlendUnroll, true>(count, [&]<int N>(int i) {
        using V = Vec<N>;
        Store(x + i, Fma(-Load<V>(y + i), Splat<V>(k), Load<V>(x + i)));
    });
}

void VecBlendMax(float* x, const float* y, int count, float k) {
    if (count <= 0) return;
    ForEach<kBlendUnroll, true>(count, [&]<int N>(int i) {
        using V = Vec<N>;
        const V v = LoadOnce<V>(x + i);
        Store(x + i, Fma(Splat<V>(k), Max(Load<V>(y + i), v) - v, v));
    });
}

void VecBlendMin(float* x, const float* y, int count, float k) {
    if (count <= 0) return;
    ForEach<kBlendUnroll, true>(count, [&]<int N>(int i) {
        using V = Vec<N>;
        const V v = LoadOnce<V>(x + i);
        Store(x + i, Fma(Splat<V>(k), Min(Load<V>(y + i), v) - v, v));
    });
}

} // namespace YKernels::YKERNEL_BUILD
