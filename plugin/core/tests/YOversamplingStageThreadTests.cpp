// The oversampling factor and mode changed on the UI thread while the audio
// thread runs blocks: each change sets the plug-in up again under its locks,
// and the blocks around it stay whole and finite. Meant to run under
// ThreadSanitizer (label "threads").

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <thread>

#include "testing/YAudioThread.h"
#include "testing/YTestHostAdapter.h"

TEST(YOversamplingStageThreadTests, FactorAndModeChangesRaceFreeWithProcessing) {
    constexpr int32_t kMaxBlock = 256;
    YTestHostAdapter adapter;
    auto* plugin = new YTestGainPlugin(2);
    ASSERT_TRUE(adapter.Start(plugin, 48000.0, 2, 2, kMaxBlock));
    for (int32_t ch = 0; ch < 2; ++ch)
        for (int32_t i = 0; i < kMaxBlock; ++i)
            adapter.Input(ch)[size_t(i)] =
                float(0.5 * std::sin(2.0 * std::numbers::pi * 440.0 * i / 48000.0));

    bool finite = true;
    std::atomic<bool> uiRunning{false};
    YAudioThread audio(
        [&](int32_t block) {
            // Both sides must overlap however the threads are scheduled.
            while (!uiRunning.load()) std::this_thread::yield();
            const int32_t n = 1 + (block * 37) % kMaxBlock;
            adapter.Process(n);
            for (int32_t i = 0; i < n; ++i) finite = finite && std::isfinite(adapter.Output(0)[size_t(i)]);
        },
        600, 600);

    const int32_t factors[] = {2, 4, 1, 8, 16, 3};
    int32_t changes = 0;
    uiRunning.store(true);
    while (!audio.IsDone()) {
        // A change every few blocks, so that blocks also run between set-ups.
        const int32_t seen = audio.GetBlockCount();
        while (!audio.IsDone() && audio.GetBlockCount() < seen + 5) std::this_thread::yield();
        YBuiltInParameters& builtIns = plugin->GetBuiltIns();
        builtIns.hqOversampling.SetNormalizedChecked((changes / 6) % 2 == 0 ? 1.0 : 0.0);
        builtIns.SetOversamplingFactor(factors[changes % 6]);
        adapter.OnTimer();
        ++changes;
    }
    audio.Stop();
    EXPECT_EQ(audio.GetBlockCount(), 600);
    EXPECT_GT(changes, 0);
    EXPECT_TRUE(finite);
    EXPECT_GT(plugin->processedSamples.load(), 0);
}
