/*
 * Runs a block under the plug-in's processing and ramp locks and looks after the latency, tail
 * length and meter signals that go with it. Events of the plug-in arrive at handlers connected in
 * the constructor; a latency change sets a countdown in the tracker from which
 * ServiceLatencyRequest takes its requests. Meter signals travel upwards, each plug-in writing
 * into its parent's copy.
 */
#include "plugin/core/YPluginBlockRoad.h"

#include <algorithm>
#include <cmath>

#include "plugin/core/YAudioPlugin.h"
#include "runtime/YLock.h"

YPluginBlockRoad::YPluginBlockRoad(YAudioPlugin& owner)
    : subBlockState(owner), channelModes(owner), plugin(owner) {
    plugin.Events().thirdEvent.ConnectMethod(this, &YPluginBlockRoad::OnMaxBlockSizeEvent);
    plugin.Events().meterReaderAttached.ConnectMethod(this, &YPluginBlockRoad::OnMeterReaderAttached);
    plugin.latencyChanged.ConnectMethod(this, &YPluginBlockRoad::OnLatencyChanged);
}

void YPluginBlockRoad::OnMaxBlockSizeEvent(YPluginEventRecord*) {
    plugin.UpdateMaxBlockSize();
}

void YPluginBlockRoad::OnMeterReaderAttached(YPluginEventRecord*) {
    plugin.PrepareMeterFeeds();
}

void YPluginBlockRoad::OnLatencyChanged(YParameterOwner::LatencyRecord* record) {
    const double sampleRate = plugin.GetConfiguration().sampleRate;
    // A raised flag waits a quarter of a second, 12000 samples at 48000 Hz; otherwise the
    // countdown is set to 0.
    latencyTracker.SetCountdown(
        record->flag ? YProcessingConfiguration::ToSampleCount(std::rint(sampleRate * 0.25)) : 0);
}

void YPluginBlockRoad::HandMeterSignalsToParent(int32_t step) noexcept {
    // Each parent keeps its own copy for its meters and hands it on after
    // its own block.
    if (meterSignals.GetLength() <= 0) return;
    if (YAudioPlugin* parent = plugin.GetParent()) {
        YPluginBlockRoad& theirs = parent->GetBlockRoad();
        // The parent's own sub-block position is the write offset, so the signals land where the
        // parent stands in its block.
        theirs.meterSignals.WriteEvery(theirs.subBlockPosition, meterSignals, step);
    }
}

bool YPluginBlockRoad::ServiceLatencyRequest() {
    if (!latencyTracker.TakeRequest()) return false;
    if (latencyTracker.RecomputeLatency(plugin, true, false)) return true;
    // TakeRequest has used up the request, so a failed recomputation raises it again for a later
    // call to retry.
    latencyTracker.Request();
    return false;
}

int32_t YPluginBlockRoad::GetReportedLatency() {
    const int32_t total = plugin.GetLatency();
    // The switch affects only the number returned; GetLatency is called either way.
    return plugin.GetBuiltIns().switches.latencyReporting.load() ? total : 0;
}

int32_t YPluginBlockRoad::GetReportedTailLength() {
    const int32_t tail = plugin.GetTailLength();
    // Negative tails leave before the division and are all reported as -1.
    if (tail < 0) return -1;
    const int32_t factor = std::max(plugin.GetOptions().oversamplingFactor, 1);
    if (factor < 2) return tail;
    oversamplingStage.EnsureOversampler(plugin, false);
    // The plug-in's tail counts oversampled samples: 1000 at factor 4 become 250, rounded down
    // where needed, plus the stage's own tail.
    return (tail == 0 ? 0 : tail / factor) + oversamplingStage.GetTailLength();
}

// Takes the processing lock first, then the ramp lock, and keeps both until the block is done. If
// either is not held, the outputs are zeroed and 0 is returned, so the caller gets silence instead
// of old buffer contents.
int32_t YPluginBlockRoad::ProcessLocked(YModularBlockContext* context,
                                        YBlockRoadHooks::ProcessingState* state, float* const* inputs,
                                        float* const* outputs, int32_t sampleCount, bool countAsLockedCall) {
    YTriedLock processing(plugin.Locks().GetProcessingLock(), 0);
    if (!processing.Holds()) {
        // Set-up may be changing the members: only the published layout is read.
        plugin.GetConfiguration().ReadBlockLayout().ZeroOutputs(outputs, sampleCount);
        return 0;
    }
    YTriedLock ramp(plugin.Locks().GetRampLock(), 0);
    if (!ramp.Holds()) {
        // An edit of the ramps holds it alone for a moment.
        plugin.GetConfiguration().ReadBlockLayout().ZeroOutputs(outputs, sampleCount);
        return 0;
    }
    // Counted only once both locks are held, so refused blocks never show in the counter.
    if (countAsLockedCall) lockedModuleCalls.fetch_add(1);
    const int32_t result = plugin.ProcessWithBuffers(context, state, inputs, outputs, sampleCount);
    if (countAsLockedCall) lockedModuleCalls.fetch_sub(1);
    return result;
}
