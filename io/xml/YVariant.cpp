#include "io/xml/YVariant.h"

#include <cmath>
#include <cstring>
#include <emmintrin.h>
#include <new>

#include "core/YBuffer.h"
#include "core/YTextCompare.h"

namespace YVariantDetail {

// cvtsd2si: the processor's rounding mode (nearest, ties to even); NaN and
// values outside the 32-bit range give -2147483648.
int32_t RoundToInt32(double number) noexcept {
    return _mm_cvtsd_si32(_mm_set_sd(number));
}

// An optional '-', then the longest run of decimal digits, accumulated with
// wrap-around in the width of Unsigned; no digit gives 0.
template <typename Unsigned> Unsigned ReadInteger(const YShortString& text) noexcept {
    int32_t at = text.At(0) == u'-' ? 1 : 0;
    const bool negative = at == 1;
    Unsigned number = 0;
    for (; at < text.Length(); ++at) {
        const char16_t c = text[at];
        if (c < u'0' || c > u'9') break;
        number = Unsigned(number * 10u + unsigned(c - u'0'));
    }
    return negative ? Unsigned(0u - number) : number;
}

// -1, 0 or 1 with reals within 1e-10 of each other equal.
int32_t CompareWithTolerance(double difference) noexcept {
    if (difference < -1e-10) return -1;
    if (difference > 1e-10) return 1;
    return 0;
}

template <int A, int B>
int32_t CompareTexts(const YBasicString<A>& first, const YBasicString<B>& second) noexcept {
    const int32_t result = CompareTextIgnoreAccents(first, second);
    return result < 0 ? -1 : result > 0 ? 1 : 0;
}

} // namespace YVariantDetail

YVariant::YVariant(const YVariant& other) : type(kText) {
    value.int64 = 0;
    Assign(other);
}

YVariant& YVariant::Assign(const YVariant& other) {
    if (&other == this) return *this;
    // Copy what may fail first, so that a failure leaves this variant unchanged.
    YBuffer* copy = nullptr;
    if (other.type == kBytes && other.buffer) {
        copy = AllocateBuffer();
        try {
            copy->Resize(other.buffer->GetSize());
        } catch (...) {
            ReleaseBuffer(copy);
            throw;
        }
        if (copy->GetSize() > 0)
            std::memcpy(copy->GetData(), other.buffer->GetData(), size_t(copy->GetSize()));
    }
    YShortString newText = other.type == kText ? other.text : YShortString();
    Clear();
    type = other.type;
    value = other.value;
    text = std::move(newText);
    buffer = copy;
    return *this;
}

YVariant::~YVariant() {
    // The text's own destructor frees its block; only the block header is ours.
    ReleaseBuffer(buffer);
}

void YVariant::Clear() noexcept {
    if (buffer) {
        ReleaseBuffer(buffer);
        buffer = nullptr;
    }
    type = kText;
    value.int64 = 0;
    // Values are cleared far more often than they hold a text; an empty
    // static text is the empty text already.
    if (text.GetMode() != YShortString::kStatic || !text.IsEmpty()) text = YShortString();
}

void YVariant::SetInt64(int64_t number) noexcept {
    Clear();
    type = kInt64;
    value.int64 = number;
}

void YVariant::SetInt(int32_t number) noexcept {
    Clear();
    type = kInt32;
    value.int32 = number;
}

void YVariant::SetInt16(int16_t number) noexcept {
    Clear();
    type = kInt16;
    value.int16 = number;
}

void YVariant::SetInt8(int8_t number) noexcept {
    Clear();
    type = kInt8;
    value.int8 = number;
}

void YVariant::SetFloat(float number) noexcept {
    Clear();
    type = kFloat;
    value.real32 = number;
}

void YVariant::SetDouble(double number) noexcept {
    Clear();
    type = kDouble;
    value.real64 = number;
}

void YVariant::SetText(const YString& newText) {
    if (type == kText) {
        text.Append(YShortString(newText));
        return;
    }
    YShortString copy(newText);
    Clear();
    text = std::move(copy);
}

void YVariant::SetText(std::u16string_view newText) {
    if (type != kText) {
        SetText(YString(newText));
        return;
    }
    const int32_t old = text.Length();
    if (newText.empty()) return;
    if (old == 0 && text.GetMode() == YShortString::kStatic &&
        newText.size() < size_t(YShortString::kCapacity)) {
        // A short text made in place: the empty text it replaces holds
        // nothing to release, and one held inline takes no block and cannot fail.
        new (&text) YShortString(newText);
        return;
    }
    // Written straight into the text: no temporary copy to build and move.
    const int64_t total = int64_t(old) + int64_t(newText.size());
    if (total > YShortString::kMaxLength) YShortString::CheckLength(total);
    text.SetLength(int32_t(total));
    std::memcpy(text.Buffer() + old, newText.data(), newText.size() * sizeof(char16_t));
    text.CommitLength(int32_t(total));
}

void YVariant::TakeBlock(YBuffer* block, bool compressed) noexcept {
    Clear();
    type = kBytes;
    value.bytes[0] = compressed ? 1 : 0;
    buffer = block;
}

