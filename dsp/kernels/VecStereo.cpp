// Dispatch of the stereo panorama, moving average, gain ramp, swap and
// modulation blend kernels declared in VecFloatArray.h.
#include "dsp/kernels/VecFloatArray.h"

// The builds that levels 8 and 9 run: each kernel's own, except that
// VecMultiplyAddB, which computes the same as VecMultiplyAdd, runs the AVX2 and
// AVX-512 builds of VecMultiplyAdd (its baseline build is its own).
namespace YKernels::StereoAvx2 {
using namespace YKernels::Avx2;
inline constexpr auto& VecMultiplyAddB = YKernels::Avx2::VecMultiplyAdd;
} // namespace YKernels::StereoAvx2

namespace YKernels::StereoAvx512 {
using namespace YKernels::Avx512;
inline constexpr auto& VecMultiplyAddB = YKernels::Avx512::VecMultiplyAdd;
} // namespace YKernels::StereoAvx512

#define YVEC_STEREO_DEFINE(name, R, params, args)                                                            \
    YKERNEL_DEFINE_CHOICE(name, R, params, args, &YKernels::Sse2::name, &YKernels::StereoAvx2::name,         \
                          &YKernels::StereoAvx512::name)

YVEC_STEREO_KERNELS(YVEC_STEREO_DEFINE)
