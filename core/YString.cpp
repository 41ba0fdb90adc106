/*
 * Stores a text in one of three modes: borrowed Latin-1 bytes (kStatic), up to C - 1 UTF-16 units
 * inside the object (kInline), or a reference-counted heap block of units (kShared). Copies share
 * static bytes and long blocks, while short unit texts are copied inline. Before writing, a method
 * calls MakeUnique or SetLength to get private units, writes them, and then records the length and
 * the closing zero. Comparing, searching for a part and converting read either form directly,
 * without widening the text first.
 */
#include "core/YString.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <emmintrin.h>
#include <new>
#include <ostream>

#include "core/YException.h"

namespace {

// Heap block: size in bytes (a power of two), reference count, then the text.
using BlockHeader = YStringBlockHeader;
static_assert(sizeof(BlockHeader) == 8);

// 2 * n + 10 <= 2^30, so that every block size is a power of two that an int32_t holds.
constexpr int32_t kMaxBlockLength = YString::kMaxLength;
static_assert(2 * int64_t(kMaxBlockLength) + 10 <= int64_t(1) << 30);

// Static messages: building them allocates nothing, also when the heap has just refused.
[[noreturn]] void ThrowTooLong() {
    static_assert(kMaxBlockLength == 536870907, "the message names the limit");
    ThrowYException(YString::Static("A text cannot be longer than 536870907 characters."));
}

[[noreturn]] void ThrowNoMemory() {
    ThrowYException(YString::Static("There is not enough memory for the text."));
}

// Valid only for the text pointer of a heap block, which starts right after the 8-byte header;
// inline units have no header in front of them.
BlockHeader* HeaderOf(char16_t* text) noexcept {
    return reinterpret_cast<BlockHeader*>(reinterpret_cast<char*>(text) - sizeof(BlockHeader));
}

// The count is a plain integer in the block, which lets realloc move the header with the text; the
// atomic view is made for each access.
std::atomic_ref<int32_t> References(const BlockHeader* header) noexcept {
    return std::atomic_ref<int32_t>(const_cast<BlockHeader*>(header)->references);
}

int32_t BlockSizeFor(int32_t n) {
    if (n < 0 || n > kMaxBlockLength) ThrowTooLong();
    // The 10 bytes are the 8 of the header and 2 for the closing zero. A text of 60 units needs
    // 130 bytes and gets 256, which has room for 123 units; the longest text allowed needs exactly
    // 2^30.
    return int32_t(std::bit_ceil(uint32_t(2 * n + 10)));
}

// Returns unwritten units with a count of 1. The caller fills them and sets the closing zero.
char16_t* NewBlock(int32_t n) {
    const int32_t size = BlockSizeFor(n);
    auto* header = static_cast<BlockHeader*>(std::malloc(size_t(size)));
    if (!header) ThrowNoMemory();
    header->size = size;
    References(header).store(1);
    return reinterpret_cast<char16_t*>(header + 1);
}

void ReleaseBlock(char16_t* text) noexcept {
    BlockHeader* header = HeaderOf(text);
    // The release half publishes this holder's last use of the text, and the acquire half lets the
    // last holder see all of those uses before it frees the block.
    if (References(header).fetch_sub(1, std::memory_order_acq_rel) == 1) std::free(header);
}

void WidenInto(char16_t* destination, const char* bytes, int32_t count) noexcept {
    // 16 or 8 bytes a step, each paired with a zero byte, the last step
    // overlapping the one before it; the compiler's own vector loop checks
    // for overlap and ends in a unit loop, which costs more than it saves on
    // the texts of a few dozen units that are most common.
    const __m128i zero = _mm_setzero_si128();
    const auto widen16 = [&](int32_t at) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + at), _mm_unpacklo_epi8(chunk, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + at + 8), _mm_unpackhi_epi8(chunk, zero));
    };
    const auto widen8 = [&](int32_t at) {
        const __m128i chunk = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + at));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + at), _mm_unpacklo_epi8(chunk, zero));
    };
    if (count >= 16) {
        // For 20 bytes the loop widens 0 to 15 and the last step 4 to 19, so twelve units are
        // written twice with equal values. The strict comparison leaves the final 16 of an exact
        // multiple to the last step. Source and destination must not overlap.
        for (int32_t i = 0; i + 16 < count; i += 16) widen16(i);
        widen16(count - 16);
    } else if (count >= 8) {
        widen8(0);
        widen8(count - 8);
    } else {
        // The cast to uint8_t keeps bytes above 127 from being sign-extended where char is signed:
        // 0xE9 must become 0x00E9, not 0xFFE9.
        for (int32_t i = 0; i < count; ++i) destination[i] = char16_t(uint8_t(bytes[i]));
    }
}

