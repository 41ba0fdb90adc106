/*
 * Checks the oversampler's filter design, its reported latency and tail, and the signal path from
 * host block to oversampled buffers and back. Configure designs the filters, PrepareChannel then
 * sizes a channel for a block length, and each block goes through Upsample, a copy or write into
 * channel.down, and Downsample. The filter history lives in the channel, so tests that compare two
 * runs give each run its own. Most signal tests run once with the linear-phase filter (hq true)
 * and once with the recursive one, because both must keep the same rules.
 */
#include "dsp/YOversampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace YOversamplerTestsDetail {

// Up-samples, copies the oversampled input to the output as a plug-in that
// does nothing would, and down-samples; block by block.
std::vector<float> RoundTrip(YOversampler& oversampler, YOversampler::Channel& channel,
                             const std::vector<float>& signal, int32_t block) {
    // The output starts at zero, and samples after the last whole block stay that way, so callers
    // must leave them out of comparisons.
    std::vector<float> out(signal.size());
    const int32_t f = oversampler.GetFactor();
    for (size_t at = 0; at + size_t(block) <= signal.size(); at += size_t(block)) {
        oversampler.Upsample(channel, signal.data() + at, block);
        // Both buffers hold factor * block samples at the oversampled rate, not block samples.
        for (int32_t i = 0; i < f * block; ++i) channel.down[i] = channel.up[i];
        oversampler.Downsample(channel, out.data() + at, block);
    }
    return out;
}

// Uses a new channel, so the history starts empty. Tests that continue a signal over several calls
// use the overload that takes the channel.
std::vector<float> RoundTrip(YOversampler& oversampler, const std::vector<float>& signal, int32_t block) {
    YOversampler::Channel channel;
    oversampler.PrepareChannel(channel, block);
    return RoundTrip(oversampler, channel, signal, block);
}

// The phase starts at zero on every call, so two calls in a row do not join into one continuous
// tone.
std::vector<float> Sine(double frequency, double rate, int32_t n, double amplitude = 0.5) {
    std::vector<float> v(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        v[size_t(i)] = float(amplitude * std::sin(2.0 * std::numbers::pi * frequency * i / rate));
    return v;
}

} // namespace YOversamplerTestsDetail

// The table ties four derived numbers to rate and factor. In each row the tail is length / factor
// rounded down, and the latency is (fftSize + length - 1) / factor. For 48000 Hz and factor 3 that
// gives 513 / 3 = 171 and (1024 + 512) / 3 = 512.
TEST(YOversamplerTests, FIRLengthLatencyAndTailFollowRateAndFactor) {
    struct Case {
        double rate;
        int32_t factor;
        int32_t length, fftSize, latency, tail;
    };
    for (const Case& c : {Case{48000.0, 2, 513, 1024, 768, 256}, Case{44100.0, 2, 513, 1024, 768, 256},
                          Case{44100.0, 8, 2049, 4096, 768, 256}, Case{96000.0, 2, 1025, 2048, 1536, 512},
                          // 768 lies halfway between 512 and 1024: the smaller wins.
                          Case{48000.0, 3, 513, 1024, 512, 171}, Case{48000.0, 16, 4097, 8192, 768, 256}}) {
        YOversampler oversampler;
        EXPECT_TRUE(oversampler.Configure(c.rate, c.factor, true));
        EXPECT_EQ(oversampler.GetFIR().Length(), c.length) << c.rate << " " << c.factor;
        EXPECT_EQ(oversampler.GetFIR().FFTSize(), c.fftSize) << c.rate << " " << c.factor;
        EXPECT_EQ(oversampler.GetLatency(), c.latency) << c.rate << " " << c.factor;
        EXPECT_EQ(oversampler.GetTailLength(), c.tail) << c.rate << " " << c.factor;
    }
}

