/*
 * Turns the processor's band items into the runtime band states of a set. BuildBandStates resets
 * the set and picks what to build, SetupBandItem works out one item's gain, frequency and width
 * and steps through its harmonics, and the setup helpers fill one state at a time. The set's count
 * is the shared cursor: a state, its follower and its design gains are all found by it, and it
 * moves on only once the state is complete. Within a state the filters are designed first, then
 * the detector, and PrepareRunData comes last because it sizes its data from both.
 */
#include "modules/dynamics/EqBandState.h"
#include "dsp/YBiquadDesign.h"

#include <algorithm>
#include <cmath>

#include "dsp/YFollowerSettings.h"
#include "modules/dynamics/DynamicsProcessorBase.h"
#include "modules/dynamics/EqBandItem.h"
#include "modules/dynamics/EqBandStateSet.h"
#include "parameters/envelope/YEnvelopeEdits.h"

namespace {

// log10 of 20: the side-chain corners are held as log10 of Hz, so this stands for 20 Hz.
constexpr double kLog20 = 1.3010299956639813;

// Q falls from 20 at width 0 to 0.05 at width 1; a width of 0.0625 has the fourth root 0.5 and
// gives 20 - 9.975 = 10.025. A width that is not finite takes the default, so the result is finite
// for every input.
double WidthToQ(double x) noexcept {
    return 20.0 - 19.95 * std::pow(std::clamp(std::isfinite(x) ? x : kEqDefaultWidth, 0.0, 1.0), 0.25);
}

// The next state of the set, made when missing; its filters keep their storage.
EqBandState& NextState(EqBandStateSet& set) {
    // A reused state still holds the values of its last build, so a setup function must write the
    // fields its kind of state is read by.
    if (set.states.size() <= size_t(set.count)) set.states.push_back(std::make_unique<EqBandState>());
    return *set.states[size_t(set.count)];
}

YLevelFollower& NextFollower(EqBandStateSet& set) {
    // Fills every place up to count, so that a follower has the index of its state even when
    // earlier states were built without one.
    while (set.followers.size() <= size_t(set.count))
        set.followers.push_back(std::make_unique<YLevelFollower>());
    return *set.followers[size_t(set.count)];
}

// The detector times a band's follower takes (automatic ones from its frequency).
void FillFollowerSettings(YFollowerSettings& settings, const EqBandDynamics& d, int32_t type, double f0,
                          double sampleRate) {
    settings.SetDefaults();
    settings.SampleRate = sampleRate;
    const bool lowBand =
        type == EqBandItem::kLowShelfHO || type == EqBandItem::kLowShelf || type == EqBandItem::kLowSlope;
    // An automatic attack lasts one period of the band frequency, held between 1 ms and 25 ms. A
    // peak at 100 Hz gets 10 ms; a low shelf there counts as 50 Hz and gets 20 ms.
    settings.Attack = std::fabs(d.Attack) >= 1e-10
                          ? d.Attack
                          : 1.0 / std::min(std::max(lowBand ? f0 / 2.0 : f0, 40.0), 1000.0);
    if (std::fabs(d.Release) >= 1e-10) {
        settings.Release = d.Release;
    } else {
        // Five times the attack, whether that was set or automatic, and at least 5 ms: an attack
        // of 10 ms gives a release of 50 ms. Needs the attack to be settled first.
        settings.Release = 5.0 * std::max(settings.Attack, 0.001);
        settings.Threshold = 0.0;
        settings.ReleaseTimeMode = YFollowerSettings::kOpto;
    }
    settings.RMSLength = d.RMSLength;
    settings.PeakHold = d.PeakHold;
}

// Sizes the running data of a state for its filters and channels, so that
// the block never allocates, and configures its detectors.
void PrepareRunData(EqBandState& state, const YLevelFollower* follower, int32_t channels, double sampleRate) {
    const size_t c = size_t(std::max(channels, 1));
    state.channelSections.resize(c);
    for (size_t k = 0; k < c; ++k) {
        // The section states must match the filter the channel really runs: its own when there is
        // one per channel, else filter 0.
        const EqBandFilter& f = state.filters[state.perChannel && k < state.filters.size() ? k : 0];
        state.channelSections[k].Prepare(f.sectionCount);
    }
    if (!state.dynamicsActive || !follower) return;
    // The list only grows, so a later build with fewer channels keeps the extra detectors for
    // reuse.
    while (state.channelDetectors.size() < c)
        state.channelDetectors.push_back(std::make_unique<EqDetectorState>());
    for (size_t k = 0; k < c; ++k) {
        EqDetectorState& d = *state.channelDetectors[k];
        d.detector.Reset();
        d.detector.Configure(*follower);
        // The delay line gets room for at least one sample, even for a state without detector
        // delay.
        d.delay.Reserve(std::max(state.detectorDelay, 1));
        d.delay.Clear();
        d.filterStates.Prepare(state.detectorFilter.sectionCount);
        // Sized whether or not the band listens for rises, so that switching
        // "Transient" keeps the running detection.
        d.transients.Setup(sampleRate, EqBandState::kTransientTime);
    }
}

// The detector's isolation filter and, measuring the filtered band with
// compensation, the depth scaled for the band's type.
void SetupBandDetector(EqBandState& t, const EqBandItem& item, int32_t kind, double sampleRate,
                       double detectorFrequency, double detectorQ, double detectorX) {
    // Mode 2 runs no isolation filter, so zero sections are left and the depth stays as it is.
    // Mode 1 designs the filter but also leaves the depth alone; only mode 0 goes on to scale it.
    if (t.detectorMode == 2) {
        t.detectorFilter.sectionCount = 0;
        return;
    }
    DesignBandIsolationFilter(t.detectorFilter, kind, 0.0, detectorFrequency, sampleRate, detectorQ,
                              detectorX, item.Order, false);
    if (t.detectorMode != 0) return;
    switch (item.type) {
    case EqBandItem::kPeak:
    case EqBandItem::kPeakAnalog:
        // The factor grows with the root of Q and never drops below 1: a Q of 0.25 or less gives
        // 1, a Q of 4 gives 4.
        t.detectorDepth *= 2.0 * std::sqrt(std::max(detectorQ, 0.25));
        break;
    case EqBandItem::kLowShelfHO:
    case EqBandItem::kLowShelf:
    case EqBandItem::kLowSlope:
        // Falls with the logarithm of the frequency: 1.9 at 20 Hz, 1.0 at 20 kHz.
        t.detectorDepth *= 2.290308998699194 - 0.3 * std::log10(detectorFrequency);
        break;
    case EqBandItem::kHighShelfHO:
    case EqBandItem::kHighShelf:
    case EqBandItem::kHighSlope:
        // The counterpart for high shelves rises instead: 1.0 at 20 Hz, 2.35 at 20 kHz.
        t.detectorDepth *= 0.4145365019512084 + 0.45 * std::log10(detectorFrequency);
        break;
    default:
        break;
    }
}

// The side-chain's high- and low-pass before the detector, each scaling the depth.
void SetupSideChainBandPass(EqBandState& t, const EqBandDynamics& d, double sampleRate) {
    t.sideChainHighPassOn = t.sideChainLowPassOn = false;
    if (!d.BandPassEnabled) return;
    const double half = sampleRate / 2.0 - 1.0;
    // A high-pass at 20 Hz or below is left out. A HighPass of 2 means 100 Hz and scales the depth
    // by 0.9 + 0.41, about 1.31. The corner is capped 1 Hz below half the sample rate.
    if (d.HighPass > kLog20 + 1e-10) {
        t.sideChainHighPassOn = true;
        YBiquadDesign::Design(t.sideChainHighPass, YBiquad::kHighPass, 0.0,
                              std::min(std::pow(10.0, d.HighPass), half), sampleRate, WidthToQ(d.HighPassQ));
        t.detectorDepth *= 0.45 * d.HighPass + 0.4145365019512084;
    }
    // The bound is log10 of 20000, so a low-pass at 20 kHz or above is left out. Its factor
    // multiplies with the one of the high-pass and of the band detector.
    if (d.LowPass < 4.301029995563981) {
        t.sideChainLowPassOn = true;
        YBiquadDesign::Design(t.sideChainLowPass, YBiquad::kLowPass, 0.0,
                              std::min(std::pow(10.0, d.LowPass), half), sampleRate, WidthToQ(d.LowPassQ));
        t.detectorDepth *= 2.290308998699194 - 0.3 * d.LowPass;
    }
}

// The gain shape curve, moved and scaled as the band asks.
void SetupGainShape(EqBandState& t, const EqBandDynamics& d) {
    t.gainShapeOn = d.GainShapeEnabled;
    if (!t.gainShapeOn) return;
    // Shift and scale are applied to a copy, as the item keeps its own curve; the copy is skipped
    // when both are neutral.
    if (std::fabs(d.GainShapeShift) >= 1e-10 || std::fabs(d.GainShapeScale - 1.0) >= 1e-10) {
        YEnvelope moved;
        moved.CopyFrom(d.GainShape);
        moved.Offset(0.0, d.GainShapeShift, true);
        moved.ScaleY(d.GainShapeScale, true);
        t.gainShape.Prepare(moved, true, true);
    } else {
        t.gainShape.Prepare(d.GainShape, true, true);
    }
}

// One state of a band item. designGain and channelGains (null: none) are the
// running gains the filters start from while the state is dynamic.
void SetupDynamicBandState(EqBandState& t, const EqBandItem& item, double f, double g, double designGain,
                           const std::vector<double>* channelGains, double frequency, int32_t channels,
                           double sampleRate, double q, double x, double detectorFrequency, double detectorQ,
                           double detectorX) {
    const EqBandDynamics& d = item.dynamics;
    t.detectorMode = std::clamp(d.Mode, 0, 2);
    t.detectorShape = std::clamp(d.Shape, 0, 2);
    t.staticGain = f;
    t.linkAmount = std::isfinite(d.LinkChannels) ? std::clamp(d.LinkChannels, 0.0, 1.0) : 1.0;
    t.linkGridOn = d.LinkGridEnabled;
    if (t.linkGridOn) t.linkGrid = d.LinkGrid;
    t.channelEnabled[0] = item.L;
    t.channelEnabled[1] = item.R;
    // With less than full linking, or with a link grid, the channels can reach different gains, so
    // each needs a filter of its own.
    t.perChannel = t.linkGridOn || std::fabs(t.linkAmount - 1.0) >= 1e-10;
    const double delay = d.DetectorDelay * sampleRate;
    // Seconds become samples, at most ten seconds' worth: 0.005 s at 48 kHz is 240. The test for a
    // finite value comes before the cast, which is undefined for NaN.
    t.detectorDelay = std::isfinite(delay) ? int32_t(std::clamp(delay, 0.0, 10.0 * sampleRate)) : 0;
    t.owner = &item;
    const int32_t kind = EqBandFilter::KindOfType(item.type);
    if (!EqBandFilter::KindHasGain(kind)) g = 0.0;
    // Both start from the same depth. Only detectorDepth is scaled by the detector and side-chain
    // setup below, while depthLimit keeps the plain value as the bound.
    t.detectorDepth = t.depthLimit = g;
    t.dynamicsActive = EqBandFilter::KindHasGain(kind) && std::fabs(g) >= 1e-4;
    // The squared threshold is a power, and each detector shape compares in its own unit: with
    // 0.1, shape 0 gets 0.01, shape 1 the root 0.1 and shape 2 the natural logarithm, about -4.6.
    // The clamp keeps that logarithm finite and below 0.
    const double level = double(float(d.Threshold * d.Threshold));
    t.threshold = t.detectorShape == 2   ? float(std::log(std::clamp(level, 1e-10, 0.99999)))
                  : t.detectorShape == 1 ? float(std::sqrt(level))
                                         : float(level);
    t.plainFilter = false;
    t.sideChain = d.SideChain;
    t.inputMeasurement = d.InputMeasurement;
    const size_t filterCount = t.perChannel ? size_t(std::max(channels, 1)) : 1;
    t.filters.resize(filterCount);
    // A dynamic band starts from where it ran, so that the graph (and the
    // slope designs that depend on the gain) follow it across a rebuild.
    if (!t.dynamicsActive || !std::isfinite(designGain)) {
        designGain = f;
        channelGains = nullptr;
    }
    // Filter 0 is designed first because the channels without a running gain of their own copy it
    // instead of repeating the design.
    DesignBandFilter(t.filters[0], kind, designGain, frequency, sampleRate, q, x, item.Order);
    for (size_t k = 1; k < filterCount; ++k) {
        if (channelGains && k < channelGains->size() && std::isfinite((*channelGains)[k]))
            DesignBandFilter(t.filters[k], kind, (*channelGains)[k], frequency, sampleRate, q, x, item.Order);
        else
            t.filters[k] = t.filters[0];
    }
    // A static state has its filters by now and needs no detector settings.
    if (!t.dynamicsActive) return;
    t.levelGainOn = std::fabs(d.LevelGain) >= 1e-10;
    if (t.levelGainOn) t.levelGainFactor = float(std::pow(10.0, d.LevelGain / 20.0));
    SetupBandDetector(t, item, kind, sampleRate, detectorFrequency, detectorQ, detectorX);
    SetupSideChainBandPass(t, d, sampleRate);
    t.transientAmount = std::isfinite(d.Transient) ? float(std::clamp(d.Transient, 0.0, 1.0)) : 0.0f;
    t.transientOn = t.transientAmount >= 1e-8f;
    SetupGainShape(t, d);
}

// The design gains per channel a rebuilt band state starts from: its last
// running gains, kept in gains by state index.
const std::vector<double>& LastGainsOf(EqDesignGains& gains, int32_t index, int32_t channels) {
    const size_t c = size_t(std::max(channels, 1));
    // A new index or another channel count clears every row, so all rows have the same length and
    // testing row 0 is enough. The returned reference holds only until the next call, which may
    // resize the list.
    if (size_t(index) >= gains.size() || gains[0].size() != c) {
        // Gains for a layout that grew belong to other bands: all start over.
        gains.resize(size_t(index) + 1);
        for (std::vector<double>& row : gains) row.assign(c, 0.0);
    }
    return gains[size_t(index)];
}

// Moves frequency, q and x from harmonic i to the next one: linear harmonics
// at whole multiples of f0 (stretched by the semitones) and narrowing, the
// others a constant interval apart.
void NextHarmonic(bool linear, int32_t i, double f0, double semitones, double& frequency, double& q,
                  double& x) noexcept {
    if (linear) {
        const double m = double(i + 2);
        // The exponent is 1 at 12 semitones, which gives the plain multiple. At 24 it is 2, so
        // harmonics of 100 Hz fall at 400 and 900 Hz instead of 200 and 300.
        frequency = std::fabs(semitones - 12.0) < 1e-10
                        ? m * f0
                        : f0 * std::pow(m, std::pow(2.0, semitones / 12.0) / 2.0);
        // Q moves towards 20, its fixed point here: 1 becomes 2.9, then 4.61. The shape value
        // shrinks by the same ratio, so it must be computed before q is replaced.
        const double next = 0.9 * q + 2.0;
        x = std::max(0.0, x * q / next);
        q = next;
    } else {
        // Each step multiplies the last frequency: 12 semitones give 100, 200, 400 Hz.
        frequency = std::fabs(semitones - 12.0) < 1e-10 ? frequency * 2.0
                                                        : frequency * std::pow(2.0, semitones / 12.0);
    }
}

} // namespace

