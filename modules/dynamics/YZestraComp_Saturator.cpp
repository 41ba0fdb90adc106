#include "modules/dynamics/YZestraComp.h"

void YZestraComp::ProcessSaturator(int32_t, float* const*, int32_t) {}