// Units compared at once: a fixed-size inner loop without an early exit,
// which the compiler turns into vector instructions.
constexpr int32_t kBlockUnits = 16;

// Whether count Latin-1 bytes widen to the same count UTF-16 units.
bool SameWidened(const char* bytes, const char16_t* units, int32_t count) noexcept {
    int32_t i = 0;
    for (; i + kBlockUnits <= count; i += kBlockUnits) {
        uint32_t differ = 0;
        for (int32_t k = 0; k < kBlockUnits; ++k) differ |= uint32_t(uint8_t(bytes[i + k])) ^ units[i + k];
        if (differ != 0) return false;
    }
    for (; i < count; ++i)
        if (char16_t(uint8_t(bytes[i])) != units[i]) return false;
    return true;
}

// Copies count units of a text that is either Latin-1 bytes or UTF-16 units.
void CopyUnits(char16_t* destination, const char* bytes, const char16_t* units, int32_t count) noexcept {
    // An empty copy returns before either pointer is looked at, so both may be null then.
    if (count <= 0) return;
    if (units)
        std::memmove(destination, units, size_t(count) * sizeof(char16_t));
    else
        WidenInto(destination, bytes, count);
}

// Appends the units of UTF-8 text; invalid sequences become U+FFFD.
void DecodeUtf8(std::string_view text, std::u16string& units) {
    for (size_t i = 0; i < text.size();) {
        const uint8_t lead = uint8_t(text[i]);
        // The high bits of the lead byte give the number of continuation bytes: 110 one, 1110 two,
        // 11110 three. A stray continuation byte or a lead from 0xF8 up gives -1 and is invalid.
        int extra = lead < 0x80         ? 0
                    : (lead >> 5) == 6  ? 1
                    : (lead >> 4) == 14 ? 2
                    : (lead >> 3) == 30 ? 3
                                        : -1;
        uint32_t c = extra == 0 ? lead : extra == 1 ? lead & 0x1F : extra == 2 ? lead & 0x0F : lead & 0x07;
        // A sequence cut off by the end of the text is invalid, which also keeps the loop below
        // from reading past the end.
        bool valid = extra >= 0 && i + size_t(extra) < text.size();
        for (int k = 1; valid && k <= extra; ++k) {
            const uint8_t next = uint8_t(text[i + size_t(k)]);
            if ((next & 0xC0) != 0x80) valid = false;
            c = (c << 6) | (next & 0x3F);
        }
        static constexpr uint32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
        // Rejects overlong forms, values above the Unicode range and encoded surrogates: the bytes
        // C0 80 decode to 0, below the 0x80 that a two-byte form must reach. The test of valid
        // comes first because extra may be -1, which is no index into the table.
        if (valid && (c < kMinimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) valid = false;
        if (!valid) {
            units.push_back(u'\uFFFD');
            // Only the lead byte is skipped, so decoding resumes at the very next byte. E2 82 41
            // gives two replacement characters and then the letter A, which is not swallowed.
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            // Splits the value into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits 0x3D
            // give D83D and whose lower ten bits 0x200 give DE00.
            c -= 0x10000;
            units.push_back(char16_t(0xD800 + (c >> 10)));
            units.push_back(char16_t(0xDC00 + (c & 0x3FF)));
        } else {
            units.push_back(char16_t(c));
        }
        i += size_t(extra) + 1;
    }
}

} // namespace

template <int C> void YBasicString<C>::Release() noexcept {
    // Inline and static texts own nothing on the heap. The mode and pointer stay as they were, so
    // the caller must overwrite or end the object next.
    if (mode == kShared) ReleaseBlock(storage.shared);
}

