#include "kernels/VecLevelRatio.h"

// The process-wide pointers of the level-ratio kernels, each starting at its
// dispatcher; every one runs the standard build choice.
YVEC_LEVEL_RATIO_KERNELS(YKERNEL_DEFINE, YKERNEL_DEFINE_CHOICE)
