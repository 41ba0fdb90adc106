#pragma once
#include <cstdint>

#include "dsp/YFFT.h"
#include "dsp/YFloatArray.h"
#include "dsp/YSignalWindow.h"

// Cuts a continuous stream into overlapping frames of frameSize samples and
// hands each frame to three hooks: raw, Hann-windowed, and its spectrum in
// the packed layout of YFFT. Nothing is output; subclasses keep what their
// hooks compute. Consecutive frames start N - overlapSamples apart.
// Threads: the owner sets frameSize and overlap and calls Prepare and Reset on
// the set-up path; Process runs on the audio thread and neither allocates nor
// locks.
class YFrameProcessor {
public:
    YFrameProcessor() noexcept;
    virtual ~YFrameProcessor() = default;
    YFrameProcessor(const YFrameProcessor&) = delete;
    YFrameProcessor& operator=(const YFrameProcessor&) = delete;

    // Applies frameSize and overlap: window, overlap, buffers and the FFT
    // plan. Allocates.
    virtual void Prepare();
    // Empties the frame in progress.
    virtual void Reset() noexcept;
    // Feeds count samples. Does nothing until Prepare has run for a frame
    // size of 2 or more.
    void Process(const float* input, int32_t count) noexcept;

    // Samples of the frame in progress.
    int32_t GetFill() const noexcept { return fill; }

    // A power of two.
    int32_t frameSize = 0;
    double overlap = 0.875;
    double overlapFraction = 0.0;
    double hopFraction = 0.0;
    int32_t overlapSamples = 0;

protected:
    virtual void OnFrame(int32_t /*n*/, const float* /*frame*/) noexcept {}
    virtual void OnWindowedFrame(int32_t /*n*/, const float* /*frame*/) noexcept {}
    virtual void OnSpectrum(int32_t /*n*/, const float* /*spectrum*/) noexcept {}

    YFloatArray frame;
    YFloatArray work;
    int32_t fill = 0;
    YSignalWindow window;
    YFFT fft;
};
