#pragma once
#include <atomic>
#include <cstdint>

#include "parameters/YAutomatable.h"
#include "plugin/core/YDryBlockFade.h"
#include "plugin/core/YLatencyTracker.h"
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
// channel-mode staging, the edges of dry blocks, and the count of locked
// module calls running. It
// answers the plug-in's events that change the road: the third plug-in
// event (the largest block changed) and latency-changed (arms the latency
// countdown).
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

private:
    void OnMaxBlockSizeEvent(YPluginEventRecord* record);
    void OnLatencyChanged(YParameterOwner::LatencyRecord* record);

    YAudioPlugin& plugin;
};
