/*
 * Implements searching, trimming, splitting and joining for strings whose characters are held
 * either as Latin-1 bytes or as UTF-16 units. Searches and joins ask StaticText() first, so they
 * can read either form without converting it. In-place edits go in a fixed order: MakeUnique()
 * first, then writes through Buffer(), then CommitLength() if the length changed. The members are
 * mostly thin and pass a character test to a shared helper, while comparisons go on to the text
 * comparison functions. CapitalizeWords combines the splitting and joining halves, and the macro
 * at the end instantiates the templates.
 */
#include "core/YArray.h"
#include "core/YString.h"
#include "core/YTextCompare.h"

#include <algorithm>
#include <cstring>
#include <string_view>

// The text operations of YString: folding comparisons, ASCII-case search,
// in-place changes, splitting, joining and shortening of names.
namespace YStringOperationsDetail {

inline char16_t Unit(char c) noexcept {
    // The step through uint8_t stops sign extension where char is signed: byte 0xE9 becomes
    // 0x00E9, not 0xFFE9.
    return char16_t(uint8_t(c));
}
inline char16_t Unit(char16_t c) noexcept {
    return c;
}
inline char16_t LowerAscii(char16_t c) noexcept {
    // 'A' (65) becomes 'a' (97). Letters outside ASCII come back unchanged, so searches built on
    // this treat an accented capital and its small letter as different.
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}
inline bool IsSpaceOrControl(char16_t c) noexcept {
    // Covers code 0 up to the space, so tabs and line breaks count too; a no-break space (0xA0)
    // does not.
    return c <= 32;
}
inline bool IsSpaceControlOrDigit(char16_t c) noexcept {
    return c <= 32 || (c >= u'0' && c <= u'9');
}
inline bool IsControlCharacter(char16_t c) noexcept {
    // Tab (9) and line feed (10) are left out and so survive RemoveControlCharacters, whereas
    // carriage return (13) falls in the second range.
    return (c >= 1 && c <= 8) || (c >= 11 && c <= 31);
}

// Calls f with the character data of text (Latin-1 bytes or UTF-16 units).
template <int C, typename F> auto WithUnits(const YBasicString<C>& text, F&& f) {
    // f is instantiated for both pointer types and must return the same type from each, as the
    // auto result is deduced from both returns.
    if (const char* bytes = text.StaticText()) return f(bytes);
    return f(text.Units());
}

// Whether the lowered pattern matches text at position, 'A' to 'Z' lowered in the text.
template <typename T>
bool MatchesLowered(const T* text, int32_t position, const char16_t* pattern,
                    int32_t patternLength) noexcept {
    // There is no bounds check here: the caller keeps position + patternLength within the text. An
    // empty pattern matches at once.
    for (int32_t j = 0; j < patternLength; ++j)
        if (LowerAscii(Unit(text[position + j])) != pattern[j]) return false;
    return true;
}

// Keeps the characters that keep accepts, in order, in a private text.
template <int C, typename Keep> void KeepCharacters(YBasicString<C>& text, Keep&& keep) {
    // Buffer() is written below, so the text must first stop sharing its characters with other
    // strings.
    text.MakeUnique();
    char16_t* units = text.Buffer();
    const int32_t length = text.Length();
    int32_t kept = 0;
    // Compacts in place in one pass. kept never passes i, so a write cannot destroy a unit that is
    // still to be read.
    for (int32_t i = 0; i < length; ++i)
        if (keep(units[i])) units[kept++] = units[i];
    text.CommitLength(kept);
}

// Removes the leading characters that drop accepts from a private text.
template <int C, typename Drop> void TrimFront(YBasicString<C>& text, Drop&& drop) {
    text.MakeUnique();
    char16_t* units = text.Buffer();
    const int32_t length = text.Length();
    int32_t first = 0;
    while (first < length && drop(units[first])) ++first;
    // With nothing to drop, the move and the new length are skipped. If everything is dropped,
    // first equals length, zero bytes move and the text becomes empty.
    if (first == 0) return;
    // The source and target ranges overlap, which memmove allows and memcpy does not.
    std::memmove(units, units + first, size_t(length - first) * sizeof(char16_t));
    text.CommitLength(length - first);
}

// Removes the trailing characters that drop accepts from a private text.
template <int C, typename Drop> void TrimBack(YBasicString<C>& text, Drop&& drop) {
    text.MakeUnique();
    const char16_t* units = text.Buffer();
    int32_t end = text.Length();
    while (end > 0 && drop(units[end - 1])) --end;
    // Only the length changes; the units that stay are already in place.
    if (end != text.Length()) text.CommitLength(end);
}

// Cuts text into fields at each separator: a non-empty field is added as it
// is, an empty one as emptyValue, and a last field that is empty not at all.
template <int C, typename IsSeparator>
void SplitFields(const YBasicString<C>& text, YStringArray& array, const YBasicString<C>& emptyValue,
                 IsSeparator&& isSeparator) {
    // Fields are appended to whatever array already holds. Cut at commas, "a,,b," adds "a",
    // emptyValue and "b"; "," alone adds one emptyValue, and an empty text adds nothing.
    const int32_t length = text.Length();
    int32_t position = 0;
    while (position < length) {
        while (isSeparator(text[position])) {
            array.Add(emptyValue);
            // Leaving here keeps the loop condition from reading text[length] when the text ends
            // in a separator.
            if (++position >= length) return;
        }
        int32_t next = position + 1;
        while (next < length && !isSeparator(text[next])) ++next;
        array.Add(text.Mid(position, next - position));
        // Steps over the separator that ended the field, so that it does not count as an empty
        // field of its own.
        position = next + 1;
    }
}

// At most count units of first from index against second from otherIndex,
// by the rule. A position outside a text compares from its nearer end
// instead of reading outside it.
template <YTextCompareRule Rule, int C>
int32_t CompareRanges(const YBasicString<C>& first, int32_t index, const YBasicString<C>& second,
                      int32_t otherIndex, int32_t count) noexcept {
    // A comparison of no characters is equal, whatever the positions are.
    if (count <= 0) return 0;
    const int32_t firstLength = first.Length(), secondLength = second.Length();
    // After clamping, the pointer offsets and remaining lengths below cannot be negative. An index
    // past the end leaves zero units, so that side compares as an empty text.
    index = std::clamp(index, int32_t(0), firstLength);
    otherIndex = std::clamp(otherIndex, int32_t(0), secondLength);
    return CompareStringUnits(first, second, [&](auto a, auto b) {
        return CompareTextKnownLengths<Rule>(a + index, firstLength - index, b + otherIndex,
                                             secondLength - otherIndex, count);
    });
}

} // namespace YStringOperationsDetail

