// The plug-in core's steps for the block road's stages: the channel mode's
// values derived at set-up (both locks held exclusively) and the input and
// output stages that the sub-block driver runs around the processing (audio
// thread); the oversampling factor, the output clip level and the sleep
// permission.

#include "plugin/core/YBlockStageHooks.h"

#include <algorithm>

#include "core/YException.h"
#include "plugin/core/YAudioPlugin.h"
#include "plugin/core/YChannelModes.h"
#include "plugin/core/YPluginOptions.h"

namespace YBlockStageHooksDetail {

// Oversampling factor of each choice index.
constexpr int32_t kFactors[] = {1, 2, 3, 4, 5, 6, 7, 8, 16, 32, 64, 128, 256, 512, 1024};
constexpr int32_t kFactorCount = int32_t(std::size(kFactors));

} // namespace YBlockStageHooksDetail

using namespace YBlockStageHooksDetail;

YAudioPlugin& YBlockStageHooks::Self() noexcept {
    return static_cast<YAudioPlugin&>(*this);
}

const YAudioPlugin& YBlockStageHooks::Self() const noexcept {
    return static_cast<const YAudioPlugin&>(*this);
}

// --- Channel modes ---

void YBlockStageHooks::ApplyChannelMode() {
    YAudioPlugin& self = Self();
    YProcessingConfiguration& c = self.configuration;
    YAudioPlugin* parent = self.GetParent();
    YChannelModeSetup setup;
    setup.channelMode = c.channelMode;
    setup.defaultChannelCount = self.options.defaultChannelCount;
    setup.channelCount = c.channelCount;
    setup.child = self.IsChild();
    setup.parentStride = parent ? parent->configuration.channelStride : c.channelStride;
    setup.inputBusCount = c.inputBusCount;
    setup.outputBusCount = c.outputBusCount;
    setup.maxBlockSize = self.GetProcessingBlockLimit();
    YSurroundSettings& surround = self.road.channelModes.GetSurroundSettings();
    YChannelModeStage& stage = self.road.channelModes.GetStage();
    surround.Resize(c.channelCount);
    stage.Setup(setup, surround);
    c.routedChannelCount = stage.GetRoutedChannelCount();
    c.processingChannelCount = stage.GetProcessingChannelCount();
    c.channelStride = stage.GetStride();
    // The editor shows the mid/side marker of the top-level plug-in.
    if (!parent) self.Context().midSide = stage.IsMidSide() ? 1 : 0;
}

void YBlockStageHooks::ChannelModeInputStage(float* const*& inputs, float* const*& outputs,
                                             int32_t sampleCount) {
    YAudioPlugin& self = Self();
    YChannelModeStage& stage = self.road.channelModes.GetStage();
    stage.PrepareInputs(inputs, outputs, sampleCount);
    self.PreProcess(inputs, outputs, sampleCount);
    stage.TransformInputs(inputs, outputs, sampleCount, self.road.channelModes);
}

void YBlockStageHooks::ChannelModeOutputStage(float* const* inputs, float* const* outputs,
                                              int32_t sampleCount) {
    YPluginChannelModes& modes = Self().road.channelModes;
    modes.GetStage().RestoreOutputs(inputs, outputs, sampleCount, modes);
}

void YBlockStageHooks::GetChannelModeShape(int32_t& modeChannels, bool& multichannel,
                                           int32_t& enabledChannels) const {
    const YChannelModeStage& stage = Self().road.channelModes.GetStage();
    modeChannels = stage.GetModeChannelCount();
    multichannel = YChannelModes::IsMultichannel(stage.GetEffectiveMode());
    enabledChannels = stage.GetEnabledChannelCount();
}

// --- Oversampling and sleep ---

double YBlockStageHooks::GetOversampledClipLevel() {
    YAudioPlugin& self = Self();
    return (self.options.optionFlagsI & YPluginOptions::I::kClipLevelValid)
               ? self.road.outputStage.GetClipLevel()
               : -1.0;
}

void YBlockStageHooks::UpdateOversamplingFactor() {
    YAudioPlugin& self = Self();
    int32_t index = self.builtIns.oversamplingNormal.GetIndex();
    if (self.configuration.IsRenderingOffline())
        index = std::max(index, self.builtIns.oversamplingOffline.GetIndex());
    self.options.oversamplingFactor = kFactors[std::clamp(index, int32_t(0), kFactorCount - 1)];
}

void YBlockStageHooks::ResetOversampling() {
    YAudioPlugin& self = Self();
    YOversamplingStage& stage = self.road.oversamplingStage;
    const bool oversampling = self.options.oversamplingFactor > 1;
    stage.SetReadyBit(!oversampling || stage.Reset(self.configuration));
}

void YBlockStageHooks::StepAsleep(const YTransportInfo& transport, int32_t samples) {
    if (samples <= 0) return;
    YAudioPlugin& self = Self();
    YProcessingConfiguration& c = self.configuration;
    YSubBlockState& state = self.road.subBlockState;
    // What a processed block's stages do before its sub-blocks, in their
    // order: the transport, the dry pass of a settled bypass (which steps
    // nothing more), the activity and the oversampling factor.
    state.TakeTransport(transport);
    self.transport.SetLastBlockLength(samples);
    const bool smartBypass = self.builtIns.switches.smartBypass.load(std::memory_order_relaxed);
    if (self.road.outputStage.WouldPassDryOnly(smartBypass)) return;
    // Once per host block: a member is stepped sub-block by sub-block of its
    // parent's, and what the activity follows changes only between blocks.
    const YAudioPlugin* parent = self.GetParent();
    if (!parent || parent->transport.GetSubBlockOffset() == 0) self.UpdateActivity();
    const int32_t factor = self.options.oversamplingFactor;
    const int32_t m = factor > 1 && self.road.oversamplingStage.IsReady(c) ? factor * samples : samples;
    GuardBorder("YAudioPlugin::StepAsleep", [&] { state.StepSubBlocksAsleep(m); });
}

void YBlockStageHooks::UpdateSleepPermission() {
    YAudioPlugin& self = Self();
    YAudioPlugin::Options& options = self.options;
    const bool requested = (options.optionFlagsI & YPluginOptions::I::kSleepRequested) != 0;
    if (requested)
        options.optionFlagsI |= YPluginOptions::I::kSleepAllowed;
    else
        options.optionFlagsI &= uint8_t(~YPluginOptions::I::kSleepAllowed);
    if (requested) return;
    self.sleep.KeepAwake(self.configuration.sampleRate);
    self.configuration.stateFlags.fetch_or(YProcessingConfiguration::StateFlags::kWokenUp);
}
