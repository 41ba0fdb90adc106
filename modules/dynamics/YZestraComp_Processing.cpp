#include "modules/dynamics/YZestraComp.h"

void YZestraComp::ProcessBasicPlugin(float* const*, float* const*, int32_t) {}

void YZestraComp::ProcessChunk(float* const*, float* const*, int32_t) {}
