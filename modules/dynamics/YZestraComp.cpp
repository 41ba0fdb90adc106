#include "modules/dynamics/YZestraComp.h"

#include <algorithm>
#include <cmath>

#include "plugin/modular/YModuleCatalogue.h"

namespace YZestraCompDetail {

YString Text(const char* text) {
    return YString::ConstructAnsi(text);
}

} // namespace YZestraCompDetail

YZestraComp::YZestraComp(const YModuleDescription* description) : YModulatorPlugin(description) {
    SetNames(YZestraCompDetail::Text("YZestraComp"), YZestraCompDetail::Text("Dynamics"));
    options.multiParameterCount = kMultiParameters;
    // Main input and side-chain.
    configuration.inputBusCount = 2;
    configuration.reservedCount = 2;
    configuration.outputBusCount = 1;
    // The gain follower's start values; UpdateProcessing sets all but Bypassed.
    gainFollower.Depth = 1.0;
    gainFollower.DepthComplement = 0.0;
    gainFollower.Domain = YTransferFollowerSettings::kSquareRoot;
    gainFollower.ChannelLink = 1.0;
    gainFollower.LookAheadSamples = 0;
    gainFollower.Bypassed = false;
    // The analyzer offers the input, the output and the side-chain, shows
    // input and output together and draws its level scale on the second axis.
    analyzer.flags.store((analyzer.flags.load() &
                          ~(YSpectrumAnalyzer::kSideChainSource | YSpectrumAnalyzer::kInputSource |
                            YSpectrumAnalyzer::kLevelScaleFirst | YSpectrumAnalyzer::kLevelScaleSecond)) |
                         YSpectrumAnalyzer::kInputSource | YSpectrumAnalyzer::kLevelScaleSecond |
                         YSpectrumAnalyzer::kSideChainSource);
    analyzer.source.store(3);
    analyzer.alpha = analyzer.defaultAlpha = 0.4f;
    // Nothing shows it before an editor does: its set-up waits for one.
    analyzer.setUpWhenWatched = true;
    // The module reports its gain reduction and its envelope to its owner.
    membership.SetOption(YPluginMembership::Options::kGainReductionOutput |
                             YPluginMembership::Options::kLevelDetectorOutput,
                         true);
}

YZestraComp::~YZestraComp() = default;

YAudioPlugin* CreateYZestraComp(const YModuleDescription* description) {
    // Not marked as a module: it makes the modulators the shared settings ask for.
    return new YZestraComp(description);
}

void RegisterDynamicsModules() {
    SetModuleFactory("ZestraComp", &CreateYZestraComp);
}

void YZestraComp::ReserveDelays(int32_t delaySamples, int32_t lookAheadSamples) {
    const double rate = configuration.processingSampleRate;
    const auto longest = [rate](double seconds) { return int32_t(std::min(std::rint(rate * seconds), 1e9)); };
    delaySamples = std::clamp(delaySamples, int32_t(0), longest(kLongestDelay));
    lookAheadSamples = std::clamp(lookAheadSamples, int32_t(0), longest(kLongestLookAhead));
    for (FollowerSlot& slot : slots)
        for (YDelayLine& line : slot.delays)
            if (line.GetReservedLength() < delaySamples) line.Reserve(delaySamples);
    for (const auto& channel : gainChannels)
        if (channel->LookAhead.GetReservedLength() < lookAheadSamples)
            channel->LookAhead.Reserve(lookAheadSamples);
}

void YZestraComp::ReserveTransformations(FollowerSlot& slot) {
    // Room for edits up to 64 points without the audio thread's rebuild
    // allocating; a transformation that is off never runs and keeps none.
    if (slot.transformInEnabled)
        slot.transformInEvaluator.Reserve(std::max(64, 2 * slot.transformIn.GetPointCount()));
    if (slot.transformOutEnabled)
        slot.transformOutEvaluator.Reserve(std::max(64, 2 * slot.transformOut.GetPointCount()));
}

