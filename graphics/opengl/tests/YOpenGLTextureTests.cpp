/*
 * Checks how bitmaps and alpha masks become GL textures: the size and scale they get, when a part
 * gets a sub-texture, when a texture is reused or uploaded again, and what is left when the bitmap
 * or its pixels go. The fixture supplies a window, and the GL work runs inside a paint cycle
 * because it needs a current context. Some tests change the process-wide GL state to force a path.
 * Results are judged by reading texels back, by the captured frame or by the counts of live and
 * queued textures.
 */
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <vector>

#include "graphics/YIMGImage.h"
#include "graphics/YImageEntry.h"
#include "graphics/opengl/YOpenGLTexture.h"
#include "graphics/opengl/tests/YOpenGLTestWindow.h"
#include "io/streams/YMemoryStream.h"

namespace OpenGLTextureTests {

// Red holds x and green holds y, each modulo 256, so a pixel tells where it came from: (99, 5) is
// 0xFF630500.
YBitmap Numbered(int32_t w, int32_t h) {
    YBitmap b(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b.At(x, y) = 0xFF000000u | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8;
    return b;
}

// The texels of a bound texture as 32-bit words (blue lowest).
std::vector<uint32_t> Texels(const YOpenGLTexture& t) {
    // Sized by the texture, not the bitmap, so padding is read too and texel (x, y) lies at y *
    // GetTextureWidth() + x.
    std::vector<uint32_t> texels(size_t(t.GetTextureWidth()) * size_t(t.GetTextureHeight()));
    glBindTexture(GL_TEXTURE_2D, t.GetName());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texels;
}

// Reads the S direction only. Like Texels, it needs a current context and leaves no 2D texture
// bound.
GLint WrapOf(const YOpenGLTexture& t) {
    GLint wrap = 0;
    glBindTexture(GL_TEXTURE_2D, t.GetName());
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    glBindTexture(GL_TEXTURE_2D, 0);
    return wrap;
}

class YOpenGLTextureTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests use the window without
    // checking it again.
    void SetUp() override { ASSERT_TRUE(window.IsReady()) << window.Drawer().GetErrorText().ToUtf8(); }
    // Runs body with the window's context current.
    template <typename Body> void InPaint(Body&& body) {
        // The captured frame is dropped. An ASSERT that fails inside body leaves only that lambda;
        // the code after InPaint still runs.
        window.Paint([&](YDrawer&) { body(); });
    }
    // Each test gets a fixture object of its own and so a new window, whose destructor sets
    // nonPowerOfTwo back to true.
    YOpenGLTestWindow window{64, 64};
};

TEST_F(YOpenGLTextureTest, WithoutNonPowerOfTwoSizesTheEdgesRepeatIntoThePadding) {
    YBitmap b = Numbered(100, 30);
    InPaint([&] {
        GetOpenGLProcessState().nonPowerOfTwo = false;
        const YOpenGLTexture* t = YOpenGLTexture::Get(b, false);
        ASSERT_NE(t, nullptr);
        // 100 rounds up to 128 and 30 to 32. The scales give the share the picture fills, 0.78125
        // and 0.9375, so a draw can stop short of the padding.
        EXPECT_EQ(t->GetTextureWidth(), 128);
        EXPECT_EQ(t->GetTextureHeight(), 32);
        EXPECT_DOUBLE_EQ(t->GetScaleS(), 100.0 / 128);
        EXPECT_DOUBLE_EQ(t->GetScaleT(), 30.0 / 32);
        const std::vector<uint32_t> texels = Texels(*t);
        // Column 127 repeats the last column, 99; row 31 repeats the last row, 29; the corner
        // beyond both repeats pixel (99, 29).
        EXPECT_EQ(texels[5 * 128 + 127], b.At(99, 5));
        EXPECT_EQ(texels[31 * 128 + 50], b.At(50, 29));
        EXPECT_EQ(texels[31 * 128 + 120], b.At(99, 29));
        EXPECT_EQ(WrapOf(*t), GL_CLAMP_TO_EDGE);
    });
}

TEST_F(YOpenGLTextureTest, AFirstTiledDrawWithoutNonPowerOfTwoSizesResamplesTheWholeTexture) {
    YBitmap b = Numbered(100, 30);
    InPaint([&] {
        GetOpenGLProcessState().nonPowerOfTwo = false;
        const YOpenGLTexture* t = YOpenGLTexture::Get(b, true);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->GetTextureWidth(), 128);
        EXPECT_EQ(t->GetTextureHeight(), 32);
        // The picture is stretched over all 128 by 32 texels, so both scales are 1 and GL_REPEAT
        // can tile it with no padding showing between the copies.
        EXPECT_DOUBLE_EQ(t->GetScaleS(), 1.0);
        EXPECT_DOUBLE_EQ(t->GetScaleT(), 1.0);
        EXPECT_EQ(WrapOf(*t), GL_REPEAT);
    });
}

