#pragma once
#include <cstdint>

#include "core/YString.h"

// One argument's placeholder in a format text, such as "{0:02}" or "{+0.2}".
struct YFormatSpec {
    static constexpr uint8_t kHexadecimal = 1;
    static constexpr uint8_t kPlusSign = 2;

    // Index in the result where the argument goes; -1 while the index does not occur.
    int32_t position = -1;
    uint8_t flags = 0;
    // Minimum number of digits of an integer argument.
    int8_t width = 0;
    // Fills an integer argument up to the width: ' ' or '0'.
    char pad = ' ';
    int8_t decimals = 4;
    // Placeholders met earlier at the same position; keeps adjacent ones in text order.
    uint8_t order = 0;
};

// Builds messages and display texts from a format with numbered argument
// placeholders ("Could not load image \"{0}\".", "{0:02}:{1:02}", "{+0.2} dB").
// The format is parsed once on construction; arguments are then added in index
// order 0, 1, 2, ... whatever order their placeholders have in the text.
// Literal "{{" gives '{'; a '}' outside a placeholder is dropped and the
// character after it is taken literally. Options: '+' plus sign, 'x'
// hexadecimal, '0' or ' ' followed by a width (pad), '.' followed by decimals.
// Threads: a local value of one thread.
class YFormatter {
public:
    static constexpr int32_t kMaxArguments = 32;
    static constexpr int32_t kMaxWidth = 62;

    // Throws YException "Formatting string ends in an argument specification."
    // when the format ends inside a placeholder.
    explicit YFormatter(const YString& format);

    // Each Add fills the next argument and returns the formatter so calls chain.
    // An argument whose index does not occur in the format, or an Add beyond
    // the 32 arguments, inserts nothing.
    // The text as it is; the options are ignored.
    YFormatter& AddText(const YString& text);
    // Decimal or upper-case hexadecimal digits filled with the pad up to the
    // width, '-' before the filling; '+' with the plus option above 0.
    YFormatter& AddInt(int64_t value);
    YFormatter& AddUnsigned(uint64_t value);
    // Fixed point with the decimals (4 unless given), always with a point;
    // '+' with the plus option above 1e-10.
    YFormatter& AddReal(double value);

    // The format's literal text with the arguments added so far; the places of
    // arguments not added yet are empty.
    const YString& GetResult() const noexcept { return result; }

    // Reads an optional '-' and the decimal digits after it from at most
    // maxCharacters characters at position, moving position past what it read;
    // 0 without digits. YTextScanner reads placeholders with it too.
    static int32_t ReadSpecificationNumber(const YString& format, int32_t& position, int32_t maxCharacters);

private:
    void Init(YString format);
    // The placeholder of the next argument, or null when it has no place;
    // advances to the argument after it.
    const YFormatSpec* TakeNext();
    void Insert(const YFormatSpec& specification, const YString& text);
    // The digits of a number, after a '+' when the placeholder asks for
    // one and the number is positive.
    void InsertSigned(const YFormatSpec& specification, const YString& digits, bool positive);

    YFormatSpec specifications[kMaxArguments];
    YString result;
    int32_t specificationCount = 0;
    int32_t nextArgument = 0;
};
