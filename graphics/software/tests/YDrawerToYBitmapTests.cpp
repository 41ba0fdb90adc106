#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/YColor.h"
#include "graphics/YMixingMode.h"
#include "graphics/YOffsetDrawer.h"
#include "graphics/YPNGImage.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "graphics/software/tests/YDrawerFixtures.h"
#include "testing/YTestPaths.h"

using namespace YDrawerFixtures;

TEST(YDrawerToYBitmapTests, PixelKernelsMatchTheBlendTable) {
    // Every mode over a spread of destinations, sources and alphas.
    const uint32_t dests[] = {0xFF000000, 0xFFFFFFFF, 0x00808080, 0xC8647F80,
                              0x01FF7F00, 0xFF1E90FF, 0x80C80A01};
    const uint32_t srcs[] = {0xFF000000, 0xFFFFFFFF, 0xFFFF0000, 0x8033CC99,
                             0x00FEDCBA, 0xFF808080, 0xFF017FFE};
    const int alphas[] = {0, 1, 100, 128, 254, 255};
    for (int mode = 1; mode <= 26; ++mode)
        for (uint32_t d : dests)
            for (uint32_t s : srcs)
                for (int a : alphas) {
                    uint32_t pixel = d;
                    switch (mode) {
#define CASE(M)                                                                                              \
    case M:                                                                                                  \
        YPixelBlend::Blend<M>(pixel, s, uint32_t(a));                                                        \
        break;
                        CASE(1)
                        CASE(2)
                        CASE(3)
                        CASE(4)
                        CASE(5)
                        CASE(6)
                        CASE(7)
                        CASE(8)
                        CASE(9)
                        CASE(10)
                        CASE(11)
                        CASE(12)
                        CASE(13)
                        CASE(14)
                        CASE(15)
                        CASE(16)
                        CASE(17) CASE(18) CASE(19) CASE(20) CASE(21) CASE(22) CASE(23) CASE(24) CASE(25)
                            CASE(26)
#undef CASE
                    }
                    ASSERT_EQ(pixel, Reference(mode, d, s, a))
                        << MixingModeName(YMixingMode(mode)) << std::hex << " d=" << d << " s=" << s
                        << " a=" << a;
                }
}

TEST(YDrawerToYBitmapTests, BlendEdgeCasesHoldTheirNumbers) {
    struct Case {
        int mode;
        uint32_t dest, src;
        int a;
        uint32_t expected;
    };
    for (const Case& c :
         {Case{2, 0xFF000064, 0xFF000000, 255, 0xFF000000},  // Combine s 0, d 100
          Case{2, 0xFF0000C8, 0xFF0000FF, 255, 0xFF0000FF},  // Combine s 255, d 200
          Case{22, 0xFF000050, 0xFF000032, 255, 0xFF000000}, // Difference s 50 d 80
          Case{23, 0xFF0082C8, 0xFF000000, 255, 0xFF00B2FF}, // IncContrast 130 -> 178, 200 -> 255
          Case{23, 0xFF00877F, 0xFF000000, 255, 0xFF00FF7F}, // 135 -> 255, 127 stays
          Case{24, 0xFF10F080, 0xFF000000, 255, 0xFF7F7F7F}, // DecContrast black source
          Case{25, 0xFF102030, 0xFFFFFFFF, 255, 0xFFFFFFFF}, // LightenByContrast white
          Case{26, 0xFF102030, 0xFF000000, 255, 0xFF000000}, // DarkenByContrast black
          Case{13, 0xC8102030, 0xFF405060, 100, 0xFF223242}, // Overlay raises alpha to 255
          Case{13, 0x00102030, 0xFF405060, 0, 0x00405060},   // Overlay on transparent
          Case{1, 0x40C86401, 0x40C86401, 128, 0x40C76300},  // self-mix lowers by one
          Case{7, 0xFF808080, 0xFFFF0000, 255, 0xFF808080},  // Color keeps grey
          Case{10, 0xFF808080, 0xFFFF0000, 255, 0xFF800000}, // CopyS turns grey red
          Case{20, 0x7F000000, 0xFF404040, 255, 0x7F404040}, // Lighten on black
          Case{21, 0x7F000000, 0xFF404040, 255, 0x7F000000}}) {
        uint32_t pixel = c.dest;
        YBitmap one(1, 1);
        one.At(0, 0) = c.dest;
        switch (c.mode) {
        case 1:
            YDrawerToYBitmap::PlotPixel<1>(c.src | 0xFF000000, one, 0, 0, c.a);
            break;
        case 2:
            YDrawerToYBitmap::PlotPixel<2>(c.src, one, 0, 0, c.a);
            break;
        case 7:
            YDrawerToYBitmap::PlotPixel<7>(c.src, one, 0, 0, c.a);
            break;
        case 10:
            YDrawerToYBitmap::PlotPixel<10>(c.src, one, 0, 0, c.a);
            break;
        case 13:
            YDrawerToYBitmap::PlotPixel<13>(c.src, one, 0, 0, c.a);
            break;
        case 20:
            YDrawerToYBitmap::PlotPixel<20>(c.src, one, 0, 0, c.a);
            break;
        case 21:
            YDrawerToYBitmap::PlotPixel<21>(c.src, one, 0, 0, c.a);
            break;
        case 22:
            YDrawerToYBitmap::PlotPixel<22>(c.src, one, 0, 0, c.a);
            break;
        case 23:
            YDrawerToYBitmap::PlotPixel<23>(c.src, one, 0, 0, c.a);
            break;
        case 24:
            YDrawerToYBitmap::PlotPixel<24>(c.src, one, 0, 0, c.a);
            break;
        case 25:
            YDrawerToYBitmap::PlotPixel<25>(c.src, one, 0, 0, c.a);
            break;
        case 26:
            YDrawerToYBitmap::PlotPixel<26>(c.src, one, 0, 0, c.a);
            break;
        }
        pixel = one.At(0, 0);
        EXPECT_EQ(pixel, c.expected) << "mode " << c.mode << std::hex << " d=" << c.dest;
    }
}

