// Bodies of the IIR kernels, compiled once per processor build (the namespace
// YKernels::YKERNEL_BUILD names the build). Callers reach them through the
// kernel pointers of kernels/VecIIR.h; the kernels reach each other the
// same way, so one processor level runs one build throughout.
// The SSE2 build steps a section two samples at a time from its coefficients;
// the AVX2 and AVX-512 builds advance four samples per step through the
// section's block matrix, with fused multiply-adds; their stereo cascade
// runs two channels side by side in the lanes of one register instead.
// Threads: the thread that processes the filter; only the merged section's
// lock is ever touched, and only tried.
#include "kernels/VecIIR.h"
#include "platform/Ipp.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <immintrin.h>
#include <mutex>
#include <utility>

namespace YKernels::YKERNEL_BUILD {

namespace {

// Every clamped path limits its outputs, and so the fed-back state, to this.
constexpr double kOutputLimit = 100000.0;
// Samples per chunk of the cascade's block path: two chunks of doubles stay
// on the stack and in the first-level cache while every section runs.
constexpr int kChunk = 256;

// The AVX2 and AVX-512 builds fuse a multiply and an add; the baseline
// rounds the product first.
#if YKERNEL_BUILD_Sse2
inline double Fma(double a, double b, double c) {
    return a * b + c;
}
#else
inline double Fma(double a, double b, double c) {
    return __builtin_fma(a, b, c);
}
#endif

// Keeps NaN, which no comparison catches.
inline double Clamp(double y) {
    return y > kOutputLimit ? kOutputLimit : (y < -kOutputLimit ? -kOutputLimit : y);
}

// The cascade's double-to-float conversion: saturates at the float range.
inline float ToFloat(double y) {
    return y > FLT_MAX ? FLT_MAX : (y < -FLT_MAX ? -FLT_MAX : float(y));
}

// The one-sample section step of every per-sample path, clamped.
inline double SectionStep(const YBiquad& s, YBiquadState& st, double x) {
    const double y = Clamp(Fma(s.b0, x, Fma(s.A1, st.y1, s.A2 * st.y2) + Fma(s.b1, st.x1, s.b2 * st.x2)));
    st.y2 = st.y1;
    st.y1 = y;
    st.x2 = st.x1;
    st.x1 = x;
    return y;
}

// The fourth-order direct form, one sample; clamped only where it stands in
// for a clamped block form.
template <bool clamped>
inline double FourthOrderStep(const YFourthOrderSection& m, YFourthOrderState& h, double x) {
#if YKERNEL_BUILD_Avx512
    // Eight of the nine products in one register, summed pairwise, then the
    // last one fused.
    typedef double Eight __attribute__((vector_size(64)));
    const Eight c = {m.b0, m.b1, m.b2, m.b3, m.b4, m.A1, m.A2, m.A3};
    const Eight v = {x, h.x1, h.x2, h.x3, h.x4, h.y1, h.y2, h.y3};
    Eight sum = c * v;
    sum += __builtin_shufflevector(sum, sum, 4, 5, 6, 7, 0, 1, 2, 3);
    sum += __builtin_shufflevector(sum, sum, 2, 3, 0, 1, 6, 7, 4, 5);
    sum += __builtin_shufflevector(sum, sum, 1, 0, 3, 2, 5, 4, 7, 6);
    double y = Fma(m.A4, h.y4, sum[0]);
#else
    double y = m.b0 * x;
    y = Fma(m.b1, h.x1, y);
    y = Fma(m.b2, h.x2, y);
    y = Fma(m.b3, h.x3, y);
    y = Fma(m.b4, h.x4, y);
    y = Fma(m.A1, h.y1, y);
    y = Fma(m.A2, h.y2, y);
    y = Fma(m.A3, h.y3, y);
    y = Fma(m.A4, h.y4, y);
#endif
    if constexpr (clamped) y = Clamp(y);
    h.x4 = h.x3;
    h.x3 = h.x2;
    h.x2 = h.x1;
    h.x1 = x;
    h.y4 = h.y3;
    h.y3 = h.y2;
    h.y2 = h.y1;
    h.y1 = y;
    return y;
}

// A merged pair keeps its fourth-order history in its two sections' states.
inline YFourthOrderState GatherHistory(const YBiquadState& first, const YBiquadState& second) {
    return {first.x1, first.x2, second.x1, second.x2, first.y1, first.y2, second.y1, second.y2};
}

inline void ScatterHistory(const YFourthOrderState& h, YBiquadState& first, YBiquadState& second) {
    first.x1 = h.x1;
    first.x2 = h.x2;
    second.x1 = h.x3;
    second.x2 = h.x4;
    first.y1 = h.y1;
    first.y2 = h.y2;
    second.y1 = h.y3;
    second.y2 = h.y4;
}

// The first 32-byte boundary of a record's matrix area.
inline double* AlignedMatrix(unsigned char* area) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(area);
    return reinterpret_cast<double*>((address + 31) & ~uintptr_t(31));
}

// One column of a block matrix: direct[r] is the column quantity's own
// coefficient in the equation of output r, feedback[k - 1] is the coefficient
// of y[n-k]; entry r adds the feedback of the entries above it.
void FillColumn(double* column, const double (&direct)[4], const double* feedback, int order) {
    for (int r = 0; r < 4; ++r) {
        double entry = direct[r];
        for (int k = 1; k <= r && k <= order; ++k) entry = Fma(feedback[k - 1], column[r - k], entry);
        column[r] = entry;
    }
}

#if YKERNEL_BUILD_Sse2

// Steps a section two samples at a time, the second from the recursion
// unrolled by one step; the pairs are not clamped, an odd last sample takes
// the clamped one-sample step. out may be in.
template <typename In, typename Out>
void PairSteps(const YBiquad& s, YBiquadState& st, const In* in, Out* out, int count) {
    const double k1 = s.b1 + s.A1 * s.b0, k2 = s.b2 + s.A1 * s.b1, k3 = s.A1 * s.b2;
    const double k4 = s.A1 * s.A1 + s.A2, k5 = s.A1 * s.A2;
    double y1 = st.y1, x1 = st.x1, y2 = st.y2, x2 = st.x2;
    int i = 0;
    for (; i + 1 < count; i += 2) {
        const double xa = in[i], xb = in[i + 1];
        const double ya = s.b0 * xa + s.b1 * x1 + s.b2 * x2 + s.A1 * y1 + s.A2 * y2;
        const double yb = s.b0 * xb + k1 * xa + k2 * x1 + k3 * x2 + k4 * y1 + k5 * y2;
        out[i] = Out(ya);
        out[i + 1] = Out(yb);
        x2 = xa;
        x1 = xb;
        y2 = ya;
        y1 = yb;
    }
    st = YBiquadState{y1, x1, y2, x2};
    if (i < count) out[i] = Out(SectionStep(s, st, in[i]));
}

#else

inline __m256d Load4(const double* p) {
    return _mm256_loadu_pd(p);
}
inline __m256d Load4(const float* p) {
    return _mm256_cvtps_pd(_mm_loadu_ps(p));
}
inline void Store4(double* p, __m256d v) {
    _mm256_storeu_pd(p, v);
}
inline void Store4(float* p, __m256d v) {
    _mm_storeu_ps(p, _mm256_cvtpd_ps(v));
}

// Lane k of v in all four lanes.
template <int k> inline __m256d Lane(__m256d v) {
    return _mm256_permute4x64_pd(v, k * 0x55);
}

// Limits four outputs to the clamp range; NaN stays NaN (min and max pass
// on their second operand when either is NaN). Not vrangepd: processors
// differ in what it makes of a NaN, and some return the limit.
inline __m256d ClampLanes(__m256d v) {
    return _mm256_max_pd(_mm256_set1_pd(-kOutputLimit), _mm256_min_pd(_mm256_set1_pd(kOutputLimit), v));
}

// Four samples as two halves of doubles, samples 0 and 1 and samples 2 and 3.
struct Halves {
    __m128d low, high;
};

inline Halves LoadHalves(const double* p) {
    return {_mm_loadu_pd(p), _mm_loadu_pd(p + 2)};
}
inline Halves LoadHalves(const float* p) {
    const __m128 x = _mm_loadu_ps(p);
    return {_mm_cvtps_pd(x), _mm_cvtps_pd(_mm_movehl_ps(x, x))};
}
inline void StoreHalves(double* p, __m128d low, __m128d high) {
    _mm_storeu_pd(p, low);
    _mm_storeu_pd(p + 2, high);
}
inline void StoreHalves(float* p, __m128d low, __m128d high) {
    _mm_storeu_ps(p, _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high)));
}

