/*
 * Builds the crossover from settings and checks what each type yields: its mode, latency, edge
 * display and the states it keeps. The splitting tests then feed noise through the bands, one call
 * per channel and band, and compare the sum with the input delayed by the reported latency. Build
 * with true starts a crossover, while Build with false follows a change of settings and keeps
 * running memories where they still fit. The last tests cover the two ways to change a running
 * crossover: in place, if CanBuildInPlace agrees, or by building a spare that takes over through
 * ContinueFrom.
 */
#include "plugin/multiband/YMultibandCrossover.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace YMultibandCrossoverTestsDetail {

// The same length and seed give the same noise on each run, in the range from -1 to 1, so the
// absolute tolerances below are relative to full scale.
std::vector<float> MixedNoise(int32_t n, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    std::vector<float> v = std::vector<float>(std::size_t(n));
    for (float& x : v) x = d(random);
    return v;
}

// Fills five edges as log10 of the frequency, enough for six bands. With fewer bands only the
// first bands - 1 of them are in use.
YCrossoverSettings Settings(int32_t type, int32_t slope, int32_t bands, double rate = 48000.0) {
    YCrossoverSettings s;
    s.type = type;
    s.slope = slope;
    s.bandCount = bands;
    s.sampleRate = rate;
    s.maxBlockSize = 512;
    const double edges[5] = {150.0, 900.0, 3000.0, 7000.0, 14000.0};
    for (int32_t j = 0; j < 5; ++j) s.edges[j] = std::log10(edges[j]);
    return s;
}

// Runs channel 0 through every band of the linear-phase crossover and sums them.
std::vector<float> ConvolvedSum(YMultibandCrossover& crossover, const std::vector<float>& input,
                                int32_t block) {
    std::vector<float> sum(input.size(), 0.0f);
    std::vector<float> band = std::vector<float>(std::size_t(block));
    for (std::size_t at = 0; at < input.size(); at += std::size_t(block)) {
        // The last block may be short: 16384 samples in blocks of 1000 end with one of 384.
        const int32_t count = int32_t(std::min(input.size() - at, std::size_t(block)));
        for (int32_t b = 0; b < crossover.BandCount(); ++b) {
            // Each band keeps its own stream, so every band has to see every block, in order, for
            // the sum to line up.
            crossover.ConvolveBand(0, b, input.data() + at, band.data(), count);
            for (int32_t i = 0; i < count; ++i) sum[at + std::size_t(i)] += band[std::size_t(i)];
        }
    }
    return sum;
}

} // namespace YMultibandCrossoverTestsDetail

using namespace YMultibandCrossoverTestsDetail;

TEST(YMultibandCrossoverTests, NearestPowerOfTwoTakesTheSmallerOnATie) {
    struct Case {
        int32_t x, expected;
    };
    // 3, 6, 1536 and 6144 lie halfway between two powers and go down, while 6145 is one past
    // halfway and goes up to 8192. Zero stays zero.
    for (const Case& c : {Case{0, 0}, Case{2, 2}, Case{3, 2}, Case{5, 4}, Case{6, 4}, Case{7, 8},
                          Case{1881, 2048}, Case{6144, 4096}, Case{6145, 8192}, Case{1536, 1024}})
        EXPECT_EQ(NearestPowerOfTwo(c.x), c.expected) << c.x;
}

