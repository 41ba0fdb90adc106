/*
 * Resizes a sample buffer, reallocating just when the capacity rule asks for it and zeroing
 * whatever becomes newly visible.
 */
#include "dsp/YFloatArray.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/YArray.h"

YFloatArray::~YFloatArray() {
    Free();
}

int32_t YFloatArray::CapacityFor(int32_t count) noexcept {
    if (count < 3) return std::max(count, int32_t(0));
    // A count of 3 gives 4 and 1000 gives 1024.
    return int32_t(std::bit_ceil(uint32_t(count)));
}

void YFloatArray::SetCountZeroed(int32_t newCount, bool shrink) {
    newCount = std::max(newCount, int32_t(0));
    const int32_t wanted = CapacityFor(newCount);
    if (newCount > capacity || (shrink && wanted != capacity)) {
        float* block =
            wanted > 0
                ? static_cast<float*>(YArrayMemory::Allocate(std::size_t(wanted) * sizeof(float), true))
                : nullptr;
        // The old samples must be copied before their block is freed.
        const int32_t kept = std::min(count, newCount);
        if (kept > 0) std::memcpy(block, data, std::size_t(kept) * sizeof(float));
        YArrayMemory::Free(data, true);
        data = block;
        capacity = wanted;
    }
    // Needed without a new block too: going from 8 to 4 and back to 8 would otherwise bring back
    // old samples 4 to 7.
    if (newCount > count) std::memset(data + count, 0, std::size_t(newCount - count) * sizeof(float));
    count = newCount;
}

void YFloatArray::Zero() noexcept {
    if (count > 0) std::memset(data, 0, std::size_t(count) * sizeof(float));
}

void YFloatArray::Free() noexcept {
    YArrayMemory::Free(data, true);
    data = nullptr;
    count = 0;
    capacity = 0;
}