template <int C>
YBasicString<C>::YBasicString(YBasicString&& other) noexcept : length(other.length), mode(other.mode) {
    // Member by member and only the used units: a source that was just built
    // is read the way it was written, which the processor forwards from its
    // pending stores instead of stalling on one wide copy of the whole object.
    if (mode == kInline)
        std::memcpy(storage.inlineText, other.storage.inlineText, size_t(length + 1) * sizeof(char16_t));
    else if (mode == kShared)
        storage.shared = other.storage.shared;
    else
        storage.ansi = other.storage.ansi;
    // The block changed hands without a change of its count, so the source must forget it. It
    // becomes a valid empty static text.
    other.length = 0;
    other.mode = kStatic;
    other.storage.ansi = EmptyText();
}

template <int C> YBasicString<C>& YBasicString<C>::operator=(YBasicString&& other) noexcept {
    if (this != &other) {
        Release();
        // The old block is already released, so nothing may fail from here on; the move
        // constructor is noexcept and allocates nothing.
        new (this) YBasicString(std::move(other));
    }
    return *this;
}

template <int C> void YBasicString<C>::Swap(YBasicString& other) noexcept {
    // Nothing points into the object itself, so the bytes can change places.
    alignas(YBasicString) unsigned char scratch[sizeof(YBasicString)];
    std::memcpy(scratch, static_cast<void*>(this), sizeof(YBasicString));
    std::memcpy(static_cast<void*>(this), static_cast<void*>(&other), sizeof(YBasicString));
    std::memcpy(static_cast<void*>(&other), scratch, sizeof(YBasicString));
}

template <int C> YBasicString<C>::YBasicString(std::u16string_view text) {
    // Checked at full width, before the size is narrowed to int32_t.
    if (text.size() > size_t(kMaxBlockLength)) ThrowTooLong();
    InitUnits(text.data(), int32_t(text.size()));
}

// Gives the object private units with room for room of them, filled with the first keep units of
// the source; keep must not exceed room. It does not release a block held before, which is the
// caller's task. NewBlock comes before any change of the object, so a failed allocation leaves the
// old text intact.
template <int C>
void YBasicString<C>::HoldPrivate(const char* bytes, const char16_t* units, int32_t keep, int32_t room) {
    if (room <= C - 1) {
        CopyUnits(storage.inlineText, bytes, units, keep);
        storage.inlineText[keep] = 0;
        mode = kInline;
    } else {
        char16_t* text = NewBlock(room);
        CopyUnits(text, bytes, units, keep);
        text[keep] = 0;
        mode = kShared;
        // Set only after the copy, because the source may be this object's own inline text, as
        // when SetLength outgrows it.
        storage.shared = text;
    }
    length = keep;
}

template <int C>
void YBasicString<C>::CopyParts(int32_t otherLength, int32_t otherMode, const char* ansi,
                                const char16_t* units) {
    if (otherMode == kStatic) {
        length = otherLength;
        mode = kStatic;
        storage.ansi = ansi;
    } else if (otherLength <= C - 1) {
        InitUnits(units, otherLength);
    } else if (otherMode == kShared) {
        auto* text = const_cast<char16_t*>(units);
        // Relaxed order is enough, since the source's own reference keeps the block alive while
        // this one is added.
        References(HeaderOf(text)).fetch_add(1, std::memory_order_relaxed);
        length = otherLength;
        mode = kShared;
        storage.shared = text;
    } else {
        // Reached only by an inline text too long for this capacity, so its source has more inline
        // room: 40 units from a capacity of 60 do not fit a capacity of 24.
        InitUnits(units, otherLength);
    }
}

template <int C> YBasicString<C> YBasicString<C>::Static(const char* text) noexcept {
    return Static(text, text ? int32_t(std::strlen(text)) : 0);
}

// Borrows the bytes without copying, so they must outlive the result and every copy that still
// refers to them. Null or a length below 1 gives an empty text.
template <int C> YBasicString<C> YBasicString<C>::Static(const char* text, int32_t textLength) noexcept {
    YBasicString result;
    if (text && textLength > 0) {
        result.length = textLength;
        result.storage.ansi = text;
    }
    return result;
}

