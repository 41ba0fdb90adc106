/*
 * Holds a value as one of eight kinds in a single tagged object, and converts or compares it on
 * demand. The type and form bytes decide which member of the payload union is alive, so code that
 * changes them must first release a byte block or destroy a live string. Number setters clear and
 * store in place; text setters replace any other kind but append to a text already held, moving
 * from inline bytes to a string when the result no longer fits. Getters leave the stored kind
 * alone: the integer getters narrow GetInt64, and Compare falls back to doubles or texts when
 * kinds differ.
 */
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
    // Ties go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
    return _mm_cvtsd_si32(_mm_set_sd(number));
}

// An optional '-', then the longest run of decimal digits, accumulated with
// wrap-around in the width of Unsigned; no digit gives 0.
template <typename Unsigned, int C> Unsigned ReadInteger(const YBasicString<C>& text) noexcept {
    // Only a leading '-' is taken as a sign; a '+' or a space in front is no digit, so the loop
    // stops at once and the result is 0.
    int32_t at = text.At(0) == u'-' ? 1 : 0;
    const bool negative = at == 1;
    Unsigned number = 0;
    for (; at < text.Length(); ++at) {
        const char16_t c = text[at];
        if (c < u'0' || c > u'9') break;
        // The cast drops the high bits at each digit. In 8 bits "300" runs through 3 and 30, then
        // 300 becomes 44.
        number = Unsigned(number * 10u + unsigned(c - u'0'));
    }
    return negative ? Unsigned(0u - number) : number;
}

// -1, 0 or 1 with reals within 1e-10 of each other equal.
int32_t CompareWithTolerance(double difference) noexcept {
    // A NaN difference fails both tests and so counts as equal, as does infinity minus infinity.
    if (difference < -1e-10) return -1;
    if (difference > 1e-10) return 1;
    return 0;
}

// The two length parameters let a lent or stored short string meet a full string without
// converting either; the result is reduced to -1, 0 or 1.
template <int A, int B>
int32_t CompareTexts(const YBasicString<A>& first, const YBasicString<B>& second) noexcept {
    const int32_t result = CompareTextIgnoreAccents(first, second);
    return result < 0 ? -1 : result > 0 ? 1 : 0;
}

} // namespace YVariantDetail

// Starting from the empty text gives Assign a valid value to clear. Since the delegated
// constructor has completed by then, the destructor runs if Assign throws.
YVariant::YVariant(const YVariant& other) : YVariant() {
    Assign(other);
}

YVariant& YVariant::Assign(const YVariant& other) {
    if (&other == this) return *this;
    // Copy what may fail first, so that a failure leaves this variant unchanged.
    if (other.type == kText && other.form == kUnitText) {
        YSmallString copy(other.units);
        Clear();
        // The string is a union member, so it has to be constructed in place. form changes only
        // after that, because Clear and the destructor destroy units on the strength of form.
        new (&units) YSmallString(std::move(copy));
        form = kUnitText;
        return *this;
    }
    // The block is duplicated while the old value is still held; if Resize throws, only the new
    // header goes back to the pool.
    YBuffer* copy = nullptr;
    if (other.type == kBytes && other.buffer) {
        copy = AllocateBuffer();
        try {
            copy->Resize(other.buffer->GetSize());
        } catch (...) {
            ReleaseBuffer(copy);
            throw;
        }
        // An empty block may have no data pointer, so memcpy is not called for it.
        if (copy->GetSize() > 0)
            std::memcpy(copy->GetData(), other.buffer->GetData(), size_t(copy->GetSize()));
    }
    // Nothing from here on can fail. The copy of all 32 payload bytes below serves numbers and
    // inline texts alike; unit strings were handled above and blocks get their own copy.
    Clear();
    type = other.type;
    compressed = other.compressed;
    form = other.form;
    latin1Length = other.latin1Length;
    if (type == kBytes)
        buffer = copy;
    else
        std::memcpy(latin1, other.latin1, sizeof latin1);
    return *this;
}

