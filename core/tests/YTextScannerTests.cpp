#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <string>

#include "core/YException.h"
#include "core/YTextScanner.h"
#include "testing/YExpectThrows.h"

namespace YTextScannerTestsDetail {

YTextScanner ScanText(const char* format, const char* text) {
    return YTextScanner(YString::Static(format), YString::Static(text));
}

} // namespace YTextScannerTestsDetail

using namespace YTextScannerTestsDetail;

TEST(YTextScannerTests, ReadsADateAndStopsWhereTheTextEnds) {
    int16_t year = 1980;
    uint8_t month = 1, day = 1;
    YTextScanner full = ScanText("{0:04}-{1:02}-{2:02}", "2024-03-05");
    full.ReadShort(year).ReadByte(month).ReadByte(day);
    EXPECT_EQ(full.GetFieldCount(), 3);
    EXPECT_EQ(year, 2024);
    EXPECT_EQ(month, 3);
    EXPECT_EQ(day, 5);

    day = 1;
    YTextScanner shortened = ScanText("{0:04}-{1:02}-{2:02}", "2024-03");
    shortened.ReadShort(year).ReadByte(month).ReadByte(day);
    EXPECT_EQ(shortened.GetFieldCount(), 2);
    EXPECT_EQ(day, 1);
}

TEST(YTextScannerTests, MatchesFormatsAgainstTexts) {
    // count: fields matched; first: the value of field 0 read as a double.
    struct Case {
        const char* format;
        const char* text;
        int32_t count;
        double first;
    };
    for (const Case& c :
         {Case{"{+0.2} dB", "-3.5 dB", 1, -3.5}, Case{"{+0.2} dB", "-3.5    dB", 1, -3.5},
          Case{"{+0.2} dB", "-3.5\tdB", 1, -3.5}, Case{"{+0.2} dB", "3,5 dB", 1, 3.5},
          Case{"{0},{1}", "5,6", 2, 5}, Case{"{0};{1}", "5,6", 1, 5.6}, Case{"{0} : {1}", "1 :", 1, 1},
          Case{"x={0}", "y=5", 0, -1}, Case{"{{{0}}", "{42}", 1, 42}, Case{"{{{0}", "42", 0, -1},
          Case{"a}b{0}", "ab7", 1, 7}, Case{"1 : {0}", "1 : 2.5", 1, 2.5}, Case{"{0}", "", 0, -1}}) {
        YTextScanner scanner = ScanText(c.format, c.text);
        EXPECT_EQ(scanner.GetFieldCount(), c.count) << c.format << " / " << c.text;
        double first = -1;
        scanner.ReadDouble(first);
        EXPECT_DOUBLE_EQ(first, c.first) << c.format << " / " << c.text;
    }
}

TEST(YTextScannerTests, HandsOutFieldsInIndexOrder) {
    int32_t a = 0, b = 0;
    ScanText("{1},{0}", "7,9").ReadInt(a).ReadInt(b);
    EXPECT_EQ(a, 9);
    EXPECT_EQ(b, 7);
}

TEST(YTextScannerTests, FailedIntegerReadsEndTheReadsExceptFor64Bits) {
    int32_t value = 5;
    YTextScanner letters = ScanText("{0}", "abc");
    letters.ReadInt(value);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(letters.GetFieldCount(), 0);

    int64_t wide = 5;
    YTextScanner lettersWide = ScanText("{0}", "abc");
    lettersWide.ReadInt64(wide);
    EXPECT_EQ(wide, 0);
    EXPECT_EQ(lettersWide.GetFieldCount(), 1);

    // A lone '-' reads as 0 and counts.
    value = 5;
    int32_t second = 5;
    YTextScanner minus = ScanText("{0},{1}", "-,x");
    minus.ReadInt(value).ReadInt(second);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(minus.GetFieldCount(), 1);
}

