#pragma once
#include <cstdint>

#include "core/YString.h"

// Reads values back out of a text laid out by a YFormatter format: a typed
// display value through "{+0.2} dB", dates through "{0:04}-{1:02}-{2:02}",
// number pairs through "{0},{1}". Construction cuts the text into the fields
// of the format's placeholders; the Read operations then hand them out in
// index order. A text that stops following the format is no error: the fields
// matched before remain, and callers compare GetFieldCount with the number of
// values they expect.
// Threads: a local value of one thread.
class YTextScanner {
public:
    static constexpr int32_t kMaxFields = 32;

    // Throws YException "Formatting string ends in an argument specification."
    // when the format ends inside a placeholder.
    YTextScanner(YString format, const YString& text);

    // Each Read takes the field at the read cursor and stores its value; once
    // the cursor has reached the field count it leaves the output unchanged,
    // so callers preset their defaults. An empty or non-numeric field gives 0;
    // ReadInt, ReadShort and ReadByte then also lower the field count to the
    // cursor, while ReadInt64 goes on to the next field.
    YTextScanner& ReadInt64(int64_t& value);
    YTextScanner& ReadInt(int32_t& value);
    YTextScanner& ReadShort(int16_t& value);
    YTextScanner& ReadByte(uint8_t& value);
    // A decimal comma counts as a point.
    YTextScanner& ReadDouble(double& value);
    YTextScanner& ReadFloat(float& value);

    // Placeholders matched, less any failed integer read.
    int32_t GetFieldCount() const noexcept { return fieldCount; }

private:
    struct Field {
        YString text;
        uint8_t flags = 0; // the YFormatSpec flags of its placeholder
    };

    void Match(const YString& format);
    // The field at the cursor, or null once the reads have reached the field count.
    const Field* CurrentField() const noexcept;
    // The integer of a field, accumulated in the width of Unsigned (overflow
    // wraps); failed is set for a field with neither '-' nor a digit.
    template <typename Unsigned> static Unsigned ParseInteger(const Field& field, bool& failed);
    // ReadInt, ReadShort and ReadByte: a failed field ends the reads.
    template <typename Integer> YTextScanner& ReadCounted(Integer& value);

    Field fields[kMaxFields];
    YString text;
    int32_t fieldCount = 0;
    int32_t highestIndex = 0;
    int32_t readCursor = 0;
};

// Value 0-15 of a hexadecimal digit '0'-'9', 'A'-'F' or 'a'-'f'; any other
// character throws YException "Invalid character to be converted to a number.".
uint8_t HexDigitValue(char16_t character);
