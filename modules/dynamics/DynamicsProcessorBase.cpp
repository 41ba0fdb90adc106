#include "modules/dynamics/DynamicsProcessorBase.h"

#include <algorithm>
#include <cmath>

#include "plugin/parameters/YParameterKinds.h"

DynamicsProcessorBase::DynamicsProcessorBase() {
    bandGraph.xMin = kMinFrequencyLog;
    bandGraph.xMax = kMaxFrequencyLog;
    bandGraph.yMin = kMinGain;
    bandGraph.yMax = kMaxGain;
}

DynamicsProcessorBase::~DynamicsProcessorBase() = default;

void DynamicsProcessorBase::Prepare(int32_t channelCount, double rate) {
    channels = channelCount;
    sampleRate = rate;
    if (std::fabs(rate - lastDisplayRate) >= 1e-10) {
        lastDisplayRate = rate;
        if (bandLevelGraph) bandLevelGraph->SetSampleRate(rate);
        if (bandGainGraph) bandGainGraph->SetSampleRate(rate);
    }
    const int32_t gridSize = std::max(channelCount, 2);
    for (std::unique_ptr<EqBandItem>& item : bandItems) {
        item->dynamics.ResizeLinkGrid(gridSize);
        item->RefreshCopies();
    }
    updatePending.store(true, std::memory_order_release);
}

void DynamicsProcessorBase::Update() {}

void DynamicsProcessorBase::ClearChannelFilters(EqChannelState& channel) {
    for (EqSectionStateList& list : channel.bandSections) list.Free();
    channel.highPass.fill(YBiquadState{});
    channel.lowPass.fill(YBiquadState{});
}

void DynamicsProcessorBase::ResetDisplays() {
    displayRefresh = false;
}

void DynamicsProcessorBase::ResetChannel(EqChannelState& channel) {
    ClearChannelFilters(channel);
    channel.sideChainHighPass = YBiquadState{};
    channel.sideChainLowPass = YBiquadState{};
    gainsReported = false;
}

void DynamicsProcessorBase::ConfigureChannel(EqChannelState& /*channel*/) {}

void DynamicsProcessorBase::UpdateCascades() {}
