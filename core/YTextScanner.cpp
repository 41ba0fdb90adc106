/*
 * Cuts a text into fields by walking it beside a format string, then converts the fields to
 * numbers on request. Match runs once, in the constructor, and fills the field table and the field
 * count. The Read operations share a cursor into that table and get their field from CurrentField,
 * which turns null when the cursor meets the count. A mismatch simply ends the walk, so the fields
 * stored up to that point stay readable.
 */
#include "core/YTextScanner.h"

#include <algorithm>
#include <type_traits>

#include "core/YException.h"
#include "core/YFormatter.h"

namespace YTextScannerDetail {

// Value of a digit in radix 10 or 16, or -1.
int DigitValue(char16_t c, bool hexadecimal) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (!hexadecimal) return -1;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

} // namespace YTextScannerDetail

// The member initialisers have run before Match starts, so it finds zero counts and empty fields.
// The format is needed only during this call; the text is kept as a member because Match reads it
// there.
YTextScanner::YTextScanner(YString format, const YString& text) : text(text) {
    Match(format);
}

void YTextScanner::Match(const YString& format) {
    const int32_t formatLength = format.Length();
    const int32_t textLength = text.Length();
    int32_t f = 0;
    int32_t t = 0;
    while (f < formatLength && t < textLength) {
        char16_t c = format[f];
        // A doubled brace stands for one literal brace: two format characters are consumed against
        // one of the text. This test must come before the placeholder test, which would take the
        // first brace as an opening.
        if (c == u'{' && f + 1 < formatLength && format[f + 1] == u'{') {
            if (text[t] != u'{') return;
            f += 2;
            ++t;
            continue;
        }
        if (c == u'{') {
            ++f;
            const int32_t index = YFormatter::ReadSpecificationNumber(format, f, 3);
            uint8_t flags = 0;
            for (;;) {
                if (f >= formatLength)
                    ThrowYException("Formatting string ends in an argument specification.");
                const char16_t option = format[f++];
                if (option == u'}') break;
                if (option == u'+')
                    flags |= YFormatSpec::kPlusSign;
                else if (option == u'x')
                    flags |= YFormatSpec::kHexadecimal;
                else if (option == u' ' || option == u'0' || option == u'.')
                    YFormatter::ReadSpecificationNumber(format, f,
                                                        2); // width or decimals: not needed to read
            }
            // The field runs up to the format character after the placeholder;
            // blanks, control characters and the end of the format all stop at
            // any blank or control character.
            const char16_t delimiter = f < formatLength ? format[f] : char16_t(0);
            // With "{0},{1}" and the text "12,-5", field 0 stops at the comma (end = 2), the comma
            // is then matched as a literal, and field 1, at the end of the format, runs on to give
            // "-5".
            int32_t end = t;
            if (delimiter <= 32)
                while (end < textLength && text[end] > 32) ++end;
            else
                while (end < textLength && text[end] != delimiter) ++end;
            // A placeholder with an index outside 0..31 takes its stretch of text but keeps nothing.
            if (index >= 0 && index < kMaxFields) {
                highestIndex = std::max(highestIndex, index + 1);
                ++fieldCount;
                fields[index].text = text.Mid(t, end - t);
                fields[index].flags |= flags;
            }
            t = end;
            continue;
        }
        if (c == u'}') {
            // Dropped; the character after it is matched literally, whatever it is.
            if (++f >= formatLength) return;
            // The blank test below still sees this new character, so a blank after the brace
            // matches a run of blanks.
            c = format[f];
        }
        if (c <= 32) {
            // One blank of the format matches any run of blanks in the text.
            if (text[t] > 32) return;
            while (f < formatLength && format[f] <= 32) ++f;
            while (t < textLength && text[t] <= 32) ++t;
            continue;
        }
        if (text[t] != c) return;
        ++f;
        ++t;
    }
}

const YTextScanner::Field* YTextScanner::CurrentField() const noexcept {
    return readCursor < fieldCount && readCursor < kMaxFields ? &fields[readCursor] : nullptr;
}

// Reading stops at the first character that is no digit, so "12dB" gives 12. The minus sign is
// applied in unsigned arithmetic: "-12" in 32 bits becomes 4294967284, which the caller's cast
// turns into -12.
template <typename Unsigned> Unsigned YTextScanner::ParseInteger(const Field& field, bool& failed) {
    const YString& digits = field.text;
    const bool hexadecimal = field.flags & YFormatSpec::kHexadecimal;
    const Unsigned radix = hexadecimal ? 16 : 10;
    int32_t i = 0;
    const bool negative = digits.Length() > 0 && digits[0] == u'-';
    if (negative) ++i;
    bool anyDigit = false;
    Unsigned value = 0;
    for (; i < digits.Length(); ++i) {
        const int digit = YTextScannerDetail::DigitValue(digits[i], hexadecimal);
        if (digit < 0) break;
        // Types narrower than int are promoted for the arithmetic, and the cast wraps the result
        // back at every digit: "300" read as a byte goes 3, 30, 44.
        value = Unsigned(value * radix + Unsigned(digit));
        anyDigit = true;
    }
    failed = !negative && !anyDigit;
    return negative ? Unsigned(Unsigned(0) - value) : value;
}

template <typename Integer> YTextScanner& YTextScanner::ReadCounted(Integer& value) {
    const Field* field = CurrentField();
    if (!field) return *this;
    bool failed = false;
    const auto parsed = ParseInteger<std::make_unsigned_t<Integer>>(*field, failed);
    if (failed) {
        value = 0;
        // Lowering the count to the cursor makes CurrentField return null from now on. If the
        // second of three fields fails, the count becomes 1 and the third is not read.
        fieldCount = readCursor;
        return *this;
    }
    value = Integer(parsed);
    ++readCursor;
    return *this;
}

YTextScanner& YTextScanner::ReadInt64(int64_t& value) {
    const Field* field = CurrentField();
    if (!field) return *this;
    bool failed = false;
    value = int64_t(ParseInteger<uint64_t>(*field, failed));
    ++readCursor;
    return *this;
}

YTextScanner& YTextScanner::ReadInt(int32_t& value) {
    return ReadCounted(value);
}
YTextScanner& YTextScanner::ReadShort(int16_t& value) {
    return ReadCounted(value);
}
YTextScanner& YTextScanner::ReadByte(uint8_t& value) {
    return ReadCounted(value);
}

YTextScanner& YTextScanner::ReadDouble(double& value) {
    const Field* field = CurrentField();
    if (!field) return *this;
    value = field->text.ToReal();
    ++readCursor;
    return *this;
}

YTextScanner& YTextScanner::ReadFloat(float& value) {
    // Starting from the caller's value keeps the preset when ReadDouble finds no field and leaves
    // its argument alone.
    double wide = value;
    ReadDouble(wide);
    value = float(wide);
    return *this;
}

uint8_t HexDigitValue(char16_t character) {
    const int digit = YTextScannerDetail::DigitValue(character, true);
    // The check has to precede the cast, which would turn -1 into 255.
    if (digit < 0) ThrowYException("Invalid character to be converted to a number.");
    return uint8_t(digit);
}
