#include "kernels/VecLogExp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "testing/YKernelBuildScope.h"

namespace VecLogExpTestsDetail {

// Within this many float steps of the C library's result.
constexpr float kSteps = 2;

float Step(float v) {
    return std::nextafter(std::fabs(v), std::numeric_limits<float>::infinity()) - std::fabs(v);
}

} // namespace VecLogExpTestsDetail

// Levels from silence to overload, at counts that end in a partial vector;
// nothing is written past the count.
TEST(VecLogExpTests, LogarithmOfSumsFollowsTheLibrary) {
    using namespace VecLogExpTestsDetail;
    std::vector<float> in;
    for (float v = 0; v < 1e10f; v = v * 1.37f + 1e-12f) in.push_back(v);
    ForEachKernelBuild(
        [&](YKernels::Build) {
            for (int count : {1, 7, 33, int(in.size())}) {
                std::vector<float> out(size_t(count) + 1, -7.0f);
                VecLogOfSum(out.data(), in.data(), count, 1e-15f);
                for (int i = 0; i < count; ++i) {
                    const float expected = std::log(in[size_t(i)] + 1e-15f);
                    ASSERT_NEAR(out[size_t(i)], expected, kSteps * Step(expected)) << in[size_t(i)];
                }
                EXPECT_EQ(out[size_t(count)], -7.0f);
            }
        },
        YKernelFamily::LogExp);
}

// The range the detectors use (down to the log of 1e-15) within float
// rounding, and the ends: underflow to 0, overflow to +inf, NaN stays.
TEST(VecLogExpTests, ExponentialRoundsToFloat) {
    using namespace VecLogExpTestsDetail;
    std::vector<double> in;
    for (double y = -80; y < 80; y += 0.0371) in.push_back(y);
    for (double y : {0.0, -1e-300, -34.538776394910684, 1e-9}) in.push_back(y);
    ForEachKernelBuild(
        [&](YKernels::Build) {
            std::vector<float> out(in.size() + 1, -7.0f);
            VecExpToFloat(out.data(), in.data(), int(in.size()));
            for (size_t i = 0; i < in.size(); ++i) {
                const float expected = float(std::exp(in[i]));
                ASSERT_NEAR(out[i], expected, kSteps * Step(expected)) << in[i];
            }
            EXPECT_EQ(out[in.size()], -7.0f);
            const double ends[] = {-200, 200, std::numeric_limits<double>::quiet_NaN(),
                                   -std::numeric_limits<double>::infinity(), 0};
            float e[5];
            VecExpToFloat(e, ends, 5);
            EXPECT_EQ(e[0], 0.0f);
            EXPECT_EQ(e[1], std::numeric_limits<float>::infinity());
            EXPECT_TRUE(std::isnan(e[2]));
            EXPECT_EQ(e[3], 0.0f);
            EXPECT_EQ(e[4], 1.0f);
        },
        YKernelFamily::LogExp);
}