bool SetupBandItem(DynamicsProcessorBase& processor, EqBandStateSet& set, const EqBandItem& item,
                   float gainScale, EqDesignGains* gains) {
    const EqBandDynamics& d = item.dynamics;
    // The gain scale acts on the dB values, so a 6 dB band at a scale of 0.5 is designed as 3 dB.
    double f = item.yCopy * double(gainScale);
    double g = d.Enabled ? item.depthCopy * double(gainScale) : 0.0;
    if (!std::isfinite(f)) f = 0.0;
    if (!std::isfinite(g)) g = 0.0;
    const int32_t kind = EqBandFilter::KindOfType(item.type);
    const bool hasGain = EqBandFilter::KindHasGain(kind);
    const bool listening = processor.listenState.Listening();
    // A gain band with neither static gain nor depth changes nothing and gets no state. Kinds
    // without gain still filter, and a listened band must be heard even when it is flat.
    if (std::fabs(f) < 1e-10 && std::fabs(g) < 1e-10 && hasGain && !listening) return false;
    const double fs = processor.sampleRate;
    double f0 = std::pow(10.0, item.xCopy) * processor.frequencyFactor;
    f0 = std::max(std::min(std::isfinite(f0) ? f0 : 1000.0, fs / 2.0 - 1.0), 20.0);
    const double x0 = std::isfinite(item.qCopy) ? std::clamp(item.qCopy, 0.0, 1.0) : kEqDefaultWidth;
    const double q0 = WidthToQ(x0);
    const int32_t channels = processor.channels;

    YFollowerSettings settings;
    bool result = false;
    if (hasGain) {
        FillFollowerSettings(settings, d, item.type, f0, fs);
        result = std::fabs(g) >= 1e-10;
    }
    if (listening) {
        // Listening replaces the band and its harmonics by a single state without follower or
        // detectors.
        EqBandState& t = NextState(set);
        SetupListenBandState(t, item, f, f0, fs, q0, x0);
        PrepareRunData(t, nullptr, channels, fs);
        ++set.count;
        return result;
    }
    // Kinds without gain use f only as a counter for the harmonics, since the loop stops below
    // 0.001. With a depth of 0.5 it runs 0.01, 0.005, 0.0025, 0.00125 and then ends: the
    // fundamental and three harmonics.
    if (!hasGain) f = 0.01;
    double frequency = f0, q = q0, x = x0;
    double detectorFrequency = f0, detectorQ = q0, detectorX = x0;
    const int32_t harmonics = std::clamp(item.harmonicsMaxCount, 0, EqBandItem::kHarmonicCount);
    const double semitones = std::isfinite(item.harmonicsSemitones) ? item.harmonicsSemitones : 12.0;
    const double depth = std::isfinite(item.harmonicsDepth) ? item.harmonicsDepth : 0.0;
    for (int32_t i = 0; i <= harmonics; ++i) {
        // Index 0 is the fundamental, so harmonic i has its switch at i - 1. A disabled harmonic
        // builds nothing, but gain and frequency still move on, which keeps the later ones in
        // place.
        if (i == 0 || item.harmonicEnabled[size_t(i - 1)]) {
            EqBandState& t = NextState(set);
            const std::vector<double>* channelGains =
                gains ? &LastGainsOf(*gains, set.count, channels) : nullptr;
            const double designGain = channelGains ? (*channelGains)[0] : f;
            SetupDynamicBandState(t, item, f, g, designGain, channelGains, frequency, channels, fs, q, x,
                                  detectorFrequency, detectorQ, detectorX);
            YLevelFollower& follower = NextFollower(set);
            // The coefficients must be ready before PrepareRunData, which configures the detectors
            // from this follower. All harmonics share the times worked out for the fundamental.
            if (hasGain) follower.SetupCoefficients(settings);
            PrepareRunData(t, hasGain ? &follower : nullptr, channels, fs);
            ++set.count;
        }
        f *= depth;
        g *= depth;
        if (std::fabs(f) < 0.001 && std::fabs(g) < 0.001) break;
        NextHarmonic(item.harmonicsLinear, i, f0, semitones, frequency, q, x);
        // Written as a negation so that a NaN frequency ends the harmonics too.
        if (!(frequency < fs / 2.0)) break;
        // Otherwise the detector stays on the fundamental, and all harmonics follow its level.
        if (!d.HarmonicsByFundamental) {
            detectorFrequency = frequency;
            detectorQ = q;
            detectorX = x;
        }
    }
    return result;
}

