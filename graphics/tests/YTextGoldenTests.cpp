#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/YException.h"
#include "graphics/YAlphaMask.h"
#include "graphics/YBitmap.h"
#include "graphics/YFont.h"
#include "graphics/YPNGImage.h"
#include "graphics/YTextLayout.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "io/streams/YFileStream.h"
#include "testing/YTestPaths.h"

namespace YTextGoldenTestsDetail {

constexpr int kPanelWidth = 240, kPanelHeight = 60;

// Draws "Ostrel 0.0 dB" into one 240 x 60 panel: a light frame shows the
// layout rectangle, a black shadow one pixel down and right at half
// opacity, the text in dark blue.
void PaintPanel(YBitmap& card, int top, YFont& font, const YRect& r, uint8_t flags) {
    YDrawerToYBitmap drawer(&card);
    YAlphaMask mask;
    mask.Create(kPanelWidth, kPanelHeight);
    mask.Fill(0);
    DrawTextIntoMask(mask, r, YString::Static("Ostrel 0.0 dB"), font, flags, 255);
    drawer.Rectangle(YRect{r.x1 - 1, top + r.y1 - 1, r.x2 + 1, top + r.y2 + 1}, 0xFFC8C8C8u,
                     YMixingMode::Copy);
    const uint32_t shadow = 0x80000000u, text = 0xFF1E3C8Cu;
    drawer.BitBlt(YRect{1, top + 1, kPanelWidth, top + kPanelHeight}, mask.GetColoredBitmap(&shadow),
                  YPoint{}, 255, YMixingMode::AlphaBlend);
    drawer.BitBlt(YRect{0, top, kPanelWidth - 1, top + kPanelHeight - 1}, mask.GetColoredBitmap(&text),
                  YPoint{}, 255, YMixingMode::AlphaBlend);
}

} // namespace YTextGoldenTestsDetail

using namespace YTextGoldenTestsDetail;

// Eight panels, top to bottom: left, centre, right and justified, each as
// one line (centred vertically) and wrapped into a narrow rectangle.
// The golden image was made on the CI's Debian image from DejaVu Sans of
// fonts-dejavu-core and checked by eye once. Tolerance: at most 0.5 % of
// the pixels may differ by more than 2 in a channel (FreeType's hinting).
TEST(YTextGoldenTests, AlignmentsMatchTheGoldenImage) {
    YFont::InitializeLibrary();
    {
        YFont font;
        YFileStream file(YString::Static("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
                         YFileStream::kRead);
        font.LoadFromStream(file, false, false, 14, 0);
        YBitmap card(kPanelWidth, 8 * kPanelHeight);
        const uint32_t white = 0xFFFFFFFFu;
        card.Fill(&white);
        const uint8_t alignments[] = {0x00, 0x01, 0x02, 0x03};
        for (int i = 0; i < 4; ++i) {
            PaintPanel(card, 2 * i * kPanelHeight, font, YRect{6, 6, kPanelWidth - 7, kPanelHeight - 7},
                       uint8_t(alignments[i] | 0x18));
            PaintPanel(card, (2 * i + 1) * kPanelHeight, font, YRect{80, 4, 159, kPanelHeight - 5},
                       alignments[i]);
        }
        SaveBitmapAsPNG(card, YString::FromUtf8(YTestScreenshotPath("TextLayout.png")));

        YBitmap golden;
        ASSERT_NO_THROW(
            LoadPNGFile(golden, YString::FromUtf8(YTestSourcePath("graphics/tests/data/TextLayout.png"))))
            << "no golden image; look at " << YTestScreenshotPath("TextLayout.png");
        ASSERT_EQ(golden.GetWidth(), card.GetWidth());
        ASSERT_EQ(golden.GetHeight(), card.GetHeight());
        int64_t differing = 0;
        for (int64_t i = 0; i < card.GetPixelCount(); ++i) {
            const uint32_t a = card.GetPixels()[i], b = golden.GetPixels()[i];
            for (int shift = 0; shift < 32; shift += 8)
                if (std::abs(int(a >> shift & 255) - int(b >> shift & 255)) > 2) {
                    ++differing;
                    break;
                }
        }
        EXPECT_LE(differing, card.GetPixelCount() / 200) << "see " << YTestScreenshotPath("TextLayout.png");
    }
    YFont::ShutdownLibrary();
}
