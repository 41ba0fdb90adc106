/*
 * Designs equaliser band filters as cascades of two-pole sections and runs them, either with fixed
 * coefficients or with a gain that moves over time. DesignBandFilter and DesignBandIsolationFilter
 * pick a recipe by kind and build it through the Add methods, which all end in AddSection and its
 * parallel arrays of sections, weights and ramps. The order of the sections matters at run time,
 * because a section of weight 0 reuses the factors computed for an earlier one. Process and
 * AppendStereoRun use the design as it stands, while ProcessDynamicInSteps redesigns the gain
 * sections in place and carries its step position from block to block. The filter memory lives
 * outside, in one state list per channel.
 */
#include "modules/dynamics/EqBandFilter.h"
#include "dsp/YBiquadDesign.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "kernels/VecIIR.h"
#include "modules/dynamics/EqFilterResponse.h"
#include "modules/dynamics/EqSectionStateList.h"

namespace {

// The same value as ButterworthSectionQ(0, 0), so a lone section built with it matches a cascade
// of one.
constexpr double kHalfRoot2 = 0.7071067811865476;
// The two-pole section types 0..3 carry a gain; the others are designed at 0 dB.
bool SectionHasGain(int32_t sectionType) noexcept {
    return sectionType >= YBiquad::kPeak && sectionType <= YBiquad::kHighShelf;
}

// A stored order or width may be anything: hold it to the designable range.
double HoldOrder(double order) noexcept {
    // The negated comparison also catches not-a-number, which would pass a plain order < 0 test
    // and then reach the conversion to an integer.
    if (!(order >= 0.0)) return 0.0;
    return std::min(order, double(kEqButterworthRecords));
}

double HoldShape(double x) noexcept {
    if (!(x >= 0.0)) return 0.0;
    return std::min(x, 1.0);
}

// Stops at 9 where HoldOrder stops at 10, because this result is an index: index n stands for n +
// 1 sections.
int32_t HoldOrderIndex(double index) noexcept {
    if (!(index >= 0.0)) return 0;
    return int32_t(std::min(index, double(kEqButterworthRecords - 1)));
}

// Scaling the three feed-forward terms scales the section's output at every frequency and leaves
// its poles alone. Applied to one section, it scales the whole cascade.
void ScaleNumerator(YBiquad& section, double factor) noexcept {
    section.b0 *= factor;
    section.b1 *= factor;
    section.b2 *= factor;
    section.dirty = 1;
}

// The band shelf's edge factor: 1.1 at width 0, 8.1 at width 1.
double ShelfEdgeFactor(double x) noexcept {
    return std::pow(8.0, x) + 0.1;
}

// Builds a slope out of low shelves one octave apart, from the band frequency down to the first
// one at or below 10 Hz. For 100 Hz the halving gives 50, 25, 12.5 and 6.25, so five shelves start
// at 6.25 Hz.
void LowSlope(EqBandFilter& filter, double gain, double frequency, double sampleRate) {
    int32_t count = 1;
    double start = frequency;
    while (start > 10.0 && count < 64) {
        start /= 2.0;
        ++count;
    }
    // Below about 14 Hz the octave count would reach 0; the band state never designs there.
    const double octaves = std::max(std::log2(frequency) - 3.8219280948873626, 0.25);
    // The gain is shared by the octave span, not by the number of shelves: at 100 Hz the span is
    // about 2.82, so a 12 dB band gives each shelf about 4.25 dB. The weight 1 / octaves gives the
    // run-time gain the same share.
    const double perShelf = gain / octaves;
    filter.SetShelfLadder(YBiquad::kLowShelf, perShelf, 1.0 / octaves, start, sampleRate, count);
    // For low bands the ladder is measured at 20 Hz and rebuilt with its shelf gain multiplied by
    // gain / v, which brings the response there close to the requested gain. The weight is
    // corrected by the same ratio, so static and run-time gain stay in step.
    if (frequency < 40.0) {
        const double v = EqFilterResponseDb(filter, 20.0, sampleRate);
        // A band at 0 dB measures 0 here, and the division has to be skipped.
        if (std::fabs(v) >= 1e-10)
            filter.SetShelfLadder(YBiquad::kLowShelf, gain * perShelf / v, perShelf / v, start, sampleRate,
                                  count);
    }
}

void HighSlope(EqBandFilter& filter, double gain, double frequency, double sampleRate) {
    const double top = std::min(sampleRate / 2.0, 44000.0);
    int32_t count = 0;
    // Counts the octave steps that fit under the top. For 1000 Hz at 48 kHz the shelves sit at 1,
    // 2, 4, 8 and 16 kHz, so the count is 5. The cap of 64 bounds the loop for tiny frequencies.
    for (double f = frequency; f < top && count < 64; f *= 2.0) ++count;
    count = std::max(count, 1);
    // With room for just one shelf there is no ladder to share the gain, so the shelf takes all of
    // it with weight 1.
    if (count == 1) {
        filter.AddSection(YBiquad::kHighShelf, gain, frequency, sampleRate, kHalfRoot2, 1.0);
        return;
    }
    const double octaves = std::max(14.787712379549449 - std::log2(frequency), 0.25);
    const double perShelf = gain / octaves;
    filter.SetShelfLadder(YBiquad::kHighShelf, perShelf, 1.0 / octaves, frequency, sampleRate, count);
    // The counterpart of the correction in LowSlope, measured at 20 kHz for bands above 10 kHz.
    if (frequency > 10000.0) {
        const double v = EqFilterResponseDb(filter, 20000.0, sampleRate);
        if (std::fabs(v) >= 1e-10)
            filter.SetShelfLadder(YBiquad::kHighShelf, gain * perShelf / v, perShelf / v, frequency,
                                  sampleRate, count);
    }
}

// A high shelf raises everything above the lower edge and a second one with the opposite gain
// takes it back above the upper edge, leaving the band between them changed. At width 0 and 1000
// Hz the edges are about 909 and 1100 Hz. The second weight is -1 so that the run-time gain
// cancels above the band as well.
void BandShelf(EqBandFilter& filter, double gain, double frequency, double sampleRate, double x,
               double order) {
    const double m = ShelfEdgeFactor(x);
    // Both edges are kept at least 1 Hz below half the sample rate, where a section can still be
    // designed.
    const double lower = std::min(frequency / m, sampleRate / 2.0 - 1.0);
    const double upper = std::min(frequency * m, sampleRate / 2.0 - 1.0);
    filter.AddFractionalCascade(YBiquad::kHighShelf, gain, lower, sampleRate, order, 1.0);
    filter.AddFractionalCascade(YBiquad::kHighShelf, -gain, upper, sampleRate, order, -1.0);
}

// Makes sure a list holds states for count sections without allocating:
// lists are sized when band states are built. Zeroes them when the count
// differs from the one they last ran with. Returns how many sections can run.
// Samples and states are held to +-100000; not-a-number becomes 0, so a
// hostile block leaves no non-finite state behind.
inline double Held(double v) noexcept {
    if (v >= -100000.0 && v <= 100000.0) return v;
    return v > 0.0 ? 100000.0 : (v < 0.0 ? -100000.0 : 0.0);
}

int32_t ReadyStates(EqSectionStateList& list, int32_t count) noexcept {
    const int32_t usable = std::min(count, list.Count());
    // Compares with the requested count, not the usable one, so a list that is too short is
    // cleared once and not on every block. A new design with the same number of sections keeps its
    // running states.
    if (list.preparedCount != count) {
        std::fill(list.states.begin(), list.states.end(), YBiquadState{});
        list.preparedCount = count;
    }
    return usable;
}

} // namespace

