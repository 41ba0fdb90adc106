// Dispatch of the stereo panorama, moving average, gain ramp, swap and
// modulation blend kernels declared in VecFloatArray.h, with the build choices
// their list gives.
#include "kernels/VecFloatArray.h"

YVEC_STEREO_KERNELS(YKERNEL_DEFINE, YKERNEL_DEFINE_CHOICE)
