/*
 * Checks the crossfade between a main input and a side-chain, first as a bare gain computation,
 * then through a host that runs whole blocks. The block tests set parameters, write input buffers,
 * process and compare output samples. The ratio can ramp inside a block, so a test for a settled
 * value first runs a block that absorbs the ramp. The last test takes the modulated entry, where
 * values change per sample.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "modules/companions/YRatio.h"
#include "modules/companions/tests/YCompanionTestHost.h"
#include "testing/YCompanionModulation.h"

namespace {

using YCompanionTestHost::Choose;
using YCompanionTestHost::Set;

using RatioHost = YCompanionTestHost::Host<YRatio>;

// Main 1 and side-chain 0.001 on both channels, so that the output shows B + A / 1000.
void FillInputs(RatioHost& host, int32_t n) {
    for (int32_t ch = 0; ch < 2; ++ch) {
        // fill_n checks no bounds, so n must fit the host's buffers; samples past n keep their old
        // values.
        std::fill_n(host.In(ch).begin(), n, 1.0f);
        std::fill_n(host.SideChain(ch).begin(), n, 0.001f);
    }
}

TEST(YRatioTests, LawsHoldAtTheirPositions) {
    struct Case {
        int32_t law;
        double x;
        float side, main;
    };
    // Most positions lie off the centre, so swapped gains would show: law 1 at 0.25 gives side
    // 0.25 and main 0.75.
    const Case cases[] = {
        {0, 0.5, 0.25f, 0.25f},      {1, 0.25, 0.25f, 0.75f},      {2, 0.5, 0.70710677f, 0.70710677f},
        {3, 0.5, 1.0f, 1.0f},        {4, 0.25, 0.70710677f, 1.0f}, {5, 0.25, 0.5f, 1.0f},
        {6, 0.2, 0.95105654f, 1.0f}, {7, 0.125, 0.5f, 1.0f},
    };
    for (const Case& c : cases) {
        // Starting at -1, outside the expected gains, makes an output that was never written fail.
        float a = -1, b = -1;
        YRatio::ComputeCrossfadeRamp(c.law, c.x, 0.0, 1, &a, &b);
        EXPECT_NEAR(a, c.side, 1e-6) << c.law;
        EXPECT_NEAR(b, c.main, 1e-6) << c.law;
    }
}

TEST(YRatioTests, EdgesPassOneInputForEveryLaw) {
    for (int32_t law = 0; law < 8; ++law)
        for (double x : {0.0, 1.0}) {
            RatioHost host;
            Choose(host.M().mode, law);
            Set(host.M().ratio, x);
            FillInputs(host, 64);
            // The first block ramps from the ratio at set-up.
            host.Process(64);
            host.Process(64);
            // At 0 the main input passes alone, at 1 the side-chain alone, hence 1 or 0.001.
            const float expected = x == 0.0 ? 1.0f : 0.001f;
            EXPECT_NEAR(host.Out(0)[63], expected, 1e-7) << law << " " << x;
            EXPECT_NEAR(host.Out(1)[63], expected, 1e-7) << law << " " << x;
        }
}

TEST(YRatioTests, JumpWithinABlockRampsTheGains) {
    RatioHost host;
    Choose(host.M().mode, 1);
    Set(host.M().ratio, 0.0);
    FillInputs(host, 100);
    host.Process(100);
    host.M().ratio.SetCurrentValue(1.0);
    host.Process(100);
    // The ramp step is 1/100: sample 25 gives 0.75 + 0.00025 = 0.75025. Sample 99 still gives
    // 0.01099, so the target is first reached in the next block.
    for (int32_t k : {0, 25, 50, 99})
        EXPECT_NEAR(host.Out(0)[size_t(k)], (1.0f - k / 100.0f) + 0.001f * (k / 100.0f), 1e-6) << k;
    // The next block stays at the new ratio.
    host.Process(100);
    EXPECT_NEAR(host.Out(0)[0], 0.001f, 1e-7);
}

TEST(YRatioTests, WithoutSideChainTheMainPassesWithItsGains) {
    RatioHost host;
    host.UnplugSideChain();
    Set(host.M().volume, 0.5);
    Set(host.M().gain, 6.0);
    FillInputs(host, 32);
    host.Process(32);
    // Volume 0.5 acts as a factor of 0.25, which is the -12.0 dB of its text; with 6 dB on top the
    // result is about 0.499.
    EXPECT_NEAR(host.Out(0)[31], 0.25f * std::pow(10.0f, 6.0f / 20.0f), 1e-6);
    EXPECT_EQ(host.M().volume.GetText(), YString("-12.0 dB"));
}

// Side-chain pointers equal to the main ones mean no side-chain, also after
// the block entry's input copy, plain and oversampled: the main input passes
// with its gains whatever the ratio.
TEST(YRatioTests, ASideChainThatIsTheMainInputIsNone) {
    for (int32_t factor : {1, 2}) {
        RatioHost host;
        if (factor > 1) {
            host.M().GetBuiltIns().SetOversamplingFactor(factor);
            host.SetUp();
        }
        host.SideChainIsTheMainInput();
        Set(host.M().ratio, 0.7);
        constexpr int32_t kN = 256;
        // Several blocks run before the check because oversampling filters need time to settle.
        for (int32_t round = 0; round < 4; ++round) {
            for (int32_t ch = 0; ch < 2; ++ch) std::fill_n(host.In(ch).begin(), kN, 0.8f);
            host.Process(kN);
        }
        EXPECT_NEAR(host.Out(0)[kN - 1], 0.8f, 1e-3) << factor;
        EXPECT_NEAR(host.Out(1)[kN / 2], 0.8f, 1e-3) << factor;
    }
}

TEST(YRatioTests, NonFiniteInputGivesFiniteOutput) {
    RatioHost host;
    FillInputs(host, 16);
    // One bad value goes into each input, on different channels, and checking whole blocks also
    // catches one that lingers in later samples.
    host.In(0)[3] = std::nanf("");
    host.SideChain(1)[5] = INFINITY;
    host.Process(16);
    for (int32_t ch = 0; ch < 2; ++ch)
        for (int32_t i = 0; i < 16; ++i)
            EXPECT_TRUE(std::isfinite(host.Out(ch)[size_t(i)])) << ch << " " << i;
}

// The modulated entry: the ratio follows its modulator sample by sample, and
// volume and gain theirs, with main 1 and side-chain 0.001.
TEST(YRatioTests, ModulatedRatioFollowsItsModulator) {
    constexpr int32_t kN = 64;
    RatioHost host(kN);
    YRatio& r = host.M();
    Choose(r.mode, 1);
    YCompanionModulation::Modulation modulation(kN);
    const std::vector<float> positions = {0.0f, 0.25f, 0.5f, 1.0f};
    const std::vector<float> gains = {0.0f, -6.0f};
    modulation.Modulate(r.ratio, positions);
    modulation.Modulate(r.gain, gains);
    YModularBlockContext context{&modulation.context};
    FillInputs(host, kN);
    for (int32_t block = 0; block < 2; ++block) {
        modulation.Begin();
        EXPECT_EQ(host.ProcessModulated(&context, nullptr, kN), 0);
        for (int32_t k = 0; k < kN; ++k) {
            const float x = positions[size_t(k) % 4];
            const float g = std::pow(10.0f, gains[size_t(k) % 2] / 20.0f);
            // The gain scales the main part only. Sample 1 has x = 0.25 and -6 dB: 0.501 * 0.75 +
            // 0.00025, about 0.376.
            ASSERT_NEAR(host.Out(1)[size_t(k)], g * (1.0f - x) + 0.001f * x, 2e-4) << block << " " << k;
        }
    }

    // Without a context the parameters read their plain values.
    Set(r.gain, 0.0);
    modulation.Begin();
    host.ProcessModulated(nullptr, nullptr, kN);
    // Sample 7 would have ratio 1 from the modulator; the expected 0.5005 needs the plain ratio of
    // 0.5.
    EXPECT_NEAR(host.Out(0)[7], 0.5f + 0.0005f, 1e-6);
}

} // namespace
