#pragma once
#include <cstdint>
#include <vector>

#include "dsp/YFFT.h"
#include "dsp/YFloatArray.h"
#include "dsp/YSignalWindow.h"

// Multichannel short-time Fourier analysis and resynthesis: the channels of
// one or more input groups are cut into overlapping Hann-windowed frames and
// transformed; ProcessFrame turns the frames of one hop into spectra of one
// or more output groups, which are transformed back, scaled and overlap-added.
// Channel arrays are indexed group x stride + channel. A ProcessFrame that
// copies frames to spectra delays the input by exactly frameSize samples.
// Threads: the owner sets the layout fields and calls Configure and Reset on
// the set-up path; Process runs on the audio thread and neither allocates nor
// locks.
class YOverlapAddProcessor {
public:
    YOverlapAddProcessor() noexcept;
    virtual ~YOverlapAddProcessor() = default;
    YOverlapAddProcessor(const YOverlapAddProcessor&) = delete;
    YOverlapAddProcessor& operator=(const YOverlapAddProcessor&) = delete;

    // Applies frameSize, overlap and the channel layout; sizes every buffer
    // and plans the FFT. Resets when the frame size or overlap changed.
    virtual void Configure();
    // Restarts the framing and clears the input buffers and accumulators.
    virtual void Reset() noexcept;
    // One block of n samples; outputs may be null (frames are still analysed
    // and processed). Does nothing until configured for a size of 2 or more.
    void Process(const float* const* inputs, float* const* outputs, int32_t n) noexcept;

    // A power of two.
    int32_t frameSize = 0;
    double overlap = 0.875;
    double overlapFraction = 0.0;
    double hopFraction = 0.0;
    int32_t overlapSamples = 0;
    // When set, each output frame is windowed again before it is added.
    bool synthesisWindow = false;
    int32_t channels = 1;
    int32_t stride = 1;
    int32_t inputGroups = 1;
    int32_t outputGroups = 1;

protected:
    // Called once per hop with the packed spectra of every input channel;
    // writes the packed spectrum of every output channel. Indexed group x
    // stride + channel; entries beyond the channel count are null.
    virtual void ProcessFrame(float* const* /*frames*/, float* const* /*spectra*/, int32_t /*n*/) noexcept {}

    YFFT fft;
    YSignalWindow window;

private:
    void UpdateOverlap() noexcept;

    int32_t outputPosition = 0;
    int32_t inputFill = 0;
    // Input and frame buffers of N, accumulators of 2N and spectra of N
    // samples per channel, each kind in one block.
    YFloatArray inputStore;
    YFloatArray accumulatorStore;
    YFloatArray frameStore;
    YFloatArray spectrumStore;
    std::vector<float*> inputPointers;
    std::vector<float*> outputPointers;
    std::vector<float*> framePointers;
    std::vector<float*> spectrumPointers;
};