// Union members are not destroyed automatically, so the live one is picked by type and form, as in
// Clear.
YVariant::~YVariant() {
    if (type == kBytes)
        ReleaseBuffer(buffer);
    else if (type == kText && form == kUnitText)
        units.~YSmallString();
}

void YVariant::Clear() noexcept {
    if (type == kBytes)
        ReleaseBuffer(buffer);
    else if (type == kText && form == kUnitText)
        units.~YSmallString();
    SetEmptyText();
}

void YVariant::SetInt64(int64_t number) noexcept {
    Clear();
    type = kInt64;
    value.int64 = number;
}

void YVariant::SetInt(int32_t number) noexcept {
    Clear();
    type = kInt32;
    // Zeroing all eight bytes first leaves zeros beside the narrower number, the same payload
    // DeserializeIntoEmpty stores.
    value.int64 = 0;
    value.int32 = number;
}

void YVariant::SetInt16(int16_t number) noexcept {
    Clear();
    type = kInt16;
    value.int64 = 0;
    value.int16 = number;
}

void YVariant::SetInt8(int8_t number) noexcept {
    Clear();
    type = kInt8;
    value.int64 = 0;
    value.int8 = number;
}

void YVariant::SetFloat(float number) noexcept {
    Clear();
    type = kFloat;
    value.int64 = 0;
    value.real32 = number;
}

void YVariant::SetDouble(double number) noexcept {
    Clear();
    type = kDouble;
    value.real64 = number;
}

namespace YVariantDetail {

// Whether count UTF-16 units are all Latin-1 (up to 0xFF).
bool AllLatin1(const char16_t* text, int32_t count) noexcept {
    // A unit above 0xFF leaves a high bit set in the sum of bits: 0xE9 with 0x20AC gives 0x20ED,
    // so one test at the end is enough. No units give true.
    char16_t high = 0;
    for (int32_t i = 0; i < count; ++i) high |= text[i];
    return high <= 0xFF;
}

} // namespace YVariantDetail

void YVariant::StoreText(const char* bytes, const char16_t* text, int32_t count) {
    if (count <= kLatin1Capacity && bytes) {
        StoreLatin1(bytes, count);
        return;
    }
    if (count <= kLatin1Capacity && YVariantDetail::NarrowLatin1(text, count, latin1)) {
        latin1[count] = 0;
        SetLatin1Kind(uint8_t(count));
        return;
    }
    // The string is built in a local first. A count above 31 skipped both short paths without
    // touching the bytes, so if building it throws, the variant still holds the empty text.
    YSmallString made;
    if (bytes)
        made.AssignLatin1(bytes, count);
    else
        made = YSmallString(std::u16string_view(text, size_t(count)));
    new (&units) YSmallString(std::move(made));
    type = kText;
    form = kUnitText;
}

void YVariant::AppendText(const char* bytes, const char16_t* text, int32_t count) {
    if (count <= 0) return;
    // Added in 64 bits, so two large lengths cannot overflow before the limit is checked.
    const int64_t total = int64_t(form == kLatin1Text ? latin1Length : units.Length()) + int64_t(count);
    if (total > YSmallString::kMaxLength) YSmallString::CheckLength(total);
    if (form == kLatin1Text) {
        const int32_t old = latin1Length;
        // With 28 bytes held, 3 more still fit and 4 do not. A failed narrowing may already have
        // overwritten the terminator and the free bytes, which is harmless because the move below
        // reads just the first old bytes.
        if (old + count <= kLatin1Capacity &&
            (bytes || YVariantDetail::NarrowLatin1(text, count, latin1 + old))) {
            if (bytes) std::memcpy(latin1 + old, bytes, size_t(count));
            latin1[old + count] = 0;
            latin1Length = uint8_t(old + count);
            return;
        }
        // Grows out of the bytes: the text moves into a string first.
        YSmallString moved;
        moved.AssignLatin1(latin1, old);
        // The string is complete before it is constructed over latin1, since both occupy the same
        // storage.
        new (&units) YSmallString(std::move(moved));
        form = kUnitText;
    }
    const int32_t old = units.Length();
    units.SetLength(int32_t(total));
    char16_t* out = units.Buffer() + old;
    // The step through uint8_t keeps bytes above 0x7F from being sign-extended: 0xE9 must become
    // 0x00E9, not 0xFFE9.
    if (bytes)
        for (int32_t i = 0; i < count; ++i) out[i] = char16_t(uint8_t(bytes[i]));
    else
        std::memcpy(out, text, size_t(count) * sizeof(char16_t));
    units.CommitLength(int32_t(total));
}