TEST(YOversamplerTests, ReportsLatencyAndTailOnlyWhenOversampling) {
    YOversampler oversampler;
    // An oversampler that was never configured already reports factor 1, so callers can size
    // buffers from it.
    EXPECT_EQ(oversampler.GetFactor(), 1);
    EXPECT_TRUE(oversampler.Configure(44100.0, 1, true));
    EXPECT_EQ(oversampler.GetFIR().Length(), 0) << "factor 1 designs nothing";
    EXPECT_EQ(oversampler.GetLatency(), 0);
    EXPECT_EQ(oversampler.GetTailLength(), 0);
    EXPECT_FALSE(oversampler.Configure(44100.0, 1, true));
    for (int32_t factor : {2, 4, 16}) {
        // Each pass changes the factor, and the first also changes the filter kind, so Configure
        // must report a change every time.
        EXPECT_TRUE(oversampler.Configure(44100.0, factor, false));
        EXPECT_EQ(oversampler.GetLatency(), 0) << factor;
        // The recursive tail is a constant in base-rate samples and does not scale with the
        // factor.
        EXPECT_EQ(oversampler.GetTailLength(), YOversampler::kRecursiveTail) << factor;
    }
}

TEST(YOversamplerTests, ButterworthSectionsUseTheTableQs) {
    YOversampler oversampler;
    oversampler.Configure(44100.0, 4, false);
    // These are the Qs of a Butterworth low-pass of order 20 split into ten second-order sections,
    // 1 / (2 sin((2k + 1) pi / 40)), with the sharpest first. For k = 0 this is 1 / (2 * 0.078459)
    // = 6.3727. The table has ten entries, so a larger kSectionCount needs more of them or the
    // loop below reads past the end.
    const double q[] = {6.3727474216, 2.1418287849, 1.3065629649, 0.9569404277, 0.7698845216,
                        0.6575434999, 0.5864138483, 0.5411961001, 0.5142075968, 0.5015460992};
    for (int32_t k = 0; k < YOversampler::kSectionCount; ++k) {
        EXPECT_NEAR(oversampler.GetSections()[k].q, q[k], 1e-9) << k;
        EXPECT_DOUBLE_EQ(oversampler.GetSections()[k].frequency, 20000.0) << k;
        // The sections run on the oversampled signal, so their design rate is 4 * 44100 = 176400
        // Hz while the corner stays at 20 kHz.
        EXPECT_DOUBLE_EQ(oversampler.GetSections()[k].sampleRate, 4 * 44100.0) << k;
    }
    EXPECT_EQ(oversampler.GetSections()[0].mergeAllowed, 1);
}

TEST(YOversamplerTests, HQRoundTripDelaysByTheReportedLatencyAtAnyBlockLength) {
    using namespace YOversamplerTestsDetail;
    struct Case {
        int32_t factor, block;
    };
    // The blocks include a single sample and lengths such as 37 and 100 that do not divide the FFT
    // size, so the latency must hold when blocks and FFT frames do not line up.
    for (const Case& c : {Case{2, 64}, Case{2, 1}, Case{3, 100}, Case{4, 1000}, Case{8, 37}, Case{16, 256}}) {
        YOversampler oversampler;
        oversampler.Configure(48000.0, c.factor, true);
        const size_t latency = size_t(oversampler.GetLatency());
        const std::vector<float> in = Sine(1000.0, 48000.0, 8000);
        const std::vector<float> out = RoundTrip(oversampler, in, c.block);
        // The symmetric filters respond up to 256 base samples before the delayed signal, so
        // everything earlier must be silent. With a latency of 768 that covers samples 0 to 511.
        // The subtraction is unsigned and needs a latency of at least 256.
        for (size_t i = 0; i < latency - 256; ++i) ASSERT_NEAR(out[i], 0.0f, 1e-5) << c.factor << " " << i;
        double worst = 0.0;
        // Rounds down to whole blocks, because RoundTrip leaves the rest at zero. For block 37
        // this is 216 * 37 = 7992 of 8000 samples.
        const size_t end = out.size() / size_t(c.block) * size_t(c.block);
        // Starts 256 samples after the latency, once the filters no longer see the signal's onset.
        for (size_t i = latency + 256; i < end; ++i)
            worst = std::max(worst, double(std::fabs(out[i] - in[i - latency])));
        EXPECT_LT(worst, 1e-3) << c.factor << " " << c.block;
    }
}

