/*
 * Paints small sample arrays into transparent bitmaps and checks single pixels or the number of
 * painted ones. The cases cover many samples per column, drawn as bars, fewer samples than
 * columns, drawn as connected lines, and input that paints nothing or throws. The expected rows
 * follow from the value range and the bitmap height.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/YException.h"
#include "graphics/YBitmap.h"
#include "graphics/YWaveform.h"
#include "testing/YExpectThrows.h"

namespace YWaveformTestsDetail {

// Counts pixels whose top byte, the alpha, is not 0; their colour does not matter.
int CountAlpha(const YBitmap& bitmap) {
    int count = 0;
    for (int64_t i = 0; i < bitmap.GetPixelCount(); ++i) count += bitmap.GetPixels()[i] >> 24 != 0;
    return count;
}

// The fill is white with alpha 0, so CountAlpha starts at 0 and later counts just what was
// painted.
YBitmap Transparent(int w, int h) {
    YBitmap bitmap(w, h);
    const uint32_t clear = 0x00FFFFFFu;
    bitmap.Fill(&clear);
    return bitmap;
}

} // namespace YWaveformTestsDetail

using namespace YWaveformTestsDetail;

TEST(YWaveformTests, BarsCoverOneRowForSilence) {
    // Ten samples fall on each of the 100 columns. The value 0 in the range -1 to 1 lies at (1 -
    // 0) x 25 = row 25, one pixel per column, hence 100 pixels.
    std::vector<float> zeros(1000, 0.0f);
    const float* channels[] = {zeros.data()};
    YBitmap bitmap = Transparent(100, 50);
    const uint32_t red = 0xFFFF0000u;
    bitmap.PaintWaveform(YSampleChannels{channels, 1000, 1}, false, 0, 999, -1, 1, &red, &red,
                         YWaveformScale::Linear);
    EXPECT_EQ(CountAlpha(bitmap), 100);
    for (int x = 0; x < 100; ++x) ASSERT_EQ(bitmap.At(x, 25), 0xFFFF0000u);
}

TEST(YWaveformTests, ChannelsAverageTheirColours) {
    std::vector<float> zeros(1000, 0.0f);
    const float* channels[] = {zeros.data(), zeros.data()};
    YBitmap bitmap = Transparent(100, 50);
    const uint32_t red = 0xFFFF0000u, blue = 0xFF0000FFu;
    bitmap.PaintWaveform(YSampleChannels{channels, 1000, 2}, false, 0, 999, -1, 1, &red, &blue,
                         YWaveformScale::Linear);
    // Red and blue are each 255 in one channel and 0 in the other: 255 / 2 truncates to 127, or
    // 0x7F, while alpha stays 255.
    EXPECT_EQ(bitmap.At(10, 25), 0xFF7F007Fu);
}

TEST(YWaveformTests, DecibelBarsRiseFromTheBottomWhenCrossingZero) {
    std::vector<float> wave(2000);
    // The signs alternate, so each column of 100 samples crosses zero; the louder 0.5 sets the
    // height of the bar.
    for (size_t i = 0; i < wave.size(); ++i) wave[i] = i % 2 ? 0.5f : -0.25f;
    const float* channels[] = {wave.data()};
    YBitmap bitmap = Transparent(20, 80);
    const uint32_t colour = 0xFF00FF00u;
    bitmap.PaintWaveform(YSampleChannels{channels, 2000, 1}, false, 0, 1999, 0, 1, &colour, &colour,
                         YWaveformScale::Decibel80);
    // 0.5 is -6 dB: log10(0.5) / 4 + 1 = 0.9247, so the bar starts at row trunc(0.0753 x 80) = 6.
    EXPECT_EQ(bitmap.At(5, 5) >> 24, 0u);
    EXPECT_EQ(bitmap.At(5, 6), colour);
    EXPECT_EQ(bitmap.At(5, 79), colour);
}

TEST(YWaveformTests, FewSamplesDrawConnectedLines) {
    std::vector<float> ramp(10);
    for (int i = 0; i < 10; ++i) ramp[size_t(i)] = float(i) / 9.0f;
    const float* channels[] = {ramp.data()};
    YBitmap bitmap = Transparent(100, 50);
    const uint32_t black = 0xFF000000u;
    bitmap.PaintWaveform(YSampleChannels{channels, 10, 1}, false, 0, 9, -1, 1, &black, &black,
                         YWaveformScale::Linear);
    EXPECT_EQ(bitmap.At(0, 25) >> 24, 255u); // the first point
    EXPECT_GE(bitmap.At(99, 0) >> 24, 1u);   // the ramp reaches the top right
    // The last sample is 1.0, so the pen ends at row 0, and at x = 100, one past the last column.
    EXPECT_EQ(bitmap.penPosition, (YPoint{100, 0}));

    // A range of one sample gives a level line over the full width: 3 / 9 lies at 0.667 x 25 =
    // 16.67, which truncates to row 16.
    YBitmap single = Transparent(100, 50);
    single.PaintWaveform(YSampleChannels{channels, 10, 1}, false, 3, 3, -1, 1, &black, &black,
                         YWaveformScale::Linear);
    const int row = int((1 - 3.0 / 9.0) * 25);
    for (int x = 0; x < 100; ++x) ASSERT_GE(single.At(x, row) >> 24, 240u) << x;
    YBitmap vertical = Transparent(50, 100);
    vertical.PaintWaveform(YSampleChannels{channels, 10, 1}, true, 3, 3, -1, 1, &black, &black,
                           YWaveformScale::Linear);
    EXPECT_EQ(CountAlpha(vertical), 0);
}

TEST(YWaveformTests, EmptyBitmapsAndRangesAreHandled) {
    std::vector<float> samples(4, 0.5f);
    const float* channels[] = {samples.data()};
    const uint32_t black = 0xFF000000u;
    YBitmap empty;
    ExpectThrows(
        [&] {
            empty.PaintWaveform(YSampleChannels{channels, 4, 1}, false, 0, 3, -1, 1, &black, &black,
                                YWaveformScale::Linear);
        },
        "Bitmap is not initialized.", 0);
    YBitmap bitmap = Transparent(10, 10);
    // No samples at all here, and a range that ends before it starts in the next call; both must
    // return without painting.
    bitmap.PaintWaveform(YSampleChannels{channels, 0, 1}, false, 0, 3, -1, 1, &black, &black,
                         YWaveformScale::Linear);
    bitmap.PaintWaveform(YSampleChannels{channels, 4, 1}, false, 3, 1, -1, 1, &black, &black,
                         YWaveformScale::Linear);
    EXPECT_EQ(CountAlpha(bitmap), 0);
    // Far end points are cut without wrapping.
    const YGraphLineStyle style{black, 240};
    // The coordinates differ by 4294967295, more than an int32_t holds. The line is y = x, so part
    // of it must appear in the bitmap.
    bitmap.DrawGraphLine(YPoint{INT32_MIN, INT32_MIN}, YPoint{INT32_MAX, INT32_MAX}, &style);
    EXPECT_GT(CountAlpha(bitmap), 0);
}
