#pragma once
#include <cstdint>

// The storage of a sliding-window maximum over the last `length` values: a
// monotonic deque of (value, slot) entries whose front holds the window's
// largest value, a slot being the sample's place in a ring of `length`.
// The level detector runs it (Hold).
// Threads: SetLength and Free on the set-up path; Clear and Hold on the audio
// thread, where they never allocate.
class YPeakHoldBuffer {
public:
    // What a clear puts in the extreme-value register: a little above the
    // most negative float, as the stored state has always had it.
    static constexpr float kClearedValue = -3.4e38f;

    YPeakHoldBuffer() = default;
    YPeakHoldBuffer(const YPeakHoldBuffer&) = delete;
    YPeakHoldBuffer& operator=(const YPeakHoldBuffer&) = delete;
    ~YPeakHoldBuffer() { Free(); }

    // N = max(1, samples). The same N keeps the state unless reset is set,
    // which clears it with the write position back at 0; another N resizes,
    // allocating only beyond the block already held.
    void SetLength(int32_t samples, bool reset);
    // Whether SetLength(samples, ...) would allocate nothing.
    bool FitsInPlace(int32_t samples) const noexcept;
    // The window all zeros, write position 0, the deque holding slot 0.
    void Clear() noexcept;
    void Free() noexcept;

    // Audio thread: replaces every sample by the largest of the last length
    // values, itself included, carried across blocks. The values must not be
    // NaN; a register gone non-finite clears the buffer.
    void Hold(float* block, int32_t n) noexcept;

    int32_t GetLength() const noexcept { return length; }
    int32_t GetWritePosition() const noexcept { return writePosition; }
    int32_t GetDequeCount() const noexcept { return dequeCount; }
    float GetLastValue() const noexcept { return lastValue; }

private:
    // An entry keeps its value beside its slot, so that the deque's loop
    // reads one array instead of going through the slot to a ring.
    struct Entry {
        float value;
        int32_t slot;
    };

    int32_t length = 0;
    int32_t writePosition = 0;
    float lastValue = kClearedValue;
    int32_t dequeCount = 0;
    int32_t dequeHead = 0;
    Entry* entries = nullptr;
    int32_t entryCapacity = 0;
};
