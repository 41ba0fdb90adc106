#include "dsp/YLevelDetector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "dsp/YLevelFollower.h"

namespace YLevelDetectorTestsDetail {

constexpr double kRate = 1000;

YFollowerSettings Settings() {
    YFollowerSettings s;
    s.SetDefaults();
    s.SampleRate = kRate;
    return s;
}

// A follower and one configured detector over it.
struct Chain {
    explicit Chain(const YFollowerSettings& s) {
        follower.SetupCoefficients(s);
        for (YLevelDetector& d : detectors) d.Configure(follower);
    }
    // Runs raw samples (squared here) through detector 0.
    std::vector<float> Run(std::vector<float> samples, int32_t detector = 0) {
        for (float& x : samples) x *= x;
        detectors[detector].Process(follower, samples.data(), int32_t(samples.size()));
        return samples;
    }
    YLevelFollower follower;
    YLevelDetector detectors[2];
};

} // namespace YLevelDetectorTestsDetail

TEST(YLevelDetectorTests, InstantCoefficientsFollowTheMagnitude) {
    using namespace YLevelDetectorTestsDetail;
    YFollowerSettings s = Settings();
    s.Attack = 0;
    s.Release = 0;
    Chain chain(s);
    const std::vector<float> in = {0.5f, -0.25f, 1, 0, -0.75f, 0.125f};
    const std::vector<float> out = chain.Run(in);
    for (size_t i = 0; i < in.size(); ++i) EXPECT_NEAR(out[i], std::fabs(in[i]), 1e-6f) << i;
}

// The shapes against their closed forms: a step up from 0 to 1 through the
// attack, then down to a low level through the release.
TEST(YLevelDetectorTests, AttackAndReleaseFollowTheirTimeConstants) {
    using namespace YLevelDetectorTestsDetail;
    struct Case {
        int32_t attackMode, releaseMode;
    };
    const double attack = 0.01, release = 0.05; // 10 and 50 samples
    const double ca = std::exp(-1 / (attack * kRate)), cr = std::exp(-1 / (release * kRate));
    const float low = 0.001f;
    const double lowLog = double(std::log(low + 1e-15f));
    for (const Case& c : {Case{YFollowerSettings::kFast, YFollowerSettings::kFast},
                          Case{YFollowerSettings::kFast, YFollowerSettings::kSlow},
                          Case{YFollowerSettings::kSlowest, YFollowerSettings::kSlow}}) {
        YFollowerSettings s = Settings();
        s.Attack = attack;
        s.Release = release;
        s.AttackMode = c.attackMode;
        s.ReleaseMode = c.releaseMode;
        Chain chain(s);
        std::vector<float> in(40, 1.0f);
        in.resize(140, low);
        const std::vector<float> out = chain.Run(in);
        for (int32_t n = 1; n <= 40; n += 13) {
            double expected;
            if (c.attackMode == YFollowerSettings::kFast) {
                expected = 1 - std::pow(ca, n); // linear
            } else {
                // log: ln f moves from ln(1e-15) toward ln(1 + 1e-15) = 0
                expected = std::exp(std::log(1e-15) * std::pow(ca, n));
            }
            EXPECT_NEAR(out[size_t(n - 1)], expected, 2e-5) << c.attackMode << " attack " << n;
        }
        const double top = out[39];
        for (int32_t n = 1; n <= 100; n += 33) {
            double expected;
            if (c.releaseMode == YFollowerSettings::kSlow) {
                expected = (top - low) * std::pow(cr, n) + low; // linear
            } else {
                expected = std::exp((std::log(top + 1e-15) - lowLog) * std::pow(cr, n) + lowLog);
            }
            EXPECT_NEAR(out[size_t(39 + n)], expected, 2e-5 * top) << c.releaseMode << " release " << n;
        }
    }
}