// The first or the second lane of v in both lanes.
inline __m128d First(__m128d v) {
    return _mm_movedup_pd(v);
}
inline __m128d Second(__m128d v) {
    return _mm_unpackhi_pd(v, v);
}

// ClampLanes for two lanes.
inline __m128d ClampHalf(__m128d v) {
    return _mm_max_pd(_mm_set1_pd(-kOutputLimit), _mm_min_pd(_mm_set1_pd(kOutputLimit), v));
}

// The part of a group's four outputs that does not depend on the outputs
// before the group, as rows 0 and 1 (low) and rows 2 and 3 (high).
struct FeedForward {
    __m128d low, high;
};

// A section's block matrix in halves, with the feed-forward coefficients.
struct BlockColumns {
    // Column j as rows 0 and 1 (low) and rows 2 and 3 (high): y[n-2],
    // y[n-1], then the feed-forward sums p0 .. p3.
    __m128d low[6], high[6];
    __m128d b0, b1, b2;

    explicit BlockColumns(const YBiquad& s) {
        for (int j = 0; j < 6; ++j) {
            low[j] = _mm_load_pd(s.blockMatrix + 4 * j);
            high[j] = _mm_load_pd(s.blockMatrix + 4 * j + 2);
        }
        b0 = _mm_set1_pd(s.b0);
        b1 = _mm_set1_pd(s.b1);
        b2 = _mm_set1_pd(s.b2);
    }

    // The feed-forward part of the group x, previous holding x[n-2] and
    // x[n-1].
    FeedForward Feed(__m128d previous, const Halves& x) const {
        const __m128d back1Low = _mm_shuffle_pd(previous, x.low, 1); // x[n-1], x[n]
        const __m128d back1High = _mm_shuffle_pd(x.low, x.high, 1);  // x[n+1], x[n+2]
        __m128d vLow = _mm_mul_pd(b0, x.low);
        vLow = _mm_fmadd_pd(b1, back1Low, vLow);
        vLow = _mm_fmadd_pd(b2, previous, vLow);
        __m128d vHigh = _mm_mul_pd(b0, x.high);
        vHigh = _mm_fmadd_pd(b1, back1High, vHigh);
        vHigh = _mm_fmadd_pd(b2, x.low, vHigh);
        const __m128d v0 = First(vLow), v1 = Second(vLow), v2 = First(vHigh), v3 = Second(vHigh);
        const auto rows = [&](const __m128d(&column)[6]) {
            __m128d y = _mm_mul_pd(v0, column[2]);
            y = _mm_fmadd_pd(v1, column[3], y);
            y = _mm_fmadd_pd(v2, column[4], y);
            return _mm_fmadd_pd(v3, column[5], y);
        };
        return {rows(low), rows(high)};
    }
};

// Runs whole groups of four samples through the section's block matrix,
// clamped. The input history rides in registers, so nothing before in[0] is
// read or written and out may be in.
// Only the feedback of y[n-2] and y[n-1] links one group to the next; the
// feed-forward part, a long chain of its own, is computed two groups ahead so
// that the processor overlaps it with the feedback of the groups before. Each
// group works in two halves of two samples, and the second half feeds back
// without a value crossing between the halves of a 256-bit register, which
// would lengthen the feedback path (several times over where 256-bit
// operations are split in two).
template <typename In, typename Out>
void BlockGroups(const YBiquad& s, YBiquadState& st, const In* in, Out* out, int groups) {
    if (groups <= 0) return;
    constexpr int ahead = 2;
    const BlockColumns c(s);
    __m128d previous = _mm_set_pd(st.x1, st.x2); // x[n-2], x[n-1]
    FeedForward feed[ahead];
    int fed = 0;
    const auto feedNext = [&] {
        const Halves x = LoadHalves(in + 4 * fed);
        feed[fed % ahead] = c.Feed(previous, x);
        previous = x.high;
        ++fed;
    };
    while (fed < ahead && fed < groups) feedNext();
    __m128d y2 = _mm_set1_pd(st.y2), y1 = _mm_set1_pd(st.y1);
    for (int g = 0; g < groups; ++g) {
        // The inputs are read before this group's outputs are stored, so
        // out may be in.
        const FeedForward f = feed[g % ahead];
        if (fed < groups) feedNext();
        const __m128d yLow = ClampHalf(_mm_fmadd_pd(y1, c.low[1], _mm_fmadd_pd(y2, c.low[0], f.low)));
        const __m128d yHigh = ClampHalf(_mm_fmadd_pd(y1, c.high[1], _mm_fmadd_pd(y2, c.high[0], f.high)));
        StoreHalves(out + 4 * g, yLow, yHigh);
        y2 = First(yHigh);
        y1 = Second(yHigh);
    }
    st = YBiquadState{_mm_cvtsd_f64(y1), _mm_cvtsd_f64(Second(previous)), _mm_cvtsd_f64(y2),
                      _mm_cvtsd_f64(previous)};
}