double ButterworthSectionQ(int32_t orderIndex, int32_t section) noexcept {
    const int32_t n = std::clamp(orderIndex, 0, kEqButterworthRecords - 1);
    const int32_t k = n + 1 - std::clamp(section, 0, n);
    return 1.0 / (2.0 * std::cos(double(2 * k - 1) * std::numbers::pi / double(4 * (n + 1))));
}

// Band types outside 0..14 give -1, a kind for which both design functions leave the filter empty.
int32_t EqBandFilter::KindOfType(int32_t bandType) noexcept {
    static constexpr int32_t kinds[15] = {0, 1, 2, 3, 4, 5, 11, 12, 6, 7, 15, 16, 13, 14, 17};
    if (bandType < 0 || bandType >= 15) return -1;
    return kinds[bandType];
}

// Appends one section and keeps the three arrays in step. They grow when a design is longer than
// any before it, which allocates, and are otherwise overwritten in place.
void EqBandFilter::AddSection(int32_t sectionType, double gain, double frequency, double sampleRate, double q,
                              double weight) {
    const size_t index = size_t(sectionCount);
    if (sections.size() <= index) sections.resize(index + 1);
    if (weights.size() <= index) weights.resize(index + 1);
    if (ramps.size() <= index) ramps.resize(index + 1);
    sections[index] = YBiquad();
    YBiquadDesign::Design(sections[index], sectionType, gain, frequency, sampleRate, q);
    weights[index] = weight;
    const YBiquad& d = sections[index];
    // The ramp starts at the static design, and the not-a-number marks that there is no earlier
    // gain to extrapolate from.
    ramps[index] = {{d.b0, d.b1, d.b2, d.A1, d.A2}, std::numeric_limits<double>::quiet_NaN()};
    // Any added section restarts the step grid for the whole filter, so the next dynamic run takes
    // its gain at once.
    stepPhase = 0;
    stepsStarted = false;
    ++sectionCount;
}