TEST(YLevelDetectorTests, WindowsAndHolds) {
    using namespace YLevelDetectorTestsDetail;
    // True RMS of a constant reaches its magnitude after one window (10 samples).
    YFollowerSettings rms = Settings();
    rms.Attack = rms.Release = 0;
    rms.RMSLength = 0.01;
    std::vector<float> out = Chain(rms).Run(std::vector<float>(30, -0.5f));
    EXPECT_NEAR(out[4], 0.5f * std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(out[9], 0.5f, 1e-6f);
    EXPECT_NEAR(out[29], 0.5f, 1e-6f);

    // A true hold of 10 samples keeps an impulse for 11 samples, then releases.
    YFollowerSettings hold = Settings();
    hold.Attack = 0;
    hold.Release = 0;
    hold.PeakHold = 0.01;
    std::vector<float> impulse(30, 0.0f);
    impulse[0] = 1;
    out = Chain(hold).Run(impulse);
    for (int32_t i = 0; i < 11; ++i) EXPECT_FLOAT_EQ(out[size_t(i)], 1.0f) << i;
    EXPECT_LT(out[11], 1e-6f);

    // A decaying hold (true hold off) falls by exp(-1 / 10) per sample.
    hold.TrueHold = false;
    out = Chain(hold).Run(impulse);
    EXPECT_NEAR(out[10], std::sqrt(std::exp(-1.0)), 1e-6);
}

TEST(YLevelDetectorTests, LinkedChannels) {
    using namespace YLevelDetectorTestsDetail;
    YFollowerSettings s = Settings();
    s.Attack = s.Release = 0;
    const std::vector<float> left = {1, 0.5f, 0, 0.25f}, right = {0, 0.5f, 1, 0.75f};
    struct Case {
        double link;
        float own, other;
    };
    for (const Case& c : {Case{0, 1, 0}, Case{0.5, 0.75f, 0.25f}, Case{1, 0.5f, 0.5f}}) {
        for (bool inPlace : {false, true}) {
            Chain chain(s);
            std::vector<float> a = left, b = right, outA(4), outB(4);
            const float* inputs[2] = {a.data(), b.data()};
            float* outputs[2] = {inPlace ? a.data() : outA.data(), inPlace ? b.data() : outB.data()};
            YLevelDetector::ProcessLinked(chain.follower, inputs, outputs, 4, 2, chain.detectors, c.link);
            for (size_t i = 0; i < 4; ++i) {
                const float l2 = left[i] * left[i], r2 = right[i] * right[i];
                EXPECT_NEAR(outputs[0][i], std::sqrt(c.own * l2 + c.other * r2), 1e-6f) << c.link << " " << i;
                EXPECT_NEAR(outputs[1][i], std::sqrt(c.own * r2 + c.other * l2), 1e-6f) << c.link << " " << i;
            }
            // Fully linked, only detector 0 runs.
            if (c.link == 1) {
                EXPECT_EQ(chain.detectors[1].Output, 0.0);
            }
        }
    }
}

TEST(YLevelDetectorTests, FloorBeatsTheLimit) {
    using namespace YLevelDetectorTestsDetail;
    YFollowerSettings s = Settings();
    s.Attack = s.Release = 0;
    s.LimitLevel = true;
    s.LevelFloor = 0.3;
    const std::vector<float> out = Chain(s).Run({0, 2, 0.1f});
    EXPECT_FLOAT_EQ(out[0], 0.3f);
    EXPECT_FLOAT_EQ(out[1], 2.0f);
    EXPECT_FLOAT_EQ(out[2], 0.3f);
    s.LevelFloor = 0;
    EXPECT_FLOAT_EQ(Chain(s).Run({2})[0], 1.0f);
}

// Custom shapes without a curve read the line y = 1: "Fast" up to the 1e-10 term.
TEST(YLevelDetectorTests, CustomShapesWithoutACurveBehaveLikeFast) {
    using namespace YLevelDetectorTestsDetail;
    std::vector<float> in(60, 0.8f);
    in.resize(200, 0.01f);
    YFollowerSettings fast = Settings();
    fast.Attack = 0.005;
    fast.Release = 0.02;
    fast.ReleaseMode = YFollowerSettings::kSlow; // linear, as the custom release
    YFollowerSettings custom = fast;
    custom.AttackMode = custom.ReleaseMode = YFollowerSettings::kCustom;
    const std::vector<float> a = Chain(fast).Run(in), b = Chain(custom).Run(in);
    for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-6f) << i;
}

// Settled means: no output fell since the last question and is still at
// least 1e-5. A falling tail is not settled, so sleep on silence does not
// cut it; a rising or steady output is.
TEST(YLevelDetectorTests, FollowersSettledSeesAFallingTail) {
    using namespace YLevelDetectorTestsDetail;
    YFollowerSettings s = Settings();
    s.Attack = 0;
    s.Release = 0.05;
    Chain chain(s);
    chain.Run(std::vector<float>(10, 1.0f));
    EXPECT_TRUE(YLevelDetector::FollowersSettled(2, chain.detectors));
    chain.Run(std::vector<float>(10, 0.0f));
    EXPECT_FALSE(YLevelDetector::FollowersSettled(2, chain.detectors));
    // Held steady: settled.
    EXPECT_TRUE(YLevelDetector::FollowersSettled(2, chain.detectors));
    chain.Run(std::vector<float>(5000, 0.0f));
    EXPECT_TRUE(YLevelDetector::FollowersSettled(2, chain.detectors));
    EXPECT_TRUE(YLevelDetector::FollowersSettled(0, chain.detectors));
    // A reset forgets a fall that no question saw.
    chain.Run(std::vector<float>(10, 1.0f));
    chain.Run(std::vector<float>(10, 0.0f));
    chain.detectors[0].Reset();
    chain.detectors[1].Reset();
    EXPECT_TRUE(YLevelDetector::FollowersSettled(2, chain.detectors));
}

