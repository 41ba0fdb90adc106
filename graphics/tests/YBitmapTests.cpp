/*
 * Checks the basic bitmap operations: clipping, creation, filling, copying, palettes and flipping.
 * Rectangles include their end points, so a bitmap 10 pixels wide spans 0 to 9 and an empty one
 * has its end before its start. The clipping calls change their arguments in place and return true
 * when nothing is left. Fills and copies build on the same cutting and mark the bitmap as changed
 * when they write.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "core/YException.h"
#include "graphics/YBitmap.h"
#include "testing/YExpectThrows.h"

TEST(YBitmapTests, ClipRectCutsAndReportsEmpty) {
    YBitmap bitmap(10, 10);
    struct Case {
        YRect in, out;
        bool empty;
    };
    // The second case keeps x1 = 12 and cuts x2 to 9, so start beyond end marks it as empty. The
    // third must survive the extremes of 32 bits.
    for (const Case& c :
         {Case{{-5, -5, 3, 3}, {0, 0, 3, 3}, false}, Case{{12, 0, 20, 5}, {12, 0, 9, 5}, true},
          Case{{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {0, 0, 9, 9}, false}}) {
        YRect r = c.in;
        EXPECT_EQ(bitmap.ClipRect(r), c.empty);
        EXPECT_EQ(r, c.out);
    }
}

TEST(YBitmapTests, ClipBlitMovesThePositionWithTheRectangle) {
    YBitmap target(100, 100), source(40, 40);
    YRect r{-10, 5, 50, 20};
    YPoint p{0, 0};
    // Cutting 10 columns on the left moves the source position from 0 to 10. That leaves 30 of the
    // 40 source columns, so x2 becomes 29.
    EXPECT_FALSE(target.ClipBlit(r, source, p));
    EXPECT_EQ(p, (YPoint{10, 0}));
    EXPECT_EQ(r, (YRect{0, 5, 29, 20}));

    YRect beyond{0, 0, 10, 10};
    // Column 40 is the first one past the source.
    YPoint outside{40, 0};
    EXPECT_TRUE(target.ClipBlit(beyond, source, outside));

    // Far end points must not wrap into a visible rectangle.
    YRect far{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    YPoint origin{0, 0};
    // Moving x1 from INT32_MIN to 0 shifts the source position by 2^31, one more than a 32-bit
    // integer holds.
    EXPECT_TRUE(target.ClipBlit(far, source, origin));
    YRect far2{-5, -5, INT32_MAX, INT32_MAX};
    // Cutting 5 columns would push this position 3 past INT32_MAX.
    YPoint nearEnd{INT32_MAX - 2, 0};
    EXPECT_TRUE(target.ClipBlit(far2, source, nearEnd));
}

TEST(YBitmapTests, CreateKeepsPixelsOfTheSameSizeAndWhitensNewOnes) {
    YBitmap bitmap;
    bitmap.Create(0, 7);
    EXPECT_EQ(bitmap.GetWidth(), 0);
    EXPECT_EQ(bitmap.GetClipRect(), (YRect{0, 0, -1, -1}));
    EXPECT_FALSE(bitmap.IsChanged());

    bitmap.Create(3, 2);
    EXPECT_EQ(bitmap.At(2, 1), 0xFFFFFFFFu);
    EXPECT_EQ(bitmap.GetClipRect(), (YRect{0, 0, 2, 1}));
    bitmap.At(1, 1) = 0x12345678;
    bitmap.ClearChanged();
    // Creating the same size again keeps the pixels but still sets the changed flag.
    bitmap.Create(3, 2);
    EXPECT_EQ(bitmap.At(1, 1), 0x12345678u);
    EXPECT_TRUE(bitmap.IsChanged());
}

TEST(YBitmapTests, SizesAboveTheCapAreRefusedBeforeAllocating) {
    YBitmap bitmap(4, 4);
    // 65536 x 65536 wraps to 0 in 32 bits.
    ExpectThrows([&] { bitmap.Create(65536, 65536); }, "The image is too large.", 0);
    // The old 4 x 4 pixels are gone after a refusal, and the bitmap is left empty but usable, as
    // the later Create shows.
    EXPECT_FALSE(bitmap.HasPixels());
    EXPECT_EQ(bitmap.GetWidth(), 0);
    // INT32_MAX * 2 does not fit in a signed 32-bit integer either.
    ExpectThrows([&] { bitmap.CreateIndexed(INT32_MAX, 2); }, "The image is too large.", 0);
    bitmap.Create(8192, 8192);
    EXPECT_TRUE(bitmap.HasPixels());
}

TEST(YBitmapTests, SetClipRectCutsToTheBitmap) {
    YBitmap bitmap(100, 50);
    bitmap.SetClipRect(YRect{-4, 2, 500, 30});
    EXPECT_EQ(bitmap.GetClipRect(), (YRect{0, 2, 99, 30}));
}

TEST(YBitmapTests, FillRectAndCopyRectSetTheChangedFlagOnlyWhenTheyWrite) {
    YBitmap bitmap(10, 10), source(4, 4);
    const uint32_t colour = 0x11223344;
    source.Fill(&colour);
    bitmap.ClearChanged();
    YRect outside{20, 20, 30, 30};
    bitmap.FillRect(outside, &colour);
    bitmap.CopyRect(outside, source, YPoint{0, 0});
    EXPECT_FALSE(bitmap.IsChanged());

    YRect r{-1, -1, 1, 1};
    bitmap.FillRect(r, &colour);
    // The caller's rectangle is cut in place and so reports the area that was written.
    EXPECT_EQ(r, (YRect{0, 0, 1, 1}));
    EXPECT_TRUE(bitmap.IsChanged());
    EXPECT_EQ(bitmap.At(1, 1), colour);
    EXPECT_EQ(bitmap.At(2, 1), 0xFFFFFFFFu);

    source.At(1, 2) = 0x00ABCDEF;
    YRect copy{5, 5, 9, 9};
    bitmap.CopyRect(copy, source, YPoint{1, 1});
    // From (1, 1) the 4 x 4 source has 3 x 3 pixels left, so the copy ends at 7. Target (5, 6)
    // comes from source (1, 2).
    EXPECT_EQ(copy, (YRect{5, 5, 7, 7}));
    EXPECT_EQ(bitmap.At(5, 6), 0x00ABCDEFu);
    EXPECT_EQ(bitmap.At(8, 8), 0xFFFFFFFFu);
}

TEST(YBitmapTests, IndexedAlphaAndExpansion) {
    YBitmap bitmap;
    bitmap.CreateIndexed(3, 2);
    const uint32_t grey = 0xFF808080;
    bitmap.Fill(&grey);
    bitmap.GetPalette()[7] = 0xFF0000FF;
    // Index 4 is the pixel (1, 1) in a bitmap 3 wide.
    for (int i = 0; i < 6; ++i) bitmap.GetIndexData()[i] = uint8_t(i == 4 ? 7 : 0);
    // On an indexed bitmap the alpha goes into the palette entries; the indices must stay as they
    // are.
    bitmap.SetAlpha(128);
    EXPECT_EQ(bitmap.GetIndexData()[4], 7);
    EXPECT_EQ(bitmap.GetPalette()[7], 0x800000FFu);

    YBitmap copy(bitmap);
    EXPECT_TRUE(copy.IsIndexed());
    EXPECT_TRUE(copy.IsChanged());
    // Expansion replaces the indices by their palette colours, including the alpha set above.
    copy.ExpandIndexed();
    EXPECT_FALSE(copy.IsIndexed());
    EXPECT_EQ(copy.At(1, 1), 0x800000FFu);
    EXPECT_EQ(copy.At(0, 0), 0x80808080u);
    EXPECT_EQ(copy.GetClipRect(), (YRect{0, 0, 2, 1}));
}

TEST(YBitmapTests, FlipVerticalReversesRows) {
    YBitmap bitmap(2, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x) bitmap.At(x, y) = uint32_t(y * 10 + x);
    // A pixel holds y * 10 + x, so the value tells where it came from: 21 is column 1 of the old
    // last row. The middle row of three stays in place.
    bitmap.FlipVertical();
    EXPECT_EQ(bitmap.At(1, 0), 21u);
    EXPECT_EQ(bitmap.At(0, 1), 10u);
    EXPECT_EQ(bitmap.At(0, 2), 0u);
}