TEST(YDrawerToYBitmapTests, SampleAndMixKernelsLeaveTheirAlphaInTheCallersWord) {
    YBitmap one(1, 1);
    one.At(0, 0) = 0xFF204060;
    uint32_t sample = 0xFE8090A0;
    YDrawerToYBitmap::BlendSample<4>(0xFFFFFFFF, one, 0, 0, sample);
    EXPECT_EQ(sample >> 24, 254u);
    EXPECT_EQ(one.At(0, 0), Reference(4, 0xFF204060, 0xFE8090A0, 254));

    uint32_t pixel = 0xFF808080, colour = 0x80FF0000;
    YDrawerToYBitmap::MixColor<10>(&pixel, colour);
    EXPECT_EQ(colour, 0x80800000u);
    EXPECT_EQ(pixel, Reference(10, 0xFF808080, 0xFFFF0000, 128));
}

// The test card: 26 swatches over a gradient, each a fill, a blit and an
// outline in its mode, equals the bitmap computed from the blend table.
TEST(YDrawerToYBitmapTests, TestCardOfAllModesEqualsTheFormulas) {
    constexpr int kSwatch = 24;
    YBitmap card(13 * kSwatch, 2 * kSwatch), expected(13 * kSwatch, 2 * kSwatch);
    PaintGradient(card);
    PaintGradient(expected);
    YBitmap source(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) source.At(x, y) = Pack(x * 16, 255 - y * 16, (x * y) & 255, x * 17);

    YDrawerToYBitmap drawer(&card);
    const uint32_t fill = 0xA03C8CDC, opaque = 0xFFF01020, outline = 0x80FFC000;
    const uint8_t opacity = 200;
    for (int mode = 1; mode <= 26; ++mode) {
        const YMixingMode m = YMixingMode(mode);
        const int x0 = (mode - 1) % 13 * kSwatch, y0 = (mode - 1) / 13 * kSwatch;
        // Drawn with reversed corners: the fill orders them.
        drawer.FillRectangle(YRect{x0 + 20, y0 + 20, x0 + 2, y0 + 2}, fill, m);
        drawer.FillRectangle(YRect{x0 + 3, y0 + 17, x0 + 8, y0 + 21}, opaque, m);
        drawer.BitBlt(YRect{x0 + 6, y0 + 6, x0 + 30, y0 + 30}, &source, YPoint{2, 3}, opacity, m);
        drawer.Rectangle(YRect{x0 + 22, y0 + 22, x0 + 1, y0 + 1}, outline, m);

        const auto fillRef = [&](int x1, int y1, int x2, int y2, uint32_t colour) {
            for (int y = y1; y <= y2; ++y)
                for (int x = x1; x <= x2; ++x) {
                    uint32_t& p = expected.At(x, y);
                    if (mode == 12 || (mode == 1 && colour >> 24 == 255))
                        p = colour;
                    else
                        p = Reference(mode, p, colour, int(colour >> 24));
                }
        };
        fillRef(x0 + 2, y0 + 2, x0 + 20, y0 + 20, fill);
        fillRef(x0 + 3, y0 + 17, x0 + 8, y0 + 21, opaque);
        // The blit is cut by the source (14 x 13 from (2, 3)) and by the card.
        for (int y = y0 + 6; y <= std::min(y0 + 6 + 12, expected.GetHeight() - 1); ++y)
            for (int x = x0 + 6; x <= x0 + 6 + 13; ++x) {
                const uint32_t s = source.At(2 + x - (x0 + 6), 3 + y - (y0 + 6));
                uint32_t& p = expected.At(x, y);
                p = mode == 12 ? s : Reference(mode, p, s, int(((s >> 24) + 1) * opacity >> 8));
            }
        for (int y = y0 + 1; y <= y0 + 22; ++y)
            for (int x = x0 + 1; x <= x0 + 22; ++x) {
                if (y != y0 + 1 && y != y0 + 22 && x != x0 + 1 && x != x0 + 22) continue;
                uint32_t& p = expected.At(x, y);
                p = mode == 12 ? outline : Reference(mode, p, outline, int(outline >> 24));
            }
    }
    SaveBitmapAsPNG(card, YString::FromUtf8(YTestScreenshotPath("TestCard.png")));
    for (int y = 0; y < card.GetHeight(); ++y)
        for (int x = 0; x < card.GetWidth(); ++x)
            ASSERT_EQ(card.At(x, y), expected.At(x, y))
                << "x " << x << " y " << y << " "
                << MixingModeName(YMixingMode(x / kSwatch + 1 + 13 * (y / kSwatch)));
}

