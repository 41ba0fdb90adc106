#include "dsp/YPeakHoldBuffer.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "core/YArray.h"

void YPeakHoldBuffer::SetLength(int32_t samples, bool reset) {
    const int32_t n = std::max(samples, int32_t(1));
    if (n == length && entries) {
        if (!reset) return;
        Clear();
        return;
    }
    if (n <= entryCapacity) {
        // Within the block held: no allocation.
        length = n;
        Clear();
        return;
    }
    // A power of two: Hold wraps the deque with a mask.
    const int32_t capacity = int32_t(std::bit_ceil(uint32_t(n)));
    auto* block = static_cast<Entry*>(YArrayMemory::Allocate(sizeof(Entry) * size_t(capacity), true));
    if (entries) YArrayMemory::Free(entries, true);
    entries = block;
    entryCapacity = capacity;
    length = n;
    Clear();
}

bool YPeakHoldBuffer::FitsInPlace(int32_t samples) const noexcept {
    const int32_t n = std::max(samples, int32_t(1));
    return (n == length && entries) || n <= entryCapacity;
}

void YPeakHoldBuffer::Clear() noexcept {
    writePosition = 0;
    dequeCount = entries ? 1 : 0;
    dequeHead = 0;
    // The window starts as zeros: their largest, in slot 0, stands for all.
    if (entries) entries[0] = Entry{0.0f, 0};
    lastValue = kClearedValue;
}

void YPeakHoldBuffer::Free() noexcept {
    if (entries) YArrayMemory::Free(entries, true);
    entries = nullptr;
    entryCapacity = 0;
    length = 0;
    writePosition = 0;
    dequeCount = dequeHead = 0;
}

void YPeakHoldBuffer::Hold(float* block, int32_t n) noexcept {
    if (n < 1 || !entries || length > entryCapacity) return;
    // The deque's capacity is a power of two (SetLength), so a mask wraps its
    // positions: a division per sample would sit on the loop's critical path.
    const int32_t mask = entryCapacity - 1;
    Entry* const deque = entries;
    int32_t head = dequeHead, count = dequeCount, write = writePosition;
    float last = lastValue;
    for (int32_t i = 0; i < n; ++i) {
        const float s = block[i];
        const int32_t j = write;
        if (++write == length) write = 0;
        if (s < last) {
            last = s;
        } else {
            // Every entry at the back that is not larger leaves: s outlives it.
            if (count > 0) --count;
            while (count > 0 && deque[(head + count - 1) & mask].value <= s) --count;
            last = s;
        }
        // The front's sample has left the window when its slot comes round again.
        if (count > 0 && deque[head].slot == j) {
            head = (head + 1) & mask;
            --count;
        }
        deque[(head + count) & mask] = Entry{s, j};
        ++count;
        block[i] = deque[head].value;
    }
    dequeHead = head;
    dequeCount = count;
    writePosition = write;
    lastValue = last;
    if (!std::isfinite(last)) Clear();
}
