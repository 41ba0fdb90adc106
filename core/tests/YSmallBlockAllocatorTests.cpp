/*
 * Checks the pooled block allocator through its functions to allocate, free and release the pools.
 * Requests up to 65536 bytes are rounded up to one of five size classes, and larger ones get a
 * block of their exact size with class index -1. Freed blocks go to free lists and are handed out
 * again, so the tests follow blocks by pointer and may read a block's links after freeing it,
 * until the pools are released. The lists outlive a test, which is why the fixture empties them
 * before and after.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "core/YSmallBlockAllocator.h"

namespace YSmallBlockAllocatorTestsDetail {

bool IsAligned32(const void* data) {
    return reinterpret_cast<uintptr_t>(data) % 32 == 0;
}

// Each test starts from empty free lists.
class YSmallBlockAllocatorTests : public testing::Test {
protected:
    void SetUp() override { ReleaseSmallBlockPools(); }
    void TearDown() override { ReleaseSmallBlockPools(); }
};

TEST_F(YSmallBlockAllocatorTests, RequestsGetTheFullSizeOfTheirClass) {
    struct Case {
        int32_t request, size, classIndex;
    };
    for (const Case& c :
         {Case{0, 256, 0}, Case{1, 256, 0}, Case{2, 256, 0}, Case{256, 256, 0}, Case{257, 1024, 1},
          Case{1024, 1024, 1}, Case{1025, 4096, 2}, Case{4096, 4096, 2}, Case{4097, 16384, 3},
          Case{16385, 65536, 4}, Case{65536, 65536, 4}, Case{65537, 65537, -1}}) {
        YSmallBlock* block = AllocateSmallBlock(c.request);
        ASSERT_NE(block, nullptr) << c.request;
        EXPECT_EQ(block->size, c.size) << c.request;
        EXPECT_EQ(block->classIndex, c.classIndex) << c.request;
        EXPECT_TRUE(IsAligned32(block->buffer)) << c.request;
        // From the second request on this can be a recycled block, as request 1 gets the one that
        // request 0 gave back, so old links must be cleared on the way out.
        EXPECT_EQ(block->previous, nullptr);
        EXPECT_EQ(block->next, nullptr);
        std::memset(block->buffer, 0xA5, std::size_t(block->size)); // the whole buffer is usable
        FreeSmallBlock(block);
    }
}

TEST_F(YSmallBlockAllocatorTests, TheLastReturnedBlockComesBackFirst) {
    YSmallBlock* a = AllocateSmallBlock(300);
    YSmallBlock* b = AllocateSmallBlock(1000);
    void* bufferA = a->buffer;
    ASSERT_NE(a, b);
    // 300 and 1000 both fall in the 1024 class, so the two blocks share one list and the one freed
    // later ends at its head.
    FreeSmallBlock(a);
    FreeSmallBlock(b);
    EXPECT_EQ(b->previous, nullptr); // the head of the list
    EXPECT_EQ(b->next, a);

    YSmallBlock* first = AllocateSmallBlock(600);
    YSmallBlock* second = AllocateSmallBlock(1024);
    EXPECT_EQ(first, b);
    EXPECT_EQ(second, a);
    EXPECT_EQ(second->buffer, bufferA);
    EXPECT_EQ(second->next, nullptr);
    YSmallBlock* other = AllocateSmallBlock(100); // another class: a new block
    EXPECT_NE(other, a);
    EXPECT_NE(other, b);
    for (YSmallBlock* block : {first, second, other}) FreeSmallBlock(block);
    FreeSmallBlock(nullptr);
}

TEST_F(YSmallBlockAllocatorTests, LargeBlocksAreReusedOrTheLargestIsEnlarged) {
    YSmallBlock* small = AllocateSmallBlock(100000);
    YSmallBlock* big = AllocateSmallBlock(300000);
    EXPECT_EQ(small->size, 100000);
    EXPECT_EQ(big->classIndex, -1);
    std::memset(small->buffer, 7, 100000);
    FreeSmallBlock(big);
    FreeSmallBlock(small); // list: 100000, 300000

    // The 100000 block is too small and is passed over. The next one is handed out whole, so its
    // size stays 300000.
    YSmallBlock* fits = AllocateSmallBlock(200000);
    EXPECT_EQ(fits, big);
    EXPECT_EQ(fits->size, 300000);
    // Only the 100000 block is left and it can't hold 400000, so its buffer grows under the same
    // YSmallBlock. A buffer pointer read earlier may be stale after this.
    YSmallBlock* enlarged = AllocateSmallBlock(400000);
    EXPECT_EQ(enlarged, small);
    EXPECT_EQ(enlarged->size, 400000);
    EXPECT_TRUE(IsAligned32(enlarged->buffer));
    const unsigned char* bytes = static_cast<const unsigned char*>(enlarged->buffer);
    EXPECT_EQ(bytes[0], 7);
    // The last byte of the old 100000: growing keeps the contents.
    EXPECT_EQ(bytes[99999], 7);
    std::memset(enlarged->buffer, 0, 400000);

    FreeSmallBlock(enlarged);
    FreeSmallBlock(fits); // list: 300000, 400000
    YSmallBlock* firstFit = AllocateSmallBlock(250000);
    EXPECT_EQ(firstFit, fits);
    FreeSmallBlock(firstFit);
}

TEST_F(YSmallBlockAllocatorTests, ReleasingThePoolsLeavesHandedOutBlocksAlone) {
    YSmallBlock* inUse = AllocateSmallBlock(5000);
    std::vector<YSmallBlock*> pooled;
    // All five are allocated before the first is freed; otherwise the second 10 would get the
    // first one's block back.
    for (int32_t size : {10, 10, 2000, 70000, 90000}) pooled.push_back(AllocateSmallBlock(size));
    for (YSmallBlock* block : pooled) FreeSmallBlock(block);
    ReleaseSmallBlockPools();
    std::memset(inUse->buffer, 1, std::size_t(inUse->size));
    // The release emptied the list of the 16384 class, so this block becomes its head and the same
    // request gets it back.
    FreeSmallBlock(inUse);
    YSmallBlock* again = AllocateSmallBlock(5000);
    EXPECT_EQ(again, inUse);
    FreeSmallBlock(again);
}

TEST_F(YSmallBlockAllocatorTests, ThreadsNeverShareABlock) {
    constexpr int kThreads = 4;
    std::vector<std::thread> threads;
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; t++)
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 2000; i++) {
                // With t = 0, i = 0 asks for 200 bytes and i = 2 for 70002. The shift gives 200 to
                // 25600, which reaches all five classes, and the large sizes differ by a byte or
                // two, so a returned large block may or may not fit the next request.
                int32_t size = (i * 7 + t * 13) % 5 == 4 ? 70000 + i % 3 : 200 << ((i + t) % 8);
                YSmallBlock* block = AllocateSmallBlock(size);
                auto* bytes = static_cast<unsigned char*>(block->buffer);
                std::memset(bytes, t + 1, std::size_t(size));
                std::this_thread::yield();
                // Another thread holding the same block could have written its own t + 1 during
                // the yield. A thread counts in its own element, so the vector needs no lock.
                if (bytes[0] != t + 1 || bytes[size - 1] != t + 1) failures[t]++;
                FreeSmallBlock(block);
            }
        });
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; t++) EXPECT_EQ(failures[t], 0) << t;
}

} // namespace YSmallBlockAllocatorTestsDetail
