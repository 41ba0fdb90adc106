/*
 * Keeps the stored latency, the host's report and the delayed re-check in step. UpdateLatency
 * stores and reports unconditionally, then raises a request at once; RecomputeLatency does so only
 * on a change or with force, and raises none.
 */
#include "plugin/core/YLatencyTracker.h"

#include "plugin/core/YAudioPlugin.h"

void YLatencyTracker::CountDownArmed(int32_t samples, int32_t n) noexcept {
    samples -= n;
    // A result of 0 stays armed: 512 samples less a block of 512 gives 0, and the next block of
    // one sample or more raises the request.
    if (samples < 0) {
        request.store(true);
        samples = -1;
    }
    countdown.store(samples, std::memory_order_relaxed);
}

void YLatencyTracker::UpdateLatency(YAudioPlugin& plugin) {
    plugin.Setup();
    const int32_t latency = plugin.GetLatency();
    SetValue(latency);
    // With reporting switched off the host is told 0, while the tracker keeps the real value.
    if (plugin.hostInterface)
        plugin.hostInterface->ReportLatency(plugin.builtIns.switches.latencyReporting.load() ? latency : 0);
    plugin.StopLatencyCountdown();
    Request();
    if (plugin.IsChild()) {
        YParameterOwner::LatencyRecord record;
        record.flag = 1;
        plugin.latencyChanged.ExecuteImmediately(record);
    }
}

bool YLatencyTracker::RecomputeLatency(YAudioPlugin& plugin, bool check, bool force) {
    if (check && !plugin.CanUpdateLatency()) return false;
    const int32_t computed = plugin.GetLatency();
    if (force || computed != GetValue()) {
        SetValue(computed);
        if (plugin.hostInterface)
            plugin.hostInterface->ReportLatency(plugin.builtIns.switches.latencyReporting.load() ? computed
                                                                                                 : 0);
        if (check) {
            // The processing lock is taken before the ramp lock, and both are held until the
            // buffers are allocated.
            YScopedLock processing(plugin.Locks().GetProcessingLock(), true, 1);
            YScopedLock ramp(plugin.Locks().GetRampLock(), true, 1);
            plugin.road.outputStage.AllocateLatencyBuffers(plugin);
        }
    }
    plugin.StopLatencyCountdown();
    return true;
}
