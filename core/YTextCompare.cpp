#include "core/YTextCompare.h"
#include <algorithm>
#include <bit>
#include <cstdint>
#include <emmintrin.h>
#include <iterator>
#include <type_traits>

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
    int32_t low = 0, high = kFoldTableSize - 1;
    while (low <= high) {
        const int32_t middle = low + (high - low) / 2;
        const char16_t probe = kFoldTable[middle].character;
        if (probe == c) return kFoldTable[middle].base;
        if (probe < c)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return c;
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

template <typename A, typename B>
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

// 'A' to 'Z' lowered, one unit at a time as the vector passes below lower them.
inline uint16_t LowerAsciiCode(uint16_t c) noexcept {
    return uint16_t(c + (uint16_t(c - u'A') < 26 ? 32 : 0));
}

// The passes over equal runs compare 16 units a vector (SSE2, the baseline
// of every x86-64 processor): a byte a unit, zero where the run ends, that is
// where the units differ (after lowering 'A' to 'Z' in both texts when
// kLower) or the first text holds a terminator.

inline __m128i LoadVector(const void* p) noexcept {
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}

inline __m128i LoadHalfVector(const void* p) noexcept {
    return _mm_loadl_epi64(static_cast<const __m128i*>(p));
}

// A vector that two instructions read. The SSE2 forms overwrite an operand,
// and the compiler would rather load the vector again than copy it; the empty
// asm hides where the value came from, so it is copied, and the passes make
// two loads a pair of vectors instead of three.
inline __m128i LoadVectorOnce(const void* p) noexcept {
    __m128i v = LoadVector(p);
    asm("" : "+x"(v));
    return v;
}

inline __m128i LowerBytes(__m128i v) noexcept {
    // 'A' to 'Z' moved to the bottom of the signed range, so one compare finds them.
    const __m128i shifted = _mm_add_epi8(v, _mm_set1_epi8(char(0x80 - 'A')));
    const __m128i upper = _mm_cmplt_epi8(shifted, _mm_set1_epi8(char(0x80 + 26)));
    return _mm_add_epi8(v, _mm_and_si128(upper, _mm_set1_epi8(32)));
}

inline __m128i LowerUnits(__m128i v) noexcept {
    const __m128i shifted = _mm_add_epi16(v, _mm_set1_epi16(int16_t(0x8000 - 'A')));
    const __m128i upper = _mm_cmplt_epi16(shifted, _mm_set1_epi16(int16_t(0x8000 + 26)));
    return _mm_add_epi16(v, _mm_and_si128(upper, _mm_set1_epi16(32)));
}

// Eight 16-bit units of each text: a's unit where the units agree, else 0.
template <bool kLower> inline __m128i AgreeingUnits(__m128i a, __m128i b) noexcept {
    if constexpr (kLower) {
        a = LowerUnits(a);
        b = LowerUnits(b);
    }
    return _mm_and_si128(a, _mm_cmpeq_epi16(a, b));
}

// Eight units at p as 16-bit lanes.
inline __m128i EightUnits(const char* p) noexcept {
    return _mm_unpacklo_epi8(LoadHalfVector(p), _mm_setzero_si128());
}
inline __m128i EightUnits(const char16_t* p) noexcept {
    return LoadVectorOnce(p);
}

// The run bytes of 16 units from first and second.
template <bool kLower, typename A, typename B>
inline __m128i RunBytes16(const A* first, const B* second) noexcept {
    if constexpr (std::is_same_v<A, char> && std::is_same_v<B, char>) {
        __m128i a = LoadVectorOnce(first), b = LoadVector(second);
        if constexpr (kLower) {
            a = LowerBytes(a);
            b = LowerBytes(b);
        }
        // The byte where they agree, 0 where not: 0 exactly where the run ends.
        return _mm_min_epu8(a, _mm_cmpeq_epi8(a, b));
    } else {
        // Packing with signed saturation keeps every non-zero unit non-zero.
        return _mm_packs_epi16(AgreeingUnits<kLower>(EightUnits(first), EightUnits(second)),
                               AgreeingUnits<kLower>(EightUnits(first + 8), EightUnits(second + 8)));
    }
}

// The same for 8 units, in the low half.
template <bool kLower, typename A, typename B>
inline __m128i RunBytes8(const A* first, const B* second) noexcept {
    if constexpr (std::is_same_v<A, char> && std::is_same_v<B, char>) {
        __m128i a = LoadHalfVector(first), b = LoadHalfVector(second);
        if constexpr (kLower) {
            a = LowerBytes(a);
            b = LowerBytes(b);
        }
        return _mm_min_epu8(a, _mm_cmpeq_epi8(a, b));
    } else {
        const __m128i agreeing = AgreeingUnits<kLower>(EightUnits(first), EightUnits(second));
        return _mm_packs_epi16(agreeing, agreeing);
    }
}

// One bit a unit, set where the run ends.
inline uint32_t RunEnds(__m128i runBytes) noexcept {
    return uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(runBytes, _mm_setzero_si128())));
}

