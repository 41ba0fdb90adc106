// The block processing of a multiband module. Audio thread: nothing here
// allocates, waits or throws.

#include "plugin/multiband/YMultibandBlock.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kernels/VecFloatArray.h"
#include "plugin/multiband/YAudioPluginMB.h"
#include "plugin/multiband/YBandSignal.h"

using YBandSignal::GainRamp;
using YBandSignal::Sanitize;

// The module is held by reference and the splitter is built on its parts, so the owner must
// outlive this object.
YMultibandBlock::YMultibandBlock(YAudioPluginMB& owner) noexcept
    : module(owner), splitter(owner.configuration, owner.settings, owner.parameters, owner.exchange,
                              owner.mix, owner.latencyLines) {}

int32_t YMultibandBlock::BusSlots(int32_t buses) const noexcept {
    return std::max(buses, int32_t(0)) * std::max(module.configuration.channelStride, int32_t(1));
}

void YMultibandBlock::FollowCrossoverParameters() noexcept {
    // A rebuilt crossover can have another latency, so the tracker is asked to look again. The
    // worker is asked in either case.
    if (module.exchange.Follow(module.CurrentCrossoverSettings())) module.road.latencyTracker.Request();
    module.AskWorkerForDesign();
}

void YMultibandBlock::Process(float* const* inputs, float* const* outputs, int32_t n) {
    // Every path that changes a crossover parameter (host, editor, load) is
    // seen here, whether or not it fired the change handler.
    FollowCrossoverParameters();
    YBandMixState& mix = module.mix;
    // A block length below 1 must stop here, because the loop below advances by it and would never
    // end.
    if (n <= 0 || !outputs || mix.Block() < 1 || module.bandPlugins.empty()) return;
    const int32_t inSlots = BusSlots(module.configuration.inputBusCount);
    const int32_t outSlots = BusSlots(module.configuration.outputBusCount);
    float* in[64];
    float* out[64];
    // The pointer tables have 64 entries. Two buses at stride 8 use 16 of them; a layout beyond 64
    // returns before a table is filled.
    if (inSlots > 64 || outSlots > 64) return;
    // The bands' tap and meter signals of each chunk land at the chunk's place.
    const int32_t start = module.GetBlockRoad().subBlockPosition;
    for (int32_t done = 0; done < n; done += mix.Block()) {
        // With 1000 samples and a block length of 256 the chunks are 256, 256, 256 and 232
        // samples.
        const int32_t m = std::min(mix.Block(), n - done);
        // A missing channel stays null instead of becoming a null pointer plus an offset, so the
        // later null checks still recognise it.
        for (int32_t i = 0; i < inSlots; ++i) in[i] = inputs && inputs[i] ? inputs[i] + done : nullptr;
        for (int32_t i = 0; i < outSlots; ++i) out[i] = outputs[i] ? outputs[i] + done : nullptr;
        module.GetBlockRoad().SetSubBlockPosition(start + done);
        ProcessChunk(inputs ? in : nullptr, out, m);
    }
    // Puts back the position found on entry, so that the caller does not see the offset of the
    // last chunk.
    module.GetBlockRoad().SetSubBlockPosition(start);
}

void YMultibandBlock::ProcessChunk(float* const* inputs, float* const* outputs, int32_t n) noexcept {
    const YProcessingConfiguration& configuration = module.configuration;
    YBandMixState& mix = module.mix;
    const int32_t stride = std::max(configuration.channelStride, int32_t(1));
    const int32_t channels = std::min(configuration.processingChannelCount, stride);
    const int32_t bands = module.GetRunningBandCount();
    // The input has to be read before the bands run, since they may write to the same buffers when
    // the caller processes in place.
    FeedAnalyzerInput(inputs, n);
    // The gains are taken once per chunk and shared by all its bands, so every band follows the
    // same wet and dry ramp.
    const Gains g = mix.BlockGains(module.parameters, module.settings, n);
    const Scratch chunkScratch = mix.Prepare(BusSlots(configuration.inputBusCount),
                                             BusSlots(configuration.outputBusCount), stride, channels, n);
    mix.MakeLevelCurve(module.parameters, module.GetCrossoverMode() == kCrossoverLevel && bands >= 2, n);
    float* const* result = RunBands(g, inputs, outputs, chunkScratch, n);
    FinishOutputs(g, result, outputs, n);
    FeedAnalyzerOutput(outputs, n);
}

