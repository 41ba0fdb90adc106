#include "kernels/VecFloatArray.h"

// The process-wide pointers of the float array kernels up to VecFromMidSide,
// each starting at its dispatcher; every one runs the standard build choice.
YVEC_FLOAT_ARRAY_KERNELS(YKERNEL_DEFINE, YKERNEL_DEFINE_CHOICE)
