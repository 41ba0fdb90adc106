#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "graphics/YAlphaMask.h"

namespace {

void Clear(YAlphaMask& mask, int32_t width, int32_t height) {
    mask.Create(width, height);
    mask.Fill(0);
}

} // namespace

// A horizontal line on a whole row covers only that row; coverage adds up.
TEST(YAlphaMaskLineTests, LinesAddCoverageOnTheirPixels) {
    for (const auto& [intensity, once, twice] : {std::tuple{255, 255, 255}, std::tuple{127, 127, 254}}) {
        YAlphaMask mask;
        Clear(mask, 20, 10);
        mask.AddLine({3, 3}, {13.5, 3}, uint8_t(intensity));
        for (int32_t x = 3; x <= 13; ++x) EXPECT_EQ(mask.At(x, 3), once) << x;
        for (int32_t x = 0; x < 20; ++x) EXPECT_EQ(mask.At(x, 4), 0) << x;
        EXPECT_EQ(mask.At(2, 3), 0);
        mask.AddLine({13.5, 3}, {3, 3}, uint8_t(intensity));
        EXPECT_EQ(mask.At(8, 3), twice);
    }
    // A vertical line walks the height; lines outside or not finite draw nothing.
    YAlphaMask mask;
    Clear(mask, 10, 10);
    mask.AddLine({4, 1}, {4, 8}, 255);
    for (int32_t y = 1; y <= 8; ++y) EXPECT_EQ(mask.At(4, y), 255) << y;
    YAlphaMask untouched;
    Clear(untouched, 10, 10);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    untouched.AddLine({-20, -5}, {-3, -1}, 255);
    untouched.AddLine({nan, 1}, {4, 4}, 255);
    untouched.AddLine({1, 1}, {1e300, std::numeric_limits<double>::infinity()}, 255);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(untouched.At(x, y), 0);
    // A line across the mask is cut to it.
    YAlphaMask across;
    Clear(across, 10, 10);
    across.AddLine({-100, 5}, {100, 5}, 255);
    EXPECT_EQ(across.At(0, 5), 255);
    EXPECT_EQ(across.At(9, 5), 255);
}