void EqBandFilter::AddCascade(int32_t sectionType, double gain, double frequency, double sampleRate,
                              int32_t orderIndex, double weight) {
    const int32_t n = std::clamp(orderIndex, 0, kEqButterworthRecords - 1);
    const bool hasGain = SectionHasGain(sectionType);
    // Gains in dB add up along a cascade, so each section takes an equal part: 12 dB at index 2
    // becomes three sections of 4 dB.
    const double share = hasGain ? gain / double(n + 1) : 0.0;
    for (int32_t s = 0; s <= n; ++s) {
        // Only the first section carries a weight, already divided by the section count. The
        // others have the same share and follow it through weight 0.
        const double w = (hasGain && s == 0) ? weight / double(n + 1) : 0.0;
        AddSection(sectionType, share, frequency, sampleRate, ButterworthSectionQ(n, s), w);
    }
}

void EqBandFilter::AddFractionalCascade(int32_t sectionType, double gain, double frequency, double sampleRate,
                                        double order, double weight) {
    order = HoldOrder(order);
    const int32_t n = int32_t(order);
    const double f = order - double(n);
    if (n < 1) {
        // Below order 1 a single section remains and its Q falls from 0.7071 towards 0.38. At
        // order 1 this meets the Q of the one-section cascade, so there is no jump.
        AddSection(sectionType, gain, frequency, sampleRate, 0.38 + 0.32710678118654757 * f, weight);
    } else if (n <= 9 && SectionHasGain(sectionType)) {
        const double whole = std::nearbyint(order);
        // An order within 1e-5 of a whole number takes a single cascade, which avoids a second one
        // with almost no gain. The index comes from the rounded value because 2.999999 truncates
        // to 2 but means three sections.
        if (std::fabs(order - whole) > 1e-5) {
            AddCascade(sectionType, gain * (1.0 - f), frequency, sampleRate, n - 1, weight * (1.0 - f));
            AddCascade(sectionType, gain * f, frequency, sampleRate, n, weight * f);
        } else {
            AddCascade(sectionType, gain, frequency, sampleRate, int32_t(whole) - 1, weight);
        }
    } else {
        AddCascade(sectionType, gain, frequency, sampleRate, n - 1, weight);
    }
}

