/*
 * Exercises the parameters of equaliser bands: their conversion to and from text, their writing
 * into the bands, the folding of change notifications and their registration under group names.
 * The tests work on a side-chain equaliser whose parameters are built by a small fixture.
 */
#include "dsp/YFilterBandParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dsp/YSideChainEq.h"

namespace YFilterBandParametersTestsDetail {

struct Bands {
    YSideChainEq eq;
    // The count is set before Build, and SetBandCount follows once the parameters exist.
    explicit Bands(int32_t count = 6) {
        eq.SetBandCountValue(count);
        eq.BandParameters().Build(eq, YString());
        eq.SetBandCount(false);
    }
    YFilterBandParameterSet& Set(int32_t i) { return eq.BandParameters().Set(i); }
};

std::string Utf8(const YString& text) {
    std::string s;
    // Each character is narrowed to one byte, which is enough for the ASCII texts compared here.
    for (int32_t i = 0; i < text.Length(); i++) s.push_back(char(text[i]));
    return s;
}

} // namespace YFilterBandParametersTestsDetail

TEST(YFilterBandParametersTests, WidthShowsAndTakesQ) {
    using namespace YFilterBandParametersTestsDetail;
    Bands bands;
    YEqBandWidth& q = bands.Set(0).q;
    EXPECT_EQ(Utf8(q.NormalizedToText(kEqDefaultWidth)), "0.71");
    struct Case {
        const char* text;
        double width;
    };
    // Width runs against Q: 20 is the narrowest at 0 and 0.05 the widest at 1. Values beyond
    // either end are clamped, so 30 and 40 give 0 as well, and 0 gives 1.
    for (const Case& c : {Case{"0.707", 0.8746}, Case{"20", 0.0}, Case{"30", 0.0}, Case{"0.05", 1.0},
                          Case{"0", 1.0}, Case{"40", 0.0}})
        EXPECT_NEAR(q.TextToNormalized(YString::Static(c.text)), c.width, 1e-4) << c.text;
}

TEST(YFilterBandParametersTests, FrequencyShowsAndTakesHertz) {
    using namespace YFilterBandParametersTestsDetail;
    Bands bands;
    YEqBandFrequency& frequency = bands.Set(0).frequency;
    // The member's value for 1000 Hz is its base-10 logarithm, 3.0.
    const double at1k = frequency.Member().ValueToNormalized(3.0);
    EXPECT_EQ(Utf8(frequency.NormalizedToText(at1k)), "1000 Hz");
    EXPECT_NEAR(frequency.TextToNormalized(YString("1 kHz")), at1k, 1e-12);
    // Zero and negative frequencies have no logarithm and land on the bottom of the range.
    EXPECT_EQ(frequency.TextToNormalized(YString("0")), 0.0);
    EXPECT_EQ(frequency.TextToNormalized(YString("-5")), 0.0);
}

// The parameters write the band records the filters read, and every change
// leaves one pending notification however many there were.
TEST(YFilterBandParametersTests, ParametersWriteTheBandsAndFoldTheirNotifications) {
    using namespace YFilterBandParametersTestsDetail;
    struct Counter : YEventReceiver {
        int calls = 0;
        void OnChange(YFilterBandParametersEvent*) { calls++; }
    } counter;
    Bands bands;
    YFilterBandParameters& parameters = bands.eq.BandParameters();
    parameters.onChange.ConnectMethod(&counter, &Counter::OnChange);
    // Clears what building may have left, so that the later result stems from the three changes
    // below.
    parameters.TakeChanged();
    bands.Set(2).gain.SetNormalizedChecked(1.0);
    bands.Set(2).type.SetNormalizedChecked(1.0);
    bands.Set(4).enable.SetNormalizedChecked(1.0);
    EXPECT_EQ(bands.eq.Band(2).y, 24.0);
    EXPECT_EQ(bands.eq.Band(2).type, YHarmonics::kTypeCount - 1);
    EXPECT_TRUE(bands.eq.Band(4).enabled);
    // The first call reports the change and clears it, so the second finds nothing although three
    // parameters were set.
    EXPECT_TRUE(parameters.TakeChanged());
    EXPECT_FALSE(parameters.TakeChanged());
    EXPECT_EQ(parameters.onChange.HandlerCount(), 1);
    EXPECT_EQ(counter.calls, 0) << "delivered on the UI tick, not at once";
    // The notification still waits for the UI tick, and counter is a local that is about to go.
    parameters.onChange.CancelPending();
}

TEST(YFilterBandParametersTests, RegistersSevenNamedParametersPerBand) {
    using namespace YFilterBandParametersTestsDetail;
    for (const char* prefix : {"", "Side"}) {
        Bands bands(10);
        // The name is set after the parameters were built, so the prefix has to be picked up at
        // registration.
        bands.eq.BandParameters().name = YString::Static(prefix);
        std::vector<std::string> names;
        bands.eq.BandParameters().RegisterParameters([&](YParameter& parameter, const YString& group) {
            names.push_back(Utf8(group) + "|" + Utf8(parameter.GetName()));
        });
        ASSERT_EQ(names.size(), 70u);
        const std::string head = *prefix ? std::string(prefix) + " - " : std::string();
        EXPECT_EQ(names[0], head + "EQ 1|Enable 1");
        EXPECT_EQ(names[6], head + "EQ 1|Harmonics semitones 1");
        // Seven parameters per band put the first one of band 10 at index 9 * 7 = 63.
        EXPECT_EQ(names[63], head + "EQ 10|Enable 10");
    }
}
