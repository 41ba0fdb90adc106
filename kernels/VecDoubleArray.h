#pragma once
#include "kernels/YKernelDispatch.h"

// The double array kernels: element-wise ramps, clamps, affine maps and powers
// over arrays of doubles for the value mapping of parameters, the curve
// kernels, the XY pad and multiparameters, and the pair kernels with which the
// OpenGL drawer turns polyline segments into unit normals. A count of zero or
// less touches nothing; arrays need no alignment; dst may be the very same
// array as src. The AVX2 and AVX-512 builds fuse the multiply-adds of the
// ramp, the affine map and the squared length, so their results may differ
// from the SSE2 build in the last bits.
// Threads: any; no kernel keeps state, allocates, locks or throws.

// Kernels in pointer order, as X(name, result, parameters, arguments) (the
// list form of YKernelDispatch.h, with no C entries).
#define YVEC_DOUBLE_ARRAY_KERNELS(X, C)                                                                      \
    /* dst[i] = start + i * step; returns the value after the last (start for count <= 0) */                 \
    X(VecFillRampDouble, double, (double* dst, int count, double start, double step),                        \
      (dst, count, start, step))                                                                             \
    /* hi applies first, so lo > hi gives lo everywhere; NaN gives hi in the SSE2 build, NaN otherwise */    \
    X(VecClampDouble, void, (double* dst, const double* src, int count, double lo, double hi),               \
      (dst, src, count, lo, hi))                                                                             \
    /* (src[i] + add) * scale */                                                                             \
    X(VecAddThenScaleDouble, void, (double* dst, const double* src, int count, double add, double scale),    \
      (dst, src, count, add, scale))                                                                         \
    /* src[i] * scale + offset */                                                                            \
    X(VecScaleOffsetDouble, void, (double* dst, const double* src, int count, double scale, double offset),  \
      (dst, src, count, scale, offset))                                                                      \
    /* each (x, y) pair times 1 / sqrt(max(x^2 + y^2, 1e-10)): pairs shorter than 1e-5 grow by 1e5 */        \
    /* instead of reaching unit length; returns 2 * pairCount */                                             \
    X(VecNormalizePairsDouble, int, (double* dst, const double* src, int pairCount), (dst, src, pairCount))  \
    /* each (x, y) pair becomes (-y, x), a quarter turn, by flipping y's sign bit (so +0 becomes -0 and */   \
    /* NaN payloads survive); returns 2 * pairCount. Also known as VecQuarterTurnPairsDouble. */             \
    X(VecToggleSignOffset64, int, (double* dst, const double* src, int pairCount), (dst, src, pairCount))    \
    /* (x * x) * x */                                                                                        \
    X(VecCubeDouble, void, (double* dst, const double* src, int count), (dst, src, count))                   \
    /* (x * x) * (x * x) */                                                                                  \
    X(VecPow4Double, void, (double* dst, const double* src, int count), (dst, src, count))

#define YVEC_DOUBLE_ARRAY_DECLARE(name, R, params, args, ...)                                                \
    YKERNEL_DECLARE(name, R, params)                                                                         \
    YKERNEL_DECLARE_BUILDS(name, R, params)
YVEC_DOUBLE_ARRAY_KERNELS(YVEC_DOUBLE_ARRAY_DECLARE, YVEC_DOUBLE_ARRAY_DECLARE)
#undef YVEC_DOUBLE_ARRAY_DECLARE