// Runs whole groups of four samples through the fourth-order block matrix in
// place, clamped.
void FourthOrderGroups(const YFourthOrderSection& merged, YFourthOrderState& h, double* data, int groups) {
    if (groups <= 0) return;
    const double* m = merged.blockMatrix;
    __m256d column[12];
    for (int j = 0; j < 12; ++j) column[j] = _mm256_load_pd(m + 4 * j);
    __m256d x1 = _mm256_set1_pd(h.x1), x2 = _mm256_set1_pd(h.x2), x3 = _mm256_set1_pd(h.x3),
            x4 = _mm256_set1_pd(h.x4);
    __m256d y1 = _mm256_set1_pd(h.y1), y2 = _mm256_set1_pd(h.y2), y3 = _mm256_set1_pd(h.y3),
            y4 = _mm256_set1_pd(h.y4);
    for (int g = 0; g < groups; ++g) {
        double* p = data + 4 * g;
        const __m256d n0 = _mm256_broadcast_sd(p), n1 = _mm256_broadcast_sd(p + 1);
        const __m256d n2 = _mm256_broadcast_sd(p + 2), n3 = _mm256_broadcast_sd(p + 3);
        __m256d y = _mm256_mul_pd(n0, column[4]);
        y = _mm256_fmadd_pd(n1, column[5], y);
        y = _mm256_fmadd_pd(n2, column[6], y);
        y = _mm256_fmadd_pd(n3, column[7], y);
        y = _mm256_fmadd_pd(x1, column[0], y);
        y = _mm256_fmadd_pd(x2, column[1], y);
        y = _mm256_fmadd_pd(x3, column[2], y);
        y = _mm256_fmadd_pd(x4, column[3], y);
        y = _mm256_fmadd_pd(y1, column[8], y);
        y = _mm256_fmadd_pd(y2, column[9], y);
        y = _mm256_fmadd_pd(y3, column[10], y);
        y = _mm256_fmadd_pd(y4, column[11], y);
        y = ClampLanes(y);
        _mm256_storeu_pd(p, y);
        x1 = n3;
        x2 = n2;
        x3 = n1;
        x4 = n0;
        y1 = Lane<3>(y);
        y2 = Lane<2>(y);
        y3 = Lane<1>(y);
        y4 = Lane<0>(y);
    }
    h = YFourthOrderState{_mm256_cvtsd_f64(x1), _mm256_cvtsd_f64(x2), _mm256_cvtsd_f64(x3),
                          _mm256_cvtsd_f64(x4), _mm256_cvtsd_f64(y1), _mm256_cvtsd_f64(y2),
                          _mm256_cvtsd_f64(y3), _mm256_cvtsd_f64(y4)};
}

// Builds the section's block matrix when it is missing or out of date.
inline void EnsureBlockMatrix(YBiquad* section) {
    if (!section->blockMatrix || section->dirty) ::VecBiquadBlockMatrix(section);
}

#endif

// Section i and state i of a contiguous section array.
struct SectionArray {
    YBiquad* sections;
    YBiquadState* states;

    YBiquad& Section(int i) const { return sections[i]; }
    YBiquadState& State(int i) const { return states[i]; }
    SectionArray From(int first) const { return {sections + first, states + first}; }
};

// Section i and state i of two pointer lists.
struct SectionList {
    YBiquad* const* sections;
    YBiquadState* const* states;

    YBiquad& Section(int i) const { return *sections[i]; }
    YBiquadState& State(int i) const { return *states[i]; }
    SectionList From(int first) const { return {sections + first, states + first}; }
};

// Up to four sections sample by sample in double precision; a merged group
// runs its pairs as unclamped fourth-order direct forms.
template <typename List>
void CoreGroup(List group, int size, const float* in, float* out, int count, bool merge) {
    YBiquadState plain[4];
    YFourthOrderSection* pairs[2] = {};
    YFourthOrderState history[2];
    if (merge) {
        pairs[0] = group.Section(0).PrepareBlockState(group.Section(1), &group.State(0), &group.State(1));
        history[0] = GatherHistory(group.State(0), group.State(1));
        if (size == 4) {
            pairs[1] = group.Section(2).PrepareBlockState(group.Section(3), &group.State(2), &group.State(3));
            history[1] = GatherHistory(group.State(2), group.State(3));
        }
    }
    for (int k = 0; k < size; ++k) plain[k] = group.State(k);
    for (int i = 0; i < count; ++i) {
        double x = in[i];
        if (merge) {
            x = FourthOrderStep<false>(*pairs[0], history[0], x);
            if (size == 3) x = SectionStep(group.Section(2), plain[2], x);
            if (size == 4) x = FourthOrderStep<false>(*pairs[1], history[1], x);
        } else {
            for (int k = 0; k < size; ++k) x = SectionStep(group.Section(k), plain[k], x);
        }
        out[i] = ToFloat(x);
    }
    if (merge) {
        ScatterHistory(history[0], group.State(0), group.State(1));
        if (size == 3) group.State(2) = plain[2];
        if (size == 4) ScatterHistory(history[1], group.State(2), group.State(3));
    } else {
        for (int k = 0; k < size; ++k) group.State(k) = plain[k];
    }
}

// The cascade sample by sample, for short blocks and the last few samples:
// groups of up to four sections, the first from in to out, the rest in place.
template <typename List>
void CascadeCore(List list, int sectionCount, const float* in, float* out, int count, bool merge) {
    if (count <= 0 || sectionCount < 1) return;
    for (int first = 0; first < sectionCount; first += 4) {
        const int size = sectionCount - first < 4 ? sectionCount - first : 4;
        const float* source = first == 0 ? in : out;
        const List group = list.From(first);
        if (size == 1)
            ::VecBiquadStage(&group.Section(0), &group.State(0), source, out, count);
        else
            CoreGroup(group, size, source, out, count, merge);
    }
}

// Converts the block to doubles in chunks, runs every section (or merged
// pair) over a chunk before the next, and converts back; whole groups of four
// go through the section kernels, the rest through the core.
template <typename List>
void Cascade(List list, int sectionCount, const float* in, float* out, int count, bool allowMerge) {
    if (count <= 0) return;
    if (sectionCount <= 0) {
        if (in != out) ippsCopy_32f(in, out, count);
        return;
    }
    const bool merge = allowMerge && list.Section(0).mergeAllowed != 0;
    if (count >= 8) {
        const int blockCount = count & ~3;
        alignas(32) double bufferA[kChunk];
        alignas(32) double bufferB[kChunk];
        for (int done = 0; done < blockCount; done += kChunk) {
            const int n = blockCount - done < kChunk ? blockCount - done : kChunk;
            double* current = bufferA;
            double* spare = bufferB;
            ippsConvert_32f64f(in + done, current, n);
            int k = 0;
            if (merge) {
                for (; k + 1 < sectionCount; k += 2) {
                    YBiquadState& first = list.State(k);
                    YBiquadState& second = list.State(k + 1);
                    YFourthOrderSection* merged =
                        list.Section(k).PrepareBlockState(list.Section(k + 1), &first, &second);
                    YFourthOrderState history = GatherHistory(first, second);
                    ::VecFourthOrderSection(merged, &history, current, n);
                    ScatterHistory(history, first, second);
                }
            }
            for (; k < sectionCount; ++k) {
                ::VecBiquadStageEntry(&list.Section(k), &list.State(k), current, spare, n);
                std::swap(current, spare);
            }
            ippsConvert_64f32f(current, out + done, n);
        }
        in += blockCount;
        out += blockCount;
        count -= blockCount;
    }
    CascadeCore(list, sectionCount, in, out, count, merge);
}

