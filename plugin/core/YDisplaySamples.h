#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

// The display samples of a plug-in: the last block the audio thread handed
// over, per channel, for a display on the GUI thread to read. Three slots
// of channels x capacity samples: the writer fills the one it owns and swaps
// it with the middle slot, the reader swaps the middle one with its own when
// it holds a newer block. Neither side waits for the other, allocates or
// sees a block half written.
// Threads: Setup on the UI thread while no block runs (the processing lock
// held); the writing side on the audio thread (one writer); the reading side
// on the GUI thread (one reader).
class YDisplaySamples {
public:
    // channels buffers of capacity samples each, zeroed; 0 channels: none.
    void Setup(int32_t channels, int32_t capacity);
    int32_t GetChannelCount() const noexcept { return channelCount; }
    int32_t GetCapacity() const noexcept { return capacity; }

    // Writing side. Channel c of the slot being written; null outside the
    // channels.
    float* WriteChannel(int32_t c) noexcept;
    // The slot written holds count samples per channel: the reader's next
    // TakeLatest gets it.
    void Publish(int32_t count) noexcept;

    // Reading side. True when a block newer than the one read before was
    // published; that block is then the one ReadChannel shows.
    bool TakeLatest() noexcept;
    // Channel c of the block taken last (null outside the channels), and
    // its samples per channel (0 before the first block).
    const float* ReadChannel(int32_t c) const noexcept;
    int32_t GetReadCount() const noexcept { return counts[size_t(front)]; }

private:
    static constexpr uint8_t kFresh = 0x04, kSlotMask = 0x03;
    float* Slot(int32_t slot, int32_t c) noexcept;

    std::vector<float> storage;
    int32_t channelCount = 0;
    int32_t capacity = 0;
    // Samples per channel in each slot: written with the slot, read after
    // the exchange that hands it over.
    std::array<int32_t, 3> counts{};
    // The slot between the two sides, with kFresh while the reader has not
    // taken it.
    std::atomic<uint8_t> middle{2};
    // The writer's and the reader's own slots.
    uint8_t back = 1, front = 0;
};