void SetupListenBandState(EqBandState& t, const EqBandItem& item, double gain, double frequency,
                          double sampleRate, double q, double x) {
    t.staticGain = gain;
    t.detectorDepth = t.depthLimit = 0.0;
    t.linkAmount = 1.0;
    // Both sides are on whatever the item's own channel switches say.
    t.channelEnabled[0] = t.channelEnabled[1] = true;
    t.linkGridOn = false;
    t.plainFilter = true;
    t.sideChain = item.dynamics.SideChain;
    t.inputMeasurement = false;
    t.dynamicsActive = false;
    t.detectorMode = std::clamp(item.dynamics.Mode, 0, 2);
    t.owner = &item;
    t.filters.resize(1);
    DesignBandIsolationFilter(t.filters[0], EqBandFilter::KindOfType(item.type), gain, frequency, sampleRate,
                              q, x, item.Order, true);
    t.detectorFilter = t.filters[0];
    t.perChannel = false;
    t.sideChainHighPassOn = t.sideChainLowPassOn = false;
    t.gainShapeOn = false;
}

void SetupSimpleBandState(EqBandState& t, bool sideChain, int32_t kind, double gain, double frequency,
                          double sampleRate, double q, double shape, double order) {
    t.staticGain = gain;
    t.detectorDepth = t.depthLimit = 0.0;
    t.linkAmount = 1.0;
    t.channelEnabled[0] = t.channelEnabled[1] = true;
    t.linkGridOn = false;
    t.plainFilter = false;
    t.sideChain = sideChain;
    t.inputMeasurement = false;
    t.dynamicsActive = false;
    // No band item stands behind this state, so readers of owner must allow for null.
    t.owner = nullptr;
    t.filters.resize(1);
    DesignBandFilter(t.filters[0], kind, gain, frequency, sampleRate, q, shape, order);
    t.detectorFilter = t.filters[0];
    t.perChannel = false;
    t.sideChainHighPassOn = t.sideChainLowPassOn = false;
    t.gainShapeOn = false;
}

