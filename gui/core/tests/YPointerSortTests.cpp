/*
 * Exercises SortPointers, which sorts an array of pointers stably with a callback whose sign gives
 * the order, and checks it against std::stable_sort, against a bound on comparisons and against an
 * exact call sequence. The records carry their starting position, so the tests can tell equal keys
 * apart and notice lost or doubled pointers. The insertion sort fallback, the YPointerArray
 * overload and YControl::SortChildren are held to the same stable order.
 */
#include "gui/core/YPointerSort.h"

#include "gui/core/YControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Record {
    int key;
    int order; // position before sorting
};

// Records with few distinct keys, so that most elements tie with others.
std::vector<Record> MakeRecords(int count, std::mt19937& random) {
    std::vector<Record> records(static_cast<size_t>(count));
    std::uniform_int_distribution<int> keys(-3, 3);
    for (int i = 0; i < count; ++i) records[size_t(i)] = {keys(random), i};
    return records;
}

// The pointers refer to the vector's own elements, so the vector must outlive them and must not
// grow while they are in use.
std::vector<Record*> PointersTo(std::vector<Record>& records) {
    std::vector<Record*> pointers;
    for (Record& record : records) pointers.push_back(&record);
    return pointers;
}

TEST(YPointerSortTests, OrdersAsAStableSortAndComparesAtMostCountMinusOneTimesAPass) {
    std::mt19937 random(7);
    for (int count : {0, 1, 2, 3, 4, 5, 7, 8, 9, 16, 17, 255, 256, 257, 1000, 25599, 25600, 100000}) {
        std::vector<Record> records = MakeRecords(count, random);
        std::vector<Record*> sorted = PointersTo(records);
        std::vector<Record*> expected = sorted;
        std::stable_sort(expected.begin(), expected.end(),
                         [](const Record* a, const Record* b) { return a->key < b->key; });
        int64_t comparisons = 0;
        bool foreign = false;
        SortPointers(sorted.data(), count, [&](Record* left, Record* right) {
            ++comparisons;
            // The flag stays set once raised, so a single argument from outside the records in one
            // of many calls still fails the check after the sort.
            foreign |= left < records.data() || left >= records.data() + count;
            foreign |= right < records.data() || right >= records.data() + count;
            return left->key - right->key;
        });
        EXPECT_EQ(sorted, expected) << count;
        EXPECT_FALSE(foreign) << count;
        // Merging runs of length 1, 2, 4 and so on takes ceil(log2(count)) passes. For 5 elements
        // that is 3 passes of at most 4 comparisons, 12 in total. Counts 0 and 1 are handled apart
        // because log2(0) is minus infinity.
        const int64_t passes = count < 2 ? 0 : int64_t(std::ceil(std::log2(double(count))));
        EXPECT_LE(comparisons, passes * (count - 1)) << count;
    }
}

TEST(YPointerSortTests, SmallArraysCompareInTheOrderOfTheMergePasses) {
    Record records[3] = {{5, 0}, {5, 1}, {1, 2}};
    std::vector<std::pair<int, int>> calls;
    auto compare = [&](Record* left, Record* right) {
        calls.push_back({left->order, right->order});
        return left->key - right->key;
    };

    // Nothing to compare for 0 and 1 elements.
    Record* one[1] = {&records[2]};
    SortPointers(one, 1, compare);
    SortPointers(one, 0, compare);
    EXPECT_TRUE(calls.empty());

    // Two elements: one comparison, left first; equal keys stay.
    Record* two[2] = {&records[0], &records[1]};
    SortPointers(two, 2, compare);
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{0, 1}}));
    EXPECT_EQ(two[0], &records[0]);
    EXPECT_EQ(two[1], &records[1]);

    // Three: element 0 with 1, then the merged pair with element 2; a
    // positive answer takes the right element.
    calls.clear();
    Record* three[3] = {&records[0], &records[1], &records[2]};
    SortPointers(three, 3, compare);
    // 5 - 5 = 0 keeps records 0 and 1 in order; then 5 - 1 = 4 is positive and takes record 2
    // first. The right run is now empty, so record 1 follows without a third comparison.
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{0, 1}, {0, 2}}));
    EXPECT_EQ(three[0], &records[2]);
    EXPECT_EQ(three[1], &records[0]);
    EXPECT_EQ(three[2], &records[1]);
}

TEST(YPointerSortTests, AnInconsistentComparisonStillLeavesAPermutation) {
    std::mt19937 random(11);
    for (int count : {2, 3, 100, 257, 5000}) {
        std::vector<Record> records = MakeRecords(count, random);
        std::vector<Record*> pointers = PointersTo(records);
        std::uniform_int_distribution<int> answer(-1, 1);
        // The answer ignores its arguments, so the same pair may compare differently on two calls.
        // The resulting order means nothing, but the sort must still end and stay within its
        // array.
        SortPointers(pointers.data(), count, [&](Record*, Record*) { return answer(random); });
        std::vector<int> orders;
        for (const Record* record : pointers) orders.push_back(record->order);
        std::sort(orders.begin(), orders.end());
        // The sorted positions must read 0, 1, 2 and so on; a lost or doubled pointer would leave
        // a gap or a repeat.
        for (int i = 0; i < count; ++i) ASSERT_EQ(orders[size_t(i)], i) << count;
    }
}

TEST(YPointerSortTests, TheInPlaceFallBackOrdersAsTheMergeSort) {
    std::mt19937 random(3);
    for (int count : {0, 1, 2, 9, 300}) {
        std::vector<Record> records = MakeRecords(count, random);
        std::vector<Record*> merged = PointersTo(records);
        std::vector<Record*> inserted = merged;
        auto compare = [](Record* left, Record* right) { return left->key - right->key; };
        SortPointers(merged.data(), count, compare);
        YPointerSortDetail::InsertionSort(inserted.data(), count, compare);
        // This compares pointers and not keys, so both sorts must also agree on the order of ties.
        EXPECT_EQ(inserted, merged) << count;
    }
}

TEST(YPointerSortTests, SortsAPointerArrayInItsOwnStorage) {
    Record records[4] = {{1, 0}, {0, 1}, {0, 2}, {-1, 3}};
    YPointerArray<Record> array;
    for (Record& record : records) array.Push(&record);
    Record** storage = array.Data();
    SortPointers(array, [](Record* left, Record* right) { return left->key - right->key; });
    // An unchanged data pointer shows that the result was written into the array's existing
    // buffer.
    ASSERT_EQ(array.Data(), storage);
    ASSERT_EQ(array.Count(), 4);
    EXPECT_EQ(array[0], &records[3]);
    EXPECT_EQ(array[1], &records[1]);
    EXPECT_EQ(array[2], &records[2]);
    EXPECT_EQ(array[3], &records[0]);
}

TEST(YPointerSortTests, ChildrenEndInSortIndexOrderAndKeepTheirCreationOrderOnTies) {
    YControl root(nullptr, YString("root"));
    const int8_t indexes[] = {1, 0, 0, -1};
    const char* names[] = {"A", "B", "C", "D"};
    // The keys are 1, 0, 0 and -1 for A to D, so D moves to the front, B and C tie and stay as
    // created, and A goes last.
    for (int i = 0; i < 4; ++i) (new YControl(&root, YString::ConstructAnsi(names[i])))->sortKey = indexes[i];
    root.SortChildren();
    std::string order;
    for (int32_t i = 0; i < root.GetChildCount(); ++i) order += root.GetChild(i)->GetId().ToUtf8();
    EXPECT_EQ(order, "DBCA");
}

} // namespace
