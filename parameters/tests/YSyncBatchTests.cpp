#include <gtest/gtest.h>

#include <thread>

#include "parameters/YSyncBatch.h"

namespace {

struct Record {
    int commits = 0;
    static void Commit(void* record) { ++static_cast<Record*>(record)->commits; }
};

} // namespace

// Within a pass each record commits once, at its end; outside one, and on
// another thread during one, a commit runs at once.
TEST(YSyncBatchTests, EachRecordCommitsOncePerPass) {
    Record a, b, elsewhere;
    YSyncBatch::Commit(&a, &Record::Commit);
    EXPECT_EQ(a.commits, 1);
    {
        YSyncBatch pass;
        for (int row = 0; row < 5; ++row) {
            YSyncBatch::Commit(&a, &Record::Commit);
            YSyncBatch::Commit(&b, &Record::Commit);
        }
        {
            YSyncBatch inner;
            YSyncBatch::Commit(&b, &Record::Commit);
            inner.Run();
        }
        std::thread([&] { YSyncBatch::Commit(&elsewhere, &Record::Commit); }).join();
        EXPECT_EQ(elsewhere.commits, 1);
        EXPECT_EQ(a.commits, 1);
        EXPECT_EQ(b.commits, 0);
        pass.Run();
        EXPECT_EQ(a.commits, 2);
        EXPECT_EQ(b.commits, 1);
        // Asked for again after the run: the end of the pass commits it.
        YSyncBatch::Commit(&a, &Record::Commit);
        EXPECT_EQ(a.commits, 2);
    }
    EXPECT_EQ(a.commits, 3);
    YSyncBatch::Commit(&b, &Record::Commit);
    EXPECT_EQ(b.commits, 2);
}