template <int C>
int32_t YBasicString<C>::CompareNoCase(int32_t index, const YBasicString& other, int32_t otherIndex,
                                       int32_t count) const {
    return YStringOperationsDetail::CompareRanges<YTextCompareRule::kNoCase>(*this, index, other, otherIndex,
                                                                             count);
}

template <int C>
int32_t YBasicString<C>::CompareIgnoreAccents(int32_t index, const YBasicString& other, int32_t otherIndex,
                                              int32_t count) const {
    return YStringOperationsDetail::CompareRanges<YTextCompareRule::kIgnoreAccents>(*this, index, other,
                                                                                    otherIndex, count);
}

template <int C>
int32_t YBasicString<C>::CompareNatural(const YBasicString& first, const YBasicString& second) noexcept {
    return CompareTextNatural(first, second);
}

// An empty needle is found at start.
template <int C> int32_t YBasicString<C>::FindNoCase(YBasicString needle, int32_t start) const {
    if (start > length) return -1;
    if (start < 0) start = 0;
    // needle is passed by value, so lowering it leaves the caller's string alone. It has to happen
    // before Units() is taken, because MatchesLowered lowers only the text side.
    needle.MakeLower();
    // last is the final position where the whole needle still fits: for a 2-unit needle in 7 units
    // it is 5. It is negative when the needle is longer than the text, which the next test
    // catches.
    const int32_t n = needle.length, last = length - n;
    if (last < start) return -1;
    const char16_t* pattern = needle.Units();
    return YStringOperationsDetail::WithUnits(*this, [&](auto text) {
        for (int32_t i = start; i <= last; ++i)
            if (YStringOperationsDetail::MatchesLowered(text, i, pattern, n)) return i;
        return int32_t(-1);
    });
}

