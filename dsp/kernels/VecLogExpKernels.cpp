// Bodies of the logarithm and exponential kernels, compiled once per
// processor build. Callers reach them through the kernel pointers of
// dsp/kernels/VecLogExp.h.
// Threads: any; the kernels keep no state.
#include "dsp/kernels/VecLogExp.h"
#include "dsp/kernels/VecMathInline.h"

#include <cmath>

namespace YKernels::YKERNEL_BUILD {

namespace {

// Lanes per vector: floats of the logarithm, doubles of the exponential.
#if defined(YKERNEL_BUILD_Avx512)
constexpr int kFloatLanes = 16;
constexpr int kDoubleLanes = 8;
#elif defined(YKERNEL_BUILD_Avx2)
constexpr int kFloatLanes = 8;
constexpr int kDoubleLanes = 4;
#endif

} // namespace

void VecLogOfSum(float* dst, const float* src, int count, float offset) {
    int i = 0;
#if defined(YKERNEL_BUILD_Avx512) || defined(YKERNEL_BUILD_Avx2)
    using VF = VecF<kFloatLanes>;
    const VF add = Splat<VF>(offset);
    for (; count - i >= kFloatLanes; i += kFloatLanes) Store(dst + i, VecLog(Load<VF>(src + i) + add));
#endif
    for (; i < count; ++i) dst[i] = std::log(src[i] + offset);
}

// The reduction y = n ln 2 + r in double, so that r keeps its accuracy,
// then e^r in float and 2^n placed in the exponent field: within about one
// float rounding of e^y. Below -87.3 the result is 0, above 88.7 +inf.
void VecExpToFloat(float* dst, const double* src, int count) {
    int i = 0;
#if defined(YKERNEL_BUILD_Avx512) || defined(YKERNEL_BUILD_Avx2)
    using VD = VecD<kDoubleLanes>;
    using VF = VecF<kDoubleLanes>;
    using VI = typename VecInfo<VF>::Int32;
    for (; count - i >= kDoubleLanes; i += kDoubleLanes) {
        const VD y = Load<VD>(src + i);
        const auto low = y<-87.3, high = y> 88.7;
        const VD z = low | high ? VD{} : y;
        const VD n = RoundIntegral<_MM_FROUND_TO_NEAREST_INT>(z * 1.4426950408889634);
        VD r = Fma(n, -0.693145751953125, z);
        r = Fma(n, -1.42860682030941723212e-6, r);
        const VI powerBits = (TruncToInt32(n) + 127) << 23;
        VF e = VecExp(Convert<VF>(r)) * (VF)powerBits;
        e = Convert<VI>(low) != 0 ? VF{} : e;
        e = Convert<VI>(high) != 0 ? Splat<VF>(__builtin_inff()) : e;
        e = Convert<VI>(y != y) != 0 ? Convert<VF>(y) : e;
        Store(dst + i, e);
    }
#endif
    for (; i < count; ++i) dst[i] = float(std::exp(src[i]));
}

} // namespace YKernels::YKERNEL_BUILD