TEST(YOversamplerTests, DownsamplingRemovesWhatLiesAboveTheBaseNyquist) {
    // The plug-in writes a tone that the base rate cannot hold; it must not
    // fold back into the host band.
    struct Case {
        bool hq;
        double bound;
    };
    // The recursive filter rejects the tone less strongly than the linear-phase one, hence the
    // looser bound.
    for (const Case& c : {Case{true, 1e-5}, Case{false, 0.01}}) {
        YOversampler oversampler;
        oversampler.Configure(48000.0, 4, c.hq);
        YOversampler::Channel channel;
        oversampler.PrepareChannel(channel, 256);
        std::vector<float> out(256);
        double largest = 0.0;
        // The sine's phase counts oversampled samples over all blocks, 1024 per block of 256, so
        // the tone has no jumps that would add energy inside the host band. At 48 kHz a 30 kHz
        // tone would fold to 18 kHz.
        for (int32_t block = 0; block < 40; ++block) {
            // Keeps the normal order of calls. The silent input is of no interest, as the loop
            // below writes channel.down in full.
            oversampler.Upsample(channel, nullptr, 256);
            for (int32_t i = 0; i < 1024; ++i)
                channel.down[i] =
                    float(std::sin(2.0 * std::numbers::pi * 30000.0 * (block * 1024 + i) / 192000.0));
            oversampler.Downsample(channel, out.data(), 256);
            // The first ten blocks, 2560 base samples, hold the onset of the tone, whose wide
            // spectrum may legitimately pass the filter.
            if (block >= 10)
                for (float v : out) largest = std::max(largest, double(std::fabs(v)));
        }
        EXPECT_LT(largest, c.bound) << c.hq;
    }
}

TEST(YOversamplerTests, ConstantInputComesOutOfTheUpFilterAtItsLevel) {
    for (bool hq : {true, false}) {
        YOversampler oversampler;
        oversampler.Configure(48000.0, 4, hq);
        YOversampler::Channel channel;
        oversampler.PrepareChannel(channel, 512);
        const std::vector<float> ones(512, 1.0f);
        // Eight blocks let the filter settle. Only the up buffer of the last one is checked, 4 *
        // 512 = 2048 samples.
        for (int32_t block = 0; block < 8; ++block) oversampler.Upsample(channel, ones.data(), 512);
        // Raising the rate by 4 must not lower the level, so a constant 1 has to stay 1 and not
        // drop to a quarter.
        for (int32_t i = 0; i < 2048; ++i) ASSERT_NEAR(channel.up[i], 1.0f, 1e-3) << hq << " " << i;
        for (int32_t i = 0; i < 2048; ++i) ASSERT_EQ(channel.down[i], 0.0f) << "down is cleared";
    }
}

// Two identical oversamplers process the same signal in two halves, and one is configured again in
// between. If that call rebuilt the filters or dropped history, the second halves would differ.
TEST(YOversamplerTests, ConfiguringTheSameValuesKeepsTheFilterStates) {
    using namespace YOversamplerTestsDetail;
    for (bool hq : {true, false}) {
        YOversampler steady, touched;
        steady.Configure(48000.0, 2, hq);
        touched.Configure(48000.0, 2, hq);
        YOversampler::Channel a, b;
        steady.PrepareChannel(a, 600);
        touched.PrepareChannel(b, 600);
        const std::vector<float> in = Sine(440.0, 48000.0, 1200);
        const std::vector<float> first(in.begin(), in.begin() + 600), second(in.begin() + 600, in.end());
        RoundTrip(steady, a, first, 600);
        RoundTrip(touched, b, first, 600);
        // The rate differs by far less than any real change of rate, so Configure must treat it as
        // equal and return false.
        EXPECT_FALSE(touched.Configure(48000.0 + 1e-11, 2, hq));
        // Exact equality is intended: both runs perform the same arithmetic, so even a rounding
        // difference means the state was touched.
        EXPECT_EQ(RoundTrip(steady, a, second, 600), RoundTrip(touched, b, second, 600)) << hq;
    }
}

// One channel gets a null block between two real ones, the other gets only the real ones. Equal
// output afterwards shows that null input bypasses the up filter and does not push zeros through
// it.
TEST(YOversamplerTests, MissingInputIsSilenceAndLeavesTheUpFilterAlone) {
    using namespace YOversamplerTestsDetail;
    for (bool hq : {true, false}) {
        YOversampler skipping, plain;
        skipping.Configure(48000.0, 2, hq);
        plain.Configure(48000.0, 2, hq);
        YOversampler::Channel a, b;
        skipping.PrepareChannel(a, 64);
        plain.PrepareChannel(b, 64);
        const std::vector<float> in = Sine(700.0, 48000.0, 128);
        skipping.Upsample(a, in.data(), 64);
        plain.Upsample(b, in.data(), 64);
        // A leftover value from the plug-in's last write, which the null path must clear just as
        // the normal path does.
        a.down[5] = 1.0f;
        skipping.Upsample(a, nullptr, 64);
        for (int32_t i = 0; i < 128; ++i) {
            ASSERT_EQ(a.up[i], 0.0f) << hq << " " << i;
            ASSERT_EQ(a.down[i], 0.0f) << hq << " " << i;
        }
        skipping.Upsample(a, in.data() + 64, 64);
        plain.Upsample(b, in.data() + 64, 64);
        for (int32_t i = 0; i < 128; ++i) ASSERT_EQ(a.up[i], b.up[i]) << hq << " " << i;
    }
}

