// Proves that the multiband modules process without allocating or waiting
// for a lock: the product's configuration (the multiband saturator with four
// "Analog" bands at "24dB/oct") at every block size from 1 to 4096, and every
// crossover type with 2 and 6 bands while the type, slope, edges, dry/wet,
// gains and panoramas move between blocks of sizes 1, 2, 3, 63, 64, 1000 and
// 4096, while the UI thread builds the designs the blocks ask for; and the
// hooks the audio thread runs between and inside blocks: the reset of the
// bands' oversampling and the tap signals the bands pass.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "modules/companions/YSaturatorMB.h"
#include "modules/companions/tests/YCompanionTestHost.h"
#include "plugin/multiband/YAudioPluginMB.h"
#include "runtime/YEvent.h"
#include "testing/YAllocationCounter.h"

namespace YMultibandRealtimeTestsDetail {

constexpr int32_t kLongestBlock = 4096;

void FillNoise(YCompanionTestHost::Host<YSaturatorMB>& host) {
    for (int32_t i = 0; i < kLongestBlock; ++i) {
        host.In(0)[size_t(i)] = float(std::sin(i * 0.05) * 0.8);
        host.In(1)[size_t(i)] = float((i % 70) * 0.03 - 1.0);
    }
}

// A multiband module whose gain bands pass their outputs as tap signals.
class TapMB : public YAudioPluginMB {
public:
    explicit TapMB(const YModuleDescription* description) : YAudioPluginMB(description) {
        CreateBands(6, [] {
            auto band = std::make_unique<YTestGainPlugin>(2);
            band->GetTapSignal().SetPassed(true);
            return band;
        });
    }
    static YAudioPlugin* Create(const YModuleDescription* description) { return new TapMB(description); }
};

// Every block size of the sparse set, the oversampling reset after each.
template <typename Module> void ProcessAndResetOnTheAudioThread(YCompanionTestHost::Host<Module>& host) {
    int64_t allocations = -1;
    uint64_t waits = 1;
    const std::vector<int32_t> sizes = YAllocationCounter::SparseBlockSizes();
    std::thread audio([&] {
        YAllocationCounter::Watch watch;
        for (int32_t n : sizes) {
            host.Process(n);
            host.M().ResetOversampling();
        }
        allocations = watch.Allocations();
        waits = watch.Waits();
    });
    audio.join();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(waits, 0u);
    EXPECT_TRUE(host.M().GetBlockRoad().oversamplingStage.GetReadyBit());
    YPendingEventQueue::Global().ExecuteAll();
}

} // namespace YMultibandRealtimeTestsDetail

using YMultibandRealtimeTestsDetail::FillNoise;
using YMultibandRealtimeTestsDetail::kLongestBlock;
using YMultibandRealtimeTestsDetail::ProcessAndResetOnTheAudioThread;
using YMultibandRealtimeTestsDetail::TapMB;

TEST(YMultibandRealtimeTests, TheProductConfigurationNeverAllocatesOrWaits) {
    YCompanionTestHost::Host<YSaturatorMB> host(kLongestBlock);
    YSaturatorMB& m = host.M();
    YCompanionTestHost::Choose(m.Parameters().CrossoverType(), YAudioPluginMB::kAnalog);
    YCompanionTestHost::Choose(m.Parameters().AnalogMode(), 3);
    m.SetBandCount(4);
    host.SetUp();
    FillNoise(host);
    int64_t allocations = -1;
    uint64_t waits = 1;
    std::thread audio([&] {
        YAllocationCounter::Watch watch;
        for (int32_t n = 1; n <= kLongestBlock; ++n) host.Process(n);
        allocations = watch.Allocations();
        waits = watch.Waits();
    });
    audio.join();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(waits, 0u);
    YPendingEventQueue::Global().ExecuteAll();
}

