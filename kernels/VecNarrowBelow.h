#pragma once

// The length below which the light kernels of the AVX2 build (those whose
// short arrays take little more time than the call) run in 128-bit vectors
// only. A function that writes a 256-bit register clears the upper halves
// before it returns (vzeroupper, so that the SSE code of its caller runs
// without penalty on every processor); on Zen that costs more than the
// 256-bit vectors gain on shorter arrays. Such a kernel runs them in itself
// and jumps to a function with its 256-bit loop for longer ones.
// Included only by kernel bodies.

namespace YKernels::YKERNEL_BUILD {

#if YKERNEL_BUILD_Avx2
constexpr int kNarrowBelow = 512;
#endif

} // namespace YKernels::YKERNEL_BUILD
