/*
 * Runs single samples and whole blocks through a harmonics shaper and compares them with Chebyshev
 * polynomials worked out by hand. Shaper builds one from a drive and five levels, and One passes
 * it a single sample. Process works in place, so the block tests keep or compute their expected
 * values separately.
 */
#include "dsp/YHarmonicsShaper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace YHarmonicsShaperTestsDetail {

YHarmonicsShaper Shaper(double drive, std::array<double, 5> levels) {
    YHarmonicsShaper s;
    s.drive = drive;
    s.harmonicLevels = levels;
    return s;
}

// x is a copy, so processing it in place leaves the caller's sample alone.
float One(const YHarmonicsShaper& s, float x) {
    s.Process(&x, 1);
    return x;
}

} // namespace YHarmonicsShaperTestsDetail

using namespace YHarmonicsShaperTestsDetail;

TEST(YHarmonicsShaperTests, EachOrderAddsItsOffsetChebyshevTerm) {
    const float kNan = std::numeric_limits<float>::quiet_NaN();
    // The fundamental is level times drive times input, without a clamp. Higher orders clamp the
    // driven input to -1..1 first; the second adds 1 to its polynomial and the fourth subtracts 1,
    // so that an input of 0 gives 0.
    struct Case {
        const char* name;
        double drive;
        std::array<double, 5> levels;
        float in, out;
    };
    // For 0.5 the fourth order gives 8/16 - 8/4 + 1 = -0.5, less 1 is -1.5. For 2 the fundamental
    // passes 2 and the fifth order sees 1 and adds 1, which makes 3.
    for (const Case& c : {
             Case{"silent levels", 1, {0, 0, 0, 0, 0}, 0.7f, 0.0f},
             Case{"fundamental only, unclipped", 1, {1, 0, 0, 0, 0}, 3.0f, 3.0f},
             Case{"fundamental times drive", 2, {0.25, 0, 0, 0, 0}, 3.0f, 1.5f},
             Case{"second at +1", 1, {0, 1, 0, 0, 0}, 1.0f, 2.0f},
             Case{"second at -1", 1, {0, 1, 0, 0, 0}, -1.0f, 2.0f},
             Case{"second clamps 2 to 1", 1, {0, 1, 0, 0, 0}, 2.0f, 2.0f},
             Case{"third", 1, {0, 0, 1, 0, 0}, 0.5f, -1.0f},
             Case{"fourth minus one", 1, {0, 0, 0, 1, 0}, 0.5f, -1.5f},
             Case{"fifth", 1, {0, 0, 0, 0, 1}, 0.5f, 0.5f},
             Case{"zero stays zero", 3, {0.5, 0.7, -0.2, 0.9, 0.4}, 0.0f, 0.0f},
             Case{"fundamental beside the fifth", 1, {1, 0, 0, 0, 1}, 2.0f, 3.0f},
             Case{"drive before the clamp", 4, {0, 0, 1, 0, 0}, 0.5f, 1.0f},
             Case{"NaN is silence", 1, {1, 1, 1, 1, 1}, kNan, 0.0f},
             Case{"NaN is silence for the fundamental", 1, {1, 0, 0, 0, 0}, kNan, 0.0f},
             Case{"infinity is silence", 1, {1, 1, 0, 0, 0}, std::numeric_limits<float>::infinity(), 0.0f},
             Case{"huge input clamps for the harmonics", 1, {0, 1, 0, 1, 0}, 1e30f, 2.0f},
         })
        EXPECT_NEAR(One(Shaper(c.drive, c.levels), c.in), c.out, 1e-6) << c.name;
}

TEST(YHarmonicsShaperTests, AFullScaleSineThroughTheThirdBecomesItsThirdHarmonic) {
    const YHarmonicsShaper s = Shaper(1, {0, 0, 1, 0, 0});
    std::vector<float> block(480);
    for (size_t i = 0; i < block.size(); i++) block[i] = float(std::sin(0.05 * double(i)));
    s.Process(block.data(), int32_t(block.size()));
    // With s = sin(a), 4s^3 - 3s equals -sin(3a), hence the minus sign and 0.15 as three times
    // 0.05.
    for (size_t i = 0; i < block.size(); i++) EXPECT_NEAR(block[i], -std::sin(0.15 * double(i)), 2e-5) << i;
}

TEST(YHarmonicsShaperTests, LongBlocksMatchSampleBySampleAcrossChunks) {
    const YHarmonicsShaper s = Shaper(1.5, {0.8, 0.3, -0.2, 0.1, 0.05});
    std::vector<float> block(3001);
    // The peak of 1.2 times the drive of 1.5 is 1.8, so the block has both clamped and unclamped
    // samples.
    for (size_t i = 0; i < block.size(); i++) block[i] = float(std::sin(0.013 * double(i)) * 1.2);
    std::vector<float> expected = block;
    for (float& x : expected) x = One(s, x);
    s.Process(block.data(), int32_t(block.size()));
    for (size_t i = 0; i < block.size(); i++) ASSERT_NEAR(block[i], expected[i], 1e-5) << i;
}