void YVariant::SetText(const YString& newText) {
    // An empty inline text is not appended to but replaced below, which lets a long text be shared
    // instead of copied.
    if (type == kText && (form == kUnitText || latin1Length > 0)) {
        if (const char* bytes = newText.StaticText())
            AppendText(bytes, nullptr, newText.Length());
        else
            AppendText(nullptr, newText.Units(), newText.Length());
        return;
    }
    const int32_t count = newText.Length();
    const char* bytes = newText.StaticText();
    // Latin-1 is tested before Clear, so that this branch is taken only when the text fits inline
    // and StoreText needs no string that could fail.
    if (count <= kLatin1Capacity && (bytes || YVariantDetail::AllLatin1(newText.Units(), count))) {
        Clear();
        StoreText(bytes, bytes ? nullptr : newText.Units(), count);
        return;
    }
    // Shared as a string copy shares; made before the old value goes, so a
    // failure changes nothing.
    YSmallString copy(newText);
    Clear();
    new (&units) YSmallString(std::move(copy));
    form = kUnitText;
}

void YVariant::SetTextGeneral(std::u16string_view newText) {
    // Here an empty view still replaces the value, turning a number into the empty text; for a
    // variant that is already a text it changes nothing.
    if (type != kText) {
        SetText(YString(newText));
        return;
    }
    if (newText.empty()) return;
    // Checked in the width of size_t, before the casts to int32_t below could cut the size.
    if (newText.size() > size_t(YSmallString::kMaxLength)) YSmallString::CheckLength(int64_t(newText.size()));
    if (form == kLatin1Text && latin1Length == 0)
        StoreText(nullptr, newText.data(), int32_t(newText.size()));
    else
        AppendText(nullptr, newText.data(), int32_t(newText.size()));
}

void YVariant::SetLatin1General(const char* bytes, int32_t count) {
    if (type != kText) {
        YString text;
        text.AssignLatin1(bytes, count);
        SetText(text);
        return;
    }
    if (count <= 0) return;
    if (count > YSmallString::kMaxLength) YSmallString::CheckLength(count);
    if (form == kLatin1Text && latin1Length == 0)
        StoreText(bytes, nullptr, count);
    else
        AppendText(bytes, nullptr, count);
}

void YVariant::TakeText(YSmallString&& made) noexcept {
    const int32_t count = made.Length();
    // A short Latin-1 text goes back to the byte form even when made holds it as UTF-16 units, so
    // it is held just as SetText would hold it.
    if (count <= kLatin1Capacity) {
        if (const char* bytes = made.StaticText()) {
            StoreLatin1(bytes, count);
            return;
        }
        // The bytes are written over the empty text; a wide text overwrites them again.
        if (YVariantDetail::NarrowLatin1(made.Units(), count, latin1)) {
            latin1[count] = 0;
            SetLatin1Kind(uint8_t(count));
            return;
        }
    }
    new (&units) YSmallString(std::move(made));
    type = kText;
    form = kUnitText;
}

// Takes ownership of block without copying; Clear or the destructor returns it to the pool later.
// It must not be the block already held, because Clear releases that one before the pointer is
// stored.
void YVariant::TakeBlock(YBuffer* block, bool compressedBlock) noexcept {
    Clear();
    type = kBytes;
    compressed = compressedBlock ? 1 : 0;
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
        // Not the same question as GetInt: 0.4 is true here but rounds to 0 there. NaN fails the
        // test and reads as false.
        return std::fabs(double(value.real32)) >= 1e-10;
    case kDouble:
        return std::fabs(value.real64) >= 1e-10;
    case kText:
        // Digits decide, not words: "true" has none and reads as false, while "-1" wraps to 255
        // and reads as true.
        return WithText([](const auto& text) { return YVariantDetail::ReadInteger<uint8_t>(text); }) != 0;
    default:
        return false;
    }
}

