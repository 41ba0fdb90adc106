// Latency accounting of YAudioPlugin: the oversampler's part of the latency
// and a restart's fresh report; the latency and tail the host is told are
// YPluginBlockRoad's.

#include <algorithm>
#include <bit>

#include "plugin/core/YAudioPlugin.h"

int32_t YAudioPlugin::GetLatency() {
    const int32_t raw = GetProcessingLatency();
    const int32_t factor = std::max(options.oversamplingFactor, 1);
    if (factor < 2) return raw / factor;
    road.oversamplingStage.EnsureOversampler(*this, false);
    return road.oversamplingStage.GetLatency() + raw / factor;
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
