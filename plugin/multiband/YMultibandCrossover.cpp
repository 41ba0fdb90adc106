/*
 * Turns a settings record into a working crossover and keeps the signal memories that go with it.
 * Build picks a design by mode: analog sections, FIR kernels, or a level, stereo or spectral
 * splitter. CanBuildInPlace is asked beforehand, and ContinueFrom afterwards lets a new crossover
 * take over the running state of the one it replaces. While lanesLive is set, the newest memories
 * of the first two analog channels are in the lanes, so code that changes or hands over
 * analogStates calls SettleLanes first.
 */
#include "plugin/multiband/YMultibandCrossover.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "kernels/VecFloatArray.h"

namespace {

// The two limits span exactly three decades, and BuildSplitterMode divides by 3.0 on that basis.
constexpr double kLowestEdge = 20.0;
constexpr double kHighestEdge = 20000.0;
// Edges stay below this share of the sample rate, where the designs are stable.
constexpr double kEdgeLimit = 0.45;

int32_t ResolvedMode(const YCrossoverSettings& settings) noexcept {
    const int32_t mode = std::clamp(settings.type, int32_t(0), int32_t(kCrossoverSerial));
    // At slope 0 or 1 the analog-magnitude kernels are not used and the plain analog mode runs
    // instead. Callers compare and store this resolved mode, not the requested type.
    return mode == kCrossoverAnalogLP && settings.slope <= 1 ? int32_t(kCrossoverAnalog) : mode;
}

int32_t Bands(const YCrossoverSettings& settings) noexcept {
    return std::clamp(settings.bandCount, int32_t(1), YCrossoverSettings::kMaxBands);
}

double SampleRate(const YCrossoverSettings& settings) noexcept {
    const double rate = settings.sampleRate;
    // The finite test comes first because a NaN would pass through the clamp unchanged.
    return std::isfinite(rate) ? std::clamp(rate, 8000.0, 768000.0) : 48000.0;
}

// The edge values in ascending order, a value that is not finite at the lowest edge.
void SortedEdges(const YCrossoverSettings& settings, double* values) noexcept {
    const int32_t count = Bands(settings) - 1;
    for (int32_t j = 0; j < count; ++j) {
        // Values that are not finite are replaced before the sort, since a NaN breaks the ordering
        // that std::sort depends on.
        const double v = settings.edges[j];
        values[j] = std::isfinite(v) ? v : std::log10(kLowestEdge);
    }
    std::sort(values, values + count);
}

double Unit(double value) noexcept {
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
}

int32_t Rounded(double value) noexcept {
    // The upper bound is 2^30, so the result fits 32 bits and is itself a power of two that
    // NearestPowerOfTwo can return.
    return int32_t(std::lround(std::clamp(value, 0.0, 1073741824.0)));
}

int32_t Slope(const YCrossoverSettings& settings) noexcept {
    return std::clamp(settings.slope, int32_t(0), YAnalogCrossover::kSlopeCount - 1);
}

// The filtered channels: every bus's stride.
int32_t Channels(const YCrossoverSettings& settings) noexcept {
    return std::max(settings.inputBusCount, int32_t(0)) * std::max(settings.channelStride, int32_t(0));
}

int32_t MaxBlock(const YCrossoverSettings& settings) noexcept {
    return std::max(settings.maxBlockSize, int32_t(1));
}

// The spectral splitter of mode wanted for n bands whose edges lie at levels
// (dB), with the level slope's sharpness.
YSpectralSplitterSettings SpectralSettings(const YCrossoverSettings& settings, int32_t wanted,
                                           const double* levels, double sharpness) {
    const int32_t n = Bands(settings);
    const double rate = SampleRate(settings);
    const double resolution = Unit(settings.spectralResolution);
    // Five steps, 0 to 4, choose a frame of 512 to 8192 samples at 48 kHz. A resolution of 0.5
    // gives step 2 and 2048 samples, and at 96 kHz 4096, so the frame's duration stays about the
    // same.
    const int32_t r4 = int32_t(std::lround(4.0 * resolution));
    YSpectralSplitterSettings split;
    split.mode = wanted - kCrossoverSpectrum;
    split.channels = std::max(settings.channelCount, int32_t(1));
    // The stride is never less than the channel count, so one bus's channels cannot run into the
    // next bus.
    split.stride = std::max(settings.channelStride, split.channels);
    split.frameSize = NearestPowerOfTwo(Rounded(rate / 48000.0 * std::ldexp(1.0, 9 + r4)));
    split.bands = n;
    split.sampleRate = rate;
    split.overlap = 0.6 + 0.3 * resolution;
    split.edgeLevels.assign(levels, levels + n - 1);
    split.sharpness = sharpness;
    split.tilt = std::isfinite(settings.tone) ? std::clamp(settings.tone, -12.0, 12.0) : 0.0;
    const double c = Unit(settings.smoothing);
    // The square gives finer control near zero, and the most is a quarter of a frame: 0.5 with a
    // frame of 2048 gives 0.25 * 0.25 * 2048 = 128.
    split.smoothing = Rounded(c * c * 0.25 * split.frameSize);
    split.transientWindow = std::isfinite(settings.transientResolution) ? settings.transientResolution : 0.05;
    split.transientRelease = std::isfinite(settings.transientRelease) ? settings.transientRelease : 0.01;
    split.maxBlockSize = MaxBlock(settings);
    return split;
}

YBandEdgeDisplay EdgeDisplayOf(int32_t mode) noexcept {
    switch (mode) {
    case kCrossoverLevel:
    case kCrossoverSpectrum:
        return YBandEdgeDisplay::kLevel;
    case kCrossoverPanorama:
        return YBandEdgeDisplay::kPanorama;
    case kCrossoverMidSide:
    case kCrossoverParallel:
    case kCrossoverTonalTransient:
    case kCrossoverSerial:
        return YBandEdgeDisplay::kPlain;
    default:
        return YBandEdgeDisplay::kFrequency;
    }
}

} // namespace