// GetWord and GetInt are the low bits of GetInt64: each kind reads, rounds or
// wraps to the same low bits in every width.
uint16_t YVariant::GetWord() const noexcept {
    // Keeps the low 16 bits: -1 gives 65535 and 70000 gives 4464.
    return uint16_t(GetInt64());
}

int32_t YVariant::GetInt() const noexcept {
    return int32_t(GetInt64());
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
        // Reals keep the 32-bit range even in this 64-bit getter, so 3e9 reads as -2147483648.
        return YVariantDetail::RoundToInt32(value.real32);
    case kDouble:
        return YVariantDetail::RoundToInt32(value.real64);
    case kText:
        // Read unsigned so that overflow wraps in a defined way; the cast then restores the sign,
        // and "-5" comes back as -5.
        return int64_t(
            WithText([](const auto& text) { return YVariantDetail::ReadInteger<uint64_t>(text); }));
    default:
        return 0;
    }
}

// Through GetDouble but for the two kinds that double would change: a 64-bit
// integer could round twice, and a float NaN would lose its signalling bit.
float YVariant::GetFloat() const noexcept {
    if (type == kInt64) return float(value.int64);
    if (type == kFloat) return value.real32;
    return float(GetDouble());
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
        return WithText([](const auto& text) { return text.ToReal(); });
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
        if (form == kUnitText) return YString(units);
        if (latin1Length == 0) return YString();
        {
            // The bytes are copied rather than lent as WithText does, because the result may
            // outlive this variant.
            YString result;
            result.AssignLatin1(latin1, latin1Length);
            return result;
        }
    case kBytes:
        return BlockToText();
    default:
        return YString();
    }
}

bool YVariant::IsEmptyText() const noexcept {
    if (type == kText) return form == kLatin1Text ? latin1Length == 0 : units.IsEmpty();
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
            // The nested calls keep both texts lent at once, so inline bytes are compared without
            // building a string for either side.
            return WithText([&other](const auto& text) {
                return other.WithText(
                    [&text](const auto& otherText) { return YVariantDetail::CompareTexts(text, otherText); });
            });
        case kBytes: {
            // A missing block counts as size 0. Size decides before content, so 3 bytes order
            // before 4 whatever they hold, and the bytes are compared as stored, without inflating
            // a compressed block.
            const int64_t size = buffer ? buffer->GetSize() : 0;
            const int64_t otherSize = other.buffer ? other.buffer->GetSize() : 0;
            if (size != otherSize) return size < otherSize ? -1 : 1;
            // Returns before memcmp, since either buffer may be null here.
            if (size == 0) return 0;
            const int result = std::memcmp(buffer->GetData(), other.buffer->GetData(), size_t(size));
            return result < 0 ? -1 : result > 0 ? 1 : 0;
        }
        default:
            return 0;
        }
    }
    // A number meeting a text is formatted first, so the integer 5 is compared as "5". This may
    // allocate, which is why Compare is not noexcept.
    if (type == kText || type == kBytes || other.type == kText || other.type == kBytes)
        return YVariantDetail::CompareTexts(GetString(), other.GetString());
    // An integer 3 equals a double 3.0, but a float 0.1 orders after a double 0.1: widened, it is
    // about 1.5e-9 larger, which is beyond the tolerance.
    return CompareWithTolerance(GetDouble() - other.GetDouble());
}
// Four header bytes, four of padding and 32 of payload. Raising kLatin1Capacity or adding a larger
// union member breaks this.
static_assert(sizeof(YVariant) == 40, "a variant and its two links fill an attribute node of one cache line");
