/*
 * Checks the text operations of the string classes and the string array, from comparing and
 * searching to trimming, splitting and joining. Several cases run on both 8-bit and UTF-16 texts,
 * because the two forms must give the same result. A string can be static, inline or a shared
 * block with a reference count, and an operation that changes it must not write into a literal or
 * a block that others share; the checks of mode and reference count watch for that.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/YArray.h"
#include "core/YString.h"
#include "core/YTextCompare.h"

namespace YStringOperationsTestsDetail {

YString Wide(std::u16string_view text) {
    return YString(text);
}

// A text long enough for a heap block, shared by two strings.
YString SharedBlock(const char* text) {
    // Without a counted block the reference counts read later would mean nothing, so the mode is
    // checked at once.
    YString s = YString::ConstructAnsi(text);
    EXPECT_EQ(s.GetMode(), YString::kShared);
    return s;
}

// UTF-8 copies make 8-bit and wide strings comparable and failures readable.
std::vector<std::string> Elements(const YStringArray& array) {
    std::vector<std::string> out;
    for (const YString& s : array) out.push_back(s.ToUtf8());
    return out;
}

// Filter keeps the characters for which Test is true.
class DigitsOnly : public YCharPredicate {
public:
    bool Test(char16_t c) const override { return c >= u'0' && c <= u'9'; }
};

// Blanks at both ends, a capital and several small a's give the trims, MakeLower and ReplaceChar
// something to change.
constexpr const char* kLongText = "  \t Gain reduction amount of the left and right channels together ";

} // namespace YStringOperationsTestsDetail

TEST(YStringOperationsTests, CompareFoldsAccentsAndAsciiCase) {
    using YStringOperationsTestsDetail::Wide;
    const YString elan("\xC9lan");
    // É counts as e here, whether it is stored as one byte or as a UTF-16 unit.
    EXPECT_EQ(elan.CompareNoCase(0, "elan", 0, kCompareWholeText), 0);
    EXPECT_EQ(Wide(u"\u00C9lan").CompareNoCase(0, "elan", 0, kCompareWholeText), 0);
    EXPECT_LT(YString("abc").CompareNoCase(0, "ABD", 0, kCompareWholeText), 0);
    EXPECT_LT(YString("ab").CompareNoCase(0, "abc", 0, kCompareWholeText), 0);
    // Accents are dropped but case stays: É equals E and differs from e.
    EXPECT_EQ(elan.CompareIgnoreAccents(0, "Elan", 0, kCompareWholeText), 0);
    EXPECT_NE(elan.CompareIgnoreAccents(0, "elan", 0, kCompareWholeText), 0);
    // Positions and counts.
    EXPECT_EQ(YString("xxABCq").CompareNoCase(2, Wide(u"-abcz"), 1, 3), 0);
    // From positions 2 and 1 the texts read ABCq and abcz. Three characters are equal, and the
    // fourth decides with q before z.
    EXPECT_LT(YString("xxABCq").CompareNoCase(2, Wide(u"-abcz"), 1, 4), 0);
    // With a count of 0 nothing is compared, so even different texts are equal.
    EXPECT_EQ(YString("abc").CompareNoCase(0, "xyz", 0, 0), 0);
    // A position past the end compares as the end of the text.
    EXPECT_EQ(YString("abc").CompareNoCase(50, "", 0, kCompareWholeText), 0);
    EXPECT_LT(YString("abc").CompareNoCase(-4, "b", 0, kCompareWholeText), 0);
    // The other capacities share the code.
    EXPECT_EQ(YSmallString("AB").CompareNoCase(0, YSmallString("ab"), 0, kCompareWholeText), 0);
    EXPECT_EQ(YShortString("\xE9").CompareIgnoreAccents(0, YShortString("e"), 0, 1), 0);
}

TEST(YStringOperationsTests, FindIgnoresAsciiCaseOnly) {
    using YStringOperationsTestsDetail::Wide;
    for (const YString& text : {YString("the GAIN knob"), Wide(u"the GAIN knob")}) {
        // GAIN starts at 4 and the start position itself counts, so a search from 4 still finds it
        // and one from 5 doesn't. Position 14 is already past the 13 characters of the text.
        EXPECT_EQ(text.FindNoCase("Gain", 0), 4);
        EXPECT_EQ(text.FindNoCase("Gain", 4), 4);
        EXPECT_EQ(text.FindNoCase("Gain", 5), -1);
        EXPECT_EQ(text.FindNoCase("Gain", 14), -1);
        EXPECT_EQ(text.FindNoCase("knob", 0), 9);
        EXPECT_EQ(text.FindNoCase("knobs", 0), -1);
        EXPECT_EQ(text.FindNoCase("", 3), 3);
        // A negative start is taken as 0, whereas ReverseFindNoCase below answers -1 for one.
        EXPECT_EQ(text.FindNoCase("the", -2), 0);
    }
    // É and é differ in this search, unlike in CompareNoCase, which folds accents too.
    EXPECT_EQ(Wide(u"CAF\u00C9").FindNoCase(Wide(u"caf\u00E9"), 0), -1);
    EXPECT_EQ(YString("caf\xE9").FindNoCase(Wide(u"CAF\u00E9"), 0), 0);

    const YString banana("banana");
    EXPECT_EQ(banana.ReverseFindNoCase("a", 100), 5);
    // The position is the last start allowed: with 4, the a at 5 is out of reach and the one at 3
    // is found.
    EXPECT_EQ(banana.ReverseFindNoCase("A", 4), 3);
    EXPECT_EQ(banana.ReverseFindNoCase("NAN", 100), 2);
    EXPECT_EQ(banana.ReverseFindNoCase("b", 0), 0);
    EXPECT_EQ(banana.ReverseFindNoCase("a", -1), -1);
    EXPECT_EQ(banana.ReverseFindNoCase("bananas", 100), -1);
    EXPECT_EQ(YSmallString("abc").FindNoCase(YSmallString("C"), 0), 2);
}

TEST(YStringOperationsTests, ReplaceAndLower) {
    using YStringOperationsTestsDetail::Wide;
    // The bracket comes right after Z in ASCII and so tests the upper end of the range; É isn't
    // ASCII and stays.
    YString lower("AbZ\xC9[");
    lower.MakeLower();
    EXPECT_EQ(lower, Wide(u"abz\u00C9["));

    YShortString number("1,5");
    EXPECT_EQ(number.ReplaceChar(u',', u'.'), 1);
    EXPECT_EQ(number, "1.5");
    YString empty;
    EXPECT_EQ(empty.ReplaceChar(u'a', u'b'), 0);
    // There was nothing to replace, so the empty text must not have taken storage.
    EXPECT_EQ(empty.GetMode(), YString::kStatic);

    struct Case {
        const char* text;
        char16_t character;
        const char* insertion;
        const char* result;
        int32_t count;
    };
    // Matching ignores case, as Xx shows. The inserted text isn't searched again: two dashes
    // replaced by <-> give two copies, although <-> itself contains a dash.
    for (const Case& c : {Case{"a&b&c", u'&', "&&", "a&&b&&c", 2}, Case{"Xx", u'x', "y", "yy", 2},
                          Case{"abc", u'q', "z", "abc", 0}, Case{"a-b", u'-', "", "ab", 1},
                          Case{"--", u'-', "<->", "<-><->", 2}}) {
        YString s = YString::Static(c.text);
        EXPECT_EQ(s.ReplaceCharWithText(c.character, YString::Static(c.insertion)), c.count) << c.text;
        EXPECT_EQ(s, c.result) << c.text;
    }
    YString self("a+b");
    // The string is its own insertion, so the old text must stay readable until the result is
    // built: a, then a+b, then b make aa+bb.
    EXPECT_EQ(self.ReplaceCharWithText(u'+', self), 1);
    EXPECT_EQ(self, "aa+bb");
}

TEST(YStringOperationsTests, FilterAndRemoveKeepOrder) {
    using YStringOperationsTestsDetail::Wide;
    YString filtered("a1b22c3");
    filtered.Filter(YStringOperationsTestsDetail::DigitsOnly());
    EXPECT_EQ(filtered, "1223");

    YString spaced(" a b\tc ");
    spaced.RemoveWhitespace();
    EXPECT_EQ(spaced, "abc");

    YString control(Wide(u"a\r\nb\tc\u0001\u001F\u000B \u007F"));
    // Line feed and tab stay, and so does U+007F; carriage return and the other codes below the
    // blank go.
    control.RemoveControlCharacters();
    EXPECT_EQ(control, Wide(u"a\nb\tc \u007F"));
}

TEST(YStringOperationsTests, TrimsRemoveEndsOnly) {
    struct Case {
        const char* text;
        const char* left;
        const char* right;
        const char* digitsLeft;
        const char* digitsRight;
    };
    // The digit trims take blanks as well as digits. " 12 Gain 3" loses " 12 " on the left or " 3"
    // on the right, and "12 " becomes empty from either side.
    for (const Case& c :
         {Case{"  \t abc ", "abc ", "  \t abc", "abc ", "  \t abc"}, Case{" \r\n", "", "", "", ""},
          Case{" 12 Gain 3", "12 Gain 3", " 12 Gain 3", "Gain 3", " 12 Gain"},
          Case{"Gain 3 ", "Gain 3 ", "Gain 3", "Gain 3 ", "Gain"}, Case{"12 ", "12 ", "12", "", ""},
          Case{"", "", "", "", ""}}) {
        // All four copies start from the same text, so a trim that wrote into it would spoil the
        // ones after it.
        YString left = YString::Static(c.text), right = left, digitsLeft = left, digitsRight = left;
        left.TrimLeft();
        right.TrimRight();
        digitsLeft.TrimDigitsLeft();
        digitsRight.TrimDigitsRight();
        EXPECT_EQ(left, c.left) << c.text;
        EXPECT_EQ(right, c.right) << c.text;
        EXPECT_EQ(digitsLeft, c.digitsLeft) << c.text;
        EXPECT_EQ(digitsRight, c.digitsRight) << c.text;
    }
}

TEST(YStringOperationsTests, ChangesLeaveSharersAlone) {
    using YStringOperationsTestsDetail::kLongText;
    const YString original = YStringOperationsTestsDetail::SharedBlock(kLongText);
    // Kept apart from the string under test, so that a write into the shared block shows up in the
    // comparison below.
    const std::string before = original.ToUtf8();
    std::vector<void (*)(YString&)> changes = {
        [](YString& s) { s.TrimLeft(); },
        [](YString& s) { s.TrimRight(); },
        [](YString& s) { s.TrimDigitsLeft(); },
        [](YString& s) { s.RemoveWhitespace(); },
        [](YString& s) { s.RemoveControlCharacters(); },
        [](YString& s) { s.MakeLower(); },
        [](YString& s) { s.FoldAccents(); },
        [](YString& s) { s.ReplaceChar(u'a', u'b'); },
        [](YString& s) { s.Reserve(500); },
    };
    for (auto change : changes) {
        YString copy(original);
        EXPECT_EQ(original.ReferenceCount(), 2);
        change(copy);
        EXPECT_EQ(original.ToUtf8(), before);
        // The count is back to 1 while copy still exists, so copy has left the shared block. That
        // holds for FoldAccents too, though it finds no accent in this text.
        EXPECT_EQ(original.ReferenceCount(), 1);
    }
}

TEST(YStringOperationsTests, FoldAccentsKeepsCase) {
    YString angstrom("\xC5ngstr\xF6m");
    angstrom.FoldAccents();
    EXPECT_EQ(angstrom, "Angstrom");
    // A literal can't be written to, so the folded text has to live in other storage.
    EXPECT_NE(angstrom.GetMode(), YString::kStatic);

    YString aether(std::u16string_view(u"\u00C6ther \u1F71 \u304C"));
    aether.FoldAccents();
    // U+304C changes by one unit to U+304B, while Æ and U+1F71 stay as they are.
    EXPECT_EQ(aether, std::u16string_view(u"\u00C6ther \u1F71 \u304B"));
}

TEST(YStringOperationsTests, ReserveKeepsTheText) {
    YShortString literal("abcde");
    // 3 is less than the present length. Nothing is cut off, and the text ends up in the inline
    // buffer.
    literal.Reserve(3);
    EXPECT_EQ(literal.GetMode(), YShortString::kInline);
    EXPECT_EQ(literal, "abcde");

    literal.Reserve(100);
    EXPECT_EQ(literal.GetMode(), YShortString::kShared);
    // 100 units of 2 bytes need 200 bytes, which a 256-byte block holds.
    EXPECT_EQ(literal.BlockSize(), 256);
    EXPECT_EQ(literal, "abcde");
    // Room to append in place.
    char16_t* units = literal.Buffer();
    for (int i = 5; i < 100; ++i) units[i] = u'x';
    // Writing through Buffer doesn't change the length; until this call the string still counts 5
    // characters.
    literal.CommitLength(100);
    EXPECT_EQ(literal.Length(), 100);
    EXPECT_EQ(literal.BlockSize(), 256);
}

TEST(YStringOperationsTests, SplitAddsFieldsAndEmptyValues) {
    using YStringOperationsTestsDetail::Elements;
    using Strings = std::vector<std::string>;
    struct Case {
        const char* text;
        Strings fields;
    };
    // A separator ends a field, and the rest after the last separator counts only if it isn't
    // empty. So "a," gives one field and "a,," gives two, the second of them filled with the third
    // argument.
    for (const Case& c :
         {Case{"a,b", {"a", "b"}}, Case{"a,,b", {"a", "-", "b"}}, Case{",a", {"-", "a"}}, Case{"a,", {"a"}},
          Case{"a,,", {"a", "-"}}, Case{",", {"-"}}, Case{"", {}}, Case{"abc", {"abc"}}}) {
        YStringArray array;
        YString::Static(c.text).Split(u',', array, "-");
        EXPECT_EQ(Elements(array), c.fields) << c.text;
        YStringArray wide;
        YString(YString::Static(c.text).ToU16()).Split(u',', wide, "-");
        EXPECT_EQ(Elements(wide), c.fields) << c.text;
    }
    YStringArray words;
    // A single whitespace character ends a word, so the two blanks leave an empty element between
    // a and b.
    YString("a  b\tc\n").SplitWords(words, YString());
    EXPECT_EQ(Elements(words), (Strings{"a", "", "b", "c"}));
}

TEST(YStringOperationsTests, CapitalizeWordsShortensForHosts) {
    struct Case {
        const char* text;
        int32_t maximum;
        const char* result;
    };
    // A text that fits stays as it is, and one that fits without its blanks keeps its words whole.
    // Otherwise the words share the limit equally: 8 over three words gives 2 letters each,
    // GaReAm. With more words than room a word still takes one letter until the limit is reached,
    // so "a b c d" with 2 gives AB.
    for (const Case& c :
         {Case{"gain", 10, "gain"}, Case{"gain", 4, "gain"}, Case{"input gain", 9, "InputGain"},
          Case{"input gain", 1, "I"}, Case{"input gain", 2, "IG"}, Case{"input gain", 5, "InGa"},
          Case{"Gain reduction amount", 8, "GaReAm"}, Case{"a b c d", 2, "AB"}, Case{"  ", 1, ""},
          Case{"x y", -1, ""}}) {
        EXPECT_EQ(YString::Static(c.text).CapitalizeWords(c.maximum), c.result) << c.text << " " << c.maximum;
    }
    EXPECT_EQ(YSmallString("low cut").CapitalizeWords(4), "LoCu");
}

TEST(YStringOperationsTests, JoinWordsRunsElementsTogether) {
    YStringArray array;
    EXPECT_EQ(YStringArray::JoinWords(array), "");
    array.Add("ab");
    array.Add(YString(std::u16string_view(u"\u00E9\u0416")));
    // An empty element adds nothing to the result, not even a gap.
    array.Add(YString());
    array.Add(YString::ConstructAnsi("cd"));
    EXPECT_EQ(YStringArray::JoinWords(array), std::u16string_view(u"ab\u00E9\u0416cd"));

    YStringArray many;
    std::u16string expected;
    for (int i = 0; i < 40; ++i) {
        many.Add("0123456789");
        expected += u"0123456789";
    }
    // 400 characters don't fit inline, so the result must be a shared block.
    const YString joined = YStringArray::JoinWords(many);
    EXPECT_EQ(joined, std::u16string_view(expected));
    EXPECT_EQ(joined.GetMode(), YString::kShared);
}

TEST(YStringOperationsTests, JoinWithDashAddsOneSeparator) {
    struct Case {
        const char* first;
        const char* second;
        const char* result;
    };
    // The separator is left out if one side is empty or the first text already ends in a dash and
    // a blank. That is why "- " gets none, while "A-" does get one.
    for (const Case& c : {Case{"Preset - ", "Bass", "Preset - Bass"}, Case{"Preset", "Bass", "Preset - Bass"},
                          Case{"", "Bass", "Bass"}, Case{"Preset", "", "Preset"}, Case{"", "", ""},
                          Case{"A-", "B", "A- - B"}, Case{"- ", "B", "- B"}}) {
        EXPECT_EQ(JoinWithDash(YString::Static(c.first), YString::Static(c.second)), c.result) << c.first;
    }
    // Private and shared texts, wide units, and a result past the inline buffer.
    const YString wide(std::u16string_view(u"Gr\u00fc\u00dfe \u4e2d"));
    EXPECT_EQ(JoinWithDash(wide, YString::Static("B")), std::u16string_view(u"Gr\u00fc\u00dfe \u4e2d - B"));
    EXPECT_EQ(JoinWithDash(YString::Static("A"), wide), std::u16string_view(u"A - Gr\u00fc\u00dfe \u4e2d"));
    const std::u16string longText(70, u'x');
    const YString shared{std::u16string_view(longText)};
    const YString joined = JoinWithDash(shared, wide);
    EXPECT_EQ(joined, std::u16string_view(longText + u" - Gr\u00fc\u00dfe \u4e2d"));
    EXPECT_EQ(joined.GetMode(), YString::kShared);
    // The join must not append into the block of its argument.
    EXPECT_EQ(shared, std::u16string_view(longText));
    // The inner result is a temporary, and the separator in its middle doesn't stop another one at
    // its end.
    EXPECT_EQ(JoinWithDash(JoinWithDash(wide, YString::Static("B")), YString::Static("C")),
              std::u16string_view(u"Gr\u00fc\u00dfe \u4e2d - B - C"));
}
