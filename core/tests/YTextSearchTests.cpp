#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "core/YArray.h"
#include "core/YException.h"
#include "core/YStringSet.h"
#include "core/YTextSearch.h"
#include "testing/YExpectThrows.h"

namespace YTextSearchTestsDetail {

YString Wide(std::u16string_view text) {
    return YString(text);
}

YStringArray Words(std::initializer_list<const char*> words) {
    YStringArray array;
    for (const char* word : words) array.Add(YString::ConstructAnsi(word));
    return array;
}

// The first index at or after start where needle occurs, by plain search over
// the transformed units; the reference for the quick search.
int32_t NaiveFind(const std::u16string& text, const std::u16string& needle, int32_t start) {
    if (start > int32_t(text.size()) - int32_t(needle.size())) return -1;
    size_t found = text.find(needle, size_t(start));
    return found == std::u16string::npos ? -1 : int32_t(found);
}

} // namespace YTextSearchTestsDetail

using namespace YTextSearchTestsDetail;

TEST(YTextSearchTests, FoldsAccentsAndOptionallyCase) {
    struct Case {
        const char16_t* pattern;
        bool caseSensitive;
        const char16_t* text;
        int32_t start;
        int32_t index;
    };
    for (const Case& c : {
             Case{u"cafe", false, u"Caf\u00e9", 0, 0}, Case{u"cafe", true, u"Caf\u00e9", 0, -1},
             Case{u"Cafe", true, u"Caf\u00e9", 0, 0}, Case{u"CAF\u00c9", false, u"un caf\u00e9 noir", 0, 3},
             Case{u"na\u00efve", true, u"so naive", 0, 3}, Case{u"ab", false, u"xxABxxab", 3, 6},
             Case{u"ab", false, u"xxABxxab", 7, -1}, Case{u"abc", false, u"ab", 0, -1},
             Case{u"", false, u"abc", 3, 3}, Case{u"", false, u"abc", 4, -1},
             Case{u"b", false, u"abc", -5, 1},
             // Units beyond 8 bits compare whole: a shared low byte is no match.
             Case{u"\u0434", false, u"\u0434a4\u0014", 0, 0}, Case{u"\u0434", false, u"a4\u0014\u0434", 0, 3},
             Case{u"a\u0434", true, u"a4", 0, -1}, Case{u"\u0434\u0435", false, u"4\u0435\u0434\u0435", 0, 2},
             Case{u"a", true, u"\u0461a", 0, 1}, // a text unit keeps its high byte
         }) {
        YTextSearch search(Wide(c.pattern), c.caseSensitive);
        EXPECT_EQ(search.Find(Wide(c.text), c.start), c.index)
            << YString(Wide(c.pattern)).ToUtf8() << " in " << YString(Wide(c.text)).ToUtf8();
    }
}

TEST(YTextSearchTests, StaticTextsAreLoweredButNotFolded) {
    const char latin1[] = {'C', 'a', 'f', char(0xE9), 0};
    YString text = YString::Static(latin1);
    ASSERT_EQ(text.GetMode(), YString::kStatic);
    EXPECT_EQ(YTextSearch(YString::Static("CAF"), false).Find(text, 0), 0);
    EXPECT_EQ(YTextSearch(YString::Static("cafe"), false).Find(text, 0), -1);
    const char accented[] = {'c', 'a', 'f', char(0xE9), 0};
    // The pattern is folded to "cafe", the static text is not.
    EXPECT_EQ(YTextSearch(YString::Static(accented), false).Find(text, 0), -1);
    EXPECT_EQ(YTextSearch(YString::Static("af"), true).Find(YString::Static("xAfaf"), 0), 3);
}

TEST(YTextSearchTests, AgreesWithAPlainSearch) {
    // Texts over a small alphabet make many partial matches and shifts.
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) % 3; };
    for (int round = 0; round < 300; ++round) {
        std::u16string text, pattern;
        for (int i = int(next() * 7 + next()); i > 0; --i) text += char16_t(u'a' + next());
        for (int i = int(next() + 1); i > 0; --i) pattern += char16_t(u'a' + next());
        YTextSearch search(Wide(pattern), true);
        std::string utf8 = YString(Wide(text)).ToUtf8();
        for (int32_t start = 0; start <= int32_t(text.size()) + 1; ++start) {
            ASSERT_EQ(search.Find(Wide(text), start), NaiveFind(text, pattern, start))
                << utf8 << " " << start;
            ASSERT_EQ(search.Find(YString::Static(utf8.c_str()), start), NaiveFind(text, pattern, start));
        }
    }
}

