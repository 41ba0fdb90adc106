#include "dsp/YLatencyDelay.h"

#include <algorithm>
#include <cstring>

bool YLatencyDelay::SetLength(int32_t samples) {
    if (samples == length) return false;
    requestedLength = samples;
    length = std::max(samples, int32_t(1));
    buffer.SetCapacity(length);
    buffer.Resize(length);
    position = 0;
    return true;
}

void YLatencyDelay::Clear() noexcept {
    buffer.Zero();
    position = 0;
}

void YLatencyDelay::Process(const float* input, float* output, int32_t n) noexcept {
    if (n <= 0) return;
    if (length < 1) {
        if (input != output) std::memmove(output, input, sizeof(float) * size_t(n));
        return;
    }
    float* ring = buffer.Data();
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

void YLatencyDelay::Write(const float* input, int32_t n) noexcept {
    if (n <= 0 || length < 1) return;
    float* ring = buffer.Data();
    if (n >= length) {
        // Only the last length samples can still come out of the line.
        std::memcpy(ring, input + (n - length), sizeof(float) * size_t(length));
        position = 0;
        return;
    }
    const int32_t first = std::min(n, length - position);
    std::memcpy(ring + position, input, sizeof(float) * size_t(first));
    std::memcpy(ring, input + first, sizeof(float) * size_t(n - first));
    position = (position + n) % length;
}
