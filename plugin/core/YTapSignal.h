#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

// The tap signal of a plug-in: its output block handed to its parent beside
// the outputs themselves (a band's share of a multiband meter, say). The
// block entry hands it over once per block, after the whole block, at the
// parent's processing rate (ForwardTapSignal); a parent that gathers its
// children's gathers them into its own tap buffers here (AcceptTapSignal),
// each child's block at the place of the parent's current sub-block, so that
// after the parent's block the buffers hold all of it.
// Threads: the switch and the channel count are set on the UI thread before
// blocks run; Size runs on the set-up path with the plug-in's locks held;
// the buffers are written and read on the audio thread, which never resizes
// them.
class YTapSignal {
public:
    // Whether the plug-in passes a tap signal; off by default.
    bool IsPassed() const noexcept { return passed.load(std::memory_order_relaxed); }
    void SetPassed(bool on) noexcept { passed.store(on, std::memory_order_relaxed); }
    // Channels of the tap signal the plug-in keeps buffers for; 0 by default.
    int32_t GetChannelCount() const noexcept { return channelCount; }
    void SetChannelCount(int32_t count) noexcept { channelCount = count < 0 ? 0 : count; }

    // One zeroed buffer of capacity samples per tap channel while the
    // plug-in passes a tap signal, none otherwise. Set-up path.
    void Size(int32_t capacity);
    int32_t GetBufferCount() const noexcept { return int32_t(buffers.size()); }
    // Channel c's buffer, null outside the buffers.
    float* GetBuffer(int32_t c) noexcept {
        return c >= 0 && c < GetBufferCount() ? buffers[size_t(c)].data() : nullptr;
    }
    const float* GetBuffer(int32_t c) const noexcept {
        return c >= 0 && c < GetBufferCount() ? buffers[size_t(c)].data() : nullptr;
    }
    // Samples channel c's buffer holds; 0 outside the buffers.
    int32_t GetCapacity(int32_t c) const noexcept {
        return c >= 0 && c < GetBufferCount() ? int32_t(buffers[size_t(c)].size()) : 0;
    }

    // Channel c's buffer from position (where the current sub-block starts
    // in the block, in processing samples) on when n samples fit there, null
    // otherwise. Audio thread.
    float* GetWindow(int32_t c, int32_t position, int32_t n) noexcept {
        return n >= 0 && position >= 0 && position <= GetCapacity(c) - n ? GetBuffer(c) + position : nullptr;
    }

private:
    std::atomic<bool> passed{false};
    int32_t channelCount = 0;
    std::vector<std::vector<float>> buffers;
};