// The UI thread runs its tick meanwhile, so the designs that the blocks ask
// for are built there and taken by the audio thread between blocks. One
// band oversamples, so the bands have different latencies to align.
TEST(YMultibandRealtimeTests, EveryTypeWithMovingValuesNeverAllocatesOrWaits) {
    for (int32_t bands : {2, 6}) {
        YCompanionTestHost::Host<YSaturatorMB> host(kLongestBlock);
        YSaturatorMB& m = host.M();
        m.SetBandCount(bands);
        m.GetBandPlugin(1)->GetBuiltIns().SetOversamplingFactor(2);
        m.Settings().mbOptions2 |= YMultibandSettings::kBandLatencyDelays;
        host.SetUp();
        FillNoise(host);
        int64_t allocations = -1;
        uint64_t waits = 1;
        std::atomic<bool> done{false};
        std::thread ui([&] {
            while (!done.load()) {
                YPendingEventQueue::Global().ExecuteAll();
                std::this_thread::yield();
            }
        });
        std::thread audio([&] {
            // Host automation arrives on the audio thread inside a block.
            YRealtimeEventScope realtime;
            YAllocationCounter::Watch watch;
            int32_t step = 0;
            auto block = [&](int32_t type, int32_t slope, int32_t n) {
                YCompanionTestHost::Choose(m.Parameters().CrossoverType(), type);
                YCompanionTestHost::Choose(m.Parameters().AnalogMode(), slope);
                m.Parameters().BandEdge(0).SetCurrentValue(2.0 + (step % 5) * 0.3);
                m.Parameters().DryWet().SetCurrentValue(step % 3 == 0 ? 1.0 : 0.6);
                m.Parameters().InputGain().SetCurrentValue(step % 2 ? 3.0 : -3.0);
                m.Parameters().BandGain(1).SetCurrentValue(step % 4 * 2.0);
                m.Parameters().BandPanorama(0).SetCurrentValue(step % 3 * 0.5 - 0.5);
                m.Parameters().LevelValue().SetCurrentValue(step % 4 * 0.3);
                ++step;
                host.Process(n);
            };
            for (int32_t type = 0; type < 14; ++type)
                for (int32_t n : {1, 2, 3, 63, 64, 1000, 4096}) block(type, step % 8, n);
            // Every slope of the two analog types, each held long enough
            // for its design to arrive.
            for (int32_t type : {YAudioPluginMB::kAnalog, YAudioPluginMB::kAnalogLP})
                for (int32_t slope = 0; slope < 8; ++slope)
                    for (int32_t n : {1, 2, 3, 63, 64, 1000, 4096}) block(type, slope, n);
            // The last design, taken from the UI thread by a block.
            for (int32_t k = 0; k < 100000 && m.GetCrossoverLatency() != 12288; ++k) {
                host.Process(64);
                std::this_thread::yield();
            }
            allocations = watch.Allocations();
            waits = watch.Waits();
        });
        audio.join();
        done.store(true);
        ui.join();
        EXPECT_EQ(allocations, 0) << bands;
        EXPECT_EQ(waits, 0u) << bands;
        EXPECT_EQ(m.GetCrossoverMode(), YAudioPluginMB::kAnalogLP) << bands;
        EXPECT_EQ(m.GetCrossoverLatency(), 12288) << bands;
        EXPECT_GT(m.GetBandLatency(1), 0) << bands;
        YPendingEventQueue::Global().ExecuteAll();
    }
}

TEST(YMultibandRealtimeTests, ResettingOversamplingAndGatheringTapSignalsNeverAllocateOrWait) {
    YCompanionTestHost::Host<YSaturatorMB> product(kLongestBlock);
    product.M().SetBandCount(4);
    product.M().GetBandPlugin(1)->GetBuiltIns().SetOversamplingFactor(2);
    product.SetUp();
    FillNoise(product);
    ProcessAndResetOnTheAudioThread(product);

    YCompanionTestHost::Host<TapMB> tap(kLongestBlock);
    tap.M().SetBandCount(4);
    tap.M().GetBandPlugin(1)->GetBuiltIns().SetOversamplingFactor(2);
    tap.SetUp();
    ASSERT_TRUE(tap.M().GetTapSignal().IsPassed());
    for (int32_t i = 0; i < kLongestBlock; ++i) {
        tap.In(0)[size_t(i)] = float(std::sin(i * 0.05) * 0.8);
        tap.In(1)[size_t(i)] = float(std::cos(i * 0.03) * 0.8);
    }
    ProcessAndResetOnTheAudioThread(tap);
    float gathered = 0;
    for (int32_t i = 0; i < 64; ++i) gathered += std::fabs(tap.M().GetTapSignal().GetBuffer(0)[i]);
    EXPECT_GT(gathered, 0.0f);
}
