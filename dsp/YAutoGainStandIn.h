#pragma once
#include <cstdint>

// Stand-in: the automatic gain unit; the DSP building blocks' YAutoGain replaces it.
// It keeps a plug-in's output as loud as its input ("AGC"). Input and
// output power are averaged over a window of about 200 ms plus the plug-in's
// latency; the output is scaled by sqrt(input power / output power), clamped
// to 0.01 .. 100, and ramped across each block so that gain changes do not
// click. Averages that a sample made infinite or not a number start again,
// as Configure leaves them, in the Apply of that block.
// Threads: the latency and enable fields and Configure belong to the set-up
// thread with the plug-in's locks held exclusively; the rest runs on the
// audio thread and never allocates.
class YAutoGainStandIn {
public:
    static constexpr double kMinimumGain = 0.01;
    static constexpr double kMaximumGain = 100.0;
    // Output power below this keeps the gain at 1: nothing to compensate.
    static constexpr double kSilentPower = 1e-10;
    static constexpr double kWindowSeconds = 0.2;

    YAutoGainStandIn() = default;

    // Host samples by which the output trails the input; set before Configure.
    int32_t latency = 0;
    bool enabled = false;

    // Forgets the averages and starts at gain 1. The channel count is the
    // plug-in's routed channel count, which the block calls pass again.
    void Configure(int32_t channelCount, double sampleRate);
    int32_t GetChannelCount() const noexcept { return channels; }

    // Adds n samples of the first channelCount channels to the input average;
    // null channels are skipped.
    void MeasureInput(const float* const* channels, int32_t channelCount, int32_t n) noexcept;
    // For a plug-in without inputs: a fixed input level (RMS) to aim at.
    void SetInputReference(double level) noexcept { inputPower = level * level; }
    void SetGain(double value) noexcept { gain = value; }
    double GetGain() const noexcept { return gain; }
    // Measures the outputs, computes the new gain and applies it to them,
    // ramped from the previous gain over the block.
    void Apply(float* const* channels, int32_t channelCount, int32_t n) noexcept;

private:
    static double BlockPower(const float* const* channels, int32_t channelCount, int32_t n) noexcept;
    double Smoothing(int32_t n) const noexcept;

    int32_t channels = 0;
    double sampleRate = 48000.0;
    double inputPower = 0.0;
    double outputPower = 0.0;
    double gain = 1.0;
};