TEST(YMultibandCrossoverTests, EachTypeBuildsItsModeAndLatency) {
    struct Case {
        int32_t type, slope, bands;
        double rate, resolution;
        int32_t mode, latency;
        YBandEdgeDisplay display;
    };
    // Type 1 falls back to the analog mode at slopes 0 and 1, and so has no latency. Its latency
    // grows with the slope, 3072 at slope 3 and 12288 at 7, and for type 2 it doubles from 48 to
    // 96 kHz. A single band needs no split and reports 0. Type 12 is out of range and ends in mode
    // 10.
    const Case cases[] = {
        {0, 3, 4, 48000.0, 0.0, 0, 0, YBandEdgeDisplay::kFrequency},
        {1, 0, 3, 48000.0, 0.0, 0, 0, YBandEdgeDisplay::kFrequency},
        {1, 1, 3, 48000.0, 0.0, 0, 0, YBandEdgeDisplay::kFrequency},
        {1, 3, 2, 48000.0, 0.0, 1, 3072, YBandEdgeDisplay::kFrequency},
        {1, 5, 2, 48000.0, 0.0, 1, 6144, YBandEdgeDisplay::kFrequency},
        {1, 7, 3, 48000.0, 0.0, 1, 12288, YBandEdgeDisplay::kFrequency},
        {2, 3, 2, 48000.0, 0.0, 2, 3072, YBandEdgeDisplay::kFrequency},
        {2, 3, 6, 48000.0, 0.0, 2, 3072, YBandEdgeDisplay::kFrequency},
        {3, 3, 4, 44100.0, 0.0, 3, 3072, YBandEdgeDisplay::kFrequency},
        {2, 3, 3, 96000.0, 0.0, 2, 6144, YBandEdgeDisplay::kFrequency},
        {4, 3, 3, 48000.0, 0.0, 4, 0, YBandEdgeDisplay::kLevel},
        {5, 3, 3, 48000.0, 0.0, 5, 0, YBandEdgeDisplay::kPanorama},
        {6, 3, 3, 48000.0, 0.0, 6, 0, YBandEdgeDisplay::kPlain},
        {7, 3, 3, 48000.0, 0.0, 7, 0, YBandEdgeDisplay::kPlain},
        {8, 3, 3, 96000.0, 0.5, 8, 4096, YBandEdgeDisplay::kLevel},
        {9, 3, 2, 48000.0, 0.0, 9, 512, YBandEdgeDisplay::kPlain},
        {12, 3, 3, 48000.0, 0.0, 10, 0, YBandEdgeDisplay::kPlain},
        {2, 3, 1, 48000.0, 0.0, 2, 0, YBandEdgeDisplay::kFrequency},
    };
    for (const Case& c : cases) {
        YMultibandCrossover crossover;
        YCrossoverSettings s = Settings(c.type, c.slope, c.bands, c.rate);
        s.spectralResolution = c.resolution;
        crossover.Build(s, true);
        EXPECT_EQ(crossover.Mode(), c.mode) << "type " << c.type << " slope " << c.slope;
        EXPECT_EQ(crossover.Latency(), c.latency)
            << "type " << c.type << " slope " << c.slope << " at " << c.rate;
        EXPECT_EQ(crossover.EdgeDisplay(), c.display) << "type " << c.type;
    }
}

// Switching modes frees what the mode left behind.
TEST(YMultibandCrossoverTests, ABuildKeepsOnlyTheStatesOfItsMode) {
    YMultibandCrossover crossover;
    crossover.Build(Settings(0, 3, 4), true);
    // Analog states are held per channel, convolution states per channel and then per band, hence
    // 2 here and 4 within channel 1 below.
    EXPECT_EQ(crossover.analogStates.Count(), 2);
    crossover.Build(Settings(2, 3, 4), false);
    EXPECT_EQ(crossover.analogStates.Count(), 0);
    ASSERT_EQ(crossover.convolutionStates.Count(), 2);
    EXPECT_EQ(crossover.convolutionStates[1].Count(), 4);
    crossover.Build(Settings(8, 3, 4), false);
    EXPECT_EQ(crossover.convolutionStates.Count(), 0);
    EXPECT_EQ(crossover.spectralSplitters.Count(), 1);
    crossover.Build(Settings(10, 3, 4), false);
    EXPECT_EQ(crossover.spectralSplitters.Count(), 1) << "a serial build leaves the splitters alone";
    crossover.Build(Settings(5, 3, 4), false);
    EXPECT_EQ(crossover.spectralSplitters.Count(), 0);
}

