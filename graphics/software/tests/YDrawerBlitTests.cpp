#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "graphics/YAlphaMask.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "graphics/software/tests/YDrawerFixtures.h"

using namespace YDrawerFixtures;

namespace YDrawerBlitTestsDetail {

// Which pixels a call changed on an opaque white bitmap.
std::vector<YPoint> Changed(const YBitmap& bitmap) {
    std::vector<YPoint> points;
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        for (int x = 0; x < bitmap.GetWidth(); ++x)
            if (bitmap.At(x, y) != kWhite) points.push_back(YPoint{x, y});
    return points;
}

} // namespace YDrawerBlitTestsDetail

using namespace YDrawerBlitTestsDetail;

TEST(YDrawerBlitTests, PatternTilesAlignToTheUncutDestination) {
    YBitmap pattern(6, 3);
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 3; ++y) pattern.At(x, y) = Marked(x, y);
    YBitmap bitmap(12, 4);
    YDrawerToYBitmap drawer(&bitmap);
    // A cell four columns wide; the destination starts 3 left of the bitmap.
    drawer.PatBlt(YRect{-3, 0, 10, 0}, &pattern, YRect{0, 1, 3, 1}, 255, YMixingMode::AlphaBlend);
    const int expected[] = {3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1};
    for (int x = 0; x <= 10; ++x) EXPECT_EQ(bitmap.At(x, 0), Marked(expected[x], 1)) << x;
    EXPECT_EQ(bitmap.At(11, 0), kWhite);

    // Rows repeat too, from the destination's own top, also where it is cut.
    drawer.SetClipRect(YRect{0, 2, 11, 3});
    drawer.PatBlt(YRect{4, 1, 5, 3}, &pattern, YRect{2, 0, 3, 1}, 255, YMixingMode::AlphaBlend);
    EXPECT_EQ(bitmap.At(4, 2), Marked(2, 1));
    EXPECT_EQ(bitmap.At(5, 3), Marked(3, 0));
    EXPECT_EQ(bitmap.At(4, 1), kWhite);
}

TEST(YDrawerBlitTests, PatternCellIsCutToThePatternBitmap) {
    // Fault: a cell reaching outside the pattern read outside it. The cell is
    // cut to the bitmap; a reversed cell or an empty pattern draws nothing.
    YBitmap pattern = MarkedSource(4, 4);
    YBitmap cut(10, 10), whole(10, 10);
    YDrawerToYBitmap(&cut).PatBlt(YRect{0, 0, 9, 9}, &pattern, YRect{-2, -3, 10, 40}, 200,
                                  YMixingMode::Average);
    YDrawerToYBitmap(&whole).PatBlt(YRect{0, 0, 9, 9}, &pattern, YRect{0, 0, 3, 3}, 200,
                                    YMixingMode::Average);
    EXPECT_EQ(FirstDifference(cut, whole), "");

    YBitmap bitmap(6, 6), untouched(6, 6), empty;
    YDrawerToYBitmap drawer(&bitmap);
    drawer.PatBlt(YRect{0, 0, 5, 5}, &pattern, YRect{3, 0, 1, 3}, 255, YMixingMode::Copy);
    drawer.PatBlt(YRect{0, 0, 5, 5}, &pattern, YRect{5, 5, 9, 9}, 255, YMixingMode::Copy);
    drawer.PatBlt(YRect{0, 0, 5, 5}, &empty, YRect{0, 0, 3, 3}, 255, YMixingMode::Copy);
    drawer.PatBlt(YRect{0, 0, 5, 5}, nullptr, YRect{0, 0, 3, 3}, 255, YMixingMode::Copy);
    EXPECT_EQ(FirstDifference(bitmap, untouched), "");
}

TEST(YDrawerBlitTests, BlitMovesThePositionWithTheCutRectangle) {
    const YBitmap source = MarkedSource(8, 8);
    YBitmap bitmap(24, 24);
    YDrawerToYBitmap drawer(&bitmap);
    const YRect r{10, 10, 19, 19};
    drawer.BitBlt(r, &source, YPoint{-3, -2}, 255, YMixingMode::AlphaBlend);
    EXPECT_EQ(r, (YRect{10, 10, 19, 19}));
    const std::vector<YPoint> changed = Changed(bitmap);
    ASSERT_EQ(changed.size(), 7u * 8u);
    EXPECT_EQ(changed.front(), (YPoint{13, 12}));
    EXPECT_EQ(changed.back(), (YPoint{19, 19}));
    EXPECT_EQ(bitmap.At(13, 12), Marked(0, 0));
    EXPECT_EQ(bitmap.At(19, 19), Marked(6, 7));

    // The clip rectangle's left edge moves the source column with it.
    YBitmap clipped(12, 4);
    YDrawerToYBitmap clipping(&clipped);
    clipping.SetClipRect(YRect{5, 0, 11, 3});
    clipping.BitBlt(YRect{0, 0, 7, 0}, &source, YPoint{}, 255, YMixingMode::AlphaBlend);
    EXPECT_EQ(clipped.At(4, 0), kWhite);
    EXPECT_EQ(clipped.At(5, 0), Marked(5, 0));
    // A position at the source's width draws nothing.
    clipping.BitBlt(YRect{5, 1, 11, 1}, &source, YPoint{8, 0}, 255, YMixingMode::AlphaBlend);
    EXPECT_EQ(clipped.At(5, 1), kWhite);
}

