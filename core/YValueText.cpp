/*
 * Turns physical values into short display texts and reads a frequency back from one. Most
 * functions choose the number of decimals from the magnitude, scale the value and append a unit,
 * either through WithUnit or through a YFormatter pattern. The functions for the note nearest a
 * frequency share NearestNote, which splits the frequency into a whole note and a remainder in
 * cents, and they return an empty text when it reports none. No state is kept between calls.
 */
#include "core/YValueText.h"

#include <cmath>
#include <cstdlib>

#include "core/YFormatter.h"

namespace YValueTextDetail {

constexpr double kDecibelsPerNeper = 8.685889638065037; // 20 / ln 10
constexpr double kSemitonesPerLog = 17.31234049066756;  // 12 / ln 2
constexpr double kOneOver440 = 0.0022727272727272726;   // note 69 is 440 Hz
constexpr const char* kNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
constexpr char kDegreeSign[] = "\xB0";

// The nearest integer, halves to even, whatever the thread's rounding mode;
// NaN gives 0 and values beyond 2^62 are held there.
int64_t RoundToEven(double value) {
    // NaN has to be caught first: it fails both limit comparisons and would reach the integer
    // conversion, which is undefined for it.
    if (std::isnan(value)) return 0;
    constexpr double kLimit = 4611686018427387904.0; // 2^62
    // Holding large values here keeps the conversion below defined and leaves room for whole + 1.
    if (value >= kLimit) return int64_t(kLimit);
    if (value <= -kLimit) return -int64_t(kLimit);
    const double lower = std::floor(value);
    const double fraction = value - lower;
    const int64_t whole = int64_t(lower);
    if (fraction > 0.5) return whole + 1;
    if (fraction < 0.5) return whole;
    // Only exact halves get here. 2.5 has the even floor 2 and stays 2, 3.5 goes up to 4, and -2.5
    // has the odd floor -3 and goes up to -2.
    return whole % 2 == 0 ? whole : whole + 1;
}

YString WithUnit(YString number, const char* unit) {
    number.Append(YString::Static(unit));
    return number;
}

YString Decibels(double gain, const char* unit, const char* silence) {
    // The negated comparison also sends NaN to the silence text, along with zero and negative
    // gains, so the logarithm sees only positive numbers.
    if (!(gain >= 1e-10)) return YString::Static(silence);
    const double decibels = std::log(gain) * kDecibelsPerNeper;
    // A gain of 0.5 gives -6.02 with two decimals; a gain of 0.1 gives -20.0 with one, as its
    // magnitude has reached 10.
    return WithUnit(YString::FromReal(decibels, std::fabs(decibels) >= 10 ? 1 : 2), unit);
}

// The note nearest a frequency and its deviation in cents; false when there is none.
bool NearestNote(double hertz, int32_t& note, int64_t& cents) {
    // Twelve notes per octave, counted from note 69. For 445 Hz the result is about 69.196, so the
    // nearest note is 69 and the remainder rounds to 20 cents.
    const double fractional = std::log(hertz * kOneOver440) * kSemitonesPerLog + 69;
    // The logarithm of zero is minus infinity and that of a negative number is NaN; both end here.
    if (!std::isfinite(fractional)) return false;
    const int64_t nearest = RoundToEven(fractional);
    // The callers add 1200 and index kNoteNames with the remainder, so a lower note would give a
    // negative index.
    if (nearest < -1200) return false;
    note = int32_t(nearest);
    cents = RoundToEven((fractional - double(nearest)) * 100);
    return true;
}

YString NoteName(int32_t note) {
    // Shifted by 100 octaves so that division and remainder act as floor for notes from -1200.
    const int32_t shifted = note + 1200;
    // Note 60 becomes 1260: remainder 0 is "C" and 105 - 101 gives octave 4. Note -1 becomes 1199,
    // which gives "B" and octave -2.
    YString name = YString::Static(kNoteNames[shifted % 12]);
    name.Append(YString::FromInteger(shifted / 12 - 101));
    return name;
}

} // namespace YValueTextDetail

YString FormatTimeValue(double seconds) {
    const double magnitude = std::fabs(seconds);
    if (magnitude < 1e-10) return YString("0 ms");
    // The limits are in seconds, so 0.005 s is written with one decimal as "5.0 ms".
    const int decimals = magnitude < 0.0001 ? 3 : magnitude < 0.001 ? 2 : magnitude < 0.01 ? 1 : 0;
    return YValueTextDetail::WithUnit(YString::FromReal(seconds * 1000, decimals), " ms");
}

