#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

// The per-channel meter-output buffers of a plug-in: a module writes one
// signal per channel for every block (the saturator's gain reduction, say)
// and the plug-in passes the same signals on to its parent, whose meters
// show them. The meter bit says whether the module should compute them.
// Threads: Setup on the UI thread with processing kept out; Write on the
// audio thread (no allocation, no wait); the bit on any thread; the buffers
// are read on the audio thread or while processing is kept out.
class YMeterSignals {
public:
    // Sizes channels buffers of maxBlock samples each, zero-filled.
    void Setup(int32_t channels, int32_t maxBlock);

    // The meter bit: set by a module that makes meter signals.
    bool IsMeterBitSet() const noexcept { return meterBit.load(std::memory_order_relaxed); }
    void SetMeterBit(bool on) noexcept { meterBit.store(on, std::memory_order_relaxed); }

    // Copies n samples of each of the first channels arrays into the buffer
    // of that channel; a null array (or null set) fills the channel with
    // fill. Stops at the first buffer shorter than n and at the last buffer.
    void Write(const float* const* arrays, int32_t n, int32_t channels, float fill) noexcept;

    int32_t GetChannelCount() const noexcept { return int32_t(buffers.size()); }
    int32_t GetCapacity() const noexcept { return capacity; }
    // Samples the last Write put into every channel it reached.
    int32_t GetLength() const noexcept { return length; }
    // Null outside 0 .. channel count - 1.
    const float* Get(int32_t channel) const noexcept {
        return channel >= 0 && channel < GetChannelCount() ? buffers[size_t(channel)].data() : nullptr;
    }

private:
    std::vector<std::vector<float>> buffers;
    int32_t capacity = 0;
    int32_t length = 0;
    std::atomic<bool> meterBit{false};
};
