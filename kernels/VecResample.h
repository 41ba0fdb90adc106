#pragma once
#include "kernels/YKernelDispatch.h"

#include <cstdint>

// Kernels that read a sample source at a fractional rate and tilt a spectrum.
//
// A read position is a signed 64-bit 32.32 fixed-point number: the high 32
// bits are the sample index k (signed), the low 32 bits the fraction f as an
// unsigned number (f = low / 2^32). The source is read with a 4-point
// Catmull-Rom cubic, which needs source[k - 1] to source[k + 2] around every
// position.
//
// Padding the caller owns: VecResampleRead reads one sample before source[0]
// (for positions below 1) and two samples after source[sourceLength - 1]. A
// player whose channel buffer holds N samples therefore passes the buffer
// start plus one as source and N - 3 as sourceLength, keeping one padding
// sample at the front (usually zero, or the sample before a loop start) and
// two at the end. Positions must start at or after source[0] and never fall:
// start >= 0 and step >= 0 (checked by an assert in debug builds), so that no
// read goes before the padding.
//
// Threads: any; the kernels keep no state and take no lock.

// Samples the caller keeps readable before source[0] and after
// source[sourceLength - 1].
constexpr int kResamplePaddingBefore = 1;
constexpr int kResamplePaddingAfter = 2;

// What VecReadAtPositions reads from. base[k] is source[k - 1]; consecutive
// allows loading a run of neighbourhoods at once when the positions advance
// by exactly one sample, as a constant-step ramp does.
struct YResampleReader {
    const float* base;
    uint8_t consecutive;
};

// Kernels in pointer order, in the list form of YKernelDispatch.h.
#define YVEC_RESAMPLE_KERNELS(X, C)                                                                          \
    /* Writes positions[i] = start + i * step from i = 0 while the position after the one written stays */   \
    /* at or below limit (signed), so a written position counts only when its successor lies within the */   \
    /* limit. Stores into *validCount the number of positions that count (count itself when it never */      \
    /* stops, and for count <= 0) and returns the position after the last one written. Its one build, */     \
    /* SSE2, serves every level. */                                                                          \
    C(VecIndexRamp, int64_t,                                                                                 \
      (int64_t * positions, int count, int64_t start, int64_t step, int64_t limit, int* validCount),         \
      (positions, count, start, step, limit, validCount), Sse2::VecIndexRamp, Sse2::VecIndexRamp,            \
      Sse2::VecIndexRamp)                                                                                    \
    /* out[i] = source interpolated at start + i * step (in samples, kept in 32.32 fixed point); outputs */  \
    /* whose successor position would pass sourceLength are 0. See the padding above; out must not */        \
    /* overlap source. Works in chunks of 1024 positions on the stack and never allocates. */                \
    X(VecResampleRead, void,                                                                                 \
      (float* out, int count, const float* source, int sourceLength, double start, double step),             \
      (out, count, source, sourceLength, start, step))                                                       \
    /* out[i] = in[i] * 10^(slope * log2(max(r, 1)) / 20) with r = i * rate / (40 * count), the frequency */ \
    /* of bin i divided by 20 Hz: a tilt of slope dB per octave above 20 Hz. out may be in. */               \
    X(VecDecibelToGain, void, (float* out, const float* in, int count, double slope, double rate),           \
      (out, in, count, slope, rate))

#define YVEC_RESAMPLE_DECLARE(name, R, params, args)                                                         \
    YKERNEL_DECLARE(name, R, params)                                                                         \
    YKERNEL_DECLARE_BUILDS(name, R, params)
#define YVEC_RESAMPLE_DECLARE_CHOICE(name, R, params, args, ...) YKERNEL_DECLARE(name, R, params)
YVEC_RESAMPLE_KERNELS(YVEC_RESAMPLE_DECLARE, YVEC_RESAMPLE_DECLARE_CHOICE)
#undef YVEC_RESAMPLE_DECLARE
#undef YVEC_RESAMPLE_DECLARE_CHOICE

namespace YKernels::Sse2 {
int64_t VecIndexRamp(int64_t* positions, int count, int64_t start, int64_t step, int64_t limit,
                     int* validCount);
}

// Routines without a pointer of their own: each build of VecResampleRead and
// VecDecibelToGain calls the one of its own build directly.

// out[i] = the source interpolated at positions[i], for count positions.
YKERNEL_DECLARE_BUILDS(VecReadAtPositions, void,
                       (const YResampleReader* reader, float* out, const int64_t* positions, int count))
// dst[i] = src[i] * exp(*exponent * log(max(w[i], 1))); dst may be src.
YKERNEL_DECLARE_BUILDS(VecPowScaleChunk, void,
                       (const float* exponent, float* dst, const float* src, const float* w, int count))