// A padded texture cannot repeat; a tiled request has it made again resampled.
TEST_F(YOpenGLTextureTest, APaddedTextureAskedForTilingIsResampled) {
    YBitmap b = Numbered(100, 30);
    InPaint([&] {
        GetOpenGLProcessState().nonPowerOfTwo = false;
        // Leaves a padded texture on the bitmap, which the tiled request below must replace.
        ASSERT_NE(YOpenGLTexture::Get(b, false), nullptr);
        const YOpenGLTexture* t = YOpenGLTexture::Get(b, true);
        ASSERT_NE(t, nullptr);
        EXPECT_DOUBLE_EQ(t->GetScaleS(), 1.0);
        // A plain request is content with the resampled texture: it returns the same object and
        // does not go back to padding.
        EXPECT_EQ(YOpenGLTexture::Get(b, false), t);
        EXPECT_DOUBLE_EQ(t->GetScaleS(), 1.0);
    });
}

TEST_F(YOpenGLTextureTest, AlphaMasksPadToPowersOfTwoOfAtLeastFour) {
    struct Case {
        int32_t w, h, textureW, textureH;
    };
    InPaint([&] {
        // 3x3 and 1x1 meet the minimum of four. In 5x2 the width rounds up to 8 while the height
        // is raised to 4; in 64x17 the width is a power of two already and stays.
        for (const Case& c : {Case{3, 3, 4, 4}, Case{1, 1, 4, 4}, Case{5, 2, 8, 4}, Case{64, 17, 64, 32}}) {
            YAlphaMask mask;
            mask.Create(c.w, c.h);
            mask.Fill(200);
            const YOpenGLTexture* t = YOpenGLTexture::Get(mask);
            ASSERT_NE(t, nullptr) << c.w << "x" << c.h;
            EXPECT_EQ(t->GetTextureWidth(), c.textureW) << c.w << "x" << c.h;
            EXPECT_EQ(t->GetTextureHeight(), c.textureH) << c.w << "x" << c.h;
            EXPECT_DOUBLE_EQ(t->GetScaleS(), double(c.w) / c.textureW);
        }
    });
}

