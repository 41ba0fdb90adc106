#include "kernels/VecResample.h"

// The process-wide pointers of the resampling kernels, each starting at its
// dispatcher, with the build choices their list gives.
YVEC_RESAMPLE_KERNELS(YKERNEL_DEFINE, YKERNEL_DEFINE_CHOICE)