// Rounds to the nearer power of two and takes the lower one on a tie: 1882 becomes 2048, while 3
// becomes 2 and 6 becomes 4. Values below 3, zero and negatives included, come back unchanged. The
// comparison is done in 64 bits because the upper candidate can be 2^31.
int32_t NearestPowerOfTwo(int32_t x) noexcept {
    if (x < 3) return x;
    const int64_t a = int64_t(std::bit_ceil(uint32_t(x)));
    return std::llabs(a - x) < std::llabs(a / 2 - x) ? int32_t(a) : int32_t(a / 2);
}

YMultibandCrossover::YMultibandCrossover() {
    // Reserving for the largest band count lets the level design refill its thresholds later
    // without allocating.
    levelSplitter.Reserve(YCrossoverSettings::kMaxBands);
    stereoSplitter.Reserve(YCrossoverSettings::kMaxBands);
}

YMultibandCrossover::~YMultibandCrossover() = default;

// Tells whether Build can refit the current object instead of a fresh one. A different resolved
// mode or band count rules that out; what remains depends on whether the mode has storage to size.
bool YMultibandCrossover::CanBuildInPlace(const YCrossoverSettings& settings, bool reset) const noexcept {
    const int32_t wanted = ResolvedMode(settings);
    if (wanted != mode || Bands(settings) != bandCount) return false;
    switch (wanted) {
    case kCrossoverAnalog:
        // A reset rules out the analog mode with two or more bands, because resetting a state
        // frees its scratch and the rebuild has to allocate it again.
        if (reset || bandCount < 2) return bandCount < 2;
        return analogStates.Count() == Channels(settings);
    case kCrossoverLevel:
    case kCrossoverPanorama:
    case kCrossoverMidSide:
    case kCrossoverParallel:
    case kCrossoverSerial:
        return true;
    default:
        // The kernel and spectral modes set up buffers and transforms in their builds, so they
        // qualify only when there is nothing to split.
        return bandCount < 2;
    }
}