TEST(YDrawerToYBitmapTests, ModesOutsideTheTableDrawNothing) {
    YBitmap bitmap(4, 4), source(4, 4);
    const uint32_t black = 0xFF000000;
    source.Fill(&black);
    YDrawerToYBitmap drawer(&bitmap);
    for (int mode : {0, 27, -1, 1000}) {
        drawer.FillRectangle(YRect{0, 0, 3, 3}, black, YMixingMode(mode));
        drawer.BitBlt(YRect{0, 0, 3, 3}, &source, YPoint{}, 255, YMixingMode(mode));
        drawer.Rectangle(YRect{0, 0, 3, 3}, black, YMixingMode(mode));
    }
    for (int i = 0; i < 16; ++i) EXPECT_EQ(bitmap.GetPixels()[i], 0xFFFFFFFFu);
}

TEST(YDrawerToYBitmapTests, OutlineBlendsEachPixelOnceInEveryShape) {
    struct Case {
        YRect r;
        int pixels;
    };
    for (const Case& c : {Case{{2, 2, 10, 6}, 24}, Case{{2, 5, 10, 5}, 9}, Case{{2, 5, 10, 6}, 18},
                          Case{{4, 1, 4, 9}, 9}, Case{{4, 4, 4, 4}, 1}, Case{{10, 6, 2, 2}, 24}}) {
        YBitmap bitmap(12, 12);
        YDrawerToYBitmap drawer(&bitmap);
        drawer.Rectangle(c.r, 0x80000000u, YMixingMode::AlphaBlend);
        int changed = 0;
        for (int i = 0; i < 144; ++i) {
            if (bitmap.GetPixels()[i] == 0xFFFFFFFFu) continue;
            ++changed;
            EXPECT_EQ(bitmap.GetPixels()[i], 0xFF7E7E7Eu); // (255 x 127) >> 8, once
        }
        EXPECT_EQ(changed, c.pixels);
    }
}

