#include "testing/YAudioThread.h"

#include <gtest/gtest.h>

#include <vector>

// A loop stopped at once still runs its minimum, numbering every block once
// and in order; one without a minimum may run none.
TEST(YAudioThreadTests, StopWaitsForTheMinimumAndBlocksAreNumberedInOrder) {
    struct Case {
        int32_t minimum;
    };
    for (const Case& c : {Case{0}, Case{1}, Case{300}}) {
        std::vector<int32_t> seen;
        YAudioThread audio([&](int32_t block) { seen.push_back(block); }, c.minimum);
        const int32_t ran = audio.Stop();
        EXPECT_GE(ran, c.minimum);
        ASSERT_EQ(int32_t(seen.size()), ran);
        for (int32_t i = 0; i < ran; ++i) ASSERT_EQ(seen[size_t(i)], i) << c.minimum;
        EXPECT_EQ(audio.Stop(), ran) << "a second stop runs nothing more";
    }
}

// With a maximum the loop ends by itself after exactly that many blocks.
TEST(YAudioThreadTests, AFixedNumberOfBlocksEndsTheLoopByItself) {
    std::atomic<int32_t> calls{0};
    YAudioThread audio([&](int32_t) { calls.fetch_add(1); }, 250, 250);
    while (!audio.IsDone()) std::this_thread::yield();
    EXPECT_EQ(audio.GetBlockCount(), 250);
    EXPECT_EQ(audio.Stop(), 250);
    EXPECT_EQ(calls.load(), 250);
}

// WaitForBlocks returns only after the blocks asked for ran past the count
// it found, however far the loop had gone.
TEST(YAudioThreadTests, WaitForBlocksReturnsAfterThatManyMoreBlocks) {
    std::atomic<int32_t> last{-1};
    YAudioThread audio([&](int32_t block) { last.store(block); });
    for (int32_t count : {1, 5, 50}) {
        const int32_t before = audio.GetBlockCount();
        audio.WaitForBlocks(count);
        EXPECT_GE(audio.GetBlockCount(), before + count);
        EXPECT_GE(last.load(), before + count - 1);
    }
    EXPECT_GT(audio.Stop(), 0);
}
