#include "dsp/YSpectrumAnalyzerCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <thread>
#include <vector>

namespace YSpectrumAnalyzerCoreTestsDetail {

YAnalyzerInputSettings Settings(double overlap, bool superResolution, bool logAveraging) {
    YAnalyzerInputSettings s;
    s.averageLength = 0.3;
    s.overlap = overlap;
    s.superResolution = superResolution;
    s.logAveraging = logAveraging;
    for (bool& on : s.sources) on = true;
    return s;
}

std::vector<float> Sine(double rate, double frequency, double amplitude, int32_t count) {
    std::vector<float> x(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; i++)
        x[size_t(i)] = float(amplitude * std::sin(2 * std::numbers::pi * frequency * i / rate));
    return x;
}

std::vector<float> Held(const YAnalyzerInput& input, int32_t band, int32_t h) {
    std::vector<float> out(static_cast<size_t>(h));
    input.GetAccumulator(band, 3)->Output(out.data());
    return out;
}

} // namespace YSpectrumAnalyzerCoreTestsDetail

using YSpectrumAnalyzerCoreTestsDetail::Held;
using YSpectrumAnalyzerCoreTestsDetail::Settings;
using YSpectrumAnalyzerCoreTestsDetail::Sine;

TEST(YSpectrumAnalyzerCoreTests, DecimationAndWindowFollowTheRate) {
    struct Case {
        double rate;
        int32_t fftSize;
        double timeResolution;
        int32_t decimation, window;
    };
    for (const Case& c :
         {Case{44100, 4096, 0, 1, 4096}, Case{100000, 4096, 0, 1, 4096}, Case{100001, 4096, 0, 2, 4096},
          Case{120000, 4096, 0, 2, 4096}, Case{192000, 4096, 0, 2, 4096}, Case{352800, 4096, 0, 4, 4096},
          Case{48000, 2048, 1, 1, 960}, Case{0, 2048, 0, 1, 2048}, Case{std::nan(""), 2048, 0, 1, 2048}}) {
        YSpectrumAnalyzerCore core;
        core.SetupAnalysis(c.rate, c.fftSize, 20000, c.timeResolution);
        EXPECT_EQ(core.decimation, c.decimation) << c.rate;
        EXPECT_EQ(core.GetWindowLength(), c.window) << c.rate;
        EXPECT_GT(core.analysisRate, 0) << c.rate;
    }
}

// The moving average keeps the frames of its length, up to 4 MB of spectra
// per band: a long average at a large size averages fewer frames instead of
// taking a hundred megabytes.
TEST(YSpectrumAnalyzerCoreTests, AMovingAverageKeepsAtMostFourMegabytesOfFrames) {
    struct Case {
        int32_t fftSize;
        double averageLength, overlap;
        int32_t frames;
    };
    for (const Case& c : {Case{4096, 0.3, 0.75, 14}, Case{4096, 60, 0.75, 512}, Case{65536, 60, 0.9375, 32},
                          Case{65536, 1, 0, 1}, Case{8, 60, 0.9375, 262144}}) {
        YSpectrumAnalyzerCore core;
        core.SetupAnalysis(48000, c.fftSize, 20000, 0);
        YAnalyzerInput input;
        YAnalyzerInputSettings s = Settings(c.overlap, false, true);
        s.averageLength = c.averageLength;
        core.ConfigureInput(input, s);
        auto* average = static_cast<YMovingAverageAccumulator*>(input.GetAccumulator(0, 0));
        ASSERT_NE(average, nullptr);
        EXPECT_EQ(average->GetHistoryCount(), c.frames) << c.fftSize << " " << c.averageLength;
        EXPECT_LE(int64_t(average->GetHistoryCount()) * (c.fftSize / 2),
                  std::max<int64_t>(YSpectrumAnalyzerCore::kLongestAverageValues, c.fftSize / 2));
    }
}

TEST(YSpectrumAnalyzerCoreTests, ConfigureSetsFramesAndOverlap) {
    YSpectrumAnalyzerCore core;
    core.SetupAnalysis(44100, 4096, 20000, 0);
    YAnalyzerInput input;
    core.ConfigureInput(input, Settings(0.75, false, true));
    EXPECT_EQ(input.overlapSamples, 3072);
    auto* average = static_cast<YMovingAverageAccumulator*>(input.GetAccumulator(0, 0));
    ASSERT_NE(average, nullptr);
    EXPECT_EQ(average->GetHistoryCount(), 12);
    EXPECT_EQ(input.GetAccumulator(1, 0), nullptr);
    YAnalyzerInputSettings some = Settings(0.75, true, true);
    some.sources[1] = false;
    core.ConfigureInput(input, some);
    for (int32_t b = 0; b < 5; b++) {
        EXPECT_NE(input.GetAccumulator(b, 0), nullptr) << b;
        EXPECT_EQ(input.GetAccumulator(b, 1), nullptr) << b;
    }
}

TEST(YSpectrumAnalyzerCoreTests, SineAtABinCentreGivesHalfItsAmplitude) {
    YSpectrumAnalyzerCore core;
    core.SetWindowType(0);
    core.SetupAnalysis(48000, 1024, 20000, 0);
    YAnalyzerInput input;
    core.ConfigureInput(input, Settings(0, false, false));
    const int32_t k = 37;
    const std::vector<float> x = Sine(48000, 48000.0 * k / 1024, 0.8, 1024);
    core.FeedInputSamples(input, x.data(), 1024);
    EXPECT_NEAR(core.GetMagnitudes()[k], 0.4, 1e-4);
    EXPECT_EQ(input.GetFrameCount(), 1u);
}

