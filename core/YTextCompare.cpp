#include "core/YTextCompare.h"
#include <algorithm>
#include <cstdint>
#include <iterator>

#include "kernels/VecTextRun.h"
#include "kernels/VecTextRunInline.h"

namespace YTextCompareDetail {

struct FoldEntry {
    char16_t character;
    char16_t base;
};

// Letters with diacritics and their base letters, sorted by character.
constexpr FoldEntry kFoldTable[] = {
#include "core/YFoldTable.inc"
};
constexpr int32_t kFoldTableSize = int32_t(std::size(kFoldTable));
static_assert(kFoldTableSize == 988);

constexpr bool FoldTableIsSorted() {
    for (int32_t i = 1; i < kFoldTableSize; ++i)
        if (kFoldTable[i - 1].character >= kFoldTable[i].character) return false;
    return true;
}
static_assert(FoldTableIsSorted(), "the fold table is searched by bisection");

// No character below the table's first entry folds.
constexpr char16_t kFirstFoldedCode = 192;
static_assert(kFoldTable[0].character == kFirstFoldedCode);

constexpr bool NoCharacterFoldsToZero() {
    for (const FoldEntry& entry : kFoldTable)
        if (entry.base == 0) return false;
    return true;
}
// The block comparisons below rely on it: only the terminator folds to 0.
static_assert(NoCharacterFoldsToZero());

char16_t LookUpFold(char16_t c) noexcept {
    const FoldEntry* end = kFoldTable + kFoldTableSize;
    const FoldEntry* entry = std::lower_bound(
        kFoldTable, end, c, [](const FoldEntry& e, char16_t key) { return e.character < key; });
    return entry != end && entry->character == c ? entry->base : c;
}

inline char16_t Fold(char16_t c) noexcept {
    return c < kFirstFoldedCode ? c : LookUpFold(c);
}

inline char16_t FoldNoCase(char16_t c) noexcept {
    c = Fold(c);
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

inline char16_t Unit(char c) noexcept {
    return char16_t(uint8_t(c));
}
inline char16_t Unit(char16_t c) noexcept {
    return c;
}

template <bool kFoldCase, typename A, typename B>
int32_t CompareFolded(const A* first, const B* second, int32_t count) noexcept {
    for (int32_t i = 0; i < count; ++i) {
        const char16_t a = kFoldCase ? FoldNoCase(Unit(first[i])) : Fold(Unit(first[i]));
        const char16_t b = kFoldCase ? FoldNoCase(Unit(second[i])) : Fold(Unit(second[i]));
        // Unsigned 16-bit codes subtracted in 32 bits cannot overflow.
        if (a != b) return int32_t(a) - int32_t(b);
        if (a == 0) return 0;
    }
    return 0;
}

inline bool IsDigit(char16_t c) noexcept {
    return c >= u'0' && c <= u'9';
}
inline bool IsSign(char16_t c) noexcept {
    return c == u'+' || c == u'-';
}
inline bool IsNumberCharacter(char16_t c) noexcept {
    return IsDigit(c) || IsSign(c);
}
inline int32_t Sign(int32_t value) noexcept {
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

template <typename T> int32_t NumberRunLength(const T* text, int32_t limit) noexcept {
    int32_t length = 0;
    while (length < limit && IsNumberCharacter(Unit(text[length]))) ++length;
    return length;
}

template <typename T> int32_t DigitCount(const T* text, int32_t limit) noexcept {
    int32_t count = 0;
    while (count < limit && IsDigit(Unit(text[count]))) ++count;
    return count;
}

template <typename T> int32_t LeadingZeros(const T* digits, int32_t count) noexcept {
    int32_t zeros = 0;
    while (zeros < count && Unit(digits[zeros]) == u'0') ++zeros;
    return zeros;
}

// Compares two digit groups by value without converting them to integers, so
// that groups of any length compare correctly: the longer group after its
// leading zeros is larger, equal lengths compare digit by digit. A group
// without digits (two signs in a row) sorts before any number, 0 included.
template <typename A, typename B>
int32_t CompareDigitGroups(const A* a, int32_t aCount, const B* b, int32_t bCount) noexcept {
    if (aCount == 0 || bCount == 0) return Sign(aCount - bCount);
    const int32_t aZeros = LeadingZeros(a, aCount), bZeros = LeadingZeros(b, bCount);
    a += aZeros;
    b += bZeros;
    aCount -= aZeros;
    bCount -= bZeros;
    if (aCount != bCount) return Sign(aCount - bCount);
    for (int32_t i = 0; i < aCount; ++i)
        if (Unit(a[i]) != Unit(b[i])) return Sign(int32_t(Unit(a[i])) - int32_t(Unit(b[i])));
    return 0;
}

// Orders two number runs: the first number with its leading sign, then each
// further separator and number in turn; a run that ends first sorts first.
// Runs of the same characters are equal, and so are runs of the same value
// ("007" and "7", "+5" and "5", "-0" and "0").
template <typename A, typename B>
int32_t CompareNumberRuns(const A* a, int32_t aLength, const B* b, int32_t bLength) noexcept {
    int32_t ai = 0, bi = 0;
    const char16_t aSign = IsSign(Unit(a[0])) ? Unit(a[ai++]) : u'\0';
    const char16_t bSign = IsSign(Unit(b[0])) ? Unit(b[bi++]) : u'\0';
    int32_t aDigits = DigitCount(a + ai, aLength - ai), bDigits = DigitCount(b + bi, bLength - bi);
    if ((aDigits > 0) != (bDigits > 0)) return aDigits > 0 ? 1 : -1;
    if (aDigits == 0) {
        if (aSign != bSign) return aSign < bSign ? -1 : 1;
    } else {
        const bool aNegative = aSign == u'-' && LeadingZeros(a + ai, aDigits) < aDigits;
        const bool bNegative = bSign == u'-' && LeadingZeros(b + bi, bDigits) < bDigits;
        if (aNegative != bNegative) return aNegative ? -1 : 1;
        const int32_t order = CompareDigitGroups(a + ai, aDigits, b + bi, bDigits);
        if (order != 0) return aNegative ? -order : order;
    }
    ai += aDigits;
    bi += bDigits;
    for (;;) {
        const bool aEnds = ai == aLength, bEnds = bi == bLength;
        if (aEnds || bEnds) return aEnds == bEnds ? 0 : aEnds ? -1 : 1;
        const char16_t aSeparator = Unit(a[ai++]), bSeparator = Unit(b[bi++]);
        if (aSeparator != bSeparator) return aSeparator < bSeparator ? -1 : 1;
        aDigits = DigitCount(a + ai, aLength - ai);
        bDigits = DigitCount(b + bi, bLength - bi);
        const int32_t order = CompareDigitGroups(a + ai, aDigits, b + bi, bDigits);
        if (order != 0) return order;
        ai += aDigits;
        bi += bDigits;
    }
}

// kDigitsInWords: a run of digits also starts a number after any other
// character, as the file browser's lists order names ("take2" before
// "take10"); otherwise only at the start, after a number run or after a code
// of 32 or less.
template <bool kDigitsInWords = false, typename A, typename B>
int32_t CompareNatural(const A* first, const B* second, int32_t count) noexcept {
    while (count > 0) {
        if (IsNumberCharacter(Unit(*first)) && IsNumberCharacter(Unit(*second))) {
            const int32_t firstRun = NumberRunLength(first, count);
            const int32_t secondRun = NumberRunLength(second, count);
            const int32_t order = CompareNumberRuns(first, firstRun, second, secondRun);
            if (order != 0) return order;
            const char16_t firstNext = Unit(first[firstRun]), secondNext = Unit(second[secondRun]);
            if (firstNext == 0) return secondNext == 0 ? 0 : -int32_t(secondNext);
            if (secondNext == 0) return 1;
            // One space or control character after a number belongs to it.
            const int32_t firstSkip = firstRun + (firstNext <= 32 ? 1 : 0);
            const int32_t secondSkip = secondRun + (secondNext <= 32 ? 1 : 0);
            first += firstSkip;
            second += secondSkip;
            count -= std::min(firstSkip, secondSkip);
            continue;
        }
        // Characters up to and including the next space or control character.
        for (;;) {
            if (count <= 0) return 0;
            if constexpr (kDigitsInWords)
                if (IsDigit(Unit(*first)) && IsDigit(Unit(*second))) break;
            const char16_t a = FoldNoCase(Unit(*first)), b = FoldNoCase(Unit(*second));
            if (a != b) return int32_t(a) - int32_t(b);
            if (a == 0) return 0;
            ++first;
            ++second;
            --count;
            if (a <= 32) break;
        }
    }
    return 0;
}

using YTextRunInline::LowerAsciiCode;

// Runs at least this long go to the vector kernels, which pass over them in
// the widest vectors the processor has; shorter ones take fewer steps inline.
constexpr int32_t kKernelRun = 64;

// The kernel call, out of line and cold: a call inside the comparison would
// make every short comparison save registers for it.
template <bool kLower, typename A, typename B>
__attribute__((noinline, cold)) int32_t LongRunLength(const A* first, const B* second,
                                                      int32_t limit) noexcept {
    return VecTextRun(first, second, limit, kLower);
}

// The number of leading units within limit (>= 0) where both texts agree
// (after lowering 'A' to 'Z' in both when kLower) and the first holds no
// terminator. Inlined in each comparison.
template <bool kLower, typename A, typename B>
inline __attribute__((always_inline)) int32_t RunLength(const A* first, const B* second,
                                                        int32_t limit) noexcept {
    if (limit >= kKernelRun) [[unlikely]]
        return LongRunLength<kLower>(first, second, limit);
    return YTextRunInline::RunLength<kLower>(first, second, limit);
}

// The end of the run of units equal after lowering 'A' to 'Z' that starts at from.
template <typename A, typename B>
__attribute__((noinline)) int32_t LoweredRunEnd(const A* first, const B* second, int32_t from,
                                                int32_t limit) noexcept {
    return from + RunLength<true>(first + from, second + from, limit - from);
}

// The number of leading units within limit over which the rule finds no
// result: the same units in both texts, or for the case-insensitive rules the
// same after lowering 'A' to 'Z'. Codes equal after lowering are equal or an
// ASCII letter in both cases, so they also fold alike with accents; pairs
// that only fold alike through the table end the run, and the unit-by-unit
// comparison decides them. The exact comparison runs first, as it takes
// fewer steps; the lowered one from the first letter in the other case.
template <bool kFoldCase, typename A, typename B>
inline __attribute__((always_inline)) int32_t PassedUnits(const A* first, const B* second,
                                                          int32_t limit) noexcept {
    const int32_t passed = RunLength<false>(first, second, limit);
    if constexpr (kFoldCase) {
        if (passed < limit) {
            const uint16_t a = Unit(first[passed]), b = Unit(second[passed]);
            if (a != b && LowerAsciiCode(a) == LowerAsciiCode(b))
                return LoweredRunEnd(first, second, passed + 1, limit);
        }
    }
    return passed;
}

template <YTextCompareRule Rule, typename A, typename B>
int32_t CompareKnownLengths(const A* first, int32_t firstLength, const B* second, int32_t secondLength,
                            int32_t count) noexcept {
    // Passes stay inside both texts, so nothing past a terminator is read.
    const int32_t limit = std::max(std::min({firstLength, secondLength, count}), 0);
    if constexpr (Rule == YTextCompareRule::kNatural || Rule == YTextCompareRule::kFileNames) {
        // Where both texts hold the same characters (in either case), a
        // character that is no number character belongs to no number run, so
        // the order from it on is the order from the start: restart at the
        // last such character.
        int32_t passed = PassedUnits<true>(first, second, limit);
        while (passed > 0 && IsNumberCharacter(Unit(first[passed - 1]))) --passed;
        if (passed > 0) --passed;
        return CompareNatural<Rule == YTextCompareRule::kFileNames>(first + passed, second + passed,
                                                                    count - passed);
    } else {
        constexpr bool kFoldCase = Rule == YTextCompareRule::kNoCase;
        int32_t at = 0;
        for (;;) {
            at += PassedUnits<kFoldCase>(first + at, second + at, limit - at);
            if (at >= limit) break;
            // Units that differ, or the terminator: their folded codes decide.
            if (const int32_t order = CompareFolded<kFoldCase>(first + at, second + at, 1)) return order;
            if (Unit(first[at]) == 0) return 0;
            ++at;
        }
        return CompareFolded<kFoldCase>(first + at, second + at, count - at);
    }
}

} // namespace YTextCompareDetail

template <YTextCompareRule Rule, typename A, typename B>
int32_t CompareTextKnownLengths(const A* first, int32_t firstLength, const B* second, int32_t secondLength,
                                int32_t count) noexcept {
    return YTextCompareDetail::CompareKnownLengths<Rule>(first, firstLength, second, secondLength, count);
}

#define YTEXT_COMPARE_KNOWN_LENGTHS(Rule)                                                                    \
    template int32_t CompareTextKnownLengths<Rule>(const char*, int32_t, const char*, int32_t,               \
                                                   int32_t) noexcept;                                        \
    template int32_t CompareTextKnownLengths<Rule>(const char*, int32_t, const char16_t*, int32_t,           \
                                                   int32_t) noexcept;                                        \
    template int32_t CompareTextKnownLengths<Rule>(const char16_t*, int32_t, const char*, int32_t,           \
                                                   int32_t) noexcept;                                        \
    template int32_t CompareTextKnownLengths<Rule>(const char16_t*, int32_t, const char16_t*, int32_t,       \
                                                   int32_t) noexcept;

YTEXT_COMPARE_KNOWN_LENGTHS(YTextCompareRule::kNoCase)
YTEXT_COMPARE_KNOWN_LENGTHS(YTextCompareRule::kIgnoreAccents)
YTEXT_COMPARE_KNOWN_LENGTHS(YTextCompareRule::kNatural)
YTEXT_COMPARE_KNOWN_LENGTHS(YTextCompareRule::kFileNames)

#undef YTEXT_COMPARE_KNOWN_LENGTHS

char16_t FoldAccent(char16_t c) noexcept {
    return YTextCompareDetail::Fold(c);
}

int32_t CompareTextNoCase(const char* first, const char* second, int32_t count) noexcept {
    return YTextCompareDetail::CompareFolded<true>(first, second, count);
}
int32_t CompareTextNoCase(const char* first, const char16_t* second, int32_t count) noexcept {
    return YTextCompareDetail::CompareFolded<true>(first, second, count);
}
int32_t CompareTextNoCase(const char16_t* first, const char* second, int32_t count) noexcept {
    return YTextCompareDetail::CompareFolded<true>(first, second, count);
}
int32_t CompareTextNoCase(const char16_t* first, const char16_t* second, int32_t count) noexcept {
    return YTextCompareDetail::CompareFolded<true>(first, second, count);
}

int32_t CompareTextIgnoreAccents(const char* first, const char* second, int32_t count) noexcept {
    return YTextCompareDetail::CompareFolded<false>(first, second, count);
}
int32_t CompareTextIgnoreAccents(const char* first, const char16_t* second, int32_t count) noexcept {
    return YTextCompareDetail::CompareFolded<false>(first, second, count);
}
int32_t CompareTextIgnoreAccents(const char16_t* first, const char* second, int32_t count) noexcept {
    return YTextCompareDetail::CompareFolded<false>(first, second, count);
}
int32_t CompareTextIgnoreAccents(const char16_t* first, const char16_t* second, int32_t count) noexcept {
    return YTextCompareDetail::CompareFolded<false>(first, second, count);
}

int32_t CompareTextNatural(const char* first, const char* second, int32_t count) noexcept {
    return YTextCompareDetail::CompareNatural(first, second, count);
}
int32_t CompareTextNatural(const char* first, const char16_t* second, int32_t count) noexcept {
    return YTextCompareDetail::CompareNatural(first, second, count);
}
int32_t CompareTextNatural(const char16_t* first, const char* second, int32_t count) noexcept {
    return YTextCompareDetail::CompareNatural(first, second, count);
}
int32_t CompareTextNatural(const char16_t* first, const char16_t* second, int32_t count) noexcept {
    return YTextCompareDetail::CompareNatural(first, second, count);
}
