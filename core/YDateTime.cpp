/*
 * Converts times and dates to and from text, and date-times to and from linear counts starting at
 * 0001-01-01. Text goes through one pattern per part, and YDateTime joins the date and time parts
 * with a space. Compare relies on ToMicroseconds, while FromSeconds goes the other way and splits
 * a count into calendar fields. Both directions share the month table and DaysBeforeYear, so these
 * must stay consistent.
 */
#include "core/YDateTime.h"

#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YTextScanner.h"

namespace YDateTimeDetail {

// Row 1 is for leap years; IsLeapYear's result is used directly as the row index.
constexpr int32_t kDaysBeforeMonth[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};
constexpr int64_t kSecondsPerDay = 86400;

bool IsLeapYear(int64_t year) noexcept {
    return year > 0 && year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Days from 0001-01-01 to 1 January of year, with division truncating toward
// zero as the stored counts were made.
int64_t DaysBeforeYear(int64_t year) noexcept {
    // Year 1 gives 0, year 5 gives 4 * 365 + 1 = 1461.
    const int64_t c = year - 1;
    return c * 365 + c / 4 - c / 100 + c / 400;
}

// Rounds down for a positive divisor: -1 / 86400 truncates to 0, which is corrected to -1.
int64_t FloorDivide(int64_t value, int64_t divisor) noexcept {
    int64_t quotient = value / divisor;
    return quotient * divisor > value ? quotient - 1 : quotient;
}

} // namespace YDateTimeDetail

YString YTime::ToText(bool withMicroseconds) const {
    if (withMicroseconds) {
        YFormatter formatter("{0:02}:{1:02}:{2:02}.{3}");
        formatter.AddInt(hour).AddInt(minute).AddInt(second).AddInt(microsecond);
        return formatter.GetResult();
    }
    YFormatter formatter("{0:02}:{1:02}:{2:02}");
    formatter.AddInt(hour).AddInt(minute).AddInt(second);
    return formatter.GetResult();
}

YTime YTime::FromText(const YString& text) {
    YTime time;
    // ReadByte fills unsigned bytes, so the signed fields pass through temporaries that start from
    // the defaults.
    uint8_t h = uint8_t(time.hour), m = uint8_t(time.minute), s = uint8_t(time.second);
    YTextScanner("{0:02}:{1:02}:{2:02}.{3}", text)
        .ReadByte(h)
        .ReadByte(m)
        .ReadByte(s)
        .ReadInt(time.microsecond);
    time.hour = int8_t(h);
    time.minute = int8_t(m);
    time.second = int8_t(s);
    return time;
}

YString YDate::ToText() const {
    YFormatter formatter("{0:04}-{1:02}-{2:02}");
    formatter.AddInt(year).AddInt(month).AddInt(day);
    return formatter.GetResult();
}

YDate YDate::FromText(const YString& text) {
    YDate date;
    uint8_t d = uint8_t(date.day);
    YTextScanner("{0:04}-{1:02}-{2:02}", text).ReadShort(date.year).ReadByte(date.month).ReadByte(d);
    date.day = int8_t(d);
    return date;
}

YString YDateTime::ToText() const {
    YString text = YDate::ToText();
    text.Append(u' ');
    text.Append(YTime::ToText(false));
    return text;
}

YDateTime YDateTime::FromText(const YString& text) {
    YString trimmed = text;
    trimmed.TrimLeft();
    trimmed.TrimRight();
    int32_t space = 0;
    while (space < trimmed.Length() && trimmed[space] != u' ') ++space;
    // Trimming has removed outer spaces, so a date alone ends up here even when a space follows
    // it.
    if (space == trimmed.Length()) ThrowYException("Invalid datetime format.");
    YDateTime value;
    static_cast<YDate&>(value) = YDate::FromText(trimmed.Mid(0, space));
    static_cast<YTime&>(value) = YTime::FromText(trimmed.Mid(space + 1, trimmed.Length() - space - 1));
    return value;
}

int64_t YDateTime::ToMicroseconds() const noexcept {
    using namespace YDateTimeDetail;
    // Clamped to keep the table index in 0 to 11. The day is not clamped: 31 April counts the same
    // as 1 May, and Compare then returns 0.
    const int m = month > 12 ? 12 : month < 2 ? 1 : month;
    const int64_t days = DaysBeforeYear(year) + kDaysBeforeMonth[IsLeapYear(year)][m - 1] + int64_t(day) - 1;
    const int64_t seconds = int64_t(hour) * 3600 + int64_t(minute) * 60 + int64_t(second);
    return days * kMicrosecondsPerDay + seconds * 1000000 + microsecond;
}

int32_t YDateTime::Compare(const YDateTime& other) const noexcept {
    const int64_t a = ToMicroseconds();
    const int64_t b = other.ToMicroseconds();
    return a < b ? -1 : a > b ? 1 : 0;
}

void YDateTime::FromSeconds(int64_t seconds) noexcept {
    using namespace YDateTimeDetail;
    // Rounding down keeps rest in 0 to 86399 for negative counts too: -1 second is day -1 at
    // 23:59:59.
    const int64_t days = FloorDivide(seconds, kSecondsPerDay);
    const int64_t rest = seconds - days * kSecondsPerDay;
    second = int8_t(rest % 60);
    minute = int8_t(rest / 60 % 60);
    hour = int8_t(rest / 3600);
    microsecond = 0;

    // An estimate from the mean Gregorian year, then the exact year whose
    // 1 January has the largest day count not above days.
    int64_t y = FloorDivide(days, 146097) * 400 + FloorDivide(days % 146097 * 400, 146097) + 1;
    while (DaysBeforeYear(y) > days) --y;
    while (DaysBeforeYear(y + 1) <= days) ++y;
    const int64_t dayOfYear = days - DaysBeforeYear(y);
    const int32_t* table = kDaysBeforeMonth[IsLeapYear(y)];
    // Finds the last month starting on or before dayOfYear, which is zero-based: 59 is 1 March in
    // a common year and 29 February in a leap year.
    int m = 12;
    while (m > 1 && table[m - 1] > dayOfYear) --m;
    year = int16_t(y);
    month = uint8_t(m);
    day = int8_t(dayOfYear - table[m - 1] + 1);
}
