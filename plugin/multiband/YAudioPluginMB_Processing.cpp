// The block processing of YAudioPluginMB: the crossover follows its
// parameters, each chunk of the block is split into the bands, which run
// through their plug-ins and are summed with their gains, panoramas, mutes,
// bypasses and dry/wet. Audio thread: nothing here allocates, waits or throws.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "core/YException.h"
#include "kernels/VecFloatArray.h"
#include "plugin/multiband/YAudioPluginMB.h"

namespace YAudioPluginMBProcessingDetail {

constexpr double kDecibelToLog = 0.11512925464970228;

// dst = src times the gain ramp g0 + i d, a constant gain, or a copy.
void GainRamp(const float* src, float* dst, int32_t n, float g0, float d) noexcept {
    if (!src || !dst) return;
    if (std::fabs(d) >= 1e-10f) {
        for (int32_t i = 0; i < n; ++i) dst[i] = src[i] * (g0 + float(i) * d);
    } else if (std::fabs(g0 - 1.0f) >= 1e-10f) {
        for (int32_t i = 0; i < n; ++i) dst[i] = src[i] * g0;
    } else if (src != dst) {
        std::memcpy(dst, src, size_t(n) * sizeof(float));
    }
}

// Zeroes samples that are not finite, so that one bad block latches nothing
// in a band plug-in or the sum.
void Sanitize(float* x, int32_t n) noexcept {
    if (VecAllAbsWithin(x, n, FLT_MAX)) return;
    for (int32_t i = 0; i < n; ++i)
        if (!std::isfinite(x[i])) x[i] = 0.0f;
}

} // namespace YAudioPluginMBProcessingDetail

using namespace YAudioPluginMBProcessingDetail;

void YAudioPluginMB::ProcessBasicPlugin(float* const* inputs, float* const* outputs, int32_t n) {
    GuardBorder("YAudioPluginMB::ProcessBasicPlugin", [&] {
        // Every path that changes a crossover parameter (host, editor, load)
        // is seen here, whether or not it fired the change handler.
        FollowCrossoverParameters();
        if (n <= 0 || !outputs || mix.Block() < 1 || bandPlugins.empty()) return;
        const int32_t inSlots = BusSlots(configuration.inputBusCount);
        const int32_t outSlots = BusSlots(configuration.outputBusCount);
        float* in[64];
        float* out[64];
        if (inSlots > 64 || outSlots > 64) return;
        // The bands' tap and meter signals of each chunk land at the chunk's place.
        const int32_t start = GetSubBlockPosition();
        for (int32_t done = 0; done < n; done += mix.Block()) {
            const int32_t m = std::min(mix.Block(), n - done);
            for (int32_t i = 0; i < inSlots; ++i) in[i] = inputs && inputs[i] ? inputs[i] + done : nullptr;
            for (int32_t i = 0; i < outSlots; ++i) out[i] = outputs[i] ? outputs[i] + done : nullptr;
            SetSubBlockPosition(start + done);
            ProcessChunk(inputs ? in : nullptr, out, m);
        }
        SetSubBlockPosition(start);
    });
}

void YAudioPluginMB::ProcessChunk(float* const* inputs, float* const* outputs, int32_t n) noexcept {
    const int32_t stride = std::max(configuration.channelStride, int32_t(1));
    const int32_t channels = std::min(configuration.processingChannelCount, stride);
    const int32_t bands = std::min(bandCount, int32_t(bandPlugins.size()));
    FeedAnalyzerInput(inputs, n);
    blockInputs = inputs;
    const Gains g = mix.BlockGains(parameters, settings, n);
    const Scratch chunkScratch = mix.Prepare(BusSlots(configuration.inputBusCount),
                                             BusSlots(configuration.outputBusCount), stride, channels, n);
    mix.MakeLevelCurve(parameters, GetCrossoverMode() == kLevel && bands >= 2, n);
    float* const* result = RunBands(g, inputs, outputs, chunkScratch, n);
    FinishOutputs(g, result, outputs, n);
    FeedAnalyzerOutput(outputs, n);
}

