/*
 * Exercises a string class that keeps its text in one of three storage modes: a reference to
 * static 8-bit text, 16-bit units inside the object, or a reference-counted block shared between
 * copies. Tests pick a mode by length and by constructor, change the text, then look at the mode,
 * block size and reference count as well as the content. YShortString goes through the same rules
 * with a smaller inline buffer. The later tests cover limits, number formatting and parsing,
 * UTF-8, and two threads changing copies of one block.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>
#include <thread>

#include "core/YException.h"
#include "core/YString.h"

namespace YStringTestsDetail {

// Results are inline up to 59 units and a shared block from 60, so the count picks the storage
// mode under test. It must not be negative, because the cast to size_t would turn it into a huge
// length.
YString Repeat(char16_t c, int count) {
    return YString(std::u16string(size_t(count), c));
}

} // namespace YStringTestsDetail

using namespace YStringTestsDetail;

TEST(YStringTests, LiteralsAreReferredToUntilChanged) {
    static const char text[] = "Index out of range.";
    // The string holds the address of the array, so the array has to outlive it and its copies.
    YString s = YString::Static(text);
    EXPECT_EQ(s.GetMode(), YString::kStatic);
    EXPECT_EQ(s.Length(), 19);
    EXPECT_EQ(s.StaticText(), text);

    // Copying into the other string class passes on the reference without widening the text.
    YShortString copy(s);
    EXPECT_EQ(copy.GetMode(), YString::kStatic);
    EXPECT_EQ(copy.StaticText(), text);

    YString latin1 = YString::Static("caf\xE9");
    // The byte must widen as unsigned: sign extension would give 0xFFE9 here.
    EXPECT_EQ(latin1[3], u'\u00E9');
    // Static text cannot be written to, so appending first widens it into the object's own
    // storage, where the five units fit inline.
    latin1.Append(YString("!"));
    EXPECT_EQ(latin1.GetMode(), YString::kInline);
    EXPECT_EQ(latin1, std::u16string_view(u"caf\u00E9!"));

    YString empty;
    EXPECT_EQ(empty.GetMode(), YString::kStatic);
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(YStringTests, EqualityHoldsUnitForUnitInEveryForm) {
    // Lengths around the 16-unit blocks in which Latin-1 and UTF-16 texts are compared.
    for (int length : {0, 1, 15, 16, 17, 40, 70}) {
        std::string bytes;
        std::u16string units;
        for (int i = 0; i < length; ++i) {
            // Mixes letters with 0xE9 and has no zero byte, since the comparisons with c_str()
            // below find the length from the terminator.
            bytes.push_back(char(i % 3 ? 'a' + i % 26 : 0xE9));
            units.push_back(char16_t(uint8_t(bytes.back())));
        }
        // Refers to the buffer of bytes, which is declared earlier in the loop body and so is
        // destroyed after this string.
        const YString literal = YString::Static(bytes.c_str(), length);
        // Braces are needed: with parentheses the line would declare a function taking a parameter
        // named units.
        const YString wide{std::u16string_view(units)};
        const YShortString shortWide{std::u16string_view(units)};
        EXPECT_TRUE(literal == wide && wide == literal && shortWide == literal && wide == shortWide)
            << length;
        EXPECT_TRUE(literal == bytes.c_str() && wide == bytes.c_str()) << length;
        EXPECT_TRUE(literal == std::u16string_view(units) && wide == std::u16string_view(units)) << length;
        for (int at = 0; at < length; ++at) {
            // A change in the high byte only, which a comparison of 8-bit codes would miss.
            std::u16string changed = units;
            changed[size_t(at)] ^= 0x100;
            std::string changedBytes = bytes;
            // Flipping the lowest bit turns 0xE9 into 0xE8 and no byte into zero, so the changed
            // text keeps its length as a C string.
            changedBytes[size_t(at)] ^= 1;
            const YString other{std::u16string_view(changed)};
            const YString otherLiteral = YString::Static(changedBytes.c_str(), length);
            EXPECT_FALSE(literal == other || other == literal || wide == other) << length << " " << at;
            EXPECT_FALSE(literal == otherLiteral || wide == otherLiteral) << length << " " << at;
            EXPECT_FALSE(literal == changedBytes.c_str() || wide == changedBytes.c_str())
                << length << " " << at;
            EXPECT_FALSE(literal == std::u16string_view(changed) || wide == std::u16string_view(changed))
                << length << " " << at;
        }
    }
}

TEST(YStringTests, CopyRuleByLengthAndCapacity) {
    YString inlineText = Repeat(u'a', 59);
    EXPECT_EQ(inlineText.GetMode(), YString::kInline);
    YString inlineCopy(inlineText);
    EXPECT_EQ(inlineCopy.GetMode(), YString::kInline);

    // One unit more than the longest inline text, so copies now share the block and only raise its
    // count.
    YString blockText = Repeat(u'b', 60);
    ASSERT_EQ(blockText.GetMode(), YString::kShared);
    EXPECT_EQ(blockText.BlockSize(), 256);
    YString shared(blockText);
    EXPECT_EQ(shared.Units(), blockText.Units());
    EXPECT_EQ(blockText.ReferenceCount(), 2);

    // A 30-unit text shares its block with a short string but needs a new one from inline storage.
    YString shared30 = Repeat(u'c', 60).Mid(0, 30);
    YString blockOf30 = Repeat(u'c', 60);
    // Deleting shortens the text but keeps it in its block, which gives a short text in shared
    // mode.
    blockOf30.Delete(30, 30);
    ASSERT_EQ(blockOf30.GetMode(), YString::kShared);
    YShortString shortShares(blockOf30);
    EXPECT_EQ(shortShares.Units(), blockOf30.Units());
    ASSERT_EQ(shared30.GetMode(), YString::kInline);
    YShortString shortNewBlock(shared30);
    EXPECT_EQ(shortNewBlock.GetMode(), YString::kShared);
    // 30 units are too many for the short string's inline buffer, and the source has no block to
    // share, so a new one is made.
    EXPECT_EQ(shortNewBlock.BlockSize(), 128);
    EXPECT_EQ(shortNewBlock.ReferenceCount(), 1);

    YShortString fits = Repeat(u'd', 23);
    EXPECT_EQ(fits.GetMode(), YString::kInline);
}

TEST(YStringTests, CopiesOfInlineTextsKeepEveryUnitAndTheTerminator) {
    // Every inline length, around the copy's fixed head and at the end of the buffer.
    for (int length = 0; length < YString::kCapacity; ++length) {
        YString source;
        for (int i = 0; i < length; ++i) source.Append(char16_t(u'A' + i % 26));
        YString copy(source);
        EXPECT_EQ(copy, source) << length;
        // Checked apart from equality, which compares the text but would not show a missing
        // terminator.
        EXPECT_EQ(copy.c_str()[length], 0) << length;
    }
    for (int length = 0; length < YShortString::kCapacity; ++length) {
        YShortString source;
        // Units from 0x400 up have a nonzero high byte, so a copy that lost half of a unit would
        // show.
        for (int i = 0; i < length; ++i) source.Append(char16_t(0x400 + i));
        YShortString copy(source);
        EXPECT_EQ(copy, source) << length;
        EXPECT_EQ(copy.c_str()[length], 0) << length;
    }
}

TEST(YStringTests, AssignLatin1WidensInEveryModeAndLeavesSharersAlone) {
    // 8-bit bytes, a zero byte among them, at lengths around the inline limit.
    std::string bytes;
    // Apart from the zero, the bytes run from 0xC0 to 0xFF, which are negative where char is
    // signed. The length argument, not the zero at index 5, must end the text.
    for (int i = 0; i < 100; ++i) bytes.push_back(char(i == 5 ? 0 : 0xC0 + i % 64));
    for (const int length : {0, 1, 15, 16, 23, 24, 59, 60, 100}) {
        std::u16string expected;
        for (int i = 0; i < length; ++i) expected.push_back(char16_t(uint8_t(bytes[size_t(i)])));
        const YString block = Repeat(u'z', 80);
        for (const int start : {0, 1, 2}) {
            // A literal, an inline text and a block shared with another string.
            YShortString text("literal");
            if (start == 1) text = YShortString(u"inline");
            if (start == 2) text = block;
            text.AssignLatin1(bytes.data(), length);
            EXPECT_EQ(text, std::u16string_view(expected)) << length << " from " << start;
            // Comparing with a fresh text shows that the assignment did not write into the block
            // that text shared with this string.
            EXPECT_EQ(block, Repeat(u'z', 80)) << length << " from " << start;
        }
    }
}

TEST(YStringTests, BlockSizesArePowersOfTwo) {
    struct Case {
        int length, blockSize;
    };
    // The sizes are in bytes: 123 units and a terminator take 248, which still fits 256 with the
    // block's own data, while 124 take 250 and need 512.
    for (const Case& c : {Case{60, 256}, Case{123, 256}, Case{124, 512}, Case{1000, 2048}})
        EXPECT_EQ(Repeat(u'x', c.length).BlockSize(), c.blockSize) << c.length;
}

TEST(YStringTests, AssignmentToItselfOrASharerKeepsTheText) {
    YString a = Repeat(u'q', 80);
    YString b(a);
    // Both strings already hold the same block, so the count must end where it began, at 2.
    a = b;
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.ReferenceCount(), 2);
    YString& alias = a;
    a = alias;
    EXPECT_EQ(a.Length(), 80);
    // The block is still shared with b here, so the new text has to go elsewhere.
    a.AssignAnsi("x\xFFy");
    EXPECT_EQ(a, std::u16string_view(u"x\u00FFy"));
    a.AssignStatic("lit");
    EXPECT_EQ(a.GetMode(), YString::kStatic);
}

TEST(YStringTests, AppendKeepsSharersAndCopiesSelf) {
    YString a = Repeat(u'z', 70);
    YString b(a);
    // Appending nothing must not split a shared block.
    a.Append(YString());
    EXPECT_EQ(a.ReferenceCount(), 2);
    // A real change gives the string its own block and drops its reference, leaving b as the only
    // holder of the old one.
    a.Append(YString("!"));
    EXPECT_EQ(b.Length(), 70);
    EXPECT_EQ(b.ReferenceCount(), 1);
    EXPECT_EQ(a.Length(), 71);

    YString self("ab");
    self.Append(self);
    EXPECT_EQ(self, "abab");
    YString longSelf = Repeat(u'y', 40);
    // 40 units are inline and 80 are not, so the source is read while its own string moves to a
    // block.
    longSelf.Append(longSelf);
    EXPECT_EQ(longSelf, Repeat(u'y', 80));
}

TEST(YStringTests, MidDeleteReplaceClampPositions) {
    YString text("abcdef");
    // A negative start counts as 0 and leaves the count alone, so three units come back, not
    // fewer.
    EXPECT_EQ(text.Mid(-5, 3), "abc");
    EXPECT_TRUE(text.Mid(6, 1).IsEmpty());
    EXPECT_EQ(text.Mid(6, 1).GetMode(), YString::kStatic);
    EXPECT_EQ(text.Mid(2, 100), "cdef");
    // Taking the whole of a static text gives the same reference, just as the whole of a block
    // shares it below.
    EXPECT_EQ(text.Mid(0, 6).StaticText(), text.StaticText());

    YString shared = Repeat(u'm', 64);
    YString whole = shared.Mid(0, 64);
    EXPECT_EQ(whole.Units(), shared.Units());

    struct Case {
        int index, count;
        const char* result;
    };
    // Unlike Mid, Delete ignores a start outside the text: -1 with count 3 removes nothing. A
    // count past the end stops there.
    for (const Case& c : {Case{-1, 3, "abcdef"}, Case{6, 3, "abcdef"}, Case{2, 1000, "ab"},
                          Case{1, 2, "adef"}, Case{0, 0, "abcdef"}}) {
        YString s("abcdef");
        s.Delete(c.index, c.count);
        EXPECT_EQ(s, c.result) << c.index << "," << c.count;
    }

    YString r("hello world");
    r.Replace(0, 5, YString("goodbye"));
    EXPECT_EQ(r, "goodbye world");
    r.Replace(100, 0, YString("!"));
    EXPECT_EQ(r, "goodbye world!");
    // The inserted text is the string itself as it was before the call: " world" is cut out and
    // the full "goodbye world!" goes between "goodbye" and the last "!".
    r.Replace(7, 6, r);
    EXPECT_EQ(r, "goodbyegoodbye world!!");
}

TEST(YStringTests, SetLengthFollowsTheModes) {
    YString block = Repeat(u'k', 100);
    block.Delete(10, 90);
    ASSERT_EQ(block.BlockSize(), 256);
    // A block is kept even when the length would fit inline.
    block.SetLength(10);
    EXPECT_EQ(block.BlockSize(), 256);
    EXPECT_EQ(block.Length(), 10);

    YString small(u"abcde");
    const char16_t* before = small.Units();
    small.SetLength(10);
    EXPECT_EQ(small.Units(), before);
    small.SetLength(100);
    EXPECT_EQ(small.GetMode(), YString::kShared);
    EXPECT_EQ(small.BlockSize(), 256);
    EXPECT_EQ(small, "abcde");
}

TEST(YStringTests, AskingForMoreThanAStringHoldsThrowsYException) {
    struct Case {
        const char* label;
        YString text;
        int32_t length;
    };
    // One case for each storage mode. INT32_MAX also leaves no room to add a terminator in 32
    // bits.
    for (const Case& c : {Case{"literal", YString("abc"), YString::kMaxLength + 1},
                          Case{"inline", YString(u"abc"), YString::kMaxLength + 1},
                          Case{"block", Repeat(u'b', 100), INT32_MAX}}) {
        YString text = c.text;
        try {
            text.SetLength(c.length);
            ADD_FAILURE() << c.label << ": no exception";
        } catch (const YException& e) {
            EXPECT_EQ(e.GetMessage(), "A text cannot be longer than 536870907 characters.") << c.label;
        }
        // A refused request must leave the text as it was.
        EXPECT_EQ(text, c.text) << c.label;
    }
    YString own = Repeat(u'p', 100);
    EXPECT_THROW(own.Reserve(INT32_MAX), YException);
    EXPECT_THROW(YString::CheckLength(int64_t(YString::kMaxLength) + 1), YException);
    // The limit itself is allowed; an exception here would fail the test.
    YString::CheckLength(YString::kMaxLength);
}

TEST(YStringTests, FromIntegerPadsAfterTheSign) {
    struct Case {
        int64_t value;
        int radix, digits;
        char16_t fill;
        const char* text;
    };
    // The digit count leaves out the sign, so -5 with three digits is "-005". INT64_MIN has no
    // positive counterpart in 64 bits, so simply negating it would overflow.
    for (const Case& c : {Case{-5, 10, 3, u'0', "-005"}, Case{-5, 10, 3, u' ', "-  5"},
                          Case{255, 16, 4, u'0', "00FF"}, Case{0, 10, 0, u' ', "0"},
                          Case{-7, 10, 0, u' ', "-7"}, Case{INT64_MIN, 10, 0, u' ', "-9223372036854775808"}})
        EXPECT_EQ(YString::FromInteger(c.value, c.radix, c.digits, c.fill), c.text) << c.value;
    // Padding is capped at 62, but real digits are not: INT64_MIN in binary is a sign and 64
    // digits.
    EXPECT_EQ(YString::FromInteger(5, 10, 200, u'0').Length(), 62);
    EXPECT_EQ(YString::FromInteger(INT64_MIN, 2).Length(), 65);
}

TEST(YStringTests, FromRealIsLocaleIndependent) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    // Halves round to the even neighbour, and a value that rounds to zero loses its sign. With 12
    // decimals the short form is used, without trailing zeros and with an exponent where needed.
    const Case cases[] = {{2.5, 0, "2"},          {3.5, 0, "4"},
                          {-2.5, 0, "-2"},        {-0.0000004, 2, "0.00"},
                          {1.0, 12, "1"},         {0.5, 6, "0.500000"},
                          {1e-5, 12, "1e-05"},    {1.5e12, 12, "1.5e+12"},
                          {5e9, 0, "5000000000"}, {-3e10, 0, "-30000000000"}};
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        // A system without this locale returns null, and the pass is skipped.
        if (!std::setlocale(LC_ALL, locale)) continue;
        for (const Case& c : cases)
            EXPECT_EQ(YString::FromReal(c.value, c.decimals), c.text) << c.value << locale;
        EXPECT_DOUBLE_EQ(YString("0,25").ToReal(), 0.25);
    }
    // The locale belongs to the whole process, so later tests would see it if it were not put
    // back.
    std::setlocale(LC_ALL, "C");
}

TEST(YStringTests, ToRealReadsTheLongestDecimalPrefix) {
    struct Case {
        const char* text;
        double value;
    };
    // Comma and point both count as the decimal mark, but only the first one: "1,234.5" stops
    // before the point and gives 1.234. Text with no leading number gives 0.
    for (const Case& c : {Case{"0,5", 0.5}, Case{"0.5", 0.5}, Case{"1,234.5", 1.234}, Case{"  -2e3x", -2000},
                          Case{"abc", 0}, Case{"", 0}, Case{"+.5", 0.5}, Case{"nan", 0}, Case{"1e-999", 0}})
        EXPECT_DOUBLE_EQ(YString::Static(c.text).ToReal(), c.value) << c.text;
    EXPECT_TRUE(std::isinf(YString("1e999").ToReal()));
}

TEST(YStringTests, RealToTextUsesShortStrings) {
    YShortString text;
    RealToText(text, 1.0 / 3.0, 6);
    EXPECT_EQ(text, "0.333333");
    EXPECT_EQ(text.GetMode(), YString::kInline);
    RealToText(text, 1e17, 6);
    // 18 digits, the point and 6 decimals make 25 units, more than the short string holds inline.
    EXPECT_EQ(text.Length(), 25);
    EXPECT_EQ(text.GetMode(), YString::kShared);
    // Below a millionth counts as zero, so no sign stands before a zero text.
    RealToText(text, -0.0000006, 6);
    EXPECT_EQ(text, "0.000000");
    RealToText(text, -0.0000016, 6);
    EXPECT_EQ(text, "-0.000002");
    // Still written in full, while 1.5e12 with the same 12 decimals takes an exponent.
    RealToText(text, 1.5e11, 12);
    EXPECT_EQ(text, "150000000000");
}

TEST(YStringTests, Utf8RoundTrip) {
    // The literal is split because "e" is a hex digit and would otherwise join the \x9F escape.
    const std::string text = "Gr\xC3\xBC\xC3\x9F"
                             "e \xF0\x9F\x8E\xB5";
    YString s = YString::FromUtf8(text);
    EXPECT_EQ(s.Length(), 8); // the note is a surrogate pair
    EXPECT_EQ(s.ToUtf8(), text);
    EXPECT_EQ(YString::FromUtf8("\xC3").ToU16(), u"\uFFFD");
    // An encoded surrogate is not valid UTF-8, so each of its three bytes gives one replacement
    // character and reading goes on at "!".
    EXPECT_EQ(YString::FromUtf8("\xED\xA0\x80!").ToU16(), u"\uFFFD\uFFFD\uFFFD!");
}

TEST(YStringTests, CopiesChangeOnTwoThreadsIndependently) {
    const YString original = Repeat(u'o', 200);
    YString first(original), second(original);
    auto work = [](YString& s, char16_t c) {
        for (int i = 0; i < 1000; ++i) s.Append(c);
    };
    // Both threads start on the block of original, so each first append must leave it and lower
    // the shared count without a race. std::ref is needed because std::thread copies its
    // arguments.
    std::thread a(work, std::ref(first), u'a'), b(work, std::ref(second), u'b');
    a.join();
    b.join();
    EXPECT_EQ(original, Repeat(u'o', 200));
    EXPECT_EQ(original.ReferenceCount(), 1);
    EXPECT_EQ(first.Length(), 1200);
    EXPECT_EQ(second[1199], u'b');
}
