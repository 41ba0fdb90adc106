/*
 * Pins down the behaviour of the array family: when elements live inside the object or on the
 * heap, how capacity follows the count, and who deletes owned objects. The tests watch this from
 * outside, through a counter of destroyed objects, through the reference counts of shared texts
 * and by comparing data addresses with the address of the array. Expected capacities are exact
 * numbers, so a change to the growth rule shows up here at once. Every test builds its own arrays,
 * and none depends on another having run.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/YArray.h"
#include "core/YException.h"
#include "testing/YExpectThrows.h"

namespace YArrayTestsDetail {

// An owned polymorphic object that counts its deletions.
struct Tracked {
    explicit Tracked(int* deaths) : deaths(deaths) {}
    // The counter belongs to the test and is reached through a pointer, so it can still be read
    // once the object is gone.
    virtual ~Tracked() { ++*deaths; }
    int* deaths;
};

// A context-menu record: two texts first, then further fields.
struct MenuRecord {
    YString caption;
    YString description;
    int32_t icon = 0;
};

// Looks at the addresses themselves, so a test can check IsInline against where the data really
// is. The range is half open: an address just past the object counts as outside.
template <typename Array> bool DataIsInsideObject(const Array& array) {
    auto data = reinterpret_cast<const char*>(array.Data());
    auto self = reinterpret_cast<const char*>(&array);
    return data >= self && data < self + sizeof(array);
}

// An element that owns two aligned buffers; arrays of them release bottom-up.
struct BufferPair {
    YAlignedVector<float> left;
    YAlignedVector<float> right;
};

bool IsAligned32(const void* data) {
    // A null pointer passes too, so this says something about storage only while the array holds
    // elements.
    return reinterpret_cast<uintptr_t>(data) % 32 == 0;
}

// Entry i is the capacity with i + 1 elements in place, so the lists in the tests read as counts
// from 1 upwards.
template <typename Array> std::vector<int32_t> CapacitiesWhileAdding(Array& array, int count) {
    std::vector<int32_t> capacities;
    for (int i = 0; i < count; i++) {
        array.Add(i);
        capacities.push_back(array.Capacity());
    }
    return capacities;
}

YString Text(const char16_t* units) {
    return YString(std::u16string_view(units));
}

TEST(YArrayTests, SetCapacityMovesElementsBetweenInlineAndHeap) {
    YInlineArray<int, 8> numbers;
    numbers.SetCapacity(3);
    EXPECT_TRUE(numbers.IsInline());
    EXPECT_TRUE(DataIsInsideObject(numbers));
    for (int i = 0; i < 3; i++) numbers.Add(i + 10);

    // Twelve places exceed the eight inside the object, so the three elements must move to the
    // heap.
    numbers.SetCapacity(12);
    EXPECT_FALSE(numbers.IsInline());
    EXPECT_FALSE(DataIsInsideObject(numbers));
    numbers.Add(13);
    numbers.Add(14);

    // The new capacity equals the count of five, so nothing is dropped and all elements return to
    // the inline places.
    numbers.SetCapacity(5);
    EXPECT_TRUE(numbers.IsInline());
    EXPECT_TRUE(DataIsInsideObject(numbers));
    ASSERT_EQ(numbers.Count(), 5);
    for (int i = 0; i < 5; i++) EXPECT_EQ(numbers[i], i + 10) << i;

    // From the heap straight to zero: the elements go, and Data becomes null instead of pointing
    // at the inline places.
    numbers.SetCapacity(20);
    numbers.SetCapacity(0);
    EXPECT_EQ(numbers.Data(), nullptr);
    EXPECT_EQ(numbers.Capacity(), 0);
    EXPECT_EQ(numbers.Count(), 0);
}

TEST(YArrayTests, TextsMoveBetweenStoragesWithoutCopies) {
    YInlineArray<YString, 2> texts;
    // The text is built at run time and shared, so its reference count tells how many holders
    // exist: this variable and the array element make 2.
    YString shared = YString::FromInteger(7).Append(YString(std::u16string(70, u'x')));
    texts.Add(shared);
    texts.Add(Text(u"inline text"));
    EXPECT_EQ(shared.ReferenceCount(), 2);

    // The third text exceeds the two inline places and forces the move. A count still at 2 means
    // the place that was left behind holds no reference.
    texts.Add(YString("static"));
    EXPECT_FALSE(texts.IsInline());
    EXPECT_EQ(shared.ReferenceCount(), 2); // moved, not copied
    texts.RemoveAt(2, true);
    EXPECT_TRUE(texts.IsInline());
    EXPECT_EQ(texts[0], shared);
    EXPECT_EQ(texts[1], "inline text");
    EXPECT_EQ(shared.ReferenceCount(), 2);

    // The shared text at index 0 survives and "inline text" goes; only Free then gives up the last
    // reference of the array.
    texts.SetCapacity(1); // lowering below the count drops the elements above it
    EXPECT_EQ(texts.Count(), 1);
    texts.Free();
    EXPECT_EQ(shared.ReferenceCount(), 1);
}

TEST(YArrayTests, GrowthGoesByOneUpToTheThresholdThenByPowersOfTwo) {
    YArray<int> plain;
    // Without inline places the capacity is the next power of two: the fifth element takes it to 8
    // and the ninth to 16.
    EXPECT_EQ(CapacitiesWhileAdding(plain, 9), (std::vector<int32_t>{1, 2, 4, 4, 8, 8, 8, 8, 16}));
    YInlineArray<int, 2> two;
    EXPECT_EQ(CapacitiesWhileAdding(two, 5), (std::vector<int32_t>{1, 2, 4, 4, 8}));
    YInlineArray<int, 4> four;
    EXPECT_EQ(CapacitiesWhileAdding(four, 9), (std::vector<int32_t>{1, 2, 3, 4, 8, 8, 8, 8, 16}));
    // Inline places are taken one at a time up to 12. The next step is the power of two above
    // that, 16, and not 13 or 24.
    YInlineArray<int, 12> twelve;
    EXPECT_EQ(CapacitiesWhileAdding(twelve, 13),
              (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16}));
    YAlignedArray<float, 1> one;
    EXPECT_EQ(CapacitiesWhileAdding(one, 5), (std::vector<int32_t>{1, 2, 4, 4, 8}));

    // Lists of texts, pointers and owned objects grow the same way, so a
    // long list built one element at a time is moved only a few times.
    const std::vector<int32_t> doubling{1, 2, 4, 4, 8};
    YStringArray texts;
    std::vector<int32_t> capacities;
    // The comma operator runs the Add first and yields the capacity read after it.
    for (int i = 0; i < 5; i++) capacities.push_back((texts.Add("t"), texts.Capacity()));
    EXPECT_EQ(capacities, doubling);
    YPointerArray<int> pointers;
    capacities.clear();
    for (int i = 0; i < 5; i++) capacities.push_back((pointers.Push(nullptr), pointers.Capacity()));
    EXPECT_EQ(capacities, doubling);
    YOwnedArray<Tracked> owned;
    capacities.clear();
    for (int i = 0; i < 5; i++) capacities.push_back((owned.Add(nullptr), owned.Capacity()));
    EXPECT_EQ(capacities, doubling);
    // Starts with 5 texts and capacity 8. Reaching 20005 texts takes the doublings from 16 to
    // 32768, which are 12 moves; growth by one would need thousands.
    int32_t moves = 0;
    for (int32_t i = 0, last = texts.Capacity(); i < 20000; i++, last = texts.Capacity()) {
        texts.Add("t");
        moves += texts.Capacity() != last ? 1 : 0;
    }
    EXPECT_LE(moves, 15);
}

TEST(YArrayTests, InsertingIntoAFullFourPlaceBucketDoublesIt) {
    struct Case {
        int count, expected;
    };
    // Two elements lie below the four inline places, so the capacity grows by one to 3. Four and
    // eight elements have reached or passed them, so it doubles.
    for (const Case& c : {Case{2, 3}, Case{4, 8}, Case{8, 16}}) {
        YInlineArray<int, 4> bucket;
        for (int i = 0; i < c.count; i++) bucket.Add(i);
        // Makes the array exactly full whatever the adds above reserved, so the insertion has to
        // grow it.
        bucket.SetCapacity(c.count);
        bucket.InsertAt(0, -1);
        EXPECT_EQ(bucket.Capacity(), c.expected) << c.count;
        EXPECT_EQ(bucket[0], -1) << c.count;
        // Every old element moved up one place, so the last one, count - 1, now stands at index
        // count.
        EXPECT_EQ(bucket[c.count], c.count - 1) << c.count;
    }
}

TEST(YArrayTests, RemoveWithShrinkFollowsTheCount) {
    YInlineArray<int, 2> numbers;
    for (int i = 0; i < 5; i++) numbers.Add(i);
    // Five elements in a capacity of 8 are the starting point for the shrinking below.
    ASSERT_EQ(numbers.Capacity(), 8);

    numbers.RemoveAt(0, true);
    EXPECT_EQ(numbers.Capacity(), 4);
    numbers.RemoveAt(1, true);
    EXPECT_EQ(numbers.Capacity(), 4); // 3 elements: the next power of two
    numbers.RemoveAt(2, true);
    EXPECT_EQ(numbers.Capacity(), 2);
    EXPECT_TRUE(numbers.IsInline());
    EXPECT_TRUE(DataIsInsideObject(numbers));
    // Starting from 0 to 4, the removals took out 0, then 2, then 4, which leaves 1 and 3.
    EXPECT_EQ(numbers[0], 1);
    EXPECT_EQ(numbers[1], 3);

    // Without the shrink flag one element remains in two places. The next removal has the flag and
    // leaves nothing, so the capacity falls to 0.
    numbers.RemoveAt(0, false);
    EXPECT_EQ(numbers.Capacity(), 2);
    numbers.RemoveAt(0, true);
    EXPECT_EQ(numbers.Capacity(), 0);
    EXPECT_EQ(numbers.Data(), nullptr);
}

TEST(YArrayTests, RemoveOutsideTheElementsThrowsAndChangesNothing) {
    YArray<int> numbers;
    for (int i = 0; i < 3; i++) numbers.Add(i);
    YOwnedArray<Tracked> owned;
    int deaths = 0;
    owned.Add(new Tracked(&deaths));
    // One index below the range, one equal to the count of numbers and one far beyond; all three
    // are also outside the single element of owned.
    for (int index : {-1, 3, 1000}) {
        SCOPED_TRACE(index);
        ExpectThrows([&] { numbers.RemoveAt(index, true); }, "Index out of range.", 0);
        EXPECT_THROW(owned.RemoveAt(index, false, true), YException) << index;
    }
    EXPECT_EQ(numbers.Count(), 3);
    EXPECT_EQ(numbers.Capacity(), 4);
    EXPECT_EQ(numbers[2], 2);
    EXPECT_EQ(owned.Count(), 1);
    EXPECT_EQ(deaths, 0);
}

TEST(YArrayTests, TruncateDeletesOwnedObjectsAboveTheNewCount) {
    int deaths = 0;
    YOwnedArray<Tracked> owned;
    for (int i = 0; i < 8; i++) owned.Add(new Tracked(&deaths));
    std::vector<Tracked*> kept{owned[2], owned[3], owned[4]};

    // A count above the present one changes nothing; Truncate does not extend the array.
    owned.Truncate(10, false);
    EXPECT_EQ(owned.Count(), 8);
    // Objects 5, 6 and 7 are deleted. Five elements still need the power of two 8, so the capacity
    // stays.
    owned.Truncate(5, false);
    EXPECT_EQ(deaths, 3);
    EXPECT_EQ(owned.Count(), 5);
    EXPECT_EQ(owned.Capacity(), 8);
    EXPECT_EQ(owned[4], kept[2]);

    owned.Truncate(2, true); // detached: the caller keeps these
    EXPECT_EQ(deaths, 3);
    EXPECT_EQ(owned.Capacity(), 2);
    // The array has let go of these three, so the test must delete them. With the 3 before and the
    // 2 left for the next call, the counter arrives at 8.
    for (Tracked* object : kept) delete object;
    owned.Truncate(-1, false);
    EXPECT_EQ(owned.Count(), 0);
    EXPECT_EQ(owned.Capacity(), 0);
    EXPECT_EQ(deaths, 8);
}

TEST(YArrayTests, OwnedArraysDeleteUnlessDetached) {
    int deaths = 0;
    Tracked* detached = new Tracked(&deaths);
    {
        YOwnedArray<Tracked> owned;
        owned.Add(new Tracked(&deaths));
        owned.Add(detached);
        owned.Add(nullptr);
        owned.Add(new Tracked(&deaths));
        // The second argument detaches the object instead of deleting it, and the third lets the
        // capacity shrink. Removing an empty slot deletes nothing.
        owned.RemoveAt(2, false, false); // empty slot
        owned.RemoveAt(1, true, false);
        EXPECT_EQ(deaths, 0);
        owned.RemoveAt(0, false, true);
        EXPECT_EQ(deaths, 1);
        EXPECT_EQ(owned.Count(), 1);
        EXPECT_EQ(owned.Capacity(), 1);

        owned.Add(new Tracked(&deaths));
        // After the move only the new array owns the two remaining objects. Both arrays end with
        // this block, yet the counter rises by 2, from 1 to 3, so nothing is deleted twice.
        YOwnedArray<Tracked> moved(std::move(owned));
        EXPECT_EQ(owned.Count(), 0);
        EXPECT_EQ(moved.Count(), 2);
    }
    EXPECT_EQ(deaths, 3);
    delete detached;

    YOwnedArray<Tracked> forgetful;
    // This object is on the stack and must never be deleted by the array, so the detaching Clear
    // has to come before the array is destroyed. The counter reads 4 below because the object
    // itself is still alive.
    Tracked kept(&deaths);
    forgetful.Add(&kept);
    forgetful.Clear(true, false);
    EXPECT_EQ(forgetful.Count(), 0);
    EXPECT_EQ(forgetful.Capacity(), 1);
    forgetful.Clear(false, true);
    EXPECT_EQ(forgetful.Data(), nullptr);
    EXPECT_EQ(deaths, 4);
}

TEST(YArrayTests, OwnedRecordsAreDestroyedOnClear) {
    YString caption = YString(std::u16string(80, u'c'));
    YOwnedRecordArray<MenuRecord> records;
    MenuRecord* first = records.Add(new MenuRecord{caption, "Description", 3});
    records.Add(nullptr);
    MenuRecord* detached = records.Add(new MenuRecord{caption, YString(), 4});
    // The variable and the captions of two records hold the text.
    EXPECT_EQ(caption.ReferenceCount(), 3);

    records.Clear(true, false);
    EXPECT_EQ(records.Count(), 0);
    EXPECT_EQ(caption.ReferenceCount(), 3);
    // The third record raises the count to 4. The clear without detaching deletes that record and
    // brings it back to 3.
    records.Add(new MenuRecord{caption, YString(), 5});
    records.Clear(false, true);
    EXPECT_EQ(records.Capacity(), 0);
    EXPECT_EQ(caption.ReferenceCount(), 3); // the two detached records remain
    delete detached;
    delete first;
    EXPECT_EQ(caption.ReferenceCount(), 1);
}

TEST(YArrayTests, StringArrayAddCopiesEvenItsOwnElements) {
    YStringArray texts;
    const YString& added = texts.Add(Text(u"first"));
    EXPECT_EQ(added, "first");
    // The second, third and fifth texts find the storage full at 1, 2 and 4 places; there the
    // argument refers into the very block that is being replaced.
    for (int i = 0; i < 6; i++) texts.Add(texts[0]); // full each time: the element is copied before the move
    ASSERT_EQ(texts.Count(), 7);
    for (const YString& text : texts) EXPECT_EQ(text, "first");

    YStringArray moved(std::move(texts));
    EXPECT_EQ(moved.Count(), 7);
    EXPECT_EQ(texts.Data(), nullptr);
    moved.Free();
    EXPECT_EQ(moved.Count(), 0);
    EXPECT_EQ(moved.Capacity(), 0);
    EXPECT_EQ(moved.Data(), nullptr);
}

TEST(YArrayTests, PairArrayMovesToTheHeapAtTheFifthPair) {
    YStringPairArray pairs;
    std::vector<int32_t> capacities;
    for (int i = 0; i < 9; i++) {
        pairs.Add(YStringPair{YString::FromInteger(i), "value"});
        capacities.push_back(pairs.Capacity());
        EXPECT_EQ(pairs.IsInline(), i < 4) << i;
    }
    EXPECT_EQ(capacities, (std::vector<int32_t>{1, 2, 3, 4, 8, 8, 8, 8, 16}));
    for (int i = 0; i < 9; i++) EXPECT_EQ(pairs[i].key, YString::FromInteger(i)) << i;

    // Positions outside the array are moved to its nearest end and the place used is returned. The
    // first insertion makes ten pairs, so position 100 becomes 10.
    EXPECT_EQ(pairs.InsertAt(-5, YStringPair{"low", "v"}), 0);
    EXPECT_EQ(pairs.InsertAt(100, YStringPair{"high", "v"}), 10);
    EXPECT_EQ(pairs[0].key, "low");
    EXPECT_EQ(pairs[10].key, "high");

    // Clearing without release keeps the 16 places for reuse; the second call, on an already empty
    // array, gives them back.
    pairs.Clear(false, false);
    EXPECT_EQ(pairs.Count(), 0);
    EXPECT_EQ(pairs.Capacity(), 16);
    pairs.Clear(false, true);
    EXPECT_EQ(pairs.Capacity(), 0);
    EXPECT_EQ(pairs.Data(), nullptr);
}

TEST(YArrayTests, AddSortedKeepsKeysInOrderAndNewEqualKeysFirst) {
    YStringPairArray pairs;
    const char* keys[] = {"m", "C", "x", "a", "K", "b", "z", "e", "Q", "d", "n", "y", "f", "c", "k"};
    for (const char* key : keys) pairs.AddSorted(YStringPair{YString::Static(key), "first"});
    ASSERT_EQ(pairs.Count(), 15);
    for (int i = 1; i < pairs.Count(); i++)
        EXPECT_LE(pairs[i - 1].key.CompareNoCase(0, pairs[i].key, 0, INT32_MAX), 0) << i;

    // "c" and "k" came after "C" and "K": a later key sits before an earlier equal one.
    YString order;
    for (const YStringPair& pair : pairs) order.Append(pair.key);
    EXPECT_EQ(order, "abcCdefkKmnQxyz");
    // The keys so far put 'e' at index 5. The accented key compares equal to it, so it takes that
    // index and moves the older one to 6.
    EXPECT_EQ(pairs.AddSorted(YStringPair{"\xC9", "accented"}), 5); // 'É' folds to 'e'
    EXPECT_EQ(pairs[5].value, "accented");
    EXPECT_EQ(pairs[6].key, "e");

    YStringPairArray small;
    small.AddSorted(YStringPair{"b", "1"});
    small.AddSorted(YStringPair{"a", "2"});
    EXPECT_EQ(small.AddSorted(YStringPair{"B", "3"}), 1);
    // The argument refers to an element that the insertion itself shifts, so its contents must be
    // secured first. The pair "a" then stands twice at the front, before "B" and "b".
    EXPECT_EQ(small.AddSorted(small[0]), 0); // its own element
    EXPECT_EQ(small[0].value, "2");
    EXPECT_EQ(small[1].value, "2");
    EXPECT_EQ(small[2].value, "3");
    EXPECT_EQ(small[3].value, "1");
}

TEST(YArrayTests, FindInsertPositionBisectsTheRange) {
    YStringPairArray pairs;
    for (const char* key : {"a", "c", "e", "g", "i", "k", "m", "o"})
        pairs.Add(YStringPair{YString::Static(key), ""});
    struct Case {
        int low, high;
        const char* key;
        bool upper;
        int expected;
    };
    // With the flag set the result is the first index whose key is not below the one sought: "b"
    // gives 1. Without it the result is the index before that, 0. Letter case does not count. A
    // key above the whole range gives the high bound, so "z" gives 7, and an empty range such as 4
    // to 3 gives -1.
    for (const Case& c : {Case{0, 7, "b", true, 1}, Case{0, 7, "b", false, 0}, Case{0, 7, "j", true, 5},
                          Case{0, 7, "J", false, 4}, Case{0, 7, "e", true, 2}, Case{0, 7, "0", true, 0},
                          Case{0, 7, "a", true, 0}, Case{0, 7, "z", true, 7}, Case{3, 3, "z", true, 3},
                          Case{4, 3, "b", true, -1}, Case{2, 5, "h", true, 4}})
        EXPECT_EQ(pairs.FindInsertPosition(c.low, c.high, YString::Static(c.key), c.upper), c.expected)
            << c.key << " " << c.low << ".." << c.high;
}

TEST(YArrayTests, AlignedKindsKeepTheirDataOn32ByteBoundaries) {
    YAlignedVector<double> vector;
    YAlignedArray<float, 2> array;
    YAlignedBuffer<float> buffer;
    for (int i = 0; i < 100; i++) {
        vector.Add(i);
        array.Add(float(i));
        buffer.Add(float(i));
        EXPECT_TRUE(IsAligned32(vector.Data())) << i;
        EXPECT_TRUE(IsAligned32(array.Data())) << i;
        EXPECT_TRUE(IsAligned32(buffer.Data())) << i;
        // The buffer has room for 32 floats inside the object, so the 33rd moves it to the heap.
        // The alignment checks above therefore cover both kinds of storage.
        EXPECT_EQ(buffer.IsInline(), i < 32) << i;
    }
    EXPECT_EQ(array[99], 99.0f);
    vector.Free();
    array.Free();
    buffer.Free();
    for (const void* data :
         {(const void*)vector.Data(), (const void*)array.Data(), (const void*)buffer.Data()})
        EXPECT_EQ(data, nullptr);
    EXPECT_EQ(buffer.Capacity() + array.Capacity() + vector.Capacity(), 0);
}

TEST(YArrayTests, ArraysOfSmallArraysKeepInnerDataPointingAtTheirOwnPlaces) {
    YArray<YInlineArray<int, 4>> table;
    for (int b = 0; b < 40; b++) {
        table.Add();
        // Buckets receive 1 to 6 elements, so some stay within their four inline places while
        // others are on the heap when the table grows and moves them.
        for (int i = 0; i <= b % 6; i++) table[b].Add(b * 10 + i);
    }
    for (int b = 0; b < 40; b++) {
        const YInlineArray<int, 4>& bucket = table[b];
        // The data pointer of an inline bucket points into the bucket itself. If a move of the
        // table copied that pointer unchanged, it would still refer to the old place, and this
        // comparison would fail.
        EXPECT_EQ(bucket.IsInline(), DataIsInsideObject(bucket)) << b;
        ASSERT_EQ(bucket.Count(), b % 6 + 1) << b;
        for (int i = 0; i < bucket.Count(); i++) EXPECT_EQ(bucket[i], b * 10 + i) << b;
    }
    YArray<YInlineArray<int, 4>> moved(std::move(table));
    table.Add().Add(1); // an emptied array is usable again
    // Every following bucket moves down one place, so the former bucket 1, whose values start at
    // 10, is now first and must point at its new inline places.
    moved.RemoveAt(0, true);
    EXPECT_EQ(moved[0][0], 10);
    EXPECT_TRUE(DataIsInsideObject(moved[0]));

    YArray<BufferPair> pairs;
    for (int i = 0; i < 5; i++) {
        BufferPair& pair = pairs.Add();
        // Pair i gets i + 1 values on each side, so the last pair ends with index 4 and the value
        // -4. Earlier pairs must keep their aligned buffers while the outer array grows around
        // them.
        for (int k = 0; k <= i; k++) {
            pair.left.Add(float(k));
            pair.right.Add(float(-k));
        }
    }
    EXPECT_EQ(pairs[4].right[4], -4.0f);
    EXPECT_TRUE(IsAligned32(pairs[3].left.Data()));
    pairs.Free(); // both buffers of every element, then the array's own block
    EXPECT_EQ(pairs.Data(), nullptr);
}

} // namespace YArrayTestsDetail