#if !YKERNEL_BUILD_Sse2
// The stereo cascade runs both channels side by side in the two lanes of a
// register, left in lane 0, through the direct form of each section: per
// sample and section five multiply-adds serve both channels, against the
// eighteen per four samples and channel of the block matrix. Each section's
// feedback waits on a single multiply-add and the clamp, and the sections of
// a group run in one pass over the samples, so the processor overlaps them.
// Sections are taken in groups of up to four; between groups the samples
// wait in a chunk of interleaved doubles.
constexpr int kPairGroup = 4;

struct PairCoefficients {
    __m128d b0, b1, b2, A1, A2;
};

// Both channels' history of one section, lane 0 left.
struct PairHistory {
    __m128d x1, x2, y1, y2;
};

inline __m128d PairOf(double left, double right) {
    return _mm_set_pd(right, left);
}

// One clamped step of one section on both channels. The feedback of y[n-1]
// is added last, so that it alone waits on the previous output.
inline __m128d PairStep(const PairCoefficients& c, __m128d x, __m128d x1, __m128d x2, __m128d y1,
                        __m128d y2) {
    __m128d t = _mm_fmadd_pd(c.b2, x2, _mm_mul_pd(c.A2, y2));
    t = _mm_fmadd_pd(c.b1, x1, t);
    t = _mm_fmadd_pd(c.b0, x, t);
    return ClampHalf(_mm_fmadd_pd(c.A1, y1, t));
}

// Where a group reads its samples from and writes them to: the channels'
// float arrays, or a chunk of interleaved doubles.
struct PairFloats {
    const float* left;
    const float* right;
    __m128d Load(int i) const { return _mm_cvtps_pd(_mm_setr_ps(left[i], right[i], 0.0f, 0.0f)); }
};
struct PairFloatsOut {
    float* left;
    float* right;
    void Store(int i, __m128d v) const {
        const __m128 f = _mm_cvtpd_ps(v);
        _mm_store_ss(left + i, f);
        _mm_store_ss(right + i, _mm_movehdup_ps(f));
    }
};
struct PairChunk {
    double* data;
    __m128d Load(int i) const { return _mm_load_pd(data + 2 * i); }
    void Store(int i, __m128d v) const { _mm_store_pd(data + 2 * i, v); }
};

// Sections first .. first + G - 1 over count samples. The first two samples
// take each section's own input history from its state; after them a
// section's input history is the output history of the section before it.
template <int G, typename Source, typename Target>
void PairGroup(YBiquad* const* sections, YBiquadState* const* leftStates, YBiquadState* const* rightStates,
               Source source, Target target, int count) {
    PairCoefficients c[G];
    PairHistory h[G];
    for (int k = 0; k < G; ++k) {
        const YBiquad& s = *sections[k];
        c[k] = {_mm_set1_pd(s.b0), _mm_set1_pd(s.b1), _mm_set1_pd(s.b2), _mm_set1_pd(s.A1),
                _mm_set1_pd(s.A2)};
        const YBiquadState& l = *leftStates[k];
        const YBiquadState& r = *rightStates[k];
        h[k] = {PairOf(l.x1, r.x1), PairOf(l.x2, r.x2), PairOf(l.y1, r.y1), PairOf(l.y2, r.y2)};
    }
    int i = 0;
    for (; i < count && i < 2; ++i) {
        __m128d v = source.Load(i);
        for (int k = 0; k < G; ++k) {
            const __m128d y = PairStep(c[k], v, h[k].x1, h[k].x2, h[k].y1, h[k].y2);
            h[k] = {v, h[k].x1, y, h[k].y1};
            v = y;
        }
        target.Store(i, v);
    }
    if (i < count) {
        __m128d x1 = h[0].x1, x2 = h[0].x2;
        __m128d y1[G], y2[G];
        for (int k = 0; k < G; ++k) {
            y1[k] = h[k].y1;
            y2[k] = h[k].y2;
        }
        for (; i < count; ++i) {
            const __m128d x = source.Load(i);
            __m128d v = x, in1 = x1, in2 = x2;
            for (int k = 0; k < G; ++k) {
                const __m128d y = PairStep(c[k], v, in1, in2, y1[k], y2[k]);
                in1 = y1[k];
                in2 = y2[k];
                y2[k] = y1[k];
                y1[k] = y;
                v = y;
            }
            x2 = x1;
            x1 = x;
            target.Store(i, v);
        }
        for (int k = 0; k < G; ++k) h[k] = {k == 0 ? x1 : y1[k - 1], k == 0 ? x2 : y2[k - 1], y1[k], y2[k]};
    }
    for (int k = 0; k < G; ++k) {
        const auto lane = [](__m128d v, int which) {
            return which == 0 ? _mm_cvtsd_f64(v) : _mm_cvtsd_f64(Second(v));
        };
        YBiquadState* st[2] = {leftStates[k], rightStates[k]};
        for (int ch = 0; ch < 2; ++ch)
            *st[ch] =
                YBiquadState{lane(h[k].y1, ch), lane(h[k].x1, ch), lane(h[k].y2, ch), lane(h[k].x2, ch)};
    }
}

template <typename Source, typename Target>
void PairGroupOf(int size, YBiquad* const* sections, YBiquadState* const* leftStates,
                 YBiquadState* const* rightStates, Source source, Target target, int count) {
    switch (size) {
    case 1:
        PairGroup<1>(sections, leftStates, rightStates, source, target, count);
        break;
    case 2:
        PairGroup<2>(sections, leftStates, rightStates, source, target, count);
        break;
    case 3:
        PairGroup<3>(sections, leftStates, rightStates, source, target, count);
        break;
    default:
        PairGroup<4>(sections, leftStates, rightStates, source, target, count);
        break;
    }
}

void StereoCascade(YBiquad* const* sections, YBiquadState* const* leftStates,
                   YBiquadState* const* rightStates, int sectionCount, const float* leftIn,
                   const float* rightIn, float* leftOut, float* rightOut, int count) {
    // Group sizes: four at most, and no single section left at the end of
    // a longer chain (five as three and two).
    int sizes[64];
    int groupCount = 0;
    for (int left = sectionCount; left > 0 && groupCount < 64;) {
        const int size = left > kPairGroup ? (left - kPairGroup == 1 ? 3 : kPairGroup) : left;
        sizes[groupCount++] = size;
        left -= size;
    }
    alignas(16) double chunk[2 * kChunk];
    for (int done = 0; done < count; done += kChunk) {
        const int n = count - done < kChunk ? count - done : kChunk;
        const PairFloats in{leftIn + done, rightIn + done};
        const PairFloatsOut out{leftOut + done, rightOut + done};
        const PairChunk between{chunk};
        int first = 0;
        for (int g = 0; g < groupCount; ++g) {
            const int size = sizes[g];
            YBiquad* const* s = sections + first;
            YBiquadState* const* l = leftStates + first;
            YBiquadState* const* r = rightStates + first;
            const bool last = g + 1 == groupCount;
            if (g == 0 && last)
                PairGroupOf(size, s, l, r, in, out, n);
            else if (g == 0)
                PairGroupOf(size, s, l, r, in, between, n);
            else if (last)
                PairGroupOf(size, s, l, r, between, out, n);
            else
                PairGroupOf(size, s, l, r, between, between, n);
            first += size;
        }
    }
}

