/*
 * Checks how bitmaps and masks are read between pixels and brought to other sizes. Pattern
 * supplies pictures whose colour tells the position, so a wrong row or column shows up as a wrong
 * value. The tests go from single samples through stretched, halved and turned copies to whole
 * rows of samples. The last test ties the row sampler to the single-pixel sampler, so a change of
 * rounding in one of them has to be made in both.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "graphics/YAlphaMask.h"
#include "graphics/YBitmap.h"

namespace YBitmapSamplingTestsDetail {

// Red grows by 40 per column and blue by 30 per row. From x = 7 red runs into the alpha bits,
// which are set already, and from y = 9 blue carries into green, so large patterns repeat their
// low bytes but stay opaque.
YBitmap Pattern(int w, int h) {
    YBitmap bitmap(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) bitmap.At(x, y) = 0xFF000000u | uint32_t(x * 40) << 16 | uint32_t(y * 30);
    return bitmap;
}

} // namespace YBitmapSamplingTestsDetail

using namespace YBitmapSamplingTestsDetail;

// Halfway, green gets 255 * 129 >> 8 = 128 (0x80) and blue 255 * 127 >> 8 = 126 (0x7E). At whole
// positions the pixel must come back unmixed.
TEST(YBitmapSamplingTests, BilinearWeightsAreExactAtTheEnds) {
    YBitmap two(2, 1);
    two.At(0, 0) = 0x000000FF;
    two.At(1, 0) = 0x0000FF00;
    uint32_t out = 0;
    EXPECT_EQ(two.GetPixelBilinear(out, 0, 0), 0x000000FFu);
    // Weight 128 of 255: 129 and 127 of 256.
    EXPECT_EQ(two.GetPixelBilinear(out, 0.5f, 0), 0x0000807Eu);
    EXPECT_EQ(two.GetPixelBilinear(out, 1, 0), 0x0000FF00u);
    const YBitmap pattern = Pattern(5, 4);
    // The last pixel has no neighbour to the right or below, so it must be returned without mixing
    // in anything beyond the bitmap.
    EXPECT_EQ(pattern.GetPixelBilinear(out, 4, 3), pattern.At(4, 3));
    EXPECT_EQ(pattern.GetPixelBilinear(out, 2, 1), pattern.At(2, 1));
}

TEST(YBitmapSamplingTests, BicubicKeepsConstantsAndClampsOvershoot) {
    YBitmap flat(4, 4);
    const uint32_t grey = 0x80808080u;
    flat.Fill(&grey);
    uint32_t out = 0;
    // The cubic weights must add up to exactly one whole, or a flat grey would shift. Row 2.7 also
    // reaches for a row past the last one.
    EXPECT_EQ(flat.GetPixelBicubic(out, 1.3f, 2.7f), grey);
    YBitmap edge(4, 1);
    for (int x = 0; x < 4; ++x) edge.At(x, 0) = x < 2 ? 0xFF000000u : 0xFFFFFFFFu;
    // Both halves of the step are opaque, so alpha has to stay 255 while the colours change from
    // black to white.
    edge.GetPixelBicubic(out, 1.5f, 0);
    EXPECT_EQ(out >> 24, 255u);
    edge.GetPixelBicubic(out, 2.2f, 0);
    EXPECT_EQ(out & 255, 255u); // overshoot clamped
}

TEST(YBitmapSamplingTests, StretchCopyQualitiesAndCuts) {
    YBitmap target(10, 10);
    const YBitmap source = Pattern(1, 5);
    const uint32_t opaque = 0xFFFFFFFFu, half = 0x80FFFFFFu;
    YRect r{0, 0, 0, 9};
    // Ten target rows span five source rows with both ends matched, so target row y reads source
    // position y * 4/9.
    target.StretchCopy(r, source, 0, 0, 0, 4, &opaque, 1);
    EXPECT_EQ(target.At(0, 0), source.At(0, 0));
    EXPECT_EQ(target.At(0, 9), source.At(0, 4));
    EXPECT_EQ(target.At(0, 4), source.At(0, 2)); // 4 x 4/9 = 1.78: nearest row 2
    YBitmap untouched(10, 10);
    YRect q3{0, 0, 9, 9};
    untouched.StretchCopy(q3, Pattern(5, 5), 0, 0, 4, 4, &opaque, 3);
    // Quality 3 leaves the target as it was, and new bitmaps start out white.
    EXPECT_EQ(untouched.At(5, 5), 0xFFFFFFFFu);
    YRect scaled{0, 0, 4, 4};
    target.StretchCopy(scaled, Pattern(5, 5), 0, 0, 4, 4, &half, 2);
    // The sizes match, so the colour is copied unchanged; the alpha of the tint makes 0xFF into
    // 0x80, and it is stored instead of being blended with the target.
    EXPECT_EQ(target.At(3, 2), (Pattern(5, 5).At(3, 2) & 0xFFFFFF) | 0x80000000u);
}

TEST(YBitmapSamplingTests, ResamplingHalvesStretchesAndTurns) {
    YBitmap halved;
    halved.ResampleFrom(Pattern(100, 60), 50, 30, 0);
    EXPECT_EQ(halved.GetWidth(), 50);
    // Opaque blocks average their four pixels.
    const YBitmap full = Pattern(100, 60);
    uint32_t blue = 0;
    // The four steps visit (20,20), (21,20), (20,21) and (21,21). Their blues are 88, 88, 118 and
    // 118 after the cut to one byte: 412 >> 2 = 103.
    for (int k = 0; k < 4; ++k) blue += full.At(20 + k % 2, 20 + k / 2) & 255;
    EXPECT_EQ(halved.At(10, 10) & 255, blue >> 2);
    YBitmap stretchedTo51;
    stretchedTo51.ResampleFrom(full, 51, 30, 0);
    EXPECT_EQ(stretchedTo51.GetWidth(), 51);
    YBitmap block(2, 2);
    block.At(0, 0) = 0x00000000;
    block.At(1, 0) = 0x0000FF00;
    block.At(0, 1) = 0x000000FF;
    block.At(1, 1) = 0xFFFF0000;
    YBitmap half;
    half.HalveFrom(block);
    // Alpha is 255 / 4 = 63 (0x3F), but red stays 0xFF because colours are weighted by alpha. The
    // green and blue of the clear pixels must not bleed in.
    EXPECT_EQ(half.At(0, 0), 0x3FFF0000u);

    YBitmap wide(3, 2);
    wide.At(0, 1) = 0x11111111;
    // The bottom left pixel moves to the top left, and width and height change places.
    wide.RotateClockwise();
    EXPECT_EQ(wide.GetWidth(), 2);
    EXPECT_EQ(wide.GetHeight(), 3);
    EXPECT_EQ(wide.At(0, 0), 0x11111111u);

    YBitmap stretched = Pattern(5, 5);
    stretched.Resample(9, 9, 0);
    EXPECT_EQ(stretched.GetWidth(), 9);
    EXPECT_EQ(stretched.At(0, 0), Pattern(5, 5).At(0, 0));
    // With the ends matched, 9 columns step through the 5 by 4/8 = 0.5, so column 8 lands exactly
    // on column 4.
    EXPECT_EQ(stretched.At(8, 8), Pattern(5, 5).At(4, 4));
    EXPECT_EQ(stretched.GetClipRect(), (YRect{0, 0, 8, 8}));

    YBitmap empty;
    // A bitmap without pixels has nothing to sample, yet it must still take the requested size.
    empty.Resample(4, 4, 1);
    EXPECT_EQ(empty.GetWidth(), 4);
}

TEST(YBitmapSamplingTests, RotatedCopyAtAngleZeroCopiesThePicture) {
    const YBitmap source = Pattern(8, 8);
    YBitmap target(8, 8);
    target.SetClipRect(YRect{3, 0, 7, 7});
    const uint32_t opaque = 0xFFFFFFFFu;
    YRect r{0, 0, 7, 7};
    target.RotatedCopy(r, source, 0, 0, 7, 7, 0, &opaque);
    EXPECT_EQ(target.At(5, 6), source.At(5, 6));
    // Column 2 lies left of the clip rectangle, so it keeps the white of a new bitmap even though
    // the copy covers it.
    EXPECT_EQ(target.At(2, 6), 0xFFFFFFFFu);
}

TEST(YBitmapSamplingTests, MaskStretchWritesScaledCoverage) {
    YAlphaMask source, target;
    source.Create(1, 3);
    source.At(0, 0) = 0;
    source.At(0, 1) = 100;
    source.At(0, 2) = 255;
    target.ResampleFrom(source, 2, 6, 2);
    EXPECT_EQ(target.GetWidth(), 2);
    EXPECT_EQ(target.At(1, 5), 255);
    EXPECT_EQ(target.At(0, 0), 0);
    EXPECT_TRUE(target.IsChanged());
    YAlphaMask grown;
    grown.Create(2, 2);
    grown.Fill(255);
    grown.Resample(4, 4, 1);
    EXPECT_EQ(grown.At(3, 3), 255);
}

TEST(YBitmapSamplingTests, RowSamplesEqualSinglePixelSamples) {
    // Random words in every byte, so each weight of each channel shows.
    YBitmap noisy(7, 5);
    // A fixed seed gives the same pixels on each run, and unsigned arithmetic wraps in a defined
    // way.
    uint32_t state = 12345;
    for (int i = 0; i < 35; ++i) noisy.GetPixels()[i] = state = state * 1664525u + 1013904223u;
    // One column or one row leaves no second pixel to mix with in that direction.
    const YBitmap narrow = Pattern(1, 5), flat = Pattern(7, 1);
    for (const YBitmap* source : {static_cast<const YBitmap*>(&noisy), &narrow, &flat})
        for (float y : {0.0f, 0.37f, 1.5f, 3.99f, 4.0f, 9.0f, -2.0f})
            for (float step : {0.0f, 0.13f, 0.5f, 1.0f, 2.7f}) {
                uint32_t row[40];
                // Sample k lies at (3 + k) * step - 0.6. With step 2.7 the last one is at 112.8,
                // far past the right edge; y is passed in unclamped as well.
                source->GetRowBilinear(row, 3, 40, step, -0.6f, y);
                const float lastX = float(source->GetWidth() - 1), lastY = float(source->GetHeight() - 1);
                for (int k = 0; k < 40; ++k) {
                    // Positions beyond the bitmap are held at its edge.
                    const float x = std::clamp(float(3 + k) * step + -0.6f, 0.0f, lastX);
                    uint32_t single = 0;
                    source->GetPixelBilinear(single, x, std::clamp(y, 0.0f, lastY));
                    // The match must be exact to the bit, so both samplers have to derive and
                    // round their weights alike.
                    ASSERT_EQ(row[k], single)
                        << "width " << source->GetWidth() << " y " << y << " step " << step << " k " << k;
                }
            }
}
