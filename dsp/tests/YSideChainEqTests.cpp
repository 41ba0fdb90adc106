/*
 * Checks how band settings turn into a list of biquad sections, and what those sections do to a
 * signal. Most tests change fields of the fixture's band 1, call Update and read the sections back
 * as frequencies, gains, Q or types. The cut filters are set through parameters and read from
 * cascades of their own. The last tests run audio through a channel state and watch which updates
 * post a display event.
 */
#include "dsp/YBiquadDesign.h"
#include "dsp/YSideChainEq.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "parameters/YParameterKinds.h"

namespace YSideChainEqTestsDetail {

// A six-band side-chain equaliser at 48 kHz with only band 1 on, as a Peak.
struct Eq {
    YSideChainEq eq;
    // The band count, the parameters and the default bands come first, because the loop and the
    // band settings below overwrite those defaults. Setup comes last, so the sections can be read
    // straight after construction.
    explicit Eq(double rate = 48000.0) {
        eq.SetBandCountValue(6);
        eq.BandParameters().Build(eq, YString());
        eq.SetBandCount(false);
        eq.CutFilters().CreateParameters();
        // Band 3 is on by default. With every band off first, section 0 belongs to band 1 in the
        // tests below.
        for (int32_t i = 0; i < 6; i++) eq.Band(i).enabled = false;
        YHarmonics& band = Band();
        band.enabled = true;
        band.type = YBiquad::kPeak;
        // x is the base-10 logarithm of the frequency, so 3.0 means 1000 Hz; y is the gain in dB.
        band.x = 3.0;
        band.y = 6.0;
        eq.Setup(1, rate);
    }
    YHarmonics& Band() { return eq.Band(1); }
    // Tests write band fields directly. The bands carry applied values beside the set ones, as
    // appliedY beside y, so these are taken over before the sections are rebuilt.
    void Update() {
        for (int32_t i = 0; i < 6; i++) eq.Band(i).TakeOverAppliedValues();
        eq.UpdateFilters();
    }
    std::vector<double> Frequencies() const {
        std::vector<double> f;
        for (int32_t i = 0; i < eq.SectionCount(); i++) f.push_back(eq.Section(i).filter.frequency);
        return f;
    }
    std::vector<double> Gains() const {
        std::vector<double> g;
        for (int32_t i = 0; i < eq.SectionCount(); i++) g.push_back(eq.Section(i).filter.gain);
        return g;
    }
};

void ExpectNear(const std::vector<double>& actual, const std::vector<double>& expected, double tolerance,
                const char* what) {
    // ASSERT leaves only this helper, which is enough to keep the loop from indexing past the
    // shorter vector; the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); i++)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " " << i;
}

} // namespace YSideChainEqTestsDetail

TEST(YSideChainEqTests, SixBandDefaultsSpreadOverTheLogRange) {
    YSideChainEq eq;
    eq.SetBandCountValue(6);
    eq.BandParameters().Build(eq, YString());
    eq.SetBandCount(false);
    // Six centres split 20 to 20000 Hz into seven equal steps on the log scale. A step is a factor
    // of 1000^(1/7) = 2.6827, so the first centre is 20 * 2.6827 = 53.65 and the last lies one
    // step below 20000.
    const double expected[] = {53.65, 143.94, 386.14, 1035.89, 2778.99, 7455.19};
    for (int32_t i = 0; i < 6; i++) {
        EXPECT_NEAR(std::pow(10.0, eq.Band(i).x), expected[i], 0.01) << i;
        EXPECT_EQ(eq.Band(i).enabled, i == 3) << i;
        EXPECT_EQ(eq.Band(i).type, i == 0 ? 2 : i == 5 ? 3 : 0) << i;
    }
    ASSERT_EQ(eq.BandParameters().SetCount(), 6);
    // Parameter names count from 1 while sets count from 0.
    EXPECT_EQ(eq.BandParameters().Set(5).Member(1)->GetName(), "Frequency 6");
    // Unchanged count without force keeps the bands' values.
    eq.Band(2).y = 5.0;
    eq.SetBandCount(false);
    EXPECT_EQ(eq.Band(2).y, 5.0);
    // The unforced call also brings the applied copy level with the value just written.
    EXPECT_EQ(eq.Band(2).appliedY, 5.0);
    eq.SetBandCount(true);
    EXPECT_EQ(eq.Band(2).y, 0.0);

    YSideChainEq three;
    three.SetBandCountValue(3);
    three.SetBandCount(false);
    // Three bands have defaults of their own: an even log split of 20 to 20000 Hz would put the
    // middle band near 632 Hz.
    EXPECT_NEAR(std::pow(10.0, three.Band(1).x), 1414.2, 0.1);
    EXPECT_EQ(three.Band(0).y, -3.0);
    EXPECT_EQ(three.Band(1).y, 3.0);
    EXPECT_FALSE(three.Band(1).enabled);
}

