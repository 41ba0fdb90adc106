#include "modules/dynamics/DynamicsSaturators.h"

#include <algorithm>
#include <cmath>

#include "dsp/YBiquadDesign.h"
#include "dsp/YHarmonicsShaper.h"
#include "kernels/VecFloatArray.h"
#include "kernels/VecIIR.h"

namespace DynamicsSaturatorsDetail {

// A value counts as moved from its previous block value by this much.
constexpr double kMoved = 1e-10;
// ln(10) / 20: decibels to a linear gain through exp.
constexpr double kDecibelExponent = 0.11512925464970228;

double Gain(double decibels) {
    return std::exp(decibels * kDecibelExponent);
}

// Start and step of a parameter that ramps linearly over n samples from its
// previous block value; the previous value moves to the current one.
bool Ramp(YRangedParameter& p, int32_t n, double& start, double& step) {
    const double current = p.GetCurrentValue(), previous = p.GetRampStart();
    if (std::fabs(current - previous) >= kMoved) {
        p.SetRampStart(current);
        start = previous;
        step = (current - previous) / n;
        return true;
    }
    start = current;
    step = 0;
    return false;
}

} // namespace DynamicsSaturatorsDetail

int32_t DynamicsSaturators::LastMode() noexcept {
    return YWaveshaper::kFolder2;
}

void DynamicsSaturators::Prepare(double rate, int32_t channelCount) {
    YBiquadDesign::Design(dcBlocker, YBiquad::kHighPass, 0.0, 10.0, rate, 0.7071067811865476);
    for (std::vector<Channel>& states : channels)
        states.assign(size_t(std::max(channelCount, int32_t(0))), Channel{});
}

void DynamicsSaturators::Process(int32_t index, SaturatorParameters& p, float* const* samples, int32_t n,
                                 int32_t channelCount, double dryWet) noexcept {
    using namespace DynamicsSaturatorsDetail;
    std::vector<Channel>& states = channels[size_t(index)];
    channelCount = std::min(channelCount, int32_t(states.size()));
    const double c = dryWet;
    const int32_t mode = p.mode.GetIndex();

    // Mode and threshold changes apply at once; a block that keeps both
    // finds the curve's constants made already.
    YWaveshaper& shaper = shapers[size_t(index)];
    const double t = p.threshold.GetCurrentValue();
    shaper.SetShape(mode, t * t, true, false);

    double gainStart = 0, gainStep = 0;
    const bool gainMoves = Ramp(p.gainIn, n, gainStart, gainStep);
    const double g0 = Gain(gainStart);
    const double dg = gainMoves ? (Gain(p.gainIn.GetCurrentValue()) - g0) / n : 0.0;
    double m0 = 0, dm = 0, a0 = 0, da = 0;
    bool perSample = Ramp(p.dryWet, n, m0, dm);
    perSample = Ramp(p.evenHarmonics, n, a0, da) || perSample;
    const double mix = m0 * c, mixStep = dm * c;

    // Per channel: the waveshaper's state stays with the channel.
    for (int32_t ch = 0; ch < channelCount; ++ch)
        shaper.Process(&states[size_t(ch)].shaper, &samples[ch], &samples[ch], n, 1, perSample, mix, mixStep,
                       g0 * mix + (1.0 - mix), dg * mix, a0, da);

    if (p.harmonicsSection.IsOn()) {
        YHarmonicsShaper harmonics;
        harmonics.harmonicLevels = {1.0, p.harmonic2.GetCurrentValue() * mix,
                                    p.harmonic3.GetCurrentValue() * mix, p.harmonic4.GetCurrentValue() * mix,
                                    p.harmonic5.GetCurrentValue() * mix};
        for (int32_t ch = 0; ch < channelCount; ++ch) harmonics.Process(samples[ch], n);
    }
    // The shaper has already made every sample finite, so the filter's state stays finite.
    if (p.dcBlocker.IsOn())
        for (int32_t ch = 0; ch < channelCount; ++ch)
            VecBiquadStage(&dcBlocker, &states[size_t(ch)].dcBlocker, samples[ch], samples[ch], n);
    if (p.clip.IsOn())
        for (int32_t ch = 0; ch < channelCount; ++ch) VecClamp(samples[ch], samples[ch], n, -1.0f, 1.0f);
}