void EqBandFilter::AddResonantCascade(int32_t sectionType, double gain, double frequency, double sampleRate,
                                      double q, int32_t orderIndex, double weight) {
    const int32_t n = std::clamp(orderIndex, 0, kEqButterworthRecords - 1);
    for (int32_t s = 0; s <= n; ++s) {
        const double sq = ButterworthSectionQ(n, s);
        // Only section 0, the one with the highest Butterworth Q, is multiplied by q. A q of 1
        // therefore leaves a plain Butterworth cascade, and other values change the resonance at
        // the corner.
        AddSection(sectionType, gain, frequency, sampleRate, s == 0 ? sq * q : sq, s == 0 ? weight : 0.0);
    }
}

// Starts the filter afresh, so the slope designs can call it a second time to replace their first
// ladder. All shelves have the same gain, which is why one weight on the first is enough.
void EqBandFilter::SetShelfLadder(int32_t shelfType, double gain, double firstWeight, double startFrequency,
                                  double sampleRate, int32_t count) {
    sectionCount = 0;
    double frequency = startFrequency;
    for (int32_t i = 0; i < count; ++i) {
        AddSection(shelfType, gain, frequency, sampleRate, kHalfRoot2, i == 0 ? firstWeight : 0.0);
        frequency *= 2.0;
        // Shelves at or above half the sample rate are dropped, so fewer than count sections may
        // result.
        if (frequency >= sampleRate / 2.0) break;
    }
}

void DesignBandFilter(EqBandFilter& filter, int32_t kind, double gain, double frequency, double sampleRate,
                      double q, double shape, double order) {
    filter.sectionCount = 0;
    filter.kind = kind;
    const double x = HoldShape(shape);
    // Rounded first and then held, so a not-a-number order ends up as index 0, a single section.
    const int32_t orderIndex = HoldOrderIndex(std::nearbyint(order));
    switch (kind) {
    case kEqKindPeak:
        filter.AddSection(YBiquad::kPeak, gain, frequency, sampleRate, q, 1.0);
        break;
    case kEqKindPeakAnalog:
        filter.AddSection(YBiquad::kPeakAnalog, gain, frequency, sampleRate, q, 1.0);
        break;
    case kEqKindBandShelfHO: {
        // A wider band gets a lower order: width 0 gives order 10, width 0.25 gives 4.225 and
        // width 1 gives 0.9, which is a single section.
        const double t = 1.0 - 0.7 * std::sqrt(x);
        BandShelf(filter, gain, frequency, sampleRate, x, 10.0 * t * t);
        break;
    }
    case kEqKindBandShelfOrderHO:
        BandShelf(filter, gain, frequency, sampleRate, x, order);
        break;
    case kEqKindLowShelfHO:
        // The shape lowers the order along a square: 0 gives 10, 0.5 gives 2.5 and 1 gives 0, the
        // softest single shelf.
        filter.AddFractionalCascade(YBiquad::kLowShelf, gain, frequency, sampleRate, 10.0 * (1 - x) * (1 - x),
                                    1.0);
        break;
    case kEqKindHighShelfHO:
        filter.AddFractionalCascade(YBiquad::kHighShelf, gain, frequency, sampleRate,
                                    10.0 * (1 - x) * (1 - x), 1.0);
        break;
    case kEqKindLowSlope:
        // The slope designs take the logarithm of the frequency, so zero, negative or non-finite
        // values leave the filter empty.
        if (frequency > 0.0 && std::isfinite(frequency)) LowSlope(filter, gain, frequency, sampleRate);
        break;
    case kEqKindHighSlope:
        if (frequency > 0.0 && std::isfinite(frequency)) HighSlope(filter, gain, frequency, sampleRate);
        break;
    case kEqKindLowShelf:
        filter.AddSection(YBiquad::kLowShelf, gain, frequency, sampleRate, q, 1.0);
        break;
    case kEqKindHighShelf:
        filter.AddSection(YBiquad::kHighShelf, gain, frequency, sampleRate, q, 1.0);
        break;
    case kEqKindLowPass:
        filter.AddResonantCascade(YBiquad::kLowPass, gain, frequency, sampleRate, q, orderIndex, 1.0);
        break;
    case kEqKindHighPass:
        filter.AddResonantCascade(YBiquad::kHighPass, gain, frequency, sampleRate, q, orderIndex, 1.0);
        break;
    case kEqKindBandPass:
        filter.AddSection(YBiquad::kBandPass, gain, frequency, sampleRate, q, 1.0);
        break;
    case kEqKindNotch:
        filter.AddSection(YBiquad::kNotch, gain, frequency, sampleRate, q, 1.0);
        break;
    case kEqKindAllPass:
        filter.AddResonantCascade(YBiquad::kAllPass, gain, frequency, sampleRate, q, orderIndex, 1.0);
        break;
    default:
        break;
    }
    // A slope's corrected weight perShelf / v turns negative when the measured response has the
    // opposite sign to the shelf gain. It is replaced by 1, so the run-time gain does not act in
    // reverse.
    if (filter.sectionCount > 0 && filter.weights[0] < 0.0) filter.weights[0] = 1.0;
}

