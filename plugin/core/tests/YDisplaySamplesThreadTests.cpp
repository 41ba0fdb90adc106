// The display samples cross from the audio thread to the GUI thread without
// a lock: the reader sees whole blocks only, newest last, while the writer
// never waits. Run under ThreadSanitizer in CI's thread stage.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "plugin/core/YDisplaySamples.h"
#include "plugin/core/YPluginEditorHooks.h"
#include "runtime/YLock.h"
#include "testing/YTestHostAdapter.h"

namespace YDisplaySamplesThreadTestsDetail {

using Clock = std::chrono::steady_clock;

// An owner that records what its members forward; its own blocks go to
// its display buffers as the core's do.
struct Owner : YTestGainPlugin {
    void ForwardDisplaySamples(YAudioPlugin* source, const float* const* buffers, int32_t channelCount,
                               int32_t count) noexcept override {
        if (source == this)
            return YTestGainPlugin::ForwardDisplaySamples(source, buffers, channelCount, count);
        sampleSources.push_back(source);
        firstSamples.push_back(buffers && buffers[0] ? buffers[0][0] : NAN);
        counts.push_back(count * 10 + channelCount);
    }
    void ForwardDisplayLevels(YAudioPlugin* source, const float* const*, int32_t, int32_t) noexcept override {
        levelSources.push_back(source);
    }
    std::vector<YAudioPlugin*> sampleSources, levelSources;
    std::vector<float> firstSamples;
    std::vector<int32_t> counts;
};

} // namespace YDisplaySamplesThreadTestsDetail

using namespace YDisplaySamplesThreadTestsDetail;

// Block k holds the value k in every sample of channel 0 and -k in channel
// 1, k % 200 + 1 samples long: every block the reader takes is whole (one
// value, the right length) and newer than the one before, and it sees the
// last one at the end.
TEST(YDisplaySamplesThreadTests, TheReaderSeesWholeBlocksInOrder) {
    constexpr int32_t kBlocks = 50000, kCapacity = 256;
    YDisplaySamples samples;
    samples.Setup(2, kCapacity);
    std::atomic<bool> done{false};
    std::thread audio([&] {
        for (int32_t k = 1; k <= kBlocks; ++k) {
            const int32_t count = k % 200 + 1;
            std::fill_n(samples.WriteChannel(0), count, float(k));
            std::fill_n(samples.WriteChannel(1), count, -float(k));
            samples.Publish(count);
        }
        done.store(true);
    });
    int32_t last = 0, taken = 0, torn = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
        const bool finished = done.load();
        if (samples.TakeLatest()) {
            const float* left = samples.ReadChannel(0);
            const float* right = samples.ReadChannel(1);
            const int32_t k = int32_t(left[0]);
            if (samples.GetReadCount() != k % 200 + 1) ++torn;
            for (int32_t i = 0; i < samples.GetReadCount(); ++i)
                if (left[i] != float(k) || right[i] != -float(k)) ++torn;
            EXPECT_GT(k, last);
            last = k;
            ++taken;
        } else if (finished) {
            break;
        }
    }
    audio.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(last, kBlocks) << "the newest block did not arrive";
    EXPECT_GT(taken, 0);
    EXPECT_FALSE(samples.TakeLatest()) << "nothing newer after the last";
}

// The block road hands each processed block to the display buffers while
// the feed is on, and a module's block reaches its owner with the module as
// source; a block longer than the buffers is neither copied nor passed on.
TEST(YDisplaySamplesThreadTests, ProcessedBlocksReachTheDisplayAndTheOwner) {
    constexpr int32_t kBlock = 128;
    YTestHostAdapter adapter;
    auto* owner = new Owner;
    ASSERT_TRUE(adapter.Start(owner, 48000.0, 2, 2, kBlock));
    YTestGainPlugin module;
    owner->AttachChild(&module, false);

    owner->SetDisplayFeed(2, kBlock);
    EXPECT_TRUE(owner->IsDisplayFed());
    for (int32_t i = 0; i < kBlock; ++i) {
        adapter.Input(0)[size_t(i)] = 0.25f;
        adapter.Input(1)[size_t(i)] = -0.5f;
    }
    std::thread audio([&] {
        for (int32_t b = 0; b < 4; ++b) adapter.Process(kBlock);
    });
    audio.join();
    YDisplaySamples& shown = owner->GetDisplaySamples();
    ASSERT_TRUE(shown.TakeLatest());
    ASSERT_EQ(shown.GetReadCount(), kBlock);
    EXPECT_FLOAT_EQ(shown.ReadChannel(0)[kBlock - 1], 0.25f);
    EXPECT_FLOAT_EQ(shown.ReadChannel(1)[0], -0.5f);

    // A module's samples: copied into its own buffers (null channels as
    // zeros), then handed to the owner.
    module.SetDisplayFeed(1, 64);
    std::vector<float> block(64, 0.75f);
    const float* channels[2] = {block.data(), nullptr};
    module.ForwardDisplaySamples(&module, channels, 2, 64);
    ASSERT_TRUE(module.GetDisplaySamples().TakeLatest());
    EXPECT_FLOAT_EQ(module.GetDisplaySamples().ReadChannel(0)[63], 0.75f);
    ASSERT_EQ(owner->sampleSources.size(), 1u);
    EXPECT_EQ(owner->sampleSources[0], &module);
    EXPECT_EQ(owner->counts[0], 64 * 10 + 2);
    module.ForwardDisplaySamples(&module, channels, 2, 65);
    EXPECT_FALSE(module.GetDisplaySamples().TakeLatest()) << "a block past the capacity was copied";
    EXPECT_EQ(owner->sampleSources.size(), 1u) << "a block past the capacity was passed on";

    owner->SetDisplayFeed(0, 0);
    EXPECT_FALSE(owner->IsDisplayFed());
}

// The levels go to the owner only while the module's editor lock is free:
// held by another thread, the call returns at once without them.
TEST(YDisplaySamplesThreadTests, LevelsWaitForNoEditorLock) {
    YTestHostAdapter adapter;
    auto* owner = new Owner;
    ASSERT_TRUE(adapter.Start(owner, 48000.0, 2, 2, 64));
    YTestGainPlugin module;
    owner->AttachChild(&module, false);
    std::vector<float> level(8, 0.5f);
    const float* levels[1] = {level.data()};

    module.ForwardDisplayLevels(&module, levels, 1, 8);
    ASSERT_EQ(owner->levelSources.size(), 1u);
    EXPECT_EQ(owner->levelSources[0], &module);

    std::atomic<bool> held{false}, release{false};
    std::thread holder([&] {
        YScopedLock editor(module.Locks().GetEditorLock());
        held.store(true);
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (!release.load() && Clock::now() < deadline) std::this_thread::yield();
    });
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!held.load() && Clock::now() < deadline) std::this_thread::yield();
    const auto start = Clock::now();
    module.ForwardDisplayLevels(&module, levels, 1, 8);
    const auto took = Clock::now() - start;
    release.store(true);
    holder.join();
    EXPECT_EQ(owner->levelSources.size(), 1u) << "the levels went on past a held editor lock";
    EXPECT_LT(took, std::chrono::seconds(1));
}
