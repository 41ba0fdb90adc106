/*
 * Feeds small spectra to each of the four accumulator kinds and checks how they condense them over
 * time. Source 0 is a moving average, 1 a long-term average, 2 a falling peak and 3 a maximum
 * hold. A source is always created first and then given its sizes by Setup, before Accumulate and
 * Output. The tests also cover the output before any frame, a repeated Setup, and recovery from
 * infinite or NaN values.
 */
#include "dsp/YSpectrumAccumulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace YSpectrumAccumulatorTestsDetail {

// Feeds constant spectra of 4 values and returns the first output value after each.
std::vector<float> RunFrames(int32_t source, int32_t frames, double fps, const std::vector<float>& inputs) {
    // The 8 passed to Setup goes with spectra of 4 values, so Output needs room for 4.
    auto a = YSpectrumAccumulator::Create(source);
    a->Setup(frames, 8, fps);
    std::vector<float> outputs;
    for (float v : inputs) {
        const float s[4] = {v, v, v, v};
        a->Accumulate(s);
        float out[4];
        a->Output(out);
        outputs.push_back(out[0]);
    }
    return outputs;
}

} // namespace YSpectrumAccumulatorTestsDetail

TEST(YSpectrumAccumulatorTests, OutputsBeforeTheFirstFrame) {
    for (int32_t source = 0; source < 4; source++) {
        auto a = YSpectrumAccumulator::Create(source);
        a->Setup(3, 8, 10.0);
        float out[4];
        a->Output(out);
        // The averages start from one marker value and the two peak kinds from another.
        const float expected =
            source < 2 ? YSpectrumAccumulator::kEmptyValue : YSpectrumAccumulator::kFloorValue;
        for (float v : out) EXPECT_FLOAT_EQ(v, expected) << source;
    }
}

TEST(YSpectrumAccumulatorTests, CondenseFramesByKind) {
    const float floor = YSpectrumAccumulator::kFloorValue;
    const float silent = std::log(1e-10f);
    struct Case {
        const char* name;
        int32_t source;
        std::vector<float> in, out;
    };
    // The moving average divides by the frames it has so far: (1 + 2) / 2 = 1.5, then (2 + 3 + 4)
    // / 3 = 3 once the 1 drops out. The silent frame is not counted, so 0 and 2 average to 1. The
    // peak falls by 1 a second, 0.1 a frame at 10 fps.
    for (const Case& c :
         {Case{"moving average of 3", 0, {1, 2, 3, 4}, {1, 1.5f, 2, 3}},
          Case{"long-term skips silence", 1, {silent, 0, 2}, {YSpectrumAccumulator::kEmptyValue, 0, 1}},
          Case{"falling peak at 10 fps", 2, {0, floor, floor, floor}, {0, -0.1f, -0.2f, -0.3f}},
          Case{"maximum hold", 3, {1, 5, 2, -3}, {1, 5, 5, 5}}}) {
        const std::vector<float> got = YSpectrumAccumulatorTestsDetail::RunFrames(c.source, 3, 10.0, c.in);
        ASSERT_EQ(got.size(), c.out.size()) << c.name;
        for (size_t i = 0; i < got.size(); i++)
            EXPECT_NEAR(got[i], c.out[i], 1e-5) << c.name << " frame " << i;
    }
}

TEST(YSpectrumAccumulatorTests, SetupWithTheSameLengthKeepsWhatWasCondensed) {
    for (int32_t source = 0; source < 4; source++) {
        auto a = YSpectrumAccumulator::Create(source);
        a->Setup(2, 8, 10.0);
        const float s[4] = {3, 3, 3, 3};
        a->Accumulate(s);
        // Only the frame rate differs, so the condensed 3 must survive. Reset is what discards it.
        a->Setup(2, 8, 20.0);
        float out[4];
        a->Output(out);
        EXPECT_FLOAT_EQ(out[0], 3.0f) << source;
        a->Reset();
        a->Output(out);
        EXPECT_NE(out[0], 3.0f) << source;
    }
}

TEST(YSpectrumAccumulatorTests, NonFiniteSpectraStartAgainInsteadOfPoisoning) {
    const float inf = std::numeric_limits<float>::infinity();
    for (int32_t source = 0; source < 4; source++) {
        auto a = YSpectrumAccumulator::Create(source);
        a->Setup(2, 8, 10.0);
        const float bad[4] = {inf, -inf, std::nanf(""), 1e30f};
        const float good[4] = {1, 1, 1, 1};
        a->Accumulate(bad);
        a->Accumulate(bad);
        // Three good frames exceed the history of 2. The first value saw infinity, which would
        // stay in a running sum for good, yet it must read exactly 1.
        for (int i = 0; i < 3; i++) a->Accumulate(good);
        float out[4];
        a->Output(out);
        for (float v : out) EXPECT_TRUE(std::isfinite(v)) << source;
        EXPECT_FLOAT_EQ(out[0], source == 2 ? 1.0f : 1.0f) << source;
    }
}