// Copies the bytes, unlike Static, so the caller's buffer may change or go away afterwards. Each
// byte is one Latin-1 character.
template <int C> YBasicString<C> YBasicString<C>::ConstructAnsi(const char* text) {
    YBasicString result;
    if (text) {
        const size_t count = std::strlen(text);
        if (count > size_t(kMaxBlockLength)) ThrowTooLong();
        if (count > 0) result.InitLatin1(text, int32_t(count));
    }
    return result;
}

template <int C> YBasicString<C>& YBasicString<C>::AssignStatic(const char* text) noexcept {
    YBasicString copy = Static(text);
    Swap(copy);
    return *this;
}

template <int C> YBasicString<C>& YBasicString<C>::AssignLatin1General(const char* bytes, int32_t count) {
    if (count > kMaxBlockLength) ThrowTooLong();
    // The new text is complete before the swap, so an exception leaves the old one in place, and
    // the bytes may even come from this text itself.
    YBasicString copy;
    if (count > 0) copy.InitLatin1(bytes, count);
    Swap(copy);
    return *this;
}

template <int C> YBasicString<C>& YBasicString<C>::AssignAnsi(const char* text) {
    YBasicString copy = ConstructAnsi(text);
    Swap(copy);
    return *this;
}

template <int C> const char16_t* YBasicString<C>::c_str() {
    // Static text exists only as bytes, so it has to be widened into private units first; the call
    // may therefore allocate and throw.
    if (mode == kStatic) MakeUnique();
    return Units();
}

// Ends a write into Buffer(): the units must be private and have room for newLength of them and
// the closing zero, as SetLength provides.
template <int C> void YBasicString<C>::CommitLength(int32_t newLength) noexcept {
    length = newLength;
    Buffer()[newLength] = 0;
}

template <int C> int32_t YBasicString<C>::BlockSize() const noexcept {
    return mode == kShared ? HeaderOf(storage.shared)->size : 0;
}

template <int C> int32_t YBasicString<C>::ReferenceCount() const noexcept {
    return mode == kShared ? References(HeaderOf(storage.shared)).load() : 0;
}

template <int C> void YBasicString<C>::MakeUnique() {
    if (mode == kInline) return;
    if (mode == kShared) {
        char16_t* old = storage.shared;
        // A count of 1 is this handle's own, so no other handle reads the block and it can be
        // written in place.
        if (References(HeaderOf(old)).load(std::memory_order_acquire) < 2) return;
        // Copy before releasing, so another sharer's release cannot free the block mid-copy.
        InitUnits(old, length);
        ReleaseBlock(old);
        return;
    }
    const char* bytes = storage.ansi;
    InitLatin1(bytes, length);
}

// Makes the units private with room for n of them and the closing zero, but does not raise the
// length: new units have no value yet, so the caller writes them and then stores the length
// itself. An existing private block is never made smaller.
template <int C> void YBasicString<C>::SetLength(int32_t n) {
    if (n < 0) n = 0;
    const int32_t keep = std::min(n, length);
    if (mode == kInline) {
        if (n > C - 1) HoldPrivate(nullptr, storage.inlineText, keep, n);
        return;
    }
    if (mode == kStatic) {
        HoldPrivate(storage.ansi, nullptr, keep, n);
        return;
    }
    char16_t* old = storage.shared;
    BlockHeader* header = HeaderOf(old);
    if (References(header).load(std::memory_order_acquire) < 2) {
        // Sizes are powers of two, so appending unit by unit rarely reallocates: a 256-byte block
        // serves up to 123 units, and the 124th asks for 512.
        const int32_t wanted = BlockSizeFor(n);
        if (header->size < wanted) {
            // If realloc fails, the old block is still valid and still held by storage.shared, so
            // the text survives the exception.
            auto* grown = static_cast<BlockHeader*>(std::realloc(header, size_t(wanted)));
            if (!grown) ThrowNoMemory();
            grown->size = wanted;
            storage.shared = reinterpret_cast<char16_t*>(grown + 1);
        }
        return;
    }
    HoldPrivate(nullptr, old, keep, n);
    ReleaseBlock(old);
}