TEST_F(YOpenGLTextureTest, PartsUseTheDescriptorUnlessTiledOrTooLarge) {
    YBitmap b = Numbered(40, 20);
    YBitmap wide = Numbered(5000, 100);
    InPaint([&] {
        // The rect covers the whole bitmap, so even a tiled request is served by the bitmap's own
        // texture.
        YRect whole{0, 0, 39, 19};
        const YOpenGLTexture* tiled = YOpenGLTexture::Get(b, whole, true);
        EXPECT_EQ(tiled, b.GetTexture());
        YRect part{5, 5, 14, 14};
        // An untiled part of a bitmap that fits is drawn from the whole texture, so the rect comes
        // back unchanged and no sub-texture is made.
        const YOpenGLTexture* plain = YOpenGLTexture::Get(b, part, false);
        EXPECT_EQ(plain, b.GetTexture());
        EXPECT_EQ(part, (YRect{5, 5, 14, 14}));
        EXPECT_EQ(static_cast<YOpenGLTexture*>(b.GetTexture())->GetSubTextureCount(), 0);

        // Lowers the limit so that the 5000 pixel wide bitmap counts as too large, whatever the GL
        // itself allows.
        GetOpenGLProcessState().maxTextureSize = 4096;
        YRect slice{100, 10, 4299, 59};
        const YOpenGLTexture* s = YOpenGLTexture::Get(wide, slice, false);
        ASSERT_NE(s, nullptr);
        EXPECT_NE(s, wide.GetTexture());
        // Get rewrites the rect relative to the sub-texture: 4299 - 100 is 4199 and 59 - 10 is 49.
        // GetRect keeps the place in the bitmap.
        EXPECT_EQ(slice, (YRect{0, 0, 4199, 49}));
        EXPECT_EQ(s->GetRect(), (YRect{100, 10, 4299, 59}));
        // The same part again finds the same sub-texture.
        YRect again{100, 10, 4299, 59};
        EXPECT_EQ(YOpenGLTexture::Get(wide, again, false), s);
    });
}

TEST_F(YOpenGLTextureTest, SubTexturesStayInOrderAndGoWhenTheBitmapChanges) {
    YBitmap b = Numbered(10, 10);
    InPaint([&] {
        // The fourth rect equals the second and must find its sub-texture, so four requests leave
        // three. They are asked for out of order to show the sorting, which for these rects goes
        // by x1, then y1.
        for (YRect r : {YRect{5, 0, 9, 9}, YRect{0, 5, 9, 9}, YRect{0, 0, 8, 9}, YRect{0, 5, 9, 9}})
            ASSERT_NE(YOpenGLTexture::Get(b, r, true), nullptr);
        const auto* d = static_cast<const YOpenGLTexture*>(b.GetTexture());
        ASSERT_EQ(d->GetSubTextureCount(), 3);
        EXPECT_EQ(d->GetSubTexture(0)->GetRect(), (YRect{0, 0, 8, 9}));
        EXPECT_EQ(d->GetSubTexture(1)->GetRect(), (YRect{0, 5, 9, 9}));
        EXPECT_EQ(d->GetSubTexture(2)->GetRect(), (YRect{5, 0, 9, 9}));
        b.At(3, 3) = 0xFFFFFFFFu;
        // Writing through At is followed by SetChanged to report the new pixels; the next Get then
        // drops the old sub-textures, and only the part asked for again is counted.
        b.SetChanged();
        YRect r{0, 5, 9, 9};
        ASSERT_NE(YOpenGLTexture::Get(b, r, true), nullptr);
        EXPECT_EQ(d->GetSubTextureCount(), 1);
    });
}

TEST_F(YOpenGLTextureTest, ADyingBitmapQueuesOneNamePerTextureForTheNextPaint) {
    // Counts are compared with this starting value, so textures that already exist do not matter.
    const int32_t live = YOpenGLTexture::LiveCount();
    auto b = std::make_unique<YBitmap>(Numbered(10, 10));
    InPaint([&] {
        ASSERT_NE(YOpenGLTexture::Get(*b, false), nullptr);
        for (YRect r : {YRect{0, 0, 4, 4}, YRect{5, 5, 9, 9}})
            ASSERT_NE(YOpenGLTexture::Get(*b, r, true), nullptr);
    });
    // One texture for the whole bitmap and one for each of the two tiled parts.
    EXPECT_EQ(YOpenGLTexture::LiveCount(), live + 3);
    b.reset();
    // The objects are gone at once, but the bitmap died outside a paint cycle, so its three GL
    // names wait in the queue. The empty paint below deletes them.
    EXPECT_EQ(YOpenGLTexture::LiveCount(), live);
    EXPECT_EQ(YOpenGLTexture::QueuedCount(), 3);
    InPaint([] {});
    EXPECT_EQ(YOpenGLTexture::QueuedCount(), 0);
}

