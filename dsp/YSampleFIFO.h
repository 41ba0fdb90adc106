#pragma once
#include <cstdint>

#include "dsp/YFloatArray.h"

// A queue of float samples on a ring whose size is a power of two: the input
// and output queues of a block convolution, which take and give any number of
// samples while the filter works in fixed blocks.
// Threads: no lock; Reserve on the set-up path, the rest on the thread that
// owns the stream (normally the audio thread), which allocates only when a
// write outgrows what Reserve made room for.
class YSampleFIFO {
public:
    // Makes room for count samples in all without growing later.
    void Reserve(int32_t count);
    // Appends count samples.
    void Write(const float* source, int32_t count);
    // Appends count copies of value.
    void Fill(float value, int32_t count);
    // Takes the count oldest samples; count must not exceed Count().
    void Read(float* destination, int32_t count) noexcept;
    // Moves the stored samples to the start of the ring, oldest first.
    void Compact() noexcept;
    // Drops every sample; the room stays.
    void Clear() noexcept;

    int32_t Count() const noexcept { return count; }
    int32_t Capacity() const noexcept { return ring.Count(); }
    bool IsWrapped() const noexcept { return readIndex + count > ring.Count(); }

private:
    // Grows the ring to hold needed samples, keeping their order.
    void Grow(int32_t needed);
    // Appends count samples from source, or copies of value when source is null.
    void Append(const float* source, float value, int32_t count);

    YFloatArray ring;
    int32_t readIndex = 0;
    int32_t count = 0;
};
