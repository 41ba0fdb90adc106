/*
 * Forwards what the channel-mode stage calls on its host: delay-line calls go to the output stage
 * in the plug-in's block road, bypassed processing to the plug-in.
 */
#include "plugin/core/YPluginChannelModes.h"

#include "plugin/core/YAudioPlugin.h"

int32_t YPluginChannelModes::GetModeDelayLineCount() const {
    return plugin.GetBlockRoad().outputStage.GetModeDelayLineCount();
}

void YPluginChannelModes::RunModeDelayLine(int32_t line, const float* input, float* output, int32_t n) {
    plugin.GetBlockRoad().outputStage.RunModeDelayLine(line, input, output, n);
}

void YPluginChannelModes::ProcessBypassed(float* channel, int32_t n, int32_t flag) {
    plugin.ProcessBypassed(channel, n, flag);
}
