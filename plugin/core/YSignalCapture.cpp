/*
 * Collects audio per slot between feeds and hands it to the spectrum analyzers and tuners
 * registered under the same slot number. Capture appends blocks on the audio thread;
 * YAnalyzerHolder::FeedAnalyzers then passes on each slot's whole stretch and resets its count.
 * Rebuild swaps the buffers under the buffer lock that both of these try, so a rebuild costs
 * dropped audio and not a wait. The holder's on state drives the reader count, and through it
 * whether the buffers exist. FeedAnalyzers takes the buffer lock first and the holder's lock
 * inside it.
 */
#include "plugin/core/YSignalCapture.h"

#include <algorithm>
#include <cstring>
#include <utility>

// --- YSignalCapture ---

void YSignalCapture::Prepare(int32_t newChannelCount, int32_t newCapacity) {
    sizeChannels = std::max(newChannelCount, int32_t(0));
    sizeSamples = std::max(newCapacity, int32_t(0));
    Rebuild(sizeChannels, sizeSamples);
}

void YSignalCapture::SetSize(int32_t newChannelCount, int32_t newCapacity) {
    sizeChannels = std::max(newChannelCount, int32_t(0));
    sizeSamples = std::max(newCapacity, int32_t(0));
    if (readers > 0)
        Rebuild(sizeChannels, sizeSamples);
    else
        Rebuild(0, 0);
}

void YSignalCapture::AddReader() {
    // Counted after Rebuild, so a throw there leaves the count at 0 and the next reader tries
    // again.
    if (readers == 0) Rebuild(sizeChannels, sizeSamples);
    ++readers;
}

void YSignalCapture::RemoveReader() {
    if (readers > 0 && --readers == 0) Rebuild(0, 0);
}

void YSignalCapture::Rebuild(int32_t channels, int32_t samples) {
    Channels made[kSlotCount];
    for (Channels& slot : made) {
        slot.SetCapacity(channels);
        for (int32_t c = 0; c < channels; c++) {
            YAlignedVector<float>& buffer = slot.Add();
            buffer.SetCapacity(samples);
            for (int32_t i = 0; i < samples; i++) buffer.Add(0.0f);
        }
    }
    // Declared after made, so it is destroyed first: the lock is free again by the time made's
    // destructor releases the old buffers. The allocations are all above, where a throw leaves the
    // slots as they were.
    YScopedLock hold(bufferLock, true, 1);
    for (int32_t i = 0; i < kSlotCount; i++) {
        std::swap(slots[i].channels, made[i]);
        slots[i].sampleCount = 0;
    }
    channelCount = channels;
    capacity = samples;
}

void YSignalCapture::Capture(int32_t slot, const float* const* channels, int32_t count, int32_t n) noexcept {
    if (slot < 0 || slot >= kSlotCount || channels == nullptr || n <= 0) return;
    if (!bufferLock.Acquire(false, 1)) return;
    Slot& target = slots[slot];
    // With a capacity of 512, 384 samples in the slot and n of 256, room is 128: the first 128
    // samples go in and the rest are dropped. Without buffers capacity is 0, so nothing is taken.
    const int32_t room = capacity - target.sampleCount;
    const int32_t taken = std::min(n, room);
    if (taken > 0) {
        const int32_t used = std::min(count, channelCount);
        // Walks every prepared channel, not just those supplied: sampleCount is shared by the
        // whole slot, so a channel left unwritten would pass stale samples off as new ones.
        for (int32_t c = 0; c < channelCount; c++) {
            float* into = target.channels[c].Data() + target.sampleCount;
            if (c < used && channels[c] != nullptr)
                std::memcpy(into, channels[c], size_t(taken) * sizeof(float));
            else
                std::memset(into, 0, size_t(taken) * sizeof(float));
        }
        target.sampleCount += taken;
    }
    bufferLock.Release(1);
}

int32_t YSignalCapture::GetChannelPointers(int32_t slot, const float** pointers,
                                           int32_t limit) const noexcept {
    const int32_t count = std::min(channelCount, limit);
    for (int32_t c = 0; c < count; c++) pointers[c] = slots[slot].channels[c].Data();
    return std::max(count, int32_t(0));
}

// --- YTunerAnalysis ---

