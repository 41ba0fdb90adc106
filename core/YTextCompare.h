#pragma once
#include "core/YString.h"
#include <cstdint>

// Text comparisons of names and listings. Each works on zero-terminated texts
// in both storage forms of YString: 8-bit (Latin-1 bytes, read as the codes
// 0 to 255) and UTF-16, in all four pairings. Results are negative, 0 or
// positive; count limits the number of positions compared.
// Threads: any; the functions keep no state.

// Count for comparing whole texts.
constexpr int32_t kCompareWholeText = 2147483647;

// Names of every kind: accents folded (FoldAccent), then 'A' to 'Z' lowered.
// Returns the difference of the first unequal pair of folded codes, or 0 when
// the first text ends or count positions are equal.
int32_t CompareTextNoCase(const char* first, const char* second, int32_t count) noexcept;
int32_t CompareTextNoCase(const char* first, const char16_t* second, int32_t count) noexcept;
int32_t CompareTextNoCase(const char16_t* first, const char* second, int32_t count) noexcept;
int32_t CompareTextNoCase(const char16_t* first, const char16_t* second, int32_t count) noexcept;

// The same with accents folded but case kept.
int32_t CompareTextIgnoreAccents(const char* first, const char* second, int32_t count) noexcept;
int32_t CompareTextIgnoreAccents(const char* first, const char16_t* second, int32_t count) noexcept;
int32_t CompareTextIgnoreAccents(const char16_t* first, const char* second, int32_t count) noexcept;
int32_t CompareTextIgnoreAccents(const char16_t* first, const char16_t* second, int32_t count) noexcept;

// Natural order of file and folder listings: runs of '0'-'9', '+' and '-' at
// the start, after a run or after a code of 32 or less compare by value (-1
// or 1 when they differ, however long they are); other characters compare as
// in CompareTextNoCase. In a run a leading '-' makes a non-zero number
// negative and a leading '+' counts nothing; further '+' or '-' characters
// split the run into numbers that compare in turn after their separators.
int32_t CompareTextNatural(const char* first, const char* second, int32_t count) noexcept;
int32_t CompareTextNatural(const char* first, const char16_t* second, int32_t count) noexcept;
int32_t CompareTextNatural(const char16_t* first, const char* second, int32_t count) noexcept;
int32_t CompareTextNatural(const char16_t* first, const char16_t* second, int32_t count) noexcept;

// The rule of a comparison whose texts' lengths are known. kFileNames is the
// order of the file browser's lists: natural order in which a run of digits
// inside a word compares by value too ("take2" before "take10", "a2" equal
// to "a02"), where kNatural compares digits after a letter as characters.
enum class YTextCompareRule { kNoCase, kIgnoreAccents, kNatural, kFileNames };

// The comparison of the rule over two texts of known length, each still
// zero-terminated at its length as every YString is: the same result as the
// zero-terminated forms above, but runs of equal units are passed over a
// block at a time instead of one folded unit after the other. A and B are
// char or char16_t.
template <YTextCompareRule Rule, typename A, typename B>
int32_t CompareTextKnownLengths(const A* first, int32_t firstLength, const B* second, int32_t secondLength,
                                int32_t count) noexcept;

// Calls compare with the character data of two strings, picking the pairing
// from their modes (a static text is 8-bit, the others UTF-16).
template <int A, int B, typename Compare>
int32_t CompareStringUnits(const YBasicString<A>& first, const YBasicString<B>& second,
                           Compare&& compare) noexcept {
    if (const char* firstText = first.StaticText()) {
        if (const char* secondText = second.StaticText()) return compare(firstText, secondText);
        return compare(firstText, second.Units());
    }
    if (const char* secondText = second.StaticText()) return compare(first.Units(), secondText);
    return compare(first.Units(), second.Units());
}

// The comparison of the rule over two whole strings (or count positions).
template <YTextCompareRule Rule, int A, int B>
int32_t CompareStrings(const YBasicString<A>& first, const YBasicString<B>& second, int32_t count) noexcept {
    return CompareStringUnits(first, second, [&](auto a, auto b) {
        return CompareTextKnownLengths<Rule>(a, first.Length(), b, second.Length(), count);
    });
}

template <int A, int B>
int32_t CompareTextNoCase(const YBasicString<A>& first, const YBasicString<B>& second,
                          int32_t count = kCompareWholeText) noexcept {
    return CompareStrings<YTextCompareRule::kNoCase>(first, second, count);
}

template <int A, int B>
int32_t CompareTextIgnoreAccents(const YBasicString<A>& first, const YBasicString<B>& second,
                                 int32_t count = kCompareWholeText) noexcept {
    return CompareStrings<YTextCompareRule::kIgnoreAccents>(first, second, count);
}

template <int A, int B>
int32_t CompareTextNatural(const YBasicString<A>& first, const YBasicString<B>& second,
                           int32_t count = kCompareWholeText) noexcept {
    return CompareStrings<YTextCompareRule::kNatural>(first, second, count);
}

template <int A, int B>
int32_t CompareTextFileNames(const YBasicString<A>& first, const YBasicString<B>& second,
                             int32_t count = kCompareWholeText) noexcept {
    return CompareStrings<YTextCompareRule::kFileNames>(first, second, count);
}