// An upload the GL refuses gives no texture to draw from until the bitmap
// changes; then it is tried again.
TEST_F(YOpenGLTextureTest, AFailedUploadDrawsNothingUntilTheBitmapChanges) {
    GLint largest = 0;
    // Asks the GL for its real limit, because the upload itself has to be refused; one pixel more
    // is then too wide.
    InPaint([&] { glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest); });
    YBitmap b(largest + 1, 1);
    InPaint([&] {
        EXPECT_EQ(YOpenGLTexture::Get(b, false), nullptr);
        // The second request meets the remembered failure and must give null as well.
        EXPECT_EQ(YOpenGLTexture::Get(b, false), nullptr);
        YRect whole{0, 0, largest, 0};
        EXPECT_EQ(YOpenGLTexture::Get(b, whole, false), nullptr);
        // Create gives the same bitmap new contents of a size that fits, which counts as the
        // change that allows another try.
        b.Create(100, 1);
        EXPECT_NE(YOpenGLTexture::Get(b, false), nullptr);
    });
}

// A glEnd without its glBegin leaves a GL error; the next upload must not
// take it for its own and give up sizes that are not powers of two.
TEST_F(YOpenGLTextureTest, EndingALineThatWasNeverOpenLeavesNoError) {
    YBitmap b = Numbered(100, 30);
    GLenum error = GL_NO_ERROR;
    window.Paint([&](YDrawer& d) {
        d.EndLine();
        // Read right after EndLine, while the context is current and before BitBlt makes GL calls
        // of its own.
        error = glGetError();
        d.BitBlt({0, 0, 99, 29}, &b, {0, 0}, 255, YMixingMode::AlphaBlend);
    });
    EXPECT_EQ(error, GLenum(GL_NO_ERROR));
    EXPECT_TRUE(GetOpenGLProcessState().nonPowerOfTwo);
    ASSERT_NE(b.GetTexture(), nullptr);
    // A width of 100 rather than 128 shows that the upload kept the bitmap's own size.
    EXPECT_EQ(static_cast<const YOpenGLTexture*>(b.GetTexture())->GetTextureWidth(), 100);
}

TEST_F(YOpenGLTextureTest, ATextureIsUploadedOnceForEveryDrawUntilItChanges) {
    YBitmap b = Numbered(20, 20);
    uint32_t name = 0;
    for (int32_t frame = 0; frame < 3; ++frame)
        window.Paint([&](YDrawer& d) { d.BitBlt({0, 0, 19, 19}, &b, {0, 0}, 255, YMixingMode::AlphaBlend); });
    const auto* t = static_cast<const YOpenGLTexture*>(b.GetTexture());
    ASSERT_NE(t, nullptr);
    name = t->GetName();
    // Drawing has cleared the changed mark, so later draws find nothing to upload.
    EXPECT_FALSE(b.IsChanged());
    b.At(0, 0) = 0xFF0000FFu;
    b.SetChanged();
    const YBitmap frame = window.Paint([&](YDrawer& d) {
        d.BitBlt({0, 0, 19, 19}, &b, {0, 0}, 255, YMixingMode::AlphaBlend);
    });
    EXPECT_EQ(frame.At(0, 0), 0xFF0000FFu);
    // The new pixel reached the screen under the same GL name: the texture was refilled, not
    // replaced.
    EXPECT_EQ(static_cast<const YOpenGLTexture*>(b.GetTexture())->GetName(), name);
}

