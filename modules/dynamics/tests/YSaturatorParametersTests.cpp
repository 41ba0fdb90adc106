// The saturator panels as the engine's parameter set-up leaves them: ids
// with the saturator's digit, defaults and their texts, the tab once, the
// nested Harmonics panel and the panel presets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "modules/dynamics/YGroupPresets.h"
#include "modules/dynamics/YZestraComp.h"
#include "testing/YTestHostAdapter.h"

namespace YSaturatorParametersTestsDetail {

std::string Utf8(const YString& text) {
    return text.ToUtf8();
}

// EXPECT is used because a constructor cannot hold gtest's ASSERT macros. A failed start is
// therefore recorded and the test body still runs.
struct Engine {
    YTestHostAdapter host;
    // Standing alone, not as a module, so that it keeps a host table of its own.
    YZestraComp* engine = new YZestraComp();
    Engine() { EXPECT_TRUE(host.Start(engine, 48000.0, 2, 2, 64)); }
};

} // namespace YSaturatorParametersTestsDetail

TEST(YSaturatorParametersTests, DefaultsShowTheirTextsAndLeaveBothSaturatorsOff) {
    using namespace YSaturatorParametersTestsDetail;
    Engine e;
    for (SaturatorParameters& s : e.engine->Parameters().saturatorParameters) {
        EXPECT_FALSE(s.section.IsOn());
        EXPECT_FALSE(s.harmonicsSection.IsOn());
        EXPECT_TRUE(s.dcBlocker.IsOn());
        EXPECT_FALSE(s.clip.IsOn());
        EXPECT_EQ(s.mode.GetIndex(), 0);
        struct Case {
            YAutomatable* parameter;
            double normalized;
            const char* text;
        };
        // Cases either pass the parameter's own normalized value, which checks the default, or an
        // end of the range, which checks the limits. The 0.99 for the mode falls in the last step
        // of the list.
        for (const Case& c : {Case{&s.dryWet, s.dryWet.GetValueNormalized(), "20.0%"},
                              Case{&s.evenHarmonics, s.evenHarmonics.GetValueNormalized(), "10.0%"},
                              Case{&s.evenHarmonics, 1.0, "500.0%"}, Case{&s.harmonic3, 0.0, "-100.0%"},
                              Case{&s.threshold, s.threshold.GetValueNormalized(), "silence"},
                              Case{&s.threshold, 1.0, "0.00 dB"}, Case{&s.gainOut, 0.0, "-40.00 dB"},
                              Case{&s.mode, 0.99, "Folder 2"}})
            EXPECT_EQ(Utf8(c.parameter->NormalizedToText(c.normalized)), c.text) << c.text;
        // The tolerance has to lie far below 1e-40, because a usual one such as 1e-6 would accept
        // a minimum of zero as well.
        EXPECT_NEAR(s.threshold.Member().GetMin(), 1e-40, 1e-50);
        // The parameter holds the square root of the linear gain, while its text shows the gain
        // itself. Typing -6 means a gain of 0.5012, so the stored value is 0.7079, and the text
        // must still read back as -6.00 dB.
        const double typed = s.threshold.TextToNormalized(YString("-6"));
        s.threshold.SetNormalizedChecked(typed);
        EXPECT_NEAR(s.threshold.GetValue(), std::sqrt(std::pow(10.0, -6.0 / 20.0)), 1e-6);
        EXPECT_EQ(Utf8(s.threshold.GetText()), "-6.00 dB");
    }
}

TEST(YSaturatorParametersTests, IdsCarryTheDigitAndTheTabComesOnce) {
    using namespace YSaturatorParametersTestsDetail;
    Engine e;
    const std::vector<YAutomatable*>& own = e.engine->GetOwnParameters();
    // std::find returns the end for a missing entry, so a position equal to own.size() means that
    // the parameter is not in the list.
    auto position = [&](const YAutomatable* p) { return std::find(own.begin(), own.end(), p) - own.begin(); };
    SaturatorParameters& input = e.engine->Parameters().saturatorParameters[0];
    SaturatorParameters& output = e.engine->Parameters().saturatorParameters[1];
    // The second saturator's tab is absent from the list. The input tab must be checked as present
    // first, since the next positions are counted from it.
    EXPECT_EQ(position(&output.tab), std::ptrdiff_t(own.size()));
    ASSERT_LT(position(&input.tab), std::ptrdiff_t(own.size()));
    EXPECT_EQ(position(&input.section), position(&input.tab) + 1);
    // The two panels adjoin: the output saturator's section comes straight after the input
    // saturator's last harmonic, with no tab in between.
    EXPECT_EQ(position(&output.section), position(&input.harmonic5) + 1);
    EXPECT_EQ(own.back(), &output.harmonic5);
    // The stems run parallel to the members array below, entry by entry. The order matters twice,
    // for the ids and for the check that neighbours in the array are neighbours in the engine's
    // list.
    const char* const stems[] = {"Saturator",      "SDryWet", "SGainIn",    "SGainOut", "SThreshold",
                                 "SEvenHarmonics", "SMode",   "SDCBlocker", "SClip",    "SHarmonics",
                                 "SH2L",           "SH3L",    "SH4L",       "SH5L"};
    for (int32_t i = 0; i < 2; ++i) {
        SaturatorParameters& s = e.engine->Parameters().saturatorParameters[size_t(i)];
        const YAutomatable* members[] = {&s.section,   &s.dryWet,           &s.gainIn,    &s.gainOut,
                                         &s.threshold, &s.evenHarmonics,    &s.mode,      &s.dcBlocker,
                                         &s.clip,      &s.harmonicsSection, &s.harmonic2, &s.harmonic3,
                                         &s.harmonic4, &s.harmonic5};
        for (size_t k = 0; k < std::size(members); ++k) {
            // The digit counts from zero, so the dry/wet ids are SDryWet0 for the input and
            // SDryWet1 for the output saturator.
            EXPECT_EQ(Utf8(YString(members[k]->GetShortName())), std::string(stems[k]) + char('0' + i));
            if (k > 0) {
                EXPECT_EQ(position(members[k]), position(members[k - 1]) + 1) << stems[k];
            }
        }
        // The cast gives null both for a missing manager and for one of another type, so the
        // assertion covers both before the pointer is used.
        auto* presets = dynamic_cast<YGroupPresetIdentity*>(s.section.GetPresetManager());
        ASSERT_NE(presets, nullptr);
        EXPECT_EQ(Utf8(presets->GetTypeName()), "YFluxmorphSaturator");
    }
}

TEST(YSaturatorParametersTests, HarmonicsPanelIsNestedInItsSaturator) {
    using namespace YSaturatorParametersTestsDetail;
    Engine e;
    YHostParameterTable& table = e.engine->GetHostTable();
    SaturatorParameters& output = e.engine->Parameters().saturatorParameters[1];
    const int32_t row = table.GetParameterIndex(&output.harmonic2);
    ASSERT_GE(row, 0);
    // The panels stand in brackets from the outermost inwards. A harmonic therefore names the
    // saturator and then Harmonics, while the dry/wet below names the saturator alone.
    EXPECT_EQ(Utf8(table.GetParameterName(row, false)), "2nd (Output saturator - Harmonics)");
    const int32_t mix = table.GetParameterIndex(&output.dryWet);
    ASSERT_GE(mix, 0);
    EXPECT_EQ(Utf8(table.GetParameterName(mix, false)), "Dry/Wet (Output saturator)");
}
