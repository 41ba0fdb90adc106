#pragma once
#include <cstdint>

// Non-finite samples of x become 0, so that no later stage or state keeps
// them; one vector check when all are finite. Audio thread; never allocates.
void ZeroNonFinite(float* x, int32_t n) noexcept;