void DesignBandIsolationFilter(EqBandFilter& filter, int32_t kind, double gain, double frequency,
                               double sampleRate, double q, double shape, double order, bool swapPass) {
    filter.sectionCount = 0;
    filter.kind = kind;
    const double x = HoldShape(shape);
    const double linear = std::pow(10.0, gain / 20.0);
    switch (kind) {
    case kEqKindPeak:
    case kEqKindPeakAnalog:
    case kEqKindLowShelf:
    case kEqKindHighShelf: {
        const int32_t type = kind == kEqKindPeak         ? YBiquad::kPeak
                             : kind == kEqKindPeakAnalog ? YBiquad::kPeakAnalog
                             : kind == kEqKindLowShelf   ? YBiquad::kLowShelf
                                                         : YBiquad::kHighShelf;
        // The section is designed at 1 + linear so that subtracting the input leaves linear. A
        // gain of about 6.02 dB is linear 2, so the section reaches 3 (about 9.54 dB) and the
        // difference is 2. At 0 dB the plain design would equal its input and leave silence, but
        // here the difference is still 1.
        const double raised = std::fabs(gain) < 1e-10 ? 6.02059991327 : 20.0 * std::log10(1.0 + linear);
        filter.AddSection(type, raised, frequency, sampleRate, q, 1.0);
        // H - 1: what the section adds to its input.
        YBiquad& s = filter.sections[0];
        // A1 and A2 are stored with the sign that adds past outputs, so the denominator is 1 - A1
        // z^-1 - A2 z^-2. Subtracting it from the numerator takes 1 from b0 and adds A1 and A2 to
        // b1 and b2.
        s.b0 -= 1.0;
        s.b1 += s.A1;
        s.b2 += s.A2;
        s.dirty = 1;
        break;
    }
    case kEqKindBandShelfHO:
    case kEqKindBandShelfOrderHO: {
        const double o = kind == kEqKindBandShelfHO ? 10.0 * (1 - x) * (1 - x) : order;
        const double m = ShelfEdgeFactor(x);
        const double lower = std::min(frequency / m, sampleRate / 2.0 - 1.0);
        const double upper = std::min(frequency * m, sampleRate / 2.0 - 1.0);
        // A high-pass at the lower edge followed by a low-pass at the upper one passes the band
        // itself. The gain is applied once, on the first section.
        filter.AddFractionalCascade(YBiquad::kHighPass, 0.0, lower, sampleRate, o, 1.0);
        filter.AddFractionalCascade(YBiquad::kLowPass, 0.0, upper, sampleRate, o, 1.0);
        ScaleNumerator(filter.sections[0], linear);
        break;
    }
    case kEqKindLowShelfHO:
    case kEqKindHighShelfHO:
        filter.AddFractionalCascade(kind == kEqKindLowShelfHO ? YBiquad::kLowPass : YBiquad::kHighPass, 0.0,
                                    frequency, sampleRate, 10.0 * (1 - x) * (1 - x), 1.0);
        ScaleNumerator(filter.sections[0], linear);
        break;
    case kEqKindLowSlope:
        filter.AddSection(YBiquad::kLowPass, 0.0, frequency, sampleRate, kHalfRoot2, 1.0);
        break;
    case kEqKindHighSlope:
        filter.AddSection(YBiquad::kHighPass, 0.0, frequency, sampleRate, kHalfRoot2, 1.0);
        break;
    case kEqKindLowPass:
        // With swapPass the opposite filter is built at the same corner, which passes the range
        // the band removes instead of the range it keeps.
        DesignBandFilter(filter, swapPass ? kEqKindHighPass : kEqKindLowPass, 0.0, frequency, sampleRate, q,
                         x, order);
        break;
    case kEqKindHighPass:
        DesignBandFilter(filter, swapPass ? kEqKindLowPass : kEqKindHighPass, 0.0, frequency, sampleRate, q,
                         x, order);
        break;
    case kEqKindBandPass:
    case kEqKindNotch:
    case kEqKindAllPass:
        DesignBandFilter(filter, kind, 0.0, frequency, sampleRate, q, x, order);
        break;
    default:
        break;
    }
    // Set again because the nested DesignBandFilter call stores its own kind, which is the
    // opposite one when swapPass is on.
    filter.kind = kind;
}

