// Proves that the tuner's feed (the tracker and the string analyser on a
// played string, through the plug-in core's tuner slot) makes no heap
// allocation and takes no lock it would wait for.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <thread>
#include <vector>

#include "plugin/core/YSignalCapture.h"
#include "testing/YAllocationCounter.h"

TEST(YTunerRealtimeTests, FeedingAPlayedStringNeverAllocates) {
    constexpr double kRate = 48000.0;
    YTunerPitchTracker tracker;
    YPolyTunerAnalyzer analyzer;
    tracker.SetSampleRate(kRate);
    analyzer.SetSampleRate(kRate);
    YTunerAnalysis tuner(&tracker, &analyzer);
    tuner.tunerEnabled = true;
    tuner.polyTunerEnabled = true;
    // An A2 string with five harmonics, one second in blocks of 256.
    std::vector<float> signal(48000);
    for (size_t i = 0; i < signal.size(); i++) {
        double v = 0.0;
        for (int32_t h = 1; h <= 5; h++)
            v += 0.2 / h * std::sin(2.0 * std::numbers::pi * 110.0 * h * double(i) / kRate);
        signal[i] = float(v);
    }
    int64_t allocations = -1;
    std::thread audio([&] {
        using namespace YAllocationCounter;
        const int64_t before = gAllocations.load();
        gCounting = true;
        for (size_t at = 0; at + 256 <= signal.size(); at += 256) tuner.Feed(signal.data() + at, 256);
        gCounting = false;
        allocations = gAllocations.load() - before;
    });
    audio.join();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(tuner.missedBlocks.load(), 0u);
    EXPECT_TRUE(analyzer.IsDetected(2));
    double frequency = 0, deviation = 0;
    YString text;
    ASSERT_TRUE(tracker.GetCurrentNote(frequency, deviation, text));
    EXPECT_EQ(text.ToUtf8(), "A2");
}
