/*
 * Passes sample blocks from one writer to one reader through three slots, whose indices the two
 * sides trade by atomic exchange.
 */
#include "plugin/core/YDisplaySamples.h"

#include <algorithm>

void YDisplaySamples::Setup(int32_t channels, int32_t samples) {
    channelCount = std::max(channels, 0);
    capacity = channelCount > 0 ? std::max(samples, 0) : 0;
    storage.assign(size_t(3) * size_t(channelCount) * size_t(capacity), 0.0f);
    counts = {};
    // The three indices must differ, and the middle one starts without kFresh, so TakeLatest
    // returns false until the first Publish.
    back = 1;
    front = 0;
    middle.store(2, std::memory_order_release);
}

float* YDisplaySamples::Slot(int32_t slot, int32_t c) noexcept {
    if (c < 0 || c >= channelCount) return nullptr;
    // With 2 channels of 512 samples, channel 1 of slot 2 starts at (2 * 2 + 1) * 512 = 2560.
    return storage.data() + (size_t(slot) * size_t(channelCount) + size_t(c)) * size_t(capacity);
}

float* YDisplaySamples::WriteChannel(int32_t c) noexcept {
    return Slot(back, c);
}

void YDisplaySamples::Publish(int32_t count) noexcept {
    counts[back] = std::clamp(count, 0, capacity);
    // Release: the samples and the count reach the reader with the slot.
    back = uint8_t(middle.exchange(uint8_t(back | kFresh), std::memory_order_acq_rel) & kSlotMask);
}

bool YDisplaySamples::TakeLatest() noexcept {
    // A relaxed look is enough, since the exchange below does the acquiring and picks up any block
    // published in between.
    if (!(middle.load(std::memory_order_relaxed) & kFresh)) return false;
    front = uint8_t(middle.exchange(front, std::memory_order_acq_rel) & kSlotMask);
    return true;
}

const float* YDisplaySamples::ReadChannel(int32_t c) const noexcept {
    return const_cast<YDisplaySamples*>(this)->Slot(front, c);
}
