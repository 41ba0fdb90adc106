// Proves that an FX chain's block (its members' blocks, the input and
// output meters, the gain-reduction and detector meters the members hand
// up, their display feeds, and the sleep questions asked on silent blocks) neither allocates nor
// waits for a lock, for blocks of 1 to 64 samples and a sparse set up to
// 4096.

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "plugin/modular/tests/YFXTestPlugins.h"
#include "testing/YAllocationCounter.h"

namespace YFXChainRealtimeTestsDetail {

using YAllocationCounter::SparseBlockSizes;
using YAllocationCounter::Watch;
using YFXTestPlugins::Chain;
using YFXTestPlugins::Member;

constexpr int32_t kMaxBlock = 4096;

} // namespace YFXChainRealtimeTestsDetail

using namespace YFXChainRealtimeTestsDetail;

TEST(YFXChainRealtimeTests, ChainBlocksNeverAllocateOrWait) {
    YTestHostAdapter host;
    auto* chain = new Chain;
    Member& reporting = chain->Add("Reporting");
    reporting.GetMembership().SetOption(YPluginMembership::Options::kGainReductionOutput |
                                            YPluginMembership::Options::kLevelDetectorOutput,
                                        true);
    Member& delayed = chain->Add("Delayed");
    delayed.processingLatency.store(64);
    delayed.silenceTail = 300;
    chain->Add("Bypassed").GetBuiltIns().bypass.SetOn(true);
    ASSERT_TRUE(host.Start(chain, 48000, 2, 2, kMaxBlock));
    chain->RebuildParameterList(true);

    std::vector<float> gains(kMaxBlock, 0.7f);
    reporting.publishGains = true;
    reporting.publishLevels = true;
    reporting.gains[0] = gains.data();
    reporting.gains[1] = gains.data();
    // Display samples and levels handed up through the display feed.
    chain->SetDisplayFeed(2, kMaxBlock);
    delayed.SetDisplayFeed(2, kMaxBlock);
    delayed.forwardLevels = true;
    delayed.gains[0] = gains.data();

    const std::vector<int32_t> sizes = SparseBlockSizes();
    int64_t allocations = -1;
    uint64_t waits = 1;
    std::thread audio([&] {
        // Sound, then silence long enough for the chain to ask its members
        // whether it may sleep.
        for (float level : {0.5f, 0.0f}) {
            for (int32_t c = 0; c < 2; ++c) std::fill(host.Input(c).begin(), host.Input(c).end(), level);
            host.Process(64);
        }
        for (int32_t c = 0; c < 2; ++c) std::fill(host.Input(c).begin(), host.Input(c).end(), 0.5f);
        Watch watch;
        for (int32_t n : sizes) host.Process(n);
        for (int32_t c = 0; c < 2; ++c) std::fill(host.Input(c).begin(), host.Input(c).end(), 0.0f);
        for (int32_t pass = 0; pass < 7; ++pass)
            for (int32_t n : sizes) host.Process(n);
        allocations = watch.Allocations();
        waits = watch.Waits();
    });
    audio.join();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(waits, 0u);
    EXPECT_LT(chain->GetEntry(0).meterGainReduction.GetValue(), -1.0);
    EXPECT_GT(chain->GetEntry(0).meterLevelDetector.GetValue(), 0.5);
    EXPECT_GT(chain->GetEntry(1).meterLevelDetector.GetValue(), 0.5) << "the display levels arrived";
    EXPECT_TRUE(chain->GetSleepTracker().IsAsleep()) << "the silent passes reach the members' idle answers";
    YPendingEventQueue::Global().ExecuteAll();
}
