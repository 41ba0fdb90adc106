#include <gtest/gtest.h>

#include <cmath>

#include "graphics/opengl/YOpenGLTexture.h"
#include "graphics/opengl/tests/YOpenGLTestWindow.h"
#include "graphics/software/YDrawerToYBitmap.h"

namespace OpenGLBlitTests {

constexpr uint32_t kBackground = 0xFF202020u;
constexpr double kPi = 3.14159265358979323846;

// Opaque pictures whose neighbouring pixels all differ, so that a shift by
// one pixel or a blend of neighbours shows.
YBitmap Picture(int32_t w, int32_t h, uint32_t seed) {
    YBitmap b(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b.At(x, y) = 0xFF000000u | uint32_t((x * 37 + seed) & 0xFF) << 16 |
                         uint32_t((y * 53 + seed) & 0xFF) << 8 | uint32_t((x * y + seed * 3) & 0xFF);
    return b;
}

// A smooth picture: filtered samples of it differ little between sampling rules.
YBitmap Gradient(int32_t w, int32_t h) {
    YBitmap b(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b.At(x, y) = 0xFF000000u | uint32_t(40 + 180 * x / std::max(w - 1, 1)) << 16 |
                         uint32_t(40 + 180 * y / std::max(h - 1, 1)) << 8 | 0x60u;
    return b;
}

uint32_t Rgb(uint32_t p) {
    return p & 0x00FFFFFFu;
}

struct BlitScene {
    YBitmap opaque = Picture(50, 40, 7);
    YBitmap pattern = Picture(16, 16, 91);
    YBitmap small = Gradient(10, 10);
    YBitmap turned = Gradient(40, 20);
    YBitmap arc = Gradient(80, 80);

    void Draw(YDrawer& d) {
        d.FillRectangle({0, 0, 299, 199}, kBackground, YMixingMode::Copy);
        d.BitBlt({10, 10, 59, 49}, &opaque, {0, 0}, 255, YMixingMode::AlphaBlend);
        d.PatBlt({70, 10, 149, 49}, &pattern, {0, 0, 15, 15}, 255, YMixingMode::AlphaBlend);
        d.StretchBlt(YRect{160, 10, 199, 49}, &small, {0, 0, 9, 9}, 255, YMixingMode::AlphaBlend);
        d.RotatedBlt({210, 60, 249, 79}, &turned, {0, 0, 39, 19}, float(kPi / 2), 255,
                     YMixingMode::AlphaBlend);
        d.StretchBltArc({10, 100, 89, 179}, &arc, {0, 0, 79, 79}, 0, kPi, 255, YMixingMode::AlphaBlend);
    }
};

TEST(YOpenGLBlits, SceneMatchesTheScreenAndTheSoftwareRenderer) {
    YOpenGLTestWindow window(300, 200);
    ASSERT_TRUE(window.IsReady()) << window.Drawer().GetErrorText().ToUtf8();
    BlitScene scene;
    const YBitmap gl = window.Paint([&](YDrawer& d) { scene.Draw(d); });
    const YBitmap screen = window.ReadScreen();
    YBitmap software(300, 200);
    YDrawerToYBitmap drawer(&software);
    drawer.SetClipRect({0, 0, 299, 199});
    scene.Draw(drawer);
    software.SetAlpha(255);
    SaveTestScreenshot(gl, "OpenGLBlitScene");
    SaveTestScreenshot(software, "OpenGLBlitSceneSoftware");

    // The frame read before the swap is what the screen shows.
    EXPECT_EQ(ComparePictures(gl, screen, {0, 0, 299, 199}).largest, 0);
    struct Case {
        const char* what;
        YRect r;
        int32_t tolerance;
    };
    // 1:1 and pattern blits sample texel centres: exact. Filtered ones map
    // pixel edges to edges on the GL and centres to centres in software,
    // and turned or sectored ones differ along their edges, so only the
    // inside of those is compared, within what the sampling rules allow.
    // The software drawer keeps a turned picture inside its destination,
    // the GL turns the whole quad: they share the middle of the destination.
    for (const Case& c :
         {Case{"1:1", {10, 10, 59, 49}, 0}, Case{"pattern", {70, 10, 149, 49}, 0},
          Case{"background", {260, 100, 299, 199}, 0}, Case{"stretched 4x", {162, 12, 197, 47}, 16},
          Case{"quarter turn", {222, 62, 237, 77}, 16}, Case{"half arc", {14, 104, 44, 175}, 16}}) {
        const YPictureDifference d = ComparePictures(gl, software, c.r);
        EXPECT_LE(d.largest, c.tolerance) << c.what << " at " << d.x << "," << d.y;
    }
}

TEST(YOpenGLBlits, BitBltCopiesOneToOneCutToTheSource) {
    YOpenGLTestWindow window(220, 220);
    ASSERT_TRUE(window.IsReady());
    const YBitmap source = Picture(50, 40, 3);
    const YBitmap frame = window.Paint([&](YDrawer& d) {
        d.FillRectangle({0, 0, 219, 219}, kBackground, YMixingMode::Copy);
        d.BitBlt({100, 100, 199, 199}, &source, {10, 5}, 255, YMixingMode::AlphaBlend);
    });
    for (int32_t y = 100; y <= 134; ++y)
        for (int32_t x = 100; x <= 139; ++x)
            ASSERT_EQ(frame.At(x, y), source.At(x - 90, y - 95)) << x << "," << y;
    EXPECT_EQ(frame.At(140, 100), kBackground);
    EXPECT_EQ(frame.At(100, 135), kBackground);
}

TEST(YOpenGLBlits, PatternsRepeatFromTheDestinationCorner) {
    YOpenGLTestWindow window(100, 40);
    ASSERT_TRUE(window.IsReady());
    const YBitmap pattern = Picture(16, 16, 11);
    const YBitmap strip = Picture(20, 8, 5);
    const YBitmap frame = window.Paint([&](YDrawer& d) {
        d.FillRectangle({0, 0, 99, 39}, kBackground, YMixingMode::Copy);
        d.PatBlt({0, 0, 39, 19}, &pattern, {0, 0, 15, 15}, 255, YMixingMode::AlphaBlend);
        d.StretchBltH({0, 20, 99, 39}, &strip, {0, 0, 19, 7}, 255, YMixingMode::AlphaBlend);
    });
    // 2.5 patterns across, 1.25 down.
    for (int32_t y = 0; y <= 19; ++y)
        for (int32_t x = 0; x <= 39; ++x)
            ASSERT_EQ(frame.At(x, y), pattern.At(x % 16, y % 16)) << x << "," << y;
    EXPECT_EQ(frame.At(40, 0), kBackground);
    // The strip is stretched across 100 pixels; its rows repeat every 8.
    for (int32_t y = 28; y <= 39; ++y)
        for (int32_t x = 0; x <= 99; ++x)
            ASSERT_EQ(frame.At(x, y), frame.At(x, 20 + (y - 20) % 8)) << x << "," << y;
}

// A pattern whose source lies beyond its bitmap, or starts before it, has
// nothing to repeat: the GL would otherwise draw a mirrored quad.
TEST(YOpenGLBlits, PatternsOutsideTheirBitmapDrawNothing) {
    YOpenGLTestWindow window(60, 60);
    ASSERT_TRUE(window.IsReady());
    const YBitmap pattern = Picture(16, 16, 1);
    for (const YRect& source :
         {YRect{16, 0, 31, 15}, YRect{0, 20, 15, 35}, YRect{-4, 0, 11, 15}, YRect{0, -1, 15, 14}}) {
        const YBitmap frame = window.Paint([&](YDrawer& d) {
            d.FillRectangle({0, 0, 59, 59}, kBackground, YMixingMode::Copy);
            d.PatBlt({5, 5, 54, 54}, &pattern, source, 255, YMixingMode::AlphaBlend);
            d.StretchBltH({5, 5, 54, 54}, &pattern, source, 255, YMixingMode::AlphaBlend);
            d.StretchBltV({5, 5, 54, 54}, &pattern, source, 255, YMixingMode::AlphaBlend);
        });
        for (int32_t y = 0; y < 60; y += 3)
            for (int32_t x = 0; x < 60; x += 3)
                ASSERT_EQ(frame.At(x, y), kBackground)
                    << source.x1 << "," << source.y1 << " at " << x << "," << y;
    }
}

// The wrap mode follows each draw: a bitmap first drawn stretched, then
// repeated as a whole, repeats instead of smearing its last column.
TEST(YOpenGLBlits, ABitmapDrawnPlainThenTiledRepeats) {
    YOpenGLTestWindow window(64, 16);
    ASSERT_TRUE(window.IsReady());
    const YBitmap pattern = Picture(16, 16, 23);
    const YBitmap frame = window.Paint([&](YDrawer& d) {
        d.StretchBlt(YRect{0, 0, 15, 15}, &pattern, {0, 0, 15, 15}, 255, YMixingMode::AlphaBlend);
        d.PatBlt({16, 0, 63, 15}, &pattern, {0, 0, 15, 15}, 255, YMixingMode::AlphaBlend);
    });
    for (int32_t x = 16; x < 64; ++x) ASSERT_EQ(frame.At(x, 7), pattern.At(x % 16, 7)) << x;
}

TEST(YOpenGLBlits, SharpBitmapsEnlargeWithoutFilteringOnlyWhenBothSidesGrow) {
    YOpenGLTestWindow window(100, 60);
    ASSERT_TRUE(window.IsReady());
    YBitmap sharp = Picture(10, 10, 9);
    sharp.SetFlags(uint8_t(sharp.GetFlags() | YImage::kTextureBit));
    const YBitmap frame = window.Paint([&](YDrawer& d) {
        d.StretchBlt(YRect{0, 0, 39, 39}, &sharp, {0, 0, 9, 9}, 255, YMixingMode::AlphaBlend);
        d.StretchBlt(YRect{50, 0, 89, 9}, &sharp, {0, 0, 9, 9}, 255, YMixingMode::AlphaBlend);
    });
    // 4 x 4 blocks of the source's own pixels.
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 40; ++x) ASSERT_EQ(frame.At(x, y), sharp.At(x / 4, y / 4)) << x << "," << y;
    // Stretched along one side only, neighbours blend.
    int32_t blended = 0;
    for (int32_t x = 50; x < 90; ++x) blended += frame.At(x, 5) != sharp.At((x - 50) / 4, 5);
    EXPECT_GT(blended, 10);
}

TEST(YOpenGLBlits, AQuarterTurnPutsTheTopEdgeOnTheLeft) {
    YOpenGLTestWindow window(140, 140);
    ASSERT_TRUE(window.IsReady());
    YBitmap source(20, 10);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 20; ++x) source.At(x, y) = y < 2 ? 0xFFFF0000u : 0xFF0000FFu;
    const YBitmap frame = window.Paint([&](YDrawer& d) {
        d.FillRectangle({0, 0, 139, 139}, kBackground, YMixingMode::Copy);
        d.RotatedBlt({100, 100, 119, 109}, &source, {0, 0, 19, 9}, float(kPi / 2), 255,
                     YMixingMode::AlphaBlend);
    });
    // 10 wide and 20 tall about the centre (109.5, 104.5); red on the left.
    EXPECT_EQ(Rgb(frame.At(105, 104)), 0xFF0000u);
    EXPECT_EQ(Rgb(frame.At(113, 104)), 0x0000FFu);
    EXPECT_EQ(Rgb(frame.At(109, 95)), 0x0000FFu);
    EXPECT_EQ(Rgb(frame.At(109, 114)), 0x0000FFu);
    EXPECT_EQ(frame.At(103, 104), kBackground);
    EXPECT_EQ(frame.At(116, 104), kBackground);
    EXPECT_EQ(frame.At(109, 92), kBackground);
}

TEST(YOpenGLBlits, ArcsDrawTheSectorBetweenTheirAngles) {
    YOpenGLTestWindow window(100, 100);
    ASSERT_TRUE(window.IsReady());
    YBitmap white(8, 8);
    const auto draw = [&](double a, double b) {
        return window.Paint([&](YDrawer& d) {
            d.FillRectangle({0, 0, 99, 99}, 0xFF000000u, YMixingMode::Copy);
            d.StretchBltArc({10, 10, 89, 89}, &white, {0, 0, 7, 7}, a, b, 255, YMixingMode::AlphaBlend);
        });
    };
    struct Case {
        double a, b;
        bool left, right, topLeft, bottomRight;
    };
    for (const Case& c :
         {Case{0, kPi, true, false, true, false}, Case{kPi, 0, true, false, true, false},
          Case{0, 2 * kPi, true, true, true, true}, Case{1, 1, false, false, false, false},
          Case{kPi, 2 * kPi, false, true, false, true}, Case{kPi / 2, kPi, false, false, true, false}}) {
        const YBitmap frame = draw(c.a, c.b);
        EXPECT_EQ(frame.At(20, 50) == 0xFFFFFFFFu, c.left) << c.a << ".." << c.b;
        EXPECT_EQ(frame.At(80, 50) == 0xFFFFFFFFu, c.right) << c.a << ".." << c.b;
        EXPECT_EQ(frame.At(20, 20) == 0xFFFFFFFFu, c.topLeft) << c.a << ".." << c.b;
        EXPECT_EQ(frame.At(80, 80) == 0xFFFFFFFFu, c.bottomRight) << c.a << ".." << c.b;
    }
}

TEST(YOpenGLBlits, AMaskOutsideTheClipIsNotEvenUploaded) {
    YOpenGLTestWindow window(40, 40);
    ASSERT_TRUE(window.IsReady());
    YAlphaMask mask, outside;
    for (YAlphaMask* m : {&mask, &outside}) {
        m->Create(8, 8);
        m->Fill(255);
    }
    const YBitmap frame = window.Paint([&](YDrawer& d) {
        d.FillRectangle({0, 0, 39, 39}, kBackground, YMixingMode::Copy);
        d.SetClipRect({0, 0, 19, 19});
        d.AlphaMask({25, 25, 32, 32}, &outside, {0, 0}, 0xFFFFFFFFu, YMixingMode::AlphaBlend);
        d.AlphaMask({15, 15, 22, 22}, &mask, {0, 0}, 0xFFFF0000u, YMixingMode::AlphaBlend);
    });
    // The second one is cut by the scissor at the clip's edge.
    EXPECT_EQ(frame.At(19, 19), 0xFFFF0000u);
    EXPECT_EQ(frame.At(20, 20), kBackground);
    EXPECT_EQ(frame.At(28, 28), kBackground);
    EXPECT_EQ(outside.GetTexture(), nullptr);
    EXPECT_NE(mask.GetTexture(), nullptr);
}

} // namespace OpenGLBlitTests
