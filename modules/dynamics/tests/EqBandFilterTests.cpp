/*
 * Checks the equaliser's band filters in two ways: by reading the response of a finished design at
 * chosen frequencies, and by running samples through it. The design tests fill an EqBandFilter and
 * inspect its section count, Qs, gains and weights, a weight being the share of a moving band gain
 * that a section takes. The run tests pair a filter with one prepared EqSectionStateList per
 * channel and work in place, so coefficients live in the filter and signal memory in the lists.
 * RetuneEverySample is a plain model for ProcessDynamicInSteps: both pass the same checks through
 * one table, then are compared block by block.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "dsp/YBiquadDesign.h"
#include "modules/dynamics/EqBandFilter.h"
#include "modules/dynamics/EqFilterResponse.h"
#include "modules/dynamics/EqSectionStateList.h"

namespace {

constexpr double kDesignRate = 48000.0;
// 1/sqrt(2), the Q of a single second-order Butterworth section, which is 3 dB down at its corner.
constexpr double kButterworthQ = 0.7071067811865476;

// Evaluates the response from the design alone, with no states and no samples, so a failure here
// points at the design and not at the processing.
double DesignDb(const EqBandFilter& f, double hz, double rate = kDesignRate) {
    return EqFilterResponseDb(f, hz, rate);
}

// Runs a filter statically over a sine and returns the steady amplitude.
double SineGain(EqBandFilter& f, double hz) {
    // The states are local and start from silence, so repeated calls don't influence one another.
    EqSectionStateList states;
    states.Prepare(f.sectionCount);
    std::vector<float> x(48000);
    for (size_t i = 0; i < x.size(); ++i) x[i] = float(std::sin(2.0 * M_PI * hz * double(i) / kDesignRate));
    f.Process(states, x.data(), x.data(), int32_t(x.size()));
    float peak = 0;
    // Only the second half second is measured, which leaves the filter's start-up transient out.
    // At 1000 Hz a period is 48 samples and sample 12 of it lands on the crest, so the sampled
    // peak is the true amplitude.
    for (size_t i = x.size() / 2; i < x.size(); ++i) peak = std::max(peak, std::fabs(x[i]));
    return peak;
}

// The reference of the stepped retuning: the gain sections redesigned at
// every sample where the factor moves, in place over m channels, samples and
// states held to +-100000 (not-a-number to 0).
void RetuneEverySample(EqBandFilter& f, EqSectionStateList* const* states, float* const* channels, int32_t n,
                       int32_t m, const float* gainDb, float* factors) {
    // Not-a-number fails all four comparisons and so falls through to 0.0, while the infinities
    // take the bound of their sign. Rewriting the test as "outside the range" would let
    // not-a-number through.
    auto held = [](double v) { return v >= -1e5 && v <= 1e5 ? v : (v > 0 ? 1e5 : (v < 0 ? -1e5 : 0.0)); };
    if (n < 1 || m < 1) return;
    int32_t count = f.sectionCount;
    for (int32_t k = 0; k < m; ++k) {
        EqSectionStateList& list = *states[k];
        // Ends at the shortest list, so that Data()[s] below stays inside the list of every
        // channel.
        count = std::min(count, list.Count());
        // States left by a filter with another section count belong to other sections, so they are
        // zeroed before use. The new count is then remembered, which lets later blocks of the same
        // design carry their states on.
        if (list.preparedCount != f.sectionCount) {
            std::fill(list.states.begin(), list.states.end(), YBiquadState{});
            list.preparedCount = f.sectionCount;
        }
    }
    bool haveFactors = false;
    for (int32_t s = 0; s < count; ++s) {
        YBiquad& section = f.sections[size_t(s)];
        const double w = f.weights[size_t(s)];
        // Zero marks a section without a share of its own; a negative weight is a real share and
        // turns the gain round.
        if (w != 0.0) {
            // 0.115129 is ln(10)/20, so the factor is 10^(w * dB / 40), the square root of the
            // section's amplitude gain. With w = 1 and -12 dB it is 0.501, and its square 0.251 is
            // -12 dB again.
            const float k = float(float(w / 2.0) * 0.11512925464970228);
            for (int32_t i = 0; i < n; ++i) factors[i] = std::exp(gainDb[i] * k);
            haveFactors = true;
        } else if (!haveFactors) {
            std::fill(factors, factors + n, 1.0f);
            haveFactors = true;
        }
        const bool retune = section.type >= YBiquad::kPeak && section.type <= YBiquad::kHighShelf;
        for (int32_t i = 0; i < n; ++i) {
            // The first sample retunes unconditionally, because the coefficients still stand at
            // the design or at the last factor of the previous block. After that a constant gain
            // costs nothing more. The i == 0 test must also come first to keep factors[i - 1]
            // inside the buffer.
            if (retune && (i == 0 || factors[i] != factors[i - 1]))
                YBiquadDesign::UpdateCoefficients(section, double(factors[i]));
            // The channels are the innermost loop because they share one set of coefficients: all
            // of them must pass sample i before the section is retuned for sample i + 1.
            for (int32_t k = 0; k < m; ++k) {
                YBiquadState& st = states[k]->Data()[s];
                float& sample = channels[k][i];
                const double x = held(double(sample));
                // A1 and A2 are added, so they hold the feedback terms with their sign already
                // turned. The sum is bounded before it is stored, since one non-finite y would
                // otherwise come back through y1 and y2 in all later samples.
                const double y = held(section.b0 * x + section.b1 * st.x1 + section.b2 * st.x2 +
                                      section.A1 * st.y1 + section.A2 * st.y2);
                // The older values move first; storing y1 or x1 before this would lose the value
                // that y2 or x2 has to take over.
                st.y2 = st.y1;
                st.x2 = st.x1;
                st.y1 = y;
                st.x1 = x;
                // Written back in place, so the next section reads this one's output as its input.
                sample = float(y);
            }
        }
    }
}

// A free function with the reference's signature, which lets a plain function pointer in the table
// reach the member function.
void RetuneInSteps(EqBandFilter& f, EqSectionStateList* const* states, float* const* channels, int32_t n,
                   int32_t m, const float* gainDb, float* factors) {
    f.ProcessDynamicInSteps(states, channels, n, m, gainDb, factors);
}

// The two dynamic runs: the reference and the one the equaliser runs.
struct DynamicRun {
    const char* name;
    void (*run)(EqBandFilter&, EqSectionStateList* const*, float* const*, int32_t, int32_t, const float*,
                float*);
};
// The name is printed with a failure to tell which run broke. A further run added here goes
// through both tests that loop over the table.
const DynamicRun kDynamicRuns[] = {{"every sample", RetuneEverySample}, {"in steps", RetuneInSteps}};

} // namespace

TEST(EqBandFilterTests, ButterworthTableHoldsHighestQFirstAndClampsTheOrder) {
    // The first index picks a row, which holds one more section than its number. The Qs of a row
    // multiply to 0.7071, as in row 1 with 1.3066 * 0.5412, which keeps the whole cascade 3 dB
    // down at its corner whatever its length.
    EXPECT_NEAR(ButterworthSectionQ(0, 0), 0.7071067811865476, 1e-15);
    EXPECT_NEAR(ButterworthSectionQ(1, 0), 1.3065629648763766, 1e-14);
    EXPECT_NEAR(ButterworthSectionQ(1, 1), 0.5411961001461971, 1e-14);
    EXPECT_NEAR(ButterworthSectionQ(2, 0), 1.9318516525781366, 1e-14);
    EXPECT_NEAR(ButterworthSectionQ(2, 2), 0.5176380902050415, 1e-14);
    // A stored order beyond the table reads its last record, never past it.
    EXPECT_EQ(ButterworthSectionQ(40, 0), ButterworthSectionQ(9, 0));
    EXPECT_EQ(ButterworthSectionQ(-3, 0), ButterworthSectionQ(0, 0));
}

TEST(EqBandFilterTests, TypesMapOntoKindsAndGainlessKindsAreMasked) {
    // The position is the type and the value its kind. The two numberings agree only up to 5: type
    // 6 is kind 11 and type 8 is kind 6, so one can't stand in for the other. Kinds 8, 9 and 10
    // are not reached.
    const int32_t kinds[15] = {0, 1, 2, 3, 4, 5, 11, 12, 6, 7, 15, 16, 13, 14, 17};
    for (int32_t t = 0; t < 15; ++t) EXPECT_EQ(EqBandFilter::KindOfType(t), kinds[t]) << t;
    for (int32_t k : {13, 14, 15, 16, 17}) EXPECT_FALSE(EqBandFilter::KindHasGain(k)) << k;
    for (int32_t k : {0, 1, 2, 3, 4, 5, 6, 7, 11, 12}) EXPECT_TRUE(EqBandFilter::KindHasGain(k)) << k;
}

TEST(EqBandFilterTests, FractionalCascadeBlendsTwoWholeCascades) {
    EqBandFilter f;
    // Order 2.5 mixes a cascade of two sections and one of three, half of the 12 dB going to
    // either: 6 / 2 = 3 dB for the first two sections and 6 / 3 = 2 dB for the other three.
    f.AddFractionalCascade(YBiquad::kLowShelf, 12.0, 500.0, kDesignRate, 2.5, 1.0);
    ASSERT_EQ(f.sectionCount, 5);
    const double gains[5] = {3.0, 3.0, 2.0, 2.0, 2.0};
    // The weights split the same way, 0.5 / 2 and 0.5 / 3, but stand only on the first section of
    // either cascade. The zeros after them mean "same factors as before", so the order of the
    // sections matters.
    const double weights[5] = {0.25, 0, 1.0 / 6.0, 0, 0};
    for (int32_t s = 0; s < 5; ++s) {
        EXPECT_NEAR(f.sections[size_t(s)].gain, gains[s], 1e-12) << s;
        EXPECT_NEAR(f.weights[size_t(s)], weights[s], 1e-12) << s;
    }
    // The two cascades' responses add: the full gain at DC.
    EXPECT_NEAR(DesignDb(f, 5.0), 12.0, 0.05);

    struct Case {
        int32_t type;
        double order;
        int32_t sections;
        double firstQ;
        double firstWeight;
    };
    // An order within a hair of 3 counts as 3 and is not blended. The low passes drop the fraction
    // instead, so 3.7 still gives three sections. Below order 1 a single section remains and its Q
    // slides from 0.38 to 0.7071: at 0.5 it is 0.38 + 0.5 * 0.3271 = 0.5436. Huge orders stop at
    // ten sections, and not-a-number acts as order 0.
    for (const Case& c : {Case{YBiquad::kHighShelf, 2.999995, 3, 1.9318516525781366, 1.0 / 3.0},
                          Case{YBiquad::kLowPass, 3.2, 3, 1.9318516525781366, 0.0},
                          Case{YBiquad::kLowPass, 3.7, 3, 1.9318516525781366, 0.0},
                          Case{YBiquad::kLowShelf, 0.0, 1, 0.38, 1.0},
                          Case{YBiquad::kLowShelf, 0.5, 1, 0.5435533905932738, 1.0},
                          Case{YBiquad::kLowShelf, 1e9, 10, ButterworthSectionQ(9, 0), 0.1},
                          Case{YBiquad::kLowShelf, NAN, 1, 0.38, 1.0}}) {
        EqBandFilter g;
        g.AddFractionalCascade(c.type, 6.0, 1000.0, kDesignRate, c.order, 1.0);
        ASSERT_EQ(g.sectionCount, c.sections) << c.order;
        EXPECT_NEAR(g.sections[0].q, c.firstQ, 1e-12) << c.order;
        EXPECT_NEAR(g.weights[0], c.firstWeight, 1e-12) << c.order;
        // The 6 dB passed in must not reach a low pass, whose sections have no gain to set.
        if (c.type == YBiquad::kLowPass) {
            EXPECT_EQ(g.sections[1].gain, 0.0);
        }
    }
}

TEST(EqBandFilterTests, DesignGivesEachKindItsSectionsAndAnUnknownKindNone) {
    struct Case {
        int32_t kind;
        double frequency, shape, order;
        int32_t sections;
        int32_t firstType;
    };
    const double q = 2.0;
    // For kinds 13, 14 and 17 the order counts from zero, so 0 gives one section and 2 gives
    // three, with ten as the ceiling. Kinds 11 and 12 stay at one section even at order 5. For
    // kind 2 the shape sets the count: 20 sections at 0 and 2 at 1.
    for (const Case& c :
         {Case{0, 1000, 0.5, 5, 1, YBiquad::kPeak}, Case{1, 1000, 0.5, 5, 1, YBiquad::kPeakAnalog},
          Case{2, 1000, 0.0, 5, 20, YBiquad::kHighShelf}, Case{2, 1000, 1.0, 5, 2, YBiquad::kHighShelf},
          Case{11, 1000, 0.5, 5, 1, YBiquad::kLowShelf}, Case{12, 1000, 0.5, 5, 1, YBiquad::kHighShelf},
          Case{13, 1000, 0.5, 0, 1, YBiquad::kLowPass}, Case{14, 1000, 0.5, 9, 10, YBiquad::kHighPass},
          Case{14, 1000, 0.5, 1e12, 10, YBiquad::kHighPass}, Case{15, 1000, 0.5, 5, 1, YBiquad::kBandPass},
          Case{16, 1000, 0.5, 5, 1, YBiquad::kNotch}, Case{17, 1000, 0.5, 2, 3, YBiquad::kAllPass},
          Case{9, 1000, 0.5, 5, 0, 0}, Case{-1, 1000, 0.5, 5, 0, 0}}) {
        EqBandFilter f;
        DesignBandFilter(f, c.kind, 6.0, c.frequency, kDesignRate, q, c.shape, c.order);
        // The kind is stored even when it is unknown; a section count of 0 is what shows that
        // nothing was designed.
        EXPECT_EQ(f.kind, c.kind);
        ASSERT_EQ(f.sectionCount, c.sections) << c.kind;
        // Without sections there is no first entry to look at.
        if (c.sections) {
            EXPECT_EQ(f.sections[0].type, c.firstType) << c.kind;
            // The first section carries a share that is not negative; in a band shelf the negative
            // one stands further on.
            EXPECT_GE(f.weights[0], 0.0) << c.kind;
        }
    }
    // The resonant cascade scales only its highest-Q section.
    EqBandFilter lp;
    // Order 0 leaves one section, which is then also the one with the highest Q: 0.7071 * 2 =
    // 1.4142.
    DesignBandFilter(lp, 13, 0.0, 1000, kDesignRate, q, 0.5, 0);
    EXPECT_NEAR(lp.sections[0].q, kButterworthQ * q, 1e-12);
}

TEST(EqBandFilterTests, DesignedResponsesReachTheirGainsAndKeepTheEdgesBelowHalfTheRate) {
    EqBandFilter peak;
    DesignBandFilter(peak, 0, 7.5, 1000, kDesignRate, 1.5, 0.5, 5);
    // The peak's centre is met exactly, hence the tight tolerance; the shelf below only approaches
    // its plateau and gets 0.3 dB.
    EXPECT_NEAR(DesignDb(peak, 1000), 7.5, 1e-9);

    EqBandFilter notch;
    DesignBandFilter(notch, 16, 0.0, 1000, kDesignRate, 1.0, 0.5, 5);
    // The notch has its zero at 1000 Hz, so only rounding keeps the result from minus infinity.
    EXPECT_LT(DesignDb(notch, 1000), -150.0);

    // Band shelf: a plateau of G between the edges, 0 dB far outside.
    EqBandFilter shelf;
    DesignBandFilter(shelf, 2, 9.0, 1000, kDesignRate, 1.0, 0.5, 5);
    EXPECT_NEAR(DesignDb(shelf, 1000), 9.0, 0.3);
    EXPECT_NEAR(DesignDb(shelf, 25), 0.0, 0.1);
    // An upper edge above half the rate is placed just below it.
    EqBandFilter high;
    DesignBandFilter(high, 2, 9.0, 20000, kDesignRate, 1.0, 1.0, 5);
    // Half the rate is 24000 Hz, so the upper edge ends at 23999 Hz, while the lower edge keeps
    // its place at 20000 / 8.1 = 2469 Hz.
    EXPECT_NEAR(high.sections[1].frequency, kDesignRate / 2 - 1, 1e-9);
    EXPECT_NEAR(high.sections[0].frequency, 20000 / 8.1, 1e-9);
    EXPECT_NEAR(high.sections[0].q, 0.674396, 1e-6);
}

TEST(EqBandFilterTests, SlopeLaddersSpreadTheGainOverOctaves) {
    EqBandFilter hi;
    // From 15000 Hz to the ladder's end at 28284 Hz is only 0.92 octaves. One section then takes
    // the full 6 dB; dividing by 0.92 would overshoot to about 6.5 dB.
    DesignBandFilter(hi, 7, 6.0, 15000, kDesignRate, 1.0, 0.5, 5);
    ASSERT_EQ(hi.sectionCount, 1);
    EXPECT_NEAR(hi.sections[0].gain, 6.0, 1e-12);
    EXPECT_NEAR(hi.sections[0].q, kButterworthQ, 1e-15);

    EqBandFilter ladder;
    DesignBandFilter(ladder, 7, 6.0, 1000, kDesignRate, 1.0, 0.5, 5);
    ASSERT_EQ(ladder.sectionCount, 5);
    // 28284 Hz is half an octave above 20 kHz. Starting at 1000 Hz that leaves 4.82 octaves, so a
    // section gets 6 / 4.82 = 1.24 dB.
    const double octaves = std::log2(28284.271247461902 / 1000.0);
    for (int32_t s = 0; s < 5; ++s) {
        // The steps lie one octave apart: 1000, 2000, 4000, 8000 and 16000 Hz.
        EXPECT_NEAR(ladder.sections[size_t(s)].frequency, 1000.0 * std::pow(2.0, s), 1e-9);
        EXPECT_NEAR(ladder.sections[size_t(s)].gain, 6.0 / octaves, 1e-9);
        // One weight serves the whole ladder, since the gains are equal and the later sections
        // reuse the first one's factors.
        EXPECT_NEAR(ladder.weights[size_t(s)], s == 0 ? 1.0 / octaves : 0.0, 1e-12);
    }

    EqBandFilter low;
    DesignBandFilter(low, 6, 6.0, 100, kDesignRate, 1.0, 0.5, 5);
    ASSERT_EQ(low.sectionCount, 5);
    // The low ladder runs downwards from its frequency but is stored lowest first: 100 / 2^4 =
    // 6.25 Hz up to 100 Hz.
    EXPECT_NEAR(low.sections[0].frequency, 6.25, 1e-12);
    EXPECT_NEAR(low.sections[4].frequency, 100.0, 1e-12);

    EqBandFilter corrected;
    DesignBandFilter(corrected, 6, 6.0, 30, kDesignRate, 1.0, 0.5, 5);
    EXPECT_NEAR(DesignDb(corrected, 20), 6.0, 0.5);
}

TEST(EqBandFilterTests, IsolationFiltersPassWhatTheBandChanges) {
    EqBandFilter peak;
    // For a peak the isolation filter is a band pass around the same centre: level at 1000 Hz and
    // more than 20 dB down at 50 and 15000 Hz.
    DesignBandIsolationFilter(peak, 0, 0.0, 1000, kDesignRate, 2.0, 0.5, 5, false);
    EXPECT_NEAR(DesignDb(peak, 1000), 0.0, 1e-6);
    EXPECT_LT(DesignDb(peak, 50), -20.0);
    EXPECT_LT(DesignDb(peak, 15000), -20.0);

    EqBandFilter loud;
    DesignBandIsolationFilter(loud, 0, 6.0, 1000, kDesignRate, 2.0, 0.5, 5, false);
    // The band's gain is added on top, so a 6 dB band is heard 6 dB louder at its centre.
    EXPECT_NEAR(DesignDb(loud, 1000), 6.0, 1e-6);

    EqBandFilter swapped;
    // With the last argument true a low pass is isolated by a high pass, which lets through what
    // the band removes. The kind still reads 13, so the section type is the only place where the
    // swap shows.
    DesignBandIsolationFilter(swapped, 13, 0.0, 1000, kDesignRate, 1.0, 0.5, 1, true);
    EXPECT_EQ(swapped.kind, 13);
    ASSERT_EQ(swapped.sectionCount, 2);
    EXPECT_EQ(swapped.sections[0].type, YBiquad::kHighPass);
}

TEST(EqBandFilterTests, StaticRunMatchesTheResponse) {
    EqBandFilter peak;
    DesignBandFilter(peak, 0, -6.0, 1000, kDesignRate, 1.0, 0.5, 5);
    // -6 dB is an amplitude of 0.501.
    EXPECT_NEAR(SineGain(peak, 1000), std::pow(10.0, -6.0 / 20.0), 2e-3);
}

TEST(EqBandFilterTests, DynamicRunsMatchTheStaticDesignAndFollowEarlierFactors) {
    for (const DynamicRun& form : kDynamicRuns) {
        // A peak run dynamically at a constant G equals the static design at G.
        EqBandFilter dynamic, fixed;
        DesignBandFilter(dynamic, 0, 0.0, 1000, kDesignRate, 1.0, 0.5, 5);
        DesignBandFilter(fixed, 0, -9.0, 1000, kDesignRate, 1.0, 0.5, 5);
        const int32_t n = 4096;
        std::vector<float> a(n), b(n), g(n, -9.0f), factors(n);
        // 0.13 radians per sample is about 993 Hz, close to the centre, where a wrong gain changes
        // the output most.
        for (int32_t i = 0; i < n; ++i) a[size_t(i)] = b[size_t(i)] = float(std::sin(0.13 * i));
        EqSectionStateList sa, sb;
        sa.Prepare(1);
        sb.Prepare(1);
        EqSectionStateList* lists[1] = {&sa};
        float* channels[1] = {a.data()};
        form.run(dynamic, lists, channels, n, 1, g.data(), factors.data());
        fixed.Process(sb, b.data(), b.data(), n);
        for (int32_t i = 0; i < n; i += 97)
            EXPECT_NEAR(a[size_t(i)], b[size_t(i)], 1e-4) << form.name << " " << i;

        // A weight-0 section first in its filter takes factor 1, never stale scratch.
        EqBandFilter lead;
        // Weight 0 cuts the section off from the -9 dB in g, so the 0 dB peak passes the constant
        // 0.5 unchanged.
        lead.AddSection(YBiquad::kPeak, 0.0, 1000, kDesignRate, 1.0, 0.0);
        std::vector<float> stale(n, 1e30f), x(n, 0.5f);
        EqSectionStateList sl;
        sl.Prepare(1);
        EqSectionStateList* leadLists[1] = {&sl};
        float* leadChannels[1] = {x.data()};
        form.run(lead, leadLists, leadChannels, n, 1, g.data(), stale.data());
        EXPECT_NEAR(x[size_t(n - 1)], 0.5f, 1e-4) << form.name;

        // A weight-0 section after one with weight w takes the same factors.
        EqBandFilter pair;
        // Weight 0.5 at -12 dB gives the factor 10^(-0.15) = 0.708, whose square is -6 dB. The
        // second section adds another -6 dB only if it finds these factors still in the buffer.
        pair.AddSection(YBiquad::kPeak, 0.0, 1000, kDesignRate, 1.0, 0.5);
        pair.AddSection(YBiquad::kPeak, 0.0, 1000, kDesignRate, 1.0, 0.0);
        EqSectionStateList sp;
        sp.Prepare(2);
        EqSectionStateList* pairLists[1] = {&sp};
        std::vector<float> y(n);
        for (int32_t i = 0; i < n; ++i) y[size_t(i)] = float(std::sin(2.0 * M_PI * 1000.0 * i / kDesignRate));
        float* pairChannels[1] = {y.data()};
        std::vector<float> g12(n, -12.0f);
        form.run(pair, pairLists, pairChannels, n, 1, g12.data(), factors.data());
        float peak = 0;
        for (int32_t i = n / 2; i < n; ++i) peak = std::max(peak, std::fabs(y[size_t(i)]));
        // Each section at 0.5 x -12 dB: -12 dB together at the centre.
        EXPECT_NEAR(peak, std::pow(10.0, -12.0 / 20.0), 3e-3) << form.name;
    }
}

TEST(EqBandFilterTests, DynamicRunsStayFiniteOnHostileInput) {
    for (const DynamicRun& form : kDynamicRuns) {
        EqBandFilter f;
        DesignBandFilter(f, 0, 0.0, 1000, kDesignRate, 1.0, 0.5, 5);
        const int32_t n = 8;
        // Covers values that are not finite, one far beyond the held range and one too small for a
        // normal float, followed by ordinary samples that show whether the run recovers.
        float x[n] = {NAN, INFINITY, -INFINITY, 1e30f, 1e-40f, 0.5f, NAN, 0.25f};
        float g[n] = {0, NAN, INFINITY, -INFINITY, 1e30f, 0, 0, 0};
        float factors[n];
        EqSectionStateList s;
        s.Prepare(1);
        EqSectionStateList* lists[1] = {&s};
        float* channels[1] = {x};
        form.run(f, lists, channels, n, 1, g, factors);
        for (float v : x) EXPECT_TRUE(std::isfinite(v)) << form.name;
        // The states are checked as well as the output, since a bad value kept there would spoil
        // the next block.
        for (const YBiquadState& st : s.states)
            EXPECT_TRUE(std::isfinite(st.x1) && std::isfinite(st.y1) && std::isfinite(st.x2) &&
                        std::isfinite(st.y2))
                << form.name;
    }
}

TEST(EqBandFilterTests, SteppedRetuningStaysCloseToPerSampleRetuning) {
    // Two gains: a follower's (9 dB down in 2 ms on a 10 Hz gate, back in
    // 50 ms) and an 18 dB swing at 30 Hz, far quicker than followers move.
    const int32_t n = 4800;
    std::vector<float> follower(static_cast<size_t>(n)), swing(static_cast<size_t>(n));
    double level = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        // 2400 samples are 50 ms, so one down and up cycle fills the 4800 samples.
        const double target = (i / 2400) % 2 ? 0.0 : -9.0;
        // A one-pole smoother: 1/96 per sample is 2 ms at 48 kHz on the way down, 1/2400 is 50 ms
        // on the way back.
        level += (target - level) * (target < level ? 1.0 / 96.0 : 1.0 / 2400.0);
        follower[size_t(i)] = float(level);
        swing[size_t(i)] = float(-9.0 + 9.0 * std::sin(2.0 * M_PI * 30.0 * i / 48000.0));
    }
    struct Case {
        int32_t kind;
        double gain, frequency, order;
        int32_t channels, block;
    };
    // The block sizes are uneven on purpose of coverage: 1024 leaves a last block of 704 samples,
    // 17 leaves one of 6, and 1 makes a call of every sample.
    const Case cases[] = {
        {0, 0.0, 1000, 5, 2, 1024}, // peak, stereo pair
        {0, 3.0, 150, 5, 1, 64},    // peak, one channel
        {11, -2.0, 200, 5, 3, 100}, // low shelf, pair and one
        {4, 0.0, 3000, 5, 2, 1},    // high-order low shelf: weighted and weight-0 sections
        {2, 4.0, 800, 5, 2, 17},    // band shelf: a negative weight
    };
    for (const Case& t : cases) {
        for (bool quick : {false, true}) {
            const std::vector<float>& g = quick ? swing : follower;
            EqBandFilter reference, stepped;
            DesignBandFilter(reference, t.kind, t.gain, t.frequency, kDesignRate, 1.0, 0.5, t.order);
            DesignBandFilter(stepped, t.kind, t.gain, t.frequency, kDesignRate, 1.0, 0.5, t.order);
            std::vector<std::vector<float>> a(size_t(t.channels), std::vector<float>(size_t(n)));
            // The phase shifts by one radian per channel, so mixed-up channels or states would
            // show. The second tone, near 6.9 kHz, adds content away from the band; together they
            // stay within 0.8.
            for (int32_t k = 0; k < t.channels; ++k)
                for (int32_t i = 0; i < n; ++i)
                    a[size_t(k)][size_t(i)] = float(
                        0.5 * std::sin(2.0 * M_PI * t.frequency * i / 48000.0 + k) + 0.3 * std::sin(0.9 * i));
            std::vector<std::vector<float>> b = a;
            std::vector<EqSectionStateList> sa(size_t(t.channels)), sb(size_t(t.channels));
            // Pointers into sa and sb, which got their full size above and must not grow while
            // these are in use.
            std::vector<EqSectionStateList*> la, lb;
            for (int32_t k = 0; k < t.channels; ++k) {
                sa[size_t(k)].Prepare(reference.sectionCount);
                sb[size_t(k)].Prepare(stepped.sectionCount);
                la.push_back(&sa[size_t(k)]);
                lb.push_back(&sb[size_t(k)]);
            }
            std::vector<float> factors(size_t(t.block));
            // Filters and states live on across the blocks, so an error at a block boundary would
            // build up into the final comparison.
            for (int32_t at = 0; at < n; at += t.block) {
                const int32_t m = std::min(t.block, n - at);
                std::vector<float*> ca, cb;
                for (int32_t k = 0; k < t.channels; ++k) {
                    ca.push_back(a[size_t(k)].data() + at);
                    cb.push_back(b[size_t(k)].data() + at);
                }
                RetuneEverySample(reference, la.data(), ca.data(), m, t.channels, g.data() + at,
                                  factors.data());
                stepped.ProcessDynamicInSteps(lb.data(), cb.data(), m, t.channels, g.data() + at,
                                              factors.data());
            }
            // Past the first steps, which start from the design, not the gain.
            float worst = 0.0f;
            for (int32_t k = 0; k < t.channels; ++k)
                for (int32_t i = 480; i < n; ++i)
                    worst = std::max(worst, std::fabs(a[size_t(k)][size_t(i)] - b[size_t(k)][size_t(i)]));
            // The follower within -52 dB of full scale, the swing within -44 dB.
            EXPECT_LT(worst, quick ? 6e-3f : 2.5e-3f)
                << "kind " << t.kind << " quick " << quick << ": " << worst;
        }
    }
}

TEST(EqBandFilterTests, SteppedRetuningTakesFactorOneFirstAndStaysFinite) {
    const int32_t n = 40;
    std::vector<float> stale(n, 1e30f), g(n, -12.0f), x(n, 0.5f);
    // A new design (a rebuild) takes the gain from its first sample on.
    {
        EqBandFilter reference, stepped;
        DesignBandFilter(reference, 0, 0.0, 1000, kDesignRate, 1.0, 0.5, 5);
        DesignBandFilter(stepped, 0, 0.0, 1000, kDesignRate, 1.0, 0.5, 5);
        std::vector<float> a(n), b(n);
        for (int32_t i = 0; i < n; ++i) a[size_t(i)] = b[size_t(i)] = float(std::sin(0.3 * i));
        EqSectionStateList sa, sb;
        sa.Prepare(1);
        sb.Prepare(1);
        EqSectionStateList* la[1] = {&sa};
        EqSectionStateList* lb[1] = {&sb};
        float* ca[1] = {a.data()};
        float* cb[1] = {b.data()};
        RetuneEverySample(reference, la, ca, n, 1, g.data(), stale.data());
        stepped.ProcessDynamicInSteps(lb, cb, n, 1, g.data(), stale.data());
        // The gain doesn't move here, so both runs should use the same coefficients throughout; a
        // glide from the 0 dB design towards -12 dB would break the tight tolerance.
        for (int32_t i = 0; i < n; ++i) EXPECT_NEAR(a[size_t(i)], b[size_t(i)], 1e-6) << i;
        // The runs above wrote their factors into this buffer, so it is spoiled again for the
        // check that follows.
        std::fill(stale.begin(), stale.end(), 1e30f);
    }
    EqBandFilter lead;
    lead.AddSection(YBiquad::kPeak, 0.0, 1000, kDesignRate, 1.0, 0.0);
    EqSectionStateList sl;
    sl.Prepare(1);
    EqSectionStateList* leadLists[1] = {&sl};
    float* leadChannels[1] = {x.data()};
    lead.ProcessDynamicInSteps(leadLists, leadChannels, n, 1, g.data(), stale.data());
    EXPECT_NEAR(x[size_t(n - 1)], 0.5f, 1e-4);

    EqBandFilter f;
    DesignBandFilter(f, 0, 0.0, 1000, kDesignRate, 1.0, 0.5, 5);
    // The two channels go bad at different samples: l starts with not-a-number next to an ordinary
    // 0.5 in r. Both share one gain and one factor buffer but keep separate states.
    float l[8] = {NAN, INFINITY, -INFINITY, 1e30f, 1e-40f, 0.5f, NAN, 0.25f};
    float r[8] = {0.5f, NAN, 1e30f, -1e30f, INFINITY, 0, 0, 0};
    float hostile[8] = {0, NAN, INFINITY, -INFINITY, 1e30f, 0, 0, 0};
    float factors[8];
    EqSectionStateList s[2];
    s[0].Prepare(1);
    s[1].Prepare(1);
    EqSectionStateList* lists[2] = {&s[0], &s[1]};
    float* channels[2] = {l, r};
    f.ProcessDynamicInSteps(lists, channels, 8, 2, hostile, factors);
    for (int32_t i = 0; i < 8; ++i) EXPECT_TRUE(std::isfinite(l[i]) && std::isfinite(r[i])) << i;
    for (const EqSectionStateList& list : s)
        for (const YBiquadState& st : list.states)
            EXPECT_TRUE(std::isfinite(st.x1) && std::isfinite(st.y1) && std::isfinite(st.x2) &&
                        std::isfinite(st.y2));
}
