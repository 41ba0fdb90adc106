// Set-up of YAudioPlugin: the processing configuration rebuilt under both
// plug-in locks, the internal block size, latency reports and the hand-over
// of a configuration to a child.

#include <algorithm>
#include <cmath>

#include "core/YException.h"
#include "plugin/core/YAudioPlugin.h"

// Does nothing until the sample rate is at least 1. The processing lock is taken before the ramp
// lock, the order that RecomputeLatency and a loading StoreLock also keep; two threads taking them
// in opposite orders could block each other for good.
void YAudioPlugin::Setup() {
    if (sampleRate < 1) return;
    GuardBorder("YAudioPlugin::Setup", [&] {
        YScopedLock processing(GetProcessingLock(), true, 1);
        YScopedLock ramp(GetRampLock(), true, 1);
        Setup_Locked();
    });
}

void YAudioPlugin::Setup_Locked() {
    // Runs once, as the flag is set before the parameters change. StoreLock sets the flag too, so
    // that a later first Setup cannot replace the oversampling a state has loaded. A rate of 96000
    // gives choice 1, 48000 gives choice 0; with five steps, choice 1 becomes the normalized value
    // 1 / 4 = 0.25.
    if ((options.optionFlagsI & YPluginOptions::I::kFirstSetupChoosesOversampling) &&
        !(options.optionFlagsI & YPluginOptions::I::kFirstSetupDone)) {
        options.optionFlagsI |= YPluginOptions::I::kFirstSetupDone;
        const int32_t choice = processingSampleRate > 80000 ? 1 : 0;
        for (YChoiceParameter* parameter : {&oversamplingNormal, &oversamplingOffline})
            if (parameter->GetIndex() != choice)
                parameter->SetNormalizedChecked(double(choice) / double(parameter->GetStepCount() - 1));
    }
    UpdateOversamplingFactor();
    processingSampleRate = std::max(options.oversamplingFactor, 1) * sampleRate;

    transport = YTransportInfo();
    transport.tempo = 120;
    transport.position = 0;
    transport.barStart = 0;
    transport.samplePosition = 0;
    transportRate = processingSampleRate;

    processingFlags.fetch_or(ProcessingFlags::kApplyAtOnce);
    ramps.SetEditRampLength(int32_t(processingSampleRate * 0.02));
    lastBlockLength = 0;
    previousPosition = -1;

    ApplyChannelMode();
    EnsureOversampler(true);

    ResetMIDINotes();
    midiQueue.Clear();

    PrepareProcessing();
    Reset();
    // Takes the flag that the steps so far may have raised. The test after the base class's
    // Setup_Locked then sees only changes made since, and resets a second time for those alone.
    TakeModifiedFlags(ModifiedFlags::kSettingsChanged);

    AllocateLatencyBuffers();
    if ((options.optionFlagsI & YPluginOptions::I::kSleepAsChild) || !parent) UpdateSleepPermission();
    sleepCountdown = kSleepMark;
    sleepFlags |= SleepFlags::kTailPhase;
    asleep.store(false);

    UpdateMaxBlockSize();
    SizeScratch();
    UpdateActivity();

    YAudioPluginBase::Setup_Locked();
    if (TakeModifiedFlags(ModifiedFlags::kSettingsChanged)) Reset();
    bypassOn.store(bypass.IsOn(), std::memory_order_relaxed);
    PublishBlockLayout();
}

// Converts the host's largest block to processing samples: 512 at factor 4 gives 2048. Either
// value below 1 counts as 1.
int32_t YAudioPlugin::GetProcessingBlockLimit() const {
    return std::max(hostMaxBlockSize, 1) * std::max(options.oversamplingFactor, 1);
}

// Caps the block by channel count but never enlarges it: 1024 with 16 channels becomes 256, while
// 64 stays 64.
void YAudioPlugin::UpdateMaxBlockSize() {
    int32_t size = std::max(hostMaxBlockSize, 1);
    if (processingChannelCount >= 32)
        size = std::min(size, 128);
    else if (processingChannelCount >= 16)
        size = std::min(size, 256);
    else if (processingChannelCount >= 8)
        size = std::min(size, 512);
    internalMaxBlockSize = size;
}

int32_t YAudioPlugin::ClampChannelCount(int32_t& count) {
    count = std::max(count, minimumChannelCount);
    channelCount = count;
    return count;
}

void YAudioPlugin::UpdateLatency() {
    Setup();
    latency = GetLatency();
    // The host is told 0 while reporting is switched off; the member keeps the computed figure
    // either way.
    if (hostInterface) hostInterface->ReportLatency(switches.latencyReporting.load() ? latency : 0);
    StopLatencyCountdown();
    latencyRequest.store(true);
    if (IsChild()) {
        LatencyRecord record;
        record.flag = 1;
        latencyChanged.ExecuteImmediately(record);
    }
}

bool YAudioPlugin::RecomputeLatency(bool check, bool force) {
    if (check && !CanUpdateLatency()) return false;
    const int32_t computed = GetLatency();
    if (force || computed != latency) {
        latency = computed;
        if (hostInterface) hostInterface->ReportLatency(switches.latencyReporting.load() ? latency : 0);
        // The buffers are sized after the new latency is stored, and only for callers that asked
        // for the check.
        if (check) {
            YScopedLock processing(GetProcessingLock(), true, 1);
            YScopedLock ramp(GetRampLock(), true, 1);
            AllocateLatencyBuffers();
        }
    }
    StopLatencyCountdown();
    return true;
}

void YAudioPlugin::CopyProcessingSetup(YAudioPlugin& child, bool runSetup) {
    child.options.defaultChannelCount =
        std::min(child.options.defaultChannelCount, options.defaultChannelCount);
    child.channelStride = channelStride;
    const int32_t count = std::max(child.minimumChannelCount, processingChannelCount);
    child.channelCount = count;
    child.processingChannelCount = count;
    child.routedChannelCount = count;
    child.processingSampleRate = processingSampleRate;
    // The parent's processing rate is the child's base rate: 48000 at factor 2 gives the child
    // 96000, which its own Setup multiplies again by the child's factor.
    child.sampleRate = processingSampleRate;
    child.SetRenderingOffline(IsRenderingOffline());
    child.PublishBlockLayout();
    if (runSetup) child.Setup();
}
