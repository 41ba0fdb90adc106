/*
 * Checks the transient detector alone, then the follower detector's chain of filter, channel
 * energy and level follower. Most tests feed constants, whose settled result is known exactly, and
 * run long enough to flush the windows before comparing. The fixture gives each of its tests a
 * freshly configured two-channel detector at 48 kHz. Tests with bad input go on to check that
 * ordinary input works again afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "plugin/modulators/YFollowerDetector.h"

namespace YFollowerDetectorTestsDetail {

constexpr double kRate = 48000;

// Runs n samples of a constant through the transient detector in blocks of 64.
std::vector<float> RunTransients(YTransientDetector& detector, float value, int32_t n, bool attackOnly) {
    std::vector<float> in(static_cast<size_t>(n), value);
    std::vector<float> out(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; i += 64) {
        // The last block may be short: 2000 samples make 31 full blocks and one of 16.
        const int32_t m = std::min(64, n - i);
        if (attackOnly)
            detector.ProcessAttack(in.data() + i, out.data() + i, m, false);
        else
            detector.Process(in.data() + i, out.data() + i, m, false);
    }
    return out;
}

float Largest(const std::vector<float>& v) {
    float m = 0;
    for (float x : v) m = std::max(m, x);
    return m;
}

TEST(YTransientDetectorTests, SetUpSizesTheWindowsForTheRate) {
    YTransientDetector detector;
    detector.Setup(44100);
    // The sensitivity is scaled to be 1 at 44100 Hz, and 0.05 s at that rate gives the 2205
    // samples expected below.
    EXPECT_DOUBLE_EQ(detector.GetSensitivity(), 1.0);
    EXPECT_NEAR(detector.GetCeiling(), 0.0039149, 1e-6);
    EXPECT_EQ(detector.GetInputWindowLength(), 2205);
    EXPECT_EQ(detector.GetContourWindowLength(), 2205);
}

TEST(YTransientDetectorTests, ASteadyLevelGivesNothingAndAStepGivesADecayingBurst) {
    for (bool attackOnly : {false, true}) {
        YTransientDetector detector;
        detector.Setup(kRate);
        // At 48 kHz each window holds 2400 samples, so a new level needs 4800 to fill the input
        // window and then the contour. From then on each value replaces an equal one, the ratio is
        // 1 and the output exactly 0.
        RunTransients(detector, 0.01f, 12000, attackOnly);
        EXPECT_EQ(Largest(RunTransients(detector, 0.01f, 4800, attackOnly)), 0.0f) << attackOnly;
        const std::vector<float> burst = RunTransients(detector, 0.1f, 4800, attackOnly);
        // After 100 samples the input window is still filling with the louder level, so the
        // contour is rising.
        EXPECT_GT(burst[100], 0.0f) << attackOnly;
        EXPECT_EQ(Largest(RunTransients(detector, 0.1f, 4800, attackOnly)), 0.0f) << attackOnly;
        // A step down is a transient only for the two-way detector.
        const float fall = Largest(RunTransients(detector, 0.01f, 4800, attackOnly));
        if (attackOnly)
            EXPECT_EQ(fall, 0.0f);
        else
            EXPECT_GT(fall, 0.0f);
    }
}

TEST(YTransientDetectorTests, OutputStaysInRangeForBadInputAndRecovers) {
    YTransientDetector detector;
    detector.Setup(kRate);
    for (float bad : {NAN, INFINITY, -INFINITY, 1e30f}) {
        // Comparisons with NaN are false, so this also fails for a NaN output.
        for (float x : RunTransients(detector, bad, 2000, false)) ASSERT_TRUE(x >= 0 && x <= 1) << bad;
    }
    RunTransients(detector, 0.01f, 24000, false);
    EXPECT_EQ(Largest(RunTransients(detector, 0.01f, 4800, false)), 0.0f);
}

struct DetectorFixture : ::testing::Test {
    DetectorFixture() {
        detector.Setup(kRate, 2, nullptr);
        YFollowerSettings settings;
        settings.SampleRate = kRate;
        settings.Attack = 0.001;
        settings.Release = 0.01;
        detector.Configure(settings, 0, 2);
    }

    // Feeds blocks of 64 of a constant on both channels; returns the last level.
    float Run(float value, int32_t blocks) {
        std::vector<float> left(64, value), right(64, value);
        const float* channels[] = {left.data(), right.data()};
        float last = 0;
        for (int32_t b = 0; b < blocks; ++b) {
            int32_t c = 2;
            // FilterInputs may lower c and return other buffers, so ChannelEnergy has to take both
            // from it; c therefore starts at 2 again for each block.
            const float* const* inputs = detector.FilterInputs(channels, 64, c);
            detector.ChannelEnergy(inputs, 64, c, false, 0);
            last = detector.Follow(64, false)[63];
        }
        return last;
    }

    YFollowerDetector detector;
};

TEST_F(DetectorFixture, TheLevelLeavesTheFollowerAsAnAmplitude) {
    const float a = float(std::pow(10.0, -35.0 / 20.0));
    // 200 blocks are 12800 samples, about 267 ms, which leaves the level time to settle. Equal
    // channels must give the amplitude of one, not the sum of both.
    EXPECT_NEAR(Run(a, 200), a, a * 1e-3);
    EXPECT_NEAR(Run(0.5f, 200), 0.5f, 5e-4);
}

TEST_F(DetectorFixture, BadInputKeepsTheLevelFiniteAndTheChainRecovers) {
    // The band-pass is active, so the filter states see every sample.
    detector.SetBandPass(100, 5000, 0.7);
    // Without an active filter the rest of the test would pass without exercising the filter
    // states.
    ASSERT_TRUE(detector.IsActive());
    for (float bad : {NAN, INFINITY, -INFINITY, 1e30f}) {
        const float level = Run(bad, 20);
        EXPECT_TRUE(std::isfinite(level)) << bad;
    }
    // A sine in the pass band gives its RMS again after the bad blocks.
    std::vector<float> left(64), right(64);
    const float* channels[] = {left.data(), right.data()};
    float last = 0;
    for (int32_t b = 0; b < 400; ++b) {
        for (int32_t i = 0; i < 64; ++i)
            left[size_t(i)] = right[size_t(i)] =
                0.5f * float(std::sin(2 * M_PI * 1000 * (b * 64 + i) / kRate));
        int32_t c = 2;
        const float* const* inputs = detector.FilterInputs(channels, 64, c);
        detector.ChannelEnergy(inputs, 64, c, false, 0);
        last = detector.Follow(64, false)[63];
    }
    // A sine of amplitude 0.5 has an RMS of about 0.354; the wide bounds leave room for ripple and
    // the filter's gain.
    EXPECT_GT(last, 0.2f);
    EXPECT_LT(last, 0.6f);
}

TEST_F(DetectorFixture, MaximizeCountsSamplesWhosePowerReachesTheThreshold) {
    const float left[] = {0.1f, 0.12f, 0.2f, 0.0f};
    const float right[] = {0.1f, 0.1f, 0.0f, 0.158f};
    const float* channels[] = {left, right};
    // The powers of both channels are added before the comparison. Only the third sample, 0.2
    // squared = 0.04, reaches 0.025; the last one, 0.158 squared, just misses it.
    const float* b = detector.ChannelEnergy(channels, 4, 2, true, 0.025);
    // 0.02, 0.0244, 0.04, 0.024964
    const float expected[] = {0.0f, 0.0f, 0.5f, 0.0f};
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(b[i], expected[i]) << i;
    b = detector.ChannelEnergy(channels, 4, 2, false, 0);
    // Without the threshold the result is the mean power over the channels: 0.04 / 2.
    EXPECT_FLOAT_EQ(b[2], 0.02f);
}

TEST_F(DetectorFixture, ChannelRecordsGrowByPowersOfTwo) {
    struct Case {
        int32_t channels, capacity;
        bool inlineRecords;
    };
    // Up to two records live inside the unit; going back to two leaves the heap.
    for (const Case& c : {Case{1, 2, true}, Case{3, 4, false}, Case{5, 8, false}, Case{8, 8, false},
                          Case{6, 8, false}, Case{3, 4, false}, Case{2, 2, true}}) {
        detector.SetChannelCount(c.channels);
        EXPECT_EQ(detector.GetChannelCount(), c.channels);
        EXPECT_EQ(detector.GetChannelCapacity(), c.capacity) << c.channels;
        EXPECT_EQ(detector.ChannelRecordsInline(), c.inlineRecords) << c.channels;
    }
    detector.SetChannelCount(0);
    EXPECT_EQ(detector.GetChannelCapacity(), 0);
    // Channels beyond the records are never read while the filter runs.
    detector.SetChannelCount(1);
    detector.SetBandPass(100, 5000, 0.7);
    const float one[] = {1, 1};
    // The null second channel would crash the test if it were read. The count passed in as 2 must
    // come back as 1.
    const float* channels[] = {one, nullptr};
    int32_t c = 2;
    const float* const* filtered = detector.FilterInputs(channels, 2, c);
    EXPECT_EQ(c, 1);
    // Filtered samples go to another buffer, leaving the caller's input alone.
    EXPECT_NE(filtered[0], one);
}

TEST_F(DetectorFixture, InPlaceReconfigurationRefusesWhatWouldResizeARing) {
    YFollowerSettings settings = detector.GetSettings();
    settings.Attack = 0.02;
    // Until its reserve is made the delay keeps the length the set-up gave.
    EXPECT_FALSE(detector.ConfigureInPlace(settings, 100));
    // A refused call must leave the old settings in place, not a half-applied mix.
    EXPECT_EQ(detector.GetSettings().Attack, 0.001);
    detector.ReserveDelay();
    EXPECT_TRUE(detector.ConfigureInPlace(settings, 100));
    EXPECT_EQ(detector.GetSettings().Attack, 0.02);
    EXPECT_EQ(detector.GetDelay().GetRequestedLength(), 100);

    YFollowerSettings longer = settings;
    longer.RMSLength = 0.05;
    // A new RMS length needs a ring of another size, which the in-place path refuses even with the
    // delay reserved.
    EXPECT_FALSE(detector.ConfigureInPlace(longer, 100));
    EXPECT_EQ(detector.GetSettings().RMSLength, settings.RMSLength);
    // The reserve holds one second of delay at the set-up's rate.
    EXPECT_TRUE(detector.ConfigureInPlace(settings, int32_t(kRate)));
    // One second at 48 kHz is 48000 samples, so one sample more no longer fits.
    EXPECT_FALSE(detector.ConfigureInPlace(settings, int32_t(kRate) + 1));
    // The full Configure may resize, after which the same longer settings pass in place.
    detector.Configure(longer, 100, 2);
    EXPECT_TRUE(detector.ConfigureInPlace(longer, 200));
}

TEST(YFollowerDetectorTests, PitchBlendIsAGeometricMix) {
    struct Case {
        float level;
        double h, p, result;
    };
    // The result is level^(1 - p) * h^p: for 0.01, 0.25 and p = 0.5 that is sqrt(0.0025) = 0.05,
    // and p = 1 gives h alone. Zero and NaN levels both act as 0.0001, so with h = 1 the result is
    // 0.01.
    for (const Case& c : {Case{0.01f, 0.25, 0.5, 0.05}, Case{0.01f, 0.25, 1.0, 0.25},
                          Case{0.0f, 1.0, 0.5, 0.01}, Case{NAN, 1.0, 0.5, 0.01}}) {
        float b[3] = {c.level, c.level, c.level};
        YFollowerDetector::BlendPitch(b, 3, c.h, c.p);
        EXPECT_NEAR(b[2], c.result, 1e-6) << c.level << " " << c.p;
    }
}

} // namespace YFollowerDetectorTestsDetail