// The number of leading units within limit (>= 0) where both texts agree and
// the first holds no terminator. Inlined in each comparison, whose short
// texts it mostly decides with one or two vectors.
template <bool kLower, typename A, typename B>
inline __attribute__((always_inline)) int32_t RunLength(const A* first, const B* second,
                                                        int32_t limit) noexcept {
    int32_t i = 0;
    if (limit >= 64) {
        // Long runs: the first 16 units, then from where the first text's
        // vectors are 16-byte aligned, so that none of them spans two cache lines.
        if (const uint32_t ends = RunEnds(RunBytes16<kLower>(first, second))) return std::countr_zero(ends);
        i = int32_t((16 - (reinterpret_cast<uintptr_t>(first) & 15)) & 15) / int32_t(sizeof(A));
        // 64 units a round while the run goes on; the 16-unit steps find its end.
        for (; i + 64 <= limit; i += 64) {
            const __m128i low = _mm_min_epu8(RunBytes16<kLower>(first + i, second + i),
                                             RunBytes16<kLower>(first + i + 16, second + i + 16));
            const __m128i high = _mm_min_epu8(RunBytes16<kLower>(first + i + 32, second + i + 32),
                                              RunBytes16<kLower>(first + i + 48, second + i + 48));
            if (RunEnds(_mm_min_epu8(low, high)) != 0) break;
        }
    }
    for (; i + 16 <= limit; i += 16)
        if (const uint32_t ends = RunEnds(RunBytes16<kLower>(first + i, second + i)))
            return i + std::countr_zero(ends);
    if (i == limit) return limit;
    // The last units in one vector that ends at limit; its units before i agree.
    if (limit >= 16) {
        const uint32_t ends = RunEnds(RunBytes16<kLower>(first + limit - 16, second + limit - 16));
        return ends ? limit - 16 + std::countr_zero(ends) : limit;
    }
    if (limit >= 8) {
        uint32_t ends = RunEnds(RunBytes8<kLower>(first, second)) & 0xFF;
        if (ends) return std::countr_zero(ends);
        ends = RunEnds(RunBytes8<kLower>(first + limit - 8, second + limit - 8)) & 0xFF;
        return ends ? limit - 8 + std::countr_zero(ends) : limit;
    }
    for (; i < limit; ++i) {
        const uint16_t a = Unit(first[i]), b = Unit(second[i]);
        if (a == 0 || (kLower ? LowerAsciiCode(a) != LowerAsciiCode(b) : a != b)) break;
    }
    return i;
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
    if constexpr (Rule == YTextCompareRule::kNatural) {
        // Where both texts hold the same characters (in either case), a
        // character that is no number character belongs to no number run, so
        // the order from it on is the order from the start: restart at the
        // last such character.
        int32_t passed = PassedUnits<true>(first, second, limit);
        while (passed > 0 && IsNumberCharacter(Unit(first[passed - 1]))) --passed;
        if (passed > 0) --passed;
        return CompareNatural(first + passed, second + passed, count - passed);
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