void YTunerAnalysis::Feed(const float* samples, int32_t n) noexcept {
    if (samples == nullptr || n <= 0) return;
    const bool tunerOn = tunerEnabled.load(std::memory_order_relaxed);
    // Feed is noexcept, so an exception that got out would end the process. One from the tracker
    // also skips the poly tuner for this block.
    try {
        if (tunerOn && tuner != nullptr && !tuner->TryProcess(samples, n))
            missedBlocks.fetch_add(1, std::memory_order_relaxed);
        const bool polyOn = polyTunerEnabled.load(std::memory_order_relaxed) ||
                            ((options.load(std::memory_order_relaxed) & kPolyOption) && tunerOn);
        if (polyOn && polyTuner != nullptr) polyTuner->Process(samples, n);
    } catch (...) {
        failedBlocks.fetch_add(1, std::memory_order_relaxed);
    }
}

// --- YAnalyzerHolder ---

void YAnalyzerHolder::SetActive(bool on) {
    if (on) {
        ReadFrom(source);
        active.store(true, std::memory_order_relaxed);
    } else {
        active.store(false, std::memory_order_relaxed);
        ReadFrom(nullptr);
    }
}

void YAnalyzerHolder::UseCapture(YSignalCapture* capture) {
    source = capture;
    // An inactive holder just remembers the capture; SetActive(true) starts reading it. If the
    // holder went active before a capture was given, reading starts here.
    if (IsActive()) ReadFrom(source);
}

void YAnalyzerHolder::ReadFrom(YSignalCapture* target) {
    if (target == reading) return;
    // Added first: when making the buffers throws, nothing has changed.
    if (target != nullptr) target->AddReader();
    if (reading != nullptr) reading->RemoveReader();
    reading = target;
}

void YAnalyzerHolder::TakeAnalyzer(int32_t slot, std::unique_ptr<YSpectrumAnalyzer> analyzer) {
    if (slot < 0 || slot >= kSlotCount) return;
    std::unique_ptr<YSpectrumAnalyzer> old;
    bool any = false;
    {
        YScopedLock hold(lock);
        old = std::move(owned[slot]);
        owned[slot] = std::move(analyzer);
        slots[slot].analyzer = owned[slot].get();
        for (const Slot& each : slots) any = any || each.analyzer || each.tuner;
    }
    // Outside the lock, because this may allocate or free the capture's buffers, and FeedAnalyzers
    // drops its blocks while the lock is held.
    SetActive(any);
}

void YAnalyzerHolder::ReleaseOwnedAnalyzers() {
    for (int32_t i = 0; i < kSlotCount; i++)
        if (owned[i]) TakeAnalyzer(i, nullptr);
}

void YAnalyzerHolder::SetupOwnedAnalyzers(YLock* ownerLock, double rate) {
    for (const std::unique_ptr<YSpectrumAnalyzer>& analyzer : owned)
        if (analyzer) {
            analyzer->ownerLock = ownerLock;
            analyzer->Setup(rate, true);
        }
}

bool YAnalyzerHolder::FeedAnalyzers(YSignalCapture& capture, int32_t channelCount) noexcept {
    YCriticalSection& buffers = capture.GetBufferLock();
    if (!buffers.Acquire(false, 1)) return false;
    bool fed = false;
    if (IsActive() && lock.Acquire(false, 1)) {
        const float* pointers[kChannelLimit];
        const int32_t channels =
            std::clamp(channelCount, int32_t(0), std::min(capture.GetChannelCount(), kChannelLimit));
        for (int32_t i = 0; i < kSlotCount; i++) {
            const Slot& slot = slots[i];
            const int32_t n = capture.GetSlot(i).sampleCount;
            if ((slot.analyzer == nullptr && slot.tuner == nullptr) || n <= 0 || channels <= 0) continue;
            capture.GetChannelPointers(i, pointers, kChannelLimit);
            // The captured block is passed for all three signals, so whichever route the analyzer
            // has chosen reads it.
            if (slot.analyzer != nullptr)
                slot.analyzer->FeedSignals(pointers, pointers, pointers, n, channels);
            if (slot.tuner != nullptr) slot.tuner->Feed(pointers[0], n);
        }
        lock.Release(1);
        fed = true;
    }
    // Emptied even when nothing was fed, so each feed sees one contiguous
    // stretch of signal and a slot without a reader does not fill up.
    for (int32_t i = 0; i < kSlotCount; i++) capture.ResetSlot(i);
    buffers.Release(1);
    return fed;
}
