#pragma once
#include "kernels/YKernelDispatch.h"

// The level-ratio kernels: the steps of a gain-reduction signal made from two
// moving means of magnitudes (dsp/YMeanLevelRatio.h). A count of zero or less
// touches nothing; arrays need no alignment. The running-sum kernel adds its
// differences in vector groups, so its sums differ between builds (and from
// a sample-by-sample sum) in the last bits of the double.
// Threads: any, usually the audio thread; no kernel allocates, locks or throws.

// Kernels in pointer order, as X(name, result, parameters, arguments) (the
// list form of YKernelDispatch.h, with no C entries).
#define YVEC_LEVEL_RATIO_KERNELS(X, C)                                                                       \
    /* d[i] = |s[i]| x k; d may be s */                                                                      \
    X(VecMagnitudeScale, void, (float* d, const float* s, int n, float k), (d, s, n, k))                     \
    /* moves the ring slots [0, n) to the entering values x, replacing each x by the running sum (which   */ \
    /* starts at sum) after it, rounded to float; returns the sum in full. ring and x may not overlap     */ \
    X(VecMovingSumStep, double, (float* ring, float* x, int n, double sum), (ring, x, n, sum))               \
    /* d[i] = min(max(b[i], lo) / max(a[i], lo), 1) for lo > 0; a NaN in a or b stays NaN; d may be a or b   \
     */                                                                                                      \
    X(VecFlooredRatio, void, (float* d, const float* a, const float* b, int n, float lo), (d, a, b, n, lo))

#define YVEC_LEVEL_RATIO_DECLARE(name, R, params, args)                                                      \
    YKERNEL_DECLARE(name, R, params)                                                                         \
    YKERNEL_DECLARE_BUILDS(name, R, params)

YVEC_LEVEL_RATIO_KERNELS(YVEC_LEVEL_RATIO_DECLARE, YVEC_LEVEL_RATIO_DECLARE)

#undef YVEC_LEVEL_RATIO_DECLARE
