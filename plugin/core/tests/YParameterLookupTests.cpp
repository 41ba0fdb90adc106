/*
 * Exercises the lookup pieces for parameters: sorted buckets, a name table and a key table built
 * on hashing or slots, text searches, word splitting and the static defaults. The helpers turn
 * buckets and word lists into plain vectors, so that a whole result compares in one line. Each
 * test builds its own containers and drives them from filling, through growth or shrinking, to
 * lookup, often checking sizes on both sides of a step. Sizes and positions are pinned as exact
 * numbers, so a change of growth rule or insertion order shows up here. The last test alone reads
 * data shared by the whole process.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/YHashedString.h"
#include "plugin/core/YParameterLookup.h"

namespace YParameterLookupTestsDetail {

std::vector<std::string> Names(const YParameterNameBucket& bucket) {
    std::vector<std::string> names;
    for (const YParameterNameEntry& e : bucket) names.push_back(e.name);
    return names;
}

// Splits the text in its wide and its 8-bit form and expects equal words from both, so each case
// that goes through here covers two overloads. The result comes from the wide form.
std::vector<std::string> Words(const char* text, bool joinNumbers) {
    YStringArray words;
    SplitIntoWords(YString::ConstructAnsi(text), words, joinNumbers);
    std::vector<std::string> result;
    for (const YString& w : words) result.push_back(w.ToUtf8());
    // The 8-bit form splits alike.
    YStringArray narrow;
    SplitIntoWords(text, narrow, joinNumbers);
    EXPECT_EQ(narrow.Count(), words.Count()) << text;
    // Both counts bound the loop because EXPECT_EQ above reports a mismatch and goes on; with one
    // bound the shorter list would be read past its end.
    for (int32_t i = 0; i < narrow.Count() && i < words.Count(); ++i) EXPECT_EQ(narrow[i], words[i]) << text;
    return result;
}

// The literals are read as UTF-8, so an accented letter takes two bytes here, whereas Words takes
// one byte per letter.
YStringArray List(std::initializer_list<const char*> words) {
    YStringArray list;
    for (const char* w : words) list.Add(YString::FromUtf8(w));
    return list;
}

} // namespace YParameterLookupTestsDetail

namespace LookupTests = YParameterLookupTestsDetail;

// Insert returns the position the entry took, and later entries move up: "a" takes 0 and pushes
// "b" to 1, then "c" lands at 2. The third field tells entries apart and has no part in the order.
TEST(YParameterLookupTests, SmallBucketKeepsNamesInByteOrder) {
    YParameterNameBucket bucket;
    EXPECT_EQ(bucket.Insert({"b", 0, 0}), 0);
    EXPECT_EQ(bucket.Insert({"a", 0, 1}), 0);
    EXPECT_EQ(bucket.Insert({"c", 0, 2}), 2);
    EXPECT_EQ(LookupTests::Names(bucket), (std::vector<std::string>{"a", "b", "c"}));
    // Byte order: capitals before small letters.
    EXPECT_EQ(bucket.Insert({"B", 0, 3}), 0);
    EXPECT_TRUE(bucket.IsInline());
}

// The place of an equal entry depends on how many entries the bucket held before the insertion.
// With seven, key 3 lands at position 3 and the older one moves to 4; with eight, a second "h"
// goes to position 8, behind the first. Code that reads the first match of several equal entries
// therefore sees a different one in each case.
TEST(YParameterLookupTests, EqualEntryGoesBeforeInSmallBucketAndAfterTheLastInLargeOne) {
    const char* names[] = {"a", "b", "c", "d", "e", "f", "g", "h"};
    YParameterKeyBucket keys;
    for (int32_t i = 0; i < 7; ++i) keys.Insert({i, i});
    // Seven entries: an equal key goes before the one it equals.
    EXPECT_EQ(keys.Insert({3, 100}), 3);
    EXPECT_EQ(keys[3].index, 100);
    EXPECT_EQ(keys[4].index, 3);

    YParameterNameBucket bucket;
    for (const char* n : names) bucket.Insert({n, 0, 0});
    ASSERT_EQ(bucket.Count(), 8);
    // The eighth entry has taken the bucket out of its inline storage, which the previous test
    // still saw in use with four.
    EXPECT_FALSE(bucket.IsInline());
    // Eight entries: equal to the last is appended after it.
    EXPECT_EQ(bucket.Insert({"h", 0, 9}), 8);
    EXPECT_EQ(bucket[8].index, 9);
    // ... and an inner one is bisected into place.
    EXPECT_EQ(bucket.Insert({"bb", 0, 10}), 2);
    EXPECT_EQ(LookupTests::Names(bucket),
              (std::vector<std::string>{"a", "b", "bb", "c", "d", "e", "f", "g", "h", "h"}));
}

// The keys 1 << 40, -(1 << 40) and 0 have the same low 32 bits, so a comparison cut to 32 bits
// would make them equal and fail the strict order below. Ten keys also take the bucket beyond
// eight entries, where insertion bisects.
TEST(YParameterLookupTests, KeyBucketOrdersBySignedKeyAndFinds) {
    YParameterKeyBucket bucket;
    for (int64_t key : {int64_t(5), int64_t(-3), int64_t(1) << 40, int64_t(0), int64_t(-(int64_t(1) << 40)),
                        int64_t(7), int64_t(2), int64_t(9), int64_t(-1), int64_t(4)})
        bucket.Insert({key, int32_t(key & 0xFF)});
    for (int32_t i = 1; i < bucket.Count(); ++i) EXPECT_LT(bucket[i - 1].key, bucket[i].key);
    EXPECT_EQ(bucket[0].key, -(int64_t(1) << 40));
    EXPECT_GE(bucket.Find(-3), 0);
    // 3 lies between the stored keys 2 and 4, so the search has to end between two neighbours and
    // not at an edge.
    EXPECT_EQ(bucket.Find(3), -1);
}

// Find returns a pointer to the stored index, or null when the name is absent, so index 0 stays
// distinct from "not found".
TEST(YParameterLookupTests, NameTableFindsExactNamesOnly) {
    YParameterNameTable table;
    EXPECT_EQ(table.Find("Gain"), nullptr);
    const char* names[] = {"Band 1 - Gain", "Band 1 - Freq", "Output", "Caf\xe9 Mix", "Bypass"};
    table.Init(5);
    // Five rows are rounded up to the next power of two, 8.
    EXPECT_EQ(table.BucketCount(), 8);
    for (int32_t i = 0; i < 5; ++i) table.Insert(names[i], i);
    EXPECT_EQ(table.Count(), 5);
    for (int32_t i = 0; i < 5; ++i) {
        const int32_t* index = table.Find(names[i]);
        ASSERT_NE(index, nullptr) << names[i];
        EXPECT_EQ(*index, i);
    }
    // Same bucket (the hash ignores case), but names compare byte for byte.
    EXPECT_EQ(YParameterNameTable::Hash("output"), YParameterNameTable::Hash("Output"));
    EXPECT_EQ(table.Find("output"), nullptr);
    // Wide names are narrowed with accents folded: an accented letter outside
    // Latin-1 finds its base letter.
    ASSERT_NE(table.Find(YString(u"Band 1 - Gain")), nullptr);
    // The accented letter here is within Latin-1 and narrows to the single byte \xe9 under which
    // the name was stored. Folding it to "e" would miss that row.
    ASSERT_NE(table.Find(YString(u"Caf\u00e9 Mix")), nullptr);
    EXPECT_EQ(*table.Find(YString(u"Outp\u0169t")), 2);
    // The table's hash has to agree with the hash of the string type, or a name hashed one way
    // would be sought in the wrong bucket.
    EXPECT_EQ(YParameterNameTable::Hash("Band 1 - Gain"), YNameHash(YString("Band 1 - Gain")));
    table.Clear();
    EXPECT_TRUE(table.IsEmpty());
    EXPECT_EQ(table.Find("Output"), nullptr);
}

// Bucket counts are the row count rounded up to a power of two: 8 stays 8, while 9 becomes 16.
// Zero rows give no buckets, and the table then makes them on demand.
TEST(YParameterLookupTests, BucketCountsFollowTheRowCount) {
    struct Case {
        int32_t rows, buckets;
    };
    for (const Case& c : {Case{1, 1}, Case{2, 2}, Case{3, 4}, Case{8, 8}, Case{9, 16}, Case{0, 0}}) {
        YParameterNameTable names;
        names.Init(c.rows);
        EXPECT_EQ(names.BucketCount(), c.buckets) << c.rows;
    }
    // A table without buckets makes 32 on its first insertion.
    YParameterNameTable names;
    names.Insert("A", 0);
    EXPECT_EQ(names.BucketCount(), 32);
}

// A slot count is the smallest power of two whose three quarters hold the rows. Six rows fill 8
// slots to exactly 6/8, nine need 16, and 1500 fit in 2048 because the limit there is 1536.
TEST(YParameterLookupTests, KeyTableSlotsStayAtMostThreeQuartersFull) {
    struct Case {
        int32_t rows, slots;
    };
    // Init's room takes its rows without growing.
    for (const Case& c : {Case{0, 0}, Case{1, 2}, Case{3, 4}, Case{6, 8}, Case{9, 16}, Case{1500, 2048}}) {
        YParameterKeyTable keys;
        keys.Init(c.rows);
        EXPECT_EQ(keys.SlotCount(), c.slots) << c.rows;
        // Keys 4096 apart agree in their low 12 bits. A slot choice made from those bits alone
        // would send every row to one place, so this also tries how collisions are handled.
        for (int32_t i = 0; i < c.rows; ++i) keys.Insert(int64_t(i) * 4096, i);
        // The same count after filling proves that no insertion made the table grow.
        EXPECT_EQ(keys.SlotCount(), c.slots) << c.rows;
        for (int32_t i = 0; i < c.rows; ++i) ASSERT_EQ(keys.Find(int64_t(i) * 4096), i) << c.rows;
    }
    // Without room the first insertion makes 64 slots; the 49th row doubles them.
    YParameterKeyTable keys;
    keys.Insert(12, 0);
    EXPECT_EQ(keys.SlotCount(), 64);
    // With the first row this makes 49, one more than the 48 that 64 slots may hold. The keys
    // agree in their low six bits, and all must still be found after the doubling.
    for (int32_t i = 1; i < 49; ++i) keys.Insert(12 + 64 * i, i);
    EXPECT_EQ(keys.SlotCount(), 128);
    for (int32_t i = 0; i < 49; ++i) EXPECT_EQ(keys.Find(12 + 64 * i), i);
    // A key inserted again names its latest row.
    keys.Insert(12, 7);
    EXPECT_EQ(keys.Find(12), 7);
    EXPECT_EQ(keys.Count(), 49);
}

// Changing the capacity moves the buckets, and a small bucket keeps its entries within itself. One
// that still pointed at its old place would fail the lookups after each move. Reserve(3) rounds up
// to 4, a smaller Reserve leaves that alone, and only ShrinkToFit goes back to 2.
TEST(YParameterLookupTests, ReserveAndShrinkKeepInlineBucketsValid) {
    YParameterNameTable table;
    table.Init(2);
    table.Insert("x", 0);
    table.Insert("y", 1);
    table.Reserve(3);
    EXPECT_EQ(table.Capacity(), 4);
    table.Reserve(2);
    EXPECT_EQ(table.Capacity(), 4);
    ASSERT_NE(table.Find("x"), nullptr);
    EXPECT_EQ(*table.Find("y"), 1);
    table.ShrinkToFit();
    EXPECT_EQ(table.Capacity(), 2);
    EXPECT_EQ(*table.Find("x"), 0);
    EXPECT_EQ(*table.Find("y"), 1);
}

TEST(YParameterLookupTests, KeyTableFindsObjectsByAddress) {
    int objects[40];
    YParameterKeyTable table;
    table.Init(40);
    for (int32_t i = 0; i < 40; ++i) table.Insert(YParameterKeyTable::KeyOf(&objects[i]), i);
    for (int32_t i = 0; i < 40; ++i) EXPECT_EQ(table.Find(YParameterKeyTable::KeyOf(&objects[i])), i);
    int other = 0;
    // A second live object cannot share an address with the array, so this key is surely absent.
    EXPECT_EQ(table.Find(YParameterKeyTable::KeyOf(&other)), -1);
    table.Clear();
    EXPECT_EQ(table.Find(YParameterKeyTable::KeyOf(&objects[0])), -1);
}

// The start is clamped, not refused: a forward search from -3 begins at 0, and one from 6 is past
// the five letters and finds nothing. Backwards, the start is the last position where a match may
// begin, so "ab" from 2 gives 0 although another stands at 3.
TEST(YParameterLookupTests, FindAndFindLastAreCaseSensitive) {
    const YString text("abcab");
    struct Case {
        const char* needle;
        int32_t start, found;
    };
    for (const Case& c : {Case{"b", 0, 1}, Case{"b", 2, 4}, Case{"b", 6, -1}, Case{"B", 0, -1},
                          Case{"ab", -3, 0}, Case{"", 5, 5}, Case{"cabx", 0, -1}})
        EXPECT_EQ(FindText(text, YString::Static(c.needle), c.start), c.found) << c.needle << " " << c.start;
    for (const Case& c : {Case{"ab", 10, 3}, Case{"ab", 2, 0}, Case{"ab", -1, -1}, Case{"AB", 10, -1}})
        EXPECT_EQ(FindLastText(text, YString::Static(c.needle), c.start), c.found)
            << c.needle << " " << c.start;
    // A wide text and an 8-bit text compare by unit value.
    EXPECT_EQ(FindText(YString(u"x\u00e9y"), YString("\xe9"), 0), 1);
}

// Joining attaches pure numbers to what stands before them, several in a row included: "LFO 1 2"
// stays one word. "2x" is not a pure number and stands alone. The byte \xe9 separates words, so it
// vanishes from the result.
TEST(YParameterLookupTests, SplitIntoWordsJoinsTrailingNumbers) {
    using W = std::vector<std::string>;
    struct Case {
        const char* text;
        bool join;
        W words;
    };
    for (const Case& c :
         {Case{"Band 1 - Gain 2x", true, W{"Band 1", "Gain", "2x"}},
          Case{"Band 1 - Gain 2x", false, W{"Band", "1", "Gain", "2x"}},
          Case{"LFO 1 2 Rate", true, W{"LFO 1 2", "Rate"}}, Case{"Mod-3x", true, W{"Mod", "3x"}},
          Case{"  ", true, W{}}, Case{"Band 12", true, W{"Band 12"}}, Case{"1 2 3", true, W{"1 2 3"}},
          Case{"Caf\xe9 Mix", true, W{"Caf", "Mix"}}})
        EXPECT_EQ(LookupTests::Words(c.text, c.join), c.words) << c.text;
}

// A repeated word counts each time: two "A" against one give 2, so the result can exceed the
// length of the shorter list.
TEST(YParameterLookupTests, CommonWordsFoldAccentsButKeepCase) {
    struct Case {
        YStringArray a, b;
        int32_t common;
    };
    Case cases[] = {{LookupTests::List({"Gain", "Band 1"}), LookupTests::List({"Band 1", "Gain"}), 2},
                    {LookupTests::List({"gain"}), LookupTests::List({"Gain"}), 0},
                    {LookupTests::List({"Caf\xc3\xa9"}), LookupTests::List({"Cafe"}), 1},
                    {LookupTests::List({"A", "A"}), LookupTests::List({"A"}), 2},
                    {LookupTests::List({}), LookupTests::List({"A"}), 0}};
    // The loop variable must stay a reference into the named array, since the failure message gets
    // the case number by subtracting addresses.
    for (const Case& c : cases) EXPECT_EQ(CountCommonWords(c.a, c.b), c.common) << &c - cases;
}

// The number is joined to its word here too, so "Gain (Band 1)" becomes the two words "Gain" and
// "Band 1".
TEST(YParameterLookupTests, WordCacheReadsParenthesesAsSpaces) {
    YParameterWordCache cache;
    EXPECT_TRUE(cache.IsEmpty());
    cache.Add(YString("Gain (Band 1)"));
    cache.Add(YString("Output"));
    ASSERT_EQ(cache.Count(), 2);
    ASSERT_EQ(cache[0].Count(), 2);
    EXPECT_EQ(cache[0][0], "Gain");
    EXPECT_EQ(cache[0][1], "Band 1");
    cache.Clear();
    EXPECT_TRUE(cache.IsEmpty());
}

TEST(YParameterLookupTests, StringListTruncateKeepsOrReleasesStorage) {
    YStringListArray lists;
    for (int32_t i = 0; i < 6; ++i) lists.AddList().Add(YString::FromInteger(i));
    // Read from the list instead of written as a number, because how far it grows is not what is
    // tested.
    const int32_t capacity = lists.Capacity();
    lists.Truncate(2, true);
    EXPECT_EQ(lists.Count(), 2);
    EXPECT_EQ(lists.Capacity(), capacity);
    EXPECT_EQ(lists[1][0], "1");
    lists.Truncate(1, false);
    EXPECT_EQ(lists.Count(), 1);
    EXPECT_EQ(lists.Capacity(), 1);
    // Truncating to more than there is must neither add lists nor fail.
    lists.Truncate(5, false);
    EXPECT_EQ(lists.Count(), 1);
}

// These objects are shared by the process, so a test that changes them has to put them back, or
// this one fails depending on the order of the run.
TEST(YParameterLookupTests, StaticDataStartsWithItsLoadValues) {
    EXPECT_EQ(YPluginStatics::UndoSuspensionCounter().load(), 0);
    for (const YString& text : YPluginStatics::DefaultHostInformation().texts) EXPECT_TRUE(text.IsEmpty());
    const YDefaultModulationContext& context = YPluginStatics::DefaultModulationContext();
    EXPECT_EQ(context.owner, nullptr);
    EXPECT_EQ(context.active, 0);
    EXPECT_EQ(context.analogDriftScale, 0.5);
    EXPECT_EQ(context.furtherValue, 0.0);
    // Two calls must give the same object; a counter returned anew each time would lose its
    // suspensions.
    EXPECT_EQ(&YPluginStatics::UndoSuspensionCounter(), &YPluginStatics::UndoSuspensionCounter());
}