TEST(YSpectrumAnalyzerCoreTests, DecimationPhaseCarriesAcrossBlocks) {
    // At 192 kHz one sample in two is kept: blocks of odd length must keep the
    // same samples as one long block.
    const std::vector<float> x = Sine(192000, 1000, 0.5, 4 * 8192);
    std::vector<std::vector<float>> results;
    for (int32_t block : {1, 3, 1000, 4096, int32_t(x.size())}) {
        YSpectrumAnalyzerCore core;
        core.SetupAnalysis(192000, 2048, 20000, 0);
        YAnalyzerInput input;
        core.ConfigureInput(input, Settings(0.5, false, false));
        for (size_t i = 0; i < x.size(); i += size_t(block))
            core.FeedInputSamples(input, x.data() + i, int32_t(std::min(x.size() - i, size_t(block))));
        results.push_back(Held(input, 0, 1024));
        EXPECT_EQ(input.GetFrameCount(), 15u) << block;
    }
    for (size_t r = 1; r < results.size(); r++)
        for (size_t i = 0; i < 1024; i++)
            ASSERT_NEAR(results[r][i], results[0][i], 1e-6) << r << " bin " << i;
}

TEST(YSpectrumAnalyzerCoreTests, SuperResolutionFillsEachBandAtHalfTheRate) {
    YSpectrumAnalyzerCore core;
    core.SetupAnalysis(48000, 2048, 20000, 0);
    YAnalyzerInput input;
    core.ConfigureInput(input, Settings(0.75, true, true));
    const std::vector<float> x = Sine(48000, 300, 0.5, 2048 + 512 * 16);
    core.FeedInputSamples(input, x.data(), int32_t(x.size()));
    // 17 band-0 frames, each adding 256 samples to band 1: 4352 = two frames
    // of band 1 and 256 towards the next.
    EXPECT_EQ(input.GetFrameCount(), 17u);
    EXPECT_EQ(input.bands[1].fillCount, 1536 + (4352 - 2048 - 512) % 512);
}

TEST(YSpectrumAnalyzerCoreTests, UnconfiguredOrBusyInputsSkipTheBlock) {
    YSpectrumAnalyzerCore core;
    core.SetupAnalysis(48000, 1024, 20000, 0);
    YAnalyzerInput input;
    const std::vector<float> x(512, 0.25f);
    core.FeedInputSamples(input, x.data(), 512);
    EXPECT_FALSE(input.IsConfigured());
    EXPECT_EQ(input.GetSkippedBlocks(), 1u);
    core.ConfigureInput(input, Settings(0, false, true));
    {
        YScopedLock hold(input.GetLock());
        std::thread audio([&] { core.FeedInputSamples(input, x.data(), 512); });
        audio.join();
    }
    EXPECT_EQ(input.GetSkippedBlocks(), 2u);
    EXPECT_EQ(input.bands[0].fillCount, 0);
    core.FeedInputSamples(input, x.data(), 512);
    EXPECT_EQ(input.bands[0].fillCount, 512);
}

TEST(YSpectrumAnalyzerCoreTests, HostileSamplesLeaveFiniteSpectraAndRecover) {
    const float inf = std::numeric_limits<float>::infinity();
    for (double rate : {48000.0, 192000.0}) {
        YSpectrumAnalyzerCore core;
        core.SetupAnalysis(rate, 1024, 20000, 0);
        YAnalyzerInput input;
        core.ConfigureInput(input, Settings(0.5, true, true));
        std::vector<float> bad(4096);
        for (size_t i = 0; i < bad.size(); i++)
            bad[i] = i % 4 == 0 ? std::nanf("") : i % 4 == 1 ? inf : i % 4 == 2 ? 1e30f : 1e-40f;
        core.FeedInputSamples(input, bad.data(), int32_t(bad.size()));
        input.GetAccumulator(0, 3)->Reset();
        const std::vector<float> x = Sine(rate, 1000, 0.5, 1 << 15);
        core.FeedInputSamples(input, x.data(), int32_t(x.size()));
        for (int32_t b = 0; b < 5; b++)
            for (int32_t s = 0; s < 4; s++) {
                std::vector<float> out(512);
                input.GetAccumulator(b, s)->Output(out.data());
                for (float v : out) ASSERT_TRUE(std::isfinite(v)) << rate << " band " << b << " source " << s;
            }
        const std::vector<float> held = Held(input, 0, 512);
        EXPECT_GT(*std::max_element(held.begin(), held.end()), std::log(0.1f)) << rate;
    }
}

TEST(YSpectrumAnalyzerCoreTests, PeakDetectionKeepsOnlyThePeak) {
    YSpectrumAnalyzerCore core;
    core.SetWindowType(2);
    core.SetupAnalysis(48000, 1024, 20000, 0);
    core.peakDetection = 0.5;
    YAnalyzerInput input;
    core.ConfigureInput(input, Settings(0, false, false));
    const std::vector<float> x = Sine(48000, 48000.0 * 100 / 1024, 0.5, 1024);
    core.FeedInputSamples(input, x.data(), 1024);
    const float peak = core.GetMagnitudes()[100];
    // The peak keeps its level; its Hann neighbours (half of it) drop by 60 dB.
    EXPECT_NEAR(peak, 0.25f, 1e-3f);
    EXPECT_NEAR(core.GetMagnitudes()[99], 0.125e-3f, 1e-5f);
    EXPECT_NEAR(core.GetMagnitudes()[101], 0.125e-3f, 1e-5f);
}