float* const* YMultibandBlock::RunBands(const Gains& g, float* const* inputs, float* const* outputs,
                                        const Scratch& s, int32_t n) noexcept {
    const int32_t bands = module.GetRunningBandCount();
    const YBandSplitter::Chunk chunk{bands, module.sideChainActive, inputs};
    if (bands <= 1) {
        // With a master the band goes to the sum buffers, and FinishOutputs then carries it on to
        // the outputs. Without one the band writes the outputs directly and no copy is needed.
        float* const* target = module.masterPlugin ? s.sum : outputs;
        splitter.SplitBand(chunk, g, 0, inputs, s.bandInputs, n, true);
        ProcessBand(g, 0, s.bandInputs, target, target, n);
        return target;
    }
    if (module.GetCrossoverMode() == kCrossoverSerial) {
        for (int32_t b = 0; b < bands; ++b) {
            // The outputs hold the running signal of the chain: band 0 reads the inputs, and each
            // later band reads what the band before it left there.
            splitter.SplitBand(chunk, g, b, b == 0 ? inputs : outputs, s.bandInputs, n, b == 0);
            ProcessBand(g, b, s.bandInputs, outputs, outputs, n);
        }
        return outputs;
    }
    YBandMixState& mix = module.mix;
    if (splitter.SplitAllBands(chunk, g, inputs, n)) {
        // The bands' main channels read their pairs; the other buses carry the same bands.
        const YProcessingConfiguration& configuration = module.configuration;
        const int32_t stride = std::max(configuration.channelStride, int32_t(1));
        const int32_t inSlots = BusSlots(configuration.inputBusCount);
        float* bandInputs[64];
        for (int32_t b = 0; b < bands; ++b) {
            // The table is refilled for each band. At stride 4, slots 0, 1, 4 and 5 point to the
            // band's pair, while slots 2, 3, 6 and 7 point to the split buffers.
            for (int32_t slot = 0; slot < inSlots; ++slot)
                bandInputs[slot] =
                    slot % stride < 2 ? mix.BandPairs()[2 * b + slot % stride] : s.bandInputs[slot];
            ProcessBand(g, b, bandInputs, s.bandOutputs, s.sum, n);
        }
        return s.sum;
    }
    // The flag holds only for this chunk's pairs. It is set before the first SplitBand and cleared
    // after the last, so that a later chunk cannot take old pairs for its own.
    mix.SetPairsReady(splitter.SplitMainPair(chunk, inputs, s.bandInputs, n));
    for (int32_t b = 0; b < bands; ++b) {
        splitter.SplitBand(chunk, g, b, inputs, s.bandInputs, n, true);
        ProcessBand(g, b, s.bandInputs, s.bandOutputs, s.sum, n);
    }
    mix.SetPairsReady(false);
    return s.sum;
}

