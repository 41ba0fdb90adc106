// Set-up of YAudioPlugin: the processing configuration rebuilt under both
// plug-in locks, the internal block size, the sub-block lengths and the
// hand-over of a configuration to a child.

#include <algorithm>
#include <cmath>

#include "core/YException.h"
#include "plugin/core/YAudioPlugin.h"

void YAudioPlugin::Setup() {
    // Below a rate of 1 nothing is set up, since the processing rate and the ramp length are both
    // multiples of it.
    if (configuration.sampleRate < 1) return;
    GuardBorder("YAudioPlugin::Setup", [&] {
        // The processing lock comes before the ramp lock, as in the block entry; the reverse order
        // could deadlock with a block that holds the first and waits for the second.
        YScopedLock processing(Locks().GetProcessingLock(), true, 1);
        YScopedLock ramp(Locks().GetRampLock(), true, 1);
        Setup_Locked();
    });
}

void YAudioPlugin::Setup_Locked() {
    YProcessingConfiguration& c = configuration;
    // Runs at most once: the flag goes up before the parameters change, and StoreLock raises it
    // too, so an oversampling choice that was loaded first is not replaced here.
    if ((options.optionFlagsI & YPluginOptions::I::kFirstSetupChoosesOversampling) &&
        !(options.optionFlagsI & YPluginOptions::I::kFirstSetupDone)) {
        options.optionFlagsI |= YPluginOptions::I::kFirstSetupDone;
        const int32_t choice = c.processingSampleRate > 80000 ? 1 : 0;
        for (YChoiceParameter* parameter : {&builtIns.oversamplingNormal, &builtIns.oversamplingOffline})
            if (parameter->GetIndex() != choice)
                parameter->SetNormalizedChecked(double(choice) / double(parameter->GetStepCount() - 1));
    }
    UpdateOversamplingFactor();
    // A factor of 4 at 48000 Hz gives 192000 Hz, and the 0.02 s edit ramp below then spans 3840
    // samples.
    c.processingSampleRate = std::max(options.oversamplingFactor, 1) * c.sampleRate;

    transport.Restart(c.processingSampleRate);
    c.processingFlags.fetch_or(YProcessingConfiguration::ProcessingFlags::kApplyAtOnce);
    ramps.SetEditRampLength(YProcessingConfiguration::ToSampleCount(c.processingSampleRate * 0.02));

    ApplyChannelMode();
    road.oversamplingStage.EnsureOversampler(*this, true);

    ResetMIDINotes();
    midiQueue.Clear();

    PrepareProcessing();
    Reset();
    // Reset has just run, so the flag is dropped here; only a later step that raises it again
    // leads to the second Reset below.
    TakeModifiedFlags(ModifiedFlags::kSettingsChanged);

    road.outputStage.AllocateLatencyBuffers(*this);
    if ((options.optionFlagsI & YPluginOptions::I::kSleepAsChild) || !GetParent()) UpdateSleepPermission();
    sleep.Restart();

    // The internal size must be known before UpdateActivity derives the sub-block lengths from it,
    // and the control grid restarts only after UpdateActivity has set its length.
    UpdateMaxBlockSize();
    road.subBlockState.Size(c, GetModulatorObjectCount() > 0,
                            std::max(Context().maxLFOBlockSize, int32_t(1)));
    tapSignal.Size(GetProcessingBlockLimit());
    road.subBlockState.sideInputs.Size((options.optionWord & YPluginOptions::Word::kSideInputBuffers)
                                           ? std::min(options.sideInputLimit, c.processingChannelCount)
                                           : 0,
                                       GetProcessingBlockLimit());
    UpdateActivity();
    road.subBlockState.grid.Restart(c.controlGridLength);

    YAudioPluginBase::Setup_Locked();
    road.meterSignals.Setup(c.processingChannelCount, GetProcessingBlockLimit());
    if (TakeModifiedFlags(ModifiedFlags::kSettingsChanged)) Reset();
    road.outputStage.RestartBypass(builtIns.bypass.IsOn());
    // Published last, so that the block entry, which reads the layout without the lock, gets the
    // counts this set-up settled on.
    c.PublishBlockLayout();
}

int32_t YAudioPlugin::GetProcessingBlockLimit() const {
    // The limit counts oversampled samples: a host block of 512 at factor 4 needs room for 2048.
    return std::max(configuration.hostMaxBlockSize, 1) * std::max(options.oversamplingFactor, 1);
}

void YAudioPlugin::UpdateMaxBlockSize() {
    YProcessingConfiguration& c = configuration;
    // More channels get a smaller internal block: with 16 channels a host block of 1024 becomes
    // 256, and below 8 channels the host's size stands.
    int32_t size = std::max(c.hostMaxBlockSize, 1);
    if (c.processingChannelCount >= 32)
        size = std::min(size, 128);
    else if (c.processingChannelCount >= 16)
        size = std::min(size, 256);
    else if (c.processingChannelCount >= 8)
        size = std::min(size, 512);
    c.internalMaxBlockSize = size;
}

int32_t YAudioPlugin::ClampChannelCount(int32_t& count) {
    count = std::max(count, configuration.minimumChannelCount);
    // Written only when it changes: the block entry reads it without the
    // processing lock while a host re-activates the plug-in.
    if (configuration.channelCount != count) configuration.channelCount = count;
    return count;
}

void YAudioPlugin::CopyProcessingSetup(YAudioPlugin& child, bool runSetup) {
    child.options.defaultChannelCount =
        std::min(child.options.defaultChannelCount, options.defaultChannelCount);
    const YProcessingConfiguration& own = configuration;
    YProcessingConfiguration& theirs = child.configuration;
    theirs.channelStride = own.channelStride;
    const int32_t count = std::max(theirs.minimumChannelCount, own.processingChannelCount);
    theirs.channelCount = count;
    theirs.processingChannelCount = count;
    theirs.routedChannelCount = count;
    // The child's base rate is the parent's oversampled one: under a parent at 4 times 48000 Hz it
    // starts from 192000 Hz, and its own factor multiplies that in Setup.
    theirs.processingSampleRate = own.processingSampleRate;
    theirs.sampleRate = own.processingSampleRate;
    theirs.SetRenderingOffline(own.IsRenderingOffline());
    theirs.PublishBlockLayout();
    if (runSetup) child.Setup();
}

void YAudioPlugin::UpdateActivity() {
    YProcessingConfiguration& c = configuration;
    const YPluginContext& context = Context();
    int32_t lfoBlock = context.maxLFOBlockSize;
    if (c.IsRenderingOffline()) lfoBlock = std::min(lfoBlock, context.maxLFOBlockSizeOffline);
    const int32_t internal = std::max(c.internalMaxBlockSize, 1);
    // With a modulator block of 64 and an internal size of 512, sub-blocks are at most 64 samples
    // while the sub-block state is active and 512 otherwise.
    const int32_t fine = std::max(std::min(lfoBlock, internal), 1);
    road.subBlockState.modulatorsActive = HasRunningModulators();
    c.maxSubBlockLength = road.subBlockState.IsActive() ? fine : internal;
    c.fineSubBlockLength = fine;
    c.fineRamps = HasSwitchedOnModulators();
    // The grid does not follow the host's largest block: a cell may span
    // several sub-blocks.
    c.controlGridLength = std::max(lfoBlock, 1);
    road.subBlockState.grid.SetLength(c.controlGridLength);
}