void YMultibandCrossover::Build(const YCrossoverSettings& settings, bool reset) {
    // Must come before the new design: the lanes were loaded under the old sections and band
    // layout, and have to be stored back under the same ones.
    SettleLanes();
    // Sized once, so that an in-place build on the audio thread finds it.
    if (!lanes) lanes = std::make_unique<YCrossoverLanes>();
    const int32_t n = Bands(settings);
    // This is still the requested type. BuildFrequencyMode resolves it again and stores the mode
    // that actually runs.
    const int32_t wanted = std::clamp(settings.type, int32_t(0), int32_t(kCrossoverSerial));
    double values[YCrossoverSettings::kMaxBands - 1] = {};
    SortedEdges(settings, values);
    bandCount = n;
    builtFrom = settings;

    // One band needs no splitting, so the states are dropped and the latency is 0.
    if (n < 2) {
        analogStates.Clear();
        convolutionStates.Clear();
        spectralSplitters.Clear();
        latency = 0;
        mode = wanted;
    } else if (wanted <= kCrossoverHybrid) {
        spectralSplitters.Clear();
        BuildFrequencyMode(settings, values, reset);
    } else {
        analogStates.Clear();
        convolutionStates.Clear();
        if (wanted <= kCrossoverParallel) spectralSplitters.Clear();
        BuildSplitterMode(settings, wanted, values, reset);
    }
    edgeDisplay = EdgeDisplayOf(mode);
}

void YMultibandCrossover::BuildFrequencyMode(const YCrossoverSettings& settings, const double* values,
                                             bool reset) {
    const int32_t n = Bands(settings);
    const int32_t effective = ResolvedMode(settings);
    const double rate = SampleRate(settings);
    double edges[YCrossoverSettings::kMaxBands - 1];
    // At 48 kHz the limit is 20000 Hz, since 0.45 * 48000 = 21600 is higher; at 32 kHz it drops to
    // 14400 Hz. Edges above it all land on the limit.
    const double highest = std::min(kHighestEdge, kEdgeLimit * rate);
    for (int32_t j = 0; j < n - 1; ++j)
        edges[j] = std::clamp(std::pow(10.0, values[j]), kLowestEdge, highest);
    if (effective == kCrossoverAnalog) {
        latency = 0;
        analog.Design(n, edges, rate, Slope(settings));
        const int32_t channels = Channels(settings);
        analogStates.SetCount(channels);
        for (int32_t c = 0; c < channels; ++c) {
            // Reset has to come first, because it forgets the layout and frees the scratch that
            // the next two calls set up again. Without it an unchanged band count keeps the
            // filters running through a new design.
            if (reset) analogStates[c].Reset();
            analogStates[c].SetBandCount(n);
            analogStates[c].ReserveScratch(MaxBlock(settings));
        }
        convolutionStates.Clear();
    } else {
        BuildKernels(settings, effective, edges, reset);
    }
    mode = effective;
}