TEST(YSideChainEqTests, HarmonicSeriesFollowsDepthSpacingAndSwitches) {
    using namespace YSideChainEqTestsDetail;
    Eq fixture;
    EXPECT_EQ(fixture.eq.SectionCount(), 1) << "depth 0 gives the band alone";
    YHarmonics& band = fixture.Band();
    band.harmonicsDepth = 0.5;
    fixture.Update();
    // The band itself comes first, then its harmonics. Each one doubles the frequency and
    // multiplies the gain by the depth: 6, 3, 1.5 and so on. The next octave, 32000 Hz, would lie
    // above the 24000 Hz Nyquist frequency.
    ExpectNear(fixture.Frequencies(), {1000, 2000, 4000, 8000, 16000}, 1e-6, "octaves");
    ExpectNear(fixture.Gains(), {6, 3, 1.5, 0.75, 0.375}, 1e-12, "octave gains");

    band.harmonicsLinear = true;
    band.harmonicsDepth = 0.9;
    fixture.Update();
    const std::vector<double> f = fixture.Frequencies();
    // Guards the reads of f[1] to f[3]. Linear spacing adds the band's 1000 Hz each time instead
    // of doubling.
    ASSERT_GE(f.size(), 4u);
    ExpectNear({f[1], f[2], f[3]}, {2000, 3000, 4000}, 1e-6, "linear");
    const double q0 = fixture.eq.Section(0).filter.q;
    EXPECT_NEAR(fixture.eq.Section(1).filter.q, 0.9 * q0 + 2.0, 1e-12);

    band.harmonicsLinear = false;
    band.harmonicsMaxCount = 3;
    // The switches count harmonics from 0 without the band, so index 1 is the one at 4000 Hz. The
    // one at 8000 Hz still gets the third power of the depth: 6 * 0.729 = 4.374 dB.
    band.harmonicEnabled[1] = false;
    fixture.Update();
    ExpectNear(fixture.Frequencies(), {1000, 2000, 8000}, 1e-6, "switched harmonic keeps its place");
    ExpectNear(fixture.Gains(), {6, 5.4, 6 * 0.9 * 0.9 * 0.9}, 1e-9, "and its gain");
}

