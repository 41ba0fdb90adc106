/*
 * Lock behaviour between the GUI thread and a second thread is measured with YLockWaitCount, read
 * before and after the work in question. One case holds the owner lock shared during a refresh;
 * the other feeds sound while editors open, paint and close. The feeding side only tries the lock,
 * so a busy lock costs a block, not a wait.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "editor/analyzer/YAnalyzerGraphs.h"
#include "graphics/YBitmap.h"
#include "gui/graph/YGraphEditor.h"
#include "plugin/core/YSpectrumAnalyzer.h"
#include "testing/YAudioThread.h"
#include "testing/YTestGUIFixture.h"
#include "testing/YTextStyleDrawer.h"

namespace YSpectrumAnalyzerGraphThreadTestsDetail {

// Bounds the loops, so that a failure ends the test instead of hanging it.
constexpr auto kDeadline = std::chrono::seconds(10);

} // namespace YSpectrumAnalyzerGraphThreadTestsDetail

using namespace YSpectrumAnalyzerGraphThreadTestsDetail;

TEST(YSpectrumAnalyzerGraphThreadTests, ARefreshDoesNotWaitForABlockHoldingTheOwnerLock) {
    YSpectrumAnalyzer analyzer;
    YRWLock owner;
    analyzer.ownerLock = &owner;
    analyzer.Setup(48000, true);
    std::atomic<bool> held{false}, release{false};
    // A block: the owner lock shared, until the test is done or the deadline.
    std::thread block([&] {
        YScopedLock hold(owner, true, 0);
        // Set only once the lock is held, so the main thread's refresh is sure to meet it.
        held = true;
        const auto end = std::chrono::steady_clock::now() + kDeadline;
        while (!release && std::chrono::steady_clock::now() < end) std::this_thread::yield();
    });
    while (!held) std::this_thread::yield();
    const uint64_t waits = YLockWaitCount();
    YAnalyzerGraphs::Of(analyzer).RefreshSpectra();
    EXPECT_EQ(YLockWaitCount(), waits);
    // Must come before the join, or the join would last until the deadline.
    release = true;
    block.join();
}

TEST(YSpectrumAnalyzerGraphThreadTests, TheAudioThreadFeedsWhileEditorsPaintOpenAndClose) {
    YTestGUIFixture gui;
    YSpectrumAnalyzer analyzer;
    YRWLock owner;
    analyzer.ownerLock = &owner;
    analyzer.settings.sonogramEnabled = true;
    analyzer.Setup(48000, true);
    std::atomic<uint64_t> audioWaits{0};
    // Tones and noise as the host's blocks would bring them.
    YAudioThread audio([&](int32_t b) {
        // Made on the first call and kept for later blocks; the fixed seed repeats the same noise
        // in each run.
        static thread_local std::vector<float> samples(256);
        static thread_local std::minstd_rand random(7);
        std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
        for (int32_t i = 0; i < 256; ++i) {
            // The time counts on from the block number, so block 1 starts at 256 / 48000 s and the
            // tones continue without a jump.
            const double t = double(b * 256 + i) / 48000.0;
            samples[size_t(i)] =
                float(0.5 * std::sin(2 * M_PI * 440 * t) + 0.2 * std::sin(2 * M_PI * 5000 * t)) +
                noise(random);
        }
        const uint64_t before = YLockWaitCount();
        {
            YTriedLock hold(owner, 0);
            if (hold.Holds()) {
                const float* channels[1] = {samples.data()};
                analyzer.FeedSignals(channels, channels, channels, 256, 1);
            }
        }
        // Added after the inner scope has closed, so releasing the lock is measured too.
        audioWaits += YLockWaitCount() - before;
        // A block is about 5.3 ms of sound but the pause only 0.2 ms, which lets feeding and
        // painting meet far more often than in real time.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    });
    YBitmap bitmap(320, 160);
    const auto end = std::chrono::steady_clock::now() + kDeadline;
    for (int32_t round = 0; round < 50 && std::chrono::steady_clock::now() < end; ++round) {
        YGraphEditor* editor =
            new YGraphEditor(gui.module.GetContextControl(), YString::FromUtf8("analyzer"));
        editor->size = {320, 160};
        editor->LayoutPlotArea();
        YAnalyzerGraphs::Of(analyzer).AttachEditor(*editor);
        for (int32_t paint = 0; paint < 3; ++paint) {
            YAnalyzerGraphs::Of(analyzer).RefreshSpectra();
            YTextStyleDrawer drawer(&bitmap);
            editor->Paint(drawer);
        }
        YAnalyzerGraphs::Of(analyzer).DetachEditor(*editor);
        delete editor;
    }
    // The audio thread uses the analyzer, so it has to end before the state is checked and the
    // locals go.
    audio.Stop();
    EXPECT_EQ(audioWaits.load(), 0u);
    // Shows that blocks did get through; zero waits would mean little if each try had failed.
    EXPECT_GT(analyzer.GetInput(0).GetFrameCount(), 0u);
    EXPECT_TRUE(YAnalyzerGraphs::Of(analyzer).GetEditors().empty());
    EXPECT_EQ(analyzer.editorCount.load(), 0);
    EXPECT_EQ(analyzer.GetInput(0).listeners.size(), 1u);
    // The history remains after the last editor closed, because the graphs belong to the analyzer.
    EXPECT_GT(YAnalyzerGraphs::Of(analyzer).GetSonogram().GetHistoryLength(), 0);
}
