#include "plugin/core/YLatencyTracker.h"

void YLatencyTracker::CountDown(int32_t n) noexcept {
    int32_t samples = countdown.load(std::memory_order_relaxed);
    if (samples < 0) return;
    samples -= n;
    if (samples < 0) {
        request.store(true);
        samples = -1;
    }
    countdown.store(samples, std::memory_order_relaxed);
}
