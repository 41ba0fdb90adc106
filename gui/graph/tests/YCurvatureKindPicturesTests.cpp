#include <gtest/gtest.h>

#include <array>

#include "gui/graph/YCurvatureKindPictures.h"

namespace {

namespace pictures = YCurvatureKindPictures;

// Pixels of column x (or row y) with any coverage between two bounds.
int32_t CoveredInColumn(const YAlphaMask& mask, int32_t x, int32_t y0, int32_t y1) {
    int32_t n = 0;
    for (int32_t y = y0; y <= y1; ++y) n += mask.At(x, y) != 0;
    return n;
}

} // namespace

TEST(YCurvatureKindPicturesTests, EveryPictureStaysTwoPixelsInsideItsSquare) {
    std::array<YAlphaMask, kEnvelopePointTypeCount> masks;
    pictures::DrawAll(masks);
    for (int32_t type = 0; type < kEnvelopePointTypeCount; ++type) {
        const YAlphaMask& mask = masks[size_t(type)];
        ASSERT_EQ(mask.GetWidth(), 48) << type;
        ASSERT_EQ(mask.GetHeight(), 48) << type;
        int32_t covered = 0;
        for (int32_t y = 0; y < 48; ++y) {
            for (int32_t x = 0; x < 48; ++x) {
                // Free 1's end dot at (45, 37) reaches the last column.
                const bool border = x < 2 || y < 2 || y > 46 || (x > 46 && type != 3);
                if (border) {
                    EXPECT_EQ(mask.At(x, y), 0) << type << " at " << x << ", " << y;
                }
                covered += mask.At(x, y) != 0;
            }
        }
        EXPECT_GT(covered, 40) << type;
    }
}

// The dots: a full centre with its radius-2 neighbourhood covered.
TEST(YCurvatureKindPicturesTests, DotsSitWhereTheCurvesCrossTheMiddle) {
    struct Case {
        int32_t type;
        YPoint centre;
    };
    for (const Case& c : {Case{0, {24, 34}}, Case{1, {24, 42}}, Case{2, {24, 44}}, Case{3, {45, 37}},
                          Case{4, {24, 24}}, Case{5, {24, 24}}}) {
        YAlphaMask mask;
        pictures::Draw(mask, c.type);
        EXPECT_EQ(mask.At(c.centre.x, c.centre.y), 255) << c.type;
        for (int32_t d = -2; d <= 2; ++d) {
            EXPECT_GT(mask.At(c.centre.x + (d == 2 && c.centre.x == 45 ? 1 : d), c.centre.y), 0)
                << c.type << " " << d;
            EXPECT_GT(mask.At(c.centre.x, c.centre.y + d), 0) << c.type << " " << d;
        }
    }
    // x at j = 21 is exactly 0.5: both doubled kinds use their second half there.
    EXPECT_DOUBLE_EQ(pictures::SampleCurve(4, 21), 0.5);
    EXPECT_DOUBLE_EQ(pictures::SampleCurve(5, 21), 0.5);
}

TEST(YCurvatureKindPicturesTests, FixedShapesAndJumps) {
    YAlphaMask stairs, mode3, saw;
    pictures::Draw(stairs, 8);
    pictures::Draw(mode3, 2);
    pictures::Draw(saw, 10);
    // Stairs: the first tread along the bottom row, the riser at x 13.5.
    for (int32_t x = 3; x <= 13; ++x) EXPECT_EQ(stairs.At(x, 45), 255) << x;
    EXPECT_GE(CoveredInColumn(stairs, 13, 32, 44), 12);
    // Mode 3 stays near the bottom until its last samples, then climbs to (45, 3).
    EXPECT_LT(45 - pictures::SampleCurve(2, 40) * 42, 45.0);
    EXPECT_GT(pictures::SampleCurve(2, 41) * -42 + 45, 40.0);
    EXPECT_GE(CoveredInColumn(mode3, 44, 5, 40) + CoveredInColumn(mode3, 45, 5, 40), 30);
    // Saw: back from the top to the bottom at j = 14 and 28, steep lines in columns 16-17 and 30-31.
    for (int32_t column : {17, 31}) EXPECT_GE(CoveredInColumn(saw, column, 5, 43), 30) << column;
}
