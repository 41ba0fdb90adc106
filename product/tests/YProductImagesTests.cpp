#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "graphics/YIMGImage.h"
#include "graphics/YImageEntry.h"
#include "io/streams/YMemoryStream.h"
#include "product/YProductImages.h"

namespace {

// What the product's description and its skinned controls cut each image
// into: frames stacked vertically, square for knobs without "count".
struct Shape {
    const char* name;
    int32_t frames;      // 0: square frames
    int32_t frameHeight; // 0: any
};

constexpr Shape kShapes[] = {{"A", 2, 36},
                             {"AG", 2, 0},
                             {"AG2", 2, 28},
                             {"B", 2, 36},
                             {"copy", 2, 36},
                             {"DRYWET", 100, 0},
                             {"HELP", 2, 36},
                             {"KNA", 0, 0},
                             {"KnABC", 3, 0},
                             {"KnABC2", 3, 0},
                             {"KNB", 0, 0},
                             {"KnMode", 0, 0},
                             {"L", 2, 36},
                             {"LINEAR", 2, 0},
                             {"LINEAR2", 2, 18},
                             {"MENU", 2, 36},
                             {"meter", 1, 0},
                             {"oversampling", 5, 0},
                             {"oversampling2", 5, 18},
                             {"paste", 2, 36},
                             {"plugin", 1, 380},
                             {"plugin2", 1, 190},
                             {"PwLIGHT", 2, 0},
                             {"PwLIGHT2", 2, 50},
                             {"R", 2, 36},
                             {"redo", 2, 36},
                             {"SwPWR", 2, 0},
                             {"TRIM", 0, 0},
                             {"undo", 2, 36},
                             {"VuLIGHT", 2, 0},
                             {"VuLIGHT2", 2, 100},
                             {"VUm", 0, 136}};

} // namespace

TEST(YProductImagesTests, EveryImageIsRegisteredOnceWithTheFramesItsControlCuts) {
    ASSERT_EQ(kProductImageCount, std::size(kShapes));
    RegisterProductImages();
    YImageRegistry& registry = GetGlobalImageRegistry();
    YImageEntry* first = registry.Find(YString::Static("plugin"));
    ASSERT_NE(first, nullptr);
    // Nothing is decoded before a control asks for it.
    for (size_t i = 0; i < kProductImageCount; ++i)
        EXPECT_FALSE(registry.Find(YString::FromUtf8(kProductImages[i].name))->bitmap.HasPixels());
    // A second editor registers nothing again: the entries stay the same.
    RegisterProductImages();
    EXPECT_EQ(registry.Find(YString::Static("plugin")), first);

    for (size_t i = 0; i < std::size(kShapes); ++i) {
        const Shape& shape = kShapes[i];
        SCOPED_TRACE(shape.name);
        EXPECT_EQ(std::string(kProductImages[i].name), shape.name);
        YImageEntry* entry = registry.Find(YString::FromUtf8(shape.name));
        ASSERT_NE(entry, nullptr);
        // Strips tell their size undecoded.
        const int32_t w = entry->bitmap.GetWidth(), h = entry->bitmap.GetHeight();
        ASSERT_GT(w, 0);
        if (shape.frames == 0 && shape.frameHeight == 0) {
            EXPECT_EQ(h % w, 0);
            EXPECT_GE(h / w, 12);
        } else if (shape.frames > 0) {
            EXPECT_EQ(h % shape.frames, 0);
            if (shape.frameHeight > 0) {
                EXPECT_EQ(h / shape.frames, shape.frameHeight);
            }
        } else {
            EXPECT_EQ(h % shape.frameHeight, 0);
        }
        // Strips of controls leave their surroundings clear; the background is opaque.
        const uint32_t corner = (entry->frameHeight ? entry->GetFrame(0) : entry->GetBitmap()).At(0, 0) >> 24;
        if (std::string(shape.name).starts_with("plugin")) {
            EXPECT_EQ(corner, 255u);
        } else if (shape.frames == 0) {
            EXPECT_EQ(corner, 0u);
        }
    }
    // The background is twice the design size of the editor.
    const YBitmap& background = first->GetBitmap();
    EXPECT_EQ(background.GetWidth(), 1800);
    EXPECT_EQ(background.GetHeight(), 380);
}