void YZestraComp::PrepareProcessing() {
    YModulatorPlugin::PrepareProcessing();
    const int32_t c =
        std::clamp(configuration.processingChannelCount, int32_t(1), YFollowerStage::kMaxChannels);
    const double rate = configuration.processingSampleRate;

    gainChannels.resize(size_t(c));
    gainChannelPointers.resize(size_t(c));
    for (int32_t k = 0; k < c; ++k) {
        if (!gainChannels[size_t(k)]) gainChannels[size_t(k)] = std::make_unique<YFollowerStageChannel>();
        gainChannelPointers[size_t(k)] = gainChannels[size_t(k)].get();
    }
    gainFollower.PrepareSideChain(rate);
    // The transfer curves are rebuilt on the audio thread when a processor
    // changes: room for the most points any setting gives.
    transferCurve.Reserve(gainSettings.Curve, gainSettings.SecondCurve);
    gainFollower.KeepRawLevels = true;
    gainFollower.SecondOutput = true;
    gainFollower.MaximumBlockLength = kChunk;
    for (YFollowerStageChannel* channel : gainChannelPointers) gainFollower.ResetChannel(*channel);
    configuredLookAhead = -1;
    // Their curves are the transfer curves: no more points than those hold.
    for (YEnvelopeEvaluator* evaluator : {&gainFollower.CurveEvaluator, &gainFollower.SecondCurveEvaluator})
        evaluator->Reserve(DynamicsTransferCurve::kMaxPoints);

    for (FollowerSlot& slot : slots) {
        if (preparedChannels != c || !slot.detectors) {
            slot.detectors = std::make_unique<YLevelDetector[]>(size_t(c));
            slot.preprocessorStates = std::make_unique<YSideChainChannelState[]>(size_t(c));
        }
        for (int32_t k = 0; k < c; ++k) slot.detectors[size_t(k)].Reset();
        slot.preprocessor.Prepare(rate);
        for (int32_t k = 0; k < c; ++k) slot.preprocessor.Reset(slot.preprocessorStates[size_t(k)]);
        slot.transformIn.RefreshCache();
        slot.transformOut.RefreshCache();
        ReserveTransformations(slot);
        slot.delays.resize(size_t(c));
        for (YDelayLine& line : slot.delays) line.Clear();
    }

    saturators.Prepare(rate, configuration.processingChannelCount);
    // The output saturator reports the level its clipper sets; none until it clips.
    options.optionFlagsI |= YPluginOptions::I::kClipLevelValid;
    road.outputStage.SetClipLevel(-1.0);
    meters.Prepare(locks.GetEditorLock(), c, rate);

    accumulatorScratch.assign(size_t(c) * kChunk, 0.0f);
    slotScratch.assign(size_t(c) * kChunk, 0.0f);
    silence.assign(size_t(kChunk), 0.0f);
    preparedChannels = c;

    // Room for the delays and the look-ahead the settings ask for; a longer
    // one set later is made room for by the next ProcessUpdate.
    double longestDelay = 0;
    for (const FollowerParameters& f : parameters.followerParameters)
        longestDelay = std::max(longestDelay, f.delay.GetValue());
    const double lookAhead = std::clamp(parameters.lookAhead.GetValue(), 0.0, kLongestLookAhead);
    ReserveDelays(std::max(int32_t(std::rint(std::clamp(longestDelay, 0.0, kLongestDelay) * rate)),
                           roomWanted.delay.exchange(0)),
                  std::max(int32_t(std::rint(lookAhead * rate)), roomWanted.lookAhead.exchange(0)));
    equalizer.Prepare(c, rate);
    analyzer.ownerLock = &locks.GetRampLock();
    analyzer.Setup(rate, true);
    UpdateProcessing();
    ConfigureDetectors();
    roomWanted.detectors.store(false);
    updateRequested.store(false);
    // No block runs during set-up: the rebuilt bands go in at once.
    equalizer.updatePending.store(false);
    equalizer.Update();
    equalizer.TakeOverPendingStates();
}

void YZestraComp::ProcessUpdate() {
    YModulatorPlugin::ProcessUpdate();
    // Band edits are built here, off the audio thread, which takes the new
    // set over at a block start.
    equalizer.RebuildIfPending();
    const int32_t delay = roomWanted.delay.load(std::memory_order_relaxed);
    const int32_t ahead = roomWanted.lookAhead.load(std::memory_order_relaxed);
    const bool detectorRoom = roomWanted.detectors.load(std::memory_order_relaxed);
    if (delay <= 0 && ahead <= 0 && !detectorRoom) return;
    {
        YScopedLock parameterLock(GetTopLevel().Locks().GetParameterLock());
        YScopedLock processing(locks.GetProcessingLock(), true, 1);
        YScopedLock ramp(locks.GetRampLock(), true, 1);
        ReserveDelays(roomWanted.delay.exchange(0), roomWanted.lookAhead.exchange(0));
        if (roomWanted.detectors.exchange(false)) ConfigureDetectors();
    }
    updateRequested.store(true);
}

void YZestraComp::ConfigureDetectors() {
    const int32_t channels = std::min(configuration.processingChannelCount, preparedChannels);
    for (FollowerSlot& slot : slots)
        if (slot.active && slot.detectors)
            for (int32_t c = 0; c < channels; ++c) slot.detectors[size_t(c)].Configure(slot.follower);
}

int32_t YZestraComp::GetProcessingLatency() {
    return gainFollower.LookAheadSamples;
}

int32_t YZestraComp::GetTailLength() {
    // The look-ahead holds audio back, so the tail starts after it.
    return gainFollower.LookAheadSamples + (equalizer.GetBandStateCount() + 1) * 1024;
}

void YZestraComp::ResetState() {
    const int32_t c = std::min(preparedChannels, int32_t(gainChannelPointers.size()));
    if (c > 0) gainFollower.ResetState(kChunk, c, gainChannelPointers.data());
}

bool YZestraComp::IsIdle() {
    bool idle = true;
    for (FollowerSlot& slot : slots)
        if (slot.active && slot.detectors && preparedChannels > 0)
            idle = YLevelDetector::FollowersSettled(preparedChannels, slot.detectors.get()) && idle;
    return idle;
}