// The fall is tracked as it happens: a rise between two questions must not
// hide the release after it, whether the release ends above the level of
// the last question or below it.
TEST(YLevelDetectorTests, FollowersSettledSeesAReleaseAfterARise) {
    using namespace YLevelDetectorTestsDetail;
    YFollowerSettings s = Settings();
    s.Attack = 0;
    s.Release = 5;
    struct Case {
        float asked, peak;
        int32_t releaseSamples;
    };
    for (const Case& c : {Case{0.0f, 1.0f, 10}, Case{0.3f, 0.8f, 10}, Case{0.3f, 0.8f, 300}}) {
        Chain chain(s);
        chain.Run(std::vector<float>(2000, c.asked));
        EXPECT_TRUE(YLevelDetector::FollowersSettled(2, chain.detectors)) << c.asked;
        chain.Run(std::vector<float>(10, c.peak));
        chain.Run(std::vector<float>(size_t(c.releaseSamples), 0.0f));
        EXPECT_FALSE(YLevelDetector::FollowersSettled(2, chain.detectors))
            << c.asked << " " << c.releaseSamples;
    }
}

// A fresh detector releases as one that has followed silence for a while,
// with every release-time function, from its first sample on: a plug-in
// that sleeps through silence from its set-up wakes with the release that
// processed silence would have left.
TEST(YLevelDetectorTests, AFreshDetectorReleasesAsOneThatFollowedSilence) {
    using namespace YLevelDetectorTestsDetail;
    std::vector<float> hit(40);
    for (size_t i = 0; i < hit.size(); ++i)
        hit[i] = float(0.9 * std::exp(-double(i) / 8) * std::cos(double(i)));
    for (int32_t mode = 1; mode < YFollowerSettings::kReleaseTimeModeCount; ++mode) {
        YFollowerSettings s = Settings();
        s.Attack = 0.001;
        s.Release = 0.2;
        s.ReleaseMin = 0.02;
        s.Threshold = 0.3;
        s.AutoReleaseSpeed = 0.5;
        s.ReleaseTimeMode = mode;
        Chain chain(s);
        const std::vector<float> fresh = chain.Run(hit, 0);
        // A whole number of release-time periods, so that both recompute
        // their release time on the same samples of the hit.
        chain.Run(std::vector<float>(96, 0.0f), 1);
        const std::vector<float> afterSilence = chain.Run(hit, 1);
        for (size_t i = 0; i < hit.size(); ++i)
            ASSERT_NEAR(fresh[i], afterSilence[i], 1e-7) << mode << " at " << i;
    }
}

// NaN, infinities, huge values and denormals give finite, bounded output,
// and silence afterwards brings the level down within a few release times,
// for every detection path.
TEST(YLevelDetectorTests, NonFiniteInputGivesFiniteOutputAndRecovers) {
    using namespace YLevelDetectorTestsDetail;
    const float inf = std::numeric_limits<float>::infinity();
    struct Path {
        double rms, hold;
        bool trueRMS, trueHold;
        int32_t attackMode, releaseMode;
        int32_t releaseTimeMode;
    };
    for (const Path& p : {Path{0, 0, true, true, 3, 3, 0}, Path{0.01, 0, true, true, 0, 0, 1},
                          Path{0.01, 0, false, true, 1, 1, 2}, Path{0, 0.01, true, true, 2, 2, 3},
                          Path{0, 0.01, true, false, 4, 4, 4}, Path{0.01, 0.01, true, false, 5, 5, 5},
                          Path{0.01, 0.01, false, false, 6, 6, 0}, Path{0.01, 0.01, false, true, 7, 7, 1}}) {
        for (float bad : {std::nanf(""), inf, -inf, 1e30f, 1e-42f}) {
            YFollowerSettings s = Settings();
            s.Release = 0.01;
            s.RMSLength = p.rms;
            s.PeakHold = p.hold;
            s.TrueRMS = p.trueRMS;
            s.TrueHold = p.trueHold;
            s.AttackMode = p.attackMode;
            s.ReleaseMode = p.releaseMode;
            s.ReleaseTimeMode = p.releaseTimeMode;
            Chain chain(s);
            std::vector<float> burst(64, 0.5f);
            for (size_t i = 3; i < burst.size(); i += 5) burst[i] = bad;
            for (float v : chain.Run(burst)) {
                ASSERT_TRUE(std::isfinite(v)) << p.attackMode << " " << bad;
                ASSERT_LE(v, 1e5f) << p.attackMode << " " << bad;
            }
            // 50 release times of silence.
            const std::vector<float> tail = chain.Run(std::vector<float>(500, 0.0f));
            EXPECT_LT(tail.back(), 1e-3f) << p.attackMode << " " << bad;
            EXPECT_TRUE(std::isfinite(chain.detectors[0].Value));
        }
    }
}

