#pragma once
#include "kernels/YKernelDispatch.h"

// The waveform kernels: read a single-cycle wave table along a block of
// phases, optionally bending the phase, windowing or reshaping the value by a
// shape type 1 to 29, and three table oscillators on a 32-bit phase
// accumulator. The generator editor's waveform view draws through them
// (GenerateWaveform); no audio path calls them.
//
// Wave table: 8192 floats T[0..8191] of one period with guard entries T[-1],
// T[8192] and T[8193] around them, filled by the table's owner (periodic:
// T[-1] = T[8191], T[8192] = T[0], T[8193] = T[1]). A kernel takes the
// address of the pointer to T[0], reads the pointer once per call and never
// writes the table. Phases are fractions of one period; a read wraps any
// phase into the table (1.0 reads T[0], 1.25 reads like 0.25, -0.25 like
// 0.75 with a fraction that extends the interval backwards). A phase whose
// position 8192 * phase is not below 2^31 in magnitude reads T[0] (NaN gives
// NaN). Every access stays within T[-1] .. T[8193].
//
// Shape kernels: sample i uses the shape parameter y[i >> (shift & 31)], so
// y holds ((count - 1) >> shift) + 1 values; shift 0 gives each sample its
// own, shift 30 one value for the call. cubic selects the Catmull-Rom read
// for every read of the call, else the linear read. A count of 0 or less
// writes nothing. out may be the very array x except for types 5, 6, 7, 9,
// 10 and 18, which read x again after writing out; no partial overlap, and y
// never overlaps out.
//
// Oscillators: a double phase a becomes the accumulator
// trunc(frac(a) * 4294967295) modulo 2^32 (frac(a) = a - trunc(a), so a
// negative fraction wraps to its complement and a negative increment runs
// backwards; NaN and infinities count as 0). Index c >> 19, fraction
// (c & 0x7FFFF) * 2^-19. They return the phase after the last sample, the
// next call's start for a seamless continuation.
//
// The builds (SSE2 blocks of 4; AVX2 8 then 4; AVX-512 16, 8 then 4; then
// single samples) agree within rounding: groups divide by a refined
// reciprocal estimate and the wide builds take sine, cosine, exp, log and
// power from VecMathInline.h, where single samples and the SSE2 build call
// the C library (windows in double precision).
// Threads: any; the kernels keep no state, allocate nothing and take no lock.

#define YWAVE_READ_PARAMS (const float* const* table, float* out, const float* x, int count)
#define YWAVE_READ_ARGS (table, out, x, count)
#define YWAVE_OSCILLATOR_PARAMS                                                                              \
    (const float* const* table, float* out, double start, double increment, int count)
#define YWAVE_OSCILLATOR_ARGS (table, out, start, increment, count)
#define YWAVE_SHAPE_PARAMS                                                                                   \
    (const float* const* table, float* out, const float* x, const float* y, int shift, int count, bool cubic)
#define YWAVE_SHAPE_ARGS (table, out, x, y, shift, count, cubic)
#define YWAVE_SHAPE(X, n) X(WaveShapeType##n, void, YWAVE_SHAPE_PARAMS, YWAVE_SHAPE_ARGS)

// The kernels in pointer order, as X(name, R, params, args) entries of
// YKernelDispatch.h (no entry of this family chooses another build).
#define YVEC_WAVEFORM_KERNELS(X, C)                                                                          \
    X(WaveShapeType0, void, YWAVE_READ_PARAMS, YWAVE_READ_ARGS)                                              \
    X(WaveShapeType0Table, void, YWAVE_READ_PARAMS, YWAVE_READ_ARGS)                                         \
    X(OscillatorPhaseRamp, double, (float* out, double start, double increment, int count),                  \
      (out, start, increment, count))                                                                        \
    X(OscillatorTableLinear, double, YWAVE_OSCILLATOR_PARAMS, YWAVE_OSCILLATOR_ARGS)                         \
    X(OscillatorTableCubic, double, YWAVE_OSCILLATOR_PARAMS, YWAVE_OSCILLATOR_ARGS)                          \
    YWAVE_SHAPE(X, 1)                                                                                        \
    YWAVE_SHAPE(X, 2)                                                                                        \
    YWAVE_SHAPE(X, 3) YWAVE_SHAPE(X, 4) YWAVE_SHAPE(X, 5) YWAVE_SHAPE(X, 6) YWAVE_SHAPE(X, 7)                \
        YWAVE_SHAPE(X, 8) YWAVE_SHAPE(X, 9) YWAVE_SHAPE(X, 10) YWAVE_SHAPE(X, 11) YWAVE_SHAPE(X, 12)         \
            YWAVE_SHAPE(X, 13) YWAVE_SHAPE(X, 14) YWAVE_SHAPE(X, 15) YWAVE_SHAPE(X, 16) YWAVE_SHAPE(X, 17)   \
                YWAVE_SHAPE(X, 18) YWAVE_SHAPE(X, 19) YWAVE_SHAPE(X, 20) YWAVE_SHAPE(X, 21)                  \
                    YWAVE_SHAPE(X, 22) YWAVE_SHAPE(X, 23) YWAVE_SHAPE(X, 24) YWAVE_SHAPE(X, 25)              \
                        YWAVE_SHAPE(X, 26) YWAVE_SHAPE(X, 27) YWAVE_SHAPE(X, 28) YWAVE_SHAPE(X, 29)

#define YWAVE_DECLARE(name, R, params, args)                                                                 \
    YKERNEL_DECLARE(name, R, params)                                                                         \
    YKERNEL_DECLARE_BUILDS(name, R, params)
YVEC_WAVEFORM_KERNELS(YWAVE_DECLARE, YWAVE_DECLARE)
#undef YWAVE_DECLARE

// Number of shape types; types 0 .. kWaveShapeTypes - 1 exist.
constexpr int kWaveShapeTypes = 30;

// Runs the kernel of shape type `type`: type 0 is WaveShapeType0Table when
// cubic is set, else WaveShapeType0 (y and shift unused); types 1 to 29 their
// kernels; any other type writes nothing.
// Threads: any.
void SelectWaveShapeKernel(const float* const* table, int type, float* out, const float* x, const float* y,
                           int shift, int count, bool cubic);

// Draws count samples of the wave along the phases start + i * increment
// through shape type `type` and returns the phase after the last sample.
// Type 0 runs a table oscillator; the others write the phases with
// OscillatorPhaseRamp and the shape parameters y0 + i * dy limited to 0..1,
// or, when |dy| < 1e-10 (NaN included) or count is 1, the single value y0
// as it is (shift 30).
// Threads: the UI thread of the view that draws; allocates its scratch.
double GenerateWaveform(const float* const* table, int type, float* out, double start, double increment,
                        double y0, double dy, int count, bool cubic);
