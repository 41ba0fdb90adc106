#include "dsp/kernels/VecCurve.h"

// The kernel pointers of the curve-segment kernels, each starting at its
// dispatcher. The linear array kernels have no AVX-512 build: their AVX2
// build, which only calls the scale-offset kernels, serves AVX-512 processors.

#define YVEC_CURVE_DEFINE_RAMP(name, Params)                                                                 \
    YKERNEL_DEFINE(name, void, YVEC_CURVE_RAMP_PARAMS(Params, float), (params, dst, start, step, count))     \
    YKERNEL_DEFINE(name##Double, void, YVEC_CURVE_RAMP_PARAMS(Params, double),                               \
                   (params, dst, start, step, count))
#define YVEC_CURVE_DEFINE_ARRAY(name, Params)                                                                \
    YKERNEL_DEFINE(name, void, YVEC_CURVE_ARRAY_PARAMS(Params, float), (params, dst, src, count))            \
    YKERNEL_DEFINE(name##Double, void, YVEC_CURVE_ARRAY_PARAMS(Params, double), (params, dst, src, count))
#define YVEC_CURVE_DEFINE_LINEAR_ARRAY(name, Params)                                                         \
    YKERNEL_DEFINE_CHOICE(name, void, YVEC_CURVE_ARRAY_PARAMS(Params, float), (params, dst, src, count),     \
                          &YKernels::Sse2::name, &YKernels::Avx2::name, &YKernels::Avx2::name)               \
    YKERNEL_DEFINE_CHOICE(name##Double, void, YVEC_CURVE_ARRAY_PARAMS(Params, double),                       \
                          (params, dst, src, count), &YKernels::Sse2::name##Double,                          \
                          &YKernels::Avx2::name##Double, &YKernels::Avx2::name##Double)

YVEC_CURVE_KERNELS(YVEC_CURVE_DEFINE_RAMP, YVEC_CURVE_DEFINE_ARRAY, YVEC_CURVE_DEFINE_LINEAR_ARRAY)
