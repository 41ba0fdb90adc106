#pragma once
#include <cstdint>

#include "core/YString.h"

// Time of day with microseconds. Its text form is "hh:mm:ss", with
// ".microseconds" (a plain decimal number) when asked for.
// Threads: a plain value.
struct YTime {
    int8_t hour = 0;
    int8_t minute = 0;
    int8_t second = 0;
    int32_t microsecond = 0;

    YString ToText(bool withMicroseconds) const;
    // Reads "hh:mm:ss[.micro]"; a field that does not parse keeps 00:00:00.0.
    static YTime FromText(const YString& text);
};

// Date in the proleptic Gregorian calendar; its text form is "yyyy-mm-dd".
// Months and days are not checked against each other.
// Threads: a plain value.
struct YDate {
    int16_t year = 1980;
    uint8_t month = 1;
    int8_t day = 1;

    YString ToText() const;
    // Reads "yyyy-mm-dd"; a field that does not parse keeps 1980-01-01.
    static YDate FromText(const YString& text);
};

// Calendar time without time zone: file times, preset index stamps and the
// "yyyy-mm-dd hh:mm:ss" text stored in settings. Out-of-range fields are
// stored and counted as they are.
// Threads: a plain value.
struct YDateTime : YTime, YDate {
    static constexpr int64_t kMicrosecondsPerDay = 86400000000;

    // The date text, one space, the time text without microseconds.
    YString ToText() const;
    // Trims codes up to 32 at both ends and splits at the first space; throws
    // YException "Invalid datetime format." when there is none.
    static YDateTime FromText(const YString& text);

    // Microseconds since 0001-01-01 00:00:00 (a month above 12 counts as 12,
    // below 2 as 1).
    int64_t ToMicroseconds() const noexcept;
    // -1 when this value is earlier than other, 0 when both count the same
    // microseconds (so out-of-range months that count alike are equal), 1
    // when it is later.
    int32_t Compare(const YDateTime& other) const noexcept;
    // Sets the value from seconds since 0001-01-01 00:00:00, the inverse of
    // ToMicroseconds; microsecond becomes 0. Negative counts go back before
    // year 1 by the same day count.
    void FromSeconds(int64_t seconds) noexcept;
};