TEST(YDrawerBlitTests, BlitOpacityScalesEachSourceAlpha) {
    struct Case {
        int mode;
        uint32_t dest, src;
        uint8_t opacity;
        uint32_t expected;
    };
    for (const Case& c : {
             Case{1, 0xFF646464u, 0xFFC8C8C8u, 128, 0xFF959595u}, // 200 over 100 at 128: 149
             Case{1, 0x10646464u, 0xFFC8C8C8u, 255, 0x10C8C8C8u}, // exact, alpha kept
             Case{1, 0xFF000000u, 0xFEFFFFFFu, 255, 0xFFFDFDFDu}, // a = 254
             Case{1, 0xFF646464u, 0xFFC8C8C8u, 0, 0xFF646464u},
             Case{12, 0xFF646464u, 0x00C8C8C8u, 0, 0x00C8C8C8u},   // the word itself
             Case{13, 0x00646464u, 0xFF123456u, 128, 0x80123456u}, // onto transparent
             Case{17, 0x00646464u, 0x00123456u, 255, 0x00123456u}, // alpha 0, transparent target
             Case{4, 0xFF646464u, 0x00C8C8C8u, 255, 0xFF646464u},  // alpha 0 elsewhere: unchanged
         }) {
        YBitmap bitmap(1, 1), source(1, 1);
        bitmap.At(0, 0) = c.dest;
        source.At(0, 0) = c.src;
        YDrawerToYBitmap(&bitmap).BitBlt(YRect{0, 0, 0, 0}, &source, YPoint{}, c.opacity,
                                         YMixingMode(c.mode));
        EXPECT_EQ(bitmap.At(0, 0), c.expected) << Name(c.mode) << std::hex << " " << c.src;
    }
}

// The vector blit reads ahead of the pixel it writes; a blit of a bitmap onto
// itself must still read each source word just before its pixel is written.
TEST(YDrawerBlitTests, BlitOntoItselfFollowsThePixelOrder) {
    YBitmap bitmap(40, 3);
    PaintGradient(bitmap);
    YBitmap expected(bitmap);
    YDrawerToYBitmap(&bitmap).BitBlt(YRect{1, 0, 39, 2}, &bitmap, YPoint{0, 0}, 170, YMixingMode::AlphaBlend);
    for (int y = 0; y < 3; ++y)
        for (int x = 1; x < 40; ++x) {
            const uint32_t s = expected.At(x - 1, y);
            expected.At(x, y) = Reference(1, expected.At(x, y), s, int((((s >> 24) + 1) * 170) >> 8));
        }
    EXPECT_EQ(FirstDifference(bitmap, expected), "");
}

TEST(YDrawerBlitTests, MaskCoverageWeighsTheColour) {
    struct Case {
        int mode;
        uint32_t colour;
        uint8_t coverage;
        uint32_t expected;
    };
    for (const Case& c : {
             Case{1, 0xFFC8C8C8u, 255, 0x40C8C8C8u},
             Case{1, 0xFFC8C8C8u, 128, 0x40959595u},
             Case{1, 0x00C8C8C8u, 255, 0x40646464u},
             Case{3, 0xFF000000u, 0, 0x40646464u},
             Case{12, 0xFF102030u, 0, 0x00102030u},
             Case{12, 0xFF102030u, 255, 0xFF102030u},
             Case{12, 0x80102030u, 255, 0x80102030u},
             Case{12, 0xFF102030u, 128, 0x80102030u},
         }) {
        YBitmap bitmap(1, 1);
        bitmap.At(0, 0) = 0x40646464u;
        YAlphaMask mask;
        mask.Create(1, 1);
        mask.Fill(c.coverage);
        YDrawerToYBitmap(&bitmap).AlphaMask(YRect{0, 0, 0, 0}, &mask, YPoint{}, c.colour,
                                            YMixingMode(c.mode));
        EXPECT_EQ(bitmap.At(0, 0), c.expected) << Name(c.mode) << " coverage " << int(c.coverage);
    }
}

TEST(YDrawerBlitTests, MaskIsCutLikeASourceBitmap) {
    YAlphaMask mask;
    mask.Create(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) mask.At(x, y) = uint8_t(1 + x + 8 * y);
    YBitmap bitmap(24, 24);
    YDrawerToYBitmap drawer(&bitmap);
    const uint32_t black = 0xFF000000u;
    // Copy writes every pixel it covers, so the covered area shows exactly.
    drawer.AlphaMask(YRect{10, 10, 19, 19}, &mask, YPoint{-3, -2}, black, YMixingMode::Copy);
    const std::vector<YPoint> changed = Changed(bitmap);
    ASSERT_EQ(changed.size(), 7u * 8u);
    EXPECT_EQ(changed.front(), (YPoint{13, 12}));
    EXPECT_EQ(changed.back(), (YPoint{19, 19}));
    EXPECT_EQ(bitmap.At(13, 12), 0x01000000u);
    EXPECT_EQ(bitmap.At(19, 19), uint32_t(1 + 6 + 8 * 7) << 24);

    // A mask smaller than the rectangle draws only its own area.
    YBitmap small(12, 12);
    YDrawerToYBitmap(&small).AlphaMask(YRect{2, 2, 11, 11}, &mask, YPoint{4, 4}, black, YMixingMode::Copy);
    EXPECT_EQ(Changed(small).size(), 16u);
    EXPECT_EQ(small.At(6, 6), kWhite);
    // An empty mask draws nothing.
    YAlphaMask empty;
    YDrawerToYBitmap(&small).AlphaMask(YRect{0, 0, 11, 11}, &empty, YPoint{}, black, YMixingMode::Copy);
    EXPECT_EQ(Changed(small).size(), 16u);
}
