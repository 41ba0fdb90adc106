/*
 * Checks how a band turns its detector level into a gain in dB. InstantBand joins band, detector
 * and follower with all times at zero, so the level follows the input at once and the expected
 * gains can be worked out by hand. ComputeBandGain reads squared amplitudes from a block and
 * overwrites it with gains, reporting level and extreme on the side.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "dsp/YFollowerSettings.h"
#include "dsp/YLevelFollower.h"
#include "modules/dynamics/EqBandGain.h"
#include "modules/dynamics/EqBandState.h"
#include "modules/dynamics/EqDetectorState.h"

namespace {

// A band whose detector follows its input instantly (peak, no times), so the
// gain maths shows plainly.
struct InstantBand {
    InstantBand() {
        YFollowerSettings settings;
        settings.SetDefaults();
        settings.SampleRate = 48000;
        settings.Attack = 0;
        settings.Release = 0;
        settings.RMSLength = 0;
        settings.PeakHold = 0;
        // The follower must have its coefficients before the detector is configured from it.
        follower.SetupCoefficients(settings);
        detector.detector.Configure(follower);
        detector.delay.Reserve(64);
        band.detectorDepth = -12.0;
        band.depthLimit = -12.0;
    }
    // Runs a block of constant amplitude a; returns the last gain.
    float Run(float a, int32_t n = 256) {
        // The detector takes power, hence a * a. The call replaces the block with gains, so back()
        // is the last gain; n must be at least 1.
        block.assign(size_t(n), a * a);
        ComputeBandGain(band, detector, follower, block.data(), n, true, level, extreme);
        return block.back();
    }
    EqBandState band;
    EqDetectorState detector;
    YLevelFollower follower;
    std::vector<float> block;
    float level = -1, extreme = -1;
};

} // namespace

TEST(EqBandGainTests, ShapesMapTheLevelThroughTheThreshold) {
    struct Case {
        int32_t shape;
        float threshold;
        float amplitude;
        float gain;
    };
    const float log40 = std::log(0.01f);
    // Shape 0 scales depth by level minus threshold: (0.75 - 0.25) * -12 = -6. Shape 1 takes the
    // root first: (0.9 - 0.5) * -12 = -4.8. Shape 2 works in natural logs: 0.1 lies half way from
    // 0.01 to 1, giving -6.
    for (const Case& c :
         {Case{0, 0.25f, 0.2f, 0.0f}, Case{0, 0.25f, 0.75f, -6.0f}, Case{0, 1e-6f, 0.5f, -6.0f},
          Case{2, log40, 0.1f, -6.0f}, Case{2, log40, 1.0f, -12.0f}, Case{2, log40, 0.0f, 0.0f},
          Case{1, 0.5f, 0.81f, -4.8f}}) {
        InstantBand b;
        b.band.detectorShape = c.shape;
        b.band.threshold = c.threshold;
        b.band.detectorDepth = -12.0;
        b.band.depthLimit = -24.0;
        EXPECT_NEAR(b.Run(c.amplitude), c.gain, 0.02) << c.shape << " " << c.amplitude;
    }
}

TEST(EqBandGainTests, DepthBoundsTheGainAndReportsTheExtreme) {
    InstantBand b;
    b.band.detectorDepth = -24.0;
    b.band.depthLimit = -12.0;
    EXPECT_FLOAT_EQ(b.Run(0.9f), -12.0f);
    EXPECT_FLOAT_EQ(b.extreme, -12.0f);

    InstantBand none;
    none.band.detectorDepth = 0.0;
    none.band.depthLimit = 0.0;
    EXPECT_EQ(none.Run(0.9f), 0.0f);
    EXPECT_EQ(none.extreme, 0.0f);

    // Hostile detector input still gives a bounded gain.
    InstantBand hostile;
    // One instance takes all inputs in turn, so whatever not-a-number leaves behind meets the
    // later values.
    for (float a : {NAN, INFINITY, 1e30f, 1e-20f}) {
        const float g = hostile.Run(a, 16);
        EXPECT_TRUE(std::isfinite(g) && g <= 0.0f && g >= -12.0f) << a;
        EXPECT_TRUE(std::isfinite(hostile.extreme)) << a;
    }
}

TEST(EqBandGainTests, LevelIsReportedOnlyWhenAsked) {
    InstantBand b;
    std::vector<float> block(32, 0.25f);
    float level = -7.0f, extreme = 1.0f;
    ComputeBandGain(b.band, b.detector, b.follower, block.data(), 32, false, level, extreme);
    EXPECT_EQ(level, -7.0f);
    // An empty block still resets the extreme to 0.
    ComputeBandGain(b.band, b.detector, b.follower, block.data(), 0, true, level, extreme);
    EXPECT_EQ(extreme, 0.0f);
    b.Run(0.5f);
    // The level comes back as amplitude 0.5, not as the power 0.25.
    EXPECT_NEAR(b.level, 0.5f, 1e-4);
}

TEST(EqBandGainTests, ChangedDetectorDelayStartsFromSilence) {
    InstantBand b;
    b.band.detectorDepth = 1.0;
    b.band.depthLimit = 10.0;
    b.band.detectorDelay = 10;
    b.Run(1.0f, 64);
    b.band.detectorDelay = 20;
    // The first run filled the delay with ones; they must not reappear in the 20 samples after the
    // change.
    b.Run(1.0f, 64);
    // Silence reads as the detector floor.
    for (int32_t i = 0; i < 20; ++i) EXPECT_LT(b.block[size_t(i)], 1e-6f) << i;
    EXPECT_NEAR(b.block[20], 1.0f, 1e-5);
}