TEST(YSideChainEqTests, OrderListenAndFrequencyLimits) {
    using namespace YSideChainEqTestsDetail;
    Eq fixture;
    YHarmonics& band = fixture.Band();
    band.type = YBiquad::kLowPass;
    band.order = 2;
    fixture.Update();
    EXPECT_EQ(fixture.eq.SectionCount(), 3);
    // Order 2 gave the low-pass two sections beyond its first, and the harmonic switches act on
    // these as well: one off leaves two.
    band.harmonicEnabled[0] = false;
    fixture.Update();
    EXPECT_EQ(fixture.eq.SectionCount(), 2);

    // Listening to a low-pass band designs high-pass sections.
    fixture.eq.autoListen = true;
    fixture.eq.listenedBand = 1;
    fixture.Update();
    // harmonicEnabled[0] is still off, so a count of 3 shows that listening uses the switched-off
    // section too.
    ASSERT_EQ(fixture.eq.SectionCount(), 3);
    EXPECT_EQ(fixture.eq.Section(0).filter.type, YBiquad::kHighPass);

    // Listening to a 0 dB peak: a 6.02 dB section turned into H - 1, which
    // passes nothing at DC and the added part at the centre.
    band.type = YBiquad::kPeak;
    band.y = 0.0;
    fixture.Update();
    // The order is still 2, but a peak band gets no extra sections from it.
    ASSERT_EQ(fixture.eq.SectionCount(), 1);
    const YBiquad& listen = fixture.eq.Section(0).filter;
    EXPECT_NEAR(listen.gain, 20 * std::log10(2.0), 1e-12);
    EXPECT_NEAR(YBiquadDesign::Magnitude(listen, 0.0), 0.0, 1e-9);
    // The second argument is the angle per sample, 2 pi f / rate. At the centre H is 2, so H - 1
    // is 1; at DC H is 1, which leaves 0.
    EXPECT_NEAR(YBiquadDesign::Magnitude(listen, 2 * 3.141592653589793 * 1000 / 48000), 1.0, 1e-6);
    fixture.eq.autoListen = false;

    struct Case {
        double x, expected;
    };
    // 5 Hz is raised to 20 Hz, and 30000 Hz is held 1 Hz below the 24000 Hz Nyquist frequency.
    for (const Case& c : {Case{std::log10(5.0), 20.0}, Case{std::log10(30000.0), 23999.0}}) {
        band.x = c.x;
        fixture.Update();
        EXPECT_NEAR(fixture.eq.Section(0).filter.frequency, c.expected, 1e-9) << c.x;
    }

    fixture.eq.gainCurve = 1.0f;
    band.x = 3.0;
    band.y = 12.0;
    fixture.Update();
    // Curve 1 bends 12 dB down to 1.5 dB, while -24 dB below is a fixed point that each tested
    // curve leaves alone.
    EXPECT_NEAR(fixture.eq.Section(0).filter.gain, 1.5, 1e-12);
    for (float c : {1.0f, 0.5f, -0.5f, -1.0f}) {
        fixture.eq.gainCurve = c;
        band.y = -24.0;
        fixture.Update();
        EXPECT_NEAR(fixture.eq.Section(0).filter.gain, -24.0, 1e-9) << c;
    }
    fixture.eq.gainCurve = 0.0f;
    fixture.eq.gainScale = 0.0f;
    fixture.Update();
    // y is still -24 from the loop; scaled by 0 it leaves no gain, and the band then gets no
    // section.
    EXPECT_EQ(fixture.eq.SectionCount(), 0);
}

TEST(YSideChainEqTests, CutCascadesFollowTypeFrequencyAndRate) {
    using namespace YSideChainEqTestsDetail;
    struct Case {
        double rate, highHz;
        int32_t highType;
        double lowHz;
        bool highActive, lowActive;
        int32_t highCount;
    };
    // A cut at its end of the range, 20 Hz or 20000 Hz, is off, and so is a low-pass at Nyquist,
    // as with 16000 Hz at a rate of 32000. The type step sets the cascade length: step 3 gives two
    // sections and step 11 gives ten. Step 0 counts as active with no sections.
    for (const Case& c :
         {Case{48000, 100, 2, 20000, true, false, 1}, Case{48000, 100, 3, 20000, true, false, 2},
          Case{48000, 20, 3, 20000, false, false, 0}, Case{48000, 100, 11, 5000, true, true, 10},
          Case{32000, 100, 1, 16000, true, false, 1}, Case{44100, 100, 0, 19998, true, true, 0}}) {
        Eq fixture(c.rate);
        // The frequency parameters hold log10 of the value in Hz, like a band's x, so the 2.0
        // further down is 100 Hz.
        fixture.eq.CutFilters().HighPassFrequency()->Member().SetValue(std::log10(c.highHz));
        fixture.eq.CutFilters().HighPassType()->Member().SelectStep(c.highType);
        fixture.eq.CutFilters().LowPassFrequency()->Member().SetValue(std::log10(c.lowHz));
        fixture.Update();
        EXPECT_EQ(fixture.eq.CutFilters().HighPassActive(), c.highActive)
            << c.rate << " " << c.highHz << " " << c.highType;
        EXPECT_EQ(fixture.eq.CutFilters().LowPassActive(), c.lowActive) << c.rate << " " << c.lowHz;
        if (c.highActive) {
            EXPECT_EQ(fixture.eq.CutFilters().HighPassCount(), c.highCount) << c.highType;
        }
    }
    Eq fixture;
    fixture.eq.CutFilters().HighPassFrequency()->Member().SetValue(2.0);
    fixture.eq.CutFilters().HighPassType()->Member().SelectStep(3);
    fixture.Update();
    EXPECT_EQ(fixture.eq.CutFilters().HighPassSection(0).type, YBiquad::kHighPass);
    // These are the Q values of a fourth-order Butterworth filter, sharper section first. Their
    // product is 0.7071, which gives -3 dB at the cutoff.
    EXPECT_NEAR(fixture.eq.CutFilters().HighPassSection(0).q, 1.306563, 1e-6);
    EXPECT_NEAR(fixture.eq.CutFilters().HighPassSection(1).q, 0.541196, 1e-6);
    // A listen mode switches both cut filters off until the release.
    fixture.eq.autoListen = true;
    fixture.eq.listenedBand = 2;
    fixture.Update();
    EXPECT_FALSE(fixture.eq.CutFilters().HighPassActive());
    // A frequency listen beyond the band centres its band-pass below Nyquist.
    fixture.eq.autoListen = false;
    fixture.eq.frequencyListen = true;
    fixture.eq.listenFrequency = 30000;
    fixture.eq.Setup(1, 44100);
    ASSERT_EQ(fixture.eq.SectionCount(), 1);
    // Setup redesigns by itself, so no Update is needed. The centre is held at 0.998 * 22050 =
    // 22005.9 Hz, a different limit from the bands' 1 Hz margin.
    EXPECT_NEAR(fixture.eq.Section(0).filter.frequency, 22005.9, 1e-6);
    // Reading takes the flag: however many updates came before, the first call reports them and
    // the second finds nothing.
    EXPECT_TRUE(fixture.eq.RefreshDisplay());
    EXPECT_FALSE(fixture.eq.RefreshDisplay());
}

