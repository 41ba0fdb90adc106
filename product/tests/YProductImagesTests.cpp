#include <gtest/gtest.h>

#include <cstring>
#include <string>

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

constexpr Shape kShapes[] = {
    {"A", 2, 36},           {"AG", 2, 0},     {"B", 2, 36},       {"copy", 2, 36},     {"DRYWET", 100, 0},
    {"HELP", 2, 36},        {"KNA", 0, 0},    {"KnABC", 3, 0},    {"KnABC2", 3, 0},    {"KNB", 0, 0},
    {"KnMode", 0, 0},       {"L", 2, 36},     {"LINEAR", 2, 0},   {"MENU", 2, 36},     {"meter", 1, 0},
    {"oversampling", 5, 0}, {"paste", 2, 36}, {"plugin", 1, 380}, {"plugin2", 1, 190}, {"PwLIGHT", 2, 0},
    {"R", 2, 36},           {"redo", 2, 36},  {"SwPWR", 2, 0},    {"TRIM", 0, 0},      {"undo", 2, 36},
    {"VuLIGHT", 2, 0},      {"VUm", 0, 136}};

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
    // The knobs' strips, the needle's and the switches'.
    EXPECT_EQ(strips, 12);
}
