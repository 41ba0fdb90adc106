#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "graphics/YBitmap.h"
#include "graphics/YPNGImage.h"
#include "gui/core/YControl.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YWindowSystem.h"
#include "gui/richtext/YRichTextDocument.h"
#include "gui/richtext/YRichTextSpanSource.h"
#include "testing/YTestGUIFixture.h"
#include "testing/YTestPaths.h"
#include "testing/YTextStyleDrawer.h"
#include "testing/YX11TestHost.h"

namespace YRichTextPaintTestsDetail {

constexpr uint32_t kBackground = 0xFF202830u;

YString PaintText(const std::string& text) {
    return YString::FromUtf8(text);
}

// The colour a fill of colour over the background gives, by the drawer's own blend.
uint32_t Blended(uint32_t colour, uint32_t below = kBackground) {
    YBitmap pixel(1, 1);
    pixel.Fill(&below);
    YDrawerToYBitmap(&pixel).FillRectangle(YRect{0, 0, 0, 0}, colour, YMixingMode::AlphaBlend);
    return pixel.GetPixels()[0];
}

// A document painted on the background by the test style's drawer.
struct Painted {
    explicit Painted(const char* markup, int32_t width = 300, int32_t height = 120) : bitmap(width, height) {
        bitmap.Fill(&kBackground);
        drawer = std::make_unique<YTextStyleDrawer>(&bitmap);
        document.SetText(PaintText(markup));
        document.Paint(*drawer, YRect{0, 0, width - 1, height - 1}, 0, 0);
    }
    uint32_t At(int32_t x, int32_t y) const { return bitmap.At(x, y); }

    YBitmap bitmap;
    std::unique_ptr<YTextStyleDrawer> drawer;
    YRichTextDocument document;
};

// The document of the help window: headings, spans, an icon, a table, a
// line, a rectangle and an indicator.
const char* const kHelpPage =
    "<header1>Help window</header1><l2>Large two</l2><p>Plain, <b>bold</b>, <i>italic</i> and "
    "<c color=FF0000>red by colour</c> text with an icon <img icon=save/> inline."
    "<tr cellspaces=4><td fill=405060>One</td><td fill=405060>Two</td><td fill=405060>Three</td></tr>"
    "<hline/>"
    "<rectangle width=40 height=20 color=00FF00 bordercolor=FFFFFFFF/>"
    "<indicator width=200 height=12 value=0.75 min=0 max=1 middle=0.25 color=0000FF/>";

// A window that shows one document through the test style.
class HelpView : public YControl {
public:
    HelpView(YControl* parent, YPoint extent) : YControl(parent, YString::Static("HelpView")) {
        size = extent;
        Clear(YControlFlag::GrowToMinimal);
        document.SetText(PaintText(kHelpPage));
    }
    void Paint(YDrawer& drawer) override {
        YTextStyleProxy styled(drawer, style);
        styled.FillRectangle(YRect{0, 0, size.x - 1, size.y - 1}, kBackground, YMixingMode::Copy);
        document.Paint(styled, YRect{kMargin, kMargin, size.x - 1 - kMargin, size.y - 1 - kMargin}, 0, 0);
        ++paints;
    }
    // The top of block k as the last paint placed it.
    int32_t TopOf(size_t k) const {
        int32_t top = kMargin;
        for (size_t i = 0; i < k; ++i) top += document.children[i]->height;
        return top;
    }

    static constexpr int32_t kMargin = 8;
    YTextStyle style;
    YRichTextDocument document;
    int32_t paints = 0;
};

} // namespace YRichTextPaintTestsDetail

using namespace YRichTextPaintTestsDetail;

TEST(YRichTextPaintTests, ColourRulesMapChannels) {
    using namespace YRichTextColours;
    struct Case {
        uint32_t colour, contrast, shade;
    };
    for (const Case& c :
         {Case{0xFFC8C8C8u, 0xFF000000u, 0xFFB8B8B8u}, Case{0x80402000u, 0x80FF7F00u, 0x80502800u},
          Case{0x40000000u, 0x40FFFFFFu, 0x40101010u}, Case{0xFF0000FFu, 0xFF000000u, 0xFF0000EFu}}) {
        EXPECT_EQ(Contrast(c.colour), c.contrast) << std::hex << c.colour;
        EXPECT_EQ(Shade(c.colour), c.shade) << std::hex << c.colour;
    }
    EXPECT_EQ(ScaleAlpha(0xFFFFFFFFu, 100), 0x64FFFFFFu);
    EXPECT_EQ(Invert(0x80102030u), 0x80EFDFCFu);
}