YString FormatMilliseconds(int32_t milliseconds, bool shortForm) {
    if (milliseconds == 0) return YString("0 s");
    // Negative times are written as their magnitude after a minus sign.
    const int64_t magnitude = std::llabs(int64_t(milliseconds));
    // The magnitude was widened to 64 bits before its sign was dropped, because the lowest 32-bit
    // value has no positive counterpart in 32 bits.
    const int64_t fraction = magnitude % 1000;
    YString text = milliseconds < 0 ? YString("-") : YString();
    if (shortForm && fraction != 0) {
        text.Append(YString::FromInteger(magnitude));
        text.Append(YString("ms"));
        return text;
    }
    text.Append(YString::FromInteger(magnitude / 1000));
    if (fraction == 0) {
        text.Append(YString(" s"));
        return text;
    }
    // The padding to three digits keeps the place value: 50 ms becomes "050", loses its trailing
    // zero and is written as "0,05".
    YString digits = YString::FromInteger(fraction, 10, 3, u'0');
    int32_t keep = digits.Length();
    while (keep > 1 && digits[keep - 1] == u'0') --keep;
    text.Append(u',');
    text.Append(digits.Mid(0, keep));
    return text;
}

YString FormatPercent(double ratio) {
    YFormatter formatter(std::fabs(ratio) >= 0.01 ? YString("{0.1}%") : YString("{0.2}%"));
    return formatter.AddReal(ratio * 100).GetResult();
}

YString FormatPercentSigned(double ratio) {
    YFormatter formatter(std::fabs(ratio) >= 0.01 ? YString("{0+.1}%") : YString("{0+.2}%"));
    return formatter.AddReal(ratio * 100).GetResult();
}

YString FormatDecibels(double gain) {
    return YValueTextDetail::Decibels(gain, " dB", "silence");
}

YString FormatDecibelsNumber(double gain) {
    return YValueTextDetail::Decibels(gain, "", "-inf");
}

YString FormatFrequency(double hertz) {
    using YValueTextDetail::WithUnit;
    const double magnitude = std::fabs(hertz);
    if (magnitude < 9.9999e-6) return YString("0 Hz");
    // The limits lie a hair below the powers of ten, so a value that rounding error left just
    // under 10000 or 1000 is laid out like the round number itself.
    if (magnitude >= 9999.9999999999) return WithUnit(YString::FromReal(hertz * 0.001, 1), " kHz");
    const int decimals = magnitude >= 999.9999999999  ? 0
                         : magnitude >= 99.9999999999 ? 1
                         : magnitude >= 9.9999999999  ? 2
                         : magnitude >= 0.9999999999  ? 3
                                                      : 4;
    return WithUnit(YString::FromReal(hertz, decimals), " Hz");
}

double ParseFrequency(const YString& text) {
    const double number = text.ToReal();
    return text.FindNoCase(YString("kHz"), 0) >= 0 ? number * 1000 : number;
}

YString FormatNoteName(int32_t note) {
    // Floor division, so that negative notes continue the octaves downwards.
    const int32_t index = ((note % 12) + 12) % 12;
    // Widened because subtracting the index from a note near the lowest 32-bit value would
    // overflow. For note -1 the index is 11, and (-1 - 11) / 12 - 1 gives octave -2.
    const int64_t octave = (int64_t(note) - index) / 12 - 1;
    YString name = YString::Static(YValueTextDetail::kNoteNames[index]);
    name.Append(YString::FromInteger(octave));
    return name;
}

YString FormatFrequencyAsNote(double hertz) {
    int32_t note = 0;
    int64_t cents = 0;
    if (!YValueTextDetail::NearestNote(hertz, note, cents)) return YString();
    return YValueTextDetail::NoteName(note);
}

YString FormatCents(double hertz) {
    int32_t note = 0;
    int64_t cents = 0;
    if (!YValueTextDetail::NearestNote(hertz, note, cents)) return YString();
    // The deviation stays within -50 to 50. A frequency exactly between two notes goes to the even
    // one, so 69.5 counts as note 70 with -50 cents.
    return YFormatter(YString("{0+} cents")).AddInt(cents).GetResult();
}

YString FormatFrequencyAsNoteCents(double hertz) {
    int32_t note = 0;
    int64_t cents = 0;
    if (!YValueTextDetail::NearestNote(hertz, note, cents)) return YString();
    const int32_t shifted = note + 1200;
    YFormatter formatter(YString("{0}{1} ({2+} cents)"));
    formatter.AddText(YString::Static(YValueTextDetail::kNoteNames[shifted % 12]));
    formatter.AddInt(shifted / 12 - 101).AddInt(cents);
    return formatter.GetResult();
}

YString FormatPanning(double position) {
    using YValueTextDetail::WithUnit;
    if (!(std::fabs(position) >= 1e-10)) return YString("center");
    if (position >= 0)
        return WithUnit(YString::FromInteger(YValueTextDetail::RoundToEven(position * 100)), "% right");
    // The sign is removed before rounding because the word after the number already tells the
    // side.
    return WithUnit(YString::FromInteger(YValueTextDetail::RoundToEven(-position * 100)), "% left");
}

YString FormatPhase(double cycles) {
    const YString degree = YString::Static(YValueTextDetail::kDegreeSign);
    if (!(std::fabs(cycles) >= 1e-10)) return YFormatter(YString("0{0} (0%)")).AddText(degree).GetResult();
    YFormatter formatter(YString("{0}{1} ({2.1}%)"));
    formatter.AddInt(YValueTextDetail::RoundToEven(360 * cycles)).AddText(degree).AddReal(cycles * 100);
    return formatter.GetResult();
}
