#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string_view>

#include "core/YValueText.h"

namespace YValueTextTestsDetail {

struct RealCase {
    double value;
    const char* text;
};

// The texts must not change with a locale that writes a decimal comma.
template <typename Check> void InEveryLocale(Check&& check) {
    for (const char* locale : {"C", "de_DE.UTF-8", "de_DE.utf8"}) {
        if (!std::setlocale(LC_ALL, locale)) continue;
        SCOPED_TRACE(locale);
        check();
    }
    std::setlocale(LC_ALL, "C");
}

} // namespace YValueTextTestsDetail

using namespace YValueTextTestsDetail;

TEST(YValueTextTests, FormatsTimes) {
    InEveryLocale([] {
        for (const RealCase& c :
             {RealCase{0.00005, "0.050 ms"}, RealCase{0.0005, "0.50 ms"}, RealCase{0.005, "5.0 ms"},
              RealCase{0.0125, "12 ms"}, RealCase{1.5, "1500 ms"}, RealCase{1e-11, "0 ms"},
              RealCase{-0.005, "-5.0 ms"}})
            EXPECT_EQ(FormatTimeValue(c.value), c.text) << c.value;
    });
}

TEST(YValueTextTests, FormatsMilliseconds) {
    struct Case {
        int32_t milliseconds;
        bool shortForm;
        const char* text;
    };
    for (const Case& c :
         {Case{0, false, "0 s"}, Case{0, true, "0 s"}, Case{2000, false, "2 s"}, Case{2000, true, "2 s"},
          Case{250, true, "250ms"}, Case{250, false, "0,25"}, Case{1500, false, "1,5"},
          Case{1050, false, "1,05"}, Case{1205, false, "1,205"}, Case{-1500, false, "-1,5"},
          Case{-250, true, "-250ms"}, Case{std::numeric_limits<int32_t>::min(), false, "-2147483,648"}})
        EXPECT_EQ(FormatMilliseconds(c.milliseconds, c.shortForm), c.text) << c.milliseconds << c.shortForm;
}

TEST(YValueTextTests, FormatsPercentages) {
    InEveryLocale([] {
        for (const RealCase& c : {RealCase{0.5, "50.0%"}, RealCase{0.005, "0.50%"}, RealCase{0.01, "1.0%"},
                                  RealCase{-0.25, "-25.0%"}})
            EXPECT_EQ(FormatPercent(c.value), c.text) << c.value;
        for (const RealCase& c : {RealCase{0.5, "+50.0%"}, RealCase{0, "0.00%"}, RealCase{0.005, "+0.50%"},
                                  RealCase{-0.5, "-50.0%"}})
            EXPECT_EQ(FormatPercentSigned(c.value), c.text) << c.value;
    });
}

TEST(YValueTextTests, FormatsDecibels) {
    InEveryLocale([] {
        for (const RealCase& c : {RealCase{1, "0.00 dB"}, RealCase{0.5, "-6.02 dB"},
                                  RealCase{0.1, "-20.0 dB"}, RealCase{2, "6.02 dB"}, RealCase{0, "silence"},
                                  RealCase{-1, "silence"}, RealCase{std::nan(""), "silence"}})
            EXPECT_EQ(FormatDecibels(c.value), c.text) << c.value;
        for (const RealCase& c : {RealCase{1, "0.00"}, RealCase{0.1, "-20.0"}, RealCase{0, "-inf"}})
            EXPECT_EQ(FormatDecibelsNumber(c.value), c.text) << c.value;
    });
}

TEST(YValueTextTests, FormatsAndParsesFrequencies) {
    InEveryLocale([] {
        for (const RealCase& c :
             {RealCase{440, "440.0 Hz"}, RealCase{50, "50.00 Hz"}, RealCase{1000, "1000 Hz"},
              RealCase{15500, "15.5 kHz"}, RealCase{0, "0 Hz"}, RealCase{5, "5.000 Hz"},
              RealCase{0.5, "0.5000 Hz"}, RealCase{-440, "-440.0 Hz"}})
            EXPECT_EQ(FormatFrequency(c.value), c.text) << c.value;
        struct Case {
            const char* text;
            double hertz;
        };
        for (const Case& c : {Case{"1,5 KHZ", 1500}, Case{"440 Hz", 440}, Case{"2.5khz", 2500}, Case{"x", 0}})
            EXPECT_DOUBLE_EQ(ParseFrequency(YString::Static(c.text)), c.hertz) << c.text;
    });
}

TEST(YValueTextTests, NamesNotes) {
    struct Case {
        int32_t note;
        const char* text;
    };
    for (const Case& c : {Case{60, "C4"}, Case{0, "C-1"}, Case{127, "G9"}, Case{69, "A4"}, Case{61, "C#4"},
                          Case{-1, "B-2"}, Case{-12, "C-2"}})
        EXPECT_EQ(FormatNoteName(c.note), c.text) << c.note;
}

TEST(YValueTextTests, FindsTheNearestNoteOfAFrequency) {
    struct Case {
        double hertz;
        const char* note;
        const char* cents;
        const char* both;
    };
    for (const Case& c :
         {Case{445, "A4", "+20 cents", "A4 (+20 cents)"}, Case{440, "A4", "0 cents", "A4 (0 cents)"},
          Case{27.5, "A0", "0 cents", "A0 (0 cents)"}, Case{261.6255653, "C4", "0 cents", "C4 (0 cents)"},
          Case{435, "A4", "-20 cents", "A4 (-20 cents)"}, Case{8, "C-1", "-38 cents", "C-1 (-38 cents)"},
          Case{7.5, "B-2", "-49 cents", "B-2 (-49 cents)"}, Case{0, "", "", ""}, Case{-5, "", "", ""},
          Case{1e-300, "", "", ""}}) {
        EXPECT_EQ(FormatFrequencyAsNote(c.hertz), c.note) << c.hertz;
        EXPECT_EQ(FormatCents(c.hertz), c.cents) << c.hertz;
        EXPECT_EQ(FormatFrequencyAsNoteCents(c.hertz), c.both) << c.hertz;
    }
}

TEST(YValueTextTests, FormatsPanningAndPhase) {
    for (const RealCase& c : {RealCase{0, "center"}, RealCase{0.5, "50% right"}, RealCase{-1, "100% left"},
                              RealCase{0.125, "12% right"}, RealCase{1e-11, "center"}})
        EXPECT_EQ(FormatPanning(c.value), c.text) << c.value;
    InEveryLocale([] {
        struct Case {
            double cycles;
            std::u16string_view text;
        };
        for (const Case& c : {Case{0, u"0\u00b0 (0%)"}, Case{0.5, u"180\u00b0 (50.0%)"},
                              Case{0.25, u"90\u00b0 (25.0%)"}, Case{-0.25, u"-90\u00b0 (-25.0%)"}})
            EXPECT_EQ(FormatPhase(c.cycles), c.text) << c.cycles;
    });
}
