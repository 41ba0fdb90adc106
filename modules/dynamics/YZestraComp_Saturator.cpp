#include <algorithm>
#include <cmath>

#include "dsp/YBiquadDesign.h"
#include "modules/dynamics/YZestraComp.h"

#include "dsp/YHarmonicsShaper.h"
#include "dsp/YWaveshaper.h"
#include "kernels/VecFloatArray.h"
#include "kernels/VecIIR.h"

namespace YZestraCompSaturatorDetail {

// A value counts as moved from its previous block value by this much.
constexpr double kMoved = 1e-10;
// ln(10) / 20: decibels to a linear gain through exp.
constexpr double kDecibelExponent = 0.11512925464970228;
constexpr int32_t kLastMode = YWaveshaper::kFolder2;

double Gain(double decibels) {
    return std::exp(decibels * kDecibelExponent);
}

// The larger of a gain's block-start and block-end level, raised to power:
// a linear ramp between them never goes beyond it.
double PeakGain(YRangedParameter& gain, double power) {
    const double peak = Gain(std::max(gain.GetRampStart(), gain.GetCurrentValue()));
    return power == 1.0 ? peak : std::pow(peak, power);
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

} // namespace YZestraCompSaturatorDetail

void YZestraComp::PrepareSaturators() {
    YBiquadDesign::Design(saturatorDCBlocker, YBiquad::kHighPass, 0.0, 10.0,
                          configuration.processingSampleRate, 0.7071067811865476);
    for (std::vector<SaturatorChannel>& states : saturatorChannels)
        states.assign(size_t(std::max(configuration.processingChannelCount, int32_t(0))), SaturatorChannel{});
    // The output saturator reports the level its clipper sets; none until it clips.
    options.optionFlagsI |= YPluginOptions::I::kClipLevelValid;
    road.outputStage.SetClipLevel(-1.0);
}

void YZestraComp::ProcessSaturator(int32_t index, float* const* channels, int32_t n) {
    using namespace YZestraCompSaturatorDetail;
    SaturatorParameters& p = saturatorParameters[size_t(index)];
    std::vector<SaturatorChannel>& states = saturatorChannels[size_t(index)];
    const bool output = index == 1;
    const int32_t mode = p.mode.GetIndex();
    if (!p.section.IsOn() || mode < 0 || mode > kLastMode || n <= 0) {
        if (output) road.outputStage.SetClipLevel(-1.0);
        return;
    }
    const int32_t channelCount = std::min(configuration.processingChannelCount, int32_t(states.size()));
    const double c = equalizer.dryWet;

    // A fresh shaper each block: mode and threshold changes apply at once.
    YWaveshaper shaper;
    shaper.SetShape(0, 0.0, true, false);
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
        shaper.Process(&states[size_t(ch)].shaper, &channels[ch], &channels[ch], n, 1, perSample, mix,
                       mixStep, g0 * mix + (1.0 - mix), dg * mix, a0, da);

    if (p.harmonicsSection.IsOn()) {
        YHarmonicsShaper harmonics;
        harmonics.harmonicLevels = {1.0, p.harmonic2.GetCurrentValue() * mix,
                                    p.harmonic3.GetCurrentValue() * mix, p.harmonic4.GetCurrentValue() * mix,
                                    p.harmonic5.GetCurrentValue() * mix};
        for (int32_t ch = 0; ch < channelCount; ++ch) harmonics.Process(channels[ch], n);
    }
    // The shaper has already made every sample finite, so the filter's state stays finite.
    if (p.dcBlocker.IsOn())
        for (int32_t ch = 0; ch < channelCount; ++ch)
            VecBiquadStage(&saturatorDCBlocker, &states[size_t(ch)].dcBlocker, channels[ch], channels[ch], n);
    const bool clip = p.clip.IsOn();
    if (clip)
        for (int32_t ch = 0; ch < channelCount; ++ch) VecClamp(channels[ch], channels[ch], n, -1.0f, 1.0f);

    // The clipped signal reaches at most the output gain (to the power c),
    // then the post-sat gain (to the power c) and the final gain: the core
    // clamps oversampled output to that level, never below it.
    if (output)
        road.outputStage.SetClipLevel(
            clip ? PeakGain(p.gainOut, c) * PeakGain(postSatGain, c) * PeakGain(finalGain, 1.0) : -1.0);
    GetBlockGain().ApplyExponentialGainRamp(p.gainOut, channels, n, 1.0, c);
}
