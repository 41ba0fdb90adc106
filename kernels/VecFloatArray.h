#pragma once
#include "kernels/YKernelDispatch.h"

// The float array kernels: vectorised loops over arrays of single-precision
// samples for block processing, analysis and drawing. A count of zero or less
// touches nothing; arrays need no alignment; an output may be the very same
// array as an input unless a kernel says otherwise. The AVX2 and AVX-512
// builds fuse multiply-adds, so their results may differ in the last bits.
// Threads: any thread, most of them on the audio thread once per block; no
// kernel allocates, locks or throws.

// Kernels in pointer order, as X(name, result, parameters, arguments) (the
// list form of YKernelDispatch.h, with no C entries). These, up to
// VecFromMidSide, are dispatched in VecFloatArray.cpp.
#define YVEC_FLOAT_ARRAY_KERNELS(X, C)                                                                       \
    /* true as soon as |s[i]| >= t; NaN never passes */                                                      \
    X(VecAnyAbsAtLeast, bool, (const float* s, int n, float t), (s, n, t))                                   \
    /* true when every |s[i]| <= t; NaN never passes */                                                      \
    X(VecAllAbsWithin, bool, (const float* s, int n, float t), (s, n, t))                                    \
    /* flips the sign bit of every element */                                                                \
    X(VecNegate, void, (float* d, int n), (d, n))                                                            \
    /* d[i] = start + i x step; returns the value after the last */                                          \
    X(VecFillRamp, double, (float* d, int n, double start, double step), (d, n, start, step))                \
    X(VecFrac, void, (float* d, const float* s, int n), (d, s, n))                                           \
    X(VecSubtractFromScalar, void, (float* d, const float* s, int n, float c), (d, s, n, c))                 \
    X(VecClamp, void, (float* d, const float* s, int n, float lo, float hi), (d, s, n, lo, hi))              \
    /* n counts the interleaved values of s */                                                               \
    X(VecSplitPairs, void, (float* d1, float* d2, const float* s, int n), (d1, d2, s, n))                    \
    X(VecDecimate, void, (float* d, const float* s, int n, int stride), (d, s, n, stride))                   \
    X(VecDecimateAdd, void, (float* d, const float* s, int n, int stride), (d, s, n, stride))                \
    /* returns the gain after the last element */                                                            \
    X(VecMultiplyRamp, double, (float* d, const float* s, int n, double start, double step),                 \
      (d, s, n, start, step))                                                                                \
    X(VecMultiplyAdd, void, (float* d, const float* s, int n, float k), (d, s, n, k))                        \
    X(VecMultiplyAddRamp, void, (float* d, const float* s, int n, double start, double step),                \
      (d, s, n, start, step))                                                                                \
    X(VecAddThenScale, void, (float* d, const float* s, int n, float c, float k), (d, s, n, c, k))           \
    X(VecAddScaleClamp, void, (float* d, const float* s, int n, float c, float k, float lo, float hi),       \
      (d, s, n, c, k, lo, hi))                                                                               \
    X(VecScaleOffset, void, (float* d, const float* s, int n, float k, float c), (d, s, n, k, c))            \
    /* the two-output kernels need two different output arrays */                                            \
    X(VecScaleToTwo, void, (float* d1, float* d2, const float* s, int n, float k), (d1, d2, s, n, k))        \
    X(VecMultiplyAddToTwo, void, (float* d1, float* d2, const float* s, int n, float k), (d1, d2, s, n, k))  \
    X(VecMultiplyToTwo, void, (float* d1, float* d2, const float* a, const float* b, int n),                 \
      (d1, d2, a, b, n))                                                                                     \
    X(VecProductAddToTwo, void, (float* d1, float* d2, const float* a, const float* b, int n),               \
      (d1, d2, a, b, n))                                                                                     \
    X(VecMultiply3, void, (float* d, const float* a, const float* b, int n, float k), (d, a, b, n, k))       \
    X(VecMultiplyAdd3, void, (float* d, const float* a, const float* b, int n, float k), (d, a, b, n, k))    \
    X(VecMix2, void, (float* d, const float* a, const float* b, int n, float ka, float kb),                  \
      (d, a, b, n, ka, kb))                                                                                  \
    /* kd weighs the destination's old contents, ks the source */                                            \
    X(VecMix2InPlace, void, (float* d, const float* s, int n, float kd, float ks), (d, s, n, kd, ks))        \
    X(VecMix2ByArrays, void, (float* d, const float* s, int n, const float* wd, const float* ws),            \
      (d, s, n, wd, ws))                                                                                     \
    X(VecMix2Ramp, void,                                                                                     \
      (float* d, const float* a, const float* b, int n, double gaStart, double gaStep, double gbStart,       \
       double gbStep),                                                                                       \
      (d, a, b, n, gaStart, gaStep, gbStart, gbStep))                                                        \
    /* d[i] = (b[i] - a[i]) x w[i] + a[i]: a at w = 0, b at w = 1 */                                         \
    X(VecLerp, void, (float* d, const float* a, const float* b, int n, const float* w), (d, a, b, n, w))     \
    /* n counts complex (real, imaginary) pairs; d = a x conj(b) */                                          \
    X(VecMultiplyConjugate, void, (float* d, const float* a, const float* b, int n), (d, a, b, n))           \
    X(VecPow4, void, (float* d, const float* s, int n), (d, s, n))                                           \
    /* the correctly rounded square root; negative elements give NaN */                                      \
    X(VecSquareRoot, void, (float* d, const float* s, int n), (d, s, n))                                     \
    /* d may be any channel's array; no channels give zeros */                                               \
    X(VecSumSquaresChannels, void, (float* d, const float* const* ch, int channelCount, int n),              \
      (d, ch, channelCount, n))                                                                              \
    X(VecSumSquaresChannelsScaled, void,                                                                     \
      (float* d, const float* const* ch, int channelCount, int n, float scale),                              \
      (d, ch, channelCount, n, scale))                                                                       \
    X(VecAdd, void, (float* d, const float* s, int n), (d, s, n))                                            \
    /* a = left, b = right; d1 = mid, d2 = side */                                                           \
    X(VecToMidSideHalf, void, (float* d1, float* d2, const float* a, const float* b, int n),                 \
      (d1, d2, a, b, n))                                                                                     \
    X(VecFromMidSide, void, (float* d1, float* d2, const float* a, const float* b, int n), (d1, d2, a, b, n))

