#include "kernels/VecCrossoverLanes.h"
#include "kernels/VecMathInline.h"
#include "kernels/VecShuffle.h"

// The crossover lanes of one build: W doubles per register (two with SSE2,
// four with AVX2, eight with AVX-512), H registers for the lanes in use.
// Each register runs its stages in groups whose histories stay in
// registers, the samples waiting in a chunk of doubles between groups; the
// last feedback term comes last, so a stage's recursion waits on one
// multiply-add per sample and the next stage on two. The samples wait as rows of floats (the
// lanes of one sample side by side) until a group of them is written out.

namespace YKernels::YKERNEL_BUILD {

namespace {

#if defined(YKERNEL_BUILD_Avx512)
constexpr int W = 8;
#elif defined(YKERNEL_BUILD_Avx2)
constexpr int W = 4;
#else
constexpr int W = 2;
#endif

using D = VecD<W>;
using F = VecF<W>;
constexpr int kLanes = YCrossoverLanes::kLanes;
constexpr int kStages = YCrossoverLanes::kStages;
// The cascades' clamp limit: a block past it is not taken.
constexpr double kOutputLimit = 100000.0;
constexpr int kChunk = 64;

YVEC_INLINE D LoadD(const double* p) {
    return Load<D>(p);
}

YVEC_INLINE D AbsD(D v) {
    using U = typename VecInfo<D>::UInt;
    return (D)((U)v & (U)Splat<D>(__builtin_bit_cast(double, 0x7FFFFFFFFFFFFFFFull)));
}

// (left, right) in every pair of lanes.
YVEC_INLINE D PairOf(double left, double right) {
    D v = Splat<D>(left);
    for (int j = 0; j < W; ++j) v[j] = (j & 1) ? right : left;
    return v;
}

// Each pair of lanes swapped.
YVEC_INLINE D SwapPairs(D v) {
    using I = typename VecInfo<D>::Int;
    I mask = {};
    for (int j = 0; j < W; ++j) mask[j] = j ^ 1;
    return VecShuffle(v, mask);
}

// Stages in registers at once: their histories and the pass's values fill
// the build's registers.
#if defined(YKERNEL_BUILD_Avx512)
constexpr int kGroup = 6;
#else
constexpr int kGroup = 3;
#endif

// The band gain and panorama of one register's lanes of sample i.
YVEC_INLINE F RampAndPan(const YBandLaneRamps& r, int at, int i, D v) {
    const F g = Load<F>(r.gain + at) + float(i) * Load<F>(r.gainStep + at);
    F f = __builtin_convertvector(v, F) * g;
    if (r.panned) {
        const D q = LoadD(r.pan + at) + double(i) * LoadD(r.panStep + at);
        const D zero{};
        const D keep = 1.0 - (q > zero ? q : zero);
        const D take = q < zero ? -q : zero;
        const D d = __builtin_convertvector(f, D);
        f = __builtin_convertvector(Fma(take, SwapPairs(d), keep * d), F);
    }
    return f;
}

// The rows of m samples into the lanes' outputs at done: four samples of
// four lanes at a time as one transpose, the rest one by one.
void RowsToOutputs(const float* rows, float* const* outs, int lanes, int done, int m) {
    int i = 0;
    for (; i + 4 <= m; i += 4)
        for (int half = 0; half < lanes; half += 4) {
            __m128 r0 = _mm_load_ps(rows + kLanes * i + half),
                   r1 = _mm_load_ps(rows + kLanes * (i + 1) + half);
            __m128 r2 = _mm_load_ps(rows + kLanes * (i + 2) + half),
                   r3 = _mm_load_ps(rows + kLanes * (i + 3) + half);
            _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
            const __m128 lane[4] = {r0, r1, r2, r3};
            for (int j = 0; j < 4 && half + j < lanes; ++j)
                if (float* out = outs[half + j]) _mm_storeu_ps(out + done + i, lane[j]);
        }
    for (; i < m; ++i)
        for (int j = 0; j < lanes; ++j)
            if (float* out = outs[j]) out[done + i] = rows[kLanes * i + j];
}

// Stages first .. first + G - 1 of the register at lane at over m samples:
// from the input pair (First) or the chunk of doubles, to the rows (Last,
// with the ramps) or the chunk. in1, in2: the input's history, carried on.
template <int G, bool First, bool Last>
void StageGroup(const YCrossoverLanes& L, int at, int first, D* y1, D* y2, D& in1, D& in2, D& peak,
                const float* left, const float* right, double* chunk, float* rows, const YBandLaneRamps& r,
                int done, int m) {
    D a1[G], a2[G];
    for (int k = 0; k < G; ++k) a1[k] = y1[first + k], a2[k] = y2[first + k];
    D h1 = in1, h2 = in2, largest = peak;
    for (int i = 0; i < m; ++i) {
        const D x = First ? PairOf(double(left[done + i]), double(right[done + i])) : LoadD(chunk + W * i);
        D v = x, p1 = h1, p2 = h2, sample{};
#pragma GCC unroll 6
        for (int k = 0; k < G; ++k) {
            const int s = first + k;
            D t = Fma(LoadD(L.b2[s] + at), p2, LoadD(L.A2[s] + at) * a2[k]);
            t = Fma(LoadD(L.b1[s] + at), p1, t);
            t = Fma(LoadD(L.b0[s] + at), v, t);
            const D y = Fma(LoadD(L.A1[s] + at), a1[k], t);
            p1 = a1[k];
            p2 = a2[k];
            a2[k] = a1[k];
            a1[k] = y;
            // Each sample's own largest first: one step per sample on the carried peak.
            const D a = AbsD(y);
            sample = k == 0 ? a : (a < sample ? sample : a);
            v = y;
        }
        // A NaN stays in the memories, so the last sample's keeps the peak NaN.
        largest = sample < largest ? largest : sample;
        h2 = h1;
        h1 = x;
        if constexpr (Last)
            Store(rows + kLanes * i + at, RampAndPan(r, at, done + i, v));
        else
            Store(chunk + W * i, v);
    }
    for (int k = 0; k < G; ++k) y1[first + k] = a1[k], y2[first + k] = a2[k];
    in1 = h1;
    in2 = h2;
    peak = largest;
}

template <int G>
void StageGroupOf(bool first, bool last, const YCrossoverLanes& L, int at, int stage, D* y1, D* y2, D& in1,
                  D& in2, D& peak, const float* left, const float* right, double* chunk, float* rows,
                  const YBandLaneRamps& r, int done, int m) {
    if (first && last)
        StageGroup<G, true, true>(L, at, stage, y1, y2, in1, in2, peak, left, right, chunk, rows, r, done, m);
    else if (first)
        StageGroup<G, true, false>(L, at, stage, y1, y2, in1, in2, peak, left, right, chunk, rows, r, done,
                                   m);
    else if (last)
        StageGroup<G, false, true>(L, at, stage, y1, y2, in1, in2, peak, left, right, chunk, rows, r, done,
                                   m);
    else
        StageGroup<G, false, false>(L, at, stage, y1, y2, in1, in2, peak, left, right, chunk, rows, r, done,
                                    m);
}

bool RunLanes(YCrossoverLanes& L, const YBandLaneRamps& r, const float* left, const float* right,
              float* const* outs, int count) {
    const int stages = L.stageCount;
    const int registers = (L.laneCount + W - 1) / W;
    constexpr int kRegisters = kLanes / W;
    D y1[kRegisters][kStages] = {}, y2[kRegisters][kStages] = {}, x1[kRegisters] = {}, x2[kRegisters] = {},
      peak[kRegisters] = {};
    // Stages that pass every lane of a register through are skipped; their
    // histories are the input's.
    int lead[kLanes / W] = {};
    for (int h = 0; h < registers; ++h)
        for (bool through = true; through && lead[h] < stages - 1; lead[h] += through) {
            const int k = lead[h];
            for (int j = h * W; j < (h + 1) * W; ++j)
                through = through && L.b0[k][j] == 1.0 && L.b1[k][j] == 0.0 && L.b2[k][j] == 0.0 &&
                          L.A1[k][j] == 0.0 && L.A2[k][j] == 0.0;
        }
    for (int h = 0; h < registers; ++h) {
        x1[h] = LoadD(L.x1 + h * W);
        x2[h] = LoadD(L.x2 + h * W);
        peak[h] = D{};
        for (int k = 0; k < stages; ++k) {
            y1[h][k] = LoadD(L.y1[k] + h * W);
            y2[h][k] = LoadD(L.y2[k] + h * W);
        }
    }
    alignas(64) float rows[kChunk * kLanes];
    alignas(64) double chunk[kChunk * W];
    for (int done = 0; done < count; done += kChunk) {
        const int m = count - done < kChunk ? count - done : kChunk;
        for (int h = 0; h < registers; ++h) {
            const int at = h * W;
            // A later group's input history is the stage before it's as the chunk
            // starts, taken before the groups before it move on.
            D start1[kStages], start2[kStages];
            for (int first = lead[h] + kGroup; first < stages; first += kGroup)
                start1[first] = y1[h][first - 1], start2[first] = y2[h][first - 1];
            for (int first = lead[h]; first < stages;) {
                const int size = stages - first < kGroup ? stages - first : kGroup;
                const bool isFirst = first == lead[h], isLast = first + size == stages;
                D in1 = isFirst ? x1[h] : start1[first], in2 = isFirst ? x2[h] : start2[first];
                D* a1 = y1[h];
                D* a2 = y2[h];
                D& p = peak[h];
                switch (size) {
                case 1:
                    StageGroupOf<1>(isFirst, isLast, L, at, first, a1, a2, in1, in2, p, left, right, chunk,
                                    rows, r, done, m);
                    break;
                case 2:
                    StageGroupOf<2>(isFirst, isLast, L, at, first, a1, a2, in1, in2, p, left, right, chunk,
                                    rows, r, done, m);
                    break;
#if defined(YKERNEL_BUILD_Avx512)
                case 4:
                    StageGroupOf<4>(isFirst, isLast, L, at, first, a1, a2, in1, in2, p, left, right, chunk,
                                    rows, r, done, m);
                    break;
                case 5:
                    StageGroupOf<5>(isFirst, isLast, L, at, first, a1, a2, in1, in2, p, left, right, chunk,
                                    rows, r, done, m);
                    break;
                case 6:
                    StageGroupOf<6>(isFirst, isLast, L, at, first, a1, a2, in1, in2, p, left, right, chunk,
                                    rows, r, done, m);
                    break;
#endif
                default:
                    StageGroupOf<3>(isFirst, isLast, L, at, first, a1, a2, in1, in2, p, left, right, chunk,
                                    rows, r, done, m);
                    break;
                }
                if (isFirst) x1[h] = in1, x2[h] = in2;
                first += size;
            }
        }
        RowsToOutputs(rows, outs, registers * W, done, m);
    }
    for (int h = 0; h < registers; ++h)
        for (int j = 0; j < W; ++j)
            if (!(peak[h][j] <= kOutputLimit)) return false;
    for (int h = 0; h < registers; ++h) {
        for (int k = 0; k < lead[h]; ++k) y1[h][k] = x1[h], y2[h][k] = x2[h];
        Store(L.x1 + h * W, x1[h]);
        Store(L.x2 + h * W, x2[h]);
        for (int k = 0; k < stages; ++k) {
            Store(L.y1[k] + h * W, y1[h][k]);
            Store(L.y2[k] + h * W, y2[h][k]);
        }
    }
    return true;
}

} // namespace

bool VecCrossoverLanesRun(YCrossoverLanes* lanes, const YBandLaneRamps* ramps, const float* left,
                          const float* right, float* const* outs, int count) {
    if (!lanes || !ramps || !left || !right || !outs || count < 0) return false;
    const int stages = lanes->stageCount, laneCount = lanes->laneCount;
    if (stages < 1 || stages > kStages || laneCount < 1 || laneCount > kLanes) return false;
    if (count == 0) return true;
    return RunLanes(*lanes, *ramps, left, right, outs, count);
}

} // namespace YKernels::YKERNEL_BUILD
