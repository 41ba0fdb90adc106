// Bodies of the resampling read and the spectral tilt, compiled once per
// processor build (the namespace YKernels::YKERNEL_BUILD names the build),
// and of the read-position ramp, which only the SSE2 build holds. Callers
// reach them through the kernel pointers of kernels/VecResample.h.
// Threads: any; the kernels keep no state and take no lock.
#include "kernels/VecMathInline.h"
#include "kernels/VecResample.h"
#include "platform/Ipp.h"

#include <bit>
#include <cassert>
#include <cstdint>
#include <math.h>

namespace YKernels::YKERNEL_BUILD {

namespace {

// The Catmull-Rom cubic between s1 and s2 at fraction f (half = f / 2), from
// the four samples s0 to s3 around it.
template <typename V> inline V CatmullRom(V s0, V s1, V s2, V s3, V f, V half) {
    const V slope = Splat<V>(0.5f) * (s2 - s0);
    const V curve = (s0 + Splat<V>(2.0f) * s2) - Splat<V>(0.5f) * (Splat<V>(5.0f) * s1 + s3);
    const V cubic = Splat<V>(3.0f) * (s1 - s2) + (s3 - s0);
    return s1 + f * (slope + f * (curve + half * cubic));
}

constexpr float kTwoTo31 = 2147483648.0f;
constexpr float kTwoToMinus32 = 1.0f / 4294967296.0f;

// The sample index of a position.
inline int32_t IndexOf(int64_t position) {
    return int32_t(position >> 32);
}

// The fraction of the low word, made exactly as the vector form makes it:
// the low 31 bits converted, 2^31 added when the top bit is set.
inline float FractionTimes2To32(int64_t position) {
    const uint32_t low = uint32_t(position);
    float f = float(int32_t(low & 0x7FFFFFFFu));
    if (low & 0x80000000u) f += kTwoTo31;
    return f;
}

inline float ReadOne(const float* base, int64_t position) {
    const float* s = base + IndexOf(position);
    const float f = FractionTimes2To32(position);
    return CatmullRom(s[0], s[1], s[2], s[3], f * kTwoToMinus32, f * (0.5f * kTwoToMinus32));
}

// N outputs from N positions. A run of neighbourhoods is loaded at once when
// the indices advance by exactly one per position.
template <int N>
inline void ReadGroup(const float* base, bool consecutive, float* out, const int64_t* positions) {
    using F = VecF<N>;
    using I = typename VecInfo<F>::Int;
    // The low words of four positions at a time, picked within 128-bit
    // registers: the compiler's own picking for eight crosses the halves of
    // a 256-bit register, which costs several times as much where 256-bit
    // operations are split in two.
    // The halves are joined in registers: two 16-byte stores read back as one
    // 32-byte vector would miss store forwarding, which costs more than the
    // whole group where 256-bit operations are not split.
    __m128 words[N / 4];
    for (int k = 0; k < N; k += 4) {
        __m128 a, b;
        __builtin_memcpy(&a, positions + k, sizeof a);
        __builtin_memcpy(&b, positions + k + 2, sizeof b);
        words[k / 4] = _mm_shuffle_ps(a, b, 0x88);
    }
    I low;
#if YKERNEL_BUILD_Avx2 || YKERNEL_BUILD_Avx512
    if constexpr (N == 8)
        low = std::bit_cast<I>(_mm256_set_m128(words[1], words[0]));
    else
#endif
        low = std::bit_cast<I>(words[0]);
    F f = __builtin_convertvector(low & 0x7FFFFFFF, F);
    f += low < 0 ? Splat<F>(kTwoTo31) : Splat<F>(0.0f);
    const F half = f * (0.5f * kTwoToMinus32);
    f *= kTwoToMinus32;

    const int32_t first = IndexOf(positions[0]);
    F s0, s1, s2, s3;
    if (consecutive && int64_t(IndexOf(positions[N - 1])) == int64_t(first) + (N - 1)) {
        s0 = Load<F>(base + first);
        s1 = Load<F>(base + first + 1);
        s2 = Load<F>(base + first + 2);
        s3 = Load<F>(base + first + 3);
    } else {
        for (int j = 0; j < N; ++j) {
            const float* s = base + IndexOf(positions[j]);
            s0[j] = s[0];
            s1[j] = s[1];
            s2[j] = s[2];
            s3[j] = s[3];
        }
    }
    Store(out, CatmullRom(s0, s1, s2, s3, f, half));
}

// A position in samples as 32.32 fixed point, truncated toward zero;
// saturated where it does not fit, so that a wild argument cannot overflow.
inline int64_t ToFixed(double samples) {
    const double fixed = samples * 4294967296.0;
    if (fixed >= 9223372036854775808.0) return INT64_MAX;
    if (!(fixed > -9223372036854775808.0)) return INT64_MIN;
    return int64_t(fixed);
}

constexpr int kStackPositions = 1024;
constexpr int kGainChunk = 1024;

#if YKERNEL_BUILD_Avx2 || YKERNEL_BUILD_Avx512
// N elements of VecPowScaleChunk.
template <int N> inline void PowScaleGroup(float exponent, float* dst, const float* src, const float* w) {
    using F = VecF<N>;
    F base = Load<F>(w);
    base = base > Splat<F>(1.0f) ? base : Splat<F>(1.0f);
    const F gain = VecExp(exponent * VecLog(base));
    Store(dst, Load<F>(src) * gain);
}
#endif

} // namespace

#if YKERNEL_BUILD_Sse2
int64_t VecIndexRamp(int64_t* positions, int count, int64_t start, int64_t step, int64_t limit,
                     int* validCount) {
    // Positions move one way, so a block counts whole when the successors
    // of its first and last positions stay within the limit without
    // overflowing; such blocks are written without a test per position.
    constexpr int block = 64;
    int64_t position = start;
    int i = 0;
    int64_t span, first, last;
    while (count - i >= block && !__builtin_mul_overflow(step, int64_t(block), &span) &&
           !__builtin_add_overflow(position, step, &first) && first <= limit &&
           !__builtin_add_overflow(position, span, &last) && last <= limit) {
        for (int j = 0; j < block; ++j, position += step) positions[i + j] = position;
        i += block;
    }
    int valid = count;
    for (; i < count; ++i) {
        positions[i] = position;
        // An overflowing step passes every limit.
        const bool overflow = __builtin_add_overflow(position, step, &position);
        if (overflow || position > limit) {
            valid = i;
            break;
        }
    }
    *validCount = valid;
    return position;
}
#endif

void VecReadAtPositions(const YResampleReader* reader, float* out, const int64_t* positions, int count) {
    const float* base = reader->base;
    const bool consecutive = reader->consecutive != 0;
    int i = 0;
#if YKERNEL_BUILD_Avx2 || YKERNEL_BUILD_Avx512
    for (; i + 8 <= count; i += 8) ReadGroup<8>(base, consecutive, out + i, positions + i);
#endif
    for (; i + 4 <= count; i += 4) ReadGroup<4>(base, consecutive, out + i, positions + i);
    for (; i < count; ++i) out[i] = ReadOne(base, positions[i]);
}

void VecResampleRead(float* out, int count, const float* source, int sourceLength, double start,
                     double step) {
    if (count <= 0) return;
    // Positions are made and read in chunks on the stack, so the audio thread
    // never allocates; a position's validity depends only on itself and the
    // step, so the chunks give the same output as one pass.
    alignas(32) int64_t positions[kStackPositions];

    const int64_t fixedStep = ToFixed(step);
    const int64_t limit = ToFixed(double(sourceLength));
    int64_t position = ToFixed(start);
    // Only the caller's kResamplePaddingBefore sample precedes source[0]:
    // positions must start inside the source and never fall.
    assert(position >= 0 && fixedStep >= 0);
    const YResampleReader reader{source - 1, 1}; // base[k] is source[k - 1], padding included
    for (int done = 0; done < count;) {
        const int length = count - done < kStackPositions ? count - done : kStackPositions;
        int valid = 0;
        position = ::VecIndexRamp(positions, length, position, fixedStep, limit, &valid);
        // A position exactly at the limit (only a step of 0 keeps one there)
        // would read a third sample past it.
        while (valid > 0 && positions[valid - 1] >= limit) --valid;
        VecReadAtPositions(&reader, out + done, positions, valid);
        if (valid < length) {
            ippsZero_32f(out + done + valid, count - done - valid);
            return;
        }
        done += length;
    }
}

void VecPowScaleChunk(const float* exponent, float* dst, const float* src, const float* w, int count) {
    const float e = *exponent;
    int i = 0;
#if YKERNEL_BUILD_Avx512
    for (; i + 16 <= count; i += 16) PowScaleGroup<16>(e, dst + i, src + i, w + i);
#endif
#if YKERNEL_BUILD_Avx2 || YKERNEL_BUILD_Avx512
    for (; i + 8 <= count; i += 8) PowScaleGroup<8>(e, dst + i, src + i, w + i);
    for (; i + 4 <= count; i += 4) PowScaleGroup<4>(e, dst + i, src + i, w + i);
#endif
    for (; i < count; ++i) {
        const float base = w[i] > 1.0f ? w[i] : 1.0f;
        dst[i] = src[i] * expf(e * logf(base));
    }
}

void VecDecibelToGain(float* out, const float* in, int count, double slope, double rate) {
    if (count <= 0) return;
    const float exponent = float(slope * 0.16609640474436813); // log2(10) / 20
    // Bin i lies at i * rate / (2 * count) Hz; w is that over 20 Hz.
    const double binToW = rate * (1.0 / (40.0 * count));
    alignas(64) float w[kGainChunk];
    for (int offset = 0; offset < count; offset += kGainChunk) {
        const int length = count - offset < kGainChunk ? count - offset : kGainChunk;
        for (int j = 0; j < length; ++j) w[j] = float(binToW * double(offset + j));
        VecPowScaleChunk(&exponent, out + offset, in + offset, w, length);
    }
}

} // namespace YKernels::YKERNEL_BUILD
