/*
 * Checks the whole side-chain filter: weighting curves, user low-pass and high-pass, equaliser,
 * gain and the three-phase magnitude stage, along with saving and loading its settings. Audio
 * tests choose settings, call Prepare for a rate, reset the channel state and then measure or
 * compare the output of Process. Storage tests pass an XML item through Store in both directions
 * and compare the fields. The helpers fix that order of calls, so the tests mostly differ in
 * settings and expected values.
 */
#include "dsp/YSideChainFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/YAttributeStore.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YParameterKinds.h"

namespace YSideChainFilterTestsDetail {

constexpr double kPi = 3.141592653589793;

std::vector<float> Sine(double hz, double rate, int32_t n, float amplitude = 1.0f) {
    std::vector<float> v(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; i++) v[size_t(i)] = amplitude * float(std::sin(2 * kPi * hz * i / rate));
    return v;
}

// Peak level in dB of the second half of the filtered sine.
double PeakDb(YSideChainFilter& filter, YSideChainChannelState& state, double hz, double rate) {
    std::vector<float> v = Sine(hz, rate, int32_t(rate / 2));
    filter.Process(state, v.data(), v.data(), int32_t(v.size()), true);
    float peak = 0;
    for (size_t i = v.size() / 2; i < v.size(); i++) peak = std::max(peak, std::fabs(v[i]));
    return 20 * std::log10(peak);
}

// A filter with one channel's state. Settings are changed between construction and Prepare, which
// designs the filters from them; the state is reset after that, before any audio.
struct Filter {
    YSideChainFilter filter;
    YSideChainChannelState state;
    Filter() { filter.Initialize(nullptr); }
    void Prepare(double rate) {
        filter.Prepare(rate);
        filter.Reset(state);
    }
};

void Write(YSideChainFilter& filter, YXMLItem& item, bool withFilters = true) {
    // Store serves both directions, and the flag picks writing; Read passes 0 instead.
    YXMLStore store{YXMLStore::kWriting, &item};
    filter.Store(store, withFilters);
}

void Read(YSideChainFilter& filter, YXMLItem& item, bool withFilters = true) {
    YXMLStore store{0, &item};
    filter.Store(store, withFilters);
}

} // namespace YSideChainFilterTestsDetail

TEST(YSideChainFilterTests, DefaultFilterIsInactiveAndCopies) {
    using namespace YSideChainFilterTestsDetail;
    Filter f;
    f.Prepare(48000);
    EXPECT_FALSE(f.filter.IsActive());
    const std::vector<float> in = Sine(440, 48000, 300);
    std::vector<float> out(in.size());
    f.filter.Process(f.state, in.data(), out.data(), int32_t(in.size()), true);
    // The output starts as zeros, so exact equality shows that an inactive filter still copies its
    // input instead of returning early.
    EXPECT_EQ(out, in);
}

TEST(YSideChainFilterTests, UserFiltersFollowFrequencyAndRate) {
    using namespace YSideChainFilterTestsDetail;
    struct Case {
        double maxF, minF, rate;
        bool low, high;
    };
    // Frequencies close to the ends, 19999.5 and 20.5 Hz, count as off, while 19998 and 200 Hz
    // switch a filter on. 19998 Hz is off again at a rate of 32000, where Nyquist is 16000 Hz.
    for (const Case& c : {Case{19999.5, 20, 44100, false, false}, Case{19998, 20, 44100, true, false},
                          Case{19998, 20, 32000, false, false}, Case{20000, 20.5, 44100, false, false},
                          Case{20000, 200, 44100, false, true}}) {
        Filter f;
        f.filter.enabledSideChain = true;
        f.filter.sideChainMaxF = c.maxF;
        f.filter.sideChainMinF = c.minF;
        f.Prepare(c.rate);
        EXPECT_EQ(f.filter.LowPassActive(), c.low) << c.maxF << " at " << c.rate;
        EXPECT_EQ(f.filter.HighPassActive(), c.high) << c.minF << " at " << c.rate;
    }
    Filter off;
    off.filter.sideChainMaxF = 1000;
    off.Prepare(48000);
    EXPECT_FALSE(off.filter.LowPassActive()) << "switched off";
}

