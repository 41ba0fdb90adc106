#pragma once
#include <cstdint>
#include <vector>

// The side input buffers of a plug-in that uses them (the option word's
// kSideInputBuffers): one per channel up to min(side input limit,
// processing channels), each with room for the largest sub-block, and the
// pointer array that points at them. The plug-in's processing writes them;
// SetSideInputs copies what a child hands on and passes it to the parent,
// so a child that runs dry still passes its side inputs on.
// Threads: Size at set-up with both locks held; the rest on the audio
// thread, where nothing allocates.
class YSideInputs {
public:
    // channels buffers of capacity samples each, cleared; 0 channels frees them.
    void Size(int32_t channels, int32_t capacity);
    int32_t GetChannelCount() const noexcept { return int32_t(pointers.size()); }
    int32_t GetCapacity() const noexcept { return capacity; }
    // The pointer array (GetChannelCount entries), or null without buffers.
    float* const* GetPointers() noexcept { return pointers.empty() ? nullptr : pointers.data(); }
    // Before a sub-block of n samples: a buffer that holds fewer grows to
    // min(n, capacity) samples, the added ones silent; what it held stays.
    void Prepare(int32_t n) noexcept;
    // Copies channel i of buffers into buffer i for i below channelCount and
    // the buffer count; a null array or entry gives silence, and a buffer's
    // own pointer is left as it is. False, with the channels from there on
    // untouched, at a buffer whose capacity is below n.
    bool Take(const float* const* buffers, int32_t n, int32_t channelCount) noexcept;

private:
    std::vector<std::vector<float>> buffers;
    std::vector<float*> pointers;
    // Samples each buffer holds.
    std::vector<int32_t> held;
    int32_t capacity = 0;
};
