/*
 * Turns the equaliser's parameters and bands into a finished set of filter states for the audio
 * thread, and keeps each channel's filter and detector memory in step with it. Prepare only
 * records the rate and channel count and raises updatePending; the rebuild itself is Update's
 * work. A set is filled in buildingStates, swapped into pendingStates and announced by
 * pendingReady. ResetChannel and ConfigureChannel size the detectors from bandStates, the running
 * set, so a pending set does not affect them until it is taken over.
 */
#include "modules/dynamics/DynamicsProcessorBase.h"
#include "dsp/YEqCutFilters.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "parameters/YParameterKinds.h"

DynamicsProcessorBase::DynamicsProcessorBase() {
    bandGraph.xMin = kMinFrequencyLog;
    bandGraph.xMax = kMaxFrequencyLog;
    bandGraph.yMin = kMinGain;
    bandGraph.yMax = kMaxGain;
}

DynamicsProcessorBase::~DynamicsProcessorBase() = default;

void DynamicsProcessorBase::Prepare(int32_t channelCount, double rate) {
    channels = channelCount;
    sampleRate = rate;
    if (std::fabs(rate - lastDisplayRate) >= 1e-10) {
        lastDisplayRate = rate;
        if (bandLevelGraph) bandLevelGraph->SetSampleRate(rate);
        if (bandGainGraph) bandGainGraph->SetSampleRate(rate);
    }
    const int32_t gridSize = std::max(channelCount, 2);
    for (std::unique_ptr<EqBandItem>& item : bandItems) {
        item->dynamics.ResizeLinkGrid(gridSize);
        item->RefreshCopies();
    }
    // Raised last with release order, so a thread that reads the flag with acquire also sees the
    // rate and grid sizes written above.
    updatePending.store(true, std::memory_order_release);
}

void DynamicsProcessorBase::Update() {
    // The negated test also turns away a NaN rate, which `sampleRate < 1.0` would let through.
    if (!(sampleRate >= 1.0)) return;
    displayRefresh = true;
    // Builders take turns; the set is built outside the lock that the audio
    // thread tries, which is held only to hand the finished set over.
    std::lock_guard<std::mutex> building(rebuildLock);
    const bool reported = gainsReported.load(std::memory_order_acquire);
    if (reported) {
        // The audio thread swaps sets only under the build lock.
        std::lock_guard<std::mutex> hold(buildLock);
        // Copying the gains gives the design below a snapshot of its own, so buildLock is free
        // while the slow work runs.
        bandStates.CopyGainsTo(designGains);
    }
    BuildCascades(buildingStates);
    BuildBandStates(*this, buildingStates, reported ? &designGains : nullptr);
    {
        std::lock_guard<std::mutex> hold(buildLock);
        // The swap returns the previous pending set to buildingStates, where the next rebuild
        // overwrites it; of two quick rebuilds only the newer set stays pending.
        buildingStates.Swap(pendingStates);
        pendingReady.store(true, std::memory_order_release);
    }
    DynamicsProcessorEvent record;
    record.processor = this;
    // rebuildLock is still held here and is not recursive, so nothing run directly from this call
    // may enter Update.
    changed.PostUnlessPending(record);
}

void DynamicsProcessorBase::ClearChannelFilters(EqChannelState& channel) {
    for (EqSectionStateList& list : channel.bandSections) list.Free();
    channel.highPass.fill(YBiquadState{});
    channel.lowPass.fill(YBiquadState{});
}

void DynamicsProcessorBase::ResetDisplays() {
    // The editor's graphs repaint from the raised flag; without an editor
    // there is nothing more to refresh.
    displayRefresh = false;
}

namespace DynamicsProcessorBaseDetail {

// One detector state per band state: new ones are appended, extra ones released.
void SizeDetectors(EqChannelState& channel, int32_t count) {
    count = std::max(count, 0);
    if (int32_t(channel.detectors.size()) > count) channel.detectors.resize(size_t(count));
    while (int32_t(channel.detectors.size()) < count)
        channel.detectors.push_back(std::make_unique<EqDetectorState>());
}

} // namespace DynamicsProcessorBaseDetail

void DynamicsProcessorBase::ResetChannel(EqChannelState& channel) {
    ClearChannelFilters(channel);
    channel.sideChainHighPass = YBiquadState{};
    channel.sideChainLowPass = YBiquadState{};
    DynamicsProcessorBaseDetail::SizeDetectors(channel, bandStates.count);
    for (std::unique_ptr<EqDetectorState>& detector : channel.detectors) {
        detector->detector.Reset();
        detector->delay.Clear();
        detector->filterStates.Free();
    }
    // Until a block reports again, Update passes no gains to BuildBandStates instead of copying
    // ones from before the reset.
    gainsReported = false;
}

void DynamicsProcessorBase::ConfigureChannel(EqChannelState& channel) {
    DynamicsProcessorBaseDetail::SizeDetectors(channel, bandStates.count);
    const size_t followers = bandStates.followers.size();
    // The follower list may be shorter than the detector list or hold nulls; such detectors keep
    // the configuration they have.
    for (size_t b = 0; b < channel.detectors.size() && b < followers; b++)
        if (bandStates.followers[b]) channel.detectors[b]->detector.Configure(*bandStates.followers[b]);
}

void DynamicsProcessorBase::BuildCascades(EqBandStateSet& set) const {
    // The set is reused between rebuilds, so the flags and counts are cleared before the early
    // return, which then leaves both cuts off.
    set.highPassOn = false;
    set.lowPassOn = false;
    set.highPassCount = 0;
    set.lowPassCount = 0;
    if (listenState.Listening() || listenState.singleFilter || !(sampleRate >= 1.0)) return;
    if (highPassFrequency && highPassType) {
        const double f = std::pow(10.0, highPassFrequency->GetValue());
        // A cut at the end of its range counts as off: a parameter of 1.30103 gives 20 Hz, below
        // 21, so no high-pass is designed. The upper bound keeps the design below half the sample
        // rate.
        if (std::isfinite(f) && f >= 21.0 && f <= 0.499 * sampleRate) {
            set.highPassOn = true;
            set.highPassCount =
                YEqCutFilters::DesignCascade(set.highPass, highPassType->GetIndex(), f, sampleRate,
                                             YBiquad::kHighPass6, YBiquad::kHighPass);
        }
    }
    if (lowPassFrequency && lowPassType) {
        const double f = std::pow(10.0, lowPassFrequency->GetValue());
        // At 32000 Hz the bound is 15968 Hz, so a low-pass set to 18000 Hz stays off.
        if (std::isfinite(f) && f <= 19999.0 && f <= 0.499 * sampleRate) {
            set.lowPassOn = true;
            set.lowPassCount = YEqCutFilters::DesignCascade(
                set.lowPass, lowPassType->GetIndex(), f, sampleRate, YBiquad::kLowPass6, YBiquad::kLowPass);
        }
    }
}
