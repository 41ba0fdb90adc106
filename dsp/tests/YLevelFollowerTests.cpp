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
            std::vector<float> block(20000, level * level);
            d.Process(f, block.data(), int32_t(block.size()));
            EXPECT_DOUBLE_EQ(d.AutoReleaseTime, level > 0.3f ? 200.0 : 1.0) << mode << " " << level;
        }
    }
}
