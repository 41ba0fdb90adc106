#pragma once
#include <cstdint>

#include "dsp/YSampleBuffer.h"

// A moving sum over the last N samples; fed squared samples, its mean is the
// mean square that level detection and the automatic gain need. Windows of
// up to 8 samples need no heap block.
// Threads: SetLength and Free on the set-up path; Push, Process and Reset on
// the audio thread, where they never allocate.
class YRMSWindow {
public:
    static constexpr int32_t kInline = 8;

    YRMSWindow() = default;
    YRMSWindow(const YRMSWindow&) = delete;
    YRMSWindow& operator=(const YRMSWindow&) = delete;

    // N = max(1, trunc(length)); a non-finite length gives 1.
    // The same N keeps the state; another clears it. A shorter N keeps the
    // heap block.
    void SetLength(double length);
    // Whether SetLength(length) would allocate nothing.
    bool FitsInPlace(double length) const noexcept;
    int32_t GetLength() const noexcept { return count; }
    void Reset() noexcept;
    // Releases the heap block; the length becomes 0.
    void Free() noexcept;

    // Audio thread: feeds n samples, keeping the sum; no output.
    void Push(const float* block, int32_t n) noexcept;
    // Audio thread: the window's mean after each sample, never negative.
    // input and output may be the same block. A sum gone non-finite resets
    // the window, and the samples it touched read 0.
    void Process(const float* input, float* output, int32_t n) noexcept;

    // Audio thread: Process in place, with the running sum added in vector
    // groups (VecMovingSumStep); the means may differ from Process's in the
    // double sum's last bits.
    void ProcessGrouped(float* x, int32_t n) noexcept;

    double GetSum() const noexcept { return sum; }
    double GetMean() const noexcept { return sum * inverseLength; }
    double GetInverseLength() const noexcept { return inverseLength; }

    // The detector's own pass over the window (a decaying hold on top of it)
    // reads and steps these in place.
    float* Ring() noexcept { return count > kInline ? heap.Data() : inlineRing; }
    int32_t& Position() noexcept { return position; }
    double& Sum() noexcept { return sum; }

private:
    template <typename Step> void Advance(float* x, int32_t n, Step step) noexcept;

    int32_t position = 0;
    double sum = 0;
    double inverseLength = 1;
    int32_t count = 0;
    float inlineRing[kInline] = {};
    YSampleBuffer heap;
};
