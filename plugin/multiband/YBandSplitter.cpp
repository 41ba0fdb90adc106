// The band split of a multiband module. Audio thread: nothing here
// allocates, waits or throws.

#include "plugin/multiband/YBandSplitter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "plugin/multiband/YBandSignal.h"

using YBandSignal::GainRamp;
using YBandSignal::Sanitize;

namespace YBandSplitterDetail {

constexpr double kDecibelToLog = 0.11512925464970228;

} // namespace YBandSplitterDetail

// Fills one band's inputs in a fixed order: gain and split, side-chain for serial bands,
// alignment, then panorama. The ramp is fetched once and shared by the buses, because a second
// BandInputRamp call would find the band gain already moved and return a constant.
void YBandSplitter::SplitBand(const Chunk& chunk, const Gains& g, int32_t band, float* const* source,
                              float* const* bandInputs, int32_t n, bool firstOfSerial) noexcept {
    const int32_t stride = std::max(configuration.channelStride, int32_t(1));
    // Channels are held to the stride so that one bus cannot run into the slots of the next.
    const int32_t channels = std::min(configuration.processingChannelCount, stride);
    const int32_t mode = exchange.Mode();
    const int32_t bands = chunk.bands;
    // A single band in serial mode has no chain and is treated as a plain whole-signal band.
    const bool serial = mode == kCrossoverSerial && bands > 1;
    const int32_t buses = serial ? std::min(configuration.inputBusCount, configuration.outputBusCount)
                                 : configuration.inputBusCount;
    float start, step;
    // In a serial chain the module's input gain belongs to the first band alone. Applied in each
    // of 3 bands, a gain of 2 would come out as 8.
    mix.BandInputRamp(parameters, settings, g, band, !serial || firstOfSerial, n, start, step);

    // Parallel, serial and one band hand every band the whole signal; so
    // does a crossover not yet built for this band count, to band 0 only,
    // so that the bands still sum to the input.
    const bool split =
        bands >= 2 && mode != kCrossoverParallel && !serial && exchange.Current().BandCount() == bands;
    const bool whole = !split && (bands <= 1 || mode == kCrossoverParallel || serial || band == 0);
    for (int32_t b = 0; b < buses; ++b) {
        if (split) {
            SplitBus(chunk, band, b, source, bandInputs, n, start, step);
            continue;
        }
        for (int32_t c = 0; c < channels; ++c) {
            const int32_t s = b * stride + c;
            float* dst = bandInputs[s];
            if (!dst) continue;
            const float* src = source ? source[s] : nullptr;
            // Silence has to be written out, since Prepare does not clear the band inputs and they
            // may still hold another band's samples.
            if (!src || !whole)
                std::memset(dst, 0, size_t(n) * sizeof(float));
            else
                GainRamp(src, dst, n, start, step);
            Sanitize(dst, n);
        }
    }

    // Serial bands carry their outputs on; a side-chain bus beyond the
    // outputs takes the module's own side-chain input in every band.
    if (serial)
        for (int32_t b = buses; b < configuration.inputBusCount; ++b)
            for (int32_t c = 0; c < channels; ++c) {
                const int32_t s = b * stride + c;
                float* dst = bandInputs[s];
                if (!dst) continue;
                const float* src = chunk.moduleInputs ? chunk.moduleInputs[s] : nullptr;
                if (src)
                    GainRamp(src, dst, n, start, step);
                else
                    std::memset(dst, 0, size_t(n) * sizeof(float));
                Sanitize(dst, n);
            }

    // Alignment of the bands among themselves.
    if (!serial) latencyLines.Align(band, bandInputs, buses, channels, stride, n);
    // Exactly two channels also means a stride of at least 2, which PanBand relies on when it
    // reads the slot after the first.
    if (channels == 2) PanBand(g, band, bandInputs, buses, n);
}

void YBandSplitter::PanBand(const Gains& g, int32_t band, float* const* bandInputs, int32_t buses,
                            int32_t n) noexcept {
    const int32_t stride = std::max(configuration.channelStride, int32_t(1));
    double p0, dp;
    // PanRamp is asked once, before the bus loop, so that the buses share one ramp; it stores the
    // new panorama even when it returns false.
    if (!mix.PanRamp(parameters, settings, g, band, n, p0, dp)) return;
    for (int32_t b = 0; b < buses; ++b) {
        float* l = bandInputs[b * stride];
        float* r = bandInputs[b * stride + 1];
        if (l && r) PanPair(l, r, p0, dp, n);
    }
}

