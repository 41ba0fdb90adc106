/*
 * Checks YFormatter, which parses a format once in its constructor and then fills numbered places
 * as arguments are added. The n-th argument added goes to index n, wherever that place stands in
 * the text, and places left without an argument come out empty. Options after or before the index
 * choose sign, radix, padding, width and decimals. The tests cover these options per argument
 * kind, the brace rules, both string storage forms and the limits on index and width.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <string>
#include <vector>

#include "core/YException.h"
#include "core/YFormatter.h"
#include "testing/YExpectThrows.h"

namespace YFormatterTestsDetail {

// Runs the test body under a locale with a decimal comma, when one is installed.
struct CommaLocale {
    // setlocale returns null for a locale that is not installed, so the names are tried until one
    // works. The setting applies to the whole process, hence the reset in the destructor.
    CommaLocale() {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"})
            if (std::setlocale(LC_ALL, name)) {
                installed = true;
                break;
            }
    }
    ~CommaLocale() { std::setlocale(LC_ALL, "C"); }
    bool installed = false;
};

YString FormatTexts(const char* format, const std::vector<const char*>& texts) {
    YFormatter formatter(YString::Static(format));
    for (const char* text : texts) formatter.AddText(YString::Static(text));
    return formatter.GetResult();
}

} // namespace YFormatterTestsDetail

using namespace YFormatterTestsDetail;

TEST(YFormatterTests, PlacesTextArgumentsByIndex) {
    struct Case {
        const char* format;
        std::vector<const char*> texts;
        const char* result;
    };
    // Outside a specification a closing brace is dropped and the character after it is taken
    // literally. So "a}xb" gives "axb", and in "}{0}" the opening brace starts no placeholder: the
    // result is "{0", with the final brace dropped.
    for (const Case& c :
         {Case{"{{0}}", {}, "{0}"}, Case{"{{0}}", {"a"}, "{0}"}, Case{"a}xb", {}, "axb"},
          Case{"a}}b", {}, "a}b"}, Case{"}{0}", {"a"}, "{0"},
          Case{"{1} before {0}", {"a", "b"}, "b before a"}, Case{"{0}{1}", {"a", "b"}, "ab"},
          Case{"{1}{0}", {"a", "b"}, "ba"}, Case{"{2}{0}{1}", {"a", "b", "c"}, "cab"},
          Case{"SYSTEM EXCEPTION! {0}", {}, "SYSTEM EXCEPTION! "}, Case{"{0} and {1}.", {"x"}, "x and ."},
          Case{"Could not load image \"{0}\".", {"a.png"}, "Could not load image \"a.png\"."},
          // A repeated index fills only its last place.
          Case{"{0}-{0}", {"a"}, "-a"},
          // Arguments beyond the format's placeholders are dropped.
          Case{"<{0}>", {"a", "b", "c"}, "<a>"}})
        EXPECT_EQ(FormatTexts(c.format, c.texts), c.result) << c.format;
}

TEST(YFormatterTests, FormatsIntegersWithWidthPadSignAndRadix) {
    struct Case {
        const char* format;
        int64_t value;
        const char* result;
    };
    // The width counts digits only and the sign comes on top: -5 at width 3 gives "-005", four
    // characters. Width is a minimum, so 123 at width 2 stays whole. The plus flag marks positive
    // numbers and leaves 0 bare.
    for (const Case& c : {Case{"{0:03}", -5, "-005"}, Case{"{0x;02}", 255, "FF"}, Case{"{0x;04}", 10, "000A"},
                          Case{"{0:02}", 5, "05"}, Case{"{0:02}", 123, "123"}, Case{"{0 3}", 5, "  5"},
                          Case{"{1;03}", 7, ""}, Case{"{0+}", 12, "+12"}, Case{"{0+}", 0, "0"},
                          Case{"{0+}", -3, "-3"}, Case{"{0}", INT64_MAX, "9223372036854775807"},
                          // Flags of a repeated index add up; the later width wins.
                          Case{"{0x}{0:04}", 255, "00FF"}})
        EXPECT_EQ(YFormatter(YString::Static(c.format)).AddInt(c.value).GetResult(), c.result) << c.format;
}

TEST(YFormatterTests, FormatsUnsignedIntegers) {
    struct Case {
        const char* format;
        uint64_t value;
        const char* result;
    };
    // UINT64_MAX would turn into -1 if it passed through a signed type.
    for (const Case& c :
         {Case{"{0}", UINT64_MAX, "18446744073709551615"}, Case{"{0x}", UINT64_MAX, "FFFFFFFFFFFFFFFF"},
          Case{"{0+}", 0, "0"}, Case{"{0+;05}", 7, "+00007"}, Case{"{0x;04}", 171, "00AB"}})
        EXPECT_EQ(YFormatter(YString::Static(c.format)).AddUnsigned(c.value).GetResult(), c.result)
            << c.format;
}

TEST(YFormatterTests, FormatsRealsWithAPointInAnyLocale) {
    struct Case {
        const char* format;
        double value;
        const char* result;
    };
    // Without a precision, four decimals are written. The plus sign is left off zero and also off
    // 1e-11, which shows as "0.00". 2.5 lies exactly between two integers and goes to the even
    // one, 2.
    const Case cases[] = {{"{0}", 0.5, "0.5000"},         {"{+0.2}", 2, "+2.00"},
                          {"{+0.2}", 0, "0.00"},          {"{0+.2}", 1e-11, "0.00"},
                          {"{0+.1}", -2.26, "-2.3"},      {"{0.6}", 1.0 / 3, "0.333333"},
                          {"{0;+.02} dB", 3, "+3.00 dB"}, {"{0.0}", 2.5, "2"}};
    for (const Case& c : cases)
        EXPECT_EQ(YFormatter(YString::Static(c.format)).AddReal(c.value).GetResult(), c.result) << c.format;
    // The first pass ran under the locale the test started with; the second repeats it with a
    // comma locale active. A skip returns from the test, and the destructor still resets the
    // locale.
    CommaLocale locale;
    if (!locale.installed) GTEST_SKIP() << "no locale with a decimal comma is installed";
    for (const Case& c : cases)
        EXPECT_EQ(YFormatter(YString::Static(c.format)).AddReal(c.value).GetResult(), c.result) << c.format;
}

TEST(YFormatterTests, MixesArgumentKindsInIndexOrder) {
    EXPECT_EQ(YFormatter(YString("{0:02}:{1:02}:{2:02}")).AddInt(5).AddInt(7).AddInt(9).GetResult(),
              "05:07:09");
    EXPECT_EQ(YFormatter(YString("{0}{1} ({2+} cents)"))
                  .AddText(YString("A"))
                  .AddText(YString("4"))
                  .AddInt(0)
                  .GetResult(),
              "A4 (0 cents)");
    EXPECT_EQ(YFormatter(YString("{0}{1} ({2+} cents)"))
                  .AddText(YString("A"))
                  .AddText(YString("4"))
                  .AddInt(12)
                  .GetResult(),
              "A4 (+12 cents)");
    // Arguments are added in index order, although the real number with index 2 comes first in the
    // text.
    EXPECT_EQ(YFormatter(YString("{2.1}% of {0} ({1x})"))
                  .AddText(YString("gain"))
                  .AddInt(255)
                  .AddReal(12.5)
                  .GetResult(),
              "12.5% of gain (FF)");
}

TEST(YFormatterTests, ReadsFormatsInBothStorageForms) {
    // A UTF-16 format, and a Latin-1 literal with a byte above 127.
    YFormatter wide{YString(std::u16string_view(u"\u00e9t\u00e9 {0}\u2026"))};
    // The added character does not fit in Latin-1, so the result needs UTF-16.
    EXPECT_EQ(wide.AddText(YString(std::u16string_view(u"\u4e2d"))).GetResult(),
              std::u16string_view(u"\u00e9t\u00e9 \u4e2d\u2026"));
    EXPECT_EQ(YFormatter(YString("{0}\xB0")).AddInt(90).GetResult(), std::u16string_view(u"90\u00b0"));
}

TEST(YFormatterTests, KeepsLongLiteralTexts) {
    // Both lengths exceed 255, so a literal's length or offset held in one byte would fail here.
    const std::string head(300, 'a'), tail(600, 'b');
    const std::string format = head + "{0}" + tail;
    YFormatter formatter(YString::ConstructAnsi(format.c_str()));
    const YString& result = formatter.AddText(YString("X")).GetResult();
    EXPECT_EQ(result, (head + "X" + tail).c_str());
}

TEST(YFormatterTests, FormatEndingInASpecificationThrows) {
    for (const char* format : {"abc{", "abc{0", "{0:0", "{0x;"}) {
        SCOPED_TRACE(format);
        // The throw comes from the constructor, before an argument is added.
        ExpectThrows([&] { YFormatter formatter{YString::Static(format)}; },
                     "Formatting string ends in an argument specification.", 0);
    }
}

TEST(YFormatterTests, KeepsIndexesAndWidthsInBounds) {
    // Indexes outside 0..31 take no place; their options are still skipped.
    EXPECT_EQ(FormatTexts("{32}{-1}{99:04}|{0}", {"a", "b", "c"}), "|a");
    // More than 32 arguments, on a format that has all 32.
    std::string format;
    for (int i = 0; i < 32; ++i) format.append("{").append(std::to_string(i)).append("}");
    YFormatter all(YString::ConstructAnsi(format.c_str()));
    // The last 8 of the 40 arguments have no place and must be ignored without writing past the
    // 32nd.
    for (int i = 0; i < 40; ++i) all.AddInt(i % 10);
    EXPECT_EQ(all.GetResult(), "01234567890123456789012345678901");
    // Widths above 62 are held at 62.
    struct Case {
        const char* format;
        char pad;
    };
    // In "{0;0-9}" the width reads as negative, which means no padding.
    for (const Case& c : {Case{"{0 99}", ' '}, Case{"{0:099}", '0'}, Case{"{0;0-9}", '0'}}) {
        const YString signedText = YFormatter(YString::Static(c.format)).AddInt(-5).GetResult();
        const YString unsignedText = YFormatter(YString::Static(c.format)).AddUnsigned(5).GetResult();
        // Index 4 holds the minus sign only in the negative-width format. For the others, 61 pad
        // characters and the digit make up the 62 that the width is held at; the sign is then
        // added in front, even before padding spaces.
        std::string digits(c.format[4] == '-' ? 0 : 61, c.pad);
        digits.push_back('5');
        EXPECT_EQ(unsignedText, digits.c_str()) << c.format;
        digits.insert(digits.begin(), '-');
        EXPECT_EQ(signedText, digits.c_str()) << c.format;
    }
}
