/*
 * Checks a delay line that returns samples a set number of samples later, whatever block sizes the
 * signal comes in. SetLength and Clear come before the signal, so that silence comes out first.
 * After that Process and Write both move the line forward, but Write gives no output.
 */
#include "dsp/YDelayLineStandIn.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace YDelayLineTestsDetail {

std::vector<float> Ramp(int32_t n, float start) {
    std::vector<float> v(static_cast<size_t>(n));
    std::iota(v.begin(), v.end(), start);
    return v;
}

} // namespace YDelayLineTestsDetail

TEST(YDelayLineStandInTests, DelaysByItsLengthAcrossBlocksAndInPlace) {
    using namespace YDelayLineTestsDetail;
    struct Case {
        int32_t length, block;
        bool inPlace;
    };
    // Lengths lie below, at and above the block size, and the in-place rows need the input to be
    // read before the output overwrites it.
    for (const Case& c :
         {Case{1, 7, false}, Case{5, 3, true}, Case{8, 8, false}, Case{13, 64, true}, Case{100, 33, false}}) {
        YDelayLineStandIn line;
        ASSERT_TRUE(line.SetLength(c.length));
        line.Clear();
        std::vector<float> all;
        for (int32_t b = 0; b < 6; ++b) {
            std::vector<float> in = Ramp(c.block, 1.0f + float(b * c.block));
            std::vector<float> out(in.size());
            if (c.inPlace) {
                out = in;
                line.Process(out.data(), out.data(), c.block);
            } else {
                line.Process(in.data(), out.data(), c.block);
            }
            all.insert(all.end(), out.begin(), out.end());
        }
        // With length 5, index 5 gives 5 + 1 - 5 = 1, the first input sample; the indices before
        // it are silence.
        for (size_t i = 0; i < all.size(); ++i)
            EXPECT_EQ(all[i], i < size_t(c.length) ? 0.0f : float(i + 1 - c.length)) << c.length << " " << i;
    }
}

TEST(YDelayLineStandInTests, WriteKeepsTheLineAlignedWithTheSignal) {
    using namespace YDelayLineTestsDetail;
    // A line fed with Write gives the same output later as one run with Process.
    for (int32_t block : {3, 10, 25}) {
        // Blocks of 3, 10 and 25 fill a line of 10 in part, exactly, and more than once.
        YDelayLineStandIn written, processed;
        written.SetLength(10);
        processed.SetLength(10);
        written.Clear();
        processed.Clear();
        std::vector<float> in = Ramp(block, 1.0f), scratch(static_cast<size_t>(block));
        written.Write(in.data(), block);
        processed.Process(in.data(), scratch.data(), block);
        std::vector<float> next = Ramp(10, 100.0f), a(10), b(10);
        written.Process(next.data(), a.data(), 10);
        processed.Process(next.data(), b.data(), 10);
        EXPECT_EQ(a, b) << block;
    }
}

TEST(YDelayLineStandInTests, SetLengthReportsChangesAndKeepsAtLeastOneSample) {
    using namespace YDelayLineTestsDetail;
    YLatencyDelay line;
    // A request of 0 becomes 1, so asking for 1 or -5 afterwards changes nothing and returns
    // false.
    EXPECT_TRUE(line.SetLength(0));
    EXPECT_EQ(line.GetLength(), 1);
    EXPECT_FALSE(line.SetLength(1));
    EXPECT_FALSE(line.SetLength(-5));
    EXPECT_TRUE(line.SetLength(300));
    EXPECT_EQ(line.GetLength(), 300);
    EXPECT_TRUE(line.SetLength(3));
}
