#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "graphics/software/YDrawerToYBitmap.h"
#include "graphics/software/tests/YDrawerFixtures.h"

using namespace YDrawerFixtures;

TEST(YDrawerFillTests, FillOrdersCornersAndSwitchesOpaqueBlendToCopy) {
    YBitmap bitmap(12, 12);
    const uint32_t clear = 0x00646464u;
    bitmap.Fill(&clear);
    YDrawerToYBitmap drawer(&bitmap);
    drawer.FillRectangle(YRect{10, 10, 0, 0}, 0xFFC80A01u, YMixingMode::AlphaBlend);
    EXPECT_EQ(bitmap.At(0, 0), 0xFFC80A01u); // the plain fill: alpha 255 too
    EXPECT_EQ(bitmap.At(10, 10), 0xFFC80A01u);
    EXPECT_EQ(bitmap.At(11, 10), clear);
    // One step below opaque blends and keeps the alpha byte.
    drawer.FillRectangle(YRect{11, 0, 11, 0}, 0xFEC80A01u, YMixingMode::AlphaBlend);
    EXPECT_EQ(bitmap.At(11, 0),
              Pack((1 * 100 + 254 * 1) >> 8, (100 + 254 * 10) >> 8, (100 + 254 * 200) >> 8, 0));
    drawer.FillRectangle(YRect{0, 11, 11, 11}, 0x00123456u, YMixingMode::Copy);
    EXPECT_EQ(bitmap.At(5, 11), 0x00123456u);
}

TEST(YDrawerFillTests, GradientStepsThroughEachVisibleColumnOrRow) {
    const uint32_t black = 0xFF000000u, white = 0xFFFFFFFFu;
    struct Case {
        YRect r;
        int32_t direction;
        std::vector<uint32_t> colours; // along the gradient
    };
    for (const Case& c : {
             // The middle column blends at 254, it is not copied.
             Case{{0, 0, 2, 0}, 1, {black, 0xFE7E7E7Eu, white}},
             Case{{0, 0, 1, 0}, 1, {black, white}},
             Case{{0, 0, 0, 0}, 1, {black}},
             Case{{0, 0, 0, 2}, 0, {black, 0xFE7E7E7Eu, white}},
             Case{{0, 0, 0, 2}, 2, {black, 0xFE7E7E7Eu, white}},
         }) {
        YBitmap bitmap(3, 3), probe(1, 1);
        const uint32_t clear = 0;
        bitmap.Fill(&clear);
        YDrawerToYBitmap drawer(&bitmap);
        // Copy shows the colour of each column or row as it is.
        drawer.FillRectangleGradient(c.r, black, white, c.direction, YMixingMode::Copy);
        for (size_t i = 0; i < c.colours.size(); ++i) {
            const int x = c.direction == 1 ? int(i) : 0, y = c.direction == 1 ? 0 : int(i);
            EXPECT_EQ(bitmap.At(x, y), c.colours[i]) << "direction " << c.direction << " step " << i;
        }
    }
    // In AlphaBlend the middle column of 254 blends instead of copying.
    YBitmap bitmap(3, 1);
    const uint32_t grey = 0x10646464u;
    bitmap.Fill(&grey);
    YDrawerToYBitmap drawer(&bitmap);
    drawer.FillRectangleGradient(YRect{2, 0, 0, 0}, black, white, 1, YMixingMode::AlphaBlend);
    EXPECT_EQ(bitmap.At(0, 0), black);
    EXPECT_EQ(bitmap.At(1, 0), Reference(1, grey, 0xFE7E7E7Eu, 254));
    EXPECT_EQ(bitmap.At(2, 0), white);
    // Mode 0 draws nothing; a clip rectangle limits the columns visited.
    bitmap.Fill(&grey);
    drawer.FillRectangleGradient(YRect{0, 0, 2, 0}, black, white, 1, YMixingMode::None);
    drawer.SetClipRect(YRect{1, 0, 1, 0});
    drawer.FillRectangleGradient(YRect{-1000000000, 0, 1000000000, 0}, black, white, 1, YMixingMode::Copy);
    EXPECT_EQ(bitmap.At(0, 0), grey);
    EXPECT_EQ(bitmap.At(1, 0), 0xFE7E7E7Eu); // t = 127 half way
    EXPECT_EQ(bitmap.At(2, 0), grey);
}

TEST(YDrawerFillTests, OutlineSidesOutsideTheClipAreLeftOut) {
    YBitmap bitmap(12, 12);
    YDrawerToYBitmap drawer(&bitmap);
    drawer.SetClipRect(YRect{3, 0, 11, 8});
    // The left column (x = 2) and the bottom row (y = 9) lie outside.
    drawer.Rectangle(YRect{2, 2, 10, 9}, 0x80000000u, YMixingMode::Copy);
    int changed = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            if (bitmap.At(x, y) != kWhite) {
                ++changed;
                EXPECT_TRUE(y == 2 || x == 10) << x << "," << y;
                EXPECT_EQ(bitmap.At(x, y), 0x80000000u); // Copy: the word, alpha included
            }
    EXPECT_EQ(changed, 8 + 6);
    // AlphaBlend of an opaque colour changes only blue, green and red.
    YBitmap clear(4, 4);
    const uint32_t transparent = 0x00FFFFFFu;
    clear.Fill(&transparent);
    YDrawerToYBitmap(&clear).Rectangle(YRect{0, 0, 3, 3}, 0xFF102030u, YMixingMode::AlphaBlend);
    EXPECT_EQ(clear.At(0, 3), 0x00102030u);
    EXPECT_EQ(clear.At(1, 1), transparent);
}
