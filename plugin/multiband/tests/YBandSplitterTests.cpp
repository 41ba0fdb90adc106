/*
 * Tests two splitters that divide a signal among bands without going through a convolution: one
 * weighs samples by a level in dB, the other shares a left and right pair by position. Design or
 * SetBands turns edges or positions into weights, and ApplyBandWeights or ProcessBand then applies
 * them for one band per call, so the caller sums the bands. SetBands also keeps the former weights
 * when positions move under the same band count, which is where a ramp starts. One test reaches
 * the level splitter through the crossover's Build, to pin how frequency edges become levels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "plugin/multiband/YLevelSplitter.h"
#include "plugin/multiband/YMultibandCrossover.h"
#include "plugin/multiband/YStereoSplitter.h"

TEST(YBandSplitterTests, LevelWeightsFollowTheEdgesAndSlope) {
    YLevelSplitter splitter;
    const double level = -20.0;
    splitter.Design(2, &level, 2.0);
    struct Case {
        int32_t band;
        float level;
        double weight;
    };
    // A band is 6 dB down at the edge and loses 2 dB more for each dB beyond it. Band 1 at -30
    // lies 10 dB below the edge at -20, so -6 - 2 * 10 = -26. Ten dB inside the band the same line
    // would give +14, and the weight stops at 0.
    for (const Case& c : {Case{0, -20.0f, -6.0}, Case{0, -30.0f, 0.0}, Case{1, -30.0f, -26.0},
                          Case{1, -20.0f, -6.0}, Case{1, -10.0f, 0.0}, Case{0, -10.0f, -26.0}}) {
        EXPECT_NEAR(splitter.BandWeight(c.band, c.level), c.weight, 1e-12) << c.band << " at " << c.level;
        const float one = 1.0f;
        float out = 0.0f;
        splitter.ApplyBandWeights(c.band, &one, &out, 1, &c.level);
        // The weight is in dB but the applied gain is linear: with an input of 1, -6 dB must come
        // out as about 0.501 and -26 dB as about 0.050.
        EXPECT_NEAR(out, std::pow(10.0, c.weight / 20.0), 1e-6) << c.band << " at " << c.level;
    }
    const float nan = std::numeric_limits<float>::quiet_NaN(), one = 1.0f;
    float out = 1.0f;
    splitter.ApplyBandWeights(1, &one, &out, 1, &nan);
    EXPECT_TRUE(std::isfinite(out)) << "a NaN level never reaches the output";
}

// In Level mode an edge at 20 Hz lies at -80 dB and one at 20 kHz at 0 dB.
TEST(YBandSplitterTests, LevelModeMapsEdgesToLevels) {
    YCrossoverSettings s;
    s.type = kCrossoverLevel;
    s.bandCount = 3;
    s.edges[0] = std::log10(20.0);
    s.edges[1] = std::log10(20000.0);
    s.levelSlope = 0.5;
    YMultibandCrossover crossover;
    crossover.Build(s, true);
    // A levelSlope of 0.5 becomes 1.35 dB per dB. Starting 6 dB down at an edge, a band reaches
    // full level 6 / 1.35 = 4.44 dB further in, so the middle band is full from upper[0] = -75.56
    // to lower[1] = -4.44.
    const double k = 1.35;
    EXPECT_NEAR(crossover.levelSplitter.slope, k, 1e-12);
    EXPECT_NEAR(crossover.levelSplitter.upper[0], -80.0 + 6.0 / k, 1e-4);
    EXPECT_NEAR(crossover.levelSplitter.lower[1], -6.0 / k, 1e-9);
    // Three bands have only two edges, so this entry belongs to no edge and must be exactly 0.
    EXPECT_EQ(crossover.levelSplitter.upper[2], 0.0);
}

TEST(YBandSplitterTests, StereoWeightsOfEachKindSumToTheirTotal) {
    struct Case {
        bool midSide;
        double a0, a1, b0, b1;
    };
    // Left and right weights sum to 1 over the bands. Mid and side weights sum to 1/2, since they
    // scale L + R and L - R, and half of those two added together is L again.
    for (const Case& c :
         {Case{false, 2.0 / 3, 1.0 / 3, 1.0 / 3, 2.0 / 3}, Case{true, 1.0 / 3, 1.0 / 6, 1.0 / 6, 1.0 / 3}}) {
        YStereoSplitter splitter;
        const double x = 0.5;
        splitter.SetBands(2, &x, c.midSide);
        EXPECT_NEAR(splitter.weightsA[0], c.a0, 1e-12);
        EXPECT_NEAR(splitter.weightsA[1], c.a1, 1e-12);
        EXPECT_NEAR(splitter.weightsB[0], c.b0, 1e-12);
        EXPECT_NEAR(splitter.weightsB[1], c.b1, 1e-12);
        EXPECT_EQ(splitter.changed[0], 0) << "a new band count takes effect at once";
        const double moved = 0.8;
        splitter.SetBands(2, &moved, c.midSide);
        // With the count unchanged, a moved position flags the band and keeps its old weights as
        // the start of the ramp.
        EXPECT_EQ(splitter.changed[1], 1);
        EXPECT_NEAR(splitter.previousA[0], c.a0, 1e-12);
    }
}

// Whatever the positions, and during a ramp, the bands sum to the input pair.
TEST(YBandSplitterTests, StereoBandsSumToTheInputPair) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    const int32_t n = 97;
    std::vector<float> left(n), right(n);
    for (int32_t i = 0; i < n; ++i) {
        left[std::size_t(i)] = d(random);
        right[std::size_t(i)] = d(random);
    }
    for (bool midSide : {false, true}) {
        YStereoSplitter splitter;
        const double first[3] = {0.2, 0.5, 0.9}, second[3] = {0.1, 0.3, 0.95};
        // Setting the first positions ahead of the loop means that the first pass repeats them and
        // the second pass moves them under the same count, so both the settled and the ramping
        // case are summed.
        splitter.SetBands(4, first, midSide);
        for (const double* positions : {first, second}) {
            splitter.SetBands(4, positions, midSide);
            std::vector<float> sumL(n, 0.0f), sumR(n, 0.0f), bandL(n), bandR(n);
            for (int32_t b = 0; b < 4; ++b) {
                splitter.ProcessBand(b, left.data(), right.data(), bandL.data(), bandR.data(), n);
                for (int32_t i = 0; i < n; ++i) {
                    sumL[std::size_t(i)] += bandL[std::size_t(i)];
                    sumR[std::size_t(i)] += bandR[std::size_t(i)];
                }
            }
            for (int32_t i = 0; i < n; ++i) {
                ASSERT_NEAR(sumL[std::size_t(i)], left[std::size_t(i)], 1e-5) << midSide << " " << i;
                ASSERT_NEAR(sumR[std::size_t(i)], right[std::size_t(i)], 1e-5) << midSide << " " << i;
            }
        }
    }
}

TEST(YBandSplitterTests, MidSideBandsCarryMidAndSide) {
    YStereoSplitter splitter;
    // The temporary vector dies at the end of this statement, so SetBands must not hold on to the
    // pointer.
    splitter.SetBands(2, std::vector<double>{0.5}.data(), true);
    splitter.weightsA = {0.5, 0.0};
    splitter.weightsB = {0.0, 0.5};
    const float left[2] = {1.0f, 0.25f}, right[2] = {0.5f, -0.75f};
    float l[2], r[2];
    splitter.ProcessBand(0, left, right, l, r, 2);
    // Band 0 carries only mid, 0.5 * (1 + 0.5) = 0.75 on both sides. Band 1 carries only side, 0.5
    // * (1 - 0.5) = 0.25, added on the left and subtracted on the right.
    EXPECT_FLOAT_EQ(l[0], 0.75f);
    EXPECT_FLOAT_EQ(r[1], -0.25f);
    splitter.ProcessBand(1, left, right, l, r, 2);
    EXPECT_FLOAT_EQ(l[0], 0.25f);
    EXPECT_FLOAT_EQ(r[0], -0.25f);
}
