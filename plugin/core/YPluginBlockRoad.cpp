#include "plugin/core/YPluginBlockRoad.h"

#include <cmath>

#include "plugin/core/YAudioPlugin.h"

YPluginBlockRoad::YPluginBlockRoad(YAudioPlugin& owner)
    : subBlockState(owner), channelModes(owner), plugin(owner) {
    plugin.Events().thirdEvent.ConnectMethod(this, &YPluginBlockRoad::OnMaxBlockSizeEvent);
    plugin.latencyChanged.ConnectMethod(this, &YPluginBlockRoad::OnLatencyChanged);
}

void YPluginBlockRoad::OnMaxBlockSizeEvent(YPluginEventRecord*) {
    plugin.UpdateMaxBlockSize();
}

void YPluginBlockRoad::OnLatencyChanged(YParameterOwner::LatencyRecord* record) {
    const double sampleRate = plugin.GetConfiguration().sampleRate;
    latencyTracker.SetCountdown(
        record->flag ? YProcessingConfiguration::ToSampleCount(std::rint(sampleRate * 0.25)) : 0);
}