void BuildBandStates(DynamicsProcessorBase& processor, EqBandStateSet& set, EqDesignGains* gains) {
    set.count = 0;
    set.listenedBand = -1;
    set.selectedBand = -1;
    set.dryInput = false;
    set.anyDynamic = false;
    // The negation also catches a NaN rate; the set then stays at a count of zero.
    if (!(processor.sampleRate >= 1.0)) return;
    if (processor.listenState.singleFilter) {
        EqBandState& t = NextState(set);
        const double f = std::min(0.499 * processor.sampleRate, processor.listenState.singleFilterFrequency);
        SetupSimpleBandState(t, false, kEqKindBandPass, 0.0, f, processor.sampleRate,
                             WidthToQ(processor.listenState.singleFilterWidth),
                             processor.listenState.singleFilterWidth, 1.0);
        // Has to follow the setup call, which clears the flag.
        t.plainFilter = true;
        PrepareRunData(t, nullptr, processor.channels, processor.sampleRate);
        ++set.count;
    } else if (processor.dryWetAmount > 1e-10f) {
        const bool listening = processor.listenState.Listening();
        for (int32_t i = 0; i < processor.BandItemCount(); ++i) {
            const EqBandItem& item = processor.Band(i);
            if (!item.enabled || item.Mute) continue;
            if (listening && i != processor.listenState.listenedItem) continue;
            const int32_t first = set.count;
            if (listening) set.listenedBand = first;
            if (i == processor.listenState.selectedItem) set.selectedBand = first;
            if (SetupBandItem(processor, set, item, processor.dryWetAmount, gains)) set.anyDynamic = true;
            // Comparing the count makes sure that the item really built a state before it asks for
            // the dry input.
            if (set.count > first && item.dynamics.InputMeasurement && item.dynamics.Enabled)
                set.dryInput = true;
        }
    }
    // Gains per state and channel, reported by the block.
    const size_t c = size_t(std::max(processor.channels, 1));
    set.bandGains.resize(size_t(set.count));
    for (size_t b = 0; b < set.bandGains.size(); ++b) {
        std::vector<double>& row = set.bandGains[b];
        // Rows are taken over only when their channel count fits; otherwise the state starts at 0
        // dB.
        if (gains && b < gains->size() && (*gains)[b].size() == c)
            row = (*gains)[b];
        else
            row.assign(c, 0.0);
    }
    // Counts filter 0 of each state, enough for all bands in one cascade: bands with 1, 1 and 4
    // sections need 6 pointers per list.
    size_t sections = 0;
    for (int32_t b = 0; b < set.count; ++b)
        if (!set.states[size_t(b)]->filters.empty())
            sections += size_t(std::max(set.states[size_t(b)]->filters[0].sectionCount, 0));
    set.runSections.assign(sections, nullptr);
    set.runLeft.assign(sections, nullptr);
    set.runRight.assign(sections, nullptr);
}