// The registration decodes nothing: each image decodes when first asked
// for, into exactly the pixels a decode of its own gives, and a film
// strip's frames are the containers stored for them.
TEST(YProductImagesTests, ImagesDecodeWhenAskedForAsAloneTheyWould) {
    RegisterProductImages();
    YImageRegistry& registry = GetGlobalImageRegistry();
    int32_t strips = 0;
    for (size_t i = 0; i < kProductImageCount; ++i) {
        const YEmbeddedImage& image = kProductImages[i];
        SCOPED_TRACE(image.name);
        YImageEntry* entry = registry.Find(YString::FromUtf8(image.name));
        ASSERT_NE(entry, nullptr);
        const auto alone = [&](int32_t start, int32_t end) {
            YBitmap bitmap;
            YMemoryStream stream(const_cast<uint8_t*>(image.data) + start, end - start);
            ReadYIMGImage(bitmap, stream);
            return bitmap;
        };
        const auto same = [](const YBitmap& a, const YBitmap& b) {
            return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() &&
                   std::memcmp(a.GetPixels(), b.GetPixels(),
                               size_t(a.GetWidth()) * size_t(a.GetHeight()) * 4) == 0;
        };
        if (!image.frameEnds) {
            EXPECT_TRUE(same(entry->GetBitmap(), alone(0, int32_t(image.size))));
            continue;
        }
        ++strips;
        // Showing frames never decodes the whole strip.
        EXPECT_FALSE(entry->bitmap.HasPixels());
        EXPECT_EQ(image.frameEnds[image.frameCount - 1], int32_t(image.size));
        EXPECT_EQ(entry->bitmap.GetHeight(), entry->frameHeight * image.frameCount);
        for (int32_t k : {0, image.frameCount / 2, image.frameCount - 1})
            EXPECT_TRUE(same(entry->GetFrame(k), alone(k ? image.frameEnds[k - 1] : 0, image.frameEnds[k])))
                << k;
    }
    // The knobs' strips, the needle's and the switches', with the
    // design-size switches.
    EXPECT_EQ(strips, 15);
}

namespace YProductImagesTestsDetail {

// A pixel as the editor shows it over the product's dark ground, as one
// brightness 0..255.
int32_t Shown(uint32_t pixel) {
    const uint32_t a = pixel >> 24, ground = 0x1C2118;
    int32_t sum = 0;
    for (const auto& [shift, weight] : {std::pair{16, 3}, std::pair{8, 6}, std::pair{0, 1}})
        sum +=
            weight * int32_t((((pixel >> shift) & 0xFF) * a + ((ground >> shift) & 0xFF) * (255 - a)) / 255);
    return sum / 10;
}

// The rows of a box (inclusive, in the frame's pixels) holding a pixel of
// at least the share of the ink's contrast to the box's top-left pixel.
int32_t InkRows(const YBitmap& frame, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t ink,
                double share) {
    const int32_t ground = Shown(frame.At(x1, y1));
    int32_t rows = 0;
    for (int32_t y = y1; y <= y2; ++y) {
        bool inked = false;
        for (int32_t x = x1; x <= x2 && !inked; ++x)
            inked = std::abs(Shown(frame.At(x, y)) - ground) >= share * ink;
        rows += inked;
    }
    return rows;
}

// The largest contrast to the box's top-left pixel.
int32_t Ink(const YBitmap& frame, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int32_t ground = Shown(frame.At(x1, y1));
    int32_t ink = 0;
    for (int32_t y = y1; y <= y2; ++y)
        for (int32_t x = x1; x <= x2; ++x) ink = std::max(ink, std::abs(Shown(frame.At(x, y)) - ground));
    return ink;
}

} // namespace YProductImagesTestsDetail

using namespace YProductImagesTestsDetail;

// At the editor's 100 % (the design size, images named with a 2) every
// small caption is drawn at its own pixel size, hinted: its capitals and
// figures stand at least six rows of nearly the full ink that the same
// caption has at 200 %, not a blur of faint rows shrunk from that image.
TEST(YProductImagesTests, TheDesignSizeCaptionsStandInRowsOfFullInk) {
    RegisterProductImages();
    YImageRegistry& registry = GetGlobalImageRegistry();
    struct Label {
        const char* image;
        const char* caption;
        int32_t x1, y1, x2, y2; // in the 200 % image's pixels
    };
    for (const Label& l :
         {Label{"plugin", "OUT", 1266, 8, 1320, 24}, Label{"plugin", "level scale", 1335, 30, 1600, 50},
          Label{"plugin", "DYNAMICS", 1700, 186, 1799, 218},
          Label{"plugin", "QUORVANE DIGITAL", 10, 260, 174, 300}, Label{"plugin", "HOLD", 694, 328, 758, 350},
          Label{"plugin", "COMPRESSOR", 217, 29, 466, 47}, Label{"AG", "AUTO GAIN", 28, 2, 108, 54},
          Label{"LINEAR", "LINEAR PHASE", 28, 2, 138, 34},
          Label{"VuLIGHT", "GAIN REDUCTION", 40, 118, 260, 142}, Label{"VuLIGHT", "dB", 120, 96, 180, 116},
          Label{"oversampling", "2x", 42, 6, 74, 30}, Label{"PwLIGHT", "ACTIVE", 2, 72, 118, 98}}) {
        SCOPED_TRACE(l.caption);
        YImageEntry* large = registry.Find(YString::FromUtf8(l.image));
        YImageEntry* small = registry.Find(YString::FromUtf8((std::string(l.image) + "2").c_str()));
        ASSERT_NE(large, nullptr);
        ASSERT_NE(small, nullptr) << "no design-size image";
        const YBitmap& big = large->frameHeight ? large->GetFrame(0) : large->GetBitmap();
        const YBitmap& design = small->frameHeight ? small->GetFrame(0) : small->GetBitmap();
        ASSERT_EQ(design.GetWidth() * 2, big.GetWidth());
        const int32_t ink = Ink(big, l.x1, l.y1, l.x2, l.y2);
        ASSERT_GT(ink, 40);
        EXPECT_GE(InkRows(design, l.x1 / 2, l.y1 / 2, l.x2 / 2, l.y2 / 2, ink, 0.8), 6);
    }
}
