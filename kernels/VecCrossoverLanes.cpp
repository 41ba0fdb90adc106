#include "kernels/VecCrossoverLanes.h"

// The process-wide pointers of the crossover lane kernels.
YVEC_CROSSOVER_LANES_KERNELS(YKERNEL_DEFINE)