TEST(YTextScannerTests, ParsesIntegersInTheWidthOfTheOutput) {
    struct Case {
        const char* format;
        const char* text;
        int64_t value64;
        int32_t value32;
        int16_t value16;
        uint8_t value8;
    };
    for (const Case& c :
         {Case{"{0}", "-12x", -12, -12, -12, uint8_t(-12)}, Case{"{0}", "300", 300, 300, 300, 44},
          Case{"{0}", "70000", 70000, 70000, 4464, 112}, Case{"{0}", "4294967297", 4294967297, 1, 1, 1},
          Case{"{0x;02}", "ff", 255, 255, 255, 255}, Case{"{0x;02}", "FF", 255, 255, 255, 255},
          Case{"{0x;02}", "0F", 15, 15, 15, 15}, Case{"{0}", "ff", 0, 0, 0, 0}}) {
        int64_t value64 = -1;
        int32_t value32 = -1;
        int16_t value16 = -1;
        uint8_t value8 = 1;
        ScanText(c.format, c.text).ReadInt64(value64);
        ScanText(c.format, c.text).ReadInt(value32);
        ScanText(c.format, c.text).ReadShort(value16);
        ScanText(c.format, c.text).ReadByte(value8);
        EXPECT_EQ(value64, c.value64) << c.format << " / " << c.text;
        EXPECT_EQ(value32, c.value32) << c.format << " / " << c.text;
        EXPECT_EQ(value16, c.value16) << c.format << " / " << c.text;
        EXPECT_EQ(value8, c.value8) << c.format << " / " << c.text;
    }
}

TEST(YTextScannerTests, ReadsRealsWithAPointOrCommaInAnyLocale) {
    for (const char* locale : {"C", "de_DE.UTF-8", "de_DE.utf8"}) {
        if (!std::setlocale(LC_ALL, locale)) continue;
        double first = 0, second = 0;
        float third = 0;
        ScanText("{0} {1} {2}", "0.25 -1,5 2e3").ReadDouble(first).ReadDouble(second).ReadFloat(third);
        EXPECT_DOUBLE_EQ(first, 0.25) << locale;
        EXPECT_DOUBLE_EQ(second, -1.5) << locale;
        EXPECT_FLOAT_EQ(third, 2000.0f) << locale;
    }
    std::setlocale(LC_ALL, "C");
}

TEST(YTextScannerTests, FormatEndingInASpecificationThrows) {
    for (const char* format : {"abc{", "abc{0", "{0:0"}) {
        SCOPED_TRACE(format);
        ExpectThrows([&] { ScanText(format, "abc1"); },
                     "Formatting string ends in an argument specification.", 0);
    }
}

TEST(YTextScannerTests, KeepsFieldIndexesInBounds) {
    // An index outside 0..31 takes its stretch of text and keeps nothing.
    int32_t value = -1;
    YTextScanner outside = ScanText("{40} {-1} {0}", "1 2 3");
    EXPECT_EQ(outside.GetFieldCount(), 1);
    outside.ReadInt(value);
    EXPECT_EQ(value, 3);

    // More placeholders than fields: the reads stop after field 31.
    std::string format, text;
    for (int i = 0; i < 40; ++i) {
        format.append("{").append(std::to_string(i % 32)).append("} ");
        text.append(std::to_string(i)).append(" ");
    }
    YTextScanner many(YString::ConstructAnsi(format.c_str()), YString::ConstructAnsi(text.c_str()));
    EXPECT_EQ(many.GetFieldCount(), 40);
    int64_t read = -1;
    for (int i = 0; i < 32; ++i) many.ReadInt64(read);
    EXPECT_EQ(read, 31);
    read = -1;
    many.ReadInt64(read);
    EXPECT_EQ(read, -1);
}

TEST(YTextScannerTests, HexDigitValueAcceptsOnlyHexDigits) {
    struct Case {
        char16_t c;
        uint8_t value;
    };
    for (const Case& c :
         {Case{u'0', 0}, Case{u'9', 9}, Case{u'A', 10}, Case{u'F', 15}, Case{u'a', 10}, Case{u'f', 15}})
        EXPECT_EQ(HexDigitValue(c.c), c.value) << char(c.c);
    for (char16_t bad : {u'g', u'G', u'/', u':', u'@', u'`', u' ', u'\uff10'}) {
        SCOPED_TRACE(int(bad));
        ExpectThrows([&] { HexDigitValue(bad); }, "Invalid character to be converted to a number.");
    }
}
