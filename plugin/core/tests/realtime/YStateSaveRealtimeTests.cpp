// Proves that a block arriving while a state save holds the ramp lock neither
// allocates nor waits: it passes the dry signal, and the next block after the
// save is processed again.

#include <gtest/gtest.h>

#include <cmath>

#include "testing/YAllocationCounter.h"
#include "testing/YForeignLockHolder.h"
#include "testing/YTestHostAdapter.h"

TEST(YStateSaveRealtimeTests, ABlockDuringASavePassesDryWithoutWaiting) {
    YTestHostAdapter adapter;
    auto* plugin = new YTestGainPlugin;
    ASSERT_TRUE(adapter.Start(plugin, 48000, 2, 2, 4096));
    plugin->gain.Member().SetValue(0.5);
    plugin->gain.SyncCurrentValue();
    plugin->gain.SyncRampStart();

    const auto fill = [&](int32_t n) {
        for (int32_t ch = 0; ch < 2; ++ch)
            for (int32_t i = 0; i < n; ++i)
                adapter.Input(ch)[size_t(i)] = float(0.5 * std::sin(0.01 * i + ch));
    };
    int64_t allocations = 0;
    uint64_t waits = 0;
    {
        YForeignLockHolder save(plugin->Locks().GetRampLock());
        for (int32_t n : YAllocationCounter::SparseBlockSizes()) {
            fill(n);
            YAllocationCounter::Watch watch;
            adapter.Process(n);
            allocations += watch.Allocations();
            waits += watch.Waits();
            for (int32_t i = 0; i < n; ++i)
                ASSERT_EQ(adapter.Output(0)[size_t(i)], adapter.Input(0)[size_t(i)]) << n;
        }
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(waits, 0u);

    fill(256);
    adapter.Process(256);
    EXPECT_NEAR(adapter.Output(0)[200], 0.5f * adapter.Input(0)[200], 1e-6f);
}
