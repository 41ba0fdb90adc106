/*
 * Drives a gain follower with known curves and checks the gains it writes over a block of levels.
 * The settings carry the curve and times, Setup turns them into follower state, and a channel is
 * configured from the follower only after that. SizeChannel follows Configure in the tests that
 * read the channel's own arrays. Turning the detector off removes the attack and release
 * smoothing, so a block can be compared sample by sample with the curve. The gain at a level x is
 * the curve's output divided by x, and the expected numbers here rest on that.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "dsp/YGainCurveBuilder.h"
#include "dsp/YTransferFollower.h"

namespace YTransferFollowerTestsDetail {

// Output equals input from 0 to 100, so the curve's gain is x / x = 1 and whatever else a test
// sees comes from depth, gain factor, inversion or linking.
void Identity(YEnvelope& curve) {
    curve.SetXRange(0, 100);
    curve.SetYRange(0, 100);
    curve.AddPoint(0, 0);
    curve.AddPoint(100, 100);
}

// -20 dB, 4:1, soft knee.
void Compressor(YEnvelope& curve) {
    YGainCurveProcessor p;
    // The threshold is a linear level: 20 * log10(0.1) = -20 dB. By the ratio alone, level 1.0
    // lies 20 dB above it and keeps 5 dB of that, a gain of -15 dB or about 0.18. That is why
    // tests can ask for less than 0.5 at full scale.
    p.threshold = 0.1;
    p.ratio = 4;
    p.knee = 0.5;
    BuildGainCurveFromDb(&p, 1, curve, 0, true);
}

// Times are in seconds, so at 48 kHz the attack is 48 samples and the release 480. The curve stays
// untouched and has to be filled by the caller.
void Fast(YTransferFollowerSettings& s) {
    s.SampleRate = 48000;
    s.Attack = 0.001;
    s.Release = 0.01;
}

} // namespace YTransferFollowerTestsDetail

TEST(YTransferFollowerTests, IdentityCurveGivesScaledUnityGain) {
    using namespace YTransferFollowerTestsDetail;
    // The expected gain is (1 - depth) + depth * gainFactor * curve gain, with the second term
    // negated by invert. The curve gain is 1 throughout, so the last column follows from the other
    // three.
    struct Case {
        double depth, gainFactor;
        bool invert;
        float expected;
    } cases[] = {
        {1, 1, false, 1.0f},         // plain
        {0.5, 1, false, 1.0f},       // 0.5 + 0.5
        {1, 2, false, 2.0f},         // the gain factor scales
        {1, 1, true, -1.0f},         // inverted
        {0.25, 2, true, 0.25f},      // 0.75 - 0.5
        {std::nan(""), 1, false, 1}, // a depth that is not a number is 1
    };
    for (const Case& c : cases) {
        YTransferFollowerSettings s;
        Fast(s);
        Identity(s.Curve);
        s.Depth = c.depth;
        s.GainFactor = c.gainFactor;
        s.Invert = c.invert;
        YTransferFollower f;
        f.DetectorEnabled = false;
        f.Setup(s);
        YTransferChannel channel;
        channel.Configure(f);
        // Level 0 is in the block on purpose: output over input would be 0 / 0 there, yet the same
        // gain is expected as at the other levels.
        std::vector<float> block = {0, 0.001f, 0.5f, 3, 99};
        f.ProcessChannel(channel, block.data(), int32_t(block.size()));
        for (float v : block) EXPECT_NEAR(v, c.expected, 1e-5) << c.depth << " " << c.gainFactor;
    }
}

TEST(YTransferFollowerTests, ZeroDepthIgnoresTheCurve) {
    using namespace YTransferFollowerTestsDetail;
    YTransferFollowerSettings s;
    Fast(s);
    Compressor(s.Curve);
    s.Depth = 0;
    YTransferFollower f;
    f.Setup(s);
    YTransferChannel channel;
    channel.Configure(f);
    std::vector<float> block(300, 4.0f);
    f.ProcessChannel(channel, block.data(), 300);
    // Level 4 is far above the threshold, so any share of the curve would pull the gain down. The
    // comparison is exact because a depth of 0 must leave no remainder of the curve term.
    for (float v : block) EXPECT_EQ(v, 1.0f);
}

TEST(YTransferFollowerTests, NormalizeScalesToUnityAtLevelOne) {
    YTransferFollowerSettings s;
    s.SampleRate = 48000;
    s.Curve.SetXRange(0, 10);
    s.Curve.SetYRange(0, 10);
    s.Curve.AddPoint(0, 0);
    s.Curve.AddPoint(2, 1); // 0.5 at 1
    s.Normalize = 1;
    s.OutputGain = 3;
    YTransferFollower f;
    f.Setup(s);
    // The curve reads 0.5 at level 1, so unity there needs a factor of 2, and OutputGain 3 makes
    // it 6. InverseGain is the reciprocal of that.
    EXPECT_NEAR(f.OutputScale, 6, 1e-9);
    EXPECT_NEAR(f.GainScale, 6, 1e-9);
    EXPECT_NEAR(f.InverseGain, 1.0 / 6, 1e-9);
}

TEST(YTransferFollowerTests, LogarithmicDomainMovesPoints) {
    YTransferFollowerSettings s;
    s.SampleRate = 48000;
    s.Curve.SetXRange(0, 10);
    s.Curve.SetYRange(0, 10);
    s.Curve.AddPoint(0, 0);
    s.Curve.AddPoint(1, 1);
    s.Domain = YTransferFollowerSettings::kLogarithmic;
    YTransferFollower f;
    f.Setup(s);
    // Setup rewrites the points of the caller's own curve, which is why s.Curve is read after the
    // call. A point at x = 0 lands on ln(1e-30), about -69.08, instead of minus infinity.
    EXPECT_NEAR(s.Curve.GetPoint(0).x, std::log(1e-30), 1e-9);
    EXPECT_NEAR(s.Curve.GetPoint(0).x, -69.08, 0.01);
    EXPECT_EQ(s.Curve.GetMinX(), -690);
    // Level 0 has no output-to-input ratio, so its gain is defined as 1.
    EXPECT_EQ(f.CurveGain(0), 1);
}

// The block operation and the per-sample gain functions agree in every
// domain, with and without the second curve.
TEST(YTransferFollowerTests, BlockGainsMatchPerSampleGainsInEveryDomain) {
    using namespace YTransferFollowerTestsDetail;
    for (int32_t domain : {0, 1, 2, 7}) {
        // Settings are built anew for each domain because Setup can move the curve's points in
        // place; a reused curve would be converted twice.
        YTransferFollowerSettings s;
        Fast(s);
        Compressor(s.Curve);
        s.Domain = domain;
        // SecondCurve is left as constructed. Only the agreement between block and per-sample
        // gains matters for it here; SecondCurveReadsItsOwnPoints checks its values.
        s.UseSecondCurve = true;
        YTransferFollower f;
        f.DetectorEnabled = false;
        f.SecondOutput = true;
        f.Setup(s);
        YTransferChannel channel;
        channel.Configure(f);
        f.SizeChannel(channel, 64);
        std::vector<float> levels(64);
        // Levels climb from 0.001 (-60 dB) in steps of 1.2 dB to 10^0.78, about 6.03. The
        // threshold of 0.1 falls between indices 33 and 34, so both sides of the knee are covered.
        for (int32_t i = 0; i < 64; ++i) levels[size_t(i)] = float(std::pow(10.0, -3 + i * 0.06));
        std::vector<float> block = levels;
        f.ProcessChannel(channel, block.data(), 64);
        for (int32_t i = 0; i < 64; ++i) {
            const double x = double(levels[size_t(i)]) + 1e-15;
            // The tolerance is relative: at a gain of 0.1 the two may differ by 2e-4, so strongly
            // reduced levels are held as tightly as those near 1.
            EXPECT_NEAR(block[size_t(i)], f.CurveGain(x), 2e-3 * f.CurveGain(x)) << domain << " " << x;
            EXPECT_NEAR(channel.SecondGains[i], f.SecondCurveGain(x), 2e-3 * f.SecondCurveGain(x));
        }
        // Below the threshold the gain is 1, above it less.
        EXPECT_NEAR(block[0], 1, 1e-3) << domain;
        EXPECT_LT(block[63], 0.5) << domain;
    }
}

// A second curve that is a copy reads as the first; one that differs in a
// point or in its range reads as itself, on every new set-up.
TEST(YTransferFollowerTests, SecondCurveReadsItsOwnPoints) {
    using namespace YTransferFollowerTestsDetail;
    // One follower serves all three set-ups, so anything kept from the round with identical curves
    // would show in the rounds where they differ.
    YTransferFollower f;
    for (int32_t change = 0; change < 3; ++change) {
        YTransferFollowerSettings s;
        Fast(s);
        Compressor(s.Curve);
        s.UseSecondCurve = true;
        s.SecondCurve.CopyFrom(s.Curve);
        // Change 1 alters a point and keeps the range, change 2 alters the range and keeps the
        // points. A comparison of the two curves that looked at only one of these would take them
        // for equal.
        if (change == 1) s.SecondCurve.GetPoint(1).y *= 0.5;
        if (change == 2) s.SecondCurve.SetXRange(s.Curve.GetMinX(), s.Curve.GetMaxX() * 0.5);
        YEnvelope expected;
        // The reference copy is taken before Setup, which may rewrite the curves in the settings.
        expected.CopyFrom(s.SecondCurve);
        YEnvelopeEvaluator reader;
        reader.Prepare(expected, true, true);
        f.Setup(s);
        for (double x : {0.001, 0.3, 0.9, 1.0}) {
            EXPECT_DOUBLE_EQ(f.SecondCurveGain(x), reader.GetValue(x) / x) << change << " " << x;
            if (change == 0) {
                EXPECT_DOUBLE_EQ(f.SecondCurveGain(x), f.CurveGain(x)) << x;
            }
        }
    }
}

TEST(YTransferFollowerTests, PartialLinkWeighsOwnAndOtherChannel) {
    using namespace YTransferFollowerTestsDetail;
    YTransferFollowerSettings s;
    Fast(s);
    Identity(s.Curve);
    s.InputGain = 2;
    YTransferFollower f;
    f.DetectorEnabled = false;
    f.KeepRawLevels = true;
    f.Setup(s);
    YTransferChannel a, b;
    for (YTransferChannel* c : {&a, &b}) {
        c->Configure(f);
        f.SizeChannel(*c, 8);
    }
    std::vector<float> left(8, 1.0f), right(8, 3.0f), outL(8), outR(8);
    const float* in[] = {left.data(), right.data()};
    float* out[] = {outL.data(), outR.data()};
    YTransferChannel* channels[] = {&a, &b};
    f.ProcessChannels(in, out, 8, 2, channels, 0.5, true);
    EXPECT_EQ(f.GainChannels, 2);
    // A link of 0.5 gives half of itself to the other channel: weights 1 - 0.25 = 0.75 and 0.25.
    // With InputGain 2 the left level is 2 * (0.75 + 0.75) = 3 and the right one 2 * (2.25 + 0.25)
    // = 5.
    EXPECT_NEAR(a.RawLevels[7], 2 * (0.75 * 1 + 0.25 * 3), 1e-5);
    EXPECT_NEAR(b.RawLevels[7], 2 * (0.75 * 3 + 0.25 * 1), 1e-5);
}

// In place, every link gives what the same call gives into separate outputs
// that hold a copy of the input.
TEST(YTransferFollowerTests, InPlaceMatchesSeparateOutputsForEveryLink) {
    using namespace YTransferFollowerTestsDetail;
    for (double link : {0.0, 0.4, 1.0}) {
        std::vector<float> results[2][2];
        for (int32_t inPlace = 0; inPlace < 2; ++inPlace) {
            YTransferFollowerSettings s;
            Fast(s);
            Compressor(s.Curve);
            YTransferFollower f;
            f.Setup(s);
            YTransferChannel a, b;
            a.Configure(f);
            b.Configure(f);
            std::vector<float> left(2500), right(2500), outL(2500), outR(2500);
            // The right channel is ten times quieter and twice as fast, so swapped or wrongly
            // mixed channels change the result.
            for (size_t i = 0; i < left.size(); ++i) {
                left[i] = float(std::sin(double(i) * 0.01));
                right[i] = 0.1f * float(std::sin(double(i) * 0.02));
            }
            outL = left;
            outR = right;
            const float* in[] = {left.data(), right.data()};
            float* sep[] = {outL.data(), outR.data()};
            float* same[] = {left.data(), right.data()};
            YTransferChannel* channels[] = {&a, &b};
            // In place, the outputs overwrite the inputs. A linked channel needs the other one's
            // levels, so writing the first channel's gains before the second has read its input
            // would mix gains into the levels.
            f.ProcessChannels(in, inPlace ? same : sep, 2500, 2, channels, link, false);
            results[inPlace][0] = inPlace ? left : outL;
            results[inPlace][1] = inPlace ? right : outR;
        }
        EXPECT_EQ(results[0][0], results[1][0]) << link;
        EXPECT_EQ(results[0][1], results[1][1]) << link;
    }
}

// Hostile input gives finite gains in 0..1 and the gain comes back to 1
// within a release time of silence after it.
TEST(YTransferFollowerTests, HostileInputGivesBoundedGainsThatRecover) {
    using namespace YTransferFollowerTestsDetail;
    const float inf = std::numeric_limits<float>::infinity();
    const float hostile[] = {std::numeric_limits<float>::quiet_NaN(), inf, -inf, 1e30f, 1e-40f};
    for (bool detector : {true, false}) {
        for (float bad : hostile) {
            YTransferFollowerSettings s;
            Fast(s);
            Compressor(s.Curve);
            YTransferFollower f;
            f.DetectorEnabled = detector;
            f.Setup(s);
            YTransferChannel channel;
            channel.Configure(f);
            // The whole block holds the bad value, so a detector that let a NaN or infinity into
            // its state would carry it into the silence that follows.
            std::vector<float> block(256, bad);
            f.ProcessChannel(channel, block.data(), 256);
            for (float v : block) {
                ASSERT_TRUE(std::isfinite(v)) << bad << detector;
                EXPECT_GE(v, 0.0f);
                EXPECT_LE(v, 1.0001f);
            }
            std::vector<float> quiet(4800, 0.0f); // ten release times
            f.ProcessChannel(channel, quiet.data(), 4800);
            EXPECT_NEAR(quiet.back(), 1.0f, 1e-3) << bad << detector;
        }
    }
}

TEST(YTransferFollowerTests, SilenceAndNeutralFillTheChannelArrays) {
    using namespace YTransferFollowerTestsDetail;
    YTransferFollowerSettings s;
    Fast(s);
    Compressor(s.Curve);
    YTransferFollower f;
    f.KeepRawLevels = f.SecondOutput = true;
    f.Setup(s);
    YTransferChannel channel;
    channel.Configure(f);
    f.SizeChannel(channel, 2048);
    std::vector<float> loud(2048, 1.0f);
    f.ProcessChannel(channel, loud.data(), 2048);
    EXPECT_GT(channel.RawLevels[2047], 0.5f);
    EXPECT_LT(channel.SecondGains[2047], 0.5f);
    // The silent run lasts 2048 samples, over four release times of 480. The raw level must fall
    // along the way and the gain must be back at exactly 1 by the end.
    f.ProcessSilence(channel, 2048);
    EXPECT_LT(channel.RawLevels[2047], channel.RawLevels[0]);
    EXPECT_EQ(channel.SecondGains[2047], 1.0f);
    // Set to 2 by hand so that the reset to 1 in SetNeutral can be seen.
    f.GainChannels = 2;
    f.SetNeutral(channel, 2048);
    EXPECT_EQ(f.GainChannels, 1);
    EXPECT_EQ(channel.RawLevels[0], 0.0f);
    EXPECT_EQ(channel.SecondGains[0], 1.0f);
}
