#include "modules/companions/YSaturatorMeters.h"

#include <algorithm>

void YSaturatorMeters::Prepare(int32_t channels, int32_t limit, double sampleRate) {
    blockLimit = limit;
    if (channels != windowCount) {
        windowCount = channels;
        inputWindows = windowCount ? std::make_unique<YRMSWindow[]>(size_t(windowCount)) : nullptr;
        outputWindows = windowCount ? std::make_unique<YRMSWindow[]>(size_t(windowCount)) : nullptr;
    }
    const double length = 0.1 * sampleRate;
    for (int32_t c = 0; c < windowCount; ++c)
        for (YRMSWindow* window : {&inputWindows[size_t(c)], &outputWindows[size_t(c)]}) {
            window->SetLength(length);
            window->Reset();
        }
    reduction.assign(size_t(windowCount) * size_t(blockLimit), 0.0f);
    reductionPointers.assign(size_t(windowCount), nullptr);
    for (int32_t c = 0; c < windowCount; ++c)
        reductionPointers[size_t(c)] = reduction.data() + size_t(c) * size_t(blockLimit);
}

void YSaturatorMeters::Restart() noexcept {
    for (int32_t c = 0; c < windowCount; ++c) {
        inputWindows[size_t(c)].Reset();
        outputWindows[size_t(c)].Reset();
    }
}

void YSaturatorMeters::Limit(int32_t channels, int32_t n, float limit) noexcept {
    for (int32_t c = 0; c < channels; ++c) {
        float* r = reductionPointers[size_t(c)];
        for (int32_t i = 0; i < n; ++i) r[i] = std::min(r[i], limit);
    }
}
