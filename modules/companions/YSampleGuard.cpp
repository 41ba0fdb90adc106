/*
 * Checks a block against the largest finite float first and rewrites samples only when that fails.
 */
#include "modules/companions/YSampleGuard.h"

#include <cmath>
#include <limits>

#include "kernels/VecFloatArray.h"

void ZeroNonFinite(float* x, int32_t n) noexcept {
    if (n <= 0 || VecAllAbsWithin(x, n, std::numeric_limits<float>::max())) return;
    for (int32_t i = 0; i < n; ++i)
        if (!std::isfinite(x[i])) x[i] = 0.0f;
}