// The parallel stereo chains run channel lanes side by side: lane 2c is
// chain c's left channel, lane 2c + 1 its right. A pass takes as many lanes
// as one register holds (eight doubles with AVX-512, four with AVX2);
// section k of every lane steps in one register per sample, with the
// operations of PairStep in its order. A chain shorter than the longest
// starts with pass-through sections (b0 = 1, the rest 0, which give their
// input exactly), so every lane runs every step and nothing is selected;
// each section takes the output history of the one before it as its input
// history (the records of a cascade hold the same values).
// The clamp of the one-chain forms stays off the feedback path: each step
// keeps the largest magnitude it made, and a pass that went past the limit
// is not taken (the clamped forms serve that block). Sections run in groups
// that keep their histories in registers; between groups the samples wait
// in a chunk of doubles, as in the stereo cascade.
#if YKERNEL_BUILD_Avx512
using Lanes = __m512d;
using LaneFloats = __m256;
constexpr int kPassLanes = 8;
constexpr int kGroupStages = 6;
inline Lanes Mul(Lanes a, Lanes b) {
    return _mm512_mul_pd(a, b);
}
inline Lanes MulAdd(Lanes a, Lanes b, Lanes c) {
    return _mm512_fmadd_pd(a, b, c);
}
inline Lanes Add(Lanes a, Lanes b) {
    return _mm512_add_pd(a, b);
}
inline Lanes Sub(Lanes a, Lanes b) {
    return _mm512_sub_pd(a, b);
}
// The larger magnitude of a and b, in one operation.
inline Lanes LargerMagnitude(Lanes a, Lanes b) {
    return _mm512_maskz_range_pd(0xFF, a, b, 0x0B);
}
// Whether every lane is at most limit (NaN is not).
inline bool AllWithin(Lanes v, double limit) {
    return _mm512_cmp_pd_mask(v, _mm512_set1_pd(limit), _CMP_LE_OQ) == 0xFF;
}
// The pair (left, right) in every two lanes.
inline Lanes PairLanes(float left, float right) {
    return _mm512_maskz_broadcast_f64x2(0xFF, _mm_cvtps_pd(_mm_setr_ps(left, right, 0.0f, 0.0f)));
}
inline LaneFloats ToFloats(Lanes v) {
    return _mm512_maskz_cvtpd_ps(0xFF, v);
}
inline void StoreFloats(float* p, LaneFloats v) {
    _mm256_store_ps(p, v);
}
inline Lanes LoadLanes(const double* p) {
    return _mm512_load_pd(p);
}
inline void StoreLanes(double* p, Lanes v) {
    _mm512_store_pd(p, v);
}
inline Lanes ZeroLanes() {
    return _mm512_setzero_pd();
}
#else
using Lanes = __m256d;
using LaneFloats = __m128;
constexpr int kPassLanes = 4;
constexpr int kGroupStages = 3;
inline Lanes Mul(Lanes a, Lanes b) {
    return _mm256_mul_pd(a, b);
}
inline Lanes MulAdd(Lanes a, Lanes b, Lanes c) {
    return _mm256_fmadd_pd(a, b, c);
}
inline Lanes Add(Lanes a, Lanes b) {
    return _mm256_add_pd(a, b);
}
inline Lanes Sub(Lanes a, Lanes b) {
    return _mm256_sub_pd(a, b);
}
inline Lanes LargerMagnitude(Lanes a, Lanes b) {
    const Lanes magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    return _mm256_max_pd(a, _mm256_and_pd(b, magnitude));
}
inline bool AllWithin(Lanes v, double limit) {
    return _mm256_movemask_pd(_mm256_cmp_pd(v, _mm256_set1_pd(limit), _CMP_LE_OQ)) == 0xF;
}
inline Lanes PairLanes(float left, float right) {
    const __m128d pair = _mm_cvtps_pd(_mm_setr_ps(left, right, 0.0f, 0.0f));
    return _mm256_set_m128d(pair, pair);
}
inline LaneFloats ToFloats(Lanes v) {
    return _mm256_cvtpd_ps(v);
}
inline void StoreFloats(float* p, LaneFloats v) {
    _mm_store_ps(p, v);
}
inline Lanes LoadLanes(const double* p) {
    return _mm256_load_pd(p);
}
inline void StoreLanes(double* p, Lanes v) {
    _mm256_store_pd(p, v);
}
inline Lanes ZeroLanes() {
    return _mm256_setzero_pd();
}
#endif

constexpr int kLaneCount = 2 * kParallelChains;

// Section k of a pass's lanes, or a pass-through before a shorter chain's own.
struct ParallelStage {
    Lanes b0, b1, b2, A1, A2;
    Lanes x1, x2, y1, y2;
};

// Samples of a chunk: the chunk of doubles and the rows of floats hold them.
constexpr int kParallelChunk = 64;

// Stages first .. first + G - 1 of a pass over n samples: from the input
// pair (First) or the chunk, to the rows of floats (Last) or the chunk.
// Section k's input history is section k - 1's output history, so only the
// first section keeps its own. Returns the largest magnitude each lane's
// steps made.
template <int G, bool First, bool Last>
Lanes ParallelGroup(ParallelStage* stages, const float* left, const float* right, double* chunk, float* rows,
                    int n) {
    Lanes y1[G], y2[G];
    Lanes x1 = stages[0].x1, x2 = stages[0].x2, peak = ZeroLanes();
    for (int k = 0; k < G; ++k) y1[k] = stages[k].y1, y2[k] = stages[k].y2;
    for (int i = 0; i < n; ++i) {
        const Lanes x = First ? PairLanes(left[i], right[i]) : LoadLanes(chunk + kPassLanes * i);
        Lanes v = x, in1 = x1, in2 = x2, largest = ZeroLanes();
#pragma GCC unroll 8
        for (int k = 0; k < G; ++k) {
            const ParallelStage& s = stages[k];
            Lanes t = MulAdd(s.b2, in2, Mul(s.A2, y2[k]));
            t = MulAdd(s.b1, in1, t);
            t = MulAdd(s.b0, v, t);
            const Lanes y = MulAdd(s.A1, y1[k], t);
            in1 = y1[k];
            in2 = y2[k];
            y2[k] = y1[k];
            y1[k] = y;
            largest = k == 0 ? y : LargerMagnitude(largest, y);
            v = y;
        }
        peak = LargerMagnitude(peak, largest);
        x2 = x1;
        x1 = x;
        if (Last)
            StoreFloats(rows + kPassLanes * i, ToFloats(v));
        else
            StoreLanes(chunk + kPassLanes * i, v);
    }
    for (int k = 0; k < G; ++k) {
        stages[k].x1 = k == 0 ? x1 : y1[k - 1];
        stages[k].x2 = k == 0 ? x2 : y2[k - 1];
        stages[k].y1 = y1[k];
        stages[k].y2 = y2[k];
    }
    return peak;
}

