#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "plugin/core/YMeterDisplay.h"
#include "plugin/core/YMeterSource.h"
#include "plugin/core/YMeters.h"
#include "runtime/YEvent.h"
#include "testing/YPlainMeterDisplays.h"

namespace YMeterSourceTestsDetail {

// A detector that records the chunks it is fed.
struct RecordingUnit : YDSPUnit {
    static constexpr int kMostCalls = 16;
    std::array<int32_t, kMostCalls> counts{};
    std::array<float, kMostCalls> firstSamples{};
    std::array<int32_t, kMostCalls> channels{};
    int calls = 0;

    void FeedChannel(int32_t channel, const float* samples, int32_t count) noexcept override {
        if (calls < kMostCalls) {
            counts[calls] = count;
            firstSamples[calls] = samples[0];
            channels[calls] = channel;
        }
        calls++;
    }
};

// A meter source over a recording detector with a level display and a meter value.
struct RecordingSource : YMeterSource {
    RecordingUnit* unit = nullptr;
    void CreateDisplays(YMeterDisplayMaker& maker, const YString& name, const YString& caption) override {
        auto recording = std::make_unique<RecordingUnit>();
        unit = recording.get();
        InstallLevelDisplays(maker, std::move(recording), name, caption);
    }
};

std::vector<float> Constant(int count, float value) {
    return std::vector<float>(size_t(count), value);
}

// Feeds the history count blocks of n samples per channel, the channels in order.
void FeedBlocks(YLevelHistory& history, const std::vector<std::vector<float>>& channels, int blocks) {
    for (int b = 0; b < blocks; b++)
        for (size_t c = 0; c < channels.size(); c++)
            history.FeedChannel(int32_t(c), channels[c].data(), int32_t(channels[c].size()));
}

std::vector<float> Copy(const YLevelHistory& history, int32_t which, int32_t* position = nullptr) {
    std::vector<float> out(size_t(history.GetHistorySize(which)));
    history.CopyHistory(which, out.data(), position);
    return out;
}

TEST(YMeterSourceTests, DetectorsMapLevelsToDisplayPositions) {
    YDecibelDetector decibel;
    YLinearDetector linear;
    struct Case {
        double level, decibelPosition;
    };
    for (const Case& c :
         {Case{1e-4, 0}, Case{1, 1}, Case{0, -4}, Case{1e-30, -4}, Case{0.1, 0.75}, Case{10, 1.25}}) {
        EXPECT_NEAR(decibel.ToGraphPosition(c.level), c.decibelPosition, 1e-12) << c.level;
        EXPECT_EQ(linear.ToGraphPosition(c.level), c.level) << c.level;
    }
}

TEST(YMeterSourceTests, PeakDetectorHoldsDecaysAndReportsTheMaximumOnce) {
    YLinearDetector detector;
    detector.Setup(2, 50); // hold for 100 samples; decay exp(-0.2) per sample
    const double decay = std::exp(-0.2);
    struct Step {
        float peak;
        int count;
        double held;
    };
    // A higher peak replaces the held one at once; a lower one only when the
    // hold runs out (60 + 40 samples).
    double squared = 0;
    for (const Step& s : {Step{0.5f, 10, 0.5}, Step{0.2f, 60, 0.5}, Step{0.2f, 40, 0.2}, Step{0.3f, 1, 0.3},
                          Step{0.1f, 99, 0.3}, Step{0.05f, 1, 0.05}}) {
        std::vector<float> block = Constant(s.count, 0);
        block[size_t(s.count / 2)] = -s.peak; // the magnitude counts
        detector.FeedChannel(0, block.data(), s.count);
        squared = std::max(double(s.peak) * s.peak, std::pow(decay, s.count) * squared);
        EXPECT_FLOAT_EQ(float(detector.GetHeldPeak(0)), float(s.held)) << s.peak << " " << s.count;
        EXPECT_NEAR(detector.GetLevel(0), std::sqrt(squared), 1e-6) << s.peak << " " << s.count;
    }
    EXPECT_FLOAT_EQ(float(detector.TakeMaximum(0)), 0.5f);
    EXPECT_EQ(detector.TakeMaximum(0), 0); // read once
    // The other channel is untouched; channels outside the range and empty blocks are ignored.
    EXPECT_EQ(detector.GetLevel(1), 0);
    float loud[4] = {1, 1, 1, 1};
    detector.FeedChannel(2, loud, 4);
    detector.FeedChannel(-1, loud, 4);
    detector.FeedChannel(1, loud, 0);
    detector.FeedChannel(1, nullptr, 4);
    EXPECT_EQ(detector.GetHeldPeak(1), 0);
    EXPECT_EQ(detector.GetLevel(5), 0);
    EXPECT_EQ(detector.TakeMaximum(5), 0);
    detector.FeedChannel(1, loud, 4);
    EXPECT_EQ(detector.GetCurrent(), 1);
    detector.Reset();
    EXPECT_EQ(detector.GetCurrent(), 0);
    EXPECT_EQ(detector.GetHeldPeak(1), 0);
}

TEST(YMeterSourceTests, LevelHistoryCoefficientsFollowTheTimeConstant) {
    struct Case {
        double timeConstant, b, oneMinusB;
        int32_t window;
    };
    for (const Case& c : {Case{2560, 0.9961013694701175, 0.0038986305298824853, 5120}, Case{0, 0, 1, 0},
                          Case{1e-12, 0, 1, 0}, Case{2.6, std::exp(-10 / 2.6), 1 - std::exp(-10 / 2.6), 5}}) {
        YLevelHistory history(8);
        history.SetTimeConstant(1, c.timeConstant);
        EXPECT_NEAR(history.GetCoefficient(), c.b, 1e-16) << c.timeConstant;
        EXPECT_NEAR(history.GetInputCoefficient(), c.oneMinusB, 1e-16) << c.timeConstant;
        EXPECT_EQ(history.GetWindow(), c.window) << c.timeConstant;
    }
    YLevelHistory fresh(8);
    EXPECT_NEAR(fresh.GetCoefficient(), 0.9961013694701175, 1e-16);
    EXPECT_EQ(fresh.GetHistorySize(0), 8);
    EXPECT_EQ(fresh.GetHistorySize(1), 8);
    // A new time constant discards the peak history.
    fresh.SetTimeConstant(1, 100);
    EXPECT_EQ(fresh.GetHistorySize(1), 0);
}

TEST(YMeterSourceTests, RangeSetsTheLowAndPeakAccumulators) {
    struct Case {
        float minimum, maximum;
        double low, peak;
    };
    for (const Case& c : {Case{-0.5f, 0.25f, 0, 0.5}, Case{-0.2f, 0.7f, 0, 0.7}, Case{0.1f, 0.6f, 0.1, 0.6},
                          Case{-0.6f, -0.2f, 0.2, 0.6}, Case{0, 0, 0, 0}, Case{-0.3f, 0.3f, 0, 0.3}}) {
        YLevelHistory history(4);
        history.Range(c.minimum, c.maximum);
        EXPECT_NEAR(history.GetLowAccumulator(), c.low * c.low, 1e-7) << c.minimum << " " << c.maximum;
        EXPECT_NEAR(history.GetPeak(), c.peak, 1e-7) << c.minimum << " " << c.maximum;
    }
    YLevelHistory history(4);
    const float first[3] = {0.1f, -0.4f, 0.2f}, second[3] = {0.3f, 0.9f, -0.1f};
    const float* blocks[2] = {first, second};
    history.BlockRange(blocks, 2, 3);
    EXPECT_NEAR(history.GetPeak(), 0.9, 1e-7);
    EXPECT_EQ(history.GetLowAccumulator(), 0);
    history.BlockRange(blocks, 0, 3); // no channels: both 0
    EXPECT_EQ(history.GetPeak(), 0);
}

TEST(YMeterSourceTests, PushWritesLevelAndPeakAndWraps) {
    YLevelHistory history(3, 0.25f);
    history.SetTimeConstant(1, 0); // no smoothing: the level is the last sample's magnitude
    EXPECT_EQ(Copy(history, 0), (std::vector<float>{0.25f, 0.25f, 0.25f}));
    const float values[4] = {0.5f, -0.75f, 1.0f, 0.125f};
    for (float v : values) history.FeedChannel(0, &v, 1); // each block is a window
    int32_t levelPosition = -1, peakPosition = -1;
    EXPECT_EQ(Copy(history, 0, &levelPosition), (std::vector<float>{0.125f, 0.75f, 1.0f}));
    EXPECT_EQ(levelPosition, 1);
    // The peak history was discarded by the time constant and made again by
    // the first push, filled with the initial value.
    EXPECT_EQ(Copy(history, 1, &peakPosition), (std::vector<float>{0.125f, 0.75f, 1.0f}));
    EXPECT_EQ(peakPosition, 1);
    EXPECT_FLOAT_EQ(float(history.GetStoredLevel()), 0.125f);
    history.Fill();
    EXPECT_EQ(Copy(history, 1), (std::vector<float>{0.25f, 0.25f, 0.25f}));
    history.Reset();
    EXPECT_EQ(history.GetStoredLevel(), 0.25f);
    EXPECT_EQ(history.GetPeak(), 0);
    EXPECT_FLOAT_EQ(float(history.GetCurrent()), 0.25f);
}

TEST(YMeterSourceTests, HistoryPositionRotatesThePeakHistory) {
    YLevelHistory history(8);
    for (int i = 1; i <= 13; i++) {
        history.Range(0, float(i));
        history.Push();
    }
    int32_t position = -1;
    std::vector<float> before = Copy(history, 1, &position);
    EXPECT_EQ(before, (std::vector<float>{9, 10, 11, 12, 13, 6, 7, 8}));
    ASSERT_EQ(position, 5);
    history.SetHistoryPosition(2); // left by 3: the entry at 5 moves to 2
    EXPECT_EQ(Copy(history, 1, &position), (std::vector<float>{12, 13, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(position, 2);
    history.SetHistoryPosition(2); // already there
    EXPECT_EQ(Copy(history, 1), (std::vector<float>{12, 13, 6, 7, 8, 9, 10, 11}));
    history.SetHistoryPosition(-1); // ignored
    EXPECT_EQ(history.GetHistoryPosition(1), 2);
    // A position at or beyond the size discards the peak history; the next
    // push makes it again and keeps the position when it fits.
    history.SetHistoryPosition(8);
    EXPECT_EQ(history.GetHistorySize(1), 0);
    history.SetHistoryPosition(3);
    EXPECT_EQ(history.GetHistorySize(1), 0);
    history.Range(0, 0.5f);
    history.Push();
    EXPECT_EQ(Copy(history, 1, &position), (std::vector<float>{0, 0, 0, 0.5f, 0, 0, 0, 0}));
    EXPECT_EQ(position, 4);
    // The level history keeps its own position throughout.
    EXPECT_EQ(history.GetHistoryPosition(0), 6);
}

TEST(YMeterSourceTests, ProcessPushesOnceAWindowOverEveryChannel) {
    YLevelHistory history(16);
    history.SetTimeConstant(2, 2); // window 4, b = exp(-5)
    std::vector<float> left = Constant(4, 0.5f), right = Constant(4, -0.25f);
    right[1] = -0.8f;
    FeedBlocks(history, {left, right}, 1);
    EXPECT_EQ(history.GetHistoryPosition(0), 0); // a window closes when the next block starts
    FeedBlocks(history, {left, right}, 2);
    EXPECT_EQ(history.GetHistoryPosition(0), 2);
    EXPECT_EQ(history.GetHistoryPosition(1), 2);
    // The smoothed mean square of channel 0 has reached 0.25 within float precision.
    std::vector<float> levels = Copy(history, 0), peaks = Copy(history, 1);
    EXPECT_NEAR(levels[0], 0.5f, 1e-3);
    EXPECT_NEAR(levels[1], 0.5f, 1e-6);
    // The window's peak includes channel 1's samples of the same blocks.
    EXPECT_FLOAT_EQ(peaks[0], 0.8f);
    EXPECT_FLOAT_EQ(peaks[1], 0.8f);
    // Blocks longer than the window push once each, and channel 1 alone keeps no time.
    std::vector<float> longBlock = Constant(9, 0.1f);
    history.FeedChannel(0, longBlock.data(), 9);
    history.FeedChannel(1, longBlock.data(), 9);
    history.FeedChannel(1, longBlock.data(), 9);
    EXPECT_EQ(history.GetHistoryPosition(0), 3);
    history.FeedChannel(0, longBlock.data(), 9);
    EXPECT_EQ(history.GetHistoryPosition(0), 4);
}

TEST(YMeterSourceTests, NaNSamplesDoNotStayInTheHistory) {
    YLevelHistory history(4);
    history.SetTimeConstant(1, 0); // every block is a window
    const float withNaN[2] = {std::nanf(""), 0.5f}, onlyNaN[1] = {std::nanf("")}, plain[1] = {0.25f};
    for (const float* block : {withNaN, onlyNaN, plain})
        history.FeedChannel(0, block, block == withNaN ? 2 : 1);
    EXPECT_EQ(Copy(history, 0), (std::vector<float>{0, 0, 0.25f, 0}));
    EXPECT_EQ(Copy(history, 1), (std::vector<float>{0.5f, 0, 0.25f, 0}));
}

TEST(YMeterSourceTests, ConstantInputIsFedInChunksOf64) {
    struct Case {
        int32_t count;
        std::vector<int32_t> chunks;
    };
    for (const Case& c : {Case{150, {64, 64, 22}}, Case{64, {64}}, Case{1, {1}}, Case{128, {64, 64}},
                          Case{0, {}}, Case{-5, {}}}) {
        YMeters meters;
        meters.SetActive(true);
        RecordingSource source;
        YPlainMeterDisplays displays;
        source.CreateDisplays(displays, YString("Level"), YString("Value"));
        source.Register(meters);
        source.Show(true);
        source.ProcessConstant(1, -0.5f, c.count);
        ASSERT_EQ(source.unit->calls, int(c.chunks.size())) << c.count;
        for (size_t i = 0; i < c.chunks.size(); i++) {
            EXPECT_EQ(source.unit->counts[i], c.chunks[i]) << c.count;
            EXPECT_EQ(source.unit->firstSamples[i], -0.5f) << c.count;
            EXPECT_EQ(source.unit->channels[i], 1) << c.count;
        }
    }
}

TEST(YMeterSourceTests, BlocksReachTheDetectorOnlyWhileADisplayIsToBeProcessed) {
    struct Case {
        bool active, enabled, processHidden, shown, fed;
    };
    for (const Case& c : {Case{true, true, false, true, true}, Case{true, true, false, false, false},
                          Case{true, true, true, false, true}, Case{false, true, true, true, false},
                          Case{true, false, true, true, false}}) {
        YMeters meters;
        meters.SetActive(c.active);
        meters.SetEnabled(c.enabled);
        meters.SetProcessHidden(c.processHidden);
        RecordingSource source;
        YPlainMeterDisplays displays;
        source.CreateDisplays(displays, YString("Level"), YString("Value"));
        source.Register(meters);
        source.Show(c.shown);
        float block[8] = {0.5f};
        source.ProcessBlock(0, block, 8);
        source.ProcessConstant(0, 0.5f, 8);
        EXPECT_EQ(source.unit->calls, c.fed ? 2 : 0) << c.active << c.enabled << c.processHidden << c.shown;
    }
    // One shown display of the two is enough.
    YMeters meters;
    meters.SetActive(true);
    RecordingSource source;
    YPlainMeterDisplays displays;
    source.CreateDisplays(displays, YString("Level"), YString("Value"));
    float block[8] = {0.5f};
    source.Show(true);
    source.ProcessBlock(0, block, 8); // not registered: inactive
    EXPECT_EQ(source.unit->calls, 0);
    source.Register(meters);
    source.GetLevelDisplay()->SetVisibility(false);
    source.ProcessBlock(0, block, 8);
    EXPECT_EQ(source.unit->calls, 1);
    source.ForgetDisplays();
    source.ProcessBlock(0, block, 8);
    source.ProcessConstant(0, 0.5f, 8);
    EXPECT_EQ(meters.GetTimeGraphCount(), 1); // still owned by the meters
}

} // namespace YMeterSourceTestsDetail