void YBandSplitter::PanPair(float* l, float* r, double p0, double dp, int32_t n) noexcept {
    for (int32_t i = 0; i < n; ++i) {
        const double p = p0 + i * dp;
        // Both samples are read before either is written, as the work is in place. The part taken
        // from one channel goes to the other, so the sum stays: 1 and 0.2 become 0.5 and 0.7 at p
        // = 0.5, and 1.1 and 0.1 at p = -0.5.
        const double x = l[i], y = r[i];
        if (p >= 0) {
            l[i] = float((1 - p) * x);
            r[i] = float(y + p * x);
        } else {
            l[i] = float(x - p * y);
            r[i] = float((1 + p) * y);
        }
    }
}

// Splits the main pair into all bands at once, with gain and panorama already applied, and leaves
// the result in the mix's band pairs. A false return comes before any ramp is fetched, so the
// caller can still take the band-by-band way with the smoothed values intact. After a true return
// the ramps are used up.
bool YBandSplitter::SplitAllBands(const Chunk& chunk, const Gains& g, float* const* inputs,
                                  int32_t n) noexcept {
    const int32_t stride = std::max(configuration.channelStride, int32_t(1));
    const int32_t channels = std::min(configuration.processingChannelCount, stride);
    const int32_t bands = chunk.bands;
    YMultibandCrossover& crossover = exchange.Current();
    float* const* pairs = mix.BandPairs();
    // Each band takes two lanes, hence the limit on 2 * bands. The order matters: bands is checked
    // against kMaxBands before it indexes pairs, and a last pair that is not null shows that the
    // scratch covers these bands.
    if (exchange.Mode() != kCrossoverAnalog || crossover.Mode() != kCrossoverAnalog || bands < 2 ||
        2 * bands > YCrossoverLanes::kLanes || crossover.BandCount() != bands ||
        crossover.analog.Slope() < 3 || channels != 2 || chunk.sideChainActive ||
        configuration.inputBusCount < 1 || !inputs || !inputs[0] || !inputs[1] || n > mix.Block() ||
        bands > YBandMixState::kMaxBands || !pairs[2 * bands - 1] || latencyLines.AlignmentInUse() ||
        crossover.analogStates.Count() < 2)
        return false;
    YBandLaneRamps ramps{};
    double panStart[YBandMixState::kMaxBands] = {}, panStep[YBandMixState::kMaxBands] = {};
    for (int32_t b = 0; b < bands; ++b) {
        float start, step;
        mix.BandInputRamp(parameters, settings, g, b, true, n, start, step);
        // GainRamp's three ways in one formula: a step below its limit stays.
        if (std::fabs(step) < 1e-10f) step = 0.0f;
        ramps.gain[2 * b] = ramps.gain[2 * b + 1] = start;
        ramps.gainStep[2 * b] = ramps.gainStep[2 * b + 1] = step;
        if (mix.PanRamp(parameters, settings, g, b, n, panStart[b], panStep[b])) {
            ramps.panned = true;
            ramps.pan[2 * b] = panStart[b];
            // PanPair's rule is the same for both sides once the sign is turned: a lane with pan q
            // keeps 1 - q of itself when q is positive, and adds -q times its partner when q is
            // negative. At a panorama of 0.5 the left lane is halved and the right one, with -0.5,
            // gains half of the left.
            ramps.pan[2 * b + 1] = -panStart[b];
            ramps.panStep[2 * b] = panStep[b];
            ramps.panStep[2 * b + 1] = -panStep[b];
        } else {
            panStart[b] = panStep[b] = 0.0;
        }
    }
    // When RunLanes declines, the loop below uses the ramps already collected. Fetching them again
    // would give constants and lose the movement of this chunk.
    if (crossover.RunLanes(ramps, inputs[0], inputs[1], pairs, n)) return true;
    // Past the clamp limit: the clamped forms with the same ramps.
    for (int32_t b = 0; b < bands; ++b) {
        float* l = pairs[2 * b];
        float* r = pairs[2 * b + 1];
        // The order is that of SplitBand: filter, gain, zeroing of samples that are not finite,
        // panorama. The inputs are read again for each band, so the pairs must not overlap them.
        crossover.analog.ProcessBandPair(crossover.analogStates[0], crossover.analogStates[1], b, inputs[0],
                                         inputs[1], l, r, n);
        for (float* x : {l, r}) {
            GainRamp(x, x, n, ramps.gain[2 * b], ramps.gainStep[2 * b]);
            Sanitize(x, n);
        }
        if (std::fabs(panStart[b]) >= 1e-10 || std::fabs(panStep[b]) >= 1e-10)
            PanPair(l, r, panStart[b], panStep[b], n);
    }
    return true;
}

