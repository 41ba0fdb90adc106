#pragma once
#include <cstdint>

// A 32-byte aligned float array with a count and a capacity of its own, the
// storage of the delay lines, windows and hold rings. Growing raises the
// capacity to the next power of two and keeps the values; the capacity only
// shrinks when asked.
// Threads: the owner's; resizing allocates, so it belongs to set-up.
class YSampleBuffer {
public:
    YSampleBuffer() noexcept = default;
    YSampleBuffer(const YSampleBuffer&) = delete;
    YSampleBuffer& operator=(const YSampleBuffer&) = delete;
    YSampleBuffer(YSampleBuffer&& other) noexcept;
    YSampleBuffer& operator=(YSampleBuffer&& other) noexcept;
    ~YSampleBuffer() { Free(); }

    float* Data() noexcept { return data; }
    const float* Data() const noexcept { return data; }
    int32_t Count() const noexcept { return count; }
    int32_t Capacity() const noexcept { return capacity; }
    float& operator[](int32_t index) noexcept { return data[index]; }
    float operator[](int32_t index) const noexcept { return data[index]; }

    // Count n; new places are zero. The capacity grows to the next power of
    // two at or above n and never shrinks here.
    void Resize(int32_t n);
    // Capacity exactly n (at least the count kept, which drops to n).
    void SetCapacity(int32_t n);
    void Zero() noexcept;
    void Free() noexcept;

private:
    float* data = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};