template <int C> YBasicString<C>& YBasicString<C>::AppendGeneral(const YBasicString& other) {
    if (other.length == 0) return *this;
    if (&other == this) {
        // SetLength may move or replace the very storage being appended. The copy keeps the source
        // readable, for a shared block by holding a second reference.
        const YBasicString copy(other);
        return Append(copy);
    }
    const int32_t l = length, k = other.length;
    // The sum is taken in 64 bits, since two lengths within the limit can together exceed an
    // int32_t.
    if (int64_t(l) + k > kMaxBlockLength) ThrowTooLong();
    SetLength(l + k);
    CopyUnits(Buffer() + l, other.StaticText(), other.Units(), k);
    CommitLength(l + k);
    return *this;
}

template <int C> YBasicString<C>& YBasicString<C>::Append(char16_t c) {
    const int32_t l = length;
    // The short path writes in place when the buffer can take one more unit; null sends the call
    // through SetLength, which makes the text private, grows it or throws at the limit.
    char16_t* units = UnitsWithRoomFor(l + 1);
    if (!units) {
        SetLength(l + 1);
        units = Buffer();
    }
    units[l] = c;
    units[l + 1] = 0;
    length = l + 1;
    return *this;
}

template <int C> YBasicString<C> YBasicString<C>::Mid(int32_t start, int32_t count) const {
    // A negative start counts as 0 without shortening count, and count is cut at the end of the
    // text: Mid(3, 100) of five units gives the last two. A start at or past the end gives an
    // empty text.
    if (start < 1) start = 0;
    count = int32_t(std::min<int64_t>(count, int64_t(length) - start));
    if (count < 1) return YBasicString();
    // The whole text is returned as an ordinary copy, which shares a static text or a long block
    // instead of copying units.
    if (start == 0 && count == length) return *this;
    YBasicString result;
    if (mode == kStatic)
        result.InitLatin1(storage.ansi + start, count);
    else
        result.InitUnits(Units() + start, count);
    return result;
}

template <int C> void YBasicString<C>::Delete(int32_t index, int32_t count) {
    // A negative index deletes nothing, whereas Mid and Replace take it as 0.
    if (index < 0) return;
    count = int32_t(std::min<int64_t>(count, int64_t(length) - index));
    if (count < 1) return;
    MakeUnique();
    char16_t* units = Buffer();
    // The extra unit carries the closing zero along. Deleting 2 units at index 1 of "abcdef" moves
    // four units, "def" and the zero, and leaves "adef".
    std::memmove(units + index, units + index + count, size_t(length - index - count + 1) * sizeof(char16_t));
    length -= count;
}

template <int C> void YBasicString<C>::Replace(int32_t index, int32_t count, const YBasicString& text) {
    if (&text == this) {
        const YBasicString copy(text);
        Replace(index, count, copy);
        return;
    }
    if (index < 0) index = 0;
    Delete(index, count);
    const int32_t l = length, k = text.length;
    if (int64_t(l) + k > kMaxBlockLength) ThrowTooLong();
    SetLength(l + k);
    if (mode == kStatic) MakeUnique(); // an empty insertion into a literal still ends private
    // An index past the end appends.
    const int32_t at = std::min(index, l);
    char16_t* units = Buffer();
    // Opens a gap of k units and moves the tail with its closing zero. Replacing 2 units at index
    // 1 of "abcd" by "xyz" first leaves "ad", then moves "d" from 1 to 4 and fills 1 to 3, giving
    // "axyzd".
    std::memmove(units + at + k, units + at, size_t(l - at + 1) * sizeof(char16_t));
    CopyUnits(units + at, text.StaticText(), text.Units(), k);
    length = l + k;
}

