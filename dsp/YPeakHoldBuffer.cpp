#include "dsp/YPeakHoldBuffer.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "core/YArray.h"

void YPeakHoldBuffer::SetLength(int32_t samples, bool reset) {
    const int32_t n = std::max(samples, int32_t(1));
    if (n == length && indices) {
        if (!reset) return;
        writePosition = 0;
        Clear();
        return;
    }
    if (n <= indexCapacity && n <= ring.Capacity()) {
        // Within the blocks held: no allocation.
        ring.Resize(n);
        length = n;
        Clear();
        return;
    }
    const int32_t capacity = n < 3 ? n : int32_t(std::bit_ceil(uint32_t(n)));
    auto* block = static_cast<int32_t*>(YArrayMemory::Allocate(sizeof(int32_t) * size_t(capacity), true));
    if (indices) YArrayMemory::Free(indices, true);
    indices = block;
    indexCapacity = capacity;
    ring.SetCapacity(capacity);
    ring.Resize(n);
    length = n;
    writePosition = 0;
    Clear();
}

bool YPeakHoldBuffer::FitsInPlace(int32_t samples) const noexcept {
    const int32_t n = std::max(samples, int32_t(1));
    return (n == length && indices) || (n <= indexCapacity && n <= ring.Capacity());
}

void YPeakHoldBuffer::Clear() noexcept {
    ring.Zero();
    writePosition = 0;
    dequeCount = indices ? 1 : 0;
    dequeHead = 0;
    if (indices) indices[0] = 0;
    lastValue = kClearedValue;
}

void YPeakHoldBuffer::Free() noexcept {
    ring.Free();
    if (indices) YArrayMemory::Free(indices, true);
    indices = nullptr;
    indexCapacity = 0;
    length = 0;
    writePosition = 0;
    dequeCount = dequeHead = 0;
}

void YPeakHoldBuffer::FreeValues() noexcept {
    ring.Free();
}

void YPeakHoldBuffer::Hold(float* block, int32_t n) noexcept {
    if (n < 1 || !indices || ring.Count() < length) return;
    float* values = ring.Data();
    const int32_t capacity = indexCapacity;
    int32_t head = dequeHead, count = dequeCount, write = writePosition;
    float last = lastValue;
    // head < capacity and count <= capacity: one subtraction wraps, with no division per sample.
    const auto wrap = [capacity](int32_t at) { return at >= capacity ? at - capacity : at; };
    for (int32_t i = 0; i < n; ++i) {
        const float s = block[i];
        const int32_t j = write;
        values[j] = s;
        if (++write == length) write = 0;
        if (s < last) {
            last = s;
        } else {
            // Every entry at the back that is not larger leaves: s outlives it.
            if (count > 0) --count;
            while (count > 0 && values[indices[wrap(head + count - 1)]] <= s) --count;
            last = s;
        }
        // The front's value has left the window when its slot was just written.
        if (count > 0 && indices[head] == j) {
            if (++head == capacity) head = 0;
            --count;
        }
        indices[wrap(head + count)] = j;
        ++count;
        block[i] = values[indices[head]];
    }
    dequeHead = head;
    dequeCount = count;
    writePosition = write;
    lastValue = last;
    if (!std::isfinite(last)) Clear();
}