TEST(YRichTextPaintTests, BoxesPaintByTheirExactRules) {
    // A line 300 wide: 13 high, its bar in the middle row from 6 to 293, in
    // the shape colour at alpha 200; with alpha 0 nothing.
    Painted line("<hline/><hline alpha=0 color=red/>");
    const uint32_t bar = Blended(0xC8A0A0A0u);
    EXPECT_EQ(line.document.children[0]->height, 13);
    for (const auto& [x, y, colour] :
         {std::tuple{6, 6, bar}, std::tuple{293, 6, bar}, std::tuple{5, 6, kBackground},
          std::tuple{294, 6, kBackground}, std::tuple{100, 5, kBackground}, std::tuple{100, 7, kBackground},
          std::tuple{100, 19, kBackground}})
        EXPECT_EQ(line.At(x, y), colour) << x << "," << y;

    // A framed rectangle right-aligned, an indicator from middle 0.5 down to
    // 0.25 with its mark, and one without a range: only its frame.
    // Colours of eight digits are RRGGBBAA.
    Painted boxes("<rectangle width=40 height=20 align=right color=00FF00 bordercolor=FFFFFFFF/>"
                  "<indicator width=101 height=12 value=0.25 middle=0.5 color=0000FFFF/>"
                  "<indicator width=101 height=12 value=3 min=2 max=2 color=0000FF/>");
    EXPECT_EQ(boxes.At(260, 0), 0xFFFFFFFFu);
    EXPECT_EQ(boxes.At(299, 19), 0xFFFFFFFFu);
    EXPECT_EQ(boxes.At(261, 10), 0xFF00FF00u);
    EXPECT_EQ(boxes.At(259, 10), kBackground);
    const int32_t top = 20;
    // xm = 50, xv = 25: the bar spans 25..50 at rows 21..30, shaded to the middle row.
    EXPECT_EQ(boxes.At(30, top + 5), 0xFF0000EFu);
    EXPECT_EQ(boxes.At(24, top + 5), kBackground);
    EXPECT_EQ(boxes.At(50, top + 5), 0xFF000000u);
    EXPECT_EQ(boxes.At(52, top + 5), kBackground);
    EXPECT_EQ(boxes.At(1, top + 1), 0xFF000000u);
    EXPECT_EQ(boxes.At(99, top + 10), 0xFF000000u);
    const int32_t empty = top + 12;
    for (int32_t x = 2; x < 99; ++x) ASSERT_EQ(boxes.At(x, empty + 5), kBackground) << x;
    EXPECT_EQ(boxes.At(1, empty + 5), 0xFF000000u);
}

TEST(YRichTextPaintTests, TextColoursFollowSpansAndBackgrounds) {
    // An explicit red keeps its hue at the text colour's brightness (200);
    // inverse text sits on boxes of the text colour in its contrast.
    Painted text("<c color=FF0000>red</c><p><ci>inverse</ci><p><cred>kind</cred>", 300, 60);
    int32_t explicitRed = 0, fullRed = 0, inverseBox = 0, contrastGlyph = 0;
    const int32_t line = text.drawer->style.Font(0)->GetFace()->GetLineHeight();
    for (int32_t y = 0; y < 60; ++y)
        for (int32_t x = 0; x < 300; ++x) {
            const uint32_t p = text.At(x, y);
            explicitRed += p == 0xFFC80000u;
            fullRed += p == 0xFFFF0000u && y >= 2 * line;
            inverseBox += p == 0xFFC8C8C8u && y >= line && y < 2 * line;
            contrastGlyph += p == 0xFF000000u && y >= line && y < 2 * line;
        }
    EXPECT_GT(explicitRed, 10);
    EXPECT_GT(fullRed, 10);
    EXPECT_GT(inverseBox, 100);
    EXPECT_GT(contrastGlyph, 10);
    for (int32_t x = 0; x < 300; ++x) ASSERT_NE(text.At(x, 0), 0xFFFF0000u);

    // fillalpha=50 fills the cell with the text colour at alpha 80, shaded
    // at its middle row; a border of 2 at half alpha frames it twice.
    Painted cell("<tr><td fillalpha=50 border=2 borderalpha=80 padding=0>x</td></tr>", 100, 40);
    const uint32_t frame = Blended(0x80C8C8C8u);
    EXPECT_EQ(cell.At(0, 0), frame);
    EXPECT_EQ(cell.At(1, 1), frame);
    EXPECT_EQ(cell.At(2, 0), frame);
    EXPECT_EQ(cell.At(50, 2), Blended(0x50C8C8C8u));
}

