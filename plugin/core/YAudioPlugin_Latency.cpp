// Oversampling settings and latency accounting of YAudioPlugin: the active
// factor, the oversampler, the latency and tail that the host is told, the
// delay lines that keep the dry signal aligned with it, and the sleep
// permission.

#include <algorithm>
#include <bit>

#include "plugin/core/YAudioPlugin.h"
#include "plugin/core/YChannelModes.h"
#include "plugin/core/YPluginOptions.h"

namespace YPluginLatencyDetail {

// Oversampling factor of each choice index.
constexpr int32_t kFactors[] = {1, 2, 3, 4, 5, 6, 7, 8, 16, 32, 64, 128, 256, 512, 1024};
constexpr int32_t kFactorCount = int32_t(std::size(kFactors));

} // namespace YPluginLatencyDetail

using namespace YPluginLatencyDetail;

void YAudioPlugin::UpdateOversamplingFactor() {
    int32_t index = builtIns.oversamplingNormal.GetIndex();
    if (configuration.IsRenderingOffline()) index = std::max(index, builtIns.oversamplingOffline.GetIndex());
    options.oversamplingFactor = kFactors[std::clamp(index, int32_t(0), kFactorCount - 1)];
}

int32_t YAudioPlugin::GetLatency() {
    const int32_t raw = GetProcessingLatency();
    const int32_t factor = std::max(options.oversamplingFactor, 1);
    if (factor < 2) return raw / factor;
    road.oversamplingStage.EnsureOversampler(*this, false);
    return road.oversamplingStage.GetLatency() + raw / factor;
}

int32_t YAudioPlugin::GetReportedLatency() {
    const int32_t total = GetLatency();
    return builtIns.switches.latencyReporting.load() ? total : 0;
}

int32_t YAudioPlugin::GetReportedTailLength() {
    const int32_t tail = GetTailLength();
    if (tail < 0) return -1;
    const int32_t factor = std::max(options.oversamplingFactor, 1);
    if (factor < 2) return tail;
    road.oversamplingStage.EnsureOversampler(*this, false);
    return (tail == 0 ? 0 : tail / factor) + road.oversamplingStage.GetTailLength();
}

double YAudioPlugin::GetOversampledClipLevel() {
    return (options.optionFlagsI & YPluginOptions::I::kClipLevelValid) ? road.outputStage.GetClipLevel()
                                                                       : -1.0;
}

void YAudioPlugin::GetChannelModeShape(int32_t& modeChannels, bool& multichannel,
                                       int32_t& enabledChannels) const {
    modeChannels = road.channelModes.GetStage().GetModeChannelCount();
    multichannel = YChannelModes::IsMultichannel(road.channelModes.GetStage().GetEffectiveMode());
    enabledChannels = road.channelModes.GetStage().GetEnabledChannelCount();
}

void YAudioPlugin::Restart() {
    {
        YScopedLock processing(Locks().GetProcessingLock(), true, 1);
        YScopedLock ramp(Locks().GetRampLock(), true, 1);
        Setup();
        const int32_t latency = GetLatency();
        road.latencyTracker.SetValue(latency);
        if (hostInterface)
            hostInterface->ReportLatency(builtIns.switches.latencyReporting.load() ? latency : 0);
        StopLatencyCountdown();
    }
    hostTable.RaiseFlags(TableFlags::kRampFlushPending);
}

void YAudioPlugin::UpdateSleepPermission() {
    const bool requested = (options.optionFlagsI & YPluginOptions::I::kSleepRequested) != 0;
    if (requested)
        options.optionFlagsI |= YPluginOptions::I::kSleepAllowed;
    else
        options.optionFlagsI &= uint8_t(~YPluginOptions::I::kSleepAllowed);
    if (requested) return;
    sleep.KeepAwake(configuration.sampleRate);
    configuration.stateFlags.fetch_or(YProcessingConfiguration::StateFlags::kWokenUp);
}
