#include "plugin/core/YLatencyTracker.h"

void YLatencyTracker::CountDownArmed(int32_t samples, int32_t n) noexcept {
    samples -= n;
    if (samples < 0) {
        request.store(true);
        samples = -1;
    }
    countdown.store(samples, std::memory_order_relaxed);
}
