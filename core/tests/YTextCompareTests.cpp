/*
 * Checks text comparison that ignores case, accents or both, natural order that reads digit runs
 * as numbers, and the order for file names. Tables of expected results run through four pairings
 * of 8-bit and 16-bit text, which must agree. The zero-terminated functions, pinned down by those
 * tables, then serve as the reference for the known-length forms, which are compared with them on
 * random texts and on changes placed around block borders. Results are often unit differences and
 * not just -1, 0 or 1, so some tests reduce them to their sign.
 */
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "core/YTextCompare.h"

namespace YTextCompareTestsDetail {

std::u16string Widen(const std::string& latin1) {
    std::u16string units;
    // The step through uint8_t keeps 0xE9 as 0x00E9; a signed char would widen to 0xFFE9.
    for (char c : latin1) units.push_back(char16_t(uint8_t(c)));
    return units;
}

// The results of compare over the four storage pairings of two Latin-1 texts.
template <typename Compare>
std::array<int32_t, 4> AllPairings(Compare compare, const std::string& first, const std::string& second,
                                   int32_t count = kCompareWholeText) {
    // Named variables keep the widened texts alive while compare reads them through plain
    // pointers.
    const std::u16string wideFirst = Widen(first), wideSecond = Widen(second);
    return {compare(first.c_str(), second.c_str(), count), compare(first.c_str(), wideSecond.c_str(), count),
            compare(wideFirst.c_str(), second.c_str(), count),
            compare(wideFirst.c_str(), wideSecond.c_str(), count)};
}

// A generic lambda can be passed as one object and still pick the right overload for each pairing
// of char and char16_t, which a bare function name could not.
constexpr auto kNoCase = [](auto a, auto b, int32_t n) { return CompareTextNoCase(a, b, n); };
constexpr auto kIgnoreAccents = [](auto a, auto b, int32_t n) { return CompareTextIgnoreAccents(a, b, n); };
constexpr auto kNatural = [](auto a, auto b, int32_t n) { return CompareTextNatural(a, b, n); };

// Needed where only the direction matters, since a comparison may return -97 one way and 1 the
// other way.
int Sign(int32_t value) {
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

} // namespace YTextCompareTestsDetail

TEST(YTextCompareTests, FoldAccentMapsDecomposableLettersToTheirBase) {
    struct Case {
        char16_t character, base;
    };
    // The base is the end of the whole decomposition, not its first step: U+01D5 is a U with
    // diaeresis and macron and gives plain U. Case stays as it is, so U+00C0 gives "A" and U+00E9
    // gives "e". A base need not be a letter: U+2260 gives "=".
    for (const Case& c : {Case{u'\u0041', u'\u0041'}, Case{u'\u00C0', u'\u0041'}, Case{u'\u00C5', u'\u0041'},
                          Case{u'\u00C7', u'\u0043'}, Case{u'\u00E9', u'\u0065'}, Case{u'\u0101', u'\u0061'},
                          Case{u'\u01D5', u'\u0055'}, Case{u'\u1EA4', u'\u0041'}, Case{u'\u0385', u'\u00A8'},
                          Case{u'\u038E', u'\u03A5'}, Case{u'\u0401', u'\u0415'}, Case{u'\u0419', u'\u0418'},
                          Case{u'\u0958', u'\u0915'}, Case{u'\u1E08', u'\u0043'}, Case{u'\u1E9B', u'\u017F'},
                          Case{u'\u1F00', u'\u03B1'}, Case{u'\u2204', u'\u2203'}, Case{u'\u2260', u'\u003D'},
                          Case{u'\u304C', u'\u304B'}, Case{u'\uFB1D', u'\u05D9'}, Case{u'\uFB2E', u'\u05D0'},
                          Case{u'\uFB4D', u'\u05DB'}, Case{u'\uFB4E', u'\u05E4'},
                          // No decomposition, a single-character one, or left out of the table.
                          Case{u'\u00C6', u'\u00C6'}, Case{u'\u00D0', u'\u00D0'}, Case{u'\u00D8', u'\u00D8'},
                          Case{u'\u00DF', u'\u00DF'}, Case{u'\u0131', u'\u0131'}, Case{u'\u0344', u'\u0344'},
                          Case{u'\u0374', u'\u0374'}, Case{u'\u1F71', u'\u1F71'}, Case{u'\u212B', u'\u212B'},
                          Case{u'\u1B06', u'\u1B06'}, Case{u'\uAC00', u'\uAC00'}, Case{u'\uD7A3', u'\uD7A3'},
                          Case{u'\uFFFF', u'\uFFFF'}})
        EXPECT_EQ(int(FoldAccent(c.character)), int(c.base)) << std::hex << int(c.character);
}

TEST(YTextCompareTests, FoldTableHoldsExactly988Characters) {
    int folded = 0, first = -1, last = -1;
    // The counter is an int because a char16_t would wrap from 0xFFFF to 0 and the loop would not
    // end.
    for (int code = 0; code <= 0xFFFF; ++code) {
        if (FoldAccent(char16_t(code)) == code) continue;
        ++folded;
        if (first < 0) first = code;
        last = code;
    }
    EXPECT_EQ(folded, 988);
    // Nothing below 0xC0 folds, so plain ASCII text passes through unchanged.
    EXPECT_EQ(first, 0x00C0);
    EXPECT_EQ(last, 0xFB4E);
}

TEST(YTextCompareTests, NoCaseAndIgnoreAccentsInEveryPairing) {
    using namespace YTextCompareTestsDetail;
    // Both expected values are the difference of the first two folded units that differ, with the
    // terminator counting as 0. "abc" against "abcd" therefore gives 0 - 'd', which is -100.
    struct Case {
        const char* first;
        const char* second;
        int32_t count, noCase, ignoreAccents;
    };
    for (const Case& c : {
             // The case-insensitive form ignores accents too, so 0xE9 equals "E" there, while the
             // other form still sees 'e' - 'E', which is 32. Only A to Z change case: 0xC6 and
             // 0xE6 stay 32 apart in both. The 0xF7 case gives a positive 246 only if bytes are
             // read as unsigned.
             Case{"", "", kCompareWholeText, 0, 0},
             Case{"", "a", kCompareWholeText, -'a', -'a'},
             Case{"abc", "ABC", kCompareWholeText, 0, 'a' - 'A'},
             Case{"R\xE9sum\xE9", "RESUME", kCompareWholeText, 0, 'e' - 'E'},
             Case{"\xE9", "e", kCompareWholeText, 0, 0},
             Case{"\xE9", "E", kCompareWholeText, 0, 'e' - 'E'},
             Case{"\xC9lan", "elan", kCompareWholeText, 0, 'E' - 'e'},
             Case{"\xC9lan", "Elan", kCompareWholeText, 0, 0},
             Case{"\xC6", "\xE6", kCompareWholeText, 0xC6 - 0xE6, 0xC6 - 0xE6},
             Case{"abc", "abcd", kCompareWholeText, -'d', -'d'},
             Case{"abcd", "abc", kCompareWholeText, 'd', 'd'},
             Case{"abc", "ABD", kCompareWholeText, 'c' - 'd', 'a' - 'A'},
             Case{"abX", "abY", 2, 0, 0},
             Case{"abX", "abY", 0, 0, 0},
             Case{"\xF7", "\x01", kCompareWholeText, 0xF7 - 1, 0xF7 - 1},
             Case{"\xFF", "y", kCompareWholeText, 0, 0},
         }) {
        // One expected value serves all four pairings, so storage must affect neither the sign nor
        // the size of a result.
        for (int32_t result : AllPairings(kNoCase, c.first, c.second, c.count))
            EXPECT_EQ(result, c.noCase) << c.first << " / " << c.second;
        for (int32_t result : AllPairings(kIgnoreAccents, c.first, c.second, c.count))
            EXPECT_EQ(result, c.ignoreAccents) << c.first << " / " << c.second;
    }
}

TEST(YTextCompareTests, NonLatinCapitalsKeepTheirCase) {
    EXPECT_NE(CompareTextNoCase(u"\u03A9", u"\u03C9", kCompareWholeText), 0);
    // Both letters lose their breve, but the bases U+0418 and U+0438 are still a capital and a
    // small letter, and case folding stops at ASCII.
    EXPECT_NE(CompareTextNoCase(u"\u0419", u"\u0439", kCompareWholeText), 0);
    EXPECT_EQ(CompareTextNoCase(u"\u0419", u"\u0418", kCompareWholeText), 0);
    // Differences of far-apart codes keep their sign.
    EXPECT_EQ(CompareTextNoCase(u"\uFFFF", u"\u0001", kCompareWholeText), 0xFFFE);
    // 1 - 0xFFFF is -65534, which does not fit in 16 bits; cut down to them it would become 2 and
    // turn the order round.
    EXPECT_EQ(CompareTextNoCase(u"\u0001", u"\uFFFF", kCompareWholeText), -0xFFFE);
}

TEST(YTextCompareTests, NaturalOrderInEveryPairing) {
    using namespace YTextCompareTestsDetail;
    struct Case {
        const char* first;
        const char* second;
        int32_t count, expected;
    };
    // Numbers that differ in value give -1 or 1, other units give their difference. A number
    // counts as one at the start or after a space, but not after a letter or a point: "file10"
    // against "file9" compares '1' with '9' and gives -8. Case and accents are ignored, and so are
    // leading zeros and a space after a number.
    for (const Case& c : {
             // The hyphens in "2024-10-05" separate and do not negate: 10 beats 9 and the result
             // is 1, where -10 against -9 would give -1. With count 3, "12345" and "12399" are
             // both read as 123 and are equal; with count 4, 1234 is below 1239.
             Case{"2", "10", kCompareWholeText, -1},
             Case{"1.10", "1.9", kCompareWholeText, '1' - '9'},
             Case{"file10", "file9", kCompareWholeText, '1' - '9'},
             Case{"10 apples", "9 apples", kCompareWholeText, 1},
             Case{"x 5", "x 05", kCompareWholeText, 0},
             Case{"007", "7", kCompareWholeText, 0},
             Case{"10", "10a", kCompareWholeText, -'a'},
             Case{"10a", "10", kCompareWholeText, 1},
             Case{"10 a", "10a", kCompareWholeText, 0},
             Case{"\xC9lan 2", "elan 10", kCompareWholeText, -1},
             Case{"Track 3 B", "track 3 a", kCompareWholeText, 'b' - 'a'},
             Case{"", "", kCompareWholeText, 0},
             Case{"", "1", kCompareWholeText, -'1'},
             // Digit runs far beyond 64 bits compare by value, without overflow.
             Case{"99999999999999999999", "100000000000000000000", kCompareWholeText, -1},
             Case{"123456789012345678901234567891", "123456789012345678901234567890", kCompareWholeText, 1},
             Case{"000000000000000000000000000042", "42", kCompareWholeText, 0},
             Case{"9223372036854775808", "9223372036854775807", kCompareWholeText, 1},
             // Signs: a leading '-' makes a number negative; '+' counts nothing.
             Case{"-5", "5", kCompareWholeText, -1},
             Case{"-10", "-9", kCompareWholeText, -1},
             Case{"+5", "5", kCompareWholeText, 0},
             Case{"-0", "0", kCompareWholeText, 0},
             Case{"-", "+", kCompareWholeText, 1},
             Case{"-", "0", kCompareWholeText, -1},
             Case{"2024-10-05", "2024-9-30", kCompareWholeText, 1},
             Case{"2024-10", "2024-10-05", kCompareWholeText, -1},
             // Runs stop at count.
             Case{"12345", "12399", 3, 0},
             Case{"12345", "12399", 4, -1},
             Case{"ab", "ac", 1, 0},
         }) {
        for (int32_t result : AllPairings(kNatural, c.first, c.second, c.count))
            EXPECT_EQ(result, c.expected) << c.first << " / " << c.second << " / " << c.count;
    }
}

TEST(YTextCompareTests, NaturalOrderIsAntisymmetric) {
    using namespace YTextCompareTestsDetail;
    // Mixes the forms that are easy to treat differently from each side: lone and doubled signs,
    // signs between digits, spaces and tabs around numbers, one text that begins another, and
    // numbers too long for 64 bits.
    const std::vector<std::string> texts = {"",
                                            "1",
                                            "10",
                                            "10a",
                                            "10 a",
                                            "9 apples",
                                            "file9",
                                            "file10",
                                            "-5",
                                            "+5",
                                            "-",
                                            "+",
                                            "--5",
                                            "-+5",
                                            "1-2",
                                            "1+2",
                                            "12",
                                            "a - b",
                                            "a + b",
                                            "x 05",
                                            "x 5",
                                            "1.10",
                                            "1.9",
                                            "\xC9",
                                            "e",
                                            "E 2",
                                            "007",
                                            "2024-10-05",
                                            "2024-9-30",
                                            "2024-10",
                                            "1 2 3",
                                            "1 2 4",
                                            "1\t2",
                                            "1 2",
                                            "99999999999999999999",
                                            "100000000000000000000"};
    for (const std::string& a : texts)
        for (const std::string& b : texts) {
            const int32_t forward = CompareTextNatural(a.c_str(), b.c_str(), kCompareWholeText);
            const int32_t backward = CompareTextNatural(b.c_str(), a.c_str(), kCompareWholeText);
            // Only signs are compared because sizes may differ: "10" against "10a" gives -'a', the
            // reverse gives 1. Sorting relies on the two directions never agreeing on a winner.
            EXPECT_EQ(Sign(forward), -Sign(backward)) << a << " / " << b;
            // The list holds no text twice, so this picks out each text compared with itself,
            // which must give exactly 0.
            if (a == b) {
                EXPECT_EQ(forward, 0) << a;
            }
        }
}

// The file browser's order: what natural order compares by value it
// compares the same way; digits after a letter compare by value too.
TEST(YTextCompareTests, FileNameOrderComparesNumbersInsideWords) {
    using namespace YTextCompareTestsDetail;
    struct Case {
        const char* first;
        const char* second;
        int expected;
    };
    // Here "file2" comes before "file10", though natural order puts it after, because 2 and 10 are
    // read as numbers even after a letter. In "take-2" the hyphen is no sign, or -2 would come
    // after -10; at the start of a name, as in "-10", it is one. "a2" and "a02" are equal.
    for (const Case& c :
         {Case{"file2", "file10", -1}, Case{"File1", "file2", -1}, Case{"file10", "file9", 1},
          Case{"a2", "a02", 0}, Case{"v1.9", "v1.10", -1}, Case{"take-2", "take-10", -1},
          Case{"kick2b", "kick2a", 1}, Case{"x7y", "x7", 1}, Case{"2", "10", -1},
          Case{"10 apples", "9 apples", 1}, Case{"-10", "-9", -1}, Case{"Track 3 B", "track 3 a", 1},
          Case{"\xC9lan2", "elan10", -1}, Case{"abc", "abd", -1}, Case{"", "", 0}}) {
        const YString first = YString::Static(c.first), second = YString::Static(c.second);
        // Holds the same text as second in 16-bit units, so the next checks cover static against
        // static and static against wide.
        const YString wide = YString(std::u16string_view(Widen(c.second)));
        EXPECT_EQ(Sign(CompareTextFileNames(first, second)), c.expected) << c.first << " / " << c.second;
        EXPECT_EQ(Sign(CompareTextFileNames(first, wide)), c.expected) << c.first << " / " << c.second;
        // Swapping the two names must turn the sign round, and 0 must stay 0.
        EXPECT_EQ(Sign(CompareTextFileNames(second, first)), -c.expected) << c.second << " / " << c.first;
    }
}

TEST(YTextCompareTests, StringFormsPickTheirPairing) {
    // Static mode keeps 8-bit bytes while the next two strings hold 16-bit units, so the functions
    // must look at each string's mode to choose the unit type for each side.
    const YString literal("Caf\xE9 10");
    const YString wide(std::u16string_view(u"CAFE 9"));
    const YShortString shortWide(std::u16string_view(u"caf\u00E9 10"));
    EXPECT_EQ(literal.GetMode(), YString::kStatic);
    EXPECT_EQ(CompareTextNoCase(literal, shortWide), 0);
    EXPECT_EQ(CompareTextNoCase(shortWide, literal), 0);
    // The texts agree up to the space, then '1' - '9' gives -8. Natural order reads the same
    // digits as 10 and 9 and gives 1 below.
    EXPECT_EQ(CompareTextNoCase(literal, wide), '1' - '9');
    EXPECT_EQ(CompareTextIgnoreAccents(literal, shortWide), 'C' - 'c');
    EXPECT_EQ(CompareTextNatural(literal, wide), 1);
    EXPECT_EQ(CompareTextNatural(wide, literal), -1);
    EXPECT_EQ(YString::CompareNatural(literal, wide), 1);
    // Default strings hold no text of their own, yet they must compare equal to each other and
    // come before any text.
    EXPECT_EQ(CompareTextNoCase(YString(), YString()), 0);
    EXPECT_LT(CompareTextNoCase(YString(), literal), 0);
}

TEST(YTextCompareTests, KnownLengthFormsMatchTheZeroTerminatedForms) {
    // Pairs that agree over runs longer than the 16-unit blocks and then
    // differ in one unit (case, accent, digit, sign, space, terminator) or
    // in length, in every pairing the units allow.
    static constexpr char16_t kUnits[] = {u'a',  u'A', u'z', u'Z', u'0', u'7', u'9',  u'-',   u'+', u' ',
                                          u'\t', u'.', 0,    0xE9, 0xC9, 0xFF, 0x101, 0x1EA4, 0x419};
    // The fixed seed gives the same numbers on each run, so a reported trial can be found again.
    std::mt19937 random(7);
    // The range is 0 to n - 1 and n must be positive, as n is the divisor.
    auto pick = [&random](int32_t n) { return int32_t(random() % uint32_t(n)); };
    // Returns false at the first unit that does not fit a byte and leaves bytes half filled, so
    // callers use them only after true.
    auto narrow = [](const std::u16string& units, std::string& bytes) {
        bytes.clear();
        for (char16_t c : units) {
            if (c > 0xFF) return false;
            bytes.push_back(char(c));
        }
        return true;
    };
    for (int trial = 0; trial < 20000; ++trial) {
        std::u16string first;
        const int32_t length = pick(70);
        // Mostly letters, so that long runs pass as blocks.
        for (int32_t i = 0; i < length; ++i) first.push_back(pick(4) ? kUnits[pick(4)] : kUnits[pick(19)]);
        std::u16string second = first;
        // The test for an empty text comes first because pick(0) would divide by zero. The new
        // unit may equal the old one, so some trials compare identical texts.
        if (!second.empty() && pick(4)) second[size_t(pick(int32_t(second.size())))] = kUnits[pick(19)];
        // Cuts the second text or extends it with "a" to between 0 and 71 units, so that one text
        // can end inside a run that still matches.
        if (pick(4) == 0) second.resize(size_t(pick(72)), u'a');
        // Half of the trials have a limit, from 0 to one past the length of the first text, which
        // covers stopping before, at and after its end.
        const int32_t count = pick(2) ? kCompareWholeText : pick(length + 2);
        std::string firstBytes, secondBytes;
        const bool firstNarrow = narrow(first, firstBytes), secondNarrow = narrow(second, secondBytes);
        // The lengths count units after an embedded zero too, but the zero-terminated forms stop
        // there. The known-length forms must therefore treat a zero inside the text as its end.
        auto check = [&](const auto* a, int32_t aLength, const auto* b, int32_t bLength) {
            EXPECT_EQ((CompareTextKnownLengths<YTextCompareRule::kNoCase>(a, aLength, b, bLength, count)),
                      CompareTextNoCase(a, b, count))
                << trial;
            EXPECT_EQ(
                (CompareTextKnownLengths<YTextCompareRule::kIgnoreAccents>(a, aLength, b, bLength, count)),
                CompareTextIgnoreAccents(a, b, count))
                << trial;
            EXPECT_EQ((CompareTextKnownLengths<YTextCompareRule::kNatural>(a, aLength, b, bLength, count)),
                      CompareTextNatural(a, b, count))
                << trial;
        };
        const int32_t firstLength = int32_t(first.size()), secondLength = int32_t(second.size());
        check(first.c_str(), firstLength, second.c_str(), secondLength);
        if (firstNarrow) check(firstBytes.c_str(), firstLength, second.c_str(), secondLength);
        if (secondNarrow) check(first.c_str(), firstLength, secondBytes.c_str(), secondLength);
        if (firstNarrow && secondNarrow)
            check(firstBytes.c_str(), firstLength, secondBytes.c_str(), secondLength);
        // Stops at the first failing trial, as the rest could bury it under thousands of messages.
        if (HasFailure()) break;
    }
}

TEST(YTextCompareTests, KnownLengthFormsDecideAtEveryBlockBorder) {
    // Runs of equal units passed a vector at a time, 16 and 64 units a step,
    // with one pair of units changed at and around the borders of those
    // steps; the second text is also the first in capitals, so that the
    // case-insensitive pass runs there too. Every result must be that of the
    // zero-terminated forms, which fold unit by unit.
    struct Change {
        // The units put at the same position of the two texts, in place of what was there.
        char16_t first, second;
    };
    // Most pairs sit at the edge of a rule. '@' and '`', like '[' and '{', are 32 apart as letter
    // cases are, but are not letters and must stay different. 0x7F with 0x80 and 0x8000 with
    // 0x7FFF change order if units are taken as signed. The pair of two zeros ends both texts at
    // once, so whatever follows must not count.
    static constexpr Change kChanges[] = {
        {u'q', u'r'}, {u'r', u'q'},     {u'Q', u'r'},   {u'q', u'R'},   {0xE9, u'e'},
        {0xC9, u'e'}, {0, u'q'},        {u'q', 0},      {0, 0},         {u'5', u'7'},
        {u'-', u'5'}, {u' ', u'q'},     {0x1EA4, u'a'}, {0x419, 0x439}, {0xFFFF, 0x0001},
        {0x7F, 0x80}, {0x8000, 0x7FFF}, {u'@', u'`'},   {u'[', u'{'},
    };
    // Lengths just below, at and above 16, 32, 64 and 128 leave different remainders after the
    // block steps, including none.
    static constexpr int32_t kLengths[] = {1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 80, 127, 128, 200};
    static constexpr int32_t kPositions[] = {0,  1,  7,  8,  9,  15, 16, 17,  31,
                                             32, 33, 47, 48, 63, 64, 65, 127, 128};
    // Letters, and listing names whose numbers span the borders.
    auto letters = [](int32_t i) { return char16_t(u'a' + i % 26); };
    // The literal has 20 units, so the index does not reach its terminator. The pattern puts
    // "0042" at units 45 to 48 and again at 125 to 128, across the borders at 48 and 128, where a
    // number must still be read as a whole.
    auto names = [](int32_t i) { return char16_t(u"Take 0042 - 7.1 Mix "[i % 20]); };
    auto check = [](const std::u16string& first, const std::u16string& second, int32_t count) {
        auto narrow = [](const std::u16string& units, std::string& bytes) {
            for (char16_t c : units) {
                if (c > 0xFF) return false;
                bytes.push_back(char(c));
            }
            return true;
        };
        // Takes pointers of either unit type, while the lengths come from the 16-bit texts; they
        // hold for the bytes as well, one byte to a unit.
        auto compare = [&](const auto* a, const auto* b) {
            const int32_t aLength = int32_t(first.size()), bLength = int32_t(second.size());
            EXPECT_EQ((CompareTextKnownLengths<YTextCompareRule::kNoCase>(a, aLength, b, bLength, count)),
                      CompareTextNoCase(a, b, count));
            EXPECT_EQ(
                (CompareTextKnownLengths<YTextCompareRule::kIgnoreAccents>(a, aLength, b, bLength, count)),
                CompareTextIgnoreAccents(a, b, count));
            EXPECT_EQ((CompareTextKnownLengths<YTextCompareRule::kNatural>(a, aLength, b, bLength, count)),
                      CompareTextNatural(a, b, count));
        };
        std::string firstBytes, secondBytes;
        const bool firstNarrow = narrow(first, firstBytes), secondNarrow = narrow(second, secondBytes);
        compare(first.c_str(), second.c_str());
        // The byte forms are used only if the whole text fitted; a change such as 0x1EA4 leaves
        // fewer pairings to compare.
        if (firstNarrow) compare(firstBytes.c_str(), second.c_str());
        if (secondNarrow) compare(first.c_str(), secondBytes.c_str());
        if (firstNarrow && secondNarrow) compare(firstBytes.c_str(), secondBytes.c_str());
    };
    // The plus signs turn the lambdas into plain function pointers, which gives the list a single
    // element type.
    for (auto base : {+letters, +names})
        for (bool capitals : {false, true})
            for (int32_t length : kLengths)
                for (int32_t position : kPositions) {
                    if (position >= length) continue;
                    for (const Change& change : kChanges)
                        // A later difference too, to show where a terminator stops the comparison.
                        for (bool laterDifference : {false, true}) {
                            std::u16string first, second;
                            for (int32_t i = 0; i < length; ++i) {
                                first.push_back(base(i));
                                const char16_t c = base(i);
                                // Only small letters are raised, by 32, so digits, spaces and
                                // signs stay equal in both texts and the changed pair is the only
                                // real difference for the case-insensitive rule.
                                second.push_back(capitals && c >= u'a' && c <= u'z' ? char16_t(c - 32) : c);
                            }
                            // Set after the texts are built, so the pair goes in as listed and is
                            // not turned into capitals.
                            first[size_t(position)] = change.first;
                            second[size_t(position)] = change.second;
                            // Skipped when the change is in the last unit, which this would
                            // overwrite. After a pair of zeros the "#" must have no effect; after
                            // an unequal pair the earlier difference must win.
                            if (laterDifference && position + 1 < length) second.back() = u'#';
                            // The three limits are none, one that stops just before the changed
                            // pair, and one that just takes it in. For position 16 a count of 16
                            // ends exactly at a block border and a count of 17 reads one unit
                            // beyond it.
                            for (int32_t count : {kCompareWholeText, position, position + 1}) {
                                check(first, second, count);
                                if (::testing::Test::HasFailure()) {
                                    // The checks inside the lambda do not say which combination
                                    // they ran on, so it is reported here once, and the return
                                    // then leaves all the loops.
                                    ADD_FAILURE()
                                        << "length " << length << ", unit " << position << " changed to "
                                        << int(change.first) << " / " << int(change.second) << ", count "
                                        << count << (capitals ? ", capitals" : "")
                                        << (laterDifference ? ", later difference" : "");
                                    return;
                                }
                            }
                        }
                }
}
