#include <gtest/gtest.h>

#include <algorithm>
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

// A disc of radius 2: rows -2 and 2 span columns -1..1, the others -2..2;
// inner pixels get full coverage, the row ends their rounded coverage, and a
// second disc adds up to 255. Cut and outside discs touch only the clip.
TEST(YAlphaMaskLineTests, CirclesAddCoverageByRows) {
    YAlphaMask mask;
    Clear(mask, 12, 12);
    mask.AddCircle({5, 5}, 2, 255);
    // End pixel coverage: min(r - distance + 1, 1) rounded to bytes.
    auto end = [](int32_t dx, int32_t dy) {
        const double a = std::min(2 - std::sqrt(double(dx * dx + dy * dy)) + 1, 1.0);
        return int32_t(std::lround(std::max(a, 0.0) * 255));
    };
    const struct { int32_t dy, half; } rows[] = {{-2, 1}, {-1, 2}, {0, 2}, {1, 2}, {2, 1}};
    for (const auto& row : rows) {
        for (int32_t dx = -3; dx <= 3; ++dx) {
            int32_t expected = 0;
            if (dx == -row.half || dx == row.half) {
                expected = end(dx, row.dy);
            } else if (dx > -row.half && dx < row.half) {
                expected = 255;
            }
            EXPECT_EQ(mask.At(5 + dx, 5 + row.dy), expected) << dx << ", " << row.dy;
        }
    }
    for (int32_t x = 0; x < 12; ++x) EXPECT_EQ(mask.At(x, 2), 0) << x;
    const uint8_t before = mask.At(3, 5);
    mask.AddCircle({5, 5}, 2, 255);
    EXPECT_EQ(mask.At(3, 5), std::min(255, 2 * before));
    EXPECT_EQ(mask.At(5, 5), 255);

    // Radius 0, a disc outside, a disc cut by the clip rectangle.
    YAlphaMask other;
    Clear(other, 8, 8);
    other.AddCircle({4, 4}, 0, 255);
    other.AddCircle({-10, 4}, 3, 255);
    other.AddCircle({0, 0}, 2, 255);
    int32_t touched = 0;
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) touched += other.At(x, y) != 0;
    EXPECT_EQ(other.At(0, 0), 255);
    EXPECT_EQ(touched, 8) << "the quarter of the disc inside the mask: rows 0 to 2 of 3, 3 and 2 pixels";
}
