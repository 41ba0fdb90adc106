/*
 * Computes the gain, panorama, dry/wet and level ramps of a multiband block and hands out the
 * scratch memory its mix works in. A ramp starts at the value the last call ended on and then
 * stores the current one, so a repeated call for the same block finds no movement and returns a
 * constant. Remember sets those last values, so that processing does not begin with a ramp from
 * the initial ones. BlockGains has to run before BandInputRamp and PanRamp, which read its dry/wet
 * shares, and Size before anything that uses the scratch.
 */
#include "plugin/multiband/YBandMixState.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace YBandMixStateDetail {

// This is ln(10) / 20, so exp(dB * kDecibelToLog) equals 10^(dB / 20): 6 dB gives about 1.995.
constexpr double kDecibelToLog = 0.11512925464970228;

double DecibelGain(double dB) {
    return std::exp(dB * kDecibelToLog);
}

// A smoothed value's ends: a value that moved ramps from the last one.
void Smooth(double current, double& last, double& start, double& end) noexcept {
    // A move below 1e-10 starts at the current value, which makes both ends equal and the step
    // exactly 0. A change from 0 to -6 gives the ends 0 and -6 once; the next call gives -6 and
    // -6.
    start = std::fabs(current - last) < 1e-10 ? current : last;
    end = current;
    last = current;
}

} // namespace YBandMixStateDetail

using namespace YBandMixStateDetail;

double YBandMixState::DecibelMemo::Gain(double dB) noexcept {
    // Two entries suffice for a ramp: its start is the previous block's end and still stored, so a
    // moving value costs one exponential a block. Exact comparison is enough, as a miss merely
    // computes the gain again.
    for (int32_t k = 0; k < 2; ++k)
        if (decibels[k] == dB) return gains[k];
    decibels[next] = dB;
    gains[next] = DecibelGain(dB);
    const double gain = gains[next];
    // The entries are replaced in turn, so the newest value survives the next miss.
    next = 1 - next;
    return gain;
}

void YBandMixState::Size(int32_t inSlots, int32_t outSlots, int32_t chunk, int32_t pairBands) {
    block = chunk;
    // Sums, band inputs, band outputs, one dry line, the level curve.
    const int32_t slots = inSlots + 2 * outSlots + 2;
    // From the front lie the sums, the band inputs and the band outputs; the last two blocks are
    // the level curve and the dry line, which MakeLevelCurve and DryScratch address from the end.
    // With 4 input and 2 output slots that makes 10 blocks.
    scratch.assign(size_t(slots) * size_t(block), 0.0f);
    pointers.assign(size_t(slots), nullptr);
    const size_t bands = size_t(std::clamp(pairBands, int32_t(0), kMaxBands));
    pairScratch.assign(bands >= 2 ? 2 * bands * size_t(block) : 0, 0.0f);
    // The pointers are set again after each assign, since it may move the storage. Those beyond
    // the sized bands are null, which the splitter tests to see whether there is room for its
    // bands.
    for (size_t k = 0; k < 2 * size_t(kMaxBands); ++k)
        pairs[k] = k < 2 * bands && !pairScratch.empty() ? pairScratch.data() + k * size_t(block) : nullptr;
    pairsReady = false;
}

void YBandMixState::Remember(YMultibandParameters& p) {
    lastLevelValue = p.LevelValue().GetCurrentValue();
    lastInputGain = p.InputGain().GetCurrentValue();
    lastOutputGain = p.OutputGain().GetCurrentValue();
    lastTempGain = p.TempGain().GetCurrentValue();
    lastDryWet = p.DryWet().GetCurrentValue();
    lastDryWet2 = p.DryWet2().GetCurrentValue();
    for (int32_t i = 0; i < p.BandCount() && i < kMaxBands; ++i) {
        lastBandGain[i] = p.BandGain(i).GetCurrentValue();
        lastBandPan[i] = p.BandPanorama(i).GetCurrentValue();
    }
}