TEST(YRichTextPaintTests, AHelpWindowShowsEveryKindOfElement) {
    constexpr int32_t kWidth = 420, kHeight = 300;
    YX11TestHost host(kWidth, kHeight);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YTestGUIFixture gui;
    auto* view = new HelpView(gui.module.GetContextControl(), {kWidth, kHeight});
    view->CreateNativeWindow(YString::Static("Help"), false, {}, view->size, nullptr, true);
    ASSERT_TRUE(view->SetHostParent(host.Window()));
    view->ShowWindow();
    host.Pump(3000, [&] { return view->paints > 0; });
    YBitmap shot;
    ASSERT_TRUE(YGUIBasics::InstalledWindowSystem()->GetScreenShot(*view, shot));
    SaveBitmapAsPNG(shot, YString::FromUtf8(YTestScreenshotPath("RichTextHelpWindow.png")));
    ASSERT_EQ(shot.GetWidth(), kWidth);

    const int32_t left = HelpView::kMargin, right = kWidth - 1 - HelpView::kMargin;
    const YRichTextDocument& document = view->document;
    // Blocks: header (2 paragraphs and the one after), "Large two", text,
    // table, line, rectangle, indicator.
    size_t table = 0;
    while (table < document.children.size() &&
           !dynamic_cast<const YRichTextRow*>(document.children[table].get()))
        ++table;
    ASSERT_LT(table + 3, document.children.size());
    const auto& row = dynamic_cast<const YRichTextRow&>(*document.children[table]);
    // The three cells share the width less the two spaces: 33, 33 and 34 percent.
    for (const auto& [k, share] : {std::pair{0, 33}, std::pair{1, 33}, std::pair{2, 34}}) {
        EXPECT_EQ(row.Cell(size_t(k)).width.value, share) << k;
        EXPECT_EQ(row.Cell(size_t(k)).computedWidth, share * (right - left + 1 - 8) / 100) << k;
    }

    const int32_t lineTop = view->TopOf(table + 1);
    EXPECT_EQ(shot.At(left + 6, lineTop + 6), Blended(0xC8A0A0A0u));
    EXPECT_EQ(shot.At(right - 6, lineTop + 6), Blended(0xC8A0A0A0u));
    EXPECT_EQ(shot.At(left + 5, lineTop + 6), kBackground);
    const int32_t rectangleTop = view->TopOf(table + 2);
    EXPECT_EQ(shot.At(left, rectangleTop), 0xFFFFFFFFu);
    EXPECT_EQ(shot.At(left + 39, rectangleTop + 19), 0xFFFFFFFFu);
    EXPECT_EQ(shot.At(left + 20, rectangleTop + 10), 0xFF00FF00u);
    const int32_t indicatorTop = view->TopOf(table + 3);
    // 200 wide: xm = 49, xv = 149.
    EXPECT_EQ(shot.At(left + 100, indicatorTop + 5), 0xFF0000EFu);
    EXPECT_EQ(shot.At(left + 49, indicatorTop + 5), 0xFF000000u);
    EXPECT_EQ(shot.At(left + 160, indicatorTop + 5), kBackground);
    int32_t explicitRed = 0;
    for (int64_t i = 0; i < shot.GetPixelCount(); ++i) explicitRed += shot.GetPixels()[i] == 0xFFC80000u;
    EXPECT_GT(explicitRed, 10);

    // The text against the golden image made on CI's Debian image (DejaVu
    // Sans of fonts-dejavu-core) and checked by eye once. Tolerance: at most
    // 0.5 % of the pixels may differ by more than 2 in a channel.
    YBitmap golden;
    ASSERT_NO_THROW(LoadPNGFile(
        golden, YString::FromUtf8(YTestSourcePath("gui/richtext/tests/data/RichTextHelpWindow.png"))))
        << "no golden image; look at " << YTestScreenshotPath("RichTextHelpWindow.png");
    ASSERT_EQ(golden.GetWidth(), shot.GetWidth());
    ASSERT_EQ(golden.GetHeight(), shot.GetHeight());
    int64_t differing = 0;
    for (int64_t i = 0; i < shot.GetPixelCount(); ++i) {
        const uint32_t a = shot.GetPixels()[i], b = golden.GetPixels()[i];
        for (int shift = 0; shift < 32; shift += 8)
            if (std::abs(int(a >> shift & 255) - int(b >> shift & 255)) > 2) {
                ++differing;
                break;
            }
    }
    EXPECT_LE(differing, shot.GetPixelCount() / 200)
        << "see " << YTestScreenshotPath("RichTextHelpWindow.png");
    view->DestroyNativeWindow();
    delete view;
}