// Runs only the filters of the main pair for all bands into the band pairs, without gain or
// panorama. SplitBus later copies a band from there and ramps it, unlike after SplitAllBands,
// whose pairs are finished.
bool YBandSplitter::SplitMainPair(const Chunk& chunk, float* const* inputs, float* const* bandInputs,
                                  int32_t n) noexcept {
    const int32_t stride = std::max(configuration.channelStride, int32_t(1));
    const int32_t channels = std::min(configuration.processingChannelCount, stride);
    const int32_t bands = chunk.bands;
    YMultibandCrossover& crossover = exchange.Current();
    // The one-band forms below read the records.
    crossover.SettleLanes();
    // SplitBus's conditions for running the main pair through the filters together.
    if (exchange.Mode() != kCrossoverAnalog || crossover.Mode() != kCrossoverAnalog || bands < 2 ||
        crossover.BandCount() != bands || channels < 2 || configuration.inputBusCount < 1 || !inputs ||
        !inputs[0] || !inputs[1] || !bandInputs[0] || !bandInputs[1] || bandInputs[0] == bandInputs[1] ||
        bandInputs[0] == inputs[1] || bandInputs[1] == inputs[0] || crossover.analogStates.Count() < 2 ||
        n > mix.Block() || bands > YBandMixState::kMaxBands || !mix.BandPairs()[2 * bands - 1])
        return false;
    // The result says whether the pairs hold the bands. PairsReady is not set here, and SplitBus
    // uses the pairs only once it is.
    return crossover.analog.ProcessBandsPair(crossover.analogStates[0], crossover.analogStates[1], inputs[0],
                                             inputs[1], mix.BandPairs(), n);
}

void YBandSplitter::SplitBus(const Chunk& chunk, int32_t band, int32_t bus, float* const* source,
                             float* const* bandInputs, int32_t n, float start, float step) noexcept {
    const int32_t stride = std::max(configuration.channelStride, int32_t(1));
    const int32_t channels = std::min(configuration.processingChannelCount, stride);
    YMultibandCrossover& crossover = exchange.Current();
    const int32_t mode = crossover.Mode();
    const int32_t bands = crossover.BandCount();
    // With filterSideChain off, a side-chain bus that is in use skips the filters and takes just
    // the band's gain.
    const bool processed = bus == 0 || settings.filterSideChain;
    // Relies on the order of the mode constants: those up to kCrossoverHybrid count as splits by
    // frequency. SplitChannel makes the same comparison, so a new mode has to be placed with both
    // in mind.
    const bool frequency = mode <= kCrossoverHybrid;
    float* const* in = bandInputs + size_t(bus) * size_t(stride);
    float* const* src = source ? source + size_t(bus) * size_t(stride) : nullptr;

    // Without a side-chain in use only the main bus is filtered; the other
    // buses carry its band.
    if (frequency && bus > 0 && !chunk.sideChainActive) {
        // Bus 0 must be finished first, which SplitBand's loop ensures by starting there. The copy
        // already contains the gain ramp, so none is applied here.
        for (int32_t c = 0; c < channels; ++c)
            if (in[c] && bandInputs[c]) std::memcpy(in[c], bandInputs[c], size_t(n) * sizeof(float));
        return;
    }
    if (mode == kCrossoverSpectrum || mode == kCrossoverTonalTransient) {
        SplitSpectralBus(band, bus, src, in, n, start, step);
        return;
    }

    // A stereo pair of the analog crossover runs through its filters in one
    // pass; the loop below then only ramps it.
    bool pairSplit = false;
    // Source and destination may be the same channel, but not crosswise: writing in[0] over src[1]
    // would destroy the second input while the pair is still being read. The last test makes sure
    // that both channels have a filter state.
    if (mode == kCrossoverAnalog && processed && channels >= 2 && src && src[0] && src[1] && in[0] && in[1] &&
        in[0] != in[1] && in[0] != src[1] && in[1] != src[0] &&
        bus * stride + 1 < crossover.analogStates.Count()) {
        // Taking the finished band from the pairs keeps the filters from running a second time
        // over the same chunk.
        if (bus == 0 && mix.PairsReady()) {
            std::memcpy(in[0], mix.BandPairs()[2 * band], size_t(n) * sizeof(float));
            std::memcpy(in[1], mix.BandPairs()[2 * band + 1], size_t(n) * sizeof(float));
        } else {
            crossover.analog.ProcessBandPair(crossover.analogStates[bus * stride],
                                             crossover.analogStates[bus * stride + 1], band, src[0], src[1],
                                             in[0], in[1], n);
        }
        // Tells SplitChannel to leave the filter out for the first two channels; otherwise it
        // would process the same states twice.
        pairSplit = true;
    }
    for (int32_t c = 0; c < channels; ++c)
        if (in[c])
            SplitChannel(band, bus * stride + c, src ? src[c] : nullptr, in[c], processed, pairSplit && c < 2,
                         n, start, step);
    // These modes split by the relation between two channels, so they work on the pair after
    // SplitChannel has ramped both. Channels past the pair get an equal share instead: with 4
    // bands, 0.25 in each.
    if ((mode == kCrossoverPanorama || mode == kCrossoverMidSide) && processed) {
        if (channels >= 2 && in[0] && in[1])
            crossover.stereoSplitter.ProcessBand(band, in[0], in[1], in[0], in[1], n);
        // The bands of a channel beyond the pair add up to the channel.
        for (int32_t c = 2; c < channels; ++c)
            if (in[c]) GainRamp(in[c], in[c], n, 1.0f / float(std::max(bands, int32_t(1))), 0.0f);
    }
}

