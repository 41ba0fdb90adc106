#include "dsp/YOversamplerStandIn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace YOversamplerTestsDetail {

// Up-samples, copies the oversampled input to the output as a plug-in that
// does nothing would, and down-samples; block by block.
std::vector<float> RoundTrip(YOversamplerStandIn& oversampler, const std::vector<float>& signal,
                             int32_t block) {
    // The stage is local, so every round trip starts with fresh filter history.
    YOversamplerStandIn::ChannelState stage;
    oversampler.InitializeStage(stage, block);
    std::vector<float> out(signal.size());
    const int32_t f = oversampler.GetFactor();
    // A remainder shorter than one block is not processed and stays zero in the result. Callers
    // here pass whole multiples, such as 4096 = 16 * 256.
    for (size_t at = 0; at + size_t(block) <= signal.size(); at += size_t(block)) {
        oversampler.Up(stage, signal.data() + at, block);
        for (int32_t i = 0; i < f * block; ++i) stage.Output()[i] = stage.Input()[i];
        oversampler.Down(stage, out.data() + at, block, false);
    }
    return out;
}

std::vector<float> Sine(double frequency, double rate, int32_t n) {
    std::vector<float> v(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        v[size_t(i)] = float(0.5 * std::sin(2.0 * std::numbers::pi * frequency * i / rate));
    return v;
}

} // namespace YOversamplerTestsDetail

TEST(YOversamplerStandInTests, LinearPhaseRoundTripDelaysByTheReportedLatency) {
    using namespace YOversamplerTestsDetail;
    for (int32_t factor : {2, 3, 4, 8}) {
        YOversamplerStandIn oversampler;
        oversampler.Configure(48000.0, factor, true);
        const int32_t latency = oversampler.GetLatency();
        // Latency counts base-rate samples, so the expected value is the same for all four
        // factors.
        EXPECT_EQ(latency, 2 * YOversamplerStandIn::kHalfTaps) << factor;
        const std::vector<float> in = Sine(1000.0, 48000.0, 4096);
        const std::vector<float> out = RoundTrip(oversampler, in, 256);
        double worst = 0.0;
        // The first 512 samples are skipped as start-up. The start must not be below the latency,
        // because i - latency is unsigned and would wrap.
        for (size_t i = 512; i < out.size(); ++i)
            worst = std::max(worst, double(std::fabs(out[i] - in[i - size_t(latency)])));
        EXPECT_LT(worst, 0.01) << factor;
    }
}

TEST(YOversamplerStandInTests, RecursiveFiltersPassLowFrequenciesWithoutReportedLatency) {
    using namespace YOversamplerTestsDetail;
    YOversamplerStandIn oversampler;
    oversampler.Configure(44100.0, 4, false);
    EXPECT_EQ(oversampler.GetLatency(), 0);
    EXPECT_EQ(oversampler.GetTailLength(), YOversamplerStandIn::kRecursiveTail);
    const std::vector<float> out = RoundTrip(oversampler, std::vector<float>(2048, 0.25f), 64);
    // Only the last of 2048 samples is compared, after the recursive filters have settled on the
    // constant.
    EXPECT_NEAR(out.back(), 0.25f, 1e-4);
}

TEST(YOversamplerStandInTests, ReportsLatencyAndTailOnlyWhenOversampling) {
    using namespace YOversamplerTestsDetail;
    YOversamplerStandIn oversampler;
    EXPECT_TRUE(oversampler.Configure(44100.0, 1, true));
    EXPECT_EQ(oversampler.GetLatency(), 0);
    EXPECT_EQ(oversampler.GetTailLength(), 0);
    // Configure returns whether anything changed, so repeating the same values gives false.
    EXPECT_FALSE(oversampler.Configure(44100.0, 1, true));
    EXPECT_TRUE(oversampler.Configure(48000.0, 4, true));
    // The division drops the remainder, so the + 1 has no effect here and the tail is 2 *
    // kHalfTaps base samples.
    EXPECT_EQ(oversampler.GetTailLength(), (2 * YOversamplerStandIn::kHalfTaps * 4 + 1) / 4);
    EXPECT_TRUE(oversampler.Configure(96000.0, 4, true));
}

TEST(YOversamplerStandInTests, MissingInputIsSilenceAndResetClearsTheHistory) {
    using namespace YOversamplerTestsDetail;
    YOversamplerStandIn oversampler;
    oversampler.Configure(48000.0, 2, true);
    YOversamplerStandIn::ChannelState stage;
    oversampler.InitializeStage(stage, 64);
    std::vector<float> loud(64, 1.0f);
    oversampler.Up(stage, loud.data(), 64);
    // Without the reset, the block of ones would still be in the filter history when the silent
    // block arrives.
    oversampler.ResetStage(stage);
    oversampler.Up(stage, nullptr, 64);
    for (int32_t i = 0; i < 128; ++i) ASSERT_EQ(stage.Input()[i], 0.0f) << i;
    // A longer block than prepared for grows the stage rather than overrunning it.
    std::vector<float> longer(100, 0.5f);
    oversampler.Up(stage, longer.data(), 100);
    EXPECT_GE(stage.Capacity(), 100);
}
