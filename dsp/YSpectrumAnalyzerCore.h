#pragma once
#include <atomic>
#include <cstdint>

#include "dsp/YAnalyzerInput.h"
#include "dsp/YFFT.h"
#include "dsp/YFloatArray.h"
#include "dsp/YSignalWindow.h"
#include "dsp/YSpectrumBinMap.h"
#include "kernels/YBiquad.h"

// The signal path of a spectrum analyzer: blocks of samples are cut into
// overlapping frames per input, windowed, transformed and condensed by the
// input's accumulators; with super resolution each input is also analysed at
// four octave-spaced lower rates. Rates above 100 kHz are pre-decimated.
// Threads: SetupAnalysis, ConfigureInput and ResetInput on the thread that
// applies settings, with the owner's processing lock held exclusively, so
// that they never overlap a feed. FeedInputSamples on the audio thread: it
// only tries the input's lock (a busy input skips the block and counts it),
// skips an input not configured yet, and never allocates or throws.
class YSpectrumAnalyzerCore {
public:
    static constexpr int32_t kBandCount = YAnalyzerInput::kBandCount;
    // Samples per pass of the pre-decimation scratch.
    static constexpr int32_t kChunk = 1024;
    // The most spectrum values a moving average keeps per band (4 MB): a
    // 60-second average at the largest size and overlap would keep 92 MB per
    // source and band, so a stored state could make an analyzer take
    // gigabytes. Longer averages of large spectra average fewer frames.
    static constexpr int64_t kLongestAverageValues = int64_t(1) << 20;

    YSpectrumAnalyzerCore();
    YSpectrumAnalyzerCore(const YSpectrumAnalyzerCore&) = delete;
    YSpectrumAnalyzerCore& operator=(const YSpectrumAnalyzerCore&) = delete;
    virtual ~YSpectrumAnalyzerCore() = default;

    // A rate below 1 or not finite, or an FFT size outside 2^3 .. 2^16, is
    // held to the nearest one that works.
    void SetupAnalysis(double sampleRate, int32_t fftSize, int32_t maxFrequency, double timeResolution);
    // Types outside 0..8 are held to it; refills the window at its length.
    void SetWindowType(int32_t type);
    int32_t GetWindowType() const noexcept { return window.windowType; }
    void ConfigureInput(YAnalyzerInput& input, const YAnalyzerInputSettings& settings);
    void ResetInput(YAnalyzerInput& input);
    // Audio thread.
    void FeedInputSamples(YAnalyzerInput& input, const float* samples, int32_t count) noexcept;
    // The current curve of one source (0 .. 3) of an input on the 1024
    // display points (20 Hz to 20 kHz, logarithmic), in linear magnitude, after
    // deharmonizing by deharmonize (0 .. 1). With super resolution the five
    // bands' curves are blended geometrically, each lower band raised to
    // make up for its rate. Zeros when the source has no accumulators, or
    // none made for the present FFT size.
    // Threads: the UI thread, or the audio thread from inside the input's
    // analysis; waits for the input's lock (which is re-entrant).
    virtual void ComputeSpectrum(YAnalyzerInput& input, float* out, int32_t source,
                                 double deharmonize) noexcept;
    // Weights a display spectrum in place; the plain core has no weighting.
    virtual void ApplyPrefilter(float*) const noexcept {}

    int32_t GetFFTSize() const noexcept { return fft.Size(); }
    int32_t GetWindowLength() const noexcept { return window.length; }
    const YFloatArray& GetMagnitudes() const noexcept { return magnitudes; }
    const YSpectrumBinMap& GetBinMap(int32_t index) const noexcept { return binMaps[index]; }

    double analysisRate = 0;
    double peakDetection = 0;
    double peakDetectionThreshold = -40;
    float windowGain = 0;
    double floordB = -120;
    int32_t bandStart[kBandCount] = {};
    int32_t bandEnd[kBandCount] = {};
    int32_t bandFade[kBandCount + 1] = {};
    uint32_t colors[5] = {0x00000000u, 0xFF143C78u, 0xFFBE6E00u, 0xFFFFBE00u, 0xFFFFFFFFu};
    double sampleRate = 0;
    int32_t decimation = 1;

protected:
    YFFT fft;
    YSignalWindow window;
    YFloatArray frame;
    YFloatArray magnitudes;
    YSpectrumBinMap binMaps[kBandCount + 1];

private:
    // Audio thread, under the input's lock.
    void AppendToBand0(YAnalyzerInput& input, const float* samples, int32_t count) noexcept;
    void AnalyseBand(YAnalyzerInput& input, int32_t band) noexcept;
    void ProcessSpectrum(YAnalyzerInput& input, float* spectrum, int32_t band) noexcept;
    // Under the input's lock: the condensed spectrum of one band and source
    // as linear magnitudes, deharmonized, in the input's scratch; false when
    // it cannot be read for the present FFT size.
    bool ReadBand(YAnalyzerInput& input, int32_t band, int32_t source, double deharmonize) noexcept;

    YFloatArray decimationScratch;
    YBiquad preFilter[YAnalyzerInput::kFilterSections];
    int32_t preFilterStages = 4;
    YBiquad halfBandFilter[YAnalyzerInput::kFilterSections];
    int32_t halfBandStages = 4;
    YFloatArray halfBandScratch;
};