// Every stage against its expected level: weighting curves, the user
// filters, the equaliser and the gain.
TEST(YSideChainFilterTests, StagesShapeTheLevel) {
    using namespace YSideChainFilterTestsDetail;
    struct Case {
        const char* stage;
        double hz, db, tolerance;
    };
    // Expected levels follow from the settings below. The low-pass fits a second-order
    // Butterworth: tan(pi f / rate) turns 8000 / 2000 = 4 into 4.385, and 10 log10(1 + 4.385^4) =
    // 25.69 dB. The high-pass fits a Q of 0.5: 50 Hz is a quarter of 200 Hz, so the level falls by
    // 1 + 4^2 = 17, or 24.61 dB. The 10 Hz row accepts -30 to -10 dB and so checks only that the
    // low end is cut.
    for (const Case& c :
         {Case{"itu", 15000, 4.04, 0.1}, Case{"itu", 10, -20, 10}, Case{"lowpass", 8000, -25.69, 0.3},
          Case{"highpass", 50, -24.61, 0.1}, Case{"eq", 1035.89, 6.0, 0.05},
          Case{"gain", 1000, 20 * std::log10(0.5), 0.01}, Case{"psycho", 1371.3, -3.2, 1.5}}) {
        Filter f;
        const std::string stage = c.stage;
        // One stage is on per row, so IsActive below also shows that each setting alone makes the
        // filter active.
        f.filter.itu1770Prefiltering = stage == "itu";
        f.filter.psychoAcousticPrefiltering = stage == "psycho";
        f.filter.enabledSideChain = stage == "lowpass" || stage == "highpass";
        if (stage == "lowpass") f.filter.sideChainMaxF = 2000;
        if (stage == "highpass") f.filter.sideChainMinF = 200;
        if (stage == "gain") f.filter.sideChainGain = 0.5;
        if (stage == "eq") {
            f.filter.sideChainEqEnabled = true;
            // Band 3 is on by default and centred at 1035.89 Hz, the frequency its row measures,
            // so only its gain has to be set.
            f.filter.Eq().Band(3).y = 6.0;
        }
        f.Prepare(48000);
        EXPECT_TRUE(f.filter.IsActive()) << c.stage;
        EXPECT_NEAR(PeakDb(f.filter, f.state, c.hz, 48000), c.db, c.tolerance) << c.stage;
    }
    // At 11025 Hz the 6396.5 Hz weighting band is beyond Nyquist: it passes.
    Filter low;
    low.Prepare(11025);
    // b0 = 1 and A1 = 0 are the values of a section that passes its input unchanged. The weighting
    // switch was not set here, so Prepare designs these bands whatever the switch says.
    EXPECT_EQ(low.filter.PsychoBand(3).b0, 1.0);
    EXPECT_EQ(low.filter.PsychoBand(3).A1, 0.0);
    EXPECT_NE(low.filter.PsychoBand(2).b1, 0.0);
}

TEST(YSideChainFilterTests, ThreePhaseMagnitudeIsSmooth) {
    using namespace YSideChainFilterTestsDetail;
    Filter f;
    f.filter.threePhaseFiltering = true;
    f.Prepare(48000);
    std::vector<float> v = Sine(1000, 48000, 9600);
    f.filter.Process(f.state, v.data(), v.data(), int32_t(v.size()), true);
    // low starts above any level expected here, so the first sample replaces it. The scan starts
    // at 0.1 s, after the stage has settled.
    float low = 10, high = 0;
    for (size_t i = 4800; i < v.size(); i++) {
        low = std::min(low, v[i]);
        high = std::max(high, v[i]);
    }
    EXPECT_GE(low, 0.0f);
    // A rectified sine swings by its full amplitude; this stays within 10 %.
    EXPECT_LT(high - low, 0.1f * high);
    // Not allowed by the caller: no magnitude stage.
    Filter g;
    g.filter.threePhaseFiltering = true;
    g.Prepare(48000);
    const std::vector<float> in = Sine(1000, 48000, 256);
    std::vector<float> out(in.size());
    // The three-phase stage is the only one switched on, so with the last argument false nothing
    // is left to do and the input is copied.
    g.filter.Process(g.state, in.data(), out.data(), 256, false);
    EXPECT_EQ(out, in);
}

