// Proves that the display feed costs the audio thread no allocation and no
// lock wait: the block road's hand-over of every processed block at every
// size, and a module's samples and levels forwarded to its owner while the
// GUI thread reads the samples. The counting allocation functions are those
// of YAllocationCounter.cpp in this binary.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "runtime/YLock.h"
#include "testing/YAllocationCounter.h"
#include "testing/YTestHostAdapter.h"

TEST(YDisplayFeedRealtimeTests, TheFeedNeitherAllocatesNorWaits) {
    constexpr int32_t kMaxBlock = 1024;
    YTestHostAdapter adapter;
    auto* owner = new YTestGainPlugin(2);
    ASSERT_TRUE(adapter.Start(owner, 48000.0, 2, 2, kMaxBlock));
    YTestGainPlugin module;
    owner->AttachChild(&module, false);
    owner->SetDisplayFeed(2, kMaxBlock);
    module.SetDisplayFeed(2, kMaxBlock);
    for (int32_t ch = 0; ch < 2; ++ch)
        for (int32_t i = 0; i < kMaxBlock; ++i) adapter.Input(ch)[size_t(i)] = (i % 50 < 25 ? 0.5f : -0.5f);
    std::vector<float> level(kMaxBlock, 0.5f);
    const float* channels[2] = {level.data(), level.data()};

    std::atomic<bool> done{false};
    int64_t allocations = 0;
    uint64_t waits = 0;
    std::thread audio([&] {
        YAllocationCounter::Watch watch;
        for (int32_t n = 1; n <= kMaxBlock; ++n) {
            adapter.Process(n);
            module.ForwardDisplaySamples(&module, channels, 2, n);
            module.ForwardDisplayLevels(&module, channels, 2, n);
        }
        allocations = watch.Allocations();
        waits = watch.Waits();
        done.store(true);
    });
    int32_t taken = 0;
    while (!done.load())
        if (owner->GetDisplaySamples().TakeLatest()) ++taken;
    audio.join();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(waits, 0u);
    EXPECT_TRUE(owner->GetDisplaySamples().TakeLatest() || taken > 0);
}
