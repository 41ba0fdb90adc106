#include "dsp/kernels/VecResample.h"

// The process-wide pointers of the resampling kernels, each starting at its
// dispatcher. VecIndexRamp has only its SSE2 build, which every level runs.
YKERNEL_DEFINE_CHOICE(VecIndexRamp, int64_t,
                      (int64_t * positions, int count, int64_t start, int64_t step, int64_t limit,
                       int* validCount),
                      (positions, count, start, step, limit, validCount), &YKernels::Sse2::VecIndexRamp,
                      &YKernels::Sse2::VecIndexRamp, &YKernels::Sse2::VecIndexRamp)
YVEC_RESAMPLE_KERNELS(YKERNEL_DEFINE)
