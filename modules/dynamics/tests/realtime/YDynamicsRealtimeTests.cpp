// Proves that the dynamics engine processes without allocating or waiting
// for a lock for blocks of 1 to 64 samples and a sparse set up to 4096, with
// all four followers delayed, look-ahead, both saturators with every stage
// on, and processor 1's Threshold and follower 1's Attack automated, so that
// the processing update runs on the audio thread between blocks; every meter
// shown, so that the blocks feed them and report gain reduction and envelope.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "modules/dynamics/YZestraComp.h"
#include "testing/YAllocationCounter.h"
#include "testing/YPlainMeterDisplays.h"
#include "testing/YTestHostAdapter.h"

TEST(YDynamicsRealtimeTests, EngineBlocksNeverAllocateOrWait) {
    constexpr int32_t kMaxBlock = 4096;
    YTestHostAdapter host;
    auto* engine = new YZestraComp();
    ASSERT_TRUE(host.Start(engine, 48000.0, 2, 2, kMaxBlock));
    // Every storage-sized value is chosen before the set-up that sizes it.
    for (int32_t k = 0; k < YZestraComp::kFollowerCount; ++k) {
        FollowerParameters& f = engine->Parameters().followerParameters[size_t(k)];
        f.section.SetOn(true);
        f.delay.Member().SetValue(0.002 * (k + 1));
        f.delay.SyncCurrentValue();
        f.operation.SetNormalizedChecked((k + 0.5) / f.operation.GetStepCount());
    }
    engine->Parameters().lookAhead.Member().SetValue(0.005);
    engine->Parameters().lookAhead.SyncCurrentValue();
    for (SaturatorParameters& s : engine->Parameters().saturatorParameters) {
        s.section.SetOn(true);
        s.harmonicsSection.SetOn(true);
        s.clip.SetOn(true);
        s.harmonic2.SetCurrentValue(0.3);
        s.harmonic5.SetCurrentValue(-0.2);
    }
    host.ApplyChannelCounts(false);
    engine->ProcessUpdate();
    // An editor shows the analyzer: every block feeds it the input and the output.
    engine->Analyzer().AttachEditor();
    YPlainMeterDisplays displays;
    engine->Meters().Meters().MakeLevelMeters(displays);
    engine->Meters().Meters().SetActive(true);
    for (DynamicsMeterFeed* source : {&engine->Meters().GainReduction(), &engine->Meters().Input(),
                                      &engine->Meters().SideChain(), &engine->Meters().Output()})
        source->GetLevelMeter()->SetVisibility(true);
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < kMaxBlock; ++i)
            host.Input(c)[size_t(i)] = float(0.8 * std::sin(0.01 * i + c) * (i % 1000 < 500 ? 1.0 : 0.05));

    YRangedParameter& threshold = engine->Parameters().processorParameters[0].threshold;
    YRangedParameter& attack = engine->Parameters().followerParameters[0].attack;
    const double thresholds[] = {threshold.GetCurrentValue(), 0.5, 0.1};
    const double attacks[] = {attack.GetCurrentValue(), 0.001, 0.05};
    const std::vector<int32_t> sizes = YAllocationCounter::SparseBlockSizes();
    int64_t allocations = -1;
    uint64_t waits = 1;
    bool finite = true, shaped = false;
    std::thread audio([&] {
        YAllocationCounter::Watch watch;
        int32_t step = 0;
        for (int32_t pass = 0; pass < 2; ++pass)
            for (int32_t n : sizes) {
                // Host automation: the current values move between blocks.
                threshold.SetCurrentValue(thresholds[step % 3]);
                attack.SetCurrentValue(attacks[step % 2 + 1]);
                // Saturator ramps: mix and even harmonics force per-sample shaping.
                engine->Parameters().saturatorParameters[1].dryWet.SetCurrentValue(step % 2 ? 0.4 : 0.9);
                engine->Parameters().saturatorParameters[0].evenHarmonics.SetCurrentValue(step % 3 * 0.5);
                ++step;
                host.Process(n);
                for (int32_t i = 0; i < n; ++i) {
                    const float y = host.Output(0)[size_t(i)];
                    finite = finite && std::isfinite(y);
                    shaped = shaped || y != host.Input(0)[size_t(i)];
                }
            }
        allocations = watch.Allocations();
        waits = watch.Waits();
    });
    audio.join();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(waits, 0u);
    EXPECT_TRUE(finite);
    // The chain really ran: the output is not the input.
    EXPECT_TRUE(shaped);
    // The meters were fed.
    EXPECT_GT(engine->Meters().Input().GetUnit()->GetMaximum(), 0.5);
    EXPECT_GT(engine->Meters().Output().GetUnit()->GetMaximum(), 0.0);
    YPendingEventQueue::Global().ExecuteAll();
}
