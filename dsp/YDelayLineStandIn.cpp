/*
 * Delays by swapping samples in a ring of length floats inside a possibly larger allocation;
 * position is the oldest sample. Write stores without reading but leaves the ring equivalent to
 * what Process would, so both can take turns on one stream. Until the first SetLength there is no
 * buffer and they do nothing.
 */
#include "dsp/YDelayLineStandIn.h"

#include <algorithm>
#include <bit>
#include <cstring>

bool YDelayLineStandIn::SetLength(int32_t samples) {
    samples = std::max(samples, int32_t(1));
    if (samples == length && buffer) return false;
    if (samples > capacity) {
        const int32_t newCapacity = int32_t(std::bit_ceil(uint32_t(samples)));
        buffer = std::make_unique<float[]>(size_t(newCapacity));
        capacity = newCapacity;
    }
    length = samples;
    position = 0;
    return true;
}

void YDelayLineStandIn::Clear() noexcept {
    if (buffer) std::memset(buffer.get(), 0, sizeof(float) * size_t(capacity));
    position = 0;
}

void YDelayLineStandIn::Process(const float* input, float* output, int32_t n) noexcept {
    if (!buffer || n <= 0) return;
    float* ring = buffer.get();
    while (n > 0) {
        const int32_t chunk = std::min(n, length - position);
        float* slot = ring + position;
        for (int32_t i = 0; i < chunk; ++i) {
            // Read before write, so that in place works.
            const float delayed = slot[i];
            slot[i] = input[i];
            output[i] = delayed;
        }
        input += chunk;
        output += chunk;
        n -= chunk;
        position += chunk;
        if (position == length) position = 0;
    }
}

void YDelayLineStandIn::Write(const float* input, int32_t n) noexcept {
    if (!buffer || n <= 0) return;
    if (n >= length) {
        // Only the last length samples can still come out of the line.
        std::memcpy(buffer.get(), input + (n - length), sizeof(float) * size_t(length));
        // Index 0 now holds the oldest sample kept.
        position = 0;
        return;
    }
    // With length 10, position 7 and 5 samples, 3 go to the end, 2 to the start, and position
    // becomes 2; without a wrap the second copy is empty.
    const int32_t first = std::min(n, length - position);
    std::memcpy(buffer.get() + position, input, sizeof(float) * size_t(first));
    std::memcpy(buffer.get(), input + first, sizeof(float) * size_t(n - first));
    position = (position + n) % length;
}