template <int C>
YBasicString<C> YBasicString<C>::FromInteger(int64_t value, int radix, int minimumDigits, char16_t fill) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    if (radix < 2 || radix > 16) radix = 10;
    minimumDigits = std::clamp(minimumDigits, 0, 62);
    // 64 binary digits of the most negative value, padding and the sign fit.
    char16_t work[72];
    int position = 72;
    // Negating in unsigned arithmetic also works for the most negative value, whose magnitude no
    // int64_t can hold.
    uint64_t magnitude = value < 0 ? 0 - uint64_t(value) : uint64_t(value);
    // Digits are written from the end of the buffer backwards. The test comes last so that 0 still
    // gives one digit.
    do {
        work[--position] = char16_t(kDigits[magnitude % unsigned(radix)]);
        magnitude /= unsigned(radix);
    } while (magnitude != 0);
    while (72 - position < minimumDigits) work[--position] = fill;
    // The sign goes in front of the padding and does not count as a digit: -5 with three digits
    // and a fill of 0 gives "-005".
    if (value < 0) work[--position] = u'-';
    YBasicString result;
    result.InitUnits(work + position, 72 - position);
    return result;
}

namespace {

// The nearest integer, ties to even, whatever the thread's rounding mode.
double RoundHalfEven(double value) {
    // Because floor rounds down, the fraction is never negative, for negative values too: 2.5
    // gives 2, 3.5 gives 4, and -2.5 has the floor -3, which is odd, and so gives -2.
    const double lower = std::floor(value);
    const double fraction = value - lower;
    if (fraction > 0.5) return lower + 1;
    if (fraction < 0.5) return lower;
    return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

int FormatReal(char* buffer, int capacity, double value, int decimals) {
    std::to_chars_result r{};
    if (decimals <= 0) {
        const double rounded = RoundHalfEven(value);
        // The limit lies just under 2^63, so the conversion to int64_t is always defined. Going
        // through an integer also prints a result of minus zero as "0". Larger values, infinities
        // and NaN take the other branch.
        if (std::isfinite(rounded) && std::fabs(rounded) < 9.2e18) {
            r = std::to_chars(buffer, buffer + capacity, int64_t(rounded));
        } else {
            r = std::to_chars(buffer, buffer + capacity, rounded, std::chars_format::fixed, 0);
        }
    } else if (decimals <= 9) {
        // Tiny values are printed as plain zero, without a sign; even with nine decimals 0.0000005
        // gives 0.000000000.
        if (std::fabs(value) < 0.000001) value = 0;
        r = std::to_chars(buffer, buffer + capacity, value, std::chars_format::fixed, decimals);
    } else {
        // From 10 up, decimals counts significant digits instead of decimal places, and an
        // exponent may appear: pi with 10 gives 3.141592654.
        r = std::to_chars(buffer, buffer + capacity, value, std::chars_format::general,
                          std::min(decimals, 99));
    }
    // A failed conversion returns 0 characters, which FromReal turns into an empty text.
    return r.ec == std::errc() ? int(r.ptr - buffer) : 0;
}

} // namespace

template <int C> YBasicString<C> YBasicString<C>::FromReal(double value, int decimals) {
    // Fixed notation of the largest doubles needs about 310 digits plus decimals.
    char buffer[420];
    const int count = FormatReal(buffer, int(sizeof buffer), value, decimals);
    YBasicString result;
    result.InitLatin1(buffer, count);
    return result;
}

template <int C> double YBasicString<C>::ToReal() const {
    std::string text;
    text.reserve(size_t(length));
    for (int32_t i = 0; i < length; ++i) {
        const char16_t c = (*this)[i];
        if (c == 0 || c > 127) break;
        // A comma is read as the decimal point, so "1,5" gives 1.5. The text ends for this purpose
        // at the first zero or non-ASCII unit.
        text.push_back(c == u',' ? '.' : char(c));
    }
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) ++at;
    bool negative = false;
    // The sign is taken here because from_chars does not accept a leading plus. Text after the
    // number is ignored, so "-12 dB" gives -12.
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    // Only decimal reals count; from_chars would also take "inf", "nan" and hex forms.
    if (at >= text.size() || !(std::isdigit(uint8_t(text[at])) || text[at] == '.')) return 0;
    double value = 0;
    const auto r =
        std::from_chars(text.data() + at, text.data() + text.size(), value, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument) return 0;
    // Out of range: from_chars leaves the value alone; give what strtod gives,
    // 0 for a negative exponent (the sign was taken above), else infinity.
    if (r.ec == std::errc::result_out_of_range) {
        const bool tiny = std::memchr(text.data() + at, '-', size_t(r.ptr - text.data()) - at) != nullptr;
        value = tiny ? 0.0 : HUGE_VAL;
    }
    return negative ? -value : value;
}

