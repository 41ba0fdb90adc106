#include "kernels/VecTextRun.h"

// The process-wide pointers of the text run kernels, each starting at its
// dispatcher, with every level running its own build.
YVEC_TEXT_RUN_KERNELS(YKERNEL_DEFINE, YKERNEL_DEFINE_CHOICE)
