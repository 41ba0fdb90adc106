// The audio thread feeds the tuner through its slot while the GUI thread
// reads the readings and changes the settings, as the editor does; run under
// ThreadSanitizer in CI.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

#include "plugin/core/YSignalCapture.h"
#include "testing/YTestDeadline.h"

TEST(YTunerThreadTests, GUIChangesWhileTheAudioThreadFeeds) {
    constexpr double kRate = 48000.0;
    YTunerPitchTracker tracker;
    YPolyTunerAnalyzer analyzer;
    // One record for both, as a display shares it.
    YPitchDetectionSettings settings;
    tracker.Settings = &settings;
    analyzer.Settings = &settings;
    tracker.SetSampleRate(kRate);
    analyzer.SetSampleRate(kRate);
    YTunerAnalysis tuner(&tracker, &analyzer);
    tuner.tunerEnabled = true;
    tuner.polyTunerEnabled = true;

    std::vector<float> block(256);
    std::atomic<bool> stop{false};
    std::atomic<int64_t> blocks{0};
    std::thread audio([&] {
        int64_t at = 0;
        while (!stop.load()) {
            for (float& x : block) {
                x = float(0.3 * std::sin(2.0 * std::numbers::pi * 110.0 * double(at) / kRate) +
                          0.1 * std::sin(2.0 * std::numbers::pi * 220.0 * double(at) / kRate));
                at++;
            }
            tuner.Feed(block.data(), int32_t(block.size()));
            blocks.fetch_add(1);
        }
    });
    YTestDeadline deadline(20.0);
    for (int32_t round = 0; round < 50 && !deadline.Passed(); round++) {
        double frequency = 0, deviation = 0;
        YString text;
        tracker.GetCurrentNote(frequency, deviation, text);
        for (int32_t s = 0; s < YPolyTunerAnalyzer::kStringCount; s++) {
            (void)analyzer.IsDetected(s);
            (void)analyzer.GetShownDeviation(s);
        }
        tuner.tunerEnabled = round % 3 != 0;
        settings.Note[round % 8] = 40 + round % 20;
        settings.HarmonicCount = 2 + round % 7;
        settings.HighAccuracy = round % 2 == 0;
        tracker.ApplySettings();
        analyzer.ApplySettings();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The audio thread went on running throughout.
    const int64_t before = blocks.load();
    YTestDeadline more(10.0);
    while (blocks.load() < before + 10 && !more.Passed()) std::this_thread::yield();
    stop = true;
    audio.join();
    EXPECT_GE(blocks.load(), before + 10);
    EXPECT_EQ(tuner.failedBlocks.load(), 0u);
}
