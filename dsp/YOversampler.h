#pragma once
#include <atomic>
#include <cstdint>

#include "dsp/YFFTBuffers.h"
#include "dsp/YFloatArray.h"
#include "kernels/YBiquad.h"

// The filter pair that lets a plug-in run its processing at factor times the
// host rate: each channel goes up (zero-stuffed, then an anti-imaging
// low-pass), through the plug-in, and down (anti-aliasing low-pass, then
// every factor-th sample). The same low-pass serves both directions. With HQ
// on it is a linear-phase Kaiser-windowed FIR run by FFT block convolution,
// whose delay is reported as latency; with HQ off a 20th-order Butterworth
// of ten biquads that reports no latency and a fixed tail.
// Threads: Configure, Design and PrepareChannel on the set-up path with the
// plug-in's ramp lock held exclusively; Upsample, PrepareOutput, Downsample
// and ResetChannel on the audio thread (or set-up), never at once with the
// set-up calls, and without allocating once PrepareChannel sized the channel;
// GetLatency and GetTailLength on any thread.
class YOversampler {
public:
    static constexpr int32_t kSectionCount = 10;
    // The tail reported with the Butterworth filters, which ring on.
    static constexpr int32_t kRecursiveTail = 1024;
    // The stop-band attenuation of the FIR's Kaiser window in dB.
    static constexpr double kStopBand = 170.0;

    // What the plug-in core keeps per processed channel: the filter states
    // of both directions and the oversampled input and output.
    struct Channel {
        YConvolutionState upConvolution;
        YConvolutionState downConvolution;
        YBiquadState upCascade[kSectionCount];
        YBiquadState downCascade[kSectionCount];
        // factor x n samples that the plug-in reads after Upsample.
        YFloatArray up;
        // factor x n samples that the plug-in writes before Downsample.
        YFloatArray down;
    };

    // Factor 1 (off), HQ on, no rate yet.
    YOversampler();
    YOversampler(const YOversampler&) = delete;
    YOversampler& operator=(const YOversampler&) = delete;

    // Stores a new base rate, factor or mode and designs the filters again;
    // false, with nothing changed, when all three equal the stored ones.
    bool Configure(double sampleRate, int32_t factor, bool hq);
    // Designs the filter of the current mode; nothing below factor 2.
    void Design();
    // Sizes a channel for host blocks of up to maxSamples, so that the audio
    // thread never allocates for it, and resets it.
    void PrepareChannel(Channel& channel, int32_t maxSamples);
    // Starts both directions of a channel again from silence.
    void ResetChannel(Channel& channel) noexcept;

    // Fills channel.up with n input samples taken to the high rate (a null
    // input is silence and leaves the up filter's state alone) and clears
    // channel.down.
    void Upsample(Channel& channel, const float* input, int32_t n);
    // Sizes channel.down for n host samples and zeroes it: the block of a
    // plug-in without inputs.
    void PrepareOutput(Channel& channel, int32_t n);
    // Filters channel.down and writes (never adds) n host samples to output.
    void Downsample(Channel& channel, float* output, int32_t n);

    // Host samples the filters delay by: ((L + F) / 2 x 2) / factor with HQ,
    // L the FIR length and F its FFT size; 0 without HQ or below factor 2.
    int32_t GetLatency() const noexcept;
    // Host samples the filters ring on: L / factor with HQ, kRecursiveTail
    // without; 0 below factor 2.
    int32_t GetTailLength() const noexcept;

    int32_t GetFactor() const noexcept { return factor; }
    bool IsHQ() const noexcept { return hq; }
    double GetSampleRate() const noexcept { return sampleRate; }
    const YFFTBuffers& GetFIR() const noexcept { return fir; }
    const YBiquad* GetSections() const noexcept { return sections; }

private:
    // Filters m samples of one direction in place; a state that went
    // infinite or not a number starts again from silence.
    void Filter(YConvolutionState& convolution, YBiquadState* cascade, float* samples, int32_t m);
    void DesignFilters();
    // Stores the latency and tail of the current design for other threads.
    void Publish() noexcept;

    YFFTBuffers fir;
    YBiquad sections[kSectionCount];
    int32_t sectionCount = 0;
    double sampleRate = 0.0;
    int32_t factor = 1;
    bool hq = true;
    std::atomic<int32_t> latency{0};
    std::atomic<int32_t> tailLength{0};
};
