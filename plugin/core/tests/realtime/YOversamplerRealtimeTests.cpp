// Proves that a plug-in oversampling in every mode (2x, 4x, 8x and 16x, each
// with the HQ filters and with the Butterworth filters) neither allocates nor
// waits for a lock on the audio thread once set up, for blocks of 1 to 64
// samples and a sparse set up to 4096.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <thread>
#include <vector>

#include "testing/YAllocationCounter.h"
#include "testing/YTestHostAdapter.h"

TEST(YOversamplerRealtimeTests, EveryOversamplingModeRunsWithoutAllocatingOrWaiting) {
    using YAllocationCounter::SparseBlockSizes;
    using YAllocationCounter::Watch;
    constexpr int32_t kMaxBlock = 4096;
    struct Case {
        int32_t choice, factor;
        bool hq;
    };
    const std::vector<int32_t> sizes = SparseBlockSizes();
    int64_t total = 0;
    for (int32_t n : sizes) total += n;
    for (const Case& c : {Case{1, 2, true}, Case{3, 4, true}, Case{7, 8, true}, Case{8, 16, true},
                          Case{1, 2, false}, Case{3, 4, false}, Case{7, 8, false}, Case{8, 16, false}}) {
        YTestHostAdapter adapter;
        auto* plugin = new YTestGainPlugin(2);
        ASSERT_TRUE(adapter.Start(plugin, 48000.0, 2, 2, kMaxBlock));
        plugin->GetBuiltIns().hqOversampling.SetNormalizedChecked(c.hq ? 1.0 : 0.0);
        plugin->GetBuiltIns().oversamplingNormal.SetNormalizedChecked(c.choice / 14.0);
        adapter.ApplyChannelCounts(false);
        ASSERT_EQ(plugin->GetOptions().oversamplingFactor, c.factor);
        for (int32_t ch = 0; ch < 2; ++ch)
            for (int32_t i = 0; i < kMaxBlock; ++i)
                adapter.Input(ch)[size_t(i)] =
                    float(0.5 * std::sin(2.0 * std::numbers::pi * 1000.0 * i / 48000.0));

        int64_t allocations = -1;
        uint64_t waits = 1;
        bool finite = true;
        std::thread audio([&] {
            Watch watch;
            for (int32_t n : sizes) {
                adapter.Process(n);
                for (int32_t i = 0; i < n; ++i)
                    finite = finite && std::isfinite(adapter.Output(0)[size_t(i)]);
            }
            allocations = watch.Allocations();
            waits = watch.Waits();
        });
        audio.join();
        EXPECT_EQ(allocations, 0) << c.factor << " " << c.hq;
        EXPECT_EQ(waits, 0u) << c.factor << " " << c.hq;
        EXPECT_TRUE(finite) << c.factor << " " << c.hq;
        EXPECT_EQ(plugin->processedSamples.load(), int64_t(c.factor) * total) << c.factor << " " << c.hq;
    }
}
