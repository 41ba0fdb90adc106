#include <algorithm>
#include <cmath>

#include "modules/dynamics/YZestraComp.h"

namespace YZestraCompSaturatorDetail {

// ln(10) / 20: decibels to a linear gain through exp.
constexpr double kDecibelExponent = 0.11512925464970228;

// The larger of a gain's block-start and block-end level, raised to power:
// a linear ramp between them never goes beyond it.
double PeakGain(YRangedParameter& gain, double power) {
    const double peak = std::exp(std::max(gain.GetRampStart(), gain.GetCurrentValue()) * kDecibelExponent);
    return power == 1.0 ? peak : std::pow(peak, power);
}

} // namespace YZestraCompSaturatorDetail

void YZestraComp::ProcessSaturator(int32_t index, float* const* channels, int32_t n) {
    using namespace YZestraCompSaturatorDetail;
    SaturatorParameters& p = parameters.saturatorParameters[size_t(index)];
    const bool output = index == 1;
    const int32_t mode = p.mode.GetIndex();
    if (!p.section.IsOn() || mode < 0 || mode > DynamicsSaturators::LastMode() || n <= 0) {
        if (output) road.outputStage.SetClipLevel(-1.0);
        return;
    }
    const double c = equalizer.dryWet;
    saturators.Process(index, p, channels, n, configuration.processingChannelCount, c);
    // The clipped signal reaches at most the output gain (to the power c),
    // then the post-sat gain (to the power c) and the final gain: the core
    // clamps oversampled output to that level, never below it.
    if (output)
        road.outputStage.SetClipLevel(p.clip.IsOn()
                                          ? PeakGain(p.gainOut, c) * PeakGain(parameters.postSatGain, c) *
                                                PeakGain(parameters.finalGain, 1.0)
                                          : -1.0);
    GetBlockGain().ApplyExponentialGainRamp(p.gainOut, channels, n, 1.0, c);
}
