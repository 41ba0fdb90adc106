/*
 * Checks the name hash, the hashed string and three bucket maps: text to object, text to text, and
 * 64-bit integer to object. A table is made with 32 buckets on the first insertion, unless Init
 * has set another size, and a clear drops it again. Entries stay sorted within a bucket, and equal
 * keys are kept side by side instead of replaced. The object maps delete what they hold on removal
 * and destruction, so the tests count deletions through Tracked, and pass a stack object only
 * where a clear is told to forget it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/YHashedString.h"
#include "core/YStringHashMap.h"
#include "core/YTextCompare.h"

namespace YStringHashMapTestsDetail {

// An owned polymorphic object that counts its deletions.
struct Tracked {
    // The counter must outlive the object, so the tests declare deaths ahead of the map that
    // deletes into it.
    Tracked(int* deaths, int id) : deaths(deaths), id(id) {}
    virtual ~Tracked() { ++*deaths; }
    int* deaths;
    int id;
};

YString Text(const char16_t* units) {
    return YString(std::u16string_view(units));
}
YString Utf8(const char* text) {
    return YString::FromUtf8(text);
}

// Names that spread over all buckets and crowd some past the scan limit.
std::vector<YString> ManyNames(int count) {
    std::vector<YString> names;
    // 7919 and 1000 share no factor, so the names differ for counts up to 1000, and they come
    // unsorted: Name 0, Name 919, Name 838.
    for (int i = 0; i < count; i++)
        names.push_back(Utf8(("Name " + std::to_string(i * 7919 % 1000)).c_str()));
    return names;
}

// Equal neighbours pass, since the maps keep duplicate keys.
template <typename Bucket, typename KeyOf> bool BucketsAreSorted(const Bucket& bucket, KeyOf keyOf) {
    for (int i = 1; i < bucket.Count(); i++)
        if (CompareTextNoCase(keyOf(bucket[i - 1]), keyOf(bucket[i])) > 0) return false;
    return true;
}

// Entry and bucket layouts: a text key and an 8-byte value, four entries inline.
static_assert(sizeof(YNamedObject) == 136);
// Two texts of 128 bytes, which is what the 136 above leaves for the key beside its 8-byte value.
static_assert(sizeof(YStringPair) == 256);
// 560 is four entries of 136, which make 544, and 16 bytes besides.
static_assert(sizeof(YStringHashMapCore::Bucket) == 560);
static_assert(sizeof(YInt64HashMapCore::Bucket) == 16 + 4 * 16);

TEST(YStringHashMapTests, NameHashLowersOnlyAsciiLetters) {
    static_assert(YNameHash("name", 4) == 0xE6E17F14u);
    struct Case {
        YString text;
        uint32_t hash;
    };
    for (const Case& c :
         {Case{"name", 0xE6E17F14u}, Case{"NAME", 0xE6E17F14u}, Case{Text(u"NaMe"), 0xE6E17F14u},
          Case{"value", 0x1E720953u}, Case{"target", 0xA2220B09u}, Case{"", 0u}, Case{Text(u""), 0u}})
        EXPECT_EQ(YNameHash(c.text), c.hash) << c.text.ToUtf8();

    // Accented letters keep their codes: 8-bit and UTF-16 forms agree, the plain name differs.
    YString latin1 = YString::Static("n\xE0me");
    EXPECT_EQ(YNameHash(latin1), YNameHash(Text(u"n\u00E0me")));
    EXPECT_EQ(YNameHash(latin1), YNameHash(Text(u"N\u00E0ME")));
    EXPECT_NE(YNameHash(latin1), YNameHash(YString("name")));
    // The low five bits pick the bucket in a table of 32. The tests below look into bucket 20
    // directly for this name.
    EXPECT_EQ(YNameHash(YString("name")) & 31, 20u);
    EXPECT_EQ(YNameHash(latin1) & 31, 29u);
}

TEST(YStringHashMapTests, HashedStringsCompareHashFirstThenTextWithoutCase) {
    YHashedString value;
    EXPECT_EQ(value.Assign(YString("Value")).Hash(), 0x1E720953u);
    EXPECT_EQ(value.Text(), "Value");
    EXPECT_EQ(YHashedString().Assign(YString()).Hash(), 0u);
    EXPECT_EQ(YHashedString("value").Hash(), 0x1E720953u);
    // The hash is worked out at compile time and passed in with the text and its length.
    constexpr uint32_t targetHash = YNameHash("target", 6);
    YHashedString target("target", 6, targetHash);
    EXPECT_EQ(target.Text().GetMode(), YShortString::kStatic);

    YHashedString upper, accented, longName, longUpper;
    upper.Assign(Text(u"NAME"));
    accented.Assign(Text(u"Nam\u00E9"));
    longName.Assign(Text(u"a rather long attribute name of many letters"));
    longUpper.Assign(YString("A RATHER LONG ATTRIBUTE NAME OF MANY LETTERS"));
    // With equal hashes the text comparison decides, and it ignores case.
    EXPECT_EQ(YHashedString("Name").Compare(upper), 0);
    EXPECT_NE(YHashedString("Name").Compare(accented), 0);
    EXPECT_EQ(longName.Compare(longUpper), 0);
    EXPECT_EQ(longName.Text(), "a rather long attribute name of many letters");
    // The result is the wrapped 32-bit difference of the hashes, not their unsigned order:
    // 0x1E720953 - 0xA2220B09 wraps to 0x7C4FFE4A, which is positive, so the smaller hash compares
    // as greater. Swapping the sides flips the sign.
    EXPECT_EQ(value.Compare(target), int32_t(0x1E720953u - 0xA2220B09u));
    EXPECT_EQ(target.Compare(value), int32_t(0xA2220B09u - 0x1E720953u));
}

TEST(YStringHashMapTests, FindIgnoresCaseButNotAccents) {
    int deaths = 0;
    YStringHashMap<Tracked> map;
    // A lookup before the first Set finds no table and must not make one.
    EXPECT_EQ(map.Find("name"), nullptr);
    EXPECT_EQ(map.BucketCount(), 0);
    Tracked* object = new Tracked(&deaths, 1);
    map.Set("name", object);
    EXPECT_EQ(map.BucketCount(), 32);
    EXPECT_EQ(map.GetBucket(20).Count(), 1);

    EXPECT_EQ(map.Find("NAME"), object);
    EXPECT_EQ(map.Find(Text(u"Name")), object);
    // This name hashes to bucket 29 while the stored one sits in bucket 20, so the accent alone
    // keeps them apart.
    EXPECT_EQ(map.Find(Text(u"n\u00E0me")), nullptr);
    EXPECT_EQ(map.Find("names"), nullptr);
    EXPECT_EQ(deaths, 0);
}

TEST(YStringHashMapTests, ManyNamesStaySortedAndFindable) {
    int deaths = 0;
    std::vector<YString> names = ManyNames(400);
    {
        YStringHashMap<Tracked> map;
        // 400 names make 12.5 a bucket on average, so sorted insertion is tried on crowded buckets
        // as well.
        for (int i = 0; i < int(names.size()); i++) map.Set(names[i], new Tracked(&deaths, i));
        EXPECT_EQ(map.Count(), 400);
        for (int b = 0; b < 32; b++)
            EXPECT_TRUE(BucketsAreSorted(map.GetBucket(b), [](const YNamedObject& e) -> const YString& {
                return e.name;
            })) << b;
        for (int i = 0; i < int(names.size()); i++) {
            YString lowered = names[i];
            lowered.MakeLower();
            Tracked* found = map.Find(lowered);
            ASSERT_NE(found, nullptr) << i;
            // The id shows that the lookup reached this name's own object and not a neighbour in
            // the bucket.
            EXPECT_EQ(found->id, i);
        }
        for (int i = 0; i < 200; i++) map.Remove(names[i]);
        EXPECT_EQ(map.Count(), 200);
        EXPECT_EQ(deaths, 200);
        for (int i = 0; i < 200; i++) EXPECT_EQ(map.Find(names[i]), nullptr) << i;
        for (int i = 200; i < 400; i++) EXPECT_NE(map.Find(names[i]), nullptr) << i;
        // Removal also gives back room: with half the names gone, a bucket must have the capacity
        // that ShrinkTarget gives for its present count.
        for (int b = 0; b < 32; b++) {
            const auto& bucket = map.GetBucket(b);
            EXPECT_EQ(bucket.Capacity(), bucket.ShrinkTarget(bucket.Count())) << b;
        }
    }
    // Leaving the scope destroyed the map and with it the 200 objects that were left.
    EXPECT_EQ(deaths, 400);
}

TEST(YStringHashMapTests, SetNeverReplacesAndRemoveDeletesOneEntry) {
    int deaths = 0;
    YStringHashMap<Tracked> map;
    map.Set("name", new Tracked(&deaths, 1));
    // Differs from the first name in case alone, so it has the same hash and lands in the same
    // bucket.
    map.Set("NAME", new Tracked(&deaths, 2));
    EXPECT_EQ(map.Count(), 2);
    EXPECT_EQ(map.GetBucket(20).Count(), 2);

    map.Remove("missing");
    EXPECT_EQ(map.Count(), 2);
    // Both entries match and one goes; the checks leave open which of the two it is.
    map.Remove("Name");
    EXPECT_EQ(map.Count(), 1);
    EXPECT_EQ(deaths, 1);
    ASSERT_NE(map.Find("name"), nullptr);
    map.Remove("name");
    EXPECT_EQ(map.Find("name"), nullptr);
    EXPECT_EQ(deaths, 2);
    // An emptied bucket drops to capacity 0, not to the four inline entries.
    EXPECT_EQ(map.GetBucket(20).Capacity(), 0);
}

TEST(YStringHashMapTests, ClearsMakeTheTableAgainOnTheNextSet) {
    int deaths = 0;
    Tracked kept(&deaths, 1);
    YStringHashMap<Tracked> map;
    // One stack object stands under 20 names, so the map must be told to forget it before the map
    // is destroyed.
    for (const YString& name : ManyNames(20)) map.Set(name, &kept);
    map.Clear(false, false); // the owners delete the objects
    EXPECT_EQ(map.Count(), 0);
    EXPECT_EQ(map.BucketCount(), 0);
    EXPECT_EQ(map.Find("Name 0"), nullptr);
    EXPECT_EQ(deaths, 0);

    Tracked* owned = new Tracked(&deaths, 2);
    map.Set("Name 0", owned);
    EXPECT_EQ(map.BucketCount(), 32);
    EXPECT_EQ(map.Find("name 0"), owned);
    // These flags leave the object alive, which is why owned can be set again below.
    map.ClearEntries(true, true);
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(map.BucketCount(), 0);

    map.Set("Name 0", owned);
    map.Set("Name 1", new Tracked(&deaths, 3));
    // With both flags false ClearEntries deletes the objects, whereas Clear with the same flags
    // left them alone above.
    map.ClearEntries(false, false);
    EXPECT_EQ(deaths, 2);
    map.Remove("Name 0"); // no table: nothing happens
    EXPECT_EQ(map.Find("Name 0"), nullptr);
}

TEST(YStringHashMapTests, TextMapFindsValuesInsideTheMap) {
    YStringHashMap2 map;
    EXPECT_EQ(map.Find("alias"), nullptr);
    std::vector<YString> names = ManyNames(300);
    for (int i = 0; i < int(names.size()); i++) map.Set(names[i], YString::FromInteger(i));
    EXPECT_EQ(map.Count(), 300);
    EXPECT_EQ(map.BucketCount(), 32);
    for (int b = 0; b < 32; b++)
        EXPECT_TRUE(BucketsAreSorted(map.GetBucket(b), [](const YStringPair& p) -> const YString& {
            return p.key;
        })) << b;
    for (int i = 0; i < int(names.size()); i++) {
        YString* value = map.Find(names[i]);
        ASSERT_NE(value, nullptr) << i;
        EXPECT_EQ(*value, YString::FromInteger(i)) << i;
    }

    map.Set("Alias", "first");
    map.Set("ALIAS", "second");
    EXPECT_EQ(map.Count(), 302);
    // The pointer leads to the stored value, so writing through it changes the map. Two entries
    // match this name, and the next Find must reach the same one. The pointer isn't used past the
    // Clear below.
    YString* value = map.Find("alias");
    ASSERT_NE(value, nullptr);
    *value = YString("changed");
    EXPECT_EQ(*map.Find("alias"), "changed");
    EXPECT_EQ(map.Find(Text(u"\u00C0lias")), nullptr);

    map.Clear(false, false);
    EXPECT_EQ(map.Count(), 0);
    EXPECT_EQ(map.Find("alias"), nullptr);
    map.Set("alias", "again");
    EXPECT_EQ(*map.Find("ALIAS"), "again");
}

TEST(YStringHashMapTests, Int64InitRoundsToAPowerOfTwo) {
    int deaths = 0;
    YInt64HashMap<Tracked> map;
    struct Case {
        int32_t n, buckets;
    };
    // One map goes through these sizes, up and down. 5 rounds up to 8 and 33 to 64, while 0 leaves
    // no table and a mask of -1, which can't pick a bucket.
    for (const Case& c : {Case{5, 8}, Case{2, 2}, Case{1, 1}, Case{33, 64}, Case{32, 32}, Case{0, 0}}) {
        map.Init(c.n);
        EXPECT_EQ(map.BucketCount(), c.buckets) << c.n;
        EXPECT_EQ(map.Mask(), c.buckets - 1) << c.n;
    }
    map.Init(5);
    // 128 & 7 is 0, so a result of 1 shows that higher bits of the key are mixed in before
    // masking.
    EXPECT_EQ(map.BucketOf(128), 1);
    EXPECT_EQ(map.BucketOf(7), 7);
    EXPECT_EQ(map.BucketOf(int64_t(0x7FFFFFFF00000080)), 1); // only the low 32 bits count
    EXPECT_EQ(deaths, 0);
}

TEST(YStringHashMapTests, Int64BucketsStaySortedWithNewEqualKeysFirst) {
    int deaths = 0;
    YInt64HashMap<Tracked> map;
    // Multiples of 4096 all fall into bucket 0 of 32.
    Tracked* firstThree = new Tracked(&deaths, 1);
    Tracked* secondThree = new Tracked(&deaths, 2);
    map.Insert(5 * 4096, new Tracked(&deaths, 0));
    map.Insert(3 * 4096, firstThree);
    map.Insert(9 * 4096, new Tracked(&deaths, 0));
    // InsertInBucket returns the index where the entry went and leaves Count alone, so AddToCount
    // has to follow.
    EXPECT_EQ(map.InsertInBucket(3 * 4096, secondThree), 0);
    map.AddToCount(1);
    EXPECT_EQ(map.BucketCount(), 32);
    const auto& bucket = map.GetBucket(0);
    std::vector<int64_t> keys;
    for (const YInt64Entry& e : bucket) keys.push_back(e.key / 4096);
    EXPECT_EQ(keys, (std::vector<int64_t>{3, 3, 5, 9}));
    EXPECT_EQ(bucket[0].object, secondThree);
    EXPECT_EQ(bucket[1].object, firstThree);

    // Past seven entries: append, front, and bisection between neighbours or before an equal key.
    for (int64_t k : {20, 1, 7, 11, 15}) map.Insert(k * 4096, new Tracked(&deaths, int(k)));
    struct Case {
        int64_t key;
        int32_t index;
    };
    // The cases depend on their order. The bucket starts as 1 3 3 5 7 9 11 15 20, so 30 is
    // appended at 9 and 20 goes before its equal at 8. By the time 11 comes, the new 0, 1 and 8
    // have moved the old 11 from index 6 to 9, and the new one takes that place.
    for (const Case& c : {Case{30, 9}, Case{20, 8}, Case{0, 0}, Case{1, 1}, Case{8, 7}, Case{11, 9}})
        EXPECT_EQ(map.InsertInBucket(c.key * 4096, new Tracked(&deaths, 0)), c.index) << c.key;
    map.AddToCount(6);
    keys.clear();
    for (const YInt64Entry& e : map.GetBucket(0)) keys.push_back(e.key / 4096);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    EXPECT_EQ(map.Count(), 15);
    // The newer 11 carries id 0 and stands before the one with id 11, so Find gives the newest of
    // equal keys.
    EXPECT_EQ(map.Find(11 * 4096)->id, 0);
    EXPECT_EQ(map.Find(15 * 4096)->id, 15);
    EXPECT_EQ(map.Find(16 * 4096), nullptr);
    EXPECT_EQ(map.GetBucket(0).Count(), 15);

    // These flags do delete the objects: nine from before the table of cases and six from it.
    map.Clear(false, true);
    EXPECT_EQ(deaths, 15);
    EXPECT_EQ(map.Count(), 0);
    EXPECT_EQ(map.BucketCount(), 0);
}

TEST(YStringHashMapTests, Int64InitKeepsKeysFindableAndShrinkingDeletesDroppedBuckets) {
    int deaths = 0;
    YInt64HashMap<Tracked> map;
    for (int64_t k = 0; k < 500; k++) map.Insert(k * 37, new Tracked(&deaths, int(k)));
    EXPECT_EQ(map.BucketCount(), 32);
    map.Init(100);
    EXPECT_EQ(map.BucketCount(), 128);
    EXPECT_EQ(map.Count(), 500);
    for (int64_t k = 0; k < 500; k++) {
        Tracked* found = map.Find(k * 37);
        ASSERT_NE(found, nullptr) << k;
        EXPECT_EQ(found->id, k);
    }
    std::vector<bool> kept;
    // This has to be worked out while the table has 128 buckets, since BucketOf depends on the
    // current size.
    for (int64_t k = 0; k < 500; k++) kept.push_back(map.BucketOf(k * 37) < 16);
    int dropped = 0;
    for (int b = 16; b < 128; b++) dropped += map.GetBucket(b).Count();
    // Shrinking cuts off buckets 16 to 127 and deletes their objects instead of moving them. A key
    // in bucket 5 keeps its place, while one in bucket 21 is lost, although 21 & 15 is 5.
    map.Init(16);
    EXPECT_EQ(deaths, dropped);
    EXPECT_EQ(map.Count(), 500 - dropped);
    for (int64_t k = 0; k < 500; k++) EXPECT_EQ(map.Find(k * 37) != nullptr, kept[k]) << k;
}

TEST(YStringHashMapTests, Int64ClearToldOnlyToForgetLeavesObjectsAlive) {
    int deaths = 0;
    Tracked kept(&deaths, 1);
    {
        YInt64HashMap<Tracked> map;
        for (int64_t k = 0; k < 40; k++) map.Insert(k, &kept);
        // The same stack object stands under 40 keys, so this clear must drop the pointers without
        // deleting.
        map.Clear(true, false);
        EXPECT_EQ(map.Count(), 0);
        EXPECT_EQ(map.BucketCount(), 0);
        EXPECT_EQ(map.Find(1), nullptr);
        map.Insert(1, new Tracked(&deaths, 2));
        EXPECT_EQ(map.BucketCount(), 32);
        EXPECT_EQ(map.Find(1)->id, 2);
    }
    // This is the object added after the clear, deleted along with the map; kept is still alive
    // here.
    EXPECT_EQ(deaths, 1);
}

} // namespace YStringHashMapTestsDetail
