#pragma once
#include <cstdint>
#include <memory>

#include "dsp/YFFTBuffers.h"
#include "plugin/multiband/YAnalogCrossover.h"
#include "plugin/multiband/YCrossoverState.h"
#include "plugin/multiband/YFIRCrossover.h"
#include "plugin/multiband/YLevelSplitter.h"
#include "plugin/multiband/YSpectralSplitterList.h"
#include "plugin/multiband/YStereoSplitter.h"

// Crossover modes, the "Crossover type" choice (11 to 13 build as kSerial).
enum YCrossoverMode : int32_t {
    kCrossoverAnalog = 0,
    kCrossoverAnalogLP = 1,
    kCrossoverLinearPhase = 2,
    kCrossoverHybrid = 3,
    kCrossoverLevel = 4,
    kCrossoverPanorama = 5,
    kCrossoverMidSide = 6,
    kCrossoverParallel = 7,
    kCrossoverSpectrum = 8,
    kCrossoverTonalTransient = 9,
    kCrossoverSerial = 10,
};

// Which display value formats the band edges in a mode.
enum class YBandEdgeDisplay : int32_t { kFrequency, kLevel, kPanorama, kPlain };

// x when x < 3, else the power of two nearest to x, a tie taking the smaller:
// the rounding of lengths scaled from 48 kHz.
int32_t NearestPowerOfTwo(int32_t x) noexcept;

// What a crossover build reads from the plug-in's parameters and set-up.
struct YCrossoverSettings {
    static constexpr int32_t kMaxBands = 6;

    // "Crossover type" index (0 to 13) and "Crossover analog mode" index (0 to 7).
    int32_t type = kCrossoverAnalog;
    int32_t slope = 3;
    int32_t bandCount = 1;
    // bandCount - 1 band-edge values: decimal logarithms of Hz.
    double edges[kMaxBands - 1] = {};
    double sampleRate = 48000.0;
    int32_t inputBusCount = 1;
    // Processed channels and channel stride per bus.
    int32_t channelCount = 2;
    int32_t channelStride = 2;
    // The longest block the audio thread passes; the scratch is sized for it.
    int32_t maxBlockSize = 4096;
    // "Level crossover slope" w (0 to 1), "Crossover tone" (-12 to 12),
    // "Crossover smoothing", "Crossover transient resolution", "Crossover
    // transient release" and "Crossover spectral resolution" (0 to 1).
    double levelSlope = 0.5;
    double tone = 0.0;
    double smoothing = 0.0;
    double transientResolution = 0.05;
    double transientRelease = 0.01;
    double spectralResolution = 0.0;
};

// Every crossover object of a multiband plug-in and their build for a mode:
// the analog crossover and its per-channel states, the linear-phase crossover
// and its per-channel convolution states, the level, stereo and spectral
// splitters. The owner runs the bands through them (the process operations of
// each object) and reports Latency().
// Threads: Build on the set-up path under the owner's ramp lock held
// exclusively; BuildInPlace on the audio thread only when CanBuildInPlace
// says so; the objects' process operations on the audio thread.
class YMultibandCrossover {
public:
    YMultibandCrossover();
    ~YMultibandCrossover();

    // Builds the objects of mode min(type, 10) for the settings; reset
    // silences the states of the mode built. Edges are clamped to 20 Hz ..
    // min(20 kHz, 0.45 fs) and put in ascending order for the frequency modes;
    // a kernel whose FFT size changes gets fresh convolution states.
    void Build(const YCrossoverSettings& settings, bool reset);
    // Takes over the running filter memories of previous (which gets this
    // crossover's fresh ones) when their layout fits: the same mode and band
    // count, channel count and, for the linear-phase modes, FFT sizes; the
    // stereo splitter ramps from previous's weights. So a crossover built off
    // the audio thread continues without a click when swapped in.
    // Threads: under the owner's ramp lock, on either thread; allocates nothing.
    void ContinueFrom(YMultibandCrossover& previous) noexcept;
    // True when Build with these settings would allocate and free nothing,
    // so the audio thread may run it: the mode and band count built now, in
    // the analog (without reset), level, panorama, mid/side, parallel or
    // serial modes. The linear-phase and spectral designs never qualify.
    bool CanBuildInPlace(const YCrossoverSettings& settings, bool reset = false) const noexcept;

    // The settings of the last build.
    const YCrossoverSettings& Settings() const noexcept { return builtFrom; }
    // The mode built (0 to 10): "Analog LP" with a 6 dB slope builds as "Analog".
    int32_t Mode() const noexcept { return mode; }
    // Samples of delay common to every band.
    int32_t Latency() const noexcept { return latency; }
    int32_t BandCount() const noexcept { return bandCount; }
    YBandEdgeDisplay EdgeDisplay() const noexcept { return edgeDisplay; }
    // Band b of one channel (bus x channel stride + channel) through the
    // linear-phase kernel; a non-finite result is silenced and restarts
    // that band's stream, which keeps its latency.
    void ConvolveBand(int32_t channel, int32_t band, const float* input, float* output,
                      int32_t count) noexcept;

    // The main pair's band filters in lane layout (RunLanes), taking
    // over the memories of analogStates[0] and [1] from the first block that
    // runs them until SettleLanes gives them back. Audio thread, or any
    // thread under the owner's ramp lock held exclusively.
    bool RunLanes(const YBandLaneRamps& ramps, const float* left, const float* right, float* const* outs,
                  int32_t count) noexcept;
    // The lanes' memories back into the records, where another path (the
    // one-band forms, a rebuild, a hand-over) reads them next.
    void SettleLanes() noexcept;
    bool LanesLive() const noexcept { return lanesLive; }

    YAnalogCrossover analog;
    YCrossoverStateList analogStates;
    // Created by the first linear-phase build, then kept.
    std::unique_ptr<YFIRCrossover> fir;
    YChannelConvolutionLists convolutionStates;
    YLevelSplitter levelSplitter;
    YStereoSplitter stereoSplitter;
    YSpectralSplitterList spectralSplitters;

private:
    // Build's steps for two bands or more: the analog and linear-phase
    // modes (values: the sorted edges), the linear-phase kernels with their
    // convolution states, and the level, stereo and spectral modes.
    void BuildFrequencyMode(const YCrossoverSettings& settings, const double* values, bool reset);
    void BuildKernels(const YCrossoverSettings& settings, int32_t effective, const double* edges, bool reset);
    void BuildSplitterMode(const YCrossoverSettings& settings, int32_t wanted, const double* values,
                           bool reset);

    std::unique_ptr<YCrossoverLanes> lanes;
    bool lanesLive = false;
    YCrossoverSettings builtFrom;
    int32_t mode = kCrossoverAnalog;
    int32_t latency = 0;
    int32_t bandCount = 0;
    YBandEdgeDisplay edgeDisplay = YBandEdgeDisplay::kFrequency;
};
