/*
 * Registers four meter feeds with one shared meter set, then sizes and resets them together in
 * Prepare. Gain reduction gets its own kind of unit; the other three measure peaks.
 */
#include "modules/dynamics/DynamicsMeters.h"

#include <memory>

#include "dsp/YGainReductionMeterSource.h"
#include "dsp/YPeakMeterSource.h"

namespace DynamicsMetersDetail {

YString Text(const char* text) {
    return YString::ConstructAnsi(text);
}

} // namespace DynamicsMetersDetail

DynamicsMeters::DynamicsMeters() {
    using DynamicsMetersDetail::Text;
    gainReduction.Register(meters, std::make_unique<YGainReductionMeterSource>(), Text("Gain reduction"));
    input.Register(meters, std::make_unique<YPeakMeterSource>(), Text("Input"));
    sideChain.Register(meters, std::make_unique<YPeakMeterSource>(), Text("Side-chain"));
    output.Register(meters, std::make_unique<YPeakMeterSource>(), Text("Output"));
}

void DynamicsMeters::Prepare(YLock& editorLock, int32_t channels, double rate) {
    // The meters are fed and reset under the editor lock.
    meters.ownerLock = &editorLock;
    // This must come before the loop, which sizes each feed by the channel count the meter set
    // reports, not by the channels argument.
    meters.Setup(channels, rate);
    for (DynamicsMeterFeed* source : {&gainReduction, &input, &sideChain, &output})
        source->Setup(meters.GetChannelCount(), kMeterTime);
    meters.Reset();
}