template <int G>
Lanes ParallelGroupOf(bool first, bool last, ParallelStage* stages, const float* left, const float* right,
                      double* chunk, float* rows, int n) {
    if (first && last) return ParallelGroup<G, true, true>(stages, left, right, chunk, rows, n);
    if (first) return ParallelGroup<G, true, false>(stages, left, right, chunk, rows, n);
    if (last) return ParallelGroup<G, false, true>(stages, left, right, chunk, rows, n);
    return ParallelGroup<G, false, false>(stages, left, right, chunk, rows, n);
}

// The stages of one pass over n samples, in groups of up to kGroupStages;
// returns the largest magnitude the steps made.
Lanes ParallelPass(ParallelStage* stages, int stageCount, const float* left, const float* right,
                   double* chunk, float* rows, int n) {
    Lanes largest = ZeroLanes();
    for (int first = 0; first < stageCount;) {
        const int size = stageCount - first < kGroupStages ? stageCount - first : kGroupStages;
        const bool isFirst = first == 0, isLast = first + size == stageCount;
        ParallelStage* s = stages + first;
        Lanes peak = largest;
        switch (size) {
        case 1:
            peak = ParallelGroupOf<1>(isFirst, isLast, s, left, right, chunk, rows, n);
            break;
        case 2:
            peak = ParallelGroupOf<2>(isFirst, isLast, s, left, right, chunk, rows, n);
            break;
        case 3:
            peak = ParallelGroupOf<3>(isFirst, isLast, s, left, right, chunk, rows, n);
            break;
#if YKERNEL_BUILD_Avx512
        case 4:
            peak = ParallelGroupOf<4>(isFirst, isLast, s, left, right, chunk, rows, n);
            break;
        case 5:
            peak = ParallelGroupOf<5>(isFirst, isLast, s, left, right, chunk, rows, n);
            break;
        case 6:
            peak = ParallelGroupOf<6>(isFirst, isLast, s, left, right, chunk, rows, n);
            break;
#endif
        }
        largest = LargerMagnitude(largest, peak);
        first += size;
    }
    return largest;
}

// The rows of a chunk (sample i's lanes at rows + kPassLanes * i) into each
// lane's output, null outputs skipped: kPassLanes samples at a time as one
// transpose of a square of floats, the rest one by one.
void RowsToOutputs(const float* rows, float* const* outs, int n) {
    int i = 0;
#if YKERNEL_BUILD_Avx512
    for (; i + 8 <= n; i += 8) {
        __m256 r[8];
        for (int k = 0; k < 8; ++k) r[k] = _mm256_load_ps(rows + 8 * (i + k));
        const __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]), t1 = _mm256_unpackhi_ps(r[0], r[1]);
        const __m256 t2 = _mm256_unpacklo_ps(r[2], r[3]), t3 = _mm256_unpackhi_ps(r[2], r[3]);
        const __m256 t4 = _mm256_unpacklo_ps(r[4], r[5]), t5 = _mm256_unpackhi_ps(r[4], r[5]);
        const __m256 t6 = _mm256_unpacklo_ps(r[6], r[7]), t7 = _mm256_unpackhi_ps(r[6], r[7]);
        const __m256 u0 = _mm256_shuffle_ps(t0, t2, 0x44), u1 = _mm256_shuffle_ps(t0, t2, 0xEE);
        const __m256 u2 = _mm256_shuffle_ps(t1, t3, 0x44), u3 = _mm256_shuffle_ps(t1, t3, 0xEE);
        const __m256 u4 = _mm256_shuffle_ps(t4, t6, 0x44), u5 = _mm256_shuffle_ps(t4, t6, 0xEE);
        const __m256 u6 = _mm256_shuffle_ps(t5, t7, 0x44), u7 = _mm256_shuffle_ps(t5, t7, 0xEE);
        const __m256 lane[8] = {_mm256_permute2f128_ps(u0, u4, 0x20), _mm256_permute2f128_ps(u1, u5, 0x20),
                                _mm256_permute2f128_ps(u2, u6, 0x20), _mm256_permute2f128_ps(u3, u7, 0x20),
                                _mm256_permute2f128_ps(u0, u4, 0x31), _mm256_permute2f128_ps(u1, u5, 0x31),
                                _mm256_permute2f128_ps(u2, u6, 0x31), _mm256_permute2f128_ps(u3, u7, 0x31)};
        for (int j = 0; j < 8; ++j)
            if (outs[j]) _mm256_storeu_ps(outs[j] + i, lane[j]);
    }
#else
    for (; i + 4 <= n; i += 4) {
        __m128 r0 = _mm_load_ps(rows + 4 * i), r1 = _mm_load_ps(rows + 4 * (i + 1));
        __m128 r2 = _mm_load_ps(rows + 4 * (i + 2)), r3 = _mm_load_ps(rows + 4 * (i + 3));
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        const __m128 lane[4] = {r0, r1, r2, r3};
        for (int j = 0; j < 4; ++j)
            if (outs[j]) _mm_storeu_ps(outs[j] + i, lane[j]);
    }
#endif
    for (; i < n; ++i)
        for (int j = 0; j < kPassLanes; ++j)
            if (outs[j]) outs[j][i] = rows[kPassLanes * i + j];
}
#endif

} // namespace

void VecBiquadStageEntry(YBiquad* section, YBiquadState* state, const double* in, double* out, int count) {
    if (count <= 0) return;
#if YKERNEL_BUILD_Sse2
    PairSteps(*section, *state, in, out, count);
#else
    // Whole groups through the matrix; a count that is no multiple of 4 ends
    // with clamped one-sample steps instead of reaching past the arrays.
    EnsureBlockMatrix(section);
    const int groups = count / 4;
    BlockGroups(*section, *state, in, out, groups);
    for (int i = 4 * groups; i < count; ++i) out[i] = SectionStep(*section, *state, in[i]);
#endif
}

void VecBiquadStage(YBiquad* section, YBiquadState* state, const float* in, float* out, int count) {
    if (count <= 0) return;
#if YKERNEL_BUILD_Sse2
    PairSteps(*section, *state, in, out, count);
#else
    int done = 0;
    if (count >= 8) {
        EnsureBlockMatrix(section);
        BlockGroups(*section, *state, in, out, count / 4);
        done = count & ~3;
    }
    for (int i = done; i < count; ++i) out[i] = float(SectionStep(*section, *state, in[i]));
#endif
}

