// Latency accounting of YAudioPlugin: the oversampler, the latency and tail
// that the host is told, and the delay lines that keep the dry signal
// aligned with it.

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
