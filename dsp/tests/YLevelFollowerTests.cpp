/*
 * Checks how follower settings become coefficients, and how a detector then turns a block of
 * squared levels into an envelope. Settings start from their defaults at a rate of 1000 unless a
 * test asks for another, so one sample lasts a millisecond and expected values can be worked out
 * by hand. SetupCoefficients runs first, then the detector's Configure takes the follower, then
 * Process overwrites the block in place; a changed curve goes through the same order again.
 */
#include "dsp/YLevelFollower.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/YLevelDetector.h"

namespace YLevelFollowerTestsDetail {

YFollowerSettings Settings(double rate = 1000) {
    YFollowerSettings s;
    s.SetDefaults();
    s.SampleRate = rate;
    return s;
}

} // namespace YLevelFollowerTestsDetail

TEST(YLevelFollowerTests, SetupDerivesCoefficientsHoldAndReleaseBounds) {
    using namespace YLevelFollowerTestsDetail;
    struct Case {
        double attack, releaseMin, peakHold;
        bool trueHold;
        double attackCoefficient, low;
        int32_t holdSamples;
        bool holdActive;
    };
    // At 1000 Hz an attack of 0.0005 s is 0.5 samples, hence exp(-1 / 0.5); zero or NaN gives a
    // coefficient of 0. Low matches the largest of attack, ReleaseMin and one sample: 0.002 and
    // 0.004 give 0.004, while 0.0005 and 0 give 0.001. A hold of 1.4 samples counts as 1 and stays
    // inactive; 2.5 counts as 2 and is active only with TrueHold.
    for (const Case& c : {Case{0, 0, 0, true, 0, 0.001, 0, false},
                          Case{0.0005, 0, 0.0014, true, std::exp(-1 / 0.5), 0.001, 1, false},
                          Case{0.05, 0, 0.0025, true, std::exp(-1 / 50.0), 0.05, 2, true},
                          Case{0.002, 0.004, 0.0025, false, std::exp(-1 / 2.0), 0.004, 2, false},
                          Case{std::nan(""), -1, -1, true, 0, 0.001, 0, false}}) {
        YFollowerSettings s = Settings();
        s.Attack = c.attack;
        s.ReleaseMin = c.releaseMin;
        s.PeakHold = c.peakHold;
        s.TrueHold = c.trueHold;
        YLevelFollower f;
        f.SetupCoefficients(s);
        EXPECT_DOUBLE_EQ(f.AttackCoefficient, c.attackCoefficient) << c.attack;
        EXPECT_DOUBLE_EQ(f.ReleaseTime.Low, c.low) << c.attack;
        EXPECT_EQ(f.HoldSamples, c.holdSamples) << c.peakHold;
        EXPECT_EQ(f.HoldActive, c.holdActive) << c.peakHold;
    }
}

TEST(YLevelFollowerTests, LinearModesNeverDivideByZero) {
    using namespace YLevelFollowerTestsDetail;
    YFollowerSettings s = Settings();
    // With the threshold at 1, Down must still come out finite, at 1e10.
    s.Threshold = 1;
    s.ReleaseTimeMode = YFollowerSettings::kLinear1;
    YLevelFollower f;
    f.SetupCoefficients(s);
    EXPECT_DOUBLE_EQ(f.ReleaseTime.Down, 1e10);
    // An attack longer than the release: "Linear 2" shortens (its Down is negative).
    s = Settings();
    s.Attack = 0.05;
    s.ReleaseTimeMode = YFollowerSettings::kLinear2;
    f.SetupCoefficients(s);
    EXPECT_LT(f.ReleaseTime.Down, 0);
    EXPECT_DOUBLE_EQ(f.ReleaseTime.Low, 0.05);
}

// "Automatic" walks its release time toward the set release while the output
// stays above the threshold and toward the shortest release below it.
TEST(YLevelFollowerTests, AutomaticReleaseSettlesAtItsBounds) {
    using namespace YLevelFollowerTestsDetail;
    for (int32_t mode :
         {int32_t(YFollowerSettings::kAutomatic), int32_t(YFollowerSettings::kAutomaticFast)}) {
        for (float level : {0.9f, 0.1f}) {
            YFollowerSettings s = Settings(1000);
            s.ReleaseTimeMode = mode;
            s.Release = 0.2;
            s.AutoReleaseSpeed = 1;
            s.Attack = 0;
            YLevelFollower f;
            f.SetupCoefficients(s);
            YLevelDetector d;
            d.Configure(f);
            // The detector takes squared levels, so 0.9 goes in as 0.81. The block is long enough
            // to land exactly on a bound, counted in samples: 0.2 s is 200, and the shortest
            // release of 0.001 s is 1.
            std::vector<float> block(20000, level * level);
            d.Process(f, block.data(), int32_t(block.size()));
            EXPECT_DOUBLE_EQ(d.AutoReleaseTime, level > 0.3f ? 200.0 : 1.0) << mode << " " << level;
        }
    }
}

// A drawn attack curve sets the step per sample: k = (y^2 + 1e-10)(1 - c)
// with y the curve at the distance still to go.
TEST(YLevelFollowerTests, CustomAttackReadsTheDrawnCurve) {
    using namespace YLevelFollowerTestsDetail;
    YFollowerSettings s = Settings(1000);
    s.Attack = 0.01;
    s.AttackMode = YFollowerSettings::kCustom;
    YLevelFollower f;
    YEnvelope& curve = f.GetAttackShapeCurve();
    curve.RemoveAllPoints();
    curve.AddPoint(0, 0);
    curve.AddPoint(1, 2);
    curve.BumpChangeCounter();
    f.SetupCoefficients(s);
    YLevelDetector d;
    d.Configure(f);
    float block[2] = {0.25f, 0.25f}; // level 0.5, squared
    d.Process(f, block, 2);
    const double c = std::exp(-1 / 10.0);
    // The first distance, 0.5, gives y = 1 and out = 0.5 * 0.09516 = 0.04758; the second, 0.45242,
    // gives y = 0.90484 and out = 0.08283.
    double out = 0;
    for (int32_t i = 0; i < 2; ++i) {
        const double distance = 0.5 - out;
        const double y = 2 * distance;
        out += std::min((y * y + 1e-10) * (1 - c), 1.0) * distance;
        EXPECT_NEAR(block[i], out, 1e-7) << i;
    }
    // Back to the line y = 1: the custom attack is "Fast" again.
    f.ResetShapes();
    EXPECT_EQ(f.GetAttackShapeCurve().GetMaxY(), 4);
    f.SetupCoefficients(s);
    // Clears the envelope left by the first run, since the expected value below starts from 0.
    d.Reset();
    d.Configure(f);
    float again[1] = {0.25f};
    d.Process(f, again, 1);
    EXPECT_NEAR(again[0], 0.5 * (1 - c), 1e-7);
}
