/*
 * Runs recursive filters in place on each channel: a chain of high-pass stages against DC, an RMS
 * follower and an envelope follower. Their states carry over from block to block; Prepare sizes
 * and clears them, so it must have run for at least as many channels as a block passes. The two
 * followers share the loop in Recur and run RMS first, so the envelope sees the RMS output when
 * both are on. Their coefficients are recomputed only when a time or the rate changes.
 */
#include "modules/companions/YUtilityFilters.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "modules/companions/YUtilitySetup.h"
#include "plugin/core/YProcessingConfiguration.h"

namespace YUtilityFiltersDetail {

// BlockDC takes the item's index plus one as its number of stages, 6 dB each, so "-18dB / octave"
// at index 2 runs three. The order of the items therefore matters.
const char* const kAttenuationItems[] = {"-6dB / octave",  "-12dB / octave", "-18dB / octave",
                                         "-24dB / octave", "-30dB / octave", "-36dB / octave"};
const char* const* const kAttenuationList = kAttenuationItems;

// exp(-1 / (t fs)), 0 for times too short to count.
double Coefficient(double seconds, double rate) {
    const double samples = seconds * rate;
    // 0.01 s at 48000 Hz is 480 samples and gives exp(-1/480), about 0.9979. The guard avoids
    // dividing by zero; a coefficient of 0 keeps nothing of the old state.
    return std::fabs(samples) >= 1e-10 ? std::exp(-1.0 / samples) : 0.0;
}

// Each channel through a recursion of one state: x = step(state, x); a
// state that is no longer finite starts again from 0.
template <typename Step>
void Recur(float* const* channels, int32_t count, int32_t n, std::vector<double>& states,
           Step step) noexcept {
    for (int32_t c = 0; c < count; ++c) {
        float* x = channels[c];
        double s = states[size_t(c)];
        for (int32_t i = 0; i < n; ++i) x[i] = step(s, x[i]);
        // One test after the loop is enough to keep a non-finite state out of the next block.
        if (!std::isfinite(s)) s = 0;
        states[size_t(c)] = s;
    }
}

} // namespace YUtilityFiltersDetail

YTimeSquareParameter::YTimeSquareParameter(double initial, double min, double max)
    : YRangedParameterOf(std::make_unique<YTimeSquareValue>(YValueCell<double>(initial), min, max)) {}

// Times are in seconds, so an attack of 0.01 is 10 ms. The 6 is the length of kAttenuationItems; a
// longer list also needs a larger kDCStages, which caps the stages run.
YUtilityFilters::YUtilityFilters()
    : dcQuality(YValueCell<double>(0.5), 0.0, 1.0),
      dcAttenuation(YValueCell<int32_t>(0), &YUtilityFiltersDetail::kAttenuationList, 6),
      rmsLength(0.01, 0.0, 1.0), rmsHold(YValueCell<double>(0.0), 0.0, 1.0),
      attack(YValueCell<double>(0.01), 0.0, 1.0), release(YValueCell<double>(0.1), 0.0, 1.0) {}

void YUtilityFilters::CreateDCBlocker(YUtilitySetup& setup) {
    setup.Section(
        dcBlocker, "DC blocker", "DCBlocker",
        "<name>DC blocker</name> activates a DC blocking filter. DC is a zero-frequency usually "
        "caused by analog to digital converters, tube simulations etc. and you can picture it by "
        "simply moving the waveform up or down. It can be considered an , because, although it "
        "cannot be heard, it lowers the available bit-space, so it may be necessary to remove it. "
        "However since it is a filter and you should minimize filtering of the audio, you should use "
        "it only when needed, not as a general precaution.");
    setup.Real(dcQuality, 0.5, "Quality", "DCBlockerQuality",
               "<name>Quality</name> defines the cut-off frequency of the DC blocker filter. There is no "
               "difference in CPU requirements, however higher quality causes a longer filter tail. This "
               "means, that after the audio signal finishes, the filter will decay for a longer time, which "
               "may be perceived as post-ringing.");
    setup.Choice(dcAttenuation, "Attenuation", "DCBlockerAttenuation",
                 "<name>Attenuation</name> defines the attenuation for the DC component. Higher attenuation "
                 "causes a longer filter tail, a higher effect on the frequencies above DC and a higher CPU "
                 "cost.");
}

void YUtilityFilters::CreateDetectors(YUtilitySetup& setup) {
    setup.Section(
        rmsEnabled, "RMS", "RMSEnabled",
        "<name>RMS panel</name> contains RMS (root-mean-square) detection parameters. RMS is usually "
        "used as the input for envelope detector for dynamic processors.");
    setup.Real(rmsLength, 0.01, "Length", "RMSLength",
               "<name>Length</name> defines length of the RMS measurement period. A higher value provides "
               "smoother results, but a slower response to transients.");
    setup.Real(rmsHold, 0.0, "Hold", "RMSHold", YUtilitySetup::Named("D_PeakHold"));
    setup.Section(
        envelopeEnabled, "Envelope", "EnvelopeEnabled",
        "<name>Envelope panel</name> provides a simplified envelope detector. It doesn't make sense "
        "on its own, but you can use it to prepare a secondary input for a side-chain compressor for "
        "example.");
    setup.Real(attack, 0.01, "Attack", "Attack", YUtilitySetup::Named("D_Attack"));
    setup.Real(release, 0.1, "Release", "Release", YUtilitySetup::Named("D_Release"));
}