bool YVariant::GetBool() const noexcept {
    switch (type) {
    case kInt64:
        return value.int64 != 0;
    case kInt32:
        return value.int32 != 0;
    case kInt16:
        return value.int16 != 0;
    case kInt8:
        return value.int8 != 0;
    case kFloat:
        return std::fabs(double(value.real32)) >= 1e-10;
    case kDouble:
        return std::fabs(value.real64) >= 1e-10;
    case kText:
        return YVariantDetail::ReadInteger<uint8_t>(text) != 0;
    default:
        return false;
    }
}

uint16_t YVariant::GetWord() const noexcept {
    switch (type) {
    case kInt64:
        return uint16_t(value.int64);
    case kInt32:
        return uint16_t(value.int32);
    case kInt16:
        return uint16_t(value.int16);
    case kInt8:
        return uint16_t(value.int8);
    case kFloat:
        return uint16_t(YVariantDetail::RoundToInt32(value.real32));
    case kDouble:
        return uint16_t(YVariantDetail::RoundToInt32(value.real64));
    case kText:
        return uint16_t(YVariantDetail::ReadInteger<uint32_t>(text));
    default:
        return 0;
    }
}

int32_t YVariant::GetInt() const noexcept {
    switch (type) {
    case kInt64:
        return int32_t(value.int64);
    case kInt32:
        return value.int32;
    case kInt16:
        return value.int16;
    case kInt8:
        return value.int8;
    case kFloat:
        return YVariantDetail::RoundToInt32(value.real32);
    case kDouble:
        return YVariantDetail::RoundToInt32(value.real64);
    case kText:
        return int32_t(YVariantDetail::ReadInteger<uint32_t>(text));
    default:
        return 0;
    }
}

int64_t YVariant::GetInt64() const noexcept {
    switch (type) {
    case kInt64:
        return value.int64;
    case kInt32:
        return value.int32;
    case kInt16:
        return value.int16;
    case kInt8:
        return value.int8;
    case kFloat:
        return YVariantDetail::RoundToInt32(value.real32);
    case kDouble:
        return YVariantDetail::RoundToInt32(value.real64);
    case kText:
        return int64_t(YVariantDetail::ReadInteger<uint64_t>(text));
    default:
        return 0;
    }
}

float YVariant::GetFloat() const noexcept {
    switch (type) {
    case kInt64:
        return float(value.int64);
    case kInt32:
        return float(value.int32);
    case kInt16:
        return float(value.int16);
    case kInt8:
        return float(value.int8);
    case kFloat:
        return value.real32;
    case kDouble:
        return float(value.real64);
    case kText:
        return float(text.ToReal());
    default:
        return 0;
    }
}

double YVariant::GetDouble() const noexcept {
    switch (type) {
    case kInt64:
        return double(value.int64);
    case kInt32:
        return value.int32;
    case kInt16:
        return value.int16;
    case kInt8:
        return value.int8;
    case kFloat:
        return value.real32;
    case kDouble:
        return value.real64;
    case kText:
        return text.ToReal();
    default:
        return 0;
    }
}

YString YVariant::GetString() const {
    switch (type) {
    case kInt64:
    case kInt32:
    case kInt16:
    case kInt8:
        return YString::FromInteger(GetInt64(), 10);
    case kFloat:
        return YString::FromReal(value.real32, 6);
    case kDouble:
        return YString::FromReal(value.real64, 12);
    case kText:
        return YString(text);
    case kBytes:
        return BlockToText();
    default:
        return YString();
    }
}

bool YVariant::IsEmptyText() const noexcept {
    if (type == kText) return text.IsEmpty();
    if (type == kBytes) return !buffer || buffer->GetSize() == 0;
    return false;
}

int32_t YVariant::Compare(const YVariant& other) const {
    using YVariantDetail::CompareWithTolerance;
    if (type == other.type) {
        switch (type) {
        case kInt64:
            return value.int64 < other.value.int64 ? -1 : value.int64 > other.value.int64 ? 1 : 0;
        case kInt32:
            return int32_t(uint32_t(value.int32) - uint32_t(other.value.int32));
        case kInt16:
            return int32_t(value.int16) - int32_t(other.value.int16);
        case kInt8:
            return int32_t(value.int8) - int32_t(other.value.int8);
        case kFloat:
            return CompareWithTolerance(double(value.real32 - other.value.real32));
        case kDouble:
            return CompareWithTolerance(value.real64 - other.value.real64);
        case kText:
            return YVariantDetail::CompareTexts(text, other.text);
        case kBytes: {
            const int64_t size = buffer ? buffer->GetSize() : 0;
            const int64_t otherSize = other.buffer ? other.buffer->GetSize() : 0;
            if (size != otherSize) return size < otherSize ? -1 : 1;
            if (size == 0) return 0;
            const int result = std::memcmp(buffer->GetData(), other.buffer->GetData(), size_t(size));
            return result < 0 ? -1 : result > 0 ? 1 : 0;
        }
        default:
            return 0;
        }
    }
    if (type == kText || type == kBytes || other.type == kText || other.type == kBytes)
        return YVariantDetail::CompareTexts(GetString(), other.GetString());
    return CompareWithTolerance(GetDouble() - other.GetDouble());
}
