#include "core/YFormatter.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "core/YException.h"

namespace YFormatterDetail {

// Literal text is gathered here and appended to the result in chunks.
constexpr int32_t kLiteralChunk = 255;

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

} // namespace YFormatterDetail

YFormatter::YFormatter(const YString& format) {
    Init(format);
}

int32_t YFormatter::ReadSpecificationNumber(const YString& format, int32_t& position, int32_t maxCharacters) {
    const int32_t end = std::min(format.Length(), position + maxCharacters);
    bool negative = false;
    if (position < end && format[position] == u'-') {
        negative = true;
        ++position;
    }
    int32_t value = 0;
    while (position < end && YFormatterDetail::IsDigit(format[position]))
        value = value * 10 + int32_t(format[position++] - u'0');
    return negative ? -value : value;
}

void YFormatter::Init(YString format) {
    using namespace YFormatterDetail;
    char16_t literal[kLiteralChunk];
    int32_t literalCount = 0;
    auto flushLiteral = [&] {
        if (literalCount == 0) return;
        const int32_t length = result.Length();
        result.SetLength(length + literalCount);
        std::copy_n(literal, literalCount, result.Buffer() + length);
        result.CommitLength(length + literalCount);
        literalCount = 0;
    };
    auto putLiteral = [&](char16_t c) {
        if (literalCount == kLiteralChunk) flushLiteral();
        literal[literalCount++] = c;
    };

    const int32_t length = format.Length();
    int32_t i = 0;
    while (i < length) {
        const char16_t c = format[i++];
        if (c == u'}') {
            if (i < length) putLiteral(format[i++]);
            continue;
        }
        if (c != u'{') {
            putLiteral(c);
            continue;
        }
        if (i < length && format[i] == u'{') {
            putLiteral(u'{');
            ++i;
            continue;
        }

        // An index outside 0..31 is parsed into a scratch placeholder and dropped.
        const int32_t index = ReadSpecificationNumber(format, i, 3);
        const bool known = index >= 0 && index < kMaxArguments;
        YFormatSpec scratch;
        YFormatSpec& specification = known ? specifications[index] : scratch;
        if (known) {
            const int32_t position = result.Length() + literalCount;
            specificationCount = std::max(specificationCount, index + 1);
            int32_t order = specification.order;
            for (int32_t k = 0; k < specificationCount; ++k)
                if (k != index && specifications[k].position == position) ++order;
            specification.order = uint8_t(std::min(order, 255));
            specification.position = position;
        }
        for (;;) {
            if (i >= length) ThrowYException("Formatting string ends in an argument specification.");
            const char16_t option = format[i++];
            if (option == u'}') break;
            switch (option) {
            case u'+':
                specification.flags |= YFormatSpec::kPlusSign;
                break;
            case u'x':
                specification.flags |= YFormatSpec::kHexadecimal;
                break;
            case u'0':
            case u' ':
                specification.pad = char(option);
                specification.width = int8_t(std::clamp(ReadSpecificationNumber(format, i, 2), 0, kMaxWidth));
                break;
            case u'.':
                specification.decimals = int8_t(std::max(ReadSpecificationNumber(format, i, 2), 0));
                break;
            default: // ':' and ';' separate the index from the options
                break;
            }
        }
    }
    flushLiteral();
}

const YFormatSpec* YFormatter::TakeNext() {
    if (nextArgument >= kMaxArguments) return nullptr;
    const YFormatSpec& specification = specifications[nextArgument++];
    return specification.position < 0 ? nullptr : &specification;
}

void YFormatter::Insert(const YFormatSpec& specification, const YString& text) {
    const int32_t position = specification.position;
    result.Replace(std::min(position, result.Length()), 0, text);
    // Later arguments behind this one, or at the same place but met later in
    // the format, move right.
    const int32_t index = int32_t(&specification - specifications);
    for (int32_t k = index + 1; k < specificationCount; ++k) {
        YFormatSpec& other = specifications[k];
        if (other.position > position || (other.position == position && other.order > specification.order))
            other.position += text.Length();
    }
}

YFormatter& YFormatter::AddText(const YString& text) {
    if (const YFormatSpec* specification = TakeNext()) Insert(*specification, text);
    return *this;
}

YFormatter& YFormatter::AddInt(int64_t value) {
    const YFormatSpec* specification = TakeNext();
    if (!specification) return *this;
    const int radix = specification->flags & YFormatSpec::kHexadecimal ? 16 : 10;
    InsertSigned(*specification,
                 YString::FromInteger(value, radix, specification->width, char16_t(specification->pad)),
                 value > 0);
    return *this;
}

YFormatter& YFormatter::AddUnsigned(uint64_t value) {
    const YFormatSpec* specification = TakeNext();
    if (!specification) return *this;
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const unsigned radix = specification->flags & YFormatSpec::kHexadecimal ? 16 : 10;
    const bool plus = (specification->flags & YFormatSpec::kPlusSign) && value != 0;
    // The widest padding and the sign; 20 decimal digits of the largest value fit too.
    char16_t work[kMaxWidth + 1];
    constexpr int32_t end = int32_t(std::size(work));
    int32_t position = end;
    do {
        work[--position] = char16_t(kDigits[value % radix]);
        value /= radix;
    } while (value != 0);
    while (end - position < specification->width) work[--position] = char16_t(specification->pad);
    if (plus) work[--position] = u'+';
    Insert(*specification, YString(std::u16string_view(work + position, size_t(end - position))));
    return *this;
}

YFormatter& YFormatter::AddReal(double value) {
    const YFormatSpec* specification = TakeNext();
    if (!specification) return *this;
    InsertSigned(*specification, YString::FromReal(value, specification->decimals), value > 1e-10);
    return *this;
}

void YFormatter::InsertSigned(const YFormatSpec& specification, const YString& digits, bool positive) {
    if (!(specification.flags & YFormatSpec::kPlusSign) || !positive) {
        Insert(specification, digits);
        return;
    }
    YString text("+");
    text.Append(digits);
    Insert(specification, text);
}