// Returns without touching output when there is nothing to run, so an empty filter passes a signal
// through only when input and output are the same buffer.
void EqBandFilter::Process(EqSectionStateList& states, const float* input, float* output,
                           int32_t n) const noexcept {
    const int32_t count = ReadyStates(states, sectionCount);
    if (count < 1 || n < 1) return;
    // The kernels take the section mutable for its block matrix; the design stays unchanged.
    YBiquad* s = const_cast<YBiquad*>(sections.data());
    YBiquadState* st = states.Data();
    // The first section reads the input and writes the output. The others then work in place on
    // the output, so no scratch buffer is needed.
    VecBiquadStage(&s[0], &st[0], input, output, n);
    for (int32_t i = 1; i < count; ++i) VecBiquadStage(&s[i], &st[i], output, output, n);
}

// The three arrays need room for sectionCount entries. The pointers refer to this filter's
// sections and to the two lists, so they hold only until either is resized.
int32_t EqBandFilter::AppendStereoRun(EqSectionStateList& left, EqSectionStateList& right,
                                      YBiquad** runSections, YBiquadState** leftStates,
                                      YBiquadState** rightStates) noexcept {
    const int32_t count = std::min(ReadyStates(left, sectionCount), ReadyStates(right, sectionCount));
    for (int32_t s = 0; s < count; ++s) {
        runSections[s] = &sections[size_t(s)];
        leftStates[s] = left.Data() + s;
        rightStates[s] = right.Data() + s;
    }
    return std::max(count, 0);
}

namespace {

// Coefficients of a section, in the order b0, b1, b2, A1, A2.
struct Coefficients {
    double v[5];
};

Coefficients CoefficientsOf(const YBiquad& s) noexcept {
    return {{s.b0, s.b1, s.b2, s.A1, s.A2}};
}

// Holds a run's samples to +-100000 (not-a-number to 0) after the recursion:
// within one step a finite state cannot overflow a double, so the hold need
// not sit on the recursion's path.
void HoldRun(float* x, int32_t len) noexcept {
    for (int32_t i = 0; i < len; ++i) {
        // Only not-a-number differs from itself, so this comparison picks out the samples to
        // silence.
        const float v = x[i];
        x[i] = v == v ? std::min(std::max(v, -100000.0f), 100000.0f) : 0.0f;
    }
}

// Channel states after a run, held like the samples.
YBiquadState HeldState(double y1, double x1, double y2, double x2) noexcept {
    return {Held(y1), Held(x1), Held(y2), Held(x2)};
}

// The coefficients of the samples of one step, worked out once for all channels.
struct RampTable {
    double b0[EqBandFilter::kRetuneStep], b1[EqBandFilter::kRetuneStep], b2[EqBandFilter::kRetuneStep],
        a1[EqBandFilter::kRetuneStep], a2[EqBandFilter::kRetuneStep];