#if !YKERNEL_BUILD_Avx512
int VecBiquadFloat(YBiquad* section, YBiquadState* state, const float* in, float* out, int count,
                   double amount) {
    if (count <= 0) return count;
    const YBiquad& s = *section;
    YBiquadState st = *state;
    for (int i = 0; i < count; ++i) {
        const double x = in[i];
        const double y = Clamp(Fma(s.b0, x, Fma(s.A1, st.y1, s.A2 * st.y2) + Fma(s.b1, st.x1, s.b2 * st.x2)));
        out[i] = float(y);
        // Close to tanh up to 2.65, continued as a shallow line. Both are
        // computed and one is picked: a branch on the level mispredicts on
        // noisy signals near the knee, which costs more than the polynomial.
        const double t = std::fabs(y);
        const double t2 = t * t;
        const double high = Fma(0.006991251452063807, t2, Fma(-0.07531478194505326, t, 0.3059115174837643));
        const double low = Fma(-0.5168815521901706, t, 0.04239076087833382);
        const double curve = Fma(0.9987566805102688, t, t2 * Fma(t2, high, low));
        const double line = Fma(0.016643047382363805, t, 0.9461024711289657);
        double saturated = t >= 2.65 ? line : curve;
        if (y < 0.0) saturated = -saturated;
        st.y2 = st.y1;
        st.y1 = Fma(amount, saturated - y, y);
        st.x2 = st.x1;
        st.x1 = x;
    }
    *state = st;
    return count;
}
#endif

double VecOnePoleStage(float* out, const float* in, int count, double gain, double feedback, double state) {
    if (count <= 0) return state;
    const double g = gain, p = feedback, pg = p * g, pp = p * p;
    double y = state;
    int i = 0;
#if !YKERNEL_BUILD_Sse2
    if (count >= 4) {
        const double ppg = pp * g, ppp = pp * p;
        const __m256d c0 = _mm256_set_pd(ppg * p, ppg, pg, g), c1 = _mm256_set_pd(ppg, pg, g, 0.0);
        const __m256d c2 = _mm256_set_pd(pg, g, 0.0, 0.0), c3 = _mm256_set_pd(g, 0.0, 0.0, 0.0);
        const __m256d cy = _mm256_set_pd(ppp * p, ppp, pp, p);
        __m256d last = _mm256_set1_pd(y);
        for (; i + 4 <= count; i += 4) {
            const __m256d x = Load4(in + i);
            __m256d v = _mm256_mul_pd(Lane<0>(x), c0);
            v = _mm256_fmadd_pd(Lane<1>(x), c1, v);
            v = _mm256_fmadd_pd(Lane<2>(x), c2, v);
            v = _mm256_fmadd_pd(Lane<3>(x), c3, v);
            v = _mm256_fmadd_pd(last, cy, v);
            Store4(out + i, v);
            last = Lane<3>(v);
        }
        y = _mm256_cvtsd_f64(last);
    }
#endif
    // Steps of two from the recursion unrolled by one step, then one.
    for (; i + 1 < count; i += 2) {
        const double x0 = in[i], x1 = in[i + 1];
        const double y0 = Fma(p, y, g * x0);
        const double y1 = Fma(pp, y, Fma(g, x1, pg * x0));
        out[i] = float(y0);
        out[i + 1] = float(y1);
        y = y1;
    }
    if (i < count) {
        y = Fma(g, in[i], p * y);
        out[i] = float(y);
    }
    return y;
}

void VecFourthOrderSection(YFourthOrderSection* merged, YFourthOrderState* state, double* data, int count) {
#if YKERNEL_BUILD_Sse2
    if (count <= 0) return;
    YFourthOrderState h = *state;
    for (int i = 0; i < count; ++i) data[i] = FourthOrderStep<false>(*merged, h, data[i]);
    *state = h;
#else
    // The audio thread never waits: while another thread rebuilds the matrix,
    // this call filters from the coefficients instead, clamped like the matrix.
    bool matrixReady = false;
    if (std::unique_lock<std::mutex> rebuild(merged->lock, std::try_to_lock); rebuild.owns_lock()) {
        if (merged->dirty || !merged->blockMatrix) ::VecFourthOrderBlockMatrix(merged);
        matrixReady = true;
    }
    if (count <= 0) return;
    YFourthOrderState h = *state;
    const int groups = matrixReady ? count / 4 : 0;
    FourthOrderGroups(*merged, h, data, groups);
    // A count that is no multiple of 4 ends with one-sample steps instead of
    // reaching past the array.
    for (int i = 4 * groups; i < count; ++i) data[i] = FourthOrderStep<true>(*merged, h, data[i]);
    *state = h;
#endif
}

void VecMergeBiquads(YFourthOrderSection* merged, const YBiquad* first, const YBiquad* second) {
    const YBiquad& a = *first;
    const YBiquad& b = *second;
    YFourthOrderSection& m = *merged;
    // The product of the numerators.
    m.b0 = a.b0 * b.b0;
    m.b1 = Fma(a.b0, b.b1, b.b0 * a.b1);
    m.b2 = Fma(a.b0, b.b2, Fma(b.b1, a.b1, b.b0 * a.b2));
    m.b3 = Fma(b.b2, a.b1, b.b1 * a.b2);
    m.b4 = b.b2 * a.b2;
    // The product of the denominators 1 - A1 z^-1 - A2 z^-2, as added feedback.
    m.A1 = b.A1 + a.A1;
    m.A2 = Fma(-b.A1, a.A1, b.A2 + a.A2);
    m.A3 = -Fma(b.A2, a.A1, b.A1 * a.A2);
    m.A4 = -(b.A2 * a.A2);
    m.dirty = 1;
}

#if !YKERNEL_BUILD_Avx512
// Columns y[n-2], y[n-1], then the feed-forward sums p0..p3 of the group.
void VecBiquadBlockMatrix(YBiquad* section) {
    section->dirty = 0;
    double* m = AlignedMatrix(section->matrixArea);
    section->blockMatrix = m;
    const double feedback[2] = {section->A1, section->A2};
    const double direct[6][4] = {{section->A2, 0, 0, 0}, {section->A1, section->A2, 0, 0},
                                 {1, 0, 0, 0},           {0, 1, 0, 0},
                                 {0, 0, 1, 0},           {0, 0, 0, 1}};
    for (int j = 0; j < 6; ++j) FillColumn(m + 4 * j, direct[j], feedback, 2);
}
#endif

// Columns x[n-1] .. x[n-4], the group's inputs x0 .. x3, then y[n-1] .. y[n-4].
void VecFourthOrderBlockMatrix(YFourthOrderSection* merged) {
    YFourthOrderSection& s = *merged;
    s.dirty = 0;
    double* m = AlignedMatrix(s.matrixArea);
    s.blockMatrix = m;
    const double b[5] = {s.b0, s.b1, s.b2, s.b3, s.b4};
    const double feedback[4] = {s.A1, s.A2, s.A3, s.A4};
    for (int j = 0; j < 12; ++j) {
        double direct[4] = {};
        for (int r = 0; r < 4; ++r) {
            if (j < 4) {
                const int lag = r + 1 + j; // x[n-1-j] in the equation of y[n+r]
                direct[r] = lag <= 4 ? b[lag] : 0.0;
            } else if (j < 8) {
                const int lag = r - (j - 4); // x[n+j-4]
                direct[r] = lag >= 0 ? b[lag] : 0.0;
            } else {
                const int lag = r + 1 + (j - 8); // y[n-1-(j-8)]
                direct[r] = lag <= 4 ? feedback[lag - 1] : 0.0;
            }
        }
        FillColumn(m + 4 * j, direct, feedback, 4);
    }
}

