/*
 * Checks how type names lead to creators: the hash that picks a bucket, the sorted order inside
 * each bucket, the lookup, and the making of a value from an XML item. Some tests read the shared
 * registry with its 30 value types; the one on large buckets fills a map of its own with
 * NamedCreator objects. The last test deletes the shared registry and expects the next Get to
 * build a full one, so no test may keep a reference to it from elsewhere.
 */
#include "gui/description/YGUIElementRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/YHashedString.h"
#include "core/YTextCompare.h"
#include "testing/YDescriptionTestSupport.h"
#include "testing/YExpectThrows.h"

namespace {

// Carries a name and nothing more. The map tests store and find creators without making values, so
// Create can return null.
class NamedCreator : public YGUIValueTypeCreator {
public:
    using YGUIValueTypeCreator::YGUIValueTypeCreator;
    std::unique_ptr<YValueBase> Create(YXMLItem&) const override { return nullptr; }
};

// Keeps the stored order, so callers can check sorting as well as contents.
std::vector<std::string> NamesOf(const YPointerArray<YGUIValueTypeCreator>& bucket) {
    std::vector<std::string> names;
    for (const YGUIValueTypeCreator* creator : bucket) names.push_back(creator->GetName().ToUtf8());
    return names;
}

// Compares neighbours, and only a descending pair fails, so equal names may stand side by side.
// Buckets with no entry or one entry pass. The count given must be the map's own number of
// buckets.
template <typename Map> bool BucketsAreSorted(const Map& map, int32_t buckets) {
    for (int32_t b = 0; b < buckets; ++b) {
        const auto& bucket = map.GetBucket(b);
        for (int32_t i = 1; i < bucket.Count(); ++i)
            if (CompareTextNoCase(bucket[i - 1]->GetName(), bucket[i]->GetName()) > 0) return false;
    }
    return true;
}

TEST(YGUIElementRegistryTests, NamesHashIntoTheirBuckets) {
    EXPECT_EQ(YNameHash(YString("type")), 0x3165B05Du);
    EXPECT_EQ(YNameHash(YString("value")), 0x1E720953u);
    using Elements = YCreatorMap<YGUIElementCreator, 32>;
    using Values = YCreatorMap<YGUIValueTypeCreator, 8>;
    // The buckets follow from the low bits of the hash: "type" ends in 0x5D = 93, which leaves 29
    // for 32 buckets and 5 for 8.
    EXPECT_EQ(Elements::BucketOf(YString("type")), 29);
    EXPECT_EQ(Values::BucketOf(YString("type")), 5);
    EXPECT_EQ(Elements::BucketOf(YString("value")), 19);
    EXPECT_EQ(Values::BucketOf(YString("value")), 3);
    EXPECT_EQ(Elements::BucketOf(YString("grid")), 17);
    // Upper and lower case must share a bucket, or a lookup that ignores case would search the
    // wrong one.
    EXPECT_EQ(Elements::BucketOf(YString("GRID")), 17);
    EXPECT_EQ(Values::BucketOf(YString("int")), 2);
    EXPECT_EQ(Values::BucketOf(YString("int32")), 5);
    EXPECT_EQ(Values::BucketOf(YString()), 0);
}

TEST(YGUIElementRegistryTests, TheValueTypesAreFoundWithoutRegardToCase) {
    const YGUIElementRegistry& registry = YGUIElementRegistry::Get();
    EXPECT_EQ(&registry, &YGUIElementRegistry::Get());
    EXPECT_EQ(registry.GetValueTypeMap().GetCount(), 30);
    EXPECT_TRUE(BucketsAreSorted(registry.GetValueTypeMap(), 8));
    // Alphabetical, not in order of registration: "int" is registered first of all and still
    // stands third here.
    EXPECT_EQ(NamesOf(registry.GetValueTypeMap().GetBucket(2)),
              (std::vector<std::string>{"captiontype", "frequencylinear", "int", "language", "percents",
                                        "stdcursor", "volume"}));
    for (const char* name : {"int", "INT", "Int32", "StdCursor", "checkboxstate", "timems"}) {
        const YGUIValueTypeCreator* creator = registry.FindValueType(YString::ConstructAnsi(name));
        ASSERT_NE(creator, nullptr) << name;
        EXPECT_EQ(CompareTextNoCase(creator->GetName(), YString::ConstructAnsi(name)), 0) << name;
    }
    // Near misses: a shorter text, a longer one, one with a space and names that are no value
    // types. Only the whole name matches.
    for (const char* name : {"", "in", "int3", "int320", "grid", "value", "std cursor"})
        EXPECT_EQ(registry.FindValueType(YString::ConstructAnsi(name)), nullptr) << name;

    // "int" and "int32" are two creators of one kind, in buckets 2 and 5.
    const YGUIValueTypeCreator* int32 = registry.FindValueType(YString("int"));
    const YGUIValueTypeCreator* alias = registry.FindValueType(YString("int32"));
    ASSERT_NE(int32, alias);
    // Dereferencing gives the dynamic class. Both creators come from the same maker, hence one
    // class, though they are two objects.
    EXPECT_EQ(typeid(*int32), typeid(*alias));
}

TEST(YGUIElementRegistryTests, LargeBucketsStaySortedAndKeepDuplicatesBesideEachOther) {
    // Names that all fall into bucket 0 of the value-type map.
    std::vector<std::string> names;
    // Tries name0, name1 and so on, keeping those that hash to bucket 0, until there are 24. This
    // makes one bucket large without depending on the real type names.
    for (int i = 0; names.size() < 24; ++i) {
        const std::string name = "name" + std::to_string(i);
        if (YCreatorMap<YGUIValueTypeCreator, 8>::BucketOf(YString::ConstructAnsi(name.c_str())) == 0)
            names.push_back(name);
    }
    std::vector<std::string> order = names;
    // Two duplicates, inserted last into the bisected bucket.
    order.push_back(names[5]);
    order.push_back(names[20]);
    // Leaves out the last two entries, so the duplicates go in when their twins are already
    // stored. The fixed seed keeps the order the same from run to run.
    std::shuffle(order.begin(), order.end() - 2, std::mt19937(5));
    YCreatorMap<YGUIValueTypeCreator, 8> map;
    for (const std::string& name : order)
        map.InsertSorted(std::make_unique<NamedCreator>(YString::ConstructAnsi(name.c_str())));
    // 24 different names and 2 duplicates: a duplicate is added and does not replace the earlier
    // entry.
    EXPECT_EQ(map.GetCount(), 26);
    EXPECT_TRUE(BucketsAreSorted(map, 8));
    const std::vector<std::string> stored = NamesOf(map.GetBucket(0));
    ASSERT_EQ(stored.size(), 26u);
    for (const std::string& name : names) {
        const YGUIValueTypeCreator* found = map.Find(YString::ConstructAnsi(name.c_str()));
        ASSERT_NE(found, nullptr) << name;
        EXPECT_EQ(found->GetName().ToUtf8(), name);
    }
    // Together with the sorted check above, a count of 2 means that the twins are neighbours.
    EXPECT_EQ(std::count(stored.begin(), stored.end(), names[5]), 2);
    // The stem that all stored names begin with is not a match.
    EXPECT_EQ(map.Find(YString("name")), nullptr);
}

TEST(YGUIElementRegistryTests, AValueElementNeedsItsTypeAndAKnownOne) {
    const YGUIElementRegistry& registry = YGUIElementRegistry::Get();
    YXMLItem untyped(YString("value"));
    // A missing type throws, whereas an unknown type gives null, so callers of CreateValue have to
    // handle both.
    ExpectThrows([&] { registry.CreateValue(untyped); }, "Could not find required attribute (type).");
    EXPECT_EQ(registry.CreateValue(*ValueElement("quaternion")), nullptr);
    EXPECT_NE(registry.CreateValue(*ValueElement("Language")), nullptr);
}

TEST(YGUIElementRegistryTests, TheLibraryStateDeletesTheRegistryAndALaterUseBuildsAnother) {
    YGUIElementRegistry::Get();
    // A reference to the owning pointer itself, so it also sees the registry that the later Get
    // stores there.
    std::unique_ptr<YGlobalObject>& slot = YGlobalRegistry::Get().GetElementRegistrySlot();
    ASSERT_NE(slot, nullptr);
    // Destroys the registry; references taken before this are dead.
    slot.reset();
    const YGUIElementRegistry& again = YGUIElementRegistry::Get();
    // Compares with the slot and not with the old address, which the allocator may hand out again.
    EXPECT_EQ(slot.get(), &again);
    EXPECT_EQ(again.GetValueTypeMap().GetCount(), 30);
}

} // namespace
