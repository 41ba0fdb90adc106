#include "kernels/VecLogExp.h"

// The process-wide pointers of the logarithm and exponential kernels, each
// starting at its dispatcher, with every level running its own build.
YVEC_LOG_EXP_KERNELS(YKERNEL_DEFINE, YKERNEL_DEFINE_CHOICE)
