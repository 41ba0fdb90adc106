#include "plugin/core/YMeterSignals.h"

#include <algorithm>
#include <cstring>

void YMeterSignals::Setup(int32_t channels, int32_t maxBlock) {
    capacity = std::max(maxBlock, int32_t(0));
    buffers.assign(size_t(std::max(channels, int32_t(0))), std::vector<float>(size_t(capacity), 0.0f));
    length = 0;
}

void YMeterSignals::Write(const float* const* arrays, int32_t n, int32_t channels, float fill) noexcept {
    if (n <= 0 || n > capacity) return;
    const int32_t count = std::min(channels, GetChannelCount());
    for (int32_t c = 0; c < count; ++c) {
        float* buffer = buffers[size_t(c)].data();
        const float* source = arrays ? arrays[c] : nullptr;
        if (source)
            std::memcpy(buffer, source, sizeof(float) * size_t(n));
        else
            std::fill(buffer, buffer + n, fill);
    }
    length = n;
}