TEST(YTextSearchTests, StringSetPacksCopiesIntoPages) {
    YStringSet set;
    EXPECT_EQ(set.GetPageCount(), 0);
    const char* first = set.Add(Wide(u"Gain"));
    const char* second = set.Add(Wide(u"Caf\u00e9 \u0139\u0434"));
    EXPECT_EQ(set.GetPageCount(), 1);
    EXPECT_EQ(second, first + 5);
    EXPECT_STREQ(first, "Gain");
    EXPECT_EQ(std::string(second), std::string("Caf\xE9 L\x34")); // folded, else cut to 8 bits

    const char* literal = "static text";
    EXPECT_EQ(set.Add(YString::Static(literal)), literal);
    EXPECT_EQ(set.GetUsed(), 5 + 8);

    const char* big = set.Add(YString(std::u16string(8191, u'x')));
    EXPECT_EQ(set.GetPageCount(), 2);
    EXPECT_EQ(set.GetUsed(), YStringSet::kPageSize);
    EXPECT_EQ(std::strlen(big), 8191u);
    EXPECT_STREQ(first, "Gain"); // earlier copies stay where they are

    YString tooLong(std::u16string(8192, u'y'));
    ExpectThrows([&] { set.Add(tooLong); }, "YStringSet failure");
    EXPECT_EQ(set.GetPageCount(), 2);

    for (int i = 0; i < 5; ++i) set.Add(YString(std::u16string(5000, char16_t(u'a' + i))));
    EXPECT_EQ(set.GetPageCount(), 7);
    EXPECT_STREQ(first, "Gain");
    set.Clear();
    EXPECT_EQ(set.GetPageCount(), 0);
    EXPECT_EQ(set.GetUsed(), YStringSet::kPageSize);
    EXPECT_STREQ(set.Add(Wide(u"again")), "again");
}

TEST(YTextSearchTests, RemoveAtChecksTheIndexAndShrinks) {
    YStringArray array = Words({"a", "b", "c", "d", "e"});
    for (int32_t index : {-1, 5})
        ExpectThrows([&] { array.RemoveAt(index, false, true); }, "Index out of range.");
    EXPECT_EQ(array.Count(), 5);

    array.RemoveAt(1, false, true);
    EXPECT_EQ(array.Count(), 4);
    EXPECT_EQ(array.Capacity(), 4);
    EXPECT_EQ(YStringArray::JoinWords(array), "acde");

    // A kept element has been handed over before the removal.
    YString shared = YString::FromInteger(1).Append(YString(std::u16string(70, u'z')));
    array.Add(shared);
    YString taken = std::move(array[4]);
    array.RemoveAt(4, true, false);
    EXPECT_EQ(taken, shared);
    EXPECT_EQ(shared.ReferenceCount(), 2);

    YStringArray single = Words({"only"});
    single.RemoveAt(0, false, true);
    EXPECT_EQ(single.Count(), 0);
    EXPECT_EQ(single.Capacity(), 0);
    EXPECT_EQ(single.Data(), nullptr);
}

TEST(YTextSearchTests, MatchScoreOfWordLists) {
    struct Case {
        YStringArray a, b;
        int32_t score;
    };
    Case cases[] = {
        {Words({"Gain", "Out"}), Words({"Gain", "Out"}), 0x7FFFFFFF},
        {Words({"Gain", "Out"}), Words({"Gain", "In"}), 16384},
        {Words({"Gain"}), Words({"Gain", "In"}), 0x7FFFFFFE},
        {Words({"Gain", "In"}), Words({"Gain"}), 0x7FFFFFFE},
        {Words({"Low", "Gain"}), Words({"Low", "Gain", "Mid", "Band"}), 0x7FFFFFFD},
        {Words({}), Words({"a", "b"}), 0x7FFFFFFD},
        // Case counts for containment but not for runs.
        {Words({"gain", "out"}), Words({"Gain", "Out"}), 256 * 256 + 128 * 128},
        {Words({"Band", "Gain", "Out", "X"}), Words({"gain", "out", "Y"}), 256 * 256 + 128 * 128},
        // Common prefixes of unequal words.
        {Words({"Frequency", "Hi"}), Words({"Freq", "Low"}), 4},
        {Words({"Attack", "Release"}), Words({"Attack", "Ratio", "Rel"}), 16384 + 1 + 3},
    };
    cases[1].a[0] = YString(u"G\u00e0in"); // accents fold in both tests
    for (const Case& c : cases)
        EXPECT_EQ(c.a.MatchScore(c.b), c.score)
            << YStringArray::JoinWords(c.a).ToUtf8() << " / " << YStringArray::JoinWords(c.b).ToUtf8();
}
