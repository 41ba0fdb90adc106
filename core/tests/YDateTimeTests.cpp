/*
 * Checks how YDateTime and its date and time parts turn into text, microsecond counts and back.
 * Make builds a value field by field without normalising it, so tests can pass fields outside the
 * calendar, and ExpectFields compares each field under a label. ToMicroseconds is the reference
 * for the rest: Compare must agree with its order, and FromSeconds must undo it for long runs of
 * days.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/YDateTime.h"
#include "core/YException.h"
#include "testing/YExpectThrows.h"

namespace YDateTimeTestsDetail {

// The casts narrow silently, so arguments must fit the field types: an int8_t hour can hold 24,
// but not 200.
YDateTime Make(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
               int microsecond = 0) {
    YDateTime value;
    value.year = int16_t(year);
    value.month = uint8_t(month);
    value.day = int8_t(day);
    value.hour = int8_t(hour);
    value.minute = int8_t(minute);
    value.second = int8_t(second);
    value.microsecond = microsecond;
    return value;
}

void ExpectFields(const YDateTime& value, int year, int month, int day, int hour, int minute, int second,
                  int microsecond, const char* what) {
    EXPECT_EQ(value.year, year) << what;
    EXPECT_EQ(value.month, month) << what;
    EXPECT_EQ(value.day, day) << what;
    EXPECT_EQ(value.hour, hour) << what;
    EXPECT_EQ(value.minute, minute) << what;
    EXPECT_EQ(value.second, second) << what;
    EXPECT_EQ(value.microsecond, microsecond) << what;
}

} // namespace YDateTimeTestsDetail

using namespace YDateTimeTestsDetail;

TEST(YDateTimeTests, WritesTheFixedTextForm) {
    EXPECT_EQ(Make(2024, 2, 29, 7, 5, 9).ToText(), "2024-02-29 07:05:09");
    EXPECT_EQ(Make(33, 1, 2, 0, 0, 0, 99).ToText(), "0033-01-02 00:00:00");

    struct Case {
        int microsecond;
        const char* text;
    };
    // The number after the point is the plain microsecond count without leading zeros, not a
    // decimal fraction: 42 gives ".42". FromText reads it the same way, taking ".123" as 123
    // microseconds.
    for (const Case& c : {Case{42, "07:05:09.42"}, Case{5000, "07:05:09.5000"}, Case{0, "07:05:09.0"}}) {
        YTime time = Make(2000, 1, 1, 7, 5, 9, c.microsecond);
        EXPECT_EQ(time.ToText(true), c.text) << c.microsecond;
        EXPECT_EQ(time.ToText(false), "07:05:09") << c.microsecond;
    }
}

TEST(YDateTimeTests, ReadsTextsAndKeepsDefaultsForMissingFields) {
    ExpectFields(YDateTime::FromText(YString::Static(" 2024-02-29 07:05:09 ")), 2024, 2, 29, 7, 5, 9, 0,
                 "trimmed");
    ExpectFields(YDateTime::FromText(YString::Static("\t1999-12-31 23:59:58.123\n")), 1999, 12, 31, 23, 59,
                 58, 123, "with microseconds");
    // The space separates date from time, so 12 is read as the hour even though the day is absent.
    // The day then keeps its default of 1.
    ExpectFields(YDateTime::FromText(YString::Static("2024-07 12")), 2024, 7, 1, 12, 0, 0, 0, "partial");
    // A field that is there but holds no number reads as 0; the fields after it keep their defaults.
    ExpectFields(YDateTime::FromText(YString::Static("x-5 y")), 0, 1, 1, 0, 0, 0, 0, "no numbers");

    // An empty date yields the defaults, whereas YDateTime::FromText rejects empty text for lack
    // of a space.
    YDate empty = YDate::FromText(YString());
    EXPECT_EQ(empty.year, 1980);
    EXPECT_EQ(empty.month, 1);
    EXPECT_EQ(empty.day, 1);

    YDateTime original = Make(2024, 12, 31, 23, 59, 59);
    ExpectFields(YDateTime::FromText(original.ToText()), 2024, 12, 31, 23, 59, 59, 0, "round trip");
}

TEST(YDateTimeTests, TextWithoutASpaceIsRejected) {
    // Outer whitespace is trimmed before the space is sought, so "   " counts as empty. A tab is
    // trimmed at the ends but does not separate date from time.
    for (const char* text : {"2024-02-29T07:05:09", "", "   ", "2024-02-29\t07:05:09"}) {
        SCOPED_TRACE(text);
        ExpectThrows([&] { YDateTime::FromText(YString::Static(text)); }, "Invalid datetime format.");
    }
}

TEST(YDateTimeTests, CountsMicrosecondsSinceYearOne) {
    struct Case {
        YDateTime value;
        int64_t microseconds;
    };
    const int64_t day = YDateTime::kMicrosecondsPerDay;
    // Counting starts at 0 on 1 January of year 1, so a day contributes day - 1. December of a
    // common year starts after 334 days, which is also what month 13 gives; 1970 starts after
    // 719162 days of 86400 seconds.
    for (const Case& c :
         {Case{Make(1, 1, 1), 0}, Case{Make(1, 1, 2), day}, Case{Make(1970, 1, 1), 62135596800000000},
          Case{Make(1, 1, 1, 1, 2, 3, 4), 3723000004},
          // Months beyond the range count as December and January.
          Case{Make(1, 13, 1), 334 * day}, Case{Make(1, 0, 5), 4 * day}}) {
        EXPECT_EQ(c.value.ToMicroseconds(), c.microseconds) << c.value.ToText().ToUtf8();
    }
    struct Span {
        int year;
        int64_t daysToMarch;
    };
    // 1 March comes 31 + 29 = 60 days after 1 January in a leap year, else 59. 1900 is a common
    // year because it divides by 100 but not by 400; 2000 is a leap year.
    for (const Span& s : {Span{2000, 60}, Span{1900, 59}, Span{2024, 60}, Span{2023, 59}})
        EXPECT_EQ(Make(s.year, 3, 1).ToMicroseconds() - Make(s.year, 1, 1).ToMicroseconds(),
                  s.daysToMarch * day)
            << s.year;
}

TEST(YDateTimeTests, CompareOrdersByTheMicrosecondCount) {
    struct Case {
        YDateTime first, second;
        int32_t result;
    };
    // Comparing field by field would fail some of these rows: hour 24 on 1 January equals midnight
    // on 2 January, although the day fields differ. Swapping the operands must flip the sign.
    for (const Case& c : {
             Case{Make(2026, 12, 29, 23, 59, 59, 999999), Make(2026, 12, 29, 23, 59, 59, 999999), 0},
             Case{Make(2026, 12, 29), Make(2026, 12, 29, 0, 0, 0, 1), -1},
             Case{Make(2026, 12, 30), Make(2026, 12, 29, 23, 59, 59, 999999), 1},
             // A later year outweighs every smaller field.
             Case{Make(2025, 12, 31, 23, 59, 59), Make(2026, 1, 1), -1},
             Case{Make(1, 1, 1), Make(9999, 12, 31), -1},
             // Fields out of range count as ToMicroseconds counts them.
             Case{Make(2000, 13, 1), Make(2000, 12, 1), 0},
             Case{Make(2000, 1, 1, 24), Make(2000, 1, 2), 0},
             Case{Make(2000, 1, 1, 0, 0, 61), Make(2000, 1, 1, 0, 1, 0), 1},
             // Years before year 1 are earlier, not later.
             Case{Make(-5, 1, 1), Make(1, 1, 1), -1},
         }) {
        const std::string what = c.first.ToText().ToUtf8() + " / " + c.second.ToText().ToUtf8();
        EXPECT_EQ(c.first.Compare(c.second), c.result) << what;
        EXPECT_EQ(c.second.Compare(c.first), -c.result) << what;
    }
}

TEST(YDateTimeTests, FromSecondsInvertsTheDayCount) {
    struct Case {
        int64_t seconds;
        int year, month, day, hour, minute, second;
    };
    // Second -1 is the last second of year 0, so time before year 1 has to round down to the
    // earlier day instead of towards zero.
    for (const Case& c : {Case{0, 1, 1, 1, 0, 0, 0}, Case{62135596800, 1970, 1, 1, 0, 0, 0},
                          Case{63871286399, 2024, 12, 31, 23, 59, 59}, Case{63871286400, 2025, 1, 1, 0, 0, 0},
                          Case{-1, 0, 12, 31, 23, 59, 59}}) {
        // Starting from nines shows that FromSeconds overwrites every field, the microseconds
        // included, which must come out as 0.
        YDateTime value = Make(1999, 9, 9, 9, 9, 9, 9);
        value.FromSeconds(c.seconds);
        ExpectFields(value, c.year, c.month, c.day, c.hour, c.minute, c.second, 0,
                     std::to_string(c.seconds).c_str());
    }

    // Every day of four centuries around the leap rules comes back unchanged.
    YDateTime value;
    // 146097 days make up 400 Gregorian years, so the loop covers four full leap cycles, 1600
    // years. The added 3661 seconds are 01:01:01, which puts a non-zero value in each time field.
    // ASSERT stops at the first bad day instead of reporting hundreds of thousands.
    for (int64_t days = 584000; days < 584000 + 146097 * 4; days += 1) {
        value.FromSeconds(days * 86400 + 3661);
        ASSERT_EQ(value.ToMicroseconds(), days * YDateTime::kMicrosecondsPerDay + 3661000000) << days;
    }
    // Days before year 1 must give negative counts; the step of 7 samples them.
    for (int64_t days = -2000; days < 0; days += 7) {
        value.FromSeconds(days * 86400);
        ASSERT_EQ(value.ToMicroseconds(), days * YDateTime::kMicrosecondsPerDay) << days;
    }
}