YBandMixState::Gains YBandMixState::BlockGains(YMultibandParameters& p, const YMultibandSettings& settings,
                                               int32_t n) noexcept {
    using S = YMultibandSettings;
    Gains g;
    // The module's fixed factor is linear, so the gains below multiply onto it.
    g.outputStart = g.outputEnd = settings.outputGainFactor;
    if (settings.Has(S::kHasInputGain)) {
        double s, e;
        Smooth(p.InputGain().GetCurrentValue(), lastInputGain, s, e);
        g.inputStart = inputGainMemo.Gain(s);
        g.inputEnd = inputGainMemo.Gain(e);
    }
    if (settings.Has(S::kHasOutputGain)) {
        double s, e;
        Smooth(p.OutputGain().GetCurrentValue(), lastOutputGain, s, e);
        g.outputStart *= outputGainMemo.Gain(s);
        g.outputEnd *= outputGainMemo.Gain(e);
    }
    if (settings.Has(S::kHasTempGain)) {
        double s, e;
        Smooth(p.TempGain().GetCurrentValue(), lastTempGain, s, e);
        g.inputStart *= tempGainMemo.Gain(s);
        g.inputEnd *= tempGainMemo.Gain(e);
        // The output takes back the temporary gain in proportion to tempGainFactor: at 6 dB and a
        // factor of 1 the input gets about 1.995 and the output about 0.501, and at a factor of 0
        // the output stays as it was.
        g.outputStart *= std::exp(-settings.tempGainFactor * s * YBandMixStateDetail::kDecibelToLog);
        g.outputEnd *= std::exp(-settings.tempGainFactor * e * YBandMixStateDetail::kDecibelToLog);
    }
    auto mix = [&](YRangedParameter& v, double& last, bool pinWet, bool pinDry, float& start, float& step,
                   bool& ramping) {
        if (pinWet || pinDry) {
            start = pinWet ? 1.0f : 0.0f;
            step = 0;
            ramping = false;
            // The last value follows the parameter even while pinned, so releasing the pin goes on
            // from the current setting without a ramp from an old one. If both pins are set, wet
            // wins.
            last = v.GetCurrentValue();
            return;
        }
        double s, e;
        Smooth(std::clamp(double(v.GetCurrentValue()), 0.0, 1.0), last, s, e);
        start = float(s);
        // A step per sample, so n must be above 0 here and in the other ramps.
        step = float((e - s) / n);
        ramping = std::fabs(e - s) >= 1e-10;
    };
    if (settings.Has(S::kHasDryWet)) {
        mix(p.DryWet(), lastDryWet, settings.dryWetPinnedWet, settings.dryWetPinnedDry, g.wetStart, g.wetStep,
            g.wetRamping);
        g.wetEnd = g.wetStart + float(n) * g.wetStep;
        if (settings.Has(S::kHasDryWet2))
            mix(p.DryWet2(), lastDryWet2, settings.dryWet2PinnedWet, settings.dryWet2PinnedDry, g.dryStart,
                g.dryStep, g.dryRamping);
    }
    return g;
}

YBandMixState::Scratch YBandMixState::Prepare(int32_t inSlots, int32_t outSlots, int32_t stride,
                                              int32_t channels, int32_t n) noexcept {
    float* base = scratch.data();
    float** sum = pointers.data();
    float** bandIn = sum + outSlots;
    float** bandOut = bandIn + inSlots;
    for (int32_t s = 0; s < outSlots; ++s) {
        // Slots are numbered bus * stride + channel, and those past the used channels stay null:
        // with a stride of 8 and 2 channels, slots 0, 1, 8 and 9 get memory. stride must not be 0,
        // and n must not exceed block.
        sum[s] = s % stride < channels ? base + size_t(s) * size_t(block) : nullptr;
        // Bands add into the sums, so these must start at 0. The band inputs and outputs are not
        // cleared and may hold older samples.
        if (sum[s]) std::memset(sum[s], 0, size_t(n) * sizeof(float));
    }
    for (int32_t s = 0; s < inSlots; ++s)
        bandIn[s] = s % stride < channels ? base + size_t(outSlots + s) * size_t(block) : nullptr;
    for (int32_t s = 0; s < outSlots; ++s)
        bandOut[s] = s % stride < channels ? base + size_t(outSlots + inSlots + s) * size_t(block) : nullptr;
    return Scratch{sum, bandIn, bandOut};
}

