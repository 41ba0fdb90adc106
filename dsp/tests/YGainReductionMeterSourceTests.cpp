/*
 * Feeds blocks of constant gain to a reduction meter and checks its overall, per-channel, maximum
 * and held readings, then its mapping to display positions. Setup comes before feeding, and both
 * channels get the same block.
 */
#include "dsp/YGainReductionMeterSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace YGainReductionMeterSourceTestsDetail {

void Feed(YGainReductionMeterSource& source, float gain, int32_t n) {
    std::vector<float> block(static_cast<size_t>(n), gain);
    source.FeedChannel(0, block.data(), n);
    source.FeedChannel(1, block.data(), n);
}

} // namespace YGainReductionMeterSourceTestsDetail

TEST(YGainReductionMeterSourceTests, OverallValueJumpsWhileChannelsRelease) {
    using namespace YGainReductionMeterSourceTestsDetail;
    YGainReductionMeterSource source;
    source.Setup(2, 100);
    Feed(source, 0.5f, 32);
    EXPECT_FLOAT_EQ(float(source.GetCurrent()), 0.5f);
    EXPECT_FLOAT_EQ(float(source.GetChannelCurrent(1)), 0.5f);
    Feed(source, 1.0f, 4);
    EXPECT_FLOAT_EQ(float(source.GetCurrent()), 1.0f);
    // Squared attenuation: max(1, r^n x 4).
    const double r = std::exp(-10.0 / 100);
    // A gain of 0.5 is a squared attenuation of 4. Four samples later it is 4 * exp(-0.4), about
    // 2.68, which reads as a gain of about 0.611.
    EXPECT_NEAR(source.GetChannelCurrent(1), 1 / std::sqrt(std::pow(r, 4) * 4), 1e-9);
    // With 32 samples released the product is about 0.16, so the lower bound of 1 holds and the
    // gain is exactly 1.
    Feed(source, 1.0f, 28);
    EXPECT_EQ(source.GetChannelCurrent(1), 1.0);
    // Maximum means the strongest reduction, hence the lowest gain, and unity blocks do not raise
    // it.
    EXPECT_FLOAT_EQ(float(source.GetMaximum()), 0.5f);
    EXPECT_FLOAT_EQ(float(source.GetHeld()), 0.5f);
}

TEST(YGainReductionMeterSourceTests, GainsAreHeldToTheirRange) {
    using namespace YGainReductionMeterSourceTestsDetail;
    // Small gains stop at 1e-5 overall but at 0.01 for channels, so 0.001 reads differently in the
    // two. NaN counts as no reduction.
    struct Case {
        float gain;
        double current, channelCurrent, maximum;
    };
    // The overall value takes the block's gain as it is; channels count
    // gains above 0.99999 as 1.
    for (const Case& c :
         {Case{0.999995f, 0.999995, 1, 0.999995}, Case{1.5f, 1, 1, 1}, Case{1e-7f, 1e-5, 0.01, 1e-5},
          Case{0.001f, 0.001, 0.01, 0.001}, Case{std::nanf(""), 1, 1, 1}}) {
        YGainReductionMeterSource source;
        source.Setup(2, 100);
        Feed(source, c.gain, 16);
        EXPECT_NEAR(source.GetCurrent(), c.current, 1e-7) << c.gain;
        EXPECT_NEAR(source.GetChannelCurrent(0), c.channelCurrent, 1e-9) << c.gain;
        EXPECT_NEAR(source.GetMaximum(), c.maximum, 1e-7) << c.gain;
    }
}

TEST(YGainReductionMeterSourceTests, PositionsAreDecibelsOfReduction) {
    YMeterHost host;
    host.rangeDb = 40;
    YGainReductionMeterSource source;
    // The source gets a pointer, so the host is declared first and outlives it.
    source.SetHost(&host);
    EXPECT_DOUBLE_EQ(source.ToGraphPosition(1), 1);
    // A gain of 0.1 is 20 dB of reduction, half of the 40 dB range, which adds 0.5 to the resting
    // position of 1.
    EXPECT_DOUBLE_EQ(source.ToGraphPosition(0.1), 1.5);
    EXPECT_DOUBLE_EQ(source.ToBarPosition(0.1), 0);
    // A gain of 0 has no finite decibel value, so the position has to stop at a finite end.
    EXPECT_DOUBLE_EQ(source.ToBarPosition(0), -19);
    EXPECT_EQ(source.GetChannelCurrent(5), 1.0); // no such channel: the default
}