void YMultibandBlock::FinishOutputs(const Gains& g, float* const* result, float* const* outputs,
                                    int32_t n) noexcept {
    const YProcessingConfiguration& configuration = module.configuration;
    const YMultibandSettings& settings = module.settings;
    const int32_t stride = std::max(configuration.channelStride, int32_t(1));
    const int32_t channels = std::min(configuration.processingChannelCount, stride);
    const int32_t outSlots = BusSlots(configuration.outputBusCount);
    // Output gain, fading to unity as the mix goes dry.
    double outStart = g.outputStart, outEnd = g.outputEnd;
    // Both ends are tested, because a ramp that starts or ends at unity still has to be applied.
    if (std::fabs(outStart - 1) >= 1e-10 || std::fabs(outEnd - 1) >= 1e-10) {
        if (settings.Has(YMultibandSettings::kHasDryWet) && settings.mbDryWetAffectsOutputGain) {
            // With a gain of 2 and a wet share of 0.25 the result is 2 * 0.25 + 0.75 = 1.25; at a
            // wet share of 0 it is exactly 1.
            outStart = outStart * g.wetStart + (1 - g.wetStart);
            outEnd = outEnd * g.wetEnd + (1 - g.wetEnd);
        }
        // The gain is applied to the band sum, ahead of the master, so the master's input level
        // depends on it.
        for (int32_t s = 0; s < outSlots; ++s)
            if (s % stride < channels && result[s])
                GainRamp(result[s], result[s], n, float(outStart), float((outEnd - outStart) / n));
    }
    if (module.RunsMaster()) {
        YAudioPlugin::ProcessPlanned(*module.masterPlugin, result, outputs, n, module);
    } else if (result != outputs) {
        for (int32_t s = 0; s < outSlots; ++s)
            if (s % stride < channels && result[s] && outputs[s])
                std::memcpy(outputs[s], result[s], size_t(n) * sizeof(float));
    }
    // Comes last so that it also covers what the master wrote, and ahead of the analyzer's output
    // feed.
    for (int32_t s = 0; s < outSlots; ++s)
        if (s % stride < channels && outputs[s]) Sanitize(outputs[s], n);
}

void YMultibandBlock::FeedAnalyzerInput(float* const* inputs, int32_t n) noexcept {
    const YProcessingConfiguration& configuration = module.configuration;
    if (module.settings.Has(YMultibandSettings::kFixedBands) || !inputs || configuration.inputBusCount < 1)
        return;
    const int32_t channels = std::min(configuration.processingChannelCount, configuration.channelStride);
    // Only a layout of exactly two input buses has a side-chain here, and it begins one stride
    // after the main bus. Otherwise the main input serves as both signals.
    float* const* side = configuration.inputBusCount == 2 ? inputs + configuration.channelStride : inputs;
    module.analyzer.FeedBeforeProcessing(inputs, side, n, channels);
}

void YMultibandBlock::FeedAnalyzerOutput(float* const* outputs, int32_t n) noexcept {
    const YProcessingConfiguration& configuration = module.configuration;
    if (module.settings.Has(YMultibandSettings::kFixedBands) || configuration.inputBusCount < 1) return;
    const int32_t channels = std::min(configuration.processingChannelCount, configuration.channelStride);
    module.analyzer.FeedAfterProcessing(outputs, n, channels);
}

