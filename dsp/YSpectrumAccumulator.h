#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/YFloatArray.h"

// One way of condensing the stream of frame spectra of an analyzer input into
// the curve a graph shows: linear magnitudes, or their natural logarithms
// with log averaging (the arithmetic is the same for both).
// Threads: every operation under the lock of the owning input; Accumulate on
// the audio thread (never allocates), Output on the UI thread, Setup and
// Reset on the thread that applies settings.
class YSpectrumAccumulator {
public:
    // ln(1e-10): what the averages give before their first frame.
    static constexpr float kEmptyValue = -23.0258503f;
    // What the peaks start from.
    static constexpr float kFloorValue = -400.0f;

    // Makes the accumulator of a source: 0 moving average, 1 long-term
    // average, 2 falling peak, 3 maximum hold.
    static std::unique_ptr<YSpectrumAccumulator> Create(int32_t source);

    virtual ~YSpectrumAccumulator() = default;
    // Spectra of fftSize / 2 values; frames is the moving average's length.
    virtual void Setup(int32_t frames, int32_t fftSize, double framesPerSecond) = 0;
    virtual void Reset() noexcept = 0;
    // One spectrum of the set-up length. A condensed value that is no longer
    // finite starts the accumulator again.
    virtual void Accumulate(const float* spectrum) noexcept = 0;
    virtual void Output(float* spectrum) const noexcept = 0;

    int32_t Length() const noexcept { return buffer.Count(); }

protected:
    // True when every value of the buffer is finite.
    bool BufferFinite() const noexcept;
    // The buffer as the sum of frames spectra: their mean, or kEmptyValue
    // before the first.
    void OutputMean(float* spectrum, int32_t frames) const noexcept;

    YFloatArray buffer;
};

class YMovingAverageAccumulator final : public YSpectrumAccumulator {
public:
    void Setup(int32_t frames, int32_t fftSize, double framesPerSecond) override;
    void Reset() noexcept override;
    void Accumulate(const float* spectrum) noexcept override;
    void Output(float* spectrum) const noexcept override;

    int32_t GetHistoryCount() const noexcept { return int32_t(history.size()); }

private:
    std::vector<std::unique_ptr<YFloatArray>> history;
    int32_t filled = 0;
    int32_t next = 0;
};

class YLongTermAverageAccumulator final : public YSpectrumAccumulator {
public:
    void Setup(int32_t frames, int32_t fftSize, double framesPerSecond) override;
    void Reset() noexcept override;
    void Accumulate(const float* spectrum) noexcept override;
    void Output(float* spectrum) const noexcept override;

private:
    int32_t frames = 0;
};

class YFallingPeakAccumulator final : public YSpectrumAccumulator {
public:
    void Setup(int32_t frames, int32_t fftSize, double framesPerSecond) override;
    void Reset() noexcept override;
    void Accumulate(const float* spectrum) noexcept override;
    void Output(float* spectrum) const noexcept override;

private:
    float fallPerFrame = 0.0f;
};

class YMaximumHoldAccumulator final : public YSpectrumAccumulator {
public:
    void Setup(int32_t frames, int32_t fftSize, double framesPerSecond) override;
    void Reset() noexcept override;
    void Accumulate(const float* spectrum) noexcept override;
    void Output(float* spectrum) const noexcept override;
};