template <int C>
bool YBasicString<C>::SameUnits(const char* bytes, const char16_t* units, const char* otherBytes,
                                const char16_t* otherUnits, int32_t count) noexcept {
    if (count <= 0) return true;
    // Both texts must have count characters, which the callers check first. Equal forms compare as
    // raw memory; a mixed pair compares each byte, widened, with the unit at the same place.
    if (units && otherUnits) return std::memcmp(units, otherUnits, size_t(count) * sizeof(char16_t)) == 0;
    if (bytes && otherBytes) return std::memcmp(bytes, otherBytes, size_t(count)) == 0;
    return units ? SameWidened(otherBytes, units, count) : SameWidened(bytes, otherUnits, count);
}

template <int C> bool YBasicString<C>::operator==(const char* text) const noexcept {
    // Null compares as an empty text. The bytes are taken as Latin-1, one character each, not as
    // UTF-8.
    const size_t count = text ? std::strlen(text) : 0;
    if (count != size_t(length)) return false;
    return SameUnits(StaticText(), Units(), text, nullptr, length);
}

template <int C> bool YBasicString<C>::operator==(std::u16string_view text) const noexcept {
    if (text.size() != size_t(length)) return false;
    return SameUnits(StaticText(), Units(), nullptr, text.data(), length);
}

template <int C> std::u16string YBasicString<C>::ToU16() const {
    std::u16string result(size_t(length), u'\0');
    CopyUnits(result.data(), StaticText(), Units(), length);
    return result;
}

template <int C> std::string YBasicString<C>::ToUtf8() const {
    std::string out;
    // A lower bound, as each unit gives at least one byte; the string grows by itself for the
    // rest.
    out.reserve(size_t(length));
    for (int32_t i = 0; i < length; ++i) {
        uint32_t c = (*this)[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length) {
            const uint32_t low = (*this)[i + 1];
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600, written below as F0 9F 98 80. The extra step of i skips the low half.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD; // lone surrogate
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            // Three bytes carry 4, 6 and 6 bits: U+20AC becomes E2 82 AC.
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// Takes 64 bits so that a caller can add up lengths and test the sum before narrowing it.
template <int C> void YBasicString<C>::CheckLength(int64_t length) {
    if (length > kMaxBlockLength) ThrowTooLong();
}

template <int C> YBasicString<C> YBasicString<C>::FromUtf8(std::string_view text) {
    // Every three bytes give at least one unit.
    if (text.size() / 3 > size_t(kMaxBlockLength)) ThrowTooLong();
    std::u16string units;
    try {
        // A UTF-8 byte never gives more than one unit, so the byte count is room enough and
        // decoding need not reallocate. The exact length is checked when the result is built from
        // the units.
        units.reserve(std::min(text.size(), size_t(kMaxBlockLength)));
        DecodeUtf8(text, units);
    } catch (const std::bad_alloc&) {
        // Callers thus see the same exception for lack of memory here as from a failed block
        // allocation.
        ThrowNoMemory();
    }
    return YBasicString(std::u16string_view(units));
}

template <int C> void PrintTo(const YBasicString<C>& text, std::ostream* os) {
    *os << '"' << text.ToUtf8() << '"';
}

void RealToText(YShortString& result, double value, int digits) {
    result = YShortString::FromReal(value, digits);
}

// The member templates are defined in this source file, so they exist for these capacities alone;
// another capacity needs its own lines here. Each holds one unit less inline than its number, the
// last place being for the closing zero.
template class YBasicString<60>;
template class YBasicString<24>;
template class YBasicString<4>;
template void PrintTo(const YBasicString<60>&, std::ostream*);
template void PrintTo(const YBasicString<24>&, std::ostream*);
template void PrintTo(const YBasicString<4>&, std::ostream*);