// Runs one band and delivers it in one of three ways: serial bands leave their result in the
// outputs for the next band, a single band writes its target directly, and parallel bands are
// added to sum. The sum is only added to here, so it must be silent before band 0.
void YMultibandBlock::ProcessBand(const Gains& g, int32_t band, float* const* bandInputs,
                                  float* const* bandOutputs, float* const* sum, int32_t n) noexcept {
    const YProcessingConfiguration& configuration = module.configuration;
    const int32_t stride = std::max(configuration.channelStride, int32_t(1));
    const int32_t channels = std::min(configuration.processingChannelCount, stride);
    const int32_t bands = module.GetRunningBandCount();
    const bool serial = module.GetCrossoverMode() == kCrossoverSerial && bands > 1;
    const int32_t buses = std::min(configuration.inputBusCount, configuration.outputBusCount);
    const bool bypassed = !module.RunsBand(band);
    const bool muted = module.parameters.BandMute(band).IsOn();

    // The first band's tap signal starts the tap sum; when that band does
    // not pass one (bypassed here, or asleep), the sum starts from silence.
    if (band == 0) module.AcceptTapSignal(module.bandPlugins[0].get(), nullptr, n, channels);
    if (!bypassed) {
        YAudioPlugin::ProcessPlanned(*module.bandPlugins[size_t(band)], bandInputs, bandOutputs, n, module);
        // The dry/wet mix is part of the processed path alone; a bypassed band is passed on
        // without it.
        if (module.settings.Has(YMultibandSettings::kHasDryWet))
            MixBandDry(g, band, bandInputs, bandOutputs, n);
    } else if (serial || bands <= 1) {
        // The next serial band, or the caller of a single band, reads the output buffers, so a
        // bypassed band has to copy its input there. Parallel bands need no copy, since the sum
        // below reads their input directly.
        for (int32_t b = 0; b < buses; ++b)
            for (int32_t c = 0; c < channels; ++c) {
                const int32_t s = b * stride + c;
                if (bandOutputs[s] && bandInputs[s] && bandOutputs[s] != bandInputs[s])
                    std::memcpy(bandOutputs[s], bandInputs[s], size_t(n) * sizeof(float));
            }
    }
    // The chain's signal is already in place and there is no sum to add to. The mute, which works
    // on the sum or on a single band's target, is therefore not used in serial mode.
    if (serial) return;
    if (bands <= 1) {
        // A single band has no sum to be left out of, so its mute clears the target itself.
        if (muted)
            for (int32_t s = 0; s < BusSlots(configuration.outputBusCount); ++s)
                if (s % stride < channels && bandOutputs[s])
                    std::memset(bandOutputs[s], 0, size_t(n) * sizeof(float));
        return;
    }
    // The band was processed above even though it is muted, so its plug-in keeps running and only
    // its share of the sum is dropped.
    if (muted) return;
    float* const* signal = bypassed ? bandInputs : bandOutputs;
    for (int32_t b = 0; b < configuration.outputBusCount; ++b)
        for (int32_t c = 0; c < channels; ++c) {
            const int32_t s = b * stride + c;
            // A bypassed band's signal is its input, which has no slots beyond the input buses.
            // With one input bus, two output buses and stride 2, slots 2 and 3 are skipped.
            if (b >= configuration.inputBusCount && bypassed) continue;
            if (!sum[s] || !signal[s]) continue;
            VecAdd(sum[s], signal[s], n);
        }
}

void YMultibandBlock::MixBandDry(const Gains& g, int32_t band, float* const* bandInputs,
                                 float* const* bandOutputs, int32_t n) noexcept {
    const YProcessingConfiguration& configuration = module.configuration;
    YBandLatencyLines& latencyLines = module.latencyLines;
    const int32_t stride = std::max(configuration.channelStride, int32_t(1));
    const int32_t channels = std::min(configuration.processingChannelCount, stride);
    const int32_t bands = module.GetRunningBandCount();
    const bool serial = module.GetCrossoverMode() == kCrossoverSerial && bands > 1;
    const int32_t buses = std::min(configuration.inputBusCount, configuration.outputBusCount);
    float* dryScratch = module.mix.DryScratch();
    // Outside serial mode the dry signal goes through the band's delay line when such lines are in
    // use, so that it can line up with a processed signal that arrives later.
    const bool useDry = !serial && latencyLines.DryInUse() && band < latencyLines.BandCount();
    const bool two = module.settings.Has(YMultibandSettings::kHasDryWet2);
    // There is nothing to mix when the band is fully wet, steady and without a separate dry gain.
    // Delay lines in use rule this out even at full wet, because they must be fed in every block
    // to hold the recent input when the mix moves.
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
                // The delayed signal goes to a scratch buffer because the band's input must stay
                // intact: ProcessBand's caller may still use it. The scratch is overwritten for
                // each channel.
                line->Process(dry, dryScratch, n);
                dry = dryScratch;
            }
            for (int32_t i = 0; i < n; ++i) {
                const float w = g.wetStart + float(i) * g.wetStep;
                // With one control the shares add up to 1: wet 0.25, output 0.8 and dry 0.4 give
                // 0.2 + 0.3 = 0.5. With a separate dry gain the two ramps are independent and may
                // both be 1.
                const float d = two ? g.dryStart + float(i) * g.dryStep : 1.0f - w;
                o[i] = w * o[i] + d * dry[i];
            }
        }
}
