#include "dsp/YDSPStateRecord.h"

#include <gtest/gtest.h>

#include <vector>

namespace YDSPStateRecordTestsDetail {

// Records whose first array has moved to a heap block, so that deleting a
// record must free it too (the leak checker of the sanitizer build sees it
// otherwise).
std::vector<YDSPStateRecord*> Records(int32_t count) {
    std::vector<YDSPStateRecord*> records;
    for (int32_t i = 0; i < count; ++i) {
        auto* record = new YDSPStateRecord;
        for (int32_t k = 0; k < 20; ++k) record->values.Add(float(i));
        records.push_back(record);
    }
    return records;
}

void Fill(YBufferObjectArray& array, const std::vector<YDSPStateRecord*>& records) {
    for (YDSPStateRecord* record : records) array.Add(record);
}

} // namespace YDSPStateRecordTestsDetail

using namespace YDSPStateRecordTestsDetail;

TEST(YDSPStateRecordTests, ANewRecordHoldsItsStartingValues) {
    const YDSPStateRecord record;
    EXPECT_EQ(record.lead, 0.01);
    for (uint64_t word : record.words) EXPECT_EQ(word, 0u);
    EXPECT_EQ(record.factor, 1.0);
    EXPECT_EQ(record.pair[0], 0.0);
    EXPECT_EQ(record.pair[1], 0.0);
    EXPECT_EQ(record.secondFactor, 1.0);
    for (uint64_t word : record.tail) EXPECT_EQ(word, 0u);
    for (const YAlignedArray<float, 8>* values : {&record.values, &record.secondValues}) {
        ASSERT_EQ(values->Count(), 1);
        EXPECT_EQ((*values)[0], 0.0f);
        EXPECT_TRUE(values->IsInline());
    }
}

// Told only to forget, a clear leaves the records alive for whoever holds
// them, and the array empty.
TEST(YDSPStateRecordTests, AClearToldOnlyToForgetLeavesTheRecordsAliveAndTheCountAt0) {
    for (const bool freeStorage : {false, true}) {
        SCOPED_TRACE(freeStorage);
        const std::vector<YDSPStateRecord*> records = Records(5);
        YBufferObjectArray array;
        Fill(array, records);
        array.Clear(true, freeStorage);
        EXPECT_EQ(array.Count(), 0);
        EXPECT_EQ(array.Capacity(), freeStorage ? 0 : 8);
        for (int32_t i = 0; i < 5; ++i) {
            ASSERT_EQ(records[size_t(i)]->values.Count(), 21);
            EXPECT_EQ(records[size_t(i)]->values[20], float(i));
        }
        for (YDSPStateRecord* record : records) delete record;
    }
    // Not told so, it deletes them with their arrays.
    YBufferObjectArray array;
    Fill(array, Records(3));
    array.Clear(false, true);
    EXPECT_EQ(array.Count(), 0);
    EXPECT_EQ(array.Capacity(), 0);
}

TEST(YDSPStateRecordTests, AShrinkKeepsTheFirstRecordsAndTheStorageTheyNeed) {
    struct Case {
        int32_t n;
        bool forgetOnly;
        int32_t count, capacity;
    };
    // From five records in storage for eight.
    for (const Case& c :
         {Case{3, false, 3, 4}, Case{3, true, 3, 4}, Case{1, false, 1, 1}, Case{0, false, 0, 0},
          Case{0, true, 0, 0}, Case{5, false, 5, 8}, Case{7, false, 5, 8}}) {
        SCOPED_TRACE(testing::Message() << c.n << (c.forgetOnly ? " forget" : " delete"));
        const std::vector<YDSPStateRecord*> records = Records(5);
        YBufferObjectArray array;
        Fill(array, records);
        array.Truncate(c.n, c.forgetOnly);
        EXPECT_EQ(array.Count(), c.count);
        EXPECT_EQ(array.Capacity(), c.capacity);
        if (c.capacity == 0) {
            EXPECT_EQ(array.Data(), nullptr);
        }
        for (int32_t i = 0; i < array.Count(); ++i) EXPECT_EQ(array[i], records[size_t(i)]);
        // The forgotten ones are the caller's again.
        for (int32_t i = c.count; c.forgetOnly && i < 5; ++i) {
            EXPECT_EQ(records[size_t(i)]->values[20], float(i));
            delete records[size_t(i)];
        }
    }
}