float* const* YAudioPluginMB::RunBands(const Gains& g, float* const* inputs, float* const* outputs,
                                       const Scratch& s, int32_t n) noexcept {
    const int32_t bands = std::min(bandCount, int32_t(bandPlugins.size()));
    if (bands <= 1) {
        float* const* target = masterPlugin ? s.sum : outputs;
        SplitBand(g, 0, inputs, s.bandInputs, n, true);
        ProcessBand(g, 0, s.bandInputs, target, target, n);
        return target;
    }
    if (GetCrossoverMode() == kSerial) {
        for (int32_t b = 0; b < bands; ++b) {
            SplitBand(g, b, b == 0 ? inputs : outputs, s.bandInputs, n, b == 0);
            ProcessBand(g, b, s.bandInputs, outputs, outputs, n);
        }
        return outputs;
    }
    mix.SetPairsReady(SplitMainPair(inputs, s.bandInputs, n));
    for (int32_t b = 0; b < bands; ++b) {
        SplitBand(g, b, inputs, s.bandInputs, n, true);
        ProcessBand(g, b, s.bandInputs, s.bandOutputs, s.sum, n);
    }
    mix.SetPairsReady(false);
    return s.sum;
}

void YAudioPluginMB::FinishOutputs(const Gains& g, float* const* result, float* const* outputs,
                                   int32_t n) noexcept {
    const int32_t stride = std::max(configuration.channelStride, int32_t(1));
    const int32_t channels = std::min(configuration.processingChannelCount, stride);
    const int32_t outSlots = BusSlots(configuration.outputBusCount);
    // Output gain, fading to unity as the mix goes dry.
    double outStart = g.outputStart, outEnd = g.outputEnd;
    if (std::fabs(outStart - 1) >= 1e-10 || std::fabs(outEnd - 1) >= 1e-10) {
        if (settings.Has(YMultibandSettings::kHasDryWet) && settings.mbDryWetAffectsOutputGain) {
            outStart = outStart * g.wetStart + (1 - g.wetStart);
            outEnd = outEnd * g.wetEnd + (1 - g.wetEnd);
        }
        for (int32_t s = 0; s < outSlots; ++s)
            if (s % stride < channels && result[s])
                GainRamp(result[s], result[s], n, float(outStart), float((outEnd - outStart) / n));
    }
    if (masterPlugin && (!settings.Has2(YMultibandSettings::kMasterSwitchable) || settings.masterEnabled)) {
        YAudioPlugin::ProcessBlock(masterPlugin.get(), result, outputs, n, GetTransport().GetInfo());
    } else if (result != outputs) {
        for (int32_t s = 0; s < outSlots; ++s)
            if (s % stride < channels && result[s] && outputs[s])
                std::memcpy(outputs[s], result[s], size_t(n) * sizeof(float));
    }
    for (int32_t s = 0; s < outSlots; ++s)
        if (s % stride < channels && outputs[s]) Sanitize(outputs[s], n);
}

void YAudioPluginMB::FeedAnalyzerInput(float* const* inputs, int32_t n) noexcept {
    if (settings.Has(YMultibandSettings::kFixedBands) || !inputs || configuration.inputBusCount < 1) return;
    const int32_t channels = std::min(configuration.processingChannelCount, configuration.channelStride);
    float* const* side = configuration.inputBusCount == 2 ? inputs + configuration.channelStride : inputs;
    analyzer.FeedBeforeProcessing(inputs, side, n, channels);
}

void YAudioPluginMB::FeedAnalyzerOutput(float* const* outputs, int32_t n) noexcept {
    if (settings.Has(YMultibandSettings::kFixedBands) || configuration.inputBusCount < 1) return;
    const int32_t channels = std::min(configuration.processingChannelCount, configuration.channelStride);
    analyzer.FeedAfterProcessing(outputs, n, channels);
}

