// Proves that the automatic gain control neither allocates nor waits on the
// audio thread at any block size up to 4096, on its own (with a latency
// delay, NaN and huge samples) and inside a plug-in that has it switched on.

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "dsp/YAutomaticGainControl.h"
#include "testing/YAllocationCounter.h"
#include "testing/YTestHostAdapter.h"

// Runs the gain control directly and then inside a plug-in, each time on a separate thread whose
// Watch must report zero allocations and zero lock waits. Set-up, buffers and the size list are
// made on the test thread beforehand, so their allocations stay out of the count.
TEST(YAutomaticGainRealtimeTests, TheGainControlNeverAllocatesOrWaits) {
    constexpr int32_t kMaxBlock = 4096;
    YAutomaticGainControl agc;
    agc.delayLength = 300;
    agc.Setup(2, 48000.0);
    std::vector<float> in(kMaxBlock), left(kMaxBlock), right(kMaxBlock);
    const std::vector<int32_t> sizes = YAllocationCounter::SparseBlockSizes();
    // Starting values that fail the checks below unless the audio thread overwrites them.
    int64_t allocations = -1;
    uint64_t waits = 1;
    std::thread audio([&] {
        // Must be created on this thread, because the counting flag is thread-local.
        YAllocationCounter::Watch watch;
        const float* inputs[2] = {in.data(), nullptr};
        float* outputs[2] = {left.data(), right.data()};
        for (int32_t n : sizes) {
            // Refilled for every block, since ApplyGain works on left and right in place and the
            // bad samples below must not carry over.
            for (int32_t i = 0; i < n; i++)
                in[size_t(i)] = left[size_t(i)] = right[size_t(i)] = 0.3f * float(std::sin(0.05 * i));
            // A block of 77 samples gets both, the NaN at the start of the input and 1e30 in the
            // last left sample.
            if (n % 7 == 0) in[0] = std::nanf("");
            if (n % 11 == 0) left[size_t(n - 1)] = 1e30f;
            agc.MeasureInput(inputs, n, 2);
            agc.ApplyGain(outputs, n, 2);
            agc.UseInputReference();
            agc.ApplyGain(outputs, n, 2);
        }
        allocations = watch.Allocations();
        waits = watch.Waits();
    });
    audio.join();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(waits, 0u);
    // Bad samples in earlier blocks must not have stuck in the gain.
    EXPECT_TRUE(std::isfinite(agc.GetGain()));
}

TEST(YAutomaticGainRealtimeTests, APluginWithTheGainControlOnNeverAllocatesOrWaits) {
    constexpr int32_t kMaxBlock = 4096;
    YTestHostAdapter adapter;
    auto* plugin = new YTestGainPlugin(2);
    // Latency and the gain switch are set before Start, so they are in place when the plug-in is
    // started.
    plugin->processingLatency.store(100);
    plugin->GetBuiltIns().switches.agc.store(true);
    ASSERT_TRUE(adapter.Start(plugin, 48000.0, 2, 2, kMaxBlock));
    for (int32_t ch = 0; ch < 2; ++ch)
        for (int32_t i = 0; i < kMaxBlock; ++i) adapter.Input(ch)[size_t(i)] = (i % 50 < 25 ? 0.5f : -0.5f);
    const std::vector<int32_t> sizes = YAllocationCounter::SparseBlockSizes();
    int64_t allocations = -1;
    uint64_t waits = 1;
    std::thread audio([&] {
        YAllocationCounter::Watch watch;
        for (int32_t n : sizes) adapter.Process(n);
        allocations = watch.Allocations();
        waits = watch.Waits();
    });
    audio.join();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(waits, 0u);
    // Guards against passing merely because no audio was processed.
    EXPECT_GT(plugin->processedSamples.load(), 0);
}