// The stereo panorama, moving average, gain ramp, swap and modulation blend
// kernels, dispatched in VecStereo.cpp. Gains may be null. VecMultiplyAddB,
// which computes the same as VecMultiplyAdd, runs the AVX2 and AVX-512 builds
// of VecMultiplyAdd (its baseline build is its own). VecMultiplyGeometricRamp
// is one scalar recursion, the same code in every build, so every processor
// runs its SSE2 build: where the builds' code lands alone made the AVX-512
// one slower than the AVX2 one, and the AVX2 one slower than the SSE2 one.
#define YVEC_STEREO_KERNELS(X, C)                                                                            \
    X(VecStereoMix, void,                                                                                    \
      (float* outL, float* outR, const float* inL, const float* inR, int count, float level, float pan,      \
       bool accumulate, const float* gains),                                                                 \
      (outL, outR, inL, inR, count, level, pan, accumulate, gains))                                          \
    X(VecStereoMixRamp, void,                                                                                \
      (float* outL, float* outR, const float* inL, const float* inR, int count, float levelStart,            \
       float levelStep, float panStart, float panStep, bool accumulate, const float* gains),                 \
      (outL, outR, inL, inR, count, levelStart, levelStep, panStart, panStep, accumulate, gains))            \
    X(VecStereoPanLaw, void,                                                                                 \
      (float* outL, float* outR, const float* inL, const float* inR, int count, float level, float pan,      \
       float law, bool accumulate, const float* gains),                                                      \
      (outL, outR, inL, inR, count, level, pan, law, accumulate, gains))                                     \
    X(VecStereoPanLawRamp, void,                                                                             \
      (float* outL, float* outR, const float* inL, const float* inR, int count, float levelStart,            \
       float levelStep, float panStart, float panStep, float lawStart, float lawStep, bool accumulate,       \
       const float* gains),                                                                                  \
      (outL, outR, inL, inR, count, levelStart, levelStep, panStart, panStep, lawStart, lawStep, accumulate, \
       gains))                                                                                               \
    X(VecStereoWidthPan, void,                                                                               \
      (float* outL, float* outR, const float* inL, const float* inR, int count, float level, float pan,      \
       float width, bool accumulate, const float* gains),                                                    \
      (outL, outR, inL, inR, count, level, pan, width, accumulate, gains))                                   \
    X(VecSwap, void, (float* a, float* b, int count), (a, b, count))                                         \
    /* dst and src must be two different arrays */                                                           \
    X(VecMovingAverage, void, (float* dst, const float* src, int count, int window, bool clamp),             \
      (dst, src, count, window, clamp))                                                                      \
    C(VecMultiplyGeometricRamp, void, (float* dst, const float* src, int count, double ratio),               \
      (dst, src, count, ratio), Sse2::VecMultiplyGeometricRamp, Sse2::VecMultiplyGeometricRamp,              \
      Sse2::VecMultiplyGeometricRamp)                                                                        \
    X(VecAddProduct, void, (float* x, int count, float a, float b), (x, count, a, b))                        \
    X(VecSubtractProduct, void, (float* x, int count, float a, float b), (x, count, a, b))                   \
    X(VecSoftMax, void, (float* x, int count, float c, float k), (x, count, c, k))                           \
    X(VecSoftMin, void, (float* x, int count, float c, float k), (x, count, c, k))                           \
    X(VecScaleAroundOne, void, (float* x, const float* y, int count, float k), (x, y, count, k))             \
    C(VecMultiplyAddB, void, (float* x, const float* y, int count, float k), (x, y, count, k),               \
      Sse2::VecMultiplyAddB, Avx2::VecMultiplyAdd, Avx512::VecMultiplyAdd)                                   \
    X(VecSubtractScaled, void, (float* x, const float* y, int count, float k), (x, y, count, k))             \
    X(VecBlendMax, void, (float* x, const float* y, int count, float k), (x, y, count, k))                   \
    X(VecBlendMin, void, (float* x, const float* y, int count, float k), (x, y, count, k))

// Every kernel here has all three builds of its own.
#define YVEC_FLOAT_ARRAY_DECLARE(name, R, params, args, ...)                                                 \
    YKERNEL_DECLARE(name, R, params)                                                                         \
    YKERNEL_DECLARE_BUILDS(name, R, params)

YVEC_FLOAT_ARRAY_KERNELS(YVEC_FLOAT_ARRAY_DECLARE, YVEC_FLOAT_ARRAY_DECLARE)
YVEC_STEREO_KERNELS(YVEC_FLOAT_ARRAY_DECLARE, YVEC_FLOAT_ARRAY_DECLARE)