void VecIIRCascade(YBiquad* sections, YBiquadState* states, int sectionCount, const float* in, float* out,
                   int count, bool allowMerge) {
    Cascade(SectionArray{sections, states}, sectionCount, in, out, count, allowMerge);
}

void VecIIRCascadeMulti(YBiquad* const* sections, YBiquadState* const* states, int sectionCount,
                        const float* in, float* out, int count, bool allowMerge) {
    Cascade(SectionList{sections, states}, sectionCount, in, out, count, allowMerge);
}

void VecIIRCascadeMultiStereo(YBiquad* const* sections, YBiquadState* const* leftStates,
                              YBiquadState* const* rightStates, int sectionCount, const float* leftIn,
                              const float* rightIn, float* leftOut, float* rightOut, int count) {
    const SectionList left{sections, leftStates}, right{sections, rightStates};
#if !YKERNEL_BUILD_Sse2
    if (sectionCount > 0 && sectionCount <= 64 * kPairGroup) {
        if (count > 0)
            StereoCascade(sections, leftStates, rightStates, sectionCount, leftIn, rightIn, leftOut, rightOut,
                          count);
        return;
    }
#endif
    Cascade(left, sectionCount, leftIn, leftOut, count, false);
    Cascade(right, sectionCount, rightIn, rightOut, count, false);
}

bool VecIIRCascadeParallelStereo(const YBiquadStereoChain* chains, int chainCount, const float* leftIn,
                                 const float* rightIn, int count) {
#if YKERNEL_BUILD_Sse2
    (void)chains, (void)chainCount, (void)leftIn, (void)rightIn, (void)count;
    return false;
#else
    if (chainCount < 1 || chainCount > kParallelChains || count < 0) return false;
    int stageCount = 0;
    for (int c = 0; c < chainCount; ++c) {
        if (chains[c].sectionCount < 1 || chains[c].sectionCount > kParallelSections) return false;
        stageCount = chains[c].sectionCount > stageCount ? chains[c].sectionCount : stageCount;
    }
    if (count == 0) return true;
    const int lanes = 2 * chainCount;
    const int passes = (lanes + kPassLanes - 1) / kPassLanes;
    // Each pass's stages, lane by lane: a chain's sections end at the last
    // stage, pass-throughs before them; idle lanes pass zeros on.
    ParallelStage stages[kLaneCount / kPassLanes][kParallelSections];
    const auto section = [&](int lane, int k) -> int {
        if (lane >= lanes) return -1;
        const int own = k - (stageCount - chains[lane / 2].sectionCount);
        return own >= 0 ? own : -1;
    };
    // Every stage's values lane by lane first, then the registers: loading
    // each register right after its lanes were stored would wait on every store.
    alignas(64) double values[kLaneCount / kPassLanes][kParallelSections][9][kPassLanes];
    for (int p = 0; p < passes; ++p)
        for (int k = 0; k < stageCount; ++k)
            for (int j = 0; j < kPassLanes; ++j) {
                const int lane = p * kPassLanes + j;
                double entries[9] = {1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
                if (lane < lanes) {
                    const YBiquadStereoChain& chain = chains[lane / 2];
                    const int own = section(lane, k);
                    // A pass-through holds the input history of the chain's first section.
                    const YBiquadState& h =
                        *(lane % 2 ? chain.rightStates : chain.leftStates)[own < 0 ? 0 : own];
                    const YBiquad& c = *chain.sections[own < 0 ? 0 : own];
                    if (own < 0) {
                        entries[5] = entries[7] = h.x1;
                        entries[6] = entries[8] = h.x2;
                    } else {
                        const double e[9] = {c.b0, c.b1, c.b2, c.A1, c.A2, h.x1, h.x2, h.y1, h.y2};
                        for (int i = 0; i < 9; ++i) entries[i] = e[i];
                    }
                }
                for (int e = 0; e < 9; ++e) values[p][k][e][j] = entries[e];
            }
    // Finite coefficients and memories keep every value finite; others are
    // refused (v - v is 0 for finite v only, and NaN stays in a sum).
    Lanes nonFinite = ZeroLanes();
    for (int p = 0; p < passes; ++p)
        for (int k = 0; k < stageCount; ++k) {
            const auto v = values[p][k];
            stages[p][k] = ParallelStage{LoadLanes(v[0]), LoadLanes(v[1]), LoadLanes(v[2]),
                                         LoadLanes(v[3]), LoadLanes(v[4]), LoadLanes(v[5]),
                                         LoadLanes(v[6]), LoadLanes(v[7]), LoadLanes(v[8])};
            const ParallelStage& s = stages[p][k];
            for (const Lanes& lanes : {s.b0, s.b1, s.b2, s.A1, s.A2, s.x1, s.x2, s.y1, s.y2})
                nonFinite = Add(nonFinite, Sub(lanes, lanes));
        }
    if (!AllWithin(nonFinite, 0.0)) return false;
    alignas(64) double chunk[kParallelChunk * kPassLanes];
    alignas(64) float rows[kParallelChunk * kPassLanes];
    for (int done = 0; done < count; done += kParallelChunk) {
        const int n = count - done < kParallelChunk ? count - done : kParallelChunk;
        for (int p = 0; p < passes; ++p) {
            // Nothing is written back yet: past the limit, the clamped forms take the block.
            if (!AllWithin(ParallelPass(stages[p], stageCount, leftIn + done, rightIn + done, chunk, rows, n),
                           kOutputLimit))
                return false;
            float* outs[kPassLanes];
            for (int j = 0; j < kPassLanes; ++j) {
                const int lane = p * kPassLanes + j;
                const YBiquadStereoChain& chain = chains[lane < lanes ? lane / 2 : 0];
                outs[j] = lane < lanes ? (lane % 2 ? chain.rightOut : chain.leftOut) + done : nullptr;
            }
            RowsToOutputs(rows, outs, n);
        }
    }
    // Every chain's states, written after all were read.
    for (int p = 0; p < passes; ++p)
        for (int k = 0; k < stageCount; ++k) {
            alignas(64) double values[4][kPassLanes];
            StoreLanes(values[0], stages[p][k].x1);
            StoreLanes(values[1], stages[p][k].x2);
            StoreLanes(values[2], stages[p][k].y1);
            StoreLanes(values[3], stages[p][k].y2);
            for (int j = 0; j < kPassLanes; ++j) {
                const int lane = p * kPassLanes + j;
                const int own = section(lane, k);
                if (own < 0) continue;
                const YBiquadStereoChain& chain = chains[lane / 2];
                YBiquadState& state = lane % 2 ? *chain.rightStates[own] : *chain.leftStates[own];
                state = YBiquadState{values[2][j], values[0][j], values[3][j], values[1][j]};
            }
        }
    return true;
#endif
}

} // namespace YKernels::YKERNEL_BUILD
