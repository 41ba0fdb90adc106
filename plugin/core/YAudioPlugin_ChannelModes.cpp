// The channel-mode staging of YAudioPlugin: the mode's values derived at
// set-up (both locks held exclusively) and the input and output stages that
// the sub-block driver runs around the processing (audio thread).

#include "plugin/core/YAudioPlugin.h"

void YAudioPlugin::ApplyChannelMode() {
    YProcessingConfiguration& c = configuration;
    YChannelModeSetup setup;
    setup.channelMode = c.channelMode;
    setup.defaultChannelCount = options.defaultChannelCount;
    setup.channelCount = c.channelCount;
    setup.child = IsChild();
    setup.parentStride = parent ? parent->configuration.channelStride : c.channelStride;
    setup.inputBusCount = c.inputBusCount;
    setup.outputBusCount = c.outputBusCount;
    setup.maxBlockSize = GetProcessingBlockLimit();
    YSurroundSettings& surround = road.channelModes.GetSurroundSettings();
    YChannelModeStage& stage = road.channelModes.GetStage();
    surround.Resize(c.channelCount);
    stage.Setup(setup, surround);
    c.routedChannelCount = stage.GetRoutedChannelCount();
    c.processingChannelCount = stage.GetProcessingChannelCount();
    c.channelStride = stage.GetStride();
    // The editor shows the mid/side marker of the top-level plug-in.
    if (!parent) Context().midSide = stage.IsMidSide() ? 1 : 0;
}

void YAudioPlugin::ChannelModeInputStage(float* const*& inputs, float* const*& outputs, int32_t sampleCount) {
    YChannelModeStage& stage = road.channelModes.GetStage();
    stage.PrepareInputs(inputs, outputs, sampleCount);
    PreProcess(inputs, outputs, sampleCount);
    stage.TransformInputs(inputs, outputs, sampleCount, road.channelModes);
}

void YAudioPlugin::ChannelModeOutputStage(float* const* inputs, float* const* outputs, int32_t sampleCount) {
    road.channelModes.GetStage().RestoreOutputs(inputs, outputs, sampleCount, road.channelModes);
}