TEST(YOversamplerTests, DownsampleOverwritesAndResetForgetsTheHistory) {
    using namespace YOversamplerTestsDetail;
    for (bool hq : {true, false}) {
        YOversampler oversampler;
        oversampler.Configure(48000.0, 2, hq);
        YOversampler::Channel channel;
        oversampler.PrepareChannel(channel, 256);
        RoundTrip(oversampler, channel, std::vector<float>(2048, 0.9f), 256);
        oversampler.ResetChannel(channel);
        // The 7 marks samples that Downsample fails to write, and would also show if it added to
        // the buffer.
        std::vector<float> out(256, 7.0f);
        // Four blocks make 1024 samples, more than the 768 of latency at this rate and factor, so
        // old signal still on its way through the filter would come out within the loop.
        for (int32_t block = 0; block < 4; ++block) {
            // PrepareOutput stands in for Upsample here, so the down path is tested without
            // running the up filter.
            oversampler.PrepareOutput(channel, 256);
            oversampler.Downsample(channel, out.data(), 256);
            for (float v : out) ASSERT_EQ(v, 0.0f) << hq << " " << block;
        }
        // Real zeros are needed for this check: a null pointer would skip the up filter and give
        // silence even with old history left in it.
        oversampler.Upsample(channel, std::vector<float>(256, 0.0f).data(), 256);
        for (int32_t i = 0; i < 512; ++i) ASSERT_EQ(channel.up[i], 0.0f) << hq << " " << i;
    }
}

TEST(YOversamplerTests, HostileSamplesGiveFiniteOutputAndTheFiltersRecover) {
    using namespace YOversamplerTestsDetail;
    // One value is injected per block, so the limit of 7 in the loops below has to match the
    // number of entries here.
    const float hostile[] = {std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(),
                             1e30f,
                             -1e30f,
                             std::numeric_limits<float>::max(),
                             1e-40f};
    for (bool hq : {true, false})
        for (bool inPlugin : {false, true}) {
            YOversampler oversampler;
            oversampler.Configure(48000.0, 4, hq);
            YOversampler::Channel channel;
            oversampler.PrepareChannel(channel, 128);
            std::vector<float> out(128);
            for (int32_t block = 0; block < 60; ++block) {
                std::vector<float> in = Sine(500.0, 48000.0, 128, 0.25);
                // Hits the base-rate input at a different offset in each block, at most 6 * 11 =
                // 66 of 128.
                if (block < 7 && !inPlugin) in[size_t(block * 11)] = hostile[block];
                oversampler.Upsample(channel, in.data(), 128);
                for (int32_t i = 0; i < 512; ++i) channel.down[i] = channel.up[i];
                // Hits the oversampled buffer after the copy, so only the down filter sees the
                // value. The largest offset is 6 * 41 = 246 of 512.
                if (block < 7 && inPlugin) channel.down[block * 41] = hostile[block];
                oversampler.Downsample(channel, out.data(), 128);
                for (float v : out) ASSERT_TRUE(std::isfinite(v)) << hq << inPlugin << " " << block;
                // Blocks 7 to 40 are clean, which gives the filters 34 blocks to shed the last bad
                // value. A NaN stuck in recursive state would never decay by itself.
                if (block > 40) {
                    // The sine peaks at 0.25 but restarts in every block, and 128 samples hold 1
                    // 1/3 periods of 500 Hz, so it jumps by about 0.22 at block borders. The bound
                    // leaves room for the ringing this causes.
                    for (float v : out) ASSERT_LT(std::fabs(v), 0.3f) << hq << inPlugin << " " << block;
                }
            }
        }
}