TEST(YSideChainFilterTests, SettingsRoundTripExactly) {
    using namespace YSideChainFilterTestsDetail;
    Filter f;
    YSideChainFilter& a = f.filter;
    a.enabledSideChain = true;
    a.sideChainMinF = 123.25;
    a.sideChainMaxF = 9876.5;
    a.sideChainResonance = 2.5;
    // 0.8 has no exact binary form, so the equality check after reading demands that the stored
    // value restores the very same double.
    a.sideChainMaxQ = 0.8;
    a.sideChainGain = 1.75;
    a.psychoAcousticPrefiltering = true;
    a.threePhaseFiltering = true;
    a.sideChainEqEnabled = true;
    a.Eq().Band(0).y = -4.5;
    // This band is off by default, so the loop below would notice a lost flag.
    a.Eq().Band(2).enabled = true;
    a.Eq().Band(5).harmonicsDepth = 0.25;
    a.Eq().autoListen = true;
    a.Eq().CutFilters().HighPassFrequency()->Member().SetValue(2.0);
    a.Eq().CutFilters().HighPassType()->Member().SelectStep(11);
    a.Eq().CutFilters().LowPassType()->Member().SelectStep(0);
    a.Eq().AreasGraph().Areas().push_back(std::make_unique<YGraphArea>());
    YXMLItem item(YString("Filter"));
    Write(a, item);

    Filter g;
    YSideChainFilter& b = g.filter;
    Read(b, item);
    EXPECT_TRUE(b.enabledSideChain);
    EXPECT_EQ(b.sideChainMinF, 123.25);
    EXPECT_EQ(b.sideChainMaxF, 9876.5);
    EXPECT_EQ(b.sideChainResonance, 2.5);
    EXPECT_EQ(b.sideChainMaxQ, 0.8);
    EXPECT_EQ(b.sideChainGain, 1.75);
    EXPECT_TRUE(b.psychoAcousticPrefiltering);
    EXPECT_FALSE(b.itu1770Prefiltering);
    EXPECT_TRUE(b.threePhaseFiltering);
    EXPECT_TRUE(b.sideChainEqEnabled);
    for (int32_t i = 0; i < 6; i++) {
        EXPECT_EQ(b.Eq().Band(i).x, a.Eq().Band(i).x) << i;
        EXPECT_EQ(b.Eq().Band(i).y, a.Eq().Band(i).y) << i;
        EXPECT_EQ(b.Eq().Band(i).enabled, a.Eq().Band(i).enabled) << i;
        EXPECT_EQ(b.Eq().Band(i).type, a.Eq().Band(i).type) << i;
        EXPECT_EQ(b.Eq().Band(i).harmonicsDepth, a.Eq().Band(i).harmonicsDepth) << i;
        // The reader must also bring the applied gains level with the loaded ones; otherwise the
        // two would differ until a later update.
        EXPECT_EQ(b.Eq().Band(i).appliedY, a.Eq().Band(i).y) << i;
    }
    EXPECT_TRUE(b.Eq().autoListen);
    EXPECT_EQ(b.Eq().CutFilters().HighPassFrequency()->Member().GetValue(), 2.0);
    EXPECT_EQ(b.Eq().CutFilters().HighPassType()->GetIndex(), 11);
    EXPECT_EQ(b.Eq().CutFilters().LowPassType()->GetIndex(), 0);
    EXPECT_EQ(b.Eq().AreasGraph().Areas().size(), 1u);

    // Without the filter flag the five filter settings are neither written nor read.
    YXMLItem partial(YString("Filter"));
    Write(a, partial, false);
    EXPECT_FALSE(partial.HasAttribute(YAttributeStore::Key("SideChainMinF")));
}

// Saving with the equaliser switched off keeps its bands; a state without
// them brings back the defaults instead of leaving stale bands.
TEST(YSideChainFilterTests, EqualiserIsKeptWhateverTheSwitch) {
    using namespace YSideChainFilterTestsDetail;
    const YString eqName = YString::Static("SideChainEq");
    Filter f;
    YXMLItem defaults(YString("Filter"));
    Write(f.filter, defaults);
    EXPECT_FALSE(defaults.HasSubItem(eqName)) << "a default equaliser switched off is not written";

    // Band 1 is itself off by default, and so is the equaliser. A change in a band that cannot be
    // heard still counts and must be saved.
    f.filter.Eq().Band(1).y = 7.0;
    YXMLItem item(YString("Filter"));
    Write(f.filter, item);
    ASSERT_TRUE(item.HasSubItem(eqName));
    Filter g;
    Read(g.filter, item);
    EXPECT_EQ(g.filter.Eq().Band(1).y, 7.0);
    EXPECT_FALSE(g.filter.sideChainEqEnabled);

    // This item has no equaliser entry, and g still holds 7 dB from the read above. The defaults
    // must replace it: band 1 back at 0 dB and band 3 on.
    Read(g.filter, defaults);
    EXPECT_EQ(g.filter.Eq().Band(1).y, 0.0);
    EXPECT_TRUE(g.filter.Eq().Band(3).enabled);
}

