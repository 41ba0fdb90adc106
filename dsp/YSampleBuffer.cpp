/*
 * Manages one owned block of floats, where count is the part in use and never exceeds capacity.
 * Resize grows through SetCapacity, and moving hands the block over and leaves the source empty.
 */
#include "dsp/YSampleBuffer.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/YArray.h"

YSampleBuffer::YSampleBuffer(YSampleBuffer&& other) noexcept
    : data(other.data), count(other.count), capacity(other.capacity) {
    other.data = nullptr;
    other.count = other.capacity = 0;
}

YSampleBuffer& YSampleBuffer::operator=(YSampleBuffer&& other) noexcept {
    // Without this test, a self-move would free the block it is about to keep.
    if (this != &other) {
        Free();
        data = other.data;
        count = other.count;
        capacity = other.capacity;
        other.data = nullptr;
        other.count = other.capacity = 0;
    }
    return *this;
}

void YSampleBuffer::SetCapacity(int32_t n) {
    n = std::max(n, int32_t(0));
    if (n == capacity) return;
    if (n == 0) {
        Free();
        return;
    }
    // The old block must outlive this allocation, because the kept values are copied from it.
    auto* block = static_cast<float*>(YArrayMemory::Allocate(sizeof(float) * size_t(n), true));
    count = std::min(count, n);
    if (count > 0) std::memcpy(block, data, sizeof(float) * size_t(count));
    if (data) YArrayMemory::Free(data, true);
    data = block;
    capacity = n;
}

void YSampleBuffer::Resize(int32_t n) {
    n = std::max(n, int32_t(0));
    if (n > capacity) SetCapacity(int32_t(std::bit_ceil(uint32_t(n))));
    // Clears places a smaller count had given up, too: going from 100 to 50 and back to 100 zeroes
    // the last 50.
    if (n > count) std::memset(data + count, 0, sizeof(float) * size_t(n - count));
    count = n;
}

void YSampleBuffer::Zero() noexcept {
    if (count > 0) std::memset(data, 0, sizeof(float) * size_t(count));
}

void YSampleBuffer::Free() noexcept {
    if (data) YArrayMemory::Free(data, true);
    data = nullptr;
    count = capacity = 0;
}
