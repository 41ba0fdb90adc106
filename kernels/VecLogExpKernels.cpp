// Bodies of the logarithm and exponential kernels, compiled once per
// processor build. Callers reach them through the kernel pointers of
// kernels/VecLogExp.h.
// Threads: any; the kernels keep no state.
#include "kernels/VecLogExp.h"
#include "kernels/VecMathInline.h"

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
// then e^r in float (|r| <= 0.35, Taylor series through r^7) and 2^n placed
// in the exponent field: within about one float rounding of e^y. A vector
// with a lane outside -87.3..88.7 (or NaN) goes to the C library.
void VecExpToFloat(float* dst, const double* src, int count) {
    int i = 0;
#if defined(YKERNEL_BUILD_Avx512) || defined(YKERNEL_BUILD_Avx2)
    using VD = VecD<kDoubleLanes>;
    using VF = VecF<kDoubleLanes>;
    using VI = typename VecInfo<VF>::Int32;
    for (; count - i >= kDoubleLanes; i += kDoubleLanes) {
        const VD y = Load<VD>(src + i);
        if (AnyLane(!(y > -87.3 && y < 88.7))) {
            for (int k = 0; k < kDoubleLanes; ++k) dst[i + k] = float(std::exp(src[i + k]));
            continue;
        }
        const VD n = RoundIntegral<_MM_FROUND_TO_NEAREST_INT>(y * 1.4426950408889634);
        VD rd = Fma(n, -0.693145751953125, y);
        rd = Fma(n, -1.42860682030941723212e-6, rd);
        const VF r = Convert<VF>(rd);
        const VF r2 = r * r;
        const VF c01 = r + 1.0f;
        const VF c23 = Fma(r, 1.0f / 6.0f, 0.5f);
        const VF c45 = Fma(r, 1.0f / 120.0f, 1.0f / 24.0f);
        const VF c67 = Fma(r, 1.0f / 5040.0f, 1.0f / 720.0f);
        const VF e = Fma(r2, Fma(r2, Fma(r2, c67, c45), c23), c01);
        const VI powerBits = (TruncToInt32(n) + 127) << 23;
        Store(dst + i, e * (VF)powerBits);
    }
#endif
    for (; i < count; ++i) dst[i] = float(std::exp(src[i]));
}

} // namespace YKernels::YKERNEL_BUILD
