#include "dsp/YLatencyDelay.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "dsp/YDelayLine.h"

namespace YLatencyDelayTestsDetail {

std::vector<float> Ramp(int32_t n, float start) {
    std::vector<float> v(static_cast<size_t>(n));
    std::iota(v.begin(), v.end(), start);
    return v;
}

// Runs six blocks of a rising ramp through a cleared line of the given length.
template <typename Line> std::vector<float> RunRamp(int32_t length, int32_t block, bool inPlace) {
    Line line;
    EXPECT_TRUE(line.SetLength(length));
    line.Clear();
    std::vector<float> all;
    for (int32_t b = 0; b < 6; ++b) {
        std::vector<float> in = Ramp(block, 1.0f + float(b * block));
        std::vector<float> out(in.size());
        if (inPlace) {
            out = in;
            line.Process(out.data(), out.data(), block);
        } else {
            line.Process(in.data(), out.data(), block);
        }
        all.insert(all.end(), out.begin(), out.end());
    }
    return all;
}

} // namespace YLatencyDelayTestsDetail

// Both delay kinds: the ring walk must give the same whole-sample delay for
// blocks shorter and longer than the line, in place or not.
TEST(YLatencyDelayTests, DelaysByItsLengthAcrossBlocksAndInPlace) {
    using namespace YLatencyDelayTestsDetail;
    struct Case {
        int32_t length, block;
        bool inPlace;
    };
    for (const Case& c :
         {Case{1, 7, false}, Case{5, 3, true}, Case{8, 8, false}, Case{13, 64, true}, Case{100, 33, false},
          Case{16, 300, true}, Case{200, 1000, true}, Case{3, 10, false}}) {
        const std::vector<float> latency = RunRamp<YLatencyDelay>(c.length, c.block, c.inPlace);
        const std::vector<float> line = RunRamp<YDelayLine>(c.length, c.block, c.inPlace);
        for (size_t i = 0; i < latency.size(); ++i) {
            const float expected = i < size_t(c.length) ? 0.0f : float(i + 1 - c.length);
            EXPECT_EQ(latency[i], expected) << c.length << " " << c.block << " " << i;
            EXPECT_EQ(line[i], expected) << c.length << " " << c.block << " " << i;
        }
    }
}

TEST(YLatencyDelayTests, WriteKeepsTheLineAlignedWithTheSignal) {
    using namespace YLatencyDelayTestsDetail;
    // A line fed with Write gives the same output later as one run with Process.
    for (int32_t block : {3, 10, 25}) {
        YLatencyDelay written, processed;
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

TEST(YLatencyDelayTests, SetLengthReportsChangesAndKeepsAtLeastOneSample) {
    YLatencyDelay line;
    // A new line has no delay yet and passes its input through.
    EXPECT_FALSE(line.SetLength(0));
    float pass[3] = {1, 2, 3}, out[3] = {};
    line.Process(pass, out, 3);
    EXPECT_EQ(out[2], 3.0f);
    EXPECT_TRUE(line.SetLength(-5));
    EXPECT_EQ(line.GetLength(), 1);
    EXPECT_TRUE(line.SetLength(300));
    EXPECT_EQ(line.GetLength(), 300);
    EXPECT_TRUE(line.SetLength(3));
    line.Clear();
    // The current length changes nothing, the position included.
    float in[2] = {7, 8}, first[2], second[2];
    line.Process(in, first, 2);
    EXPECT_FALSE(line.SetLength(3));
    line.Process(in, second, 2);
    EXPECT_EQ(second[0], 0.0f);
    EXPECT_EQ(second[1], 7.0f);
}