// An empty needle is found at min(from, length).
template <int C> int32_t YBasicString<C>::ReverseFindNoCase(YBasicString needle, int32_t from) const {
    needle.MakeLower();
    const int32_t n = needle.length;
    // from limits where a match begins, not where it ends. Searching "abcab" for "AB" from 4
    // starts at min(4, 3) = 3 and finds 3; from 2 it finds 0. A negative from or a needle longer
    // than the text gives -1.
    const int32_t start = std::min(from, length - n);
    if (start < 0) return -1;
    const char16_t* pattern = needle.Units();
    return YStringOperationsDetail::WithUnits(*this, [&](auto text) {
        for (int32_t i = start; i >= 0; --i)
            if (YStringOperationsDetail::MatchesLowered(text, i, pattern, n)) return i;
        return int32_t(-1);
    });
}

template <int C> void YBasicString<C>::MakeLower() {
    MakeUnique();
    char16_t* units = Buffer();
    for (int32_t i = 0; i < length; ++i) units[i] = YStringOperationsDetail::LowerAscii(units[i]);
}

template <int C> int32_t YBasicString<C>::ReplaceChar(char16_t from, char16_t to) {
    // An empty text returns before MakeUnique(). Any other text is made unique even if from does
    // not occur. Unlike ReplaceCharWithText, the match is exact in case.
    if (length == 0) return 0;
    MakeUnique();
    char16_t* units = Buffer();
    int32_t replaced = 0;
    for (int32_t i = 0; i < length; ++i) {
        if (units[i] == from) {
            units[i] = to;
            ++replaced;
        }
    }
    return replaced;
}

// The search ignores ASCII case, so a letter of either case is replaced.
template <int C> int32_t YBasicString<C>::ReplaceCharWithText(char16_t character, const YBasicString& text) {
    const YBasicString needle(std::u16string_view(&character, 1));
    const YBasicString insertion(text); // text may be this string
    int32_t position = 0, replaced = 0;
    for (;;) {
        const int32_t found = FindNoCase(needle, position);
        if (found < 0) return replaced;
        // With '-' replaced by "--", "a-b" becomes "a--b" and the search resumes at 3, on 'b'.
        // Resuming at found would meet the new dashes for ever. An empty insertion resumes at
        // found itself, where the next character now stands.
        Replace(found, 1, insertion);
        ++replaced;
        // Go on behind the insertion, which may itself hold the character.
        position = found + insertion.length;
    }
}

template <int C> void YBasicString<C>::Filter(const YCharPredicate& predicate) {
    // The predicate names the characters to keep, not those to remove.
    YStringOperationsDetail::KeepCharacters(*this, [&](char16_t c) { return predicate.Test(c); });
}

template <int C> void YBasicString<C>::TrimDigitsLeft() {
    // Spaces, control characters and digits go in any mixture until another character appears: "01
    // - Bass 2" becomes "- Bass 2".
    YStringOperationsDetail::TrimFront(*this, YStringOperationsDetail::IsSpaceControlOrDigit);
}

template <int C> void YBasicString<C>::TrimDigitsRight() {
    YStringOperationsDetail::TrimBack(*this, YStringOperationsDetail::IsSpaceControlOrDigit);
}

template <int C> void YBasicString<C>::TrimLeft() {
    YStringOperationsDetail::TrimFront(*this, YStringOperationsDetail::IsSpaceOrControl);
}

template <int C> void YBasicString<C>::TrimRight() {
    YStringOperationsDetail::TrimBack(*this, YStringOperationsDetail::IsSpaceOrControl);
}

template <int C> void YBasicString<C>::RemoveWhitespace() {
    YStringOperationsDetail::KeepCharacters(
        *this, [](char16_t c) { return !YStringOperationsDetail::IsSpaceOrControl(c); });
}

template <int C> void YBasicString<C>::RemoveControlCharacters() {
    YStringOperationsDetail::KeepCharacters(
        *this, [](char16_t c) { return !YStringOperationsDetail::IsControlCharacter(c); });
}

