/*
 * Sizes one silent buffer per tap channel, or drops them all when passing is off.
 */
#include "plugin/core/YTapSignal.h"

#include <algorithm>

void YTapSignal::Size(int32_t capacity) {
    const int32_t count = IsPassed() ? channelCount : 0;
    buffers.resize(size_t(count));
    for (std::vector<float>& buffer : buffers) buffer.assign(size_t(std::max(capacity, int32_t(0))), 0.0f);
}
