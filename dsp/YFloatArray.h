#pragma once
#include <cstdint>

// A 32-byte aligned float array of the DSP blocks: the frame, window and
// spectrum buffers. Its capacity grows to the next power of two (counts below
// 3 exactly) and only SetCountZeroed changes it.
// Threads: no lock; the owner sizes it on the set-up path and reads and
// writes its samples on the audio thread.
class YFloatArray {
public:
    YFloatArray() noexcept = default;
    YFloatArray(const YFloatArray&) = delete;
    YFloatArray& operator=(const YFloatArray&) = delete;
    ~YFloatArray();

    // Sets the count; new elements are zeroed. Allocates when the capacity
    // grows, or shrinks to the power of two of the count when shrink is set.
    void SetCountZeroed(int32_t count, bool shrink = false);
    // Zeroes every element.
    void Zero() noexcept;
    // Releases the storage; the count and capacity become 0.
    void Free() noexcept;

    int32_t Count() const noexcept { return count; }
    int32_t Capacity() const noexcept { return capacity; }
    float* Data() noexcept { return data; }
    const float* Data() const noexcept { return data; }
    float& operator[](int32_t i) noexcept { return data[i]; }
    float operator[](int32_t i) const noexcept { return data[i]; }

    // The capacity that holds count elements by the growth rule.
    static int32_t CapacityFor(int32_t count) noexcept;

private:
    float* data = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};