template <int C> void YBasicString<C>::FoldAccents() {
    MakeUnique();
    char16_t* units = Buffer();
    // Each unit is replaced by exactly one unit, so the length stays as it is and needs no
    // CommitLength().
    for (int32_t i = 0; i < length; ++i) units[i] = FoldAccent(units[i]);
}

template <int C> void YBasicString<C>::Reserve(int32_t n) {
    // The maximum keeps a small n from cutting off text that is already there.
    SetLength(std::max(n, length));
}

template <int C>
void YBasicString<C>::Split(char16_t separator, YStringArray& array, const YBasicString& emptyValue) const {
    YStringOperationsDetail::SplitFields(*this, array, emptyValue,
                                         [separator](char16_t c) { return c == separator; });
}

template <int C> void YBasicString<C>::SplitWords(YStringArray& array, const YBasicString& emptyValue) const {
    YStringOperationsDetail::SplitFields(*this, array, emptyValue, YStringOperationsDetail::IsSpaceOrControl);
}

// Shortens a parameter name for a host's display: capitalised words run
// together, then each word cut to the longest common length that fits, and
// at last initials only.
template <int C> YBasicString<C> YBasicString<C>::CapitalizeWords(int32_t maximum) const {
    // A name that already fits is returned untouched, with its spaces and without capitals.
    if (length <= maximum) return *this;
    YStringArray words;
    // Runs of spaces produce empty words. They add nothing to the total or to the joined result,
    // but they are why word[0] is guarded below.
    SplitWords(words, YBasicString());
    int64_t total = 0;
    int32_t longest = 0;
    for (YString& word : words) {
        if (word.Length() > 0 && word[0] >= u'a' && word[0] <= u'z') {
            word.MakeUnique();
            word.Buffer()[0] = char16_t(word[0] - 32);
        }
        total += word.Length();
        longest = std::max(longest, word.Length());
    }
    // From here on the spaces are gone. "filter cutoff frequency" has 23 units but only 21 as
    // joined words, so a maximum of 21 gives "FilterCutoffFrequency".
    if (total <= maximum) return YStringArray::JoinWords(words);
    int32_t n = longest;
    bool fits = false;
    // Tries cut lengths from longest - 1 down to 1, so the first that fits is the largest. For the
    // same name and a maximum of 12, n = 5 needs 15 units and n = 4 needs 12, giving
    // "FiltCutoFreq".
    while (n > 1) {
        --n;
        int64_t shortened = 0;
        for (const YString& word : words) shortened += std::min(n, word.Length());
        if (shortened <= maximum) {
            fits = true;
            break;
        }
    }
    if (fits) {
        // Relies on Delete stopping at the end of the word: the count reaches past it, and for
        // words shorter than n the start does too.
        for (YString& word : words) word.Delete(n, word.Length());
        return YStringArray::JoinWords(words);
    }
    // Reached when even one letter per word is too long, or when no word has more than one letter.
    // The initials are then cut to maximum, so a maximum of 2 gives "FC".
    for (YString& word : words) word.Delete(1, word.Length());
    return YStringArray::JoinWords(words).Mid(0, maximum);
}

YString YStringArray::JoinWords(const YStringArray& array) {
    // The sum is 64-bit so that many long elements cannot wrap it; it is capped before it is
    // narrowed for SetLength.
    int64_t total = 0;
    for (const YString& element : array) total += element.Length();
    YString result;
    if (total == 0) return result;
    // One allocation for the whole result; SetLength rejects lengths no block can hold.
    result.SetLength(int32_t(std::min<int64_t>(total, INT32_MAX)));
    char16_t* units = result.Buffer();
    int32_t offset = 0;
    for (const YString& element : array) {
        // Latin-1 elements are widened unit by unit, UTF-16 ones are copied as a block. An empty
        // element skips memcpy, so its pointer is not used.
        const int32_t n = element.Length();
        if (const char* bytes = element.StaticText())
            for (int32_t i = 0; i < n; ++i) units[offset + i] = YStringOperationsDetail::Unit(bytes[i]);
        else if (n > 0)
            std::memcpy(units + offset, element.Units(), size_t(n) * sizeof(char16_t));
        offset += n;
    }
    result.CommitLength(offset);
    return result;
}