void YUtilityFilters::Prepare(int32_t channels) {
    // Every channel gets all six stages whatever the attenuation, so changing it later needs no
    // allocation. Stage 3 of channel 2 is at 2 * 6 + 3 = 15.
    dcStages.assign(size_t(channels) * kDCStages, DCStage());
    rmsState.assign(size_t(channels), 0.0);
    envelopeState.assign(size_t(channels), 0.0);
    // No time can be -1, as their ranges start at 0, so the next UpdateCoefficients finds a
    // difference and recomputes.
    std::fill(std::begin(coefficientTimes), std::end(coefficientTimes), -1.0);
}

void YUtilityFilters::BlockDC(float* x, int32_t n, DCStage* stages) noexcept {
    // The pole lies between 0.995 and 0.999, and the cut-off is roughly (1 - r0) * rate / (2 pi).
    // At 48000 Hz that is about 38 Hz for quality 0, 23 Hz for 0.5 and 8 Hz for 1.
    const double r0 = 0.995 + 0.004 * dcQuality.GetCurrentValue();
    // The clamp keeps the loop within this channel's six stages; beyond them lies the next
    // channel's state.
    const int32_t count = std::clamp(dcAttenuation.GetIndex() + 1, int32_t(1), kDCStages);
    // Each stage filters the whole block before the next one reads it, which equals a
    // sample-by-sample chain because no stage feeds an earlier one.
    for (int32_t s = 0; s < count; ++s) {
        DCStage& stage = stages[s];
        double x1 = stage.x1, y1 = stage.y1;
        for (int32_t i = 0; i < n; ++i) {
            const double v = x[i];
            // A constant input makes the difference 0, leaving only the decay: from an empty
            // state, a steady 1 with r0 = 0.997 gives 1, 0.997, 0.994 and so on.
            const double y = (v - x1) + r0 * y1;
            x1 = v;
            y1 = y;
            x[i] = float(y);
        }
        if (!std::isfinite(x1) || !std::isfinite(y1)) x1 = y1 = 0;
        stage.x1 = x1;
        stage.y1 = y1;
    }
}

void YUtilityFilters::ComputeCoefficients(const double (&times)[4], double rate) noexcept {
    using namespace YUtilityFiltersDetail;
    // UpdateCoefficients compares against this copy and the rate, so both must be stored together
    // with the results. The order is RMS length, hold, attack, release.
    std::copy(std::begin(times), std::end(times), coefficientTimes);
    coefficientRate = rate;
    rmsC = Coefficient(times[0], rate);
    rmsH = Coefficient(times[1], rate);
    envelopeA = Coefficient(times[2], rate);
    envelopeR = Coefficient(times[3], rate);
}

void YUtilityFilters::ProcessRMS(float* const* channels, int32_t count, int32_t n) noexcept {
    using namespace YUtilityFiltersDetail;
    Recur(channels, count, n, rmsState, [c = rmsC, h = rmsH](double& m, float x) {
        const float square = x * x;
        // The larger of a slow decay and the running mean of the squares wins. With m = 0.25, c =
        // 0.9 and h = 0.99, a silent sample gives max(0.2475, 0.225), so the hold slows the fall.
        // A hold of 0 makes h = 0 and leaves the plain mean.
        m = std::max(m * h, m * c + double(square) * (1.0 - c));
        return float(std::sqrt(m));
    });
}

void YUtilityFilters::ProcessEnvelope(float* const* channels, int32_t count, int32_t n) noexcept {
    using namespace YUtilityFiltersDetail;
    Recur(channels, count, n, envelopeState, [a = envelopeA, r = envelopeR](double& e, float x) {
        // Samples below 1e-15, negative ones included, count as 1e-15, so e cannot turn negative
        // under the root.
        const double v = std::max(double(x), 1e-15);
        // A falling level uses the release, a rising one the attack. With e = 1, v = 0.5 and r =
        // 0.9 the new state is 0.5 + 0.5 * 0.9 = 0.95.
        e = v + (e - v) * (e >= v ? r : a);
        return float(std::sqrt(e));
    });
}

int64_t YUtilityFilters::TailLength(double rate) const noexcept {
    // The tails of the sections that are on add up. Four time constants leave e^-4, about 2 %, of
    // a decay: a length of 0.01 s without hold at 48000 Hz counts 1920 samples.
    int64_t tail = 0;
    if (dcBlocker.IsOn()) tail += 1024;
    if (rmsEnabled.IsOn())
        tail +=
            YProcessingConfiguration::ToSampleCount(4 * rate * (rmsLength.GetValue() + rmsHold.GetValue()));
    if (envelopeEnabled.IsOn())
        tail += YProcessingConfiguration::ToSampleCount(4 * rate * (attack.GetValue() + release.GetValue()));
    return tail;
}
