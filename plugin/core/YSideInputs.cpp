/*
 * Keeps one float buffer per channel and, in held, how many leading samples of each are filled.
 * Size allocates and zeroes; after it, Prepare silences just the samples past that mark, and Take
 * overwrites from the start and raises the mark, so neither allocates.
 */
#include "plugin/core/YSideInputs.h"

#include <algorithm>
#include <cstring>

void YSideInputs::Size(int32_t channels, int32_t samples) {
    channels = std::max(channels, int32_t(0));
    capacity = channels > 0 ? std::max(samples, int32_t(1)) : 0;
    buffers.resize(size_t(channels));
    pointers.resize(size_t(channels));
    held.assign(size_t(channels), 0);
    for (size_t c = 0; c < buffers.size(); ++c) {
        buffers[c].assign(size_t(capacity), 0.0f);
        pointers[c] = buffers[c].data();
    }
}

void YSideInputs::Prepare(int32_t n) noexcept {
    const int32_t target = std::min(n, capacity);
    for (size_t c = 0; c < pointers.size(); ++c) {
        if (held[c] >= target) continue;
        // With 64 samples held, n of 256 and a capacity of 128, samples 64 to 127 are cleared and
        // held becomes 128.
        std::memset(pointers[c] + held[c], 0, sizeof(float) * size_t(target - held[c]));
        held[c] = target;
    }
}

bool YSideInputs::Take(const float* const* sources, int32_t n, int32_t channelCount) noexcept {
    if (n <= 0) return true;
    const int32_t count = std::min(channelCount, GetChannelCount());
    for (int32_t c = 0; c < count; ++c) {
        if (capacity < n) return false;
        float* target = pointers[size_t(c)];
        const float* source = sources ? sources[c] : nullptr;
        if (!source)
            std::memset(target, 0, sizeof(float) * size_t(n));
        else if (source != target)
            std::memcpy(target, source, sizeof(float) * size_t(n));
        held[size_t(c)] = std::max(held[size_t(c)], n);
    }
    return true;
}
