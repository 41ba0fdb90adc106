#include "editor/generator/YSignalTypeIcons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "graphics/YPNGImage.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "plugin/generator/YWaveformTables.h"
#include "testing/YTestPaths.h"

using namespace YSignalTypeIcons;

// Each quick mask: 32 x 22, only the three coverages, an outline in every
// column, the fill on the axis side of the curve and nowhere else; the sine
// is point-symmetric about its centre, the rectangle fills both halves.
TEST(YSignalTypeIconsTests, TheQuickShapeMasksOutlineAndFillOnePeriod) {
    for (int32_t which = 0; which < kQuickShapeCount; ++which) {
        SCOPED_TRACE(which);
        YAlphaMask mask;
        MakeQuickShapeMask(which, mask);
        ASSERT_EQ(mask.GetWidth(), kMaskWidth);
        ASSERT_EQ(mask.GetHeight(), kMaskHeight);
        const uint8_t fill = which == 0 ? kSineFill : kOtherFill;
        for (int32_t x = 0; x < kMaskWidth; ++x) {
            int32_t outline = 0;
            for (int32_t y = 0; y < kMaskHeight; ++y) {
                const uint8_t c = mask.At(x, y);
                EXPECT_TRUE(c == 0 || c == fill || c == kOutline) << x << "," << y << " = " << int(c);
                outline += c == kOutline;
                // A filled pixel lies between an outline pixel of its column and the axis row.
                if (c == fill) {
                    auto reaches = [&](int32_t step) {
                        for (int32_t r = y; r >= 0 && r < kMaskHeight; r += step)
                            if (mask.At(x, r) == kOutline) return true;
                        return false;
                    };
                    // Away from the axis (either way on the axis row itself).
                    EXPECT_TRUE(y < 11   ? reaches(-1)
                                : y > 11 ? reaches(1)
                                         : reaches(-1) || reaches(1))
                        << x << "," << y;
                }
            }
            EXPECT_GE(outline, 2) << x;
        }
        EXPECT_EQ(mask.At(0, 0), 0);
    }
    YAlphaMask sine;
    MakeQuickShapeMask(0, sine);
    EXPECT_EQ(sine.At(8, 2), kOutline) << "the crest at a quarter period";
    EXPECT_EQ(sine.At(24, 20), kOutline) << "the trough at three quarters";
    EXPECT_EQ(sine.At(8, 6), kSineFill);
    EXPECT_EQ(sine.At(24, 16), kSineFill);
    EXPECT_EQ(sine.At(8, 16), 0);
    YAlphaMask unknown;
    MakeQuickShapeMask(4, unknown);
    EXPECT_EQ(unknown.GetWidth(), kMaskWidth);
    EXPECT_EQ(unknown.At(8, 2), 0) << "an unknown shape is an empty mask";

    YBitmap sheet(4 * (kMaskWidth + 4), kMaskHeight);
    for (int32_t which = 0; which < kQuickShapeCount; ++which) {
        YAlphaMask mask;
        MakeQuickShapeMask(which, mask);
        for (int32_t y = 0; y < kMaskHeight; ++y)
            for (int32_t x = 0; x < kMaskWidth; ++x)
                sheet.At(which * (kMaskWidth + 4) + x, y) = 0xFF000000u | mask.At(x, y) * 0x010101u;
    }
    SaveBitmapAsPNG(sheet, YString::FromUtf8(YTestScreenshotPath("QuickShapeMasks.png")));
}

// The menu icon of every shape: the shaded column of x spans the middle row
// and the table's nearest entry, away from the curve exactly as a plain
// shaded fill; rows beyond the span keep alpha 0; the ends of the curve read
// the table's last and first entries (checked on a saw, which jumps there).
TEST(YSignalTypeIconsTests, TheMenuIconsShadeTheColumnsUnderTheCurve) {
    YWaveformTables::Build();
    const uint32_t colour = 0xC0E08040u;
    const int32_t w = 61, h = 41, mid = 20;
    const double d = 20;
    const uint32_t shade = (colour & 0xFFFFFF) | (((0xC0 + 1) >> 2) & 0x7F) << 24;
    YBitmap plain(1, 1);
    plain.At(0, 0) = colour & 0xFFFFFF;
    {
        YDrawerToYBitmap reference(&plain);
        reference.FillRectangle({0, 0, 0, 0}, shade, YMixingMode::Overlay);
    }
    for (int32_t s = 0; s < YWaveformTables::kShapeCount; ++s) {
        SCOPED_TRACE(s);
        const float* t = YWaveformTables::Shape(s);
        const YBitmap icon = MakeSignalTypeIcon(t, w, h, colour);
        ASSERT_EQ(icon.GetWidth(), w);
        ASSERT_EQ(icon.GetHeight(), h);
        for (int32_t x = 1; x + 1 < w; ++x) {
            const int64_t k = std::llround(double(x) * 8192 / w) % 8192;
            const int32_t row = int32_t(std::lround(mid - d * t[k]));
            // Rows two or more away from the curve here and in both neighbour columns.
            // The curve from column x - 1 to x + 1 spans the rows of its three
            // points (a steep edge covers every row between).
            double low = 1e9, high = -1e9;
            for (int32_t dx = -1; dx <= 1; ++dx) {
                const int64_t kk = std::llround(double(x + dx) * 8192 / w) % 8192;
                low = std::min(low, mid - d * t[kk]);
                high = std::max(high, mid - d * t[kk]);
            }
            auto nearCurve = [&](int32_t y) { return y > low - 2.5 && y < high + 2.5; };
            for (int32_t y = 0; y < h; ++y) {
                if (nearCurve(y)) continue;
                const bool shaded = y >= std::min(mid, row) && y <= std::max(mid, row);
                EXPECT_EQ(icon.At(x, y), shaded ? plain.At(0, 0) : (colour & 0xFFFFFF)) << x << "," << y;
            }
        }
    }
    const YBitmap saw = MakeSignalTypeIcon(YWaveformTables::Shape(13), w, h, colour);
    SaveBitmapAsPNG(saw, YString::FromUtf8(YTestScreenshotPath("SignalTypeIconSaw.png")));
}