// The equaliser's response to a sine matches the designed band; a damaged
// state is reset instead of running on with NaN.
TEST(YSideChainEqTests, ProcessesAndRecoversFromNonFiniteInput) {
    using namespace YSideChainEqTestsDetail;
    Eq fixture;
    auto state = fixture.eq.CreateChannelState();
    std::vector<float> signal(4800);
    for (size_t i = 0; i < signal.size(); i++)
        signal[i] = float(std::sin(2 * 3.141592653589793 * 1000 * i / 48000));
    std::vector<float> out(signal.size());
    fixture.eq.ProcessChannel(0, *state, signal.data(), out.data(), int32_t(out.size()));
    float peak = 0;
    // The first 2400 samples, 50 ms, let the filter settle, so that the peak shows only the steady
    // gain.
    for (size_t i = 2400; i < out.size(); i++) peak = std::max(peak, std::fabs(out[i]));
    EXPECT_NEAR(20 * std::log10(peak), 6.0, 0.05);

    std::vector<float> bad(64, std::nanf(""));
    // A recursive filter feeds its output back, so one NaN kept in the state would spoil each
    // later sample; the clean block that follows must come out finite.
    fixture.eq.ProcessChannel(0, *state, bad.data(), bad.data(), 64);
    fixture.eq.ProcessChannel(0, *state, signal.data(), out.data(), 64);
    for (float v : out) ASSERT_TRUE(std::isfinite(v));
}

// An update posts one display change for the UI tick, but never from the
// audio thread.
TEST(YSideChainEqTests, DisplayChangeIsPostedOnlyOffTheAudioThread) {
    using namespace YSideChainEqTestsDetail;
    struct Display : YEventReceiver {
        void OnChanged(YFilterBandGraphEvent*) {}
    } display;
    Eq fixture;
    fixture.eq.onDisplayChanged.ConnectMethod(&display, &Display::OnChanged);
    const YFilterBandGraphEvent record{nullptr, &fixture.eq};
    {
        YRealtimeEventScope realtime;
        // Only the change in this count matters, so calls deferred earlier do not disturb the
        // check.
        const int32_t deferred = YDeferredEventCallCount();
        fixture.eq.UpdateFilters();
        EXPECT_EQ(YDeferredEventCallCount(), deferred);
    }
    EXPECT_TRUE(fixture.eq.onDisplayChanged.PostUnlessPending(record)) << "nothing was pending";
    // The successful probe has itself left an event pending. Without this cancel the next probe
    // would fail even if the update had posted nothing.
    fixture.eq.onDisplayChanged.CancelPending();
    fixture.eq.UpdateFilters();
    EXPECT_FALSE(fixture.eq.onDisplayChanged.PostUnlessPending(record)) << "the update posted";
    fixture.eq.onDisplayChanged.CancelPending();
}
