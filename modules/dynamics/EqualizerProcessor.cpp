#include "modules/dynamics/EqualizerProcessor.h"

#include <cmath>

#include "modules/dynamics/YZestraComp.h"

EqualizerProcessor::EqualizerProcessor() : shiftParameter(YValueCell<double>(), -12.0, 12.0) {}

EqualizerProcessor::~EqualizerProcessor() = default;

void EqualizerProcessor::Prepare(int32_t channelCount, double rate) {
    DynamicsProcessorBase::Prepare(channelCount, rate);
    ResizeChannelStates(channelCount, true);
    SizeBlockScratch(channelCount);
}

void EqualizerProcessor::Update() {
    if (owner) rampLock = &owner->Locks().GetRampLock();
    if (channels <= 0) return;
    // The parameters count once set up (named); before that only the
    // engine's factor applies.
    const double own = dryWetParameter.GetName().IsEmpty() ? 1.0 : dryWetParameter.GetCurrentValue();
    dryWetAmount = float(dryWet * own);
    frequencyFactor = 1.0;
    if (!shiftParameter.GetName().IsEmpty()) {
        const double shift = shiftParameter.GetCurrentValue();
        frequencyFactor = std::isfinite(shift) ? double(float(std::exp(shift * std::log(2.0) / 12.0))) : 1.0;
    }
    // The rebuilt states carry their own sized and configured detection
    // states; the channel records, which the audio thread is running, stay
    // as Prepare left them.
    DynamicsProcessorBase::Update();
}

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