TEST(YDrawerToYBitmapTests, OffsetDrawerMovesDrawingCoordinates) {
    YBitmap bitmap(100, 60);
    YDrawerToYBitmap drawer(&bitmap);
    YOffsetDrawer moved(&drawer, YPoint{5, 7});
    EXPECT_EQ(moved.GetWidth(), 95);
    YOffsetDrawer back(&drawer, YPoint{-10, -20});
    EXPECT_EQ(back.GetWidth(), 110);
    YOffsetDrawer sized(&drawer, YPoint{-10, -20}, 50, 0);
    EXPECT_EQ(sized.GetWidth(), 50);

    YRect r{0, 0, 9, 9};
    moved.FillRectangle(r, 0xFF000000u, YMixingMode::Copy);
    EXPECT_EQ(r, (YRect{0, 0, 9, 9}));
    EXPECT_EQ(bitmap.At(5, 7), 0xFF000000u);
    EXPECT_EQ(bitmap.At(14, 16), 0xFF000000u);
    EXPECT_EQ(bitmap.At(15, 16), 0xFFFFFFFFu);
    EXPECT_EQ(bitmap.At(4, 7), 0xFFFFFFFFu);

    drawer.SetClipRect(YRect{5, 7, 14, 16});
    EXPECT_EQ(moved.GetClipRect(), (YRect{0, 0, 9, 9}));
    // The second BitBlt reaches the proxy's first, which moves it.
    YBitmap source(2, 2);
    const uint32_t red = 0xFFFF0000;
    source.Fill(&red);
    moved.BitBltCopying(YRect{0, 0, 1, 1}, &source, YPoint{}, 255, YMixingMode::AlphaBlend);
    EXPECT_EQ(bitmap.At(5, 7), red);
}

TEST(YDrawerToYBitmapTests, ClipGuardNarrowsAndRestoresOnce) {
    YBitmap bitmap(50, 50);
    YDrawerToYBitmap drawer(&bitmap);
    drawer.SetClipRect(YRect{10, 10, 30, 30});
    {
        YClipRectGuard outside(&drawer, YRect{40, 40, 45, 45}, true);
        EXPECT_TRUE(outside.IsEmpty());
        EXPECT_EQ(drawer.GetClipRect(), (YRect{10, 10, 30, 30}));
    }
    {
        YClipRectGuard guard(&drawer, YRect{0, 20, 40, 25}, false);
        EXPECT_EQ(drawer.GetClipRect(), (YRect{0, 20, 40, 25}));
        guard.SetRect(YRect{40, 40, 45, 45}, true);
        EXPECT_TRUE(guard.IsEmpty());
        EXPECT_EQ(drawer.GetClipRect(), (YRect{0, 20, 40, 25}));
        guard.Restore();
        EXPECT_EQ(drawer.GetClipRect(), (YRect{10, 10, 30, 30}));
        drawer.SetClipRect(YRect{1, 1, 2, 2});
    }
    // Already restored: the destructor does not restore again.
    EXPECT_EQ(drawer.GetClipRect(), (YRect{1, 1, 2, 2}));
}

TEST(YDrawerToYBitmapTests, RealStretchDestinationRoundsHalvesToEven) {
    // Records the integer rectangle that reaches the first StretchBlt.
    struct Recorder : YDrawerToYBitmap {
        using YDrawerToYBitmap::StretchBlt;
        void StretchBlt(YRect destination, const YBitmap*, YRect, uint8_t, YMixingMode) override {
            seen = destination;
        }
        YRect seen;
    } recorder;
    recorder.StretchBlt(YRectF{0.5, 1.5, 2.5, 3.49}, nullptr, YRect{}, 255, YMixingMode::AlphaBlend);
    EXPECT_EQ(recorder.seen, (YRect{0, 2, 2, 3}));
}

TEST(YDrawerToYBitmapTests, ModeNamesAreAKeywordTable) {
    EXPECT_EQ(FindMixingMode(YString::Static("alphablend")), 1);
    EXPECT_EQ(FindMixingMode(YString::Static("DarkenByContrast")), 26);
    EXPECT_EQ(FindMixingMode(YString::Static("None")), 0);
    EXPECT_EQ(FindMixingMode(YString::Static("Blend")), -1);
}
