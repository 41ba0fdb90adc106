#include "kernels/VecCurve.h"

// The kernel pointers of the curve-segment kernels, each starting at its
// dispatcher, with the build choices their list gives. The linear array
// kernels' AVX2 build only calls the scale-offset kernels, so it serves
// AVX-512 processors too.

#define YVEC_CURVE_DEFINE_RAMP(name, Params)                                                                 \
    YKERNEL_DEFINE(name, void, YVEC_CURVE_RAMP_PARAMS(Params, float), (params, dst, start, step, count))     \
    YKERNEL_DEFINE(name##Double, void, YVEC_CURVE_RAMP_PARAMS(Params, double),                               \
                   (params, dst, start, step, count))
#define YVEC_CURVE_DEFINE_ARRAY(name, Params)                                                                \
    YKERNEL_DEFINE(name, void, YVEC_CURVE_ARRAY_PARAMS(Params, float), (params, dst, src, count))            \
    YKERNEL_DEFINE(name##Double, void, YVEC_CURVE_ARRAY_PARAMS(Params, double), (params, dst, src, count))
#define YVEC_CURVE_DEFINE_LINEAR_ARRAY(name, Params, baseline, avx2, avx512)                                 \
    YKERNEL_DEFINE_CHOICE(name, void, YVEC_CURVE_ARRAY_PARAMS(Params, float), (params, dst, src, count),     \
                          baseline::name, avx2::name, avx512::name)                                          \
    YKERNEL_DEFINE_CHOICE(name##Double, void, YVEC_CURVE_ARRAY_PARAMS(Params, double),                       \
                          (params, dst, src, count), baseline::name##Double, avx2::name##Double,             \
                          avx512::name##Double)

YVEC_CURVE_KERNELS(YVEC_CURVE_DEFINE_RAMP, YVEC_CURVE_DEFINE_ARRAY, YVEC_CURVE_DEFINE_LINEAR_ARRAY)
