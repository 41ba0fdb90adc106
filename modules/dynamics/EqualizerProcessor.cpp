#include "modules/dynamics/EqualizerProcessor.h"

#include "modules/dynamics/YZestraComp.h"

EqualizerProcessor::EqualizerProcessor() : shiftParameter(YValueCell<double>(), -12.0, 12.0) {}

EqualizerProcessor::~EqualizerProcessor() = default;

void EqualizerProcessor::Prepare(int32_t channelCount, double rate) {
    DynamicsProcessorBase::Prepare(channelCount, rate);
    ResizeChannelStates(channelCount, true);
}

void EqualizerProcessor::Update() {}

void EqualizerProcessor::ResizeChannelStates(int32_t count, bool reset) {
    if (count < 0) count = 0;
    if (int32_t(channelStates.size()) > count) channelStates.resize(size_t(count));
    while (int32_t(channelStates.size()) < count) channelStates.push_back(std::make_unique<EqChannelState>());
    for (std::unique_ptr<EqChannelState>& channel : channelStates) {
        if (reset)
            ResetChannel(*channel);
        else
            ConfigureChannel(*channel);
    }
}

void EqualizerProcessor::UpdateBandList(bool /*force*/) {}

void EqualizerProcessor::StoreSettings(YXMLStore& /*store*/) {}