void YBandSplitter::SplitSpectralBus(int32_t band, int32_t bus, float* const* src, float* const* in,
                                     int32_t n, float start, float step) noexcept {
    const int32_t channels =
        std::min(configuration.processingChannelCount, std::max(configuration.channelStride, int32_t(1)));
    const bool processed = bus == 0 || settings.filterSideChain;
    // The spectral splitter takes all channels of a bus together, so one missing source or
    // destination makes the whole bus go unsplit.
    bool complete = src != nullptr;
    for (int32_t c = 0; c < channels && complete; ++c) complete = src[c] && in[c];
    const int32_t k = bus == 0 ? 0 : bus;
    // A bus without a splitter, or one that is not to be filtered, is copied as it is, with
    // silence for a missing source.
    if (processed && complete && k < exchange.Current().spectralSplitters.Count()) {
        exchange.Current().spectralSplitters[k].ProcessBand(band, src, in, n);
    } else {
        for (int32_t c = 0; c < channels; ++c)
            if (in[c]) {
                if (src && src[c])
                    std::memcpy(in[c], src[c], size_t(n) * sizeof(float));
                else
                    std::memset(in[c], 0, size_t(n) * sizeof(float));
            }
    }
    // Gain follows the split here, so both ways above end with the same ramp and the same zeroing
    // of samples that are not finite.
    for (int32_t c = 0; c < channels; ++c)
        if (in[c]) {
            GainRamp(in[c], in[c], n, start, step);
            Sanitize(in[c], n);
        }
}

// Handles one channel of one band. The analog filter runs before the gain, whereas the convolution
// and the level weights come after the gain and after Sanitize, so they are not fed a NaN or an
// infinity.
void YBandSplitter::SplitChannel(int32_t band, int32_t slot, const float* x, float* dst, bool processed,
                                 bool paired, int32_t n, float start, float step) noexcept {
    YMultibandCrossover& crossover = exchange.Current();
    const int32_t mode = crossover.Mode();
    if (!x) {
        std::memset(dst, 0, size_t(n) * sizeof(float));
    } else if (mode == kCrossoverAnalog) {
        // A slot beyond the filter states falls through to the plain gain and so carries the
        // unsplit signal.
        if (processed && slot < crossover.analogStates.Count()) {
            if (!paired) crossover.analog.ProcessBand(crossover.analogStates[slot], band, x, dst, n);
            // For a paired channel dst already holds the filtered band, so the ramp works on dst
            // and not on x.
            GainRamp(dst, dst, n, start, step);
        } else {
            GainRamp(x, dst, n, start, step);
        }
    } else {
        GainRamp(x, dst, n, start, step);
    }
    Sanitize(dst, n);
    // A missing source has been written as silence and an unfiltered bus has its gain, so neither
    // needs the steps below.
    if (!processed || !x) return;
    if (mode <= kCrossoverHybrid && mode != kCrossoverAnalog) {
        crossover.ConvolveBand(slot, band, dst, dst, n);
    } else if (mode == kCrossoverLevel && mix.LevelCurve()) {
        const YLevelSplitter& levels = crossover.levelSplitter;
        const float* curve = mix.LevelCurve();
        // n is tested first because a chunk of one sample has no second curve point. Equal first
        // points take a single weight and one exponential for the chunk; otherwise the weights
        // follow the curve sample by sample.
        if (n == 1 || curve[0] == curve[1]) {
            // BandWeight is taken as decibels and turned into a linear gain: -6 gives about 0.501.
            const double weight = std::exp(double(float(levels.BandWeight(band, curve[0]))) *
                                           YBandSplitterDetail::kDecibelToLog);
            GainRamp(dst, dst, n, float(weight), 0.0f);
        } else {
            levels.ApplyBandWeights(band, dst, dst, n, curve);
        }
    }
}
