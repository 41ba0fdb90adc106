#pragma once
#include "kernels/YKernelDispatch.h"

// Whole-array logarithm and exponential for the level detectors, which take
// the logarithm of a chunk of levels before their sequential envelope step
// and exponentiate the log-domain outputs after it. The baseline build calls
// the C library per element (logf, and exp rounded to float); the AVX2 and
// AVX-512 builds use the vector approximations of VecMathInline.h, within
// about one float rounding of those: a zero or subnormal sum gives -inf; exponents outside
// -87.3..88.7 are left to the C library. A count of zero or
// less writes nothing; dst may be src where the element types agree.
// Threads: any, usually the audio thread; no state, no allocation, no lock.

// Kernels in pointer order, in the list form of YKernelDispatch.h.
#define YVEC_LOG_EXP_KERNELS(X, C)                                                                           \
    /* dst[i] = ln(src[i] + offset), the sum taken in float */                                               \
    X(VecLogOfSum, void, (float* dst, const float* src, int count, float offset), (dst, src, count, offset)) \
    /* dst[i] = e^src[i] */                                                                                  \
    X(VecExpToFloat, void, (float* dst, const double* src, int count), (dst, src, count))

#define YVEC_LOG_EXP_DECLARE(name, R, params, args)                                                          \
    YKERNEL_DECLARE(name, R, params)                                                                         \
    YKERNEL_DECLARE_BUILDS(name, R, params)

YVEC_LOG_EXP_KERNELS(YVEC_LOG_EXP_DECLARE, YVEC_LOG_EXP_DECLARE)

#undef YVEC_LOG_EXP_DECLARE