    // Samples p + 1 .. p + len of a step from start to the section's design to.
    void Fill(const double* start, const Coefficients& to, int32_t p, int32_t len) noexcept {
        constexpr double kInverse = 1.0 / double(EqBandFilter::kRetuneStep);
        for (int32_t i = 0; i < len; ++i) {
            // Counting from the position in the step, not in the run, makes a split step use the
            // same fractions as a whole one. A run with p = 10 and 6 samples goes from 11/16 to
            // 16/16, which lands on the target design.
            const double t = double(p + i + 1) * kInverse;
            b0[i] = start[0] + (to.v[0] - start[0]) * t;
            b1[i] = start[1] + (to.v[1] - start[1]) * t;
            b2[i] = start[2] + (to.v[2] - start[2]) * t;
            a1[i] = start[3] + (to.v[3] - start[3]) * t;
            a2[i] = start[4] + (to.v[4] - start[4]) * t;
        }
    }
};

// One channel over len samples with the table's coefficients.
void RampedRun(const RampTable& c, YBiquadState& st, float* x, int32_t len) noexcept {
    // Held before the recursion so that a non-finite input never enters it, and again afterwards
    // so that the output is bounded too.
    HoldRun(x, len);
    double x1 = st.x1, x2 = st.x2, y1 = st.y1, y2 = st.y2;
    for (int32_t i = 0; i < len; ++i) {
        const double in = double(x[i]);
        // Everything but the last output first: it alone waits on the sample before.
        const double y = (c.b0[i] * in + c.b1[i] * x1 + c.b2[i] * x2 + c.a2[i] * y2) + c.a1[i] * y1;
        x2 = x1;
        x1 = in;
        y2 = y1;
        y1 = y;
        x[i] = float(y);
    }
    HoldRun(x, len);
    st = HeldState(y1, x1, y2, x2);
}

// Two channels interleaved, so that their recursions overlap.
void RampedRunPair(const RampTable& c, YBiquadState& sa, YBiquadState& sb, float* a, float* b,
                   int32_t len) noexcept {
    HoldRun(a, len);
    HoldRun(b, len);
    double ax1 = sa.x1, ax2 = sa.x2, ay1 = sa.y1, ay2 = sa.y2;
    double bx1 = sb.x1, bx2 = sb.x2, by1 = sb.y1, by2 = sb.y2;
    for (int32_t i = 0; i < len; ++i) {
        const double ain = double(a[i]), bin = double(b[i]);
        const double ay = (c.b0[i] * ain + c.b1[i] * ax1 + c.b2[i] * ax2 + c.a2[i] * ay2) + c.a1[i] * ay1;
        const double by = (c.b0[i] * bin + c.b1[i] * bx1 + c.b2[i] * bx2 + c.a2[i] * by2) + c.a1[i] * by1;
        ax2 = ax1;
        ax1 = ain;
        ay2 = ay1;
        ay1 = ay;
        bx2 = bx1;
        bx1 = bin;
        by2 = by1;
        by1 = by;
        a[i] = float(ay);
        b[i] = float(by);
    }
    HoldRun(a, len);
    HoldRun(b, len);
    sa = HeldState(ay1, ax1, ay2, ax2);
    sb = HeldState(by1, bx1, by2, bx2);
}

} // namespace

