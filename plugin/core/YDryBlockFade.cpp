/*
 * Smooths the change between processed and dry blocks and lets another thread wait until a block
 * has ended. BeforeProcessed and AfterProcessed enclose a processed block, and AfterDry follows a
 * dry one; lastDry carries the kind of the previous block between them. The waiting side shares
 * only atomics with the audio thread.
 */
#include "plugin/core/YDryBlockFade.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/Threads.h"

namespace YDryBlockFadeDetail {

int64_t Now() noexcept {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace YDryBlockFadeDetail

int32_t YDryBlockFade::Channels(const YProcessingConfiguration::BlockLayout& layout) noexcept {
    return std::clamp(std::min(layout.routed, layout.stride), int32_t(0), kChannels);
}

void YDryBlockFade::BeforeProcessed(float* const* inputs, const YProcessingConfiguration::BlockLayout& layout,
                                    int32_t n) noexcept {
    fadeIn = lastDry;
    const int32_t length = std::min(n, kFadeLength);
    for (int32_t c = 0; c < Channels(layout); ++c) {
        const float* input = inputs && layout.inputBuses > 0 ? inputs[c] : nullptr;
        if (fadeIn) {
            // The dry start is saved before the processing runs, which may overwrite it when input
            // and output share a buffer.
            if (input)
                std::memcpy(dryStart[c], input, sizeof(float) * size_t(length));
            else
                std::memset(dryStart[c], 0, sizeof(float) * size_t(length));
        }
        // AfterDry needs this sample to measure how far the processed signal ended from the dry
        // one. The index requires n to be at least 1.
        lastInput[c] = input ? input[n - 1] : 0.0f;
    }
}

bool YDryBlockFade::AfterProcessed(float* const* outputs, const YProcessingConfiguration::BlockLayout& layout,
                                   int32_t n, bool timed) noexcept {
    const bool faded = fadeIn;
    const int32_t length = std::min(n, kFadeLength);
    for (int32_t c = 0; outputs && c < Channels(layout); ++c) {
        float* output = outputs[c];
        if (!output) continue;
        if (fadeIn)
            for (int32_t i = 0; i < length; ++i) {
                // Over 4 samples the weight runs 0.25, 0.5, 0.75, 1, so the last faded sample is
                // fully processed.
                const float w = float(i + 1) / float(length);
                output[i] = dryStart[c][i] + (output[i] - dryStart[c][i]) * w;
            }
        lastOutput[c] = output[n - 1];
    }
    lastDry = fadeIn = false;
    if (timed) MarkBlockEnd(n);
    return faded;
}

void YDryBlockFade::AfterDry(float* const* outputs, const YProcessingConfiguration::BlockLayout& layout,
                             int32_t n, bool timed) noexcept {
    // Only the first dry block after a processed one is corrected, and the outputs must already
    // hold the dry signal.
    if (!lastDry) {
        const int32_t length = std::min(n, kFadeLength);
        for (int32_t c = 0; outputs && c < Channels(layout); ++c) {
            float* output = outputs[c];
            if (!output) continue;
            // The processed block ended offset away from the dry signal.
            const float offset = lastOutput[c] - lastInput[c];
            // If the processed block ended at 0.5 and its input at 0.2, the offset of 0.3 is added
            // as 0.225, 0.15, 0.075 and 0 over 4 samples.
            for (int32_t i = 0; i < length; ++i) output[i] += offset * (1.0f - float(i + 1) / float(length));
        }
    }
    lastDry = true;
    dryBlocks.fetch_add(1, std::memory_order_relaxed);
    if (timed) MarkBlockEnd(n);
}

void YDryBlockFade::MarkBlockEnd(int32_t n) noexcept {
    // No clock here: the waiting thread times the blocks by their count.
    if (blockLength.load(std::memory_order_relaxed) != n) blockLength.store(n, std::memory_order_relaxed);
    // Lets WaitForBlockEnd recognise a call from the block thread itself, which would otherwise
    // wait for a block that cannot end meanwhile.
    const uint64_t self = CurrentThreadId();
    if (blockThread.load(std::memory_order_relaxed) != self)
        blockThread.store(self, std::memory_order_relaxed);
    // The audio thread alone counts: no locked increment.
    blockEnds.store(blockEnds.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

void YDryBlockFade::WaitForBlockEnd(double sampleRate) const {
    using namespace std::chrono;
    const int32_t length = blockLength.load(std::memory_order_relaxed);
    const int64_t longest = int64_t(kLongestWait) * 1000000;
    // Blocks of 480 samples at 48000 Hz give 10 ms; a rate of zero or less gives 0, which ends the
    // wait below.
    const double periodNs = sampleRate > 0 ? double(length) * 1e9 / sampleRate : 0.0;
    // A host that loads on the thread that runs its blocks has none running now.
    if (length <= 0 || !(periodNs > 0) || periodNs > double(longest) ||
        blockThread.load(std::memory_order_relaxed) == CurrentThreadId())
        return;
    const int64_t blockPeriod = int64_t(periodNs);
    const int64_t start = YDryBlockFadeDetail::Now();
    const uint64_t ends = blockEnds.load(std::memory_order_acquire);
    // A count that moved since the last call proves that blocks are running, so the time of this
    // sighting is renewed.
    if (ends != seenEnds.load(std::memory_order_relaxed)) {
        seenEnds.store(ends, std::memory_order_relaxed);
        seenAt.store(start, std::memory_order_relaxed);
    } else if (start - seenAt.load(std::memory_order_relaxed) > 2 * blockPeriod) {
        // No block ended for two periods: the host is not processing.
        return;
    }
    // Two periods leave room for a block that has only just begun, and kLongestWait, in
    // milliseconds, caps the total.
    const int64_t deadline = start + std::min(2 * blockPeriod, longest);
    // The loop ends on a new block end or at the deadline, and the caller is not told which.
    while (blockEnds.load(std::memory_order_acquire) == ends && YDryBlockFadeDetail::Now() < deadline)
        std::this_thread::sleep_for(microseconds(100));
}