// Edges above 0.45 fs would design unstable sections at 44.1 kHz, and edges
// out of order empty a band: the build holds and sorts them, the
// parameters stay as they are.
TEST(YMultibandCrossoverTests, EdgesAreHeldBelowTheNyquistMarginAndOrdered) {
    YCrossoverSettings s = Settings(0, 4, 4, 44100.0);
    // The three edges arrive too high, out of order and as NaN.
    s.edges[0] = std::log10(20000.0);
    s.edges[1] = std::log10(300.0);
    s.edges[2] = std::numeric_limits<double>::quiet_NaN();
    YMultibandCrossover crossover;
    crossover.Build(s, true);
    const YAnalogCrossover& analog = crossover.analog;
    // NaN becomes the lowest edge at 20 Hz, 300 Hz moves to the middle, and 20 kHz is held at 0.45
    // * 44100 = 19845 Hz and ends on top.
    EXPECT_DOUBLE_EQ(analog.highPass[0].sections[0].frequency, 20.0);
    EXPECT_NEAR(analog.highPass[1].sections[0].frequency, 300.0, 1e-9);
    EXPECT_DOUBLE_EQ(analog.highPass[2].sections[0].frequency, 0.45 * 44100.0);
    const std::vector<float> input = MixedNoise(4096, 8);
    std::vector<float> out(input.size());
    double energy = 0.0;
    for (int32_t b = 0; b < 4; ++b) {
        crossover.analog.ProcessBand(crossover.analogStates[0], b, input.data(), out.data(), 512);
        for (int32_t i = 0; i < 512; ++i) ASSERT_TRUE(std::isfinite(out[std::size_t(i)]));
        if (b == 3)
            for (int32_t i = 0; i < 512; ++i) energy += out[std::size_t(i)] * out[std::size_t(i)];
    }
    // Noise of this range has a mean square of 1/3, and about a tenth of the spectrum lies above
    // 19845 Hz, so an ideal filter would leave near 512 / 3 / 10 = 17. The limit of 1 only tells a
    // working band from an empty one.
    EXPECT_GT(energy, 1.0) << "the top band carries what lies above 0.45 fs";
}

// The linear-phase bands sum to the input delayed by the reported latency.
TEST(YMultibandCrossoverTests, LinearPhaseBandsSumToTheDelayedInput) {
    const std::vector<float> input = MixedNoise(16384, 12);
    struct Case {
        int32_t type, slope, bands, block;
    };
    // The block lengths differ, some of them not powers of two, because the result must not depend
    // on how the input is cut into calls.
    for (const Case& c : {Case{2, 3, 2, 64}, Case{2, 3, 4, 1000}, Case{3, 3, 6, 333}, Case{1, 4, 3, 512}}) {
        YMultibandCrossover crossover;
        crossover.Build(Settings(c.type, c.slope, c.bands), true);
        const int32_t latency = crossover.Latency();
        const std::vector<float> sum = ConvolvedSum(crossover, input, c.block);
        double worst = 0.0;
        // With a latency of 3072, sum[3072] must match input[0]. Starting earlier would index
        // before the input.
        for (std::size_t i = std::size_t(latency); i < sum.size(); ++i)
            worst = std::max(worst, double(std::fabs(sum[i] - input[i - std::size_t(latency)])));
        const double tolerance = c.type == 1 ? 2e-2 : c.type == 3 ? 1e-2 : 2e-3;
        EXPECT_LT(worst, tolerance) << "type " << c.type << ", " << c.bands << " bands";
        // Before the latency has passed nothing may come out, which would show a stream that
        // starts with leftovers or a latency reported too long.
        for (int32_t i = 0; i < latency; ++i) ASSERT_NEAR(sum[std::size_t(i)], 0.0f, tolerance) << i;
    }
}

// A slope change from 48 to 72 dB/oct doubles the kernel and its FFT size:
// the running streams restart, so the latency stays what is reported.
TEST(YMultibandCrossoverTests, AKernelOfANewFFTSizeGetsFreshStreams) {
    YMultibandCrossover crossover;
    crossover.Build(Settings(1, 4, 2), true);
    const std::vector<float> input = MixedNoise(20000, 2);
    // The result is dropped. This run only fills the streams with history at the old FFT size.
    ConvolvedSum(crossover, std::vector<float>(input.begin(), input.begin() + 5000), 500);
    // Passing false asks to keep the streams, yet the new size must still clear them, or the 5000
    // old samples would leak into the sum below.
    crossover.Build(Settings(1, 5, 2), false);
    const int32_t latency = crossover.Latency();
    ASSERT_EQ(latency, 6144);
    const std::vector<float> sum = ConvolvedSum(crossover, input, 500);
    double worst = 0.0;
    for (std::size_t i = std::size_t(latency); i < sum.size(); ++i)
        worst = std::max(worst, double(std::fabs(sum[i] - input[i - std::size_t(latency)])));
    EXPECT_LT(worst, 2e-2);
}

