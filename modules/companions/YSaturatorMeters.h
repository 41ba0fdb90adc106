#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/YMeanLevelRatio.h"
#include "dsp/YRMSWindow.h"

// The saturator's gain-reduction meters: per channel the moving means (0.1 s)
// of input and output magnitude, and the block's reduction signal (output
// level over input level) for the meter signals.
// Threads: Prepare on the UI thread (set-up); the rest on the audio thread.
class YSaturatorMeters {
public:
    // Windows for channels (0 when no meters are made), started empty, and
    // reduction rows of blockLimit samples. The same count keeps the windows'
    // memory, so that switching the meters on never allocates on the audio thread.
    void Prepare(int32_t channels, int32_t blockLimit, double sampleRate);

    // Whether a block of channels x n fits the prepared rows.
    bool Fits(int32_t channels, int32_t n) const noexcept {
        return channels <= windowCount && n <= blockLimit;
    }
    float* Reduction(int32_t channel) noexcept { return reductionPointers[size_t(channel)]; }
    float* const* Reductions() noexcept { return reductionPointers.data(); }
    // One channel's run: in scaled by inputGain against out, into reductionOut.
    void Measure(int32_t channel, const float* in, float inputGain, const float* out, float* reductionOut,
                 int32_t m) noexcept {
        YMeanLevelRatio::Process(inputWindows[size_t(channel)], outputWindows[size_t(channel)], in, inputGain,
                                 out, reductionOut, m);
    }
    // Empties the windows, as after Prepare.
    void Restart() noexcept;
    // Caps the first n values of every channel's reduction at limit.
    void Limit(int32_t channels, int32_t n, float limit) noexcept;

private:
    std::unique_ptr<YRMSWindow[]> inputWindows, outputWindows;
    int32_t windowCount = 0;
    int32_t blockLimit = 0;
    // channels x blockLimit.
    std::vector<float> reduction;
    std::vector<float*> reductionPointers;
};
