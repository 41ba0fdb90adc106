#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>

class YStringArray;

// Predicate for YString::Filter: true keeps the character.
class YCharPredicate {
public:
    virtual ~YCharPredicate() = default;
    virtual bool Test(char16_t c) const = 0;
};

// The start of a shared text's heap block, just before its units: the block
// size in bytes (a power of two) and the reference count.
struct YStringBlockHeader {
    int32_t size;
    int32_t references;
};

// Copy-on-write UTF-16 text, the one text type of the system. It refers to a
// static 8-bit (Latin-1) literal without copying (mode 0), holds a short text
// inline (mode 1), or shares a reference-counted heap block (mode 2).
// Capacity counts the inline terminator: YString 60, YShortString 24,
// YSmallString 4.
// Threads: copies of one text may live and change on different threads (the
// block count is atomic and every change copies a shared text first); one
// object is not safe for two threads when either changes it.
template <int Capacity> class YBasicString {
public:
    static constexpr int kCapacity = Capacity;
    // The longest text a string holds. Asking for more, or for a block the
    // heap refuses, throws YException, never std::bad_alloc.
    static constexpr int32_t kMaxLength = 536870907;
    static_assert(Capacity >= 4, "the inline buffer must hold a pointer");
    static_assert(Capacity % 4 == 0, "the inline buffer is copied in whole words");

    enum Mode : int32_t { kStatic = 0, kInline = 1, kShared = 2 };

    YBasicString() noexcept : length(0), mode(kStatic) { storage.ansi = EmptyText(); }

    // A string literal is referred to, not copied.
    template <std::size_t N>
    YBasicString(const char (&literal)[N]) noexcept : YBasicString(Static(literal)) {}

    YBasicString(const YBasicString& other) {
        // An inline text is copied here, without a call: a fixed head that
        // holds most names, then whole words up to the terminator (the tree
        // readers copy a few cached names into every node they make, and the
        // rest of the buffer stays untouched).
        if (other.mode == kInline) {
            length = other.length;
            mode = kInline;
            constexpr size_t kHead = sizeof storage.inlineText < 32 ? sizeof storage.inlineText : 32;
            char* target = reinterpret_cast<char*>(storage.inlineText);
            const char* source = reinterpret_cast<const char*>(other.storage.inlineText);
            std::memcpy(target, source, kHead);
            if constexpr (sizeof storage.inlineText > kHead) {
                const size_t units = size_t(other.length + 1) * sizeof(char16_t);
                const size_t used = units < sizeof storage.inlineText ? units : sizeof storage.inlineText;
                for (size_t at = kHead; at < used; at += 8) std::memcpy(target + at, source + at, 8);
            }
        } else {
            CopyFrom(other);
        }
    }
    template <int OtherCapacity> YBasicString(const YBasicString<OtherCapacity>& other) { CopyFrom(other); }
    YBasicString(YBasicString&& other) noexcept;
    explicit YBasicString(std::u16string_view text);
    ~YBasicString() { Release(); }

    YBasicString& operator=(const YBasicString& other) { return Assign(other); }
    template <int OtherCapacity> YBasicString& operator=(const YBasicString<OtherCapacity>& other) {
        return Assign(other);
    }
    YBasicString& operator=(YBasicString&& other) noexcept;

    // Refers to a static zero-terminated Latin-1 text that outlives the string.
    static YBasicString Static(const char* text) noexcept;
    static YBasicString Static(const char* text, int32_t textLength) noexcept;
    // Copies (widens) a zero-terminated Latin-1 text that need not outlive the string.
    static YBasicString ConstructAnsi(const char* text);
    // Decodes UTF-8 (invalid sequences become U+FFFD); for paths and messages from the platform.
    static YBasicString FromUtf8(std::string_view text);

    // Takes the new content before releasing the old, so self-assignment is safe.
    template <int OtherCapacity> YBasicString& Assign(const YBasicString<OtherCapacity>& other) {
        YBasicString copy(other);
        Swap(copy);
        return *this;
    }
    void Swap(YBasicString& other) noexcept;
    YBasicString& AssignStatic(const char* text) noexcept;
    YBasicString& AssignAnsi(const char* text);
    // Replaces the text by count Latin-1 bytes (zero bytes included),
    // widened; a private text that fits the inline buffer is written there
    // without a call (the binary readers' 8-bit text records).
    YBasicString& AssignLatin1(const char* bytes, int32_t count) {
        if (mode == kShared || count < 1 || count > Capacity - 1) return AssignLatin1General(bytes, count);
        for (int32_t i = 0; i < count; ++i) storage.inlineText[i] = char16_t(uint8_t(bytes[i]));
        storage.inlineText[count] = 0;
        length = count;
        mode = kInline;
        return *this;
    }

    int32_t Length() const noexcept { return length; }
    bool IsEmpty() const noexcept { return length == 0; }
    Mode GetMode() const noexcept { return Mode(mode); }
    // Unit at index (0 <= index < Length); a Latin-1 byte reads as its unit.
    char16_t operator[](int32_t index) const noexcept {
        return mode == kStatic ? char16_t(uint8_t(storage.ansi[index])) : Units()[index];
    }
    // Unit at index, or 0 at or past the end and before the start.
    char16_t At(int32_t index) const noexcept {
        return index < 0 || index >= length ? char16_t(0) : (*this)[index];
    }
    // The static text of a mode-0 string, else null.
    const char* StaticText() const noexcept { return mode == kStatic ? storage.ansi : nullptr; }
    // The UTF-16 units of a mode-1 or mode-2 string, else null.
    const char16_t* Units() const noexcept {
        return mode == kStatic ? nullptr : mode == kInline ? storage.inlineText : storage.shared;
    }
    // Zero-terminated UTF-16 text; widens a static text first.
    const char16_t* c_str();
    // Writable units after MakeUnique/SetLength; the caller keeps the terminator.
    char16_t* Buffer() noexcept { return mode == kInline ? storage.inlineText : storage.shared; }
    // Sets the length after writing into Buffer() and writes the terminator.
    void CommitLength(int32_t newLength) noexcept;

    // Block details, for tests and diagnostics: 0 unless mode 2.
    int32_t BlockSize() const noexcept;
    int32_t ReferenceCount() const noexcept;

    void MakeUnique();
    void SetLength(int32_t n);
    YBasicString& Append(const YBasicString& other) {
        // Most appends fit where the text is: copied here, in the caller, as
        // std::u16string does; the rest take AppendGeneral.
        const int32_t l = length, k = other.length;
        char16_t* units = other.mode != kStatic && &other != this ? UnitsWithRoomFor(l + k) : nullptr;
        if (!units) return AppendGeneral(other);
        std::memcpy(units + l, other.Units(), size_t(k) * sizeof(char16_t));
        units[l + k] = 0;
        length = l + k;
        return *this;
    }
    YBasicString& Append(char16_t c);
    YBasicString Mid(int32_t start, int32_t count) const;
    void Delete(int32_t index, int32_t count);
    void Replace(int32_t index, int32_t count, const YBasicString& text);

    static YBasicString FromInteger(int64_t value, int radix = 10, int minimumDigits = 0,
                                    char16_t fill = u' ');
    static YBasicString FromReal(double value, int decimals);
    double ToReal() const;

    // Text operations: comparison with accent and ASCII case folding,
    // case-insensitive search, in-place changes, splitting and shortening.
    int32_t CompareNoCase(int32_t index, const YBasicString& other, int32_t otherIndex, int32_t count) const;
    int32_t CompareIgnoreAccents(int32_t index, const YBasicString& other, int32_t otherIndex,
                                 int32_t count) const;
    int32_t FindNoCase(YBasicString needle, int32_t start) const;
    int32_t ReverseFindNoCase(YBasicString needle, int32_t from) const;
    void MakeLower();
    int32_t ReplaceChar(char16_t from, char16_t to);
    int32_t ReplaceCharWithText(char16_t character, const YBasicString& text);
    void Filter(const YCharPredicate& predicate);
    void TrimDigitsLeft();
    void TrimDigitsRight();
    void TrimLeft();
    void TrimRight();
    void FoldAccents();
    void Split(char16_t separator, YStringArray& array, const YBasicString& emptyValue) const;
    void SplitWords(YStringArray& array, const YBasicString& emptyValue) const;
    YBasicString CapitalizeWords(int32_t maximum) const;
    // Removes every character of code 32 or less.
    void RemoveWhitespace();
    // Removes the codes 1 to 8 and 11 to 31; tab, line feed and space stay.
    void RemoveControlCharacters();
    // Makes the text private UTF-16 with room for at least n characters; the text stays.
    void Reserve(int32_t n);
    // Throws the YException of a text longer than kMaxLength when length is;
    // for callers that compute a length before they ask for it.
    static void CheckLength(int64_t length);
    // Natural order of two whole texts (CompareTextNatural); the comparison for SortWith.
    static int32_t CompareNatural(const YBasicString& first, const YBasicString& second) noexcept;

    // Exact unit-by-unit equality (no folding); a Latin-1 literal equals its widened form.
    template <int OtherCapacity> bool operator==(const YBasicString<OtherCapacity>& other) const noexcept {
        return EqualUnits(other);
    }
    bool operator==(const char* text) const noexcept;
    bool operator==(std::u16string_view text) const noexcept;

    std::u16string ToU16() const;
    std::string ToUtf8() const;

private:
    template <int> friend class YBasicString;

    static const char* EmptyText() noexcept { return ""; }
    void Release() noexcept;
    template <int OtherCapacity> void CopyFrom(const YBasicString<OtherCapacity>& other) {
        CopyParts(other.length, other.mode, other.mode == kStatic ? other.storage.ansi : nullptr,
                  other.Units());
    }
    // The copy rule: a static text is referred to, a short text goes inline,
    // a shared block is shared, a long inline text gets a new block.
    void CopyParts(int32_t otherLength, int32_t otherMode, const char* ansi, const char16_t* units);
    template <int OtherCapacity> bool EqualUnits(const YBasicString<OtherCapacity>& other) const noexcept {
        return length == other.length &&
               SameUnits(StaticText(), Units(), other.StaticText(), other.Units(), length);
    }
    // Whether count units of two texts, each given as Latin-1 bytes or as
    // UTF-16 units (the other pointer null), are the same; memcmp where the
    // forms match.
    static bool SameUnits(const char* bytes, const char16_t* units, const char* otherBytes,
                          const char16_t* otherUnits, int32_t count) noexcept;
    // The writable units when the text is private and holds n units without
    // growing, else null.
    char16_t* UnitsWithRoomFor(int32_t n) noexcept {
        if (mode == kInline) return n <= Capacity - 1 ? storage.inlineText : nullptr;
        if (mode != kShared) return nullptr;
        YStringBlockHeader* header = reinterpret_cast<YStringBlockHeader*>(storage.shared) - 1;
        // A block holds n units exactly when it has 2 * n + 10 bytes (its
        // header and the terminator included).
        const bool room = std::atomic_ref<int32_t>(header->references).load(std::memory_order_acquire) < 2 &&
                          int64_t(header->size) >= 2 * int64_t(n) + 10;
        return room ? storage.shared : nullptr;
    }
    // The general append through SetLength: a literal, the text itself, or
    // a text that must grow or become private first.
    YBasicString& AppendGeneral(const YBasicString& other);
    YBasicString& AssignLatin1General(const char* bytes, int32_t count);
    // Makes a private text of count units (inline or a new block) and fills it.
    void InitUnits(const char16_t* units, int32_t count) { HoldPrivate(nullptr, units, count, count); }
    void InitLatin1(const char* bytes, int32_t count) { HoldPrivate(bytes, nullptr, count, count); }
    // Makes a private text with room for room units (inline when they fit,
    // else a new block) holding the first keep units of units, or of the
    // Latin-1 bytes when units is null; the source may be this text's own
    // storage. Length becomes keep once the room is there.
    void HoldPrivate(const char* bytes, const char16_t* units, int32_t keep, int32_t room);

    int32_t length;
    int32_t mode;
    union Storage {
        const char* ansi;
        char16_t* shared;
        char16_t inlineText[Capacity];
    } storage;
};

using YString = YBasicString<60>;
using YShortString = YBasicString<24>;
using YSmallString = YBasicString<4>;

extern template class YBasicString<60>;
extern template class YBasicString<24>;
extern template class YBasicString<4>;

// Base character of a letter with diacritics, or the character itself.
char16_t FoldAccent(char16_t c) noexcept;

// First, a dash separator and second ("Preset - Bass").
YString JoinWithDash(const YString& first, const YString& second);

// Writes a real as short text: 0 digits the nearest integer (ties to even),
// 1 to 9 fixed decimals, 10 to 99 significant digits; never locale-dependent.
void RealToText(YShortString& result, double value, int digits);

// Readable failure output in tests.
template <int Capacity> void PrintTo(const YBasicString<Capacity>& text, std::ostream* os);