void YBandMixState::MakeLevelCurve(YMultibandParameters& p, bool level, int32_t n) noexcept {
    levelCurve = nullptr;
    if (!level) return;
    float* curve = scratch.data() + (scratch.size() - 2 * size_t(block));
    const double current = p.LevelValue().GetCurrentValue();
    if (std::fabs(current - lastLevelValue) < 1e-10) {
        // The factor is 20 / ln(10), applied to the square of the value: 0.5 gives about -12 dB.
        // The floor of 1e-4 keeps the logarithm finite and ends the curve at -80 dB.
        const double v = std::max(current * current, 1e-4);
        std::fill_n(curve, n, float(8.685889638065037 * std::log(v)));
    } else {
        const double step = (current - lastLevelValue) / n;
        for (int32_t i = 0; i < n; ++i) {
            const float v = float(lastLevelValue + i * step);
            curve[i] = 8.6858892f * std::log(std::max(v * v, 1e-4f));
        }
    }
    // Stored after the loop, which still needs the old value as its start.
    lastLevelValue = current;
    levelCurve = curve;
}

void YBandMixState::BandInputRamp(YMultibandParameters& p, const YMultibandSettings& settings, const Gains& g,
                                  int32_t band, bool moduleGain, int32_t n, float& start,
                                  float& step) noexcept {
    double gs, ge;
    {
        double& last = lastBandGain[band];
        const double current = p.BandGain(band).GetCurrentValue();
        gs = bandGainMemo[band].Gain(std::fabs(current - last) < 1e-10 ? current : last);
        ge = bandGainMemo[band].Gain(current);
        last = current;
    }
    const double is = moduleGain ? g.inputStart : 1.0;
    const double ie = moduleGain ? g.inputEnd : 1.0;
    // Without the dry/wet share the ramp is simply band gain times module gain, both linear.
    double g0 = gs * is, g1 = ge * ie;
    if (settings.Has(YMultibandSettings::kHasDryWet) && settings.dryWetAffectsInputGain) {
        const double w0 = g.wetStart, w1 = g.wetEnd;
        // The two forms differ in whether the dry part takes the module gain. With band gain 2,
        // module gain 0.5 and wet 0.5, this one gives 0.5 + 2 * 0.5 * 0.5 = 1, while the other
        // gives 0.5 * (0.5 + 1) = 0.75.
        if (settings.mbDryWetAffectsInputGain) {
            g0 = (1 - w0) + gs * w0 * is;
            g1 = (1 - w1) + ge * w1 * ie;
        } else {
            g0 = is * ((1 - w0) + gs * w0);
            g1 = ie * ((1 - w1) + ge * w1);
        }
    }
    start = float(g0);
    step = float((g1 - g0) / n);
}

bool YBandMixState::PanRamp(YMultibandParameters& p, const YMultibandSettings& settings, const Gains& g,
                            int32_t band, int32_t n, double& start, double& step) noexcept {
    double& last = lastBandPan[band];
    const double current = p.BandPanorama(band).GetCurrentValue();
    start = std::fabs(current - last) < 1e-10 ? current : last;
    step = (current - start) / n;
    last = current;
    if (settings.Has(YMultibandSettings::kHasDryWet) && settings.dryWetAffectsInputPan) {
        // Start and step are both scaled by the wet share at the start of the block, which keeps
        // the panorama ramp linear while the wet share itself moves.
        start *= g.wetStart;
        step *= g.wetStart;
    }
    return std::fabs(start) >= 1e-10 || std::fabs(step) >= 1e-10;
}

float* YBandMixState::DryScratch() noexcept {
    // Before Size there are no pointers, and null is returned instead of an address into an empty
    // vector.
    return pointers.empty() ? nullptr : scratch.data() + (scratch.size() - size_t(block));
}