void YAudioPluginMB::SplitBand(const Gains& g, int32_t band, float* const* source, float* const* bandInputs,
                               int32_t n, bool firstOfSerial) noexcept {
    const int32_t stride = std::max(configuration.channelStride, int32_t(1));
    const int32_t channels = std::min(configuration.processingChannelCount, stride);
    const int32_t mode = GetCrossoverMode();
    const int32_t bands = std::min(bandCount, int32_t(bandPlugins.size()));
    const bool serial = mode == kSerial && bands > 1;
    const int32_t buses = serial ? std::min(configuration.inputBusCount, configuration.outputBusCount)
                                 : configuration.inputBusCount;
    float start, step;
    mix.BandInputRamp(parameters, settings, g, band, !serial || firstOfSerial, n, start, step);

    // Parallel, serial and one band hand every band the whole signal; so
    // does a crossover not yet built for this band count, to band 0 only,
    // so that the bands still sum to the input.
    const bool split = bands >= 2 && mode != kParallel && !serial && exchange.Current().BandCount() == bands;
    const bool whole = !split && (bands <= 1 || mode == kParallel || serial || band == 0);
    for (int32_t b = 0; b < buses; ++b) {
        if (split) {
            SplitBus(band, b, source, bandInputs, n, start, step);
            continue;
        }
        for (int32_t c = 0; c < channels; ++c) {
            const int32_t s = b * stride + c;
            float* dst = bandInputs[s];
            if (!dst) continue;
            const float* src = source ? source[s] : nullptr;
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
                const float* src = blockInputs ? blockInputs[s] : nullptr;
                if (src)
                    GainRamp(src, dst, n, start, step);
                else
                    std::memset(dst, 0, size_t(n) * sizeof(float));
                Sanitize(dst, n);
            }

    // Alignment of the bands among themselves.
    if (!serial) latencyLines.Align(band, bandInputs, buses, channels, stride, n);
    if (channels == 2) PanBand(g, band, bandInputs, buses, n);
}

void YAudioPluginMB::PanBand(const Gains& g, int32_t band, float* const* bandInputs, int32_t buses,
                             int32_t n) noexcept {
    const int32_t stride = std::max(configuration.channelStride, int32_t(1));
    double p0, dp;
    if (!mix.PanRamp(parameters, settings, g, band, n, p0, dp)) return;
    for (int32_t b = 0; b < buses; ++b) {
        float* l = bandInputs[b * stride];
        float* r = bandInputs[b * stride + 1];
        if (!l || !r) continue;
        for (int32_t i = 0; i < n; ++i) {
            const double p = p0 + i * dp;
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
}

bool YAudioPluginMB::SplitMainPair(float* const* inputs, float* const* bandInputs, int32_t n) noexcept {
    const int32_t stride = std::max(configuration.channelStride, int32_t(1));
    const int32_t channels = std::min(configuration.processingChannelCount, stride);
    const int32_t bands = std::min(bandCount, int32_t(bandPlugins.size()));
    // SplitBus's conditions for running the main pair through the filters together.
    if (GetCrossoverMode() != kAnalog || exchange.Current().Mode() != kAnalog || bands < 2 ||
        exchange.Current().BandCount() != bands || channels < 2 || configuration.inputBusCount < 1 ||
        !inputs || !inputs[0] || !inputs[1] || !bandInputs[0] || !bandInputs[1] ||
        bandInputs[0] == bandInputs[1] || bandInputs[0] == inputs[1] || bandInputs[1] == inputs[0] ||
        exchange.Current().analogStates.Count() < 2 || n > mix.Block() || bands > kMaxBands ||
        !mix.BandPairs()[2 * bands - 1])
        return false;
    return exchange.Current().analog.ProcessBandsPair(exchange.Current().analogStates[0],
                                                      exchange.Current().analogStates[1], inputs[0],
                                                      inputs[1], mix.BandPairs(), n);
}

void YAudioPluginMB::SplitBus(int32_t band, int32_t bus, float* const* source, float* const* bandInputs,
                              int32_t n, float start, float step) noexcept {
    const int32_t stride = std::max(configuration.channelStride, int32_t(1));
    const int32_t channels = std::min(configuration.processingChannelCount, stride);
    const int32_t mode = exchange.Current().Mode();
    const int32_t bands = exchange.Current().BandCount();
    const bool processed = bus == 0 || settings.filterSideChain;
    const bool frequency = mode <= kHybrid;
    float* const* in = bandInputs + size_t(bus) * size_t(stride);
    float* const* src = source ? source + size_t(bus) * size_t(stride) : nullptr;

    // Without a side-chain in use only the main bus is filtered; the other
    // buses carry its band.
    if (frequency && bus > 0 && !sideChainActive) {
        for (int32_t c = 0; c < channels; ++c)
            if (in[c] && bandInputs[c]) std::memcpy(in[c], bandInputs[c], size_t(n) * sizeof(float));
        return;
    }
    if (mode == kSpectrum || mode == kTonalTransient) {
        SplitSpectralBus(band, bus, src, in, n, start, step);
        return;
    }

    // A stereo pair of the analog crossover runs through its filters in one
    // pass; the loop below then only ramps it.
    bool pairSplit = false;
    if (mode == kAnalog && processed && channels >= 2 && src && src[0] && src[1] && in[0] && in[1] &&
        in[0] != in[1] && in[0] != src[1] && in[1] != src[0] &&
        bus * stride + 1 < exchange.Current().analogStates.Count()) {
        if (bus == 0 && mix.PairsReady()) {
            std::memcpy(in[0], mix.BandPairs()[2 * band], size_t(n) * sizeof(float));
            std::memcpy(in[1], mix.BandPairs()[2 * band + 1], size_t(n) * sizeof(float));
        } else {
            exchange.Current().analog.ProcessBandPair(exchange.Current().analogStates[bus * stride],
                                                      exchange.Current().analogStates[bus * stride + 1], band,
                                                      src[0], src[1], in[0], in[1], n);
        }
        pairSplit = true;
    }
    for (int32_t c = 0; c < channels; ++c)
        if (in[c])
            SplitChannel(band, bus * stride + c, src ? src[c] : nullptr, in[c], processed, pairSplit && c < 2,
                         n, start, step);
    if ((mode == kPanorama || mode == kMidSide) && processed) {
        if (channels >= 2 && in[0] && in[1])
            exchange.Current().stereoSplitter.ProcessBand(band, in[0], in[1], in[0], in[1], n);
        // The bands of a channel beyond the pair add up to the channel.
        for (int32_t c = 2; c < channels; ++c)
            if (in[c]) GainRamp(in[c], in[c], n, 1.0f / float(std::max(bands, int32_t(1))), 0.0f);
    }
}

void YAudioPluginMB::ProcessBypassed(float* channel, int32_t n, int32_t row) {
    GuardBorder("YAudioPluginMB::ProcessBypassed", [&] {
        if (!channel || n <= 0 || bandCount < 2 || exchange.Current().Mode() != kAnalog ||
            exchange.Current().BandCount() < 2)
            return;
        // The channel of the pair; the main bus's second channel.
        const int32_t slot = std::clamp(row, int32_t(0), int32_t(1));
        if (slot >= exchange.Current().analogStates.Count()) return;
        YCrossoverState& state = exchange.Current().analogStates[slot];
        exchange.Current().analog.ProcessAllpass(state, slot, channel, channel, n);
        // A non-finite sample would latch in the all-pass memories.
        if (!std::all_of(channel, channel + n, [](float x) { return std::isfinite(x); })) state.Silence();
        Sanitize(channel, n);
    });
}

void YAudioPluginMB::ProcessBand(const Gains& g, int32_t band, float* const* bandInputs,
                                 float* const* bandOutputs, float* const* sum, int32_t n) noexcept {
    const int32_t stride = std::max(configuration.channelStride, int32_t(1));
    const int32_t channels = std::min(configuration.processingChannelCount, stride);
    const int32_t bands = std::min(bandCount, int32_t(bandPlugins.size()));
    const bool serial = GetCrossoverMode() == kSerial && bands > 1;
    const int32_t buses = std::min(configuration.inputBusCount, configuration.outputBusCount);
    const bool bypassed = parameters.BandBypass(band).IsOn();
    const bool muted = parameters.BandMute(band).IsOn();

    // The first band's tap signal starts the tap sum; when that band does
    // not pass one (bypassed here, or asleep), the sum starts from silence.
    if (band == 0) AcceptTapSignal(bandPlugins[0].get(), nullptr, n, channels);
    if (!bypassed) {
        YAudioPlugin::ProcessBlock(bandPlugins[size_t(band)].get(), bandInputs, bandOutputs, n,
                                   GetTransport().GetInfo());
        if (settings.Has(YMultibandSettings::kHasDryWet)) MixBandDry(g, band, bandInputs, bandOutputs, n);
    } else if (serial || bands <= 1) {
        for (int32_t b = 0; b < buses; ++b)
            for (int32_t c = 0; c < channels; ++c) {
                const int32_t s = b * stride + c;
                if (bandOutputs[s] && bandInputs[s] && bandOutputs[s] != bandInputs[s])
                    std::memcpy(bandOutputs[s], bandInputs[s], size_t(n) * sizeof(float));
            }
    }
    if (serial) return;
    if (bands <= 1) {
        if (muted)
            for (int32_t s = 0; s < BusSlots(configuration.outputBusCount); ++s)
                if (s % stride < channels && bandOutputs[s])
                    std::memset(bandOutputs[s], 0, size_t(n) * sizeof(float));
        return;
    }
    if (muted) return;
    float* const* signal = bypassed ? bandInputs : bandOutputs;
    for (int32_t b = 0; b < configuration.outputBusCount; ++b)
        for (int32_t c = 0; c < channels; ++c) {
            const int32_t s = b * stride + c;
            if (b >= configuration.inputBusCount && bypassed) continue;
            if (!sum[s] || !signal[s]) continue;
            for (int32_t i = 0; i < n; ++i) sum[s][i] += signal[s][i];
        }
}

void YAudioPluginMB::MixBandDry(const Gains& g, int32_t band, float* const* bandInputs,
                                float* const* bandOutputs, int32_t n) noexcept {
    const int32_t stride = std::max(configuration.channelStride, int32_t(1));
    const int32_t channels = std::min(configuration.processingChannelCount, stride);
    const int32_t bands = std::min(bandCount, int32_t(bandPlugins.size()));
    const bool serial = GetCrossoverMode() == kSerial && bands > 1;
    const int32_t buses = std::min(configuration.inputBusCount, configuration.outputBusCount);
    float* dryScratch = mix.DryScratch();
    const bool useDry = !serial && latencyLines.DryInUse() && band < latencyLines.BandCount();
    const bool two = settings.Has(YMultibandSettings::kHasDryWet2);
    const bool idle = !useDry && !g.wetRamping && !two && std::fabs(g.wetStart - 1.0f) < 1e-10f;
    if (idle) return;
    for (int32_t b = 0; b < buses; ++b)
        for (int32_t c = 0; c < channels; ++c) {
            const int32_t s = b * stride + c;
            float* o = bandOutputs[s];
            const float* dry = bandInputs[s];
            if (!o || !dry) continue;
            YDelayLine* line =
                useDry && dryScratch ? latencyLines.DryLine(band, size_t(b * channels + c)) : nullptr;
            if (line) {
                line->Process(dry, dryScratch, n);
                dry = dryScratch;
            }
            for (int32_t i = 0; i < n; ++i) {
                const float w = g.wetStart + float(i) * g.wetStep;
                const float d = two ? g.dryStart + float(i) * g.dryStep : 1.0f - w;
                o[i] = w * o[i] + d * dry[i];
            }
        }
}

void YAudioPluginMB::SplitSpectralBus(int32_t band, int32_t bus, float* const* src, float* const* in,
                                      int32_t n, float start, float step) noexcept {
    const int32_t channels =
        std::min(configuration.processingChannelCount, std::max(configuration.channelStride, int32_t(1)));
    const bool processed = bus == 0 || settings.filterSideChain;
    bool complete = src != nullptr;
    for (int32_t c = 0; c < channels && complete; ++c) complete = src[c] && in[c];
    const int32_t k = bus == 0 ? 0 : bus;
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
    for (int32_t c = 0; c < channels; ++c)
        if (in[c]) {
            GainRamp(in[c], in[c], n, start, step);
            Sanitize(in[c], n);
        }
}

void YAudioPluginMB::SplitChannel(int32_t band, int32_t slot, const float* x, float* dst, bool processed,
                                  bool paired, int32_t n, float start, float step) noexcept {
    YMultibandCrossover& crossover = exchange.Current();
    const int32_t mode = crossover.Mode();
    if (!x) {
        std::memset(dst, 0, size_t(n) * sizeof(float));
    } else if (mode == kAnalog) {
        if (processed && slot < crossover.analogStates.Count()) {
            if (!paired) crossover.analog.ProcessBand(crossover.analogStates[slot], band, x, dst, n);
            GainRamp(dst, dst, n, start, step);
        } else {
            GainRamp(x, dst, n, start, step);
        }
    } else {
        GainRamp(x, dst, n, start, step);
    }
    Sanitize(dst, n);
    if (!processed || !x) return;
    if (mode <= kHybrid && mode != kAnalog) {
        crossover.ConvolveBand(slot, band, dst, dst, n);
    } else if (mode == kLevel && mix.LevelCurve()) {
        const YLevelSplitter& levels = crossover.levelSplitter;
        const float* curve = mix.LevelCurve();
        if (n == 1 || curve[0] == curve[1]) {
            const double weight = std::exp(double(float(levels.BandWeight(band, curve[0]))) *
                                           YAudioPluginMBProcessingDetail::kDecibelToLog);
            GainRamp(dst, dst, n, float(weight), 0.0f);
        } else {
            levels.ApplyBandWeights(band, dst, dst, n, curve);
        }
    }
}
