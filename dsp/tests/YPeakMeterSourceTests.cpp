#include "dsp/YPeakMeterSource.h"

#include <gtest/gtest.h>

#include <vector>

namespace YPeakMeterSourceTestsDetail {

std::vector<float> Ramp(int32_t from, int32_t n) {
    std::vector<float> v(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) v[size_t(i)] = float(from + i) / 1000.0f;
    return v;
}

} // namespace YPeakMeterSourceTestsDetail

// One history point per 64 samples whatever the block size: the remainder
// of a block is carried into the next.
TEST(YPeakMeterSourceTests, HistoryPointsFollowThePeriodAcrossBlocks) {
    using namespace YPeakMeterSourceTestsDetail;
    for (int32_t block : {100, 64, 7, 300}) {
        YMeterHost host;
        host.samplesPerHistoryPoint = 64;
        YPeakMeterSource source;
        source.SetHost(&host);
        source.Setup(2, 100);
        source.SetHistoryLength(16);
        int32_t fed = 0;
        while (fed + block <= 900) {
            std::vector<float> left = Ramp(fed, block), right(static_cast<size_t>(block), 0.0f);
            source.FeedChannel(0, left.data(), block);
            source.FeedChannel(1, right.data(), block);
            fed += block;
        }
        std::vector<float> history(16);
        int32_t position = -1;
        ASSERT_EQ(source.CopyHistory(history.data(), 16, &position), 16);
        const int32_t points = fed / 64;
        EXPECT_EQ(position, points % 16) << block;
        for (int32_t p = 0; p < points; ++p)
            EXPECT_FLOAT_EQ(history[size_t(p)], float(64 * p + 63) / 1000.0f) << block << " " << p;
    }
}

TEST(YPeakMeterSourceTests, MissingChannelsReadTheDefaultAndHoldsRenew) {
    YPeakMeterSource source;
    source.SetDefaultValue(0.25f);
    source.Setup(2, 10); // hold of 20 samples
    const float loud[4] = {0.5f, -0.9f, 0.1f, 0};
    source.FeedChannel(0, nullptr, 4);
    source.FeedChannel(1, loud, 4);
    EXPECT_FLOAT_EQ(float(source.GetChannelCurrent(1)), 0.9f);
    EXPECT_FLOAT_EQ(float(source.GetCurrent()), 0.9f);
    const float* blocks[2] = {nullptr, loud};
    source.Process(blocks, 4, 2);
    EXPECT_FLOAT_EQ(float(source.GetChannelCurrent(0)), 0.25f);
    EXPECT_FLOAT_EQ(float(source.GetHeld()), 0.9f);

    // A quieter block keeps the held peak until the hold length has passed.
    const float quiet[4] = {0.1f, 0.1f, 0.1f, 0.1f};
    std::vector<const float*> both = {quiet, quiet};
    for (int32_t i = 0; i < 3; ++i) source.Process(both.data(), 4, 2); // 16 samples since the peak
    EXPECT_FLOAT_EQ(float(source.GetChannelHeld(1)), 0.9f);
    source.Process(both.data(), 4, 2);
    EXPECT_FLOAT_EQ(float(source.GetChannelHeld(1)), 0.1f);
    EXPECT_FLOAT_EQ(float(source.GetChannelMaximum(1)), 0.9f);
    EXPECT_FLOAT_EQ(float(source.GetMaximum()), 0.9f);
    source.Reset();
    EXPECT_FLOAT_EQ(float(source.GetMaximum()), 0.25f);
    EXPECT_EQ(source.GetChannelHeld(1), 0.0);
}

TEST(YPeakMeterSourceTests, HistoryLengthAndPosition) {
    struct Case {
        bool staticGraph;
        int32_t newLength;
        std::vector<float> expected;
        int32_t position;
    };
    // The ring holds 1..8 written in order with the position at 3 (oldest is 4).
    const std::vector<float> ring = {6, 7, 8, 1, 2, 3, 4, 5};
    for (const Case& c :
         {Case{false, 4, {5, 6, 7, 8}, 0}, Case{false, 10, {-1, -1, 1, 2, 3, 4, 5, 6, 7, 8}, 0},
          Case{true, 4, {6, 7, 8, 1}, 3}, Case{true, 10, {6, 7, 8, 1, 2, 3, 4, 5, -1, -1}, 3}}) {
        YMeterHost host;
        host.staticGraph = c.staticGraph;
        host.samplesPerHistoryPoint = 1;
        YPeakMeterSource source;
        source.SetHost(&host);
        source.SetDefaultValue(-1);
        source.Setup(1, 0);
        source.SetHistoryLength(8);
        // Writes 1..8 from position 0, then 6, 7, 8 again: the oldest is 4.
        for (float v : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f}) source.FeedChannel(0, &v, 1);
        source.SetHistoryPosition(3); // the slot at 0 (the next write) moves to index 3
        std::vector<float> rotated(8);
        int32_t position = 0;
        source.CopyHistory(rotated.data(), 8, &position);
        ASSERT_EQ(rotated, ring);
        source.SetHistoryLength(c.newLength);
        std::vector<float> out(static_cast<size_t>(c.newLength));
        source.CopyHistory(out.data(), c.newLength, &position);
        EXPECT_EQ(out, c.expected) << c.staticGraph << " " << c.newLength;
        EXPECT_EQ(c.staticGraph ? host.staticPosition : position, c.position) << c.staticGraph;
    }
}

// A unit whose owner hands it whole blocks keeps no copies for FeedChannel,
// which then leaves it alone; Process still measures.
TEST(YPeakMeterSourceTests, AUnitWithoutChannelFeedMeasuresOnlyWholeBlocks) {
    YPeakMeterSource source;
    source.SetMaximumBlock(0);
    source.Setup(2, 10);
    const float loud[4] = {0.5f, -0.9f, 0.1f, 0};
    source.FeedChannel(0, loud, 4);
    source.FeedChannel(1, loud, 4);
    EXPECT_EQ(source.GetCurrent(), 0.0);
    const float* blocks[2] = {loud, loud};
    source.Process(blocks, 4, 2);
    EXPECT_FLOAT_EQ(float(source.GetCurrent()), 0.9f);
}
