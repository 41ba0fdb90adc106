/*
 * Runs the equaliser on the audio thread. Each block first takes over a finished rebuild, then is
 * cut into chunks; a chunk's inputs are copied into the outputs, pass the cut filters, and are
 * then worked in place by the bands in order. Static bands of a stereo pair are gathered into one
 * cascade, while a dynamic band measures its source, turns the energies into a gain curve and
 * filters with it. The bands share one set of scratch buffers, so each result must be used before
 * the next step overwrites it. SizeBlockScratch has to run first: until then the channel limit is
 * 0 and blocks return without output.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "kernels/VecFloatArray.h"
#include "kernels/VecIIR.h"
#include "modules/dynamics/EqBandGain.h"
#include "modules/dynamics/EqualizerProcessor.h"

namespace {

// Copies samples held to +-100000 with not-a-number as 0, so that hostile
// input leaves no non-finite filter or detector state behind.
void HeldCopy(float* out, const float* in, int32_t n) noexcept {
    for (int32_t i = 0; i < n; ++i) {
        const float v = in[i];
        out[i] =
            (v >= -100000.0f && v <= 100000.0f) ? v : (v > 0.0f ? 100000.0f : (v < 0.0f ? -100000.0f : 0.0f));
    }
}

float PeakOf(float* const* channels, int32_t c, int32_t n) noexcept {
    float peak = 0.0f;
    for (int32_t k = 0; k < c; ++k)
        for (int32_t i = 0; i < n; ++i) peak = std::max(peak, std::fabs(channels[k][i]));
    return peak;
}

// Running values of the built state that a new build replaces go on in it
// when it filters the same way: same section count, same detection.
void CarryRunningData(EqBandState& from, const YLevelFollower* fromFollower, EqBandState& to,
                      const YLevelFollower* toFollower) noexcept {
    const size_t channels = std::min(from.channelSections.size(), to.channelSections.size());
    for (size_t k = 0; k < channels; ++k) {
        EqSectionStateList& a = from.channelSections[k];
        EqSectionStateList& b = to.channelSections[k];
        // States fit only a cascade with the same number of sections; otherwise the new list keeps
        // the states it was built with.
        if (a.preparedCount == b.preparedCount && a.Count() >= b.preparedCount &&
            b.Count() >= b.preparedCount)
            std::copy_n(a.states.begin(), size_t(b.preparedCount), b.states.begin());
    }
    if (!from.dynamicsActive || !to.dynamicsActive || !fromFollower || !toFollower) return;
    const YLevelFollower& f = *fromFollower;
    const YLevelFollower& g = *toFollower;
    // Exact comparison is enough here: any difference just means that the new detector starts with
    // its own state.
    const bool same = f.AttackCoefficient == g.AttackCoefficient &&
                      f.ManualReleaseCoefficient == g.ManualReleaseCoefficient &&
                      f.ReleaseTimeMode == g.ReleaseTimeMode && f.RMSOff == g.RMSOff &&
                      f.RMSSamples == g.RMSSamples && f.HoldActive == g.HoldActive &&
                      f.HoldSamples == g.HoldSamples && from.detectorDelay == to.detectorDelay &&
                      from.detectorFilter.sectionCount == to.detectorFilter.sectionCount;
    if (!same) return;
    const size_t detectors = std::min(from.channelDetectors.size(), to.channelDetectors.size());
    for (size_t k = 0; k < detectors; ++k) {
        // Exchanging the detectors moves their whole history without copying it. Each detector
        // also points to its set's follower, so both pointers are set again; otherwise the carried
        // detector would go on using the follower of the set being replaced.
        std::swap(from.channelDetectors[k], to.channelDetectors[k]);
        to.channelDetectors[k]->detector.Follower = toFollower;
        from.channelDetectors[k]->detector.Follower = fromFollower;
    }
}

// Null means that the band has no follower, and ProcessBands then treats it as static.
const YLevelFollower* FollowerOf(const EqBandStateSet& set, int32_t b) noexcept {
    return size_t(b) < set.followers.size() ? set.followers[size_t(b)].get() : nullptr;
}

} // namespace

void EqualizerProcessor::SizeBlockScratch(int32_t channelCount) {
    const size_t c = size_t(std::max(channelCount, 1));
    // The layout in chunks is gain, factors, one detector buffer per channel, then one dry copy
    // per channel. For stereo that is 6 * 1024 = 6144 floats, with detectors at 2048 and 3072 and
    // dry copies at 4096 and 5120. The pointers below go stale if this vector is ever sized again
    // without them.
    blockScratch.assign((2 + 2 * c) * size_t(kChunk), 0.0f);
    detectorPointers.assign(c, nullptr);
    dryCopies.assign(c, nullptr);
    for (size_t k = 0; k < c; ++k) {
        detectorPointers[k] = blockScratch.data() + (2 + k) * size_t(kChunk);
        dryCopies[k] = blockScratch.data() + (2 + c + k) * size_t(kChunk);
    }
    dryPointers.assign(c, nullptr);
    sourcePointers.assign(c, nullptr);
    listPointers.assign(c, nullptr);
    scratch.assign(size_t(kChunk), 0.0f);
    scratchChannels = int32_t(c);
}

bool EqualizerProcessor::RebuildIfPending() {
    // The flag is cleared before the rebuild, so a change that arrives during Update raises it
    // again and gets its own rebuild. Clearing it afterwards would lose that change.
    if (!updatePending.exchange(false, std::memory_order_acq_rel)) return false;
    Update();
    return true;
}

bool EqualizerProcessor::TakeOverPendingStates() noexcept {
    if (!pendingReady.load(std::memory_order_acquire)) return false;
    // The audio thread must not wait, so with the lock busy the running set simply serves another
    // block.
    std::unique_lock<std::mutex> hold(buildLock, std::try_to_lock);
    // The flag is tested again because it may have changed between the first look and getting the
    // lock.
    if (!hold.owns_lock() || !pendingReady.load(std::memory_order_acquire)) return false;
    // Old and new bands are paired by index; new bands beyond the common count start with the
    // states they were built with.
    const int32_t common = std::min(bandStates.count, pendingStates.count);
    for (int32_t b = 0; b < common; ++b)
        CarryRunningData(*bandStates.states[size_t(b)], FollowerOf(bandStates, b),
                         *pendingStates.states[size_t(b)], FollowerOf(pendingStates, b));
    // Running data must be carried over before the swap, while both sets are still in their
    // places. The flag falls after it, still under the lock, so that TakeSnapshot finds the newest
    // design in one set or the other.
    bandStates.Swap(pendingStates);
    pendingReady.store(false, std::memory_order_release);
    return true;
}

void EqualizerProcessor::ProcessBlock(const float* const* inputs, const float* const* sideChain,
                                      float* const* outputs, int32_t n, int32_t channelCount) noexcept {
    TakeOverPendingStates();
    // The smallest count wins, since each channel needs both scratch buffers and a channel record.
    const int32_t c = std::min({channelCount, scratchChannels, int32_t(channelStates.size())});
    if (c < 1 || n < 1 || !inputs || !outputs) return;
    // A block of 2500 samples runs as chunks of 1024, 1024 and 452, at offsets 0, 1024 and 2048.
    for (int32_t done = 0; done < n; done += kChunk) {
        const int32_t m = std::min(kChunk, n - done);
        for (int32_t k = 0; k < c; ++k) {
            // Here dryPointers carries the shifted inputs and sourcePointers the shifted outputs.
            // The side-chain is passed unshifted, and SourceOf adds the offset.
            dryPointers[size_t(k)] = inputs[k] + done;
            sourcePointers[size_t(k)] = outputs[k] + done;
        }
        ProcessBands(dryPointers.data(), sideChain && sideChain[0] ? sideChain : nullptr, done,
                     sourcePointers.data(), m, c);
    }
    gainsReported.store(true, std::memory_order_release);
}

const float* EqualizerProcessor::ApplySideChainBandPass(EqBandState& band, EqChannelState& channel,
                                                        const float* x, int32_t n) noexcept {
    // Both stages write to the one scratch buffer, the second in place over the first. The result
    // is valid until the next call, so the caller must finish one channel before it asks for
    // another. With both stages off, the source pointer itself comes back, and it must not be
    // written to.
    if (band.sideChainHighPassOn) {
        VecBiquadStage(&band.sideChainHighPass, &channel.sideChainHighPass, x, scratch.data(), n);
        x = scratch.data();
    }
    if (band.sideChainLowPassOn) {
        VecBiquadStage(&band.sideChainLowPass, &channel.sideChainLowPass, x, scratch.data(), n);
        x = scratch.data();
    }
    return x;
}

void EqualizerProcessor::FeedGraphs(int32_t channel, float level, float low, float high, int32_t n) noexcept {
    // The graphs show a window of channels: with an offset of 2 and a count of 2, channels 2 and 3
    // feed graph channels 0 and 1 and the others are dropped.
    const int32_t j = channel - graphChannelOffset;
    if (j < 0 || j >= graphChannelCount) return;
    if (bandLevelGraph) bandLevelGraph->FeedValue(j, level, n);
    if (bandGainGraph) {
        bandGainGraph->FeedValue(j, low, n);
        bandGainGraph->FeedSecondValue(j, high, n);
    }
}

const float* const* EqualizerProcessor::PrepareChunk(const float* const* inputs, float* const* outputs,
                                                     int32_t n, int32_t c) noexcept {
    EqBandStateSet& set = bandStates;
    // The block as it entered, for bands that measure the input.
    const float* const* dry = inputs;
    // The dry copies are taken before any output is written, so they stay correct when the caller
    // passes the same buffers as inputs and outputs.
    if (set.dryInput) {
        for (int32_t k = 0; k < c; ++k) HeldCopy(dryCopies[size_t(k)], inputs[k], n);
        dry = dryCopies.data();
    }
    for (int32_t k = 0; k < c; ++k) HeldCopy(outputs[k], inputs[k], n);
    for (int32_t k = 0; k < c; ++k) {
        // The running states of the cut filters live in the channel record, not in the band set,
        // so they go on when a rebuild brings new coefficients.
        EqChannelState& ch = *channelStates[size_t(k)];
        const float* source = outputs[k];
        if (set.highPassOn && set.highPassCount > 0) {
            VecIIRCascade(set.highPass.data(), ch.highPass.data(), set.highPassCount, source, outputs[k], n,
                          false);
            source = outputs[k];
        }
        if (set.lowPassOn && set.lowPassCount > 0)
            VecIIRCascade(set.lowPass.data(), ch.lowPass.data(), set.lowPassCount, source, outputs[k], n,
                          false);
    }
    return dry;
}

const float* EqualizerProcessor::SourceOf(const EqBandState& t, const Chunk& chunk, int32_t k) noexcept {
    if (t.sideChain && chunk.sideChain && chunk.sideChain[k]) {
        // This borrows the factor buffer, which is free until the band filters. There is one copy
        // for all channels, so it must be consumed before the next call.
        float* sideChainCopy = blockScratch.data() + kChunk;
        HeldCopy(sideChainCopy, chunk.sideChain[k] + chunk.offset, chunk.n);
        return sideChainCopy;
    }
    // Without a usable side-chain the band measures the dry input or, by default, the outputs as
    // the cut filters and the earlier bands have left them.
    if (t.inputMeasurement) return chunk.dry[k];
    return chunk.outputs[k];
}

void EqualizerProcessor::ProcessListenedBand(const Chunk& chunk, int32_t count) noexcept {
    EqBandStateSet& set = bandStates;
    // With a listened index beyond the built bands, the chunk leaves with just the cut filters
    // applied.
    if (set.listenedBand >= count) return;
    const int32_t n = chunk.n;
    float* const* outputs = chunk.outputs;
    EqBandState& t = *set.states[size_t(set.listenedBand)];
    for (int32_t k = 0; k < chunk.c && size_t(k) < t.channelSections.size(); ++k) {
        const float* x = ApplySideChainBandPass(t, *channelStates[size_t(k)], SourceOf(t, chunk, k), n);
        if (t.detectorMode == 2 || t.detectorFilter.sectionCount == 0) {
            // A band without a usable detector filter is heard as its unfiltered source; when that
            // is already the output there is nothing to move.
            if (x != outputs[k]) std::memmove(outputs[k], x, size_t(n) * sizeof(float));
        } else {
            // Listening keeps its history in the band's section states and does not touch the
            // filter states that DetectBandLevels uses.
            t.detectorFilter.Process(t.channelSections[size_t(k)], x, outputs[k], n);
        }
    }
    if (set.selectedBand == set.listenedBand) {
        const float peak = PeakOf(outputs, chunk.c, n);
        for (int32_t k = 0; k < 2; ++k) FeedGraphs(k, peak, 0.0f, 0.0f, n);
    }
}

void EqualizerProcessor::FlushStereoRun(int32_t& run, const Chunk& chunk) noexcept {
    EqBandStateSet& set = bandStates;
    // A run above zero is gathered only for two channels, so reading outputs[1] here is within
    // bounds. The cascade works in place, and the count returns to zero so that the next run fills
    // the buffers from the start.
    if (run > 0)
        VecIIRCascadeMultiStereo(set.runSections.data(), set.runLeft.data(), set.runRight.data(), run,
                                 chunk.outputs[0], chunk.outputs[1], chunk.outputs[0], chunk.outputs[1],
                                 chunk.n);
    run = 0;
}

void EqualizerProcessor::DetectBandLevels(EqBandState& t, const Chunk& chunk) noexcept {
    float* const* detector = detectorPointers.data();
    const int32_t n = chunk.n;
    for (int32_t k = 0; k < chunk.c; ++k) {
        const float* x = ApplySideChainBandPass(t, *channelStates[size_t(k)], SourceOf(t, chunk, k), n);
        if (t.detectorMode == 2 || t.detectorFilter.sectionCount == 0) {
            // The detector buffers hold energies, not amplitudes: a sample of 0.5 becomes 0.25. In
            // the other branch the squaring has to follow the filter, which works on the signal
            // itself.
            for (int32_t i = 0; i < n; ++i) detector[k][i] = x[i] * x[i];
        } else {
            t.detectorFilter.Process(t.channelDetectors[size_t(k)]->filterStates, x, detector[k], n);
            for (int32_t i = 0; i < n; ++i) detector[k][i] *= detector[k][i];
        }
    }
}

void EqualizerProcessor::FinishDynamicBand(EqBandState& t, int32_t b, const Chunk& chunk, int32_t k,
                                           bool linked, float level, float extreme) noexcept {
    EqBandStateSet& set = bandStates;
    const int32_t n = chunk.n, c = chunk.c;
    float* const* outputs = chunk.outputs;
    float* gain = blockScratch.data();
    float* factors = gain + kChunk;
    std::vector<double>* gains = size_t(b) < set.bandGains.size() ? &set.bandGains[size_t(b)] : nullptr;
    // The graph is fed before the static gain is added, so it shows the dynamic movement alone.
    // With a dynamic gain of -6 and a static gain of 3, it gets -6 while the report and the filter
    // use -3.
    if (b == set.selectedBand) {
        float low = gain[0], high = gain[0];
        for (int32_t i = 1; i < n; ++i) {
            low = std::min(low, gain[i]);
            high = std::max(high, gain[i]);
        }
        if (linked)
            for (int32_t j = 0; j < 2; ++j) FeedGraphs(j, level, low, high, n);
        else
            FeedGraphs(k, level, low, high, n);
    }
    const double total = double(extreme) + t.staticGain;
    if (gains) {
        if (linked)
            for (double& cell : *gains) EqBandStateSet::StoreGain(cell, total);
        else if (size_t(k) < gains->size())
            EqBandStateSet::StoreGain((*gains)[size_t(k)], total);
    }
    const float staticGain = float(t.staticGain);
    for (int32_t i = 0; i < n; ++i) gain[i] += staticGain;
    if (!linked) {
        // A channel with a filter of its own uses it, and the rest fall back on the first one; the
        // section states are separate for each channel either way.
        EqBandFilter& f = t.filters[size_t(k) < t.filters.size() ? size_t(k) : 0];
        listPointers[0] = &t.channelSections[size_t(k)];
        float* one[1] = {outputs[k]};
        f.ProcessDynamicInSteps(listPointers.data(), one, n, 1, gain, factors);
        return;
    }
    // When one side of a stereo pair is switched off, the other is filtered alone with its own
    // states. With both sides off neither branch runs, and the outputs stay as they are.
    if (c == 2 && t.channelEnabled[0] != t.channelEnabled[1]) {
        const int32_t only = t.channelEnabled[0] ? 0 : 1;
        listPointers[0] = &t.channelSections[size_t(only)];
        float* one[1] = {outputs[only]};
        t.filters[0].ProcessDynamicInSteps(listPointers.data(), one, n, 1, gain, factors);
    } else if (c != 2 || t.channelEnabled[0]) {
        for (int32_t j = 0; j < c; ++j) listPointers[size_t(j)] = &t.channelSections[size_t(j)];
        t.filters[0].ProcessDynamicInSteps(listPointers.data(), outputs, n, c, gain, factors);
    }
}

void EqualizerProcessor::ProcessDynamicBand(EqBandState& t, int32_t b, const YLevelFollower& follower,
                                            const Chunk& chunk) noexcept {
    const int32_t n = chunk.n, c = chunk.c;
    float* const* detector = detectorPointers.data();
    float* gain = blockScratch.data();
    // Every channel is measured before any is filtered. Otherwise a band that measures the outputs
    // would see channel 0 already changed by this band when it weighs the channels against each
    // other.
    DetectBandLevels(t, chunk);
    const bool selected = b == bandStates.selectedBand;
    const double l = t.linkAmount;
    float level = 0.0f, extreme = 0.0f;
    // One gain serves all channels for a single channel or for full linking without a grid. A grid
    // can weight each channel differently, so it needs the separate curves below.
    if (c < 2 || (!t.linkGridOn && std::fabs(l - 1.0) < 1e-10)) {
        std::memcpy(gain, detector[0], size_t(n) * sizeof(float));
        for (int32_t k = 1; k < c; ++k) VecAdd(gain, detector[k], n);
        // The result is twice the mean energy: the sum of two channels already is that, one
        // channel is doubled, and six are scaled by 2 / 6.
        if (c != 2) {
            const float scale = 2.0f / float(c);
            for (int32_t i = 0; i < n; ++i) gain[i] *= scale;
        }
        ComputeBandGain(t, *t.channelDetectors[0], follower, gain, n, selected, level, extreme);
        FinishDynamicBand(t, b, chunk, 0, true, level, extreme);
        return;
    }
    const bool unlinked = std::fabs(l) < 1e-10;
    // The weights keep the same total at any link amount, own + (c - 1) * other = 2. For stereo at
    // a link of 0.5, own is 2 * (0.5 + 0.25) = 1.5 and other is 0.5, so equal energies e give 2e,
    // as in the linked case.
    const float own = 2.0f * float((1.0 - l) + l / double(c));
    const float other = 2.0f * float(l / double(c));
    for (int32_t k = 0; k < c; ++k) {
        // A switched-off side gets no gain or filtering, but its measured energy still counts
        // towards the other side's gain.
        if (c == 2 && !t.channelEnabled[k]) continue;
        if (unlinked) {
            for (int32_t i = 0; i < n; ++i) gain[i] = 2.0f * detector[k][i];
        } else {
            const auto weight = [&](int32_t j) {
                if (!t.linkGridOn || size_t(k) >= t.linkGrid.size() ||
                    size_t(j) >= t.linkGrid[size_t(k)].size())
                    return 1.0f;
                const float g = t.linkGrid[size_t(k)][size_t(j)];
                // Squared because it multiplies energies: a grid value of 0.5 weighs a channel's
                // energy by 0.25. A missing cell counts as 1.
                return g * g;
            };
            const float w = own * weight(k);
            // The gain buffer is refilled from the detectors for each channel, because
            // FinishDynamicBand has added the static gain to the previous curve.
            for (int32_t i = 0; i < n; ++i) gain[i] = detector[k][i] * w;
            for (int32_t j = 0; j < c; ++j)
                if (j != k) VecMultiplyAdd(gain, detector[j], n, other * weight(j));
        }
        ComputeBandGain(t, *t.channelDetectors[size_t(k)], follower, gain, n, selected, level, extreme);
        FinishDynamicBand(t, b, chunk, k, false, level, extreme);
    }
}

void EqualizerProcessor::ProcessBands(const float* const* inputs, const float* const* sideChain,
                                      int32_t offset, float* const* outputs, int32_t n, int32_t c) noexcept {
    EqBandStateSet& set = bandStates;
    // PrepareChunk runs inside this initialiser, so even without any band the outputs already hold
    // the copied and cut-filtered input.
    const Chunk chunk{PrepareChunk(inputs, outputs, n, c), sideChain, offset, outputs, n, c};
    const int32_t count = std::min(set.count, int32_t(set.states.size()));
    if (count <= 0) return;
    for (int32_t k = 0; k < c; ++k) channelStates[size_t(k)]->detectorBuffer = detectorPointers[size_t(k)];
    if (set.listenedBand >= 0) {
        ProcessListenedBand(chunk, count);
        return;
    }

    // Neighbouring static bands of a stereo pair gather here and run as one cascade.
    int32_t run = 0;
    // A run needs a place in all three arrays, so the shortest one sets the limit.
    const size_t runRoom = std::min({set.runSections.size(), set.runLeft.size(), set.runRight.size()});
    for (int32_t b = 0; b < count; ++b) {
        EqBandState& t = *set.states[size_t(b)];
        if (t.filters.empty() || t.channelSections.size() < size_t(c)) continue;
        const YLevelFollower* follower = FollowerOf(set, b);
        const bool dynamic =
            !t.plainFilter && t.dynamicsActive && follower && t.channelDetectors.size() >= size_t(c);
        // A band joins the run only if both sides are on and its sections fit. With room for 10
        // and 8 gathered, a band of 4 sections does not fit; the run is then flushed and the band
        // is filtered directly below.
        if (!dynamic && c == 2 && t.channelEnabled[0] && t.channelEnabled[1] &&
            size_t(run) + size_t(std::max(t.filters[0].sectionCount, 0)) <= runRoom) {
            run += t.filters[0].AppendStereoRun(t.channelSections[0], t.channelSections[1],
                                                set.runSections.data() + run, set.runLeft.data() + run,
                                                set.runRight.data() + run);
            if (b == set.selectedBand)
                for (int32_t k = 0; k < 2; ++k) FeedGraphs(k, 0.0f, 0.0f, 0.0f, n);
            continue;
        }
        // The gathered bands come earlier in the order, so they must reach the outputs before this
        // band measures or filters them.
        FlushStereoRun(run, chunk);
        if (dynamic) {
            ProcessDynamicBand(t, b, *follower, chunk);
            continue;
        }
        // The two side switches repeat over further channels: channels 0, 2 and 4 follow the
        // first, 1, 3 and 5 the second.
        for (int32_t k = 0; k < c; ++k)
            if (t.channelEnabled[k % 2])
                t.filters[0].Process(t.channelSections[size_t(k)], outputs[k], outputs[k], n);
        if (b == set.selectedBand)
            for (int32_t k = 0; k < 2; ++k) FeedGraphs(k, 0.0f, 0.0f, 0.0f, n);
    }
    // Static bands at the end of the list have nothing after them to trigger the flush; without
    // this call they would not be heard.
    FlushStereoRun(run, chunk);
}