void YMultibandCrossover::BuildKernels(const YCrossoverSettings& settings, int32_t effective,
                                       const double* edges, bool reset) {
    const int32_t n = Bands(settings);
    const double rate = SampleRate(settings);
    const int32_t slope = Slope(settings);
    if (!fir) fir = std::make_unique<YFIRCrossover>();
    if (effective == kCrossoverAnalogLP) {
        // Here the analog sections only supply the impulse responses for the kernels; the audio
        // itself runs through the convolution.
        analog.Design(n, edges, rate, slope);
        // Steeper slopes get longer kernels: up to slope 4 it is 2048 taps at 48 kHz, at slope 7
        // it is 7 * 2048 - 6144 = 8192. The count grows with the rate and is then rounded to a
        // power of two.
        const int32_t taps = Rounded((std::max(slope, int32_t(4)) * 2048.0 - 6144.0) * rate / 48000.0);
        fir->DesignAnalogLP(n, analog, NearestPowerOfTwo(taps));
    } else {
        fir->DesignLinearPhase(n, edges, rate, NearestPowerOfTwo(Rounded(2048.0 * rate / 48000.0)),
                               effective == kCrossoverHybrid);
    }
    latency = fir->Latency();
    analogStates.Clear();
    const int32_t channels = Channels(settings);
    convolutionStates.SetCount(channels);
    for (int32_t c = 0; c < channels; ++c) {
        YConvolutionStateList& list = convolutionStates[c];
        if (reset) list.Clear(false);
        list.SetCount(n);
        for (int32_t b = 0; b < n; ++b) {
            YFFTBuffers& kernel = fir->kernels[b];
            // Queues and overlap of another FFT size would shift the stream.
            if (list[b].fftSize != kernel.FFTSize()) list[b].Reset();
            // Every state is prepared for the longest block here, on the set-up path, ahead of the
            // audio thread's convolution.
            kernel.PrepareState(list[b], MaxBlock(settings));
        }
    }
}

void YMultibandCrossover::BuildSplitterMode(const YCrossoverSettings& settings, int32_t wanted,
                                            const double* values, bool reset) {
    const int32_t n = Bands(settings);
    latency = 0;
    double positions[YCrossoverSettings::kMaxBands - 1];
    double levels[YCrossoverSettings::kMaxBands - 1];
    for (int32_t j = 0; j < n - 1; ++j) {
        // Turns the logarithmic frequency into a position from 0 to 1: 20 Hz is 0, about 632 Hz is
        // 0.5 and 20 kHz is 1.
        positions[j] = std::clamp((values[j] - std::log10(kLowestEdge)) / 3.0, 0.0, 1.0);
        const double square = positions[j] * positions[j];
        // The same position read as a level: 0.5 gives 20 * log10(0.25), about -12 dB, and 1 gives
        // 0 dB. The floor keeps the logarithm finite and puts position 0 at about -80 dB.
        levels[j] = 20.0 * std::log10(std::max(square, double(0.0001f)));
    }
    // Runs from 0.1 to 10.1, with 0.5 giving 1.35. The added 0.1 keeps the slope above zero, since
    // the level splitter divides by it.
    const double k = 10.0 * std::pow(Unit(settings.levelSlope), 3.0) + 0.1;
    if (wanted == kCrossoverLevel) {
        levelSplitter.Design(n, levels, k);
    } else if (wanted == kCrossoverPanorama || wanted == kCrossoverMidSide) {
        if (reset) stereoSplitter.Reset();
        stereoSplitter.SetBands(n, positions, wanted == kCrossoverMidSide);
    } else if (wanted == kCrossoverSpectrum || wanted == kCrossoverTonalTransient) {
        const YSpectralSplitterSettings split = SpectralSettings(settings, wanted, levels, k);
        // Each input bus has a splitter of its own, all with the same settings, so a single frame
        // length describes the latency of them all.
        spectralSplitters.SetCount(std::max(settings.inputBusCount, int32_t(0)));
        for (int32_t i = 0; i < spectralSplitters.Count(); ++i) spectralSplitters[i].Configure(split);
        latency = split.frameSize;
    }
    // The parallel and serial modes arrive here with nothing designed, since they need no splitter
    // from this class.
    mode = wanted;
}

