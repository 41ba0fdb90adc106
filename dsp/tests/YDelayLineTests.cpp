#include "dsp/YDelayLine.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace YDelayLineTestsDetail {

// A line of the given length holding 0, 1, ..., length - 1 (oldest first),
// written in blocks of `block` so the ring does not start at index 0.
YDelayLine HoldingRamp(int32_t length, int32_t block) {
    YDelayLine line;
    line.SetLength(length);
    line.Clear();
    std::vector<float> junk(static_cast<size_t>(block), -1.0f), ramp(static_cast<size_t>(length));
    std::iota(ramp.begin(), ramp.end(), 0.0f);
    line.Process(junk.data(), junk.data(), block);
    std::vector<float> out(static_cast<size_t>(length));
    line.Process(ramp.data(), out.data(), length);
    return line;
}

// What the line holds, oldest first, read out by pushing zeros through it.
std::vector<float> Contents(YDelayLine& line) {
    std::vector<float> zeros(static_cast<size_t>(line.GetLength()), 0.0f), out(zeros.size());
    line.Process(zeros.data(), out.data(), line.GetLength());
    return out;
}

} // namespace YDelayLineTestsDetail

TEST(YDelayLineTests, NewLengthResamplesTheHeldSignal) {
    using namespace YDelayLineTestsDetail;
    // Doubling a ramp 0..9 gives 0..9 in steps of 9/19; halving it samples the
    // old positions 0, 2.25, 4.5, 6.75 and 9. The ends stay exact.
    YDelayLine doubled = HoldingRamp(10, 3);
    ASSERT_TRUE(doubled.SetLength(20));
    std::vector<float> grown = Contents(doubled);
    ASSERT_EQ(grown.size(), 20u);
    for (int32_t i = 0; i < 20; ++i) EXPECT_NEAR(grown[size_t(i)], i * 9.0f / 19.0f, 1e-5f) << i;
    EXPECT_EQ(grown.front(), 0.0f);
    EXPECT_EQ(grown.back(), 9.0f);

    YDelayLine halved = HoldingRamp(10, 7);
    ASSERT_TRUE(halved.SetLength(5));
    std::vector<float> shrunk = Contents(halved);
    const std::vector<float> expected = {0.0f, 2.25f, 4.5f, 6.75f, 9.0f};
    EXPECT_EQ(shrunk, expected);
}

TEST(YDelayLineTests, LengthEdges) {
    // From length 1 the new delay is filled with the single held sample.
    YDelayLine one;
    one.SetLength(1);
    one.Clear();
    float x = 5, out = 0;
    one.Process(&x, &out, 1);
    ASSERT_TRUE(one.SetLength(4));
    std::vector<float> filled = YDelayLineTestsDetail::Contents(one);
    EXPECT_EQ(filled, std::vector<float>(4, 5.0f));

    // The current length reports no change but keeps the request.
    EXPECT_FALSE(one.SetLength(4));
    EXPECT_EQ(one.GetRequestedLength(), 4);

    // 0 or below bypasses: the output is the input, in place or not.
    for (int32_t request : {0, -3}) {
        YDelayLine bypass;
        bypass.SetLength(request);
        EXPECT_EQ(bypass.GetLength(), 1);
        float in[4] = {1, 2, 3, 4}, copy[4] = {};
        bypass.Process(in, copy, 4);
        bypass.Process(in, in, 4);
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(copy[i], float(i + 1)) << request;
            EXPECT_EQ(in[i], float(i + 1)) << request;
        }
    }
}

TEST(YDelayLineTests, StretchFloatArrayLinearKeepsTheEnds) {
    struct Case {
        std::vector<float> values;
        int32_t to;
        std::vector<float> expected;
    };
    for (const Case& c :
         {Case{{1, 2, 3}, 2, {1, 3}}, Case{{4}, 3, {4, 4, 4}}, Case{{1, 3}, 5, {1, 1.5f, 2, 2.5f, 3}},
          Case{{1, 2}, 1, {1}}, Case{{2, 6, 4, 8}, 4, {2, 6, 4, 8}}}) {
        std::vector<float> p = c.values;
        p.resize(std::max(p.size(), c.expected.size()));
        StretchFloatArrayLinear(p.data(), int32_t(c.values.size()), c.to);
        p.resize(c.expected.size());
        EXPECT_EQ(p, c.expected) << c.values.size() << " to " << c.to;
    }
}