TEST(YMultibandCrossoverTests, NonFiniteConvolutionOutputIsSilencedAndRecovers) {
    YMultibandCrossover crossover;
    crossover.Build(Settings(2, 3, 3), true);
    const int32_t latency = crossover.Latency();
    std::vector<float> input = MixedNoise(16384, 4);
    // A NaN or infinity that enters a transform spreads to all of its output, and would stay for
    // good in any memory that is carried on.
    input[100] = std::numeric_limits<float>::quiet_NaN();
    input[101] = std::numeric_limits<float>::infinity();
    const std::vector<float> sum = ConvolvedSum(crossover, input, 256);
    for (float v : sum) ASSERT_TRUE(std::isfinite(v));
    // Sane again within the crossover latency plus one block of the burst.
    const std::size_t from = std::size_t(latency) + 4096 + 256;
    // With a latency of 3072 the check starts at 7424 and compares with input[4352] onwards, so
    // the bad samples at 100 and 101 are never part of the reference.
    double worst = 0.0;
    for (std::size_t i = from; i < sum.size(); ++i)
        worst = std::max(worst, double(std::fabs(sum[i] - input[i - std::size_t(latency)])));
    EXPECT_LT(worst, 2e-3);
}

TEST(YMultibandCrossoverTests, InPlaceBuildsAreOnlyOfferedWhenNothingAllocates) {
    YMultibandCrossover crossover;
    crossover.Build(Settings(0, 3, 4), true);
    // A new slope in the same mode with the same band count is fine in place. One more band or
    // another mode is refused, as each changes which states are needed.
    EXPECT_TRUE(crossover.CanBuildInPlace(Settings(0, 5, 4)));
    EXPECT_FALSE(crossover.CanBuildInPlace(Settings(0, 5, 4), true));
    EXPECT_FALSE(crossover.CanBuildInPlace(Settings(0, 3, 5)));
    EXPECT_FALSE(crossover.CanBuildInPlace(Settings(2, 3, 4)));
    crossover.Build(Settings(4, 3, 4), true);
    // The level mode agrees even with the flag that makes the analog mode refuse.
    EXPECT_TRUE(crossover.CanBuildInPlace(Settings(4, 3, 4), true));
    EXPECT_FALSE(crossover.CanBuildInPlace(Settings(5, 3, 4)));
}

// A crossover rebuilt off the audio thread for a new edge takes over the
// running memories, so the split goes on as if it had been rebuilt in place.
TEST(YMultibandCrossoverTests, ASwappedInBuildContinuesTheRunningStreams) {
    const std::vector<float> input = MixedNoise(8192, 6);
    for (int32_t type : {0, 2}) {
        YCrossoverSettings s = Settings(type, 4, 3);
        s.inputBusCount = 1;
        s.channelStride = 1;
        // inPlace is the reference, running plays the crossover in use, and spare is the one built
        // aside to replace it.
        YMultibandCrossover inPlace, running, spare;
        inPlace.Build(s, true);
        running.Build(s, true);
        // Returns the bands one after another, band b starting at b * count, so that one vector
        // comparison covers all three.
        auto split = [&](YMultibandCrossover& c, std::size_t from, std::size_t count) {
            std::vector<float> bands(count * 3);
            for (int32_t b = 0; b < 3; ++b) {
                float* out = bands.data() + std::size_t(b) * count;
                if (type == 0)
                    c.analog.ProcessBand(c.analogStates[0], b, input.data() + from, out, int32_t(count));
                else
                    c.ConvolveBand(0, b, input.data() + from, out, int32_t(count));
            }
            return bands;
        };
        // Both get the same first half, only to bring their memories to the same state before the
        // edge moves from 900 to 1200 Hz.
        split(inPlace, 0, 4096);
        split(running, 0, 4096);
        s.edges[1] = std::log10(1200.0);
        inPlace.Build(s, false);
        // The spare is built for the new edge first and takes the memories afterwards, the same
        // order as in a live swap.
        spare.Build(s, false);
        spare.ContinueFrom(running);
        // The comparison is exact, not within a tolerance: the same memories and the same design
        // must give the same floats.
        EXPECT_EQ(split(spare, 4096, 4096), split(inPlace, 4096, 4096)) << "type " << type;
    }
}
