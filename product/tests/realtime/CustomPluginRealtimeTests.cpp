// Proves that the whole product, its multiparameters moving every block and
// its modulator following the input, neither allocates nor waits for a lock
// on the audio thread for blocks of 1 to 4096 samples.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "plugin/modulators/YLFO.h"
#include "product/CustomPlugin.h"
#include "testing/YAllocationCounter.h"
#include "testing/YTestHostAdapter.h"

TEST(CustomPluginRealtimeTests, TheProductNeverAllocatesOrWaitsWithItsMultiParametersAndModulatorMoving) {
    constexpr int32_t kMaxBlock = 4096;
    YPluginCreationInfo info;
    info.productName = YString::ConstructAnsi("OstrelCompressor");
    YTestHostAdapter host;
    CustomPlugin* product = CreateCustomPlugin(info);
    ASSERT_TRUE(host.Start(product, 48000, 2, 2, kMaxBlock));
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < kMaxBlock; ++i)
            host.Input(c)[size_t(i)] = (i / 700 % 2 ? 0.9f : 0.01f) * std::sin(0.05f * float(i + c));
    YMultiParameterList& multis = product->GetMultiParameters();
    ASSERT_EQ(multis.GetCount(), 12);
    ASSERT_EQ(product->GetModulatorCount(), 1);
    const YLFO& modulator = *product->GetModulator(0);
    ASSERT_TRUE(modulator.IsSwitchedOn());
    ASSERT_EQ(modulator.GetSettings().mode, YLFO::kEnvelope);
    // A reader of the meters, as an open editor is: the modulator, which
    // moves the "GR" meter only, runs while one is attached.
    product->GetChildren().AttachMeterReader();

    const std::vector<int32_t> sizes = YAllocationCounter::SparseBlockSizes();
    int64_t allocations = -1;
    uint64_t waits = 1;
    int32_t inactiveBlocks = 0;
    double lowest = 2, highest = -2;
    std::thread audio([&] {
        YAllocationCounter::Watch watch;
        int32_t step = 0;
        for (int32_t n : sizes) {
            // Host automation of every public multiparameter, as a block's parameter points arrive.
            for (int32_t m = 0; m < 9; ++m) {
                YMultiValueParameter& value = multis.Get(m)->GetValueParameter();
                const double v = 0.5 + 0.45 * std::sin(0.37 * double(step + m));
                value.Member().SetValue(v);
                value.SetCurrentValue(v);
            }
            ++step;
            host.Process(n);
            if (!product->AreModulatorsActive()) ++inactiveBlocks;
            lowest = std::min(lowest, modulator.GetLastValue());
            highest = std::max(highest, modulator.GetLastValue());
        }
        allocations = watch.Allocations();
        waits = watch.Waits();
    });
    audio.join();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(waits, 0u);
    EXPECT_EQ(inactiveBlocks, 0);
    EXPECT_GT(highest - lowest, 0.5) << "the modulator followed the bursts";
    for (int32_t c = 0; c < 2; ++c)
        for (float y : host.Output(c)) ASSERT_TRUE(std::isfinite(y));
}

// The chain's modules bypassed and switched on again while blocks run: a
// settled bypassed module is a plain wire of the plan, and one switched on
// takes the transport up again and crossfades, all without allocating or
// waiting, for blocks of 1 to 4096 samples.
TEST(CustomPluginRealtimeTests, ModulesThatBecomeWiresAndComeBackNeverAllocateOrWait) {
    constexpr int32_t kMaxBlock = 4096;
    YPluginCreationInfo info;
    info.productName = YString::ConstructAnsi("OstrelCompressor");
    YTestHostAdapter host;
    CustomPlugin* product = CreateCustomPlugin(info);
    ASSERT_TRUE(host.Start(product, 48000, 2, 2, kMaxBlock));
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < kMaxBlock; ++i)
            host.Input(c)[size_t(i)] = 0.5f * std::sin(0.03f * float(i + 7 * c));
    const int32_t entries = product->GetEntryCount();
    ASSERT_GT(entries, 2);

    const std::vector<int32_t> sizes = YAllocationCounter::SparseBlockSizes();
    int64_t allocations = -1;
    uint64_t waits = 1;
    std::thread audio([&] {
        YAllocationCounter::Watch watch;
        int32_t step = 0;
        for (int32_t pass = 0; pass < 3; ++pass)
            for (int32_t n : sizes) {
                // Every module in turn: bypassed for a while (long enough to
                // settle at the larger blocks), then on again.
                for (int32_t e = 0; e < entries; ++e)
                    product->GetEntry(e).plugin->SetBypass((step / 5 + e) % 3 != 0);
                ++step;
                host.Process(n);
            }
        allocations = watch.Allocations();
        waits = watch.Waits();
    });
    audio.join();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(waits, 0u);
    for (int32_t c = 0; c < 2; ++c)
        for (float y : host.Output(c)) ASSERT_TRUE(std::isfinite(y));
}

// The product asleep on silence, its modulators stepping through the sleep
// (the saturator's, and the "GR" follower on its silent cells with a reader
// attached), the host's transport starting on the way, woken by a burst and
// falling asleep again two seconds later: nothing allocates or waits, for
// blocks of 1 to 4096 samples.
TEST(CustomPluginRealtimeTests, TheProductSleepingThroughSilenceNeverAllocatesOrWaits) {
    constexpr int32_t kMaxBlock = 4096;
    YPluginCreationInfo info;
    info.productName = YString::ConstructAnsi("OstrelCompressor");
    YTestHostAdapter host;
    CustomPlugin* product = CreateCustomPlugin(info);
    ASSERT_TRUE(host.Start(product, 48000, 2, 2, kMaxBlock));
    product->GetChildren().AttachMeterReader();

    const std::vector<int32_t> sizes = YAllocationCounter::SparseBlockSizes();
    int64_t allocations = -1;
    uint64_t waits = 1;
    int32_t asleep = 0;
    bool fellAsleepAgain = false;
    std::thread audio([&] {
        YAllocationCounter::Watch watch;
        // About 21,000 samples a pass: the burst opens the second, and the
        // sleep comes back two seconds after its tail has rung out.
        for (int32_t pass = 0; pass < 9; ++pass)
            for (size_t k = 0; k < sizes.size(); ++k) {
                const int32_t n = sizes[k];
                const float level = pass == 1 && k == 0 ? 0.5f : 0.0f;
                for (int32_t c = 0; c < 2; ++c)
                    for (int32_t i = 0; i < n; ++i)
                        host.Input(c)[size_t(i)] = level * std::sin(0.05f * float(i + c));
                if (pass == 0 && k == sizes.size() / 2) {
                    host.Transport().tempo = 120;
                    host.Transport().position = 0;
                    host.Transport().flags = YTransportInfo::kPlaying;
                }
                host.Process(n);
                if (host.Transport().position >= 0) host.Transport().position += n * 120.0 / 60.0 / 48000.0;
                const bool sleeping = product->GetSleepTracker().IsAsleep();
                if (sleeping) ++asleep;
                fellAsleepAgain = fellAsleepAgain || (pass > 1 && sleeping);
            }
        allocations = watch.Allocations();
        waits = watch.Waits();
    });
    audio.join();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(waits, 0u);
    EXPECT_GE(asleep, int32_t(sizes.size()) - 1);
    EXPECT_TRUE(fellAsleepAgain);
}
