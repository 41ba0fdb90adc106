#pragma once
#include <cstdint>
#include <vector>

#include "dsp/YFloatArray.h"
#include "dsp/YOverlapAddProcessor.h"

// What a spectral splitter is set to; the splitter keeps a copy.
struct YSpectralSplitterSettings {
    // 0 splits by the level of each bin, 1 by a per-bin transient measure.
    int32_t mode = 0;
    int32_t channels = 1;
    // Index distance between bands in the output arrays; raised to channels.
    int32_t stride = 1;
    int32_t frameSize = 1024;
    int32_t bands = 2;
    double sampleRate = 48000.0;
    double overlap = 0.875;
    // bands - 1 edge levels in dB; edge e separates band e (below) from e + 1.
    std::vector<double> edgeLevels;
    // Slope of the membership in dB per dB; its magnitude is used.
    double sharpness = 1.0;
    // dB per octave added to the level measure above 20 Hz.
    double tilt = 0.0;
    // Width in bins of the moving average across bins; 0 for none.
    int32_t smoothing = 0;
    double transientWindow = 0.01;
    double transientRelease = 0.1;
    // The longest block ProcessBand is given; the band buffers are sized for
    // it in Configure, and a longer block comes out silent.
    int32_t maxBlockSize = 4096;
};

// The transient measure of one bin: the ratio of its running mean after and
// before each frame, held with a release.
struct YTransientBin {
    double windowSeconds = 0.01;
    double frameRate = 0.0;
    double ratioScale = 0.0;
    double normaliser = 0.0;
    int32_t position = 0;
    double sum = 0.0;
    double inverseLength = 1.0;
    std::vector<float> ring;
    double releaseSeconds = 0.0;
    double decay = 0.0;
    double state = 0.0;
};

// Splits every channel into bands by a per-bin measure instead of by
// frequency: each bin goes into every band with a soft gain from its measure
// in dB against the band edges (-6 dB into each of two bands at an edge
// level), keeping its phase. Latency: the frame size.
// Threads: Configure and Reset on the set-up path; ProcessBand on the audio
// thread, band 0 first in every block, without allocating or locking.
class YSpectralSplitter : public YOverlapAddProcessor {
public:
    void Configure(const YSpectralSplitterSettings& newSettings);
    void Reset() noexcept override;
    // Band count, bands - 1 edge levels in dB and the sharpness.
    void SetBandEdges(int32_t bandCount, const std::vector<double>& levels, double sharpness);
    // Band 0 runs the split of the whole block; every band then copies its
    // channels to outputs[channel].
    void ProcessBand(int32_t band, const float* const* inputs, float* const* outputs, int32_t n) noexcept;

    const YSpectralSplitterSettings& GetSettings() const noexcept { return settings; }

protected:
    void ProcessFrame(float* const* frames, float* const* spectra, int32_t n) noexcept override;

private:
    using YOverlapAddProcessor::Configure;
    void PrepareBandBuffers(int32_t n);

    YSpectralSplitterSettings settings;
    double slope = 1.0;
    std::vector<double> upperEdges;
    std::vector<double> lowerEdges;
    std::vector<std::vector<YTransientBin>> transientBins;
    // Per frame: magnitude, measure and gain of N/2 bins.
    YFloatArray magnitudes;
    YFloatArray measures;
    YFloatArray gains;
    // bands x channels buffers of one block, and their table.
    YFloatArray bandStore;
    std::vector<float*> bandPointers;
    int32_t bandBlock = 0;
};
