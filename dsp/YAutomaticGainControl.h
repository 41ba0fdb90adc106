#pragma once
#include <cstdint>
#include <vector>

#include "dsp/YDelayLine.h"
#include "dsp/YRMSWindow.h"
#include "kernels/YBiquad.h"

// The plug-in's automatic gain control ("AGC"): rescales the output so that
// its loudness matches the input's. Loudness is the K-weighted mean square
// over 0.4 s; the input is measured behind a delay of the plug-in's total
// latency, so both measurements describe the same audio. The gain moves once
// per block, as a linear ramp to the new target, and may only attenuate for
// two seconds after set-up. Measurements that went non-finite start again.
// Threads: delayLength and Setup on the set-up path with the plug-in's locks
// held exclusively; MeasureInput, UseInputReference and ApplyGain on the
// audio thread, where they never allocate, wait or throw, at any block size.
class YAutomaticGainControl {
public:
    static constexpr double kMinimumGain = 0.01;
    static constexpr double kMaximumGain = 100.0;
    // Output mean squares below this keep the gain at 1: nothing to match.
    static constexpr double kSilentMeanSquare = 1e-10;
    // The mean square aimed at by a plug-in without inputs.
    static constexpr double kReferenceMeanSquare = 0.05;
    // Blocks are measured through stack scratch of this many samples at a time.
    static constexpr int32_t kChunk = 1024;

    YAutomaticGainControl();

    // Sizes the windows, designs the weighting, clears every state and
    // starts from gain 0, so the first block fades in.
    void Setup(int32_t channelCount, double sampleRate);
    // Adds the delayed, weighted inputs to the input measurement.
    void MeasureInput(const float* const* inputs, int32_t n, int32_t channelCount) noexcept;
    // For a plug-in without inputs: aim at kReferenceMeanSquare until the
    // next Setup, instead of an input measurement.
    void UseInputReference() noexcept { inputReference = true; }
    // Measures the outputs, sets the new target and ramps the outputs in
    // place from the previous gain to it.
    void ApplyGain(float* const* outputs, int32_t n, int32_t channelCount) noexcept;

    double GetGain() const noexcept { return gain; }
    double GetInputMeanSquare() const noexcept;
    double GetOutputMeanSquare() const noexcept { return outputWindow.GetMean(); }
    int32_t GetBoostHold() const noexcept { return boostHold; }
    bool HasDelayLines() const noexcept { return !delays.empty(); }

    // Input delay in host samples: the plug-in's total latency. Set before Setup.
    int32_t delayLength = 0;
    double windowTime = 0.4;

private:
    // Mean over the channels of the squared, weighted block into meanSquares;
    // the delay lines only for the input side.
    void WeightedMeanSquare(const float* const* channels, int32_t offset, int32_t n, int32_t channelCount,
                            YBiquadState* states, bool delayed, float* meanSquares) noexcept;

    // The weighted mean squares of a block, chunk by chunk, into window.
    void Measure(const float* const* signals, int32_t n, int32_t count, YBiquadState* states, bool delayed,
                 YRMSWindow& window) noexcept;

    YRMSWindow inputWindow;
    YRMSWindow outputWindow;
    // The K-weighting cascade: high shelf, then high-pass.
    YBiquad sections[2];
    static constexpr int32_t kSectionCount = 2;
    // kSectionCount states per channel.
    std::vector<YBiquadState> inputStates;
    std::vector<YBiquadState> outputStates;
    std::vector<YDelayLine> delays;
    int32_t boostHold = 0;
    double sampleRate = 0;
    int32_t channels = 0;
    double gain = 0;
    bool inputReference = false;
};