TEST(YLevelDetectorTests, LongBlocksMatchShortOnes) {
    using namespace YLevelDetectorTestsDetail;
    YFollowerSettings s = Settings();
    s.RMSLength = 0.003;
    s.AttackMode = YFollowerSettings::kMedium;
    std::vector<float> in(5000);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = float(std::sin(double(i) * 0.01) * (i % 700 < 300 ? 1 : 0.1));
    Chain whole(s), chunked(s);
    const std::vector<float> a = whole.Run(in);
    std::vector<float> b;
    for (size_t at = 0; at < in.size(); at += 100) {
        std::vector<float> chunk = chunked.Run(
            std::vector<float>(in.begin() + std::ptrdiff_t(at), in.begin() + std::ptrdiff_t(at + 100)));
        b.insert(b.end(), chunk.begin(), chunk.end());
    }
    for (size_t i = 0; i < a.size(); ++i) ASSERT_NEAR(a[i], b[i], 1e-6f) << i;
    EXPECT_FLOAT_EQ(float(whole.detectors[0].BlockMaximum), *std::max_element(a.begin(), a.end()));
}

// The block loop (vector logarithms before it, log-domain runs exponentiated
// after it, release-time updates every 16th sample) against the follower's
// own step functions applied one sample at a time, for every shape pair,
// with and without a floor or a limit and with a release time that moves;
// 3000 samples cross the chunk boundaries.
TEST(YLevelDetectorTests, BlockLoopMatchesSingleSteps) {
    using namespace YLevelDetectorTestsDetail;
    std::vector<float> in(3000);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = float((0.05 + 0.9 * std::fabs(std::sin(double(i) * 0.004))) * std::sin(double(i) * 0.09));
    for (int32_t attackMode = 0; attackMode < YFollowerSettings::kShapeCount; ++attackMode)
        for (int32_t releaseMode = 0; releaseMode < YFollowerSettings::kShapeCount; ++releaseMode)
            for (int32_t variant = 0; variant < 3; ++variant) {
                YFollowerSettings s = Settings();
                s.Attack = 0.003;
                s.Release = 0.02;
                s.AttackMode = attackMode;
                s.ReleaseMode = releaseMode;
                s.LevelFloor = variant == 1 ? 0.2 : 0.0;
                s.LimitLevel = variant == 2;
                s.ReleaseTimeMode = variant == 2 ? YFollowerSettings::kLinear1 : YFollowerSettings::kManual;
                s.Threshold = 0.3;
                Chain chain(s);
                const std::vector<float> out = chain.Run(in);

                const YLevelFollower& f = chain.follower;
                YLevelDetector& d = chain.detectors[1];
                const bool anyLog = f.AttackShapeIsLog || f.ReleaseShapeIsLog;
                double value = 0, Lf = std::log(1e-15), rc = d.ReleaseCoefficient;
                bool stale = false;
                for (size_t i = 0; i < in.size(); ++i) {
                    const float x = std::sqrt(in[i] * in[i]);
                    const bool attack = value < x;
                    const bool logStep = attack ? f.AttackShapeIsLog : f.ReleaseShapeIsLog;
                    double L = 0;
                    if (logStep) {
                        L = double(std::log(x + 1e-15f));
                        if (stale) Lf = std::log(value + 1e-15);
                        stale = false;
                    }
                    double next = attack ? f.AttackShapeFunction(d, value, x, d.AttackCoefficient, L, Lf)
                                         : f.ReleaseShapeFunction(d, value, x, rc, L, Lf);
                    if (s.LevelFloor > 1e-5)
                        next = std::max(next, s.LevelFloor);
                    else if (s.LimitLevel)
                        next = std::min(next, 1.0);
                    if (!logStep && anyLog) stale = true;
                    rc = f.ReleaseTimeFunction(f.ReleaseTime, d, rc, next);
                    value = next;
                    ASSERT_NEAR(out[i], next, 1e-5 * std::max(next, 1e-3))
                        << attackMode << " " << releaseMode << " " << variant << " at " << i;
                }
            }
}