void EqBandFilter::ProcessDynamicInSteps(EqSectionStateList* const* states, float* const* channels, int32_t n,
                                         int32_t m, const float* gainDb, float* factors) noexcept {
    if (n < 1 || m < 1) return;
    // Takes the smallest count among the arrays and, below, all channels' lists, so every channel
    // runs the same sections.
    int32_t count = std::min({sectionCount, int32_t(ramps.size()), int32_t(sections.size())});
    for (int32_t k = 0; k < m; ++k) count = std::min(count, ReadyStates(*states[k], sectionCount));
    const int32_t phase = std::clamp(stepPhase, 0, kRetuneStep - 1);
    // Steps that start in this block, at samples first + j kRetuneStep.
    const int32_t first = phase == 0 ? 0 : kRetuneStep - phase;
    const int32_t starts = first < n ? (n - first + kRetuneStep - 1) / kRetuneStep : 0;
    bool haveFactors = false;
    for (int32_t s = 0; s < count; ++s) {
        YBiquad& section = sections[size_t(s)];
        StepRamp& ramp = ramps[size_t(s)];
        const double w = weights[size_t(s)];
        // factors[j]: the factor the step starting at first + j kRetuneStep heads for.
        if (w != 0.0) {
            // Turns dB into the logarithm of the factor, with half the section's weight. For w = 1
            // a gain of 12 dB gives about 0.69 and a factor of about 2.0.
            const double k = w / 2.0 * 0.11512925464970228;
            for (int32_t j = 0; j < starts; ++j) {
                const double now = double(gainDb[first + j * kRetuneStep]) * k;
                double ahead = now;
                if (std::isfinite(ramp.lastLog) && std::isfinite(now))
                    ahead = now + (now - ramp.lastLog) * (double(kRetuneStep - 1) / double(kRetuneStep));
                ramp.lastLog = now;
                factors[j] = float(std::exp(ahead));
            }
            haveFactors = true;
        } else if (!haveFactors) {
            // No earlier section set factors in this block: the section keeps 0 dB of the run-time gain.
            std::fill(factors, factors + starts, 1.0f);
            haveFactors = true;
        }
        // Sections without gain keep their design, so their ramps run from a set of coefficients
        // to the same set.
        const bool retune = SectionHasGain(section.type);
        int32_t at = 0, step = 0, p = phase;
        while (at < n) {
            if (p == 0) {
                // This is a reference, so it shows the old coefficients before the update below
                // and the new ones after it. The start has to be saved first.
                const YBiquad& d = section;
                ramp.start[0] = d.b0;
                ramp.start[1] = d.b1;
                ramp.start[2] = d.b2;
                ramp.start[3] = d.A1;
                ramp.start[4] = d.A2;
                if (retune) YBiquadDesign::UpdateCoefficients(section, double(factors[step]));
                // On the very first step the start is overwritten with the new design, so the
                // coefficients stay constant over it.
                if (!stepsStarted && at == 0) {
                    ramp.start[0] = d.b0;
                    ramp.start[1] = d.b1;
                    ramp.start[2] = d.b2;
                    ramp.start[3] = d.A1;
                    ramp.start[4] = d.A2;
                }
                ++step;
            }
            // Ends at the step's end or the block's end, whichever comes first. A step cut by the
            // block resumes in the next call from the saved start towards the design still held in
            // the section.
            const int32_t len = std::min(kRetuneStep - p, n - at);
            const Coefficients to = CoefficientsOf(section);
            RampTable table;
            table.Fill(ramp.start, to, p, len);
            int32_t k = 0;
            // Channels run in pairs and an odd last one runs alone: with three, 0 and 1 are paired
            // and 2 follows.
            for (; k + 1 < m; k += 2)
                RampedRunPair(table, states[k]->Data()[s], states[k + 1]->Data()[s], channels[k] + at,
                              channels[k + 1] + at, len);
            if (k < m) RampedRun(table, states[k]->Data()[s], channels[k] + at, len);
            at += len;
            p = 0;
        }
    }
    // Advanced once, after all sections, because each of them has to start from the same phase.
    // With phase 5 and n = 40 the next block begins at 13. The flag below waits for the same
    // reason.
    stepPhase = (phase + n) % kRetuneStep;
    stepsStarted = true;
}
