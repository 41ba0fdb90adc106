#pragma once
#include <atomic>
#include <cstdint>

#include "parameters/YAutomatable.h"
#include "plugin/core/YBlockRoadHooks.h"
#include "plugin/core/YDryBlockFade.h"
#include "plugin/core/YLatencyTracker.h"
#include "plugin/core/YMeterSignals.h"
#include "plugin/core/YOutputStage.h"
#include "plugin/core/YOversamplingStage.h"
#include "plugin/core/YPluginChannelModes.h"
#include "plugin/core/YPluginEvents.h"
#include "plugin/core/YSubBlockState.h"
#include "runtime/YEvent.h"

class YAudioPlugin;

// The parts of the block road that only YAudioPlugin has, kept together so
// that the block entry finds them side by side: the latency tracker, the
// oversampling stage, the output stage, the sub-block driver, the
// channel-mode staging, the edges of dry blocks, the count of locked
// module calls running, the meter-output buffers with the place of the
// current sub-block, and the latency and tail the host is told. It answers
// the plug-in's events that change the road: the third plug-in event (the
// largest block changed), latency-changed (arms the latency countdown) and
// a meter reader attaching (the plug-in prepares its meter feeds).
// Threads: each part says its own; the block entry and the sub-block driver
// use them on the audio thread, set-up on the UI thread with the locks held;
// the handlers run where the events are executed (the UI thread).
struct YPluginBlockRoad : public YEventReceiver {
    explicit YPluginBlockRoad(YAudioPlugin& plugin);
    YPluginBlockRoad(const YPluginBlockRoad&) = delete;
    YPluginBlockRoad& operator=(const YPluginBlockRoad&) = delete;

    YLatencyTracker latencyTracker;
    YOversamplingStage oversamplingStage;
    YOutputStage outputStage;
    YSubBlockState subBlockState;
    YPluginChannelModes channelModes;
    YDryBlockFade dryBlockFade;
    // ProcessLocked calls that count as locked module calls while they run.
    std::atomic<int32_t> lockedModuleCalls{0};
    // Raised while this plug-in's processed block runs with the processing
    // and ramp locks held: a child that shares those locks runs its block
    // inside it without taking them again. Audio thread.
    std::atomic<bool> holdingLocks{false};
    // The last block of this plug-in as a processor of its parent's plan
    // passed as a plain wire: the next processed block takes the transport
    // up again. Audio thread.
    bool wired = false;
    // The meter-output buffers, sized at set-up.
    YMeterSignals meterSignals;
    // Where the current sub-block starts in the block, in processing
    // samples, for the signals it writes and its children hand in: the tap
    // and meter signals. The sub-block driver moves it through a block and
    // back to 0 (SetSubBlockPosition); a plug-in that cuts a sub-block
    // further moves it on inside the sub-block and back. Audio thread.
    int32_t subBlockPosition = 0;

    // Never below 0. Audio thread.
    void SetSubBlockPosition(int32_t samples) noexcept { subBlockPosition = samples < 0 ? 0 : samples; }
    // Copies the sub-block's per-channel signals (null: the constant 1) into
    // the meter-output buffers at the sub-block's place; the block entry
    // hands the whole block on to the parent after it. Audio thread.
    void SetMeterSignals(const float* const* arrays, int32_t n, int32_t channels) noexcept {
        meterSignals.Write(subBlockPosition, arrays, n, channels, 1.0f);
    }

    // The block's meter signals to the parent, one sample of every step
    // (the oversampling the block ran with). Audio thread, after the block.
    void HandMeterSignalsToParent(int32_t step) noexcept;
    // What the host interface's timer does for a request of the block entry:
    // RecomputeLatency with check; true when it ran (the interface then
    // checks the latency again); a plug-in that cannot update its latency
    // now keeps the request for the next tick. UI thread.
    bool ServiceLatencyRequest();
    // The latency the host is told: the plug-in's GetLatency, 0 while
    // latency reporting is off. Any thread; takes no lock.
    int32_t GetReportedLatency();
    // The tail in host samples for the host, or -1 when unknown.
    int32_t GetReportedTailLength();
    // The plug-in's ProcessWithBuffers under the processing lock (tried; when
    // busy the outputs are zeroed and 0 returned) and the ramp lock, for the
    // modular engine's processors; context, state and inputs pass through
    // unchanged. With countAsLockedCall the call counts as a locked module
    // call while it runs. Audio thread.
    int32_t ProcessLocked(YModularBlockContext* context, YBlockRoadHooks::ProcessingState* state,
                          float* const* inputs, float* const* outputs, int32_t sampleCount,
                          bool countAsLockedCall);

private:
    void OnMaxBlockSizeEvent(YPluginEventRecord* record);
    void OnMeterReaderAttached(YPluginEventRecord* record);
    void OnLatencyChanged(YParameterOwner::LatencyRecord* record);

    YAudioPlugin& plugin;
};
