/*
 * Collects a block's meter signals in one preallocated buffer per channel. Setup does the
 * allocation; Write and WriteEvery fill the buffers at the caller's position and record the end
 * and channel count of the last write, which WriteEvery in turn reads from its source.
 */
#include "plugin/core/YMeterSignals.h"

#include <algorithm>
#include <cstring>

void YMeterSignals::Setup(int32_t channels, int32_t maxBlock) {
    capacity = std::max(maxBlock, int32_t(0));
    buffers.assign(size_t(std::max(channels, int32_t(0))), std::vector<float>(size_t(capacity), 0.0f));
    length = 0;
    writtenChannels = 0;
}

void YMeterSignals::DetachReader() noexcept {
    // A plain decrement could take the count below 0. A failed exchange reloads count, so the test
    // against 0 is made again.
    int32_t count = readers.load(std::memory_order_relaxed);
    while (count > 0 && !readers.compare_exchange_weak(count, count - 1, std::memory_order_relaxed)) {
    }
}

void YMeterSignals::Write(int32_t position, const float* const* arrays, int32_t n, int32_t channels,
                          float fill) noexcept {
    // Written as capacity - position because position + n could overflow.
    if (n <= 0 || position < 0 || n > capacity - position) return;
    const int32_t count = std::max(std::min(channels, GetChannelCount()), int32_t(0));
    for (int32_t c = 0; c < count; ++c) {
        float* buffer = buffers[size_t(c)].data() + position;
        const float* source = arrays ? arrays[c] : nullptr;
        if (source)
            std::memcpy(buffer, source, sizeof(float) * size_t(n));
        else
            std::fill(buffer, buffer + n, fill);
    }
    length = position + n;
    writtenChannels = count;
}

void YMeterSignals::WriteEvery(int32_t position, const YMeterSignals& source, int32_t step) noexcept {
    step = std::max(step, int32_t(1));
    // With step 2 and 512 source samples, n is 256 and the indices 1, 3 up to 511 are taken; a
    // remainder shorter than step is dropped.
    const int32_t n = source.length / step;
    if (n <= 0 || position < 0 || n > capacity - position) return;
    const int32_t count = std::min(source.writtenChannels, GetChannelCount());
    for (int32_t c = 0; c < count; ++c) {
        const float* from = source.buffers[size_t(c)].data() + (step - 1);
        float* buffer = buffers[size_t(c)].data() + position;
        if (step == 1)
            std::memcpy(buffer, from, sizeof(float) * size_t(n));
        else
            for (int32_t i = 0; i < n; ++i) buffer[i] = from[size_t(i) * size_t(step)];
    }
    length = position + n;
    writtenChannels = count;
}
