#include "kernels/VecDoubleArray.h"

// The process-wide pointers of the double array kernels, each starting at its
// dispatcher; every one runs the standard build choice.
YVEC_DOUBLE_ARRAY_KERNELS(YKERNEL_DEFINE, YKERNEL_DEFINE_CHOICE)
