#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

// The per-channel meter-output buffers of a plug-in: a module writes one
// signal per channel for every sub-block (the saturator's gain reduction,
// say), each at the sub-block's place, so that after the block the buffers
// hold all of it at the plug-in's processing rate. The block entry
// then hands the whole block on to the parent once, at the parent's rate,
// whose meters show it. The meter bit says whether the module should
// compute them; the reader count whether anybody looks at them (a module
// makes them only while a reader is attached here or at an ancestor).
// Threads: Setup on the UI thread with processing kept out; the writes on
// the audio thread (no allocation, no wait); the bit and the readers on any
// thread (readers attach and detach on the UI thread); the buffers are read
// on the audio thread or while processing is kept out.
class YMeterSignals {
public:
    // Sizes channels buffers of maxBlock samples each, zero-filled.
    void Setup(int32_t channels, int32_t maxBlock);

    // The meter bit: set by a module that makes meter signals.
    bool IsMeterBitSet() const noexcept { return meterBit.load(std::memory_order_relaxed); }
    void SetMeterBit(bool on) noexcept { meterBit.store(on, std::memory_order_relaxed); }

    // A display or host meter that shows these signals (or a parent's, which
    // hold them too) attaches while it shows them and detaches when it goes.
    void AttachReader() noexcept { readers.fetch_add(1, std::memory_order_relaxed); }
    // Extra detaches are ignored.
    void DetachReader() noexcept;
    bool HasReader() const noexcept { return readers.load(std::memory_order_relaxed) > 0; }

    // Copies n samples of each of the first channels arrays into the buffer
    // of that channel from position (where the current sub-block starts in
    // the block, in processing samples) on; a null array (or null set) fills
    // the channel with fill. Nothing is written when n samples do not fit
    // there; stops at the last buffer.
    void Write(int32_t position, const float* const* arrays, int32_t n, int32_t channels,
               float fill) noexcept;
    // Writes source's block, one sample of every step (the last of each
    // step), from position on: a block of a child that runs at step times
    // this plug-in's rate.
    void WriteEvery(int32_t position, const YMeterSignals& source, int32_t step) noexcept;
    // A new block: nothing written yet.
    void BeginBlock() noexcept { length = 0; }

    int32_t GetChannelCount() const noexcept { return int32_t(buffers.size()); }
    int32_t GetCapacity() const noexcept { return capacity; }
    // Samples of the block up to the end of the last write, in every
    // channel it reached.
    int32_t GetLength() const noexcept { return length; }
    // Null outside 0 .. channel count - 1.
    const float* Get(int32_t channel) const noexcept {
        return channel >= 0 && channel < GetChannelCount() ? buffers[size_t(channel)].data() : nullptr;
    }

private:
    std::vector<std::vector<float>> buffers;
    int32_t capacity = 0;
    int32_t length = 0;
    int32_t writtenChannels = 0;
    std::atomic<bool> meterBit{false};
    std::atomic<int32_t> readers{0};
};