// The default equaliser a switched-off one is compared with stays the
// default, whatever was written before and with either key form.
TEST(YSideChainFilterTests, SwitchedOffEqualiserIsWrittenOnlyWhenChanged) {
    using namespace YSideChainFilterTestsDetail;
    struct Case {
        uint8_t flags;
        double bandGain;
    };
    const uint8_t shortKeys = YXMLStore::kWriting | YXMLStore::kShortKeys;
    // The order of rows matters. Rows with 0 dB come after changed ones, in both key forms, so a
    // default altered by an earlier write would make an unchanged equaliser look changed. Each row
    // builds a new filter, so only state shared between filters could carry over.
    for (const Case& c : {Case{YXMLStore::kWriting, 0.0}, Case{YXMLStore::kWriting, 7.0},
                          Case{YXMLStore::kWriting, 0.0}, Case{shortKeys, 7.0}, Case{shortKeys, 0.0},
                          Case{shortKeys, -3.0}, Case{YXMLStore::kWriting, 0.0}}) {
        Filter f;
        f.filter.Eq().Band(2).y = c.bandGain;
        YXMLItem item(YString("Filter"));
        YXMLStore store{c.flags, &item};
        // Store is called directly because Write fixes the flags and could not ask for short keys.
        f.filter.Store(store, true);
        EXPECT_EQ(item.HasSubItem(YString::Static("SideChainEq")), c.bandGain != 0.0)
            << int(c.flags) << " " << c.bandGain;
    }
}

TEST(YSideChainFilterTests, ReadValuesAreHeldToRanges) {
    using namespace YSideChainFilterTestsDetail;
    using namespace YAttributeStore;
    struct Case {
        const char* key;
        double stored;
        // A pointer to member lets each row name the field it checks, so one loop covers them all.
        double YSideChainFilter::*field;
        double expected;
    };
    const double nan = std::nan("");
    // Values outside a range move to its nearer end: -5 becomes 20 Hz and 1e300 becomes a gain of
    // 1000. NaN compares false with every number and could slip through a plain range test; it
    // must come out as 20000 Hz or a Q of 0.5.
    for (const Case& c : {Case{"SideChainMinF", -5, &YSideChainFilter::sideChainMinF, 20},
                          Case{"SideChainMaxF", 1e30, &YSideChainFilter::sideChainMaxF, 20000},
                          Case{"SideChainMaxF", nan, &YSideChainFilter::sideChainMaxF, 20000},
                          Case{"SideChainResonance", 0, &YSideChainFilter::sideChainResonance, 0.01},
                          Case{"SideChainMaxQ", nan, &YSideChainFilter::sideChainMaxQ, 0.5},
                          Case{"SideChainGain", -2, &YSideChainFilter::sideChainGain, 0},
                          Case{"SideChainGain", 1e300, &YSideChainFilter::sideChainGain, 1000}}) {
        YXMLItem item(YString("Filter"));
        Set(item, c.key, RealValue(c.stored));
        Filter f;
        Read(f.filter, item);
        EXPECT_EQ(f.filter.*c.field, c.expected) << c.key << " " << c.stored;
    }
    struct TypeCase {
        const char* text;
        int32_t index;
    };
    // Names match in either case, so "hp 24" gives step 3. A name that is not in the list, such as
    // "HP 7", gives step 2 instead of an error.
    for (const TypeCase& c :
         {TypeCase{"hp 24", 3}, TypeCase{"HP 120", 11}, TypeCase{"", 2}, TypeCase{"HP 7", 2}}) {
        YXMLItem item(YString("Filter"));
        // The type belongs to the equaliser's sub-item, so that is created first; on the filter
        // item itself the key would be in the wrong place.
        Set(item.AddSubItem(YString("SideChainEq")), "HighPassType", TextValue(YString::Static(c.text)));
        Filter f;
        Read(f.filter, item);
        EXPECT_EQ(f.filter.Eq().CutFilters().HighPassType()->GetIndex(), c.index) << c.text;
    }
}
