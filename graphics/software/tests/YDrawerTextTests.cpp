#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "graphics/YFont.h"
#include "graphics/YPNGImage.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "graphics/software/tests/YDrawerFixtures.h"
#include "io/streams/YFileStream.h"
#include "testing/YTestPaths.h"

using namespace YDrawerFixtures;

namespace YDrawerTextTestsDetail {

// DejaVu Sans at 14 pixels, with the font library up for the test.
class YDrawerTextTests : public testing::Test {
protected:
    void SetUp() override {
        YFont::InitializeLibrary();
        font = std::make_unique<YFont>();
        YFileStream file(YString::Static("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
                         YFileStream::kRead);
        font->LoadFromStream(file, false, false, 14, 0);
    }
    void TearDown() override {
        font.reset();
        YFont::ShutdownLibrary();
    }
    std::unique_ptr<YFont> font;
};

} // namespace YDrawerTextTestsDetail

using YDrawerTextTestsDetail::YDrawerTextTests;

TEST_F(YDrawerTextTests, EmptyTextsBlanksAndFontsWithoutFacesDrawNothing) {
    YBitmap bitmap(60, 20), untouched(60, 20);
    YDrawerToYBitmap drawer(&bitmap);
    YFont faceless;
    const YRect r{0, 0, 59, 19};
    drawer.AlignedTextOut(font.get(), r, YString(), 0, kBlack, YMixingMode::Copy);
    drawer.AlignedTextOut(font.get(), r, YString::Static("    "), 0, kBlack, YMixingMode::Copy);
    drawer.AlignedTextOut(&faceless, r, YString::Static("Ostrel"), 0, kBlack, YMixingMode::Copy);
    drawer.AlignedTextOut(nullptr, r, YString::Static("Ostrel"), 0, kBlack, YMixingMode::Copy);
    drawer.AlignedTextOut(font.get(), r, YString::Static("Ostrel"), 0, kBlack, YMixingMode(27));
    EXPECT_EQ(FirstDifference(bitmap, untouched), "");
}

// In Copy every pixel of a glyph's rectangle takes the colour with the
// coverage as its alpha, so a copy shows the mask; in AlphaBlend those
// coverages weigh the colour over what was there. (One glyph: the
// rectangles of neighbours overlap, and Copy keeps the later one.)
TEST_F(YDrawerTextTests, GlyphMasksWeighTheColourByTheirCoverage) {
    const YRect r{2, 2, 97, 21};
    YBitmap masks(100, 24), blended(100, 24);
    const uint32_t clear = 0x00000000u, colour = 0xFF1E3C8Cu;
    masks.Fill(&clear);
    YDrawerToYBitmap(&masks).AlignedTextOut(font.get(), r, YString::Static("@"), 0, colour,
                                            YMixingMode::Copy);
    YDrawerToYBitmap(&blended).AlignedTextOut(font.get(), r, YString::Static("@"), 0, colour,
                                              YMixingMode::AlphaBlend);
    int full = 0, empty = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 100; ++x) {
            const uint32_t m = masks.At(x, y);
            if (m == 0) {
                EXPECT_EQ(blended.At(x, y), kWhite) << x << "," << y; // outside every glyph rectangle
                continue;
            }
            EXPECT_EQ(m & 0x00FFFFFFu, colour & 0x00FFFFFFu);
            const int coverage = Ch(m, 3);
            full += coverage == 255;
            empty += coverage == 0;
            EXPECT_EQ(blended.At(x, y), Reference(1, kWhite, colour, coverage)) << x << "," << y;
        }
    EXPECT_GT(full, 5);
    EXPECT_GT(empty, 20); // also coverage 0 is written in Copy
}

TEST_F(YDrawerTextTests, ClipCutsGlyphsInPlace) {
    const YRect r{0, 0, 79, 19};
    YBitmap whole(80, 20), cut(80, 20);
    YDrawerToYBitmap(&whole).AlignedTextOut(font.get(), r, YString::Static("Wave"), 0x18, kBlack,
                                            YMixingMode::AlphaBlend);
    YDrawerToYBitmap drawer(&cut);
    const YRect clip{0, 0, 79, 9}; // through the middle of the line
    drawer.SetClipRect(clip);
    drawer.AlignedTextOut(font.get(), r, YString::Static("Wave"), 0x18, kBlack, YMixingMode::AlphaBlend);
    int drawn = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 80; ++x) {
            const bool visible = y <= clip.y2;
            EXPECT_EQ(cut.At(x, y), visible ? whole.At(x, y) : kWhite) << x << "," << y;
            drawn += visible && whole.At(x, y) != kWhite;
        }
    EXPECT_GT(drawn, 10);
}

// The text of the drawing core's golden image drawn by the drawer itself:
// the same panels, shadow and text each through AlignedTextOut, match it
// within its tolerance (glyphs blend one by one here; the golden image adds
// them into one mask first).
TEST_F(YDrawerTextTests, DrawerTextMatchesTheTextGoldenImage) {
    constexpr int kPanelWidth = 240, kPanelHeight = 60;
    YBitmap card(kPanelWidth, 8 * kPanelHeight);
    card.Fill(&kWhite);
    YDrawerToYBitmap drawer(&card);
    const uint8_t alignments[] = {0x00, 0x01, 0x02, 0x03};
    const auto panel = [&](int top, const YRect& r, uint8_t flags) {
        drawer.Rectangle(YRect{r.x1 - 1, top + r.y1 - 1, r.x2 + 1, top + r.y2 + 1}, 0xFFC8C8C8u,
                         YMixingMode::Copy);
        const YRect text{r.x1, top + r.y1, r.x2, top + r.y2};
        drawer.SetClipRect(YRect{0, top, kPanelWidth - 1, top + kPanelHeight - 1});
        drawer.AlignedTextOut(font.get(), YRect{text.x1 + 1, text.y1 + 1, text.x2 + 1, text.y2 + 1},
                              YString::Static("Ostrel 0.0 dB"), flags, 0x80000000u, YMixingMode::AlphaBlend);
        drawer.AlignedTextOut(font.get(), text, YString::Static("Ostrel 0.0 dB"), flags, 0xFF1E3C8Cu,
                              YMixingMode::AlphaBlend);
        drawer.SetClipRect(YRect{0, 0, kPanelWidth - 1, 8 * kPanelHeight - 1});
    };
    for (int i = 0; i < 4; ++i) {
        panel(2 * i * kPanelHeight, YRect{6, 6, kPanelWidth - 7, kPanelHeight - 7},
              uint8_t(alignments[i] | 0x18));
        panel((2 * i + 1) * kPanelHeight, YRect{80, 4, 159, kPanelHeight - 5}, alignments[i]);
    }
    SaveBitmapAsPNG(card, YString::FromUtf8(YTestScreenshotPath("DrawerText.png")));
    YBitmap golden;
    ASSERT_NO_THROW(
        LoadPNGFile(golden, YString::FromUtf8(YTestSourcePath("graphics/tests/data/TextLayout.png"))));
    ASSERT_EQ(golden.GetPixelCount(), card.GetPixelCount());
    int64_t differing = 0;
    for (int64_t i = 0; i < card.GetPixelCount(); ++i)
        for (int shift = 0; shift < 32; shift += 8)
            if (std::abs(int(card.GetPixels()[i] >> shift & 255) -
                         int(golden.GetPixels()[i] >> shift & 255)) > 2) {
                ++differing;
                break;
            }
    EXPECT_LE(differing, card.GetPixelCount() / 200) << "see " << YTestScreenshotPath("DrawerText.png");
}
