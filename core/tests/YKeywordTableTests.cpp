/*
 * Checks YKeywordTable, which maps a text to its index in a fixed keyword list, ignoring case and
 * accents, and gives -1 for unknown texts. The table builds itself on the first Find: keywords are
 * hashed by a prefix of the text, and those that share a home slot are linked through Next.
 * ExpectLayout pins that internal arrangement, while ExpectEveryKeywordFound only checks lookups.
 * The last test races two first lookups to check that building is sound across threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/YKeywordTable.h"

namespace YKeywordTableTestsDetail {

const char* const kSides[] = {"Left", "Center", "Right"};
const char* const kStates[] = {"off", "on", "grayed"};
const char* const kModes[] = {"Mode 1", "Mode 2"};
const char* const kAnswers[] = {"yes", "no", "notice", "question", "exclamation"};
const char* const kSame[] = {"same", "same1", "same2"};
const char* const kPriorities[] = {"Idle", "Lowest", "Low", "Normal", "High", "Highest", "Critical"};
const char* const kFontStyles[] = {"normal", "bold",   "italic", "small",
                                   "large1", "large2", "large3", "large4"};
// The order forms rows of four: index / 4 gives the vertical part and index % 4 the horizontal
// one, as "left,top" at 5 = 1 * 4 + 1. Removing "yyy" or "xxx" would shift the entries behind it.
const char* const kAlignments[] = {"center,center", "left,center", "right,center", "yyy",
                                   "center,top",    "left,top",    "right,top",    "xxx",
                                   "center,bottom", "left,bottom", "right,bottom"};
const char* const kSlopes[] = {"Off",   "HP 6",  "HP 12", "HP 24", "HP 36",  "HP 48",
                               "HP 60", "HP 72", "HP 84", "HP 96", "HP 108", "HP 120"};
const char* const kChannelModes[] = {"Left + Right",
                                     "Left",
                                     "Right",
                                     "Mono",
                                     "Stereo",
                                     "Mono + Stereo",
                                     "Left + Right (neg)",
                                     "Left & zero Right",
                                     "Right & zero Left",
                                     "Mono & zero Stereo",
                                     "Stereo & zero Mono",
                                     "Surround",
                                     "Ambisonics"};

// Each char becomes one UTF-16 unit, which is right for ASCII keywords only; where char is signed,
// a byte above 127 would widen to a wrong unit.
YString WidenedKeyword(const char* text) {
    const std::string bytes(text);
    return YString(std::u16string(bytes.begin(), bytes.end()));
}

std::string UpperKeyword(const char* text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return upper;
}

// Slot(s) is the index of the keyword stored in slot s, and Next(s) is the following slot of its
// chain, where N marks the end. Both vectors need N entries.
template <int32_t N>
void ExpectLayout(YKeywordTable<N>& table, int32_t prefixLength, const std::vector<int32_t>& slot,
                  const std::vector<int32_t>& next) {
    for (int32_t s = 0; s < N; ++s) {
        EXPECT_EQ(table.Slot(s), slot[size_t(s)]) << "slot " << s;
        EXPECT_EQ(table.Next(s), next[size_t(s)]) << "next " << s;
    }
    EXPECT_EQ(table.PrefixLength(), prefixLength);
}

// Every keyword finds its own index as a literal, in capitals and as UTF-16.
template <int32_t N> void ExpectEveryKeywordFound(const char* const (&keywords)[N]) {
    // N comes from the array itself, so a list can grow without a second number to update.
    YKeywordTable<N> table(keywords);
    for (int32_t k = 0; k < N; ++k) {
        const std::string upper = UpperKeyword(keywords[k]);
        EXPECT_EQ(table.Find(YString::Static(keywords[k])), k) << keywords[k];
        EXPECT_EQ(table.Find(YString::ConstructAnsi(upper.c_str())), k) << upper;
        EXPECT_EQ(table.Find(WidenedKeyword(upper.c_str())), k) << upper;
        EXPECT_EQ(table.Find(YShortString::ConstructAnsi(keywords[k])), k) << keywords[k];
        EXPECT_STREQ(table.Keyword(k), keywords[k]);
    }
}

} // namespace YKeywordTableTestsDetail

using namespace YKeywordTableTestsDetail;

TEST(YKeywordTableTests, MatchesWholeTextsIgnoringCaseAndAccents) {
    YKeywordTable<3> table(kSides);
    struct Case {
        const char* text;
        int32_t index;
    };
    // Texts are compared whole and untrimmed, so a missing letter, an extra letter or a blank at
    // either end gives -1.
    for (const Case& c : {Case{"LEFT", 0}, Case{"left", 0}, Case{"Left", 0}, Case{"Left ", -1},
                          Case{"Lef", -1}, Case{"Lefty", -1}, Case{"", -1}, Case{" Left", -1},
                          Case{"RIGHT", 2}, Case{"Cent\xE9r", 1}, Case{"CENT\xC9R", 1}}) {
        EXPECT_EQ(table.Find(YString::Static(c.text)), c.index) << c.text;
        EXPECT_EQ(table.Find(YString::ConstructAnsi(c.text)), c.index) << c.text;
    }
    EXPECT_EQ(table.Find(YString(std::u16string_view(u"c\u00e9nter"))), 1);
    EXPECT_EQ(table.Find(YSmallString("on")), -1);
    // An embedded zero does not end the text early.
    EXPECT_EQ(table.Find(YString(std::u16string_view(u"Left\0x", 6))), -1);
}

TEST(YKeywordTableTests, BuildsOnTheFirstLookupOnly) {
    YKeywordTable<3> table(kStates);
    EXPECT_FALSE(table.IsBuilt());
    EXPECT_EQ(table.Find(YString("ON")), 1);
    EXPECT_TRUE(table.IsBuilt());
    // "off" and "on" share the prefix "o". Their chain starts in slot 2 with "off" and goes on to
    // slot 0 with "on", whose next value 3 ends it.
    ExpectLayout(table, 1, {1, 2, 0}, {3, 3, 0});
    EXPECT_EQ(table.Find(YString("grayed")), 2);
    // The second lookup must leave the arrangement as it was.
    ExpectLayout(table, 1, {1, 2, 0}, {3, 3, 0});
}

TEST(YKeywordTableTests, ChainsKeywordsThatShareAHomeSlot) {
    YKeywordTable<2> modes(kModes);
    EXPECT_EQ(modes.Find(YString("mode 2")), 1);
    EXPECT_EQ(modes.Find(YString("Mode 3")), -1);
    EXPECT_EQ(modes.Find(YString("Mode")), -1);
    ExpectLayout(modes, 1, {0, 1}, {1, 2});

    YKeywordTable<5> answers(kAnswers);
    EXPECT_EQ(answers.Find(YString("Notice")), 2);
    // With two prefix characters "no" and "notice" still collide. Finding "Notice" visits slot 4
    // ("no"), fails on the whole text, then follows Next to slot 0 ("notice").
    ExpectLayout(answers, 2, {2, 4, 0, 3, 1}, {5, 5, 5, 1, 0});

    // The search runs to the longest keyword and keeps prefix length 1.
    YKeywordTable<3> same(kSame);
    EXPECT_EQ(same.Find(YString("SAME2")), 2);
    EXPECT_EQ(same.Find(YString("same1")), 1);
    EXPECT_EQ(same.Find(YString("Same")), 0);
    EXPECT_EQ(same.Find(YString("same3")), -1);
    // The chain runs through slots 1, 2 and 0, that is "same", "same2", "same1", so chain order
    // need not be list order. "same3" walks all of it before failing.
    ExpectLayout(same, 1, {1, 0, 2}, {3, 2, 0});
}

TEST(YKeywordTableTests, FindsEveryKeywordOfTheSystemsLists) {
    ExpectEveryKeywordFound(kSides);
    ExpectEveryKeywordFound(kStates);
    ExpectEveryKeywordFound(kModes);
    ExpectEveryKeywordFound(kAnswers);
    ExpectEveryKeywordFound(kSame);
    ExpectEveryKeywordFound(kPriorities);
    ExpectEveryKeywordFound(kFontStyles);
    ExpectEveryKeywordFound(kAlignments);
    ExpectEveryKeywordFound(kSlopes);
    ExpectEveryKeywordFound(kChannelModes);
}

TEST(YKeywordTableTests, FirstLookupsFromTwoThreadsAgree) {
    // Fresh tables, so that every round races on the build.
    for (int round = 0; round < 50; ++round) {
        auto table = std::make_unique<YKeywordTable<13>>(kChannelModes);
        std::atomic<int> ready{0};
        // -2 differs from the -1 of a failed lookup, so a thread that stored nothing can be told
        // apart.
        int32_t found[2] = {-2, -2};
        auto lookUp = [&](int thread, const char* text) {
            // Each thread announces itself and waits for the other, so that both call Find at
            // nearly the same moment.
            ready.fetch_add(1);
            while (ready.load() < 2) std::this_thread::yield();
            found[thread] = table->Find(YString::Static(text));
        };
        std::thread first(lookUp, 0, "Ambisonics");
        std::thread second(lookUp, 1, "mono + stereo");
        // Both joins must come before the ASSERTs: they make the results visible here, and
        // returning with a thread still joinable would terminate the program.
        first.join();
        second.join();
        ASSERT_EQ(found[0], 12) << round;
        ASSERT_EQ(found[1], 5) << round;
    }
}