void YMultibandCrossover::ConvolveBand(int32_t channel, int32_t band, const float* input, float* output,
                                       int32_t count) noexcept {
    if (count <= 0) return;
    if (!fir || channel < 0 || channel >= convolutionStates.Count() || band < 0 ||
        band >= std::min(fir->kernels.Count(), convolutionStates[channel].Count())) {
        // Without a kernel or state for this channel and band the signal passes unfiltered. The
        // arrays may overlap, hence memmove.
        if (output != input) std::memmove(output, input, sizeof(float) * std::size_t(count));
        return;
    }
    YConvolutionState& state = convolutionStates[channel][band];
    fir->kernels[band].Convolve(state, input, output, count);
    // An infinite or NaN sample left in the state could come back in later blocks, so the block is
    // silenced and the state starts afresh.
    if (!VecAllAbsWithin(output, count, FLT_MAX)) {
        std::memset(output, 0, sizeof(float) * std::size_t(count));
        state.Reset();
    }
}

// Runs the first two analog channels together in the lanes. On false nothing usable was produced
// and the caller has to split the bands another way; the memories are then back in analogStates,
// so that path continues from the right place.
bool YMultibandCrossover::RunLanes(const YBandLaneRamps& ramps, const float* left, const float* right,
                                   float* const* outs, int32_t count) noexcept {
    if (!lanes || mode != kCrossoverAnalog || analogStates.Count() < 2) return false;
    // The memories are loaded once and stay in the lanes from block to block, until SettleLanes
    // stores them back.
    if (!lanesLive) {
        if (!analog.LoadLanes(analogStates[0], analogStates[1], *lanes)) return false;
        lanesLive = true;
    }
    if (VecCrossoverLanesRun(lanes.get(), &ramps, left, right, outs, count)) return true;
    SettleLanes();
    return false;
}

void YMultibandCrossover::SettleLanes() noexcept {
    if (!lanesLive) return;
    // Cleared before the store, so that the lanes are written back once and a second call does
    // nothing.
    lanesLive = false;
    if (lanes && analogStates.Count() >= 2) analog.StoreLanes(analogStates[0], analogStates[1], *lanes);
}

// Takes over the previous crossover's running memories where both have the same shape, so that a
// redesign does not restart the filters. On a mismatch this object keeps the states it was built
// with.
void YMultibandCrossover::ContinueFrom(YMultibandCrossover& previous) noexcept {
    previous.SettleLanes();
    SettleLanes();
    if (previous.mode != mode || previous.bandCount != bandCount || bandCount < 2) return;
    switch (mode) {
    case kCrossoverAnalog:
        // The scratch buffers move along with the states, so the old ones must hold this
        // crossover's longest block. Channel 0 stands for the rest because Build reserves the same
        // length for each channel.
        if (previous.analogStates.Count() == analogStates.Count() &&
            (analogStates.Count() == 0 ||
             previous.analogStates[0].ScratchCapacity() >= analogStates[0].ScratchCapacity()))
            analogStates.Swap(previous.analogStates);
        break;
    case kCrossoverAnalogLP:
    case kCrossoverLinearPhase:
    case kCrossoverHybrid:
        if (!fir || !previous.fir || previous.convolutionStates.Count() != convolutionStates.Count()) return;
        // All bands are compared before the swap, because the lists change hands as a whole and
        // one band of another size would bring queues that do not fit its kernel.
        for (int32_t b = 0; b < bandCount; ++b)
            if (previous.fir->kernels[b].FFTSize() != fir->kernels[b].FFTSize()) return;
        convolutionStates.Swap(previous.convolutionStates);
        break;
    case kCrossoverPanorama:
    case kCrossoverMidSide:
        // The loop below indexes the other splitter's weights up to this band count, so the two
        // counts must agree.
        if (previous.stereoSplitter.bandCount != bandCount) return;
        for (int32_t k = 0; k < bandCount; ++k) {
            stereoSplitter.previousA[std::size_t(k)] = previous.stereoSplitter.weightsA[std::size_t(k)];
            stereoSplitter.previousB[std::size_t(k)] = previous.stereoSplitter.weightsB[std::size_t(k)];
            stereoSplitter.changed[std::size_t(k)] = 1;
        }
        break;
    // Level splitting keeps no signal memory between blocks, and the spectral modes start from the
    // splitters built for them.
    default:
        break;
    }
}
