// Dispatch of the AlphaBlend pixel kernels declared in VecPixelBlend.h: each
// level runs its own build.
#include "kernels/VecPixelBlend.h"

YVEC_PIXEL_BLEND_KERNELS(YKERNEL_DEFINE, YKERNEL_DEFINE_CHOICE)