YString JoinWithDash(const YString& first, const YString& second) {
    // An empty side returns the other one unchanged, with no dash added.
    if (first.IsEmpty()) return second;
    if (second.IsEmpty()) return first;
    // Built in one chunk of storage: the host table joins a name for every
    // row it lists, on each load.
    const int32_t n = first.Length();
    // A first part that already ends in "- " gets no second dash: "Bass - " and "Sub" give "Bass -
    // Sub", the same as "Bass" and "Sub" (4 + 3 + 3 = 10 units). "Bass -" without the final space
    // does not count as dashed. Testing n >= 2 first keeps the index n - 2 from being negative.
    const bool dashed = n >= 2 && first[n - 2] == u'-' && first[n - 1] == u' ';
    const int32_t separator = dashed ? 0 : 3;
    const int32_t total = n + separator + second.Length();
    YString result;
    result.Reserve(total);
    char16_t* units = result.Buffer();
    const auto copy = [](const YString& text, char16_t* target) {
        if (const char* bytes = text.StaticText())
            for (int32_t i = 0; i < text.Length(); ++i) target[i] = YStringOperationsDetail::Unit(bytes[i]);
        else
            std::memcpy(target, text.Units(), size_t(text.Length()) * sizeof(char16_t));
    };
    copy(first, units);
    if (!dashed) {
        units[n] = u' ';
        units[n + 1] = u'-';
        units[n + 2] = u' ';
    }
    // With separator 0 the second text follows directly after the first; otherwise it lands behind
    // the three units just written.
    copy(second, units + n + separator);
    result.CommitLength(total);
    return result;
}

// The template bodies are in a source file, so other source files can link only to the
// instantiations listed here. A new template member defined above needs a line in this list, with
// exactly the same signature.
#define YSTRING_TEXT_OPERATIONS(C)                                                                           \
    template int32_t YBasicString<C>::CompareNoCase(int32_t, const YBasicString<C>&, int32_t, int32_t)       \
        const;                                                                                               \
    template int32_t YBasicString<C>::CompareIgnoreAccents(int32_t, const YBasicString<C>&, int32_t,         \
                                                           int32_t) const;                                   \
    template int32_t YBasicString<C>::CompareNatural(const YBasicString<C>&,                                 \
                                                     const YBasicString<C>&) noexcept;                       \
    template int32_t YBasicString<C>::FindNoCase(YBasicString<C>, int32_t) const;                            \
    template int32_t YBasicString<C>::ReverseFindNoCase(YBasicString<C>, int32_t) const;                     \
    template void YBasicString<C>::MakeLower();                                                              \
    template int32_t YBasicString<C>::ReplaceChar(char16_t, char16_t);                                       \
    template int32_t YBasicString<C>::ReplaceCharWithText(char16_t, const YBasicString<C>&);                 \
    template void YBasicString<C>::Filter(const YCharPredicate&);                                            \
    template void YBasicString<C>::TrimDigitsLeft();                                                         \
    template void YBasicString<C>::TrimDigitsRight();                                                        \
    template void YBasicString<C>::TrimLeft();                                                               \
    template void YBasicString<C>::TrimRight();                                                              \
    template void YBasicString<C>::RemoveWhitespace();                                                       \
    template void YBasicString<C>::RemoveControlCharacters();                                                \
    template void YBasicString<C>::FoldAccents();                                                            \
    template void YBasicString<C>::Reserve(int32_t);                                                         \
    template void YBasicString<C>::Split(char16_t, YStringArray&, const YBasicString<C>&) const;             \
    template void YBasicString<C>::SplitWords(YStringArray&, const YBasicString<C>&) const;                  \
    template YBasicString<C> YBasicString<C>::CapitalizeWords(int32_t) const;

// These lines must stay below the definitions they instantiate. Using the operations with another
// value of C elsewhere needs another line here, or linking fails.
YSTRING_TEXT_OPERATIONS(60)
YSTRING_TEXT_OPERATIONS(24)
YSTRING_TEXT_OPERATIONS(4)

#undef YSTRING_TEXT_OPERATIONS