// The texture of a bitmap its owner can make again is the only copy: its
// pixels go at the upload, it draws from the texture, and with the texture
// gone it draws nothing rather than reading freed pixels.
TEST_F(YOpenGLTextureTest, ARemakeableBitmapLivesInItsTextureAlone) {
    const YBitmap expected = Numbered(20, 20);
    YBitmap remakeable = Numbered(20, 20), kept = Numbered(20, 20);
    remakeable.SetFlags(uint8_t(remakeable.GetFlags() | YImage::kRemakeable));
    const auto draw = [&](YDrawer& d) {
        EXPECT_TRUE(d.DrawsFromTextures());
        d.BitBlt({0, 0, 19, 19}, &remakeable, {0, 0}, 255, YMixingMode::AlphaBlend);
        d.BitBlt({20, 0, 39, 19}, &kept, {0, 0}, 255, YMixingMode::AlphaBlend);
    };
    // The first paint uploads both bitmaps and frees the pixels of the remakeable one; the second
    // can draw that one from its texture alone.
    window.Paint(draw);
    EXPECT_FALSE(remakeable.HasPixels());
    EXPECT_EQ(remakeable.GetWidth(), 20);
    EXPECT_TRUE(kept.HasPixels());
    const YBitmap frame = window.Paint(draw);
    for (const YPoint p : {YPoint{0, 0}, YPoint{7, 13}, YPoint{19, 19}}) {
        EXPECT_EQ(frame.At(p.x, p.y), expected.At(p.x, p.y));
        EXPECT_EQ(frame.At(20 + p.x, p.y), expected.At(p.x, p.y));
    }
    // A tiled part needs a texture of its own, which freed pixels cannot give.
    YRect part{2, 2, 9, 9};
    InPaint([&] { EXPECT_EQ(YOpenGLTexture::Get(remakeable, part, true), nullptr); });
    // Takes away the only copy, so there is neither a texture nor pixels to make one from.
    remakeable.SetTexture(nullptr);
    InPaint([&] { EXPECT_EQ(YOpenGLTexture::Get(remakeable, false), nullptr); });
}

// A strip's frames drawn one after another from textures: each draws its
// own pixels, also when it comes back after the cache let it go, and the
// textures live no longer than the frames the cache keeps.
TEST_F(YOpenGLTextureTest, AStripsFramesDrawFromTexturesThatFollowTheCache) {
    constexpr int32_t kFrames = 12;
    // Red rises and blue falls by 20 a frame, so no two frames match: frame 3 is 0xFF3C00C3. With
    // 12 frames both stay within a byte.
    const auto colour = [](int32_t k) {
        return 0xFF000000u | uint32_t(20 * k) << 16 | uint32_t(255 - 20 * k);
    };
    YMemoryStream bytes;
    std::vector<int32_t> ends;
    for (int32_t k = 0; k < kFrames; ++k) {
        YBitmap frame(16, 16);
        const uint32_t c = colour(k);
        frame.Fill(&c);
        WriteYIMGImage(frame, bytes);
        // The size after each write is the offset just past that frame, which is how the registry
        // is told where frames end.
        ends.push_back(int32_t(bytes.GetSize()));
    }
    YImageRegistry registry;
    RegisterImageFrames(registry, YString::Static("strip"), bytes.GetData(), ends.data(), kFrames);
    YImageEntry& strip = *registry.Find(YString::Static("strip"));
    const int32_t before = YOpenGLTexture::LiveCount();
    // The second round asks for every frame again, including those the cache has dropped since.
    for (int32_t round = 0; round < 2; ++round)
        for (int32_t k = 0; k < kFrames; ++k) {
            const YBitmap shown = window.Paint([&](YDrawer& d) {
                YBitmap& frame = strip.GetFrame(k, d.DrawsFromTextures());
                d.BitBlt({0, 0, 15, 15}, &frame, {0, 0}, 255, YMixingMode::Copy);
                EXPECT_FALSE(frame.HasPixels());
            });
            EXPECT_EQ(shown.At(8, 8), colour(k)) << round << " " << k;
            // Checked after each paint, so the count has to stay within the cache size all the way
            // through, not just at the end.
            EXPECT_LE(YOpenGLTexture::LiveCount() - before, int32_t(YImageEntry::kFrameCacheSize));
        }
}

} // namespace OpenGLTextureTests
