/*
 * These tests drive rich text from markup to pixels: the first ones parse markup with SetText and
 * compare Describe's one-line summary of the document with an expected string, the later ones go
 * through YLabelContent and YLabelRef, which hold such a document. Label tests cover copying,
 * attribute reading, measuring and painting. RichDrawer supplies known fonts and colours, so
 * expected widths and pixels are worked out from the same fonts the layout uses. The rich text
 * factory that YLabelContent calls is static state shared by the tests, and the one test that
 * removes it has to put it back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

#include "core/YException.h"
#include "core/YLabelRef.h"
#include "graphics/YBitmap.h"
#include "graphics/YFont.h"
#include "graphics/YLabelContent.h"
#include "graphics/YOffsetDrawer.h"
#include "graphics/YPNGImage.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/richtext/YRichTextDocument.h"
#include "gui/richtext/tests/YRichTextDescription.h"
#include "io/streams/YFileStream.h"
#include "io/xml/YXMLItem.h"
#include "testing/YExpectThrows.h"
#include "testing/YTestPaths.h"
#include "testing/YTextStyleDrawer.h"

namespace YRichTextDocumentTestsDetail {

// The old fixture's drawer: the test style's fonts and colours, with white
// text.
class RichDrawer : public YTextStyleDrawer {
public:
    // Without a target the drawer serves for measuring only; the painting tests hand in the bitmap
    // they inspect afterwards.
    explicit RichDrawer(YBitmap* target = nullptr) : YTextStyleDrawer(target) {}
    // Index 2 is opaque red, the colour the painting test expects for the cred run; other indexes
    // give opaque white.
    uint32_t GetColor(int32_t index) override { return index == 2 ? 0xFFFF0000u : 0xFFFFFFFFu; }
    // With every metric at 0, the heights expected below consist of text lines and borders alone.
    int32_t GetMetric(int32_t) override { return 0; }
    YFont& Plain() { return *style.Font(0); }
    YFont& Bold() { return *style.Font(1); }
};

YString Text(const char* text) {
    return YString::FromUtf8(text);
}

} // namespace YRichTextDocumentTestsDetail

using namespace YRichTextDocumentTestsDetail;

// In the expected strings braces hold one run, the letters before a colon give its style, a bar
// separates paragraphs and [1] marks a single-line paragraph. So "{a }{b:bold}{ word}" is one
// paragraph of three runs, and "|" alone is two empty paragraphs.
TEST(YRichTextDocumentTests, MarkupBecomesParagraphsOfStyledRuns) {
    struct Case {
        const char* markup;
        const char* paragraphs;
    };
    // The alpha cases show the 8-bit rule: 999 is 3 * 256 + 231 and gives 231, while -5 wraps to
    // 251. An alpha tag without a value puts the run back to no alpha prefix.
    for (const Case& c : {
             // Blanks where runs meet stay, one of them.
             Case{"a <b>bold</b> word", "{a }{b:bold}{ word}"},
             Case{"<b>x</b> <i>y</i>", "{b:x}{ }{i:y}"},
             Case{"  spaced \n  out  ", "{spaced out}"},
             // Each <p> starts a paragraph; one started and left empty is a blank line.
             Case{"Are you sure you want to delete directory<p><p singleline=1><cred>C:</cred><p><p>and all?",
                  "{Are you sure you want to delete directory}||[1]{r:C:}||{and all?}"},
             Case{"<p singleline=1>Drums <alpha value=120><i>(3 of 7)", "[1]{Drums }{ia120:(3 of 7)}"},
             // Blanks between tags are text: one after a paragraph end starts a new one.
             Case{"<p>one</p>\n<p>two</p> ", "{one}||{two}"},
             Case{"<p singleline=0>x", "{x}"},
             // An end tag pops the latest style, whatever opened it; values keep 8 bits.
             Case{"<b>x<i>y</b>z</i>", "{b:x}{i:y}{b:z}"},
             Case{"<alpha value=999>a<alpha value=-5>b<alpha>c", "{a231:a}{a251:b}{c}"},
             // Unknown tags are passed over and their text shown; entities decode; an
             // unknown icon is icon 0.
             Case{"<u>under</u> &amp; <img icon=x/>", "{under & }{img 1 0}"},
             Case{"", ""},
             Case{"<p><p>", "|"},
         }) {
        // A new document for each case keeps styles left open by one markup out of the next.
        YRichTextDocument document;
        document.SetText(Text(c.markup));
        EXPECT_EQ(Describe(document), c.paragraphs) << c.markup;
    }
}

// The constructor's flag is the default for paragraphs that have no singleline attribute; an
// explicit attribute wins. One paragraph that may wrap is enough for CanWrap to be true.
TEST(YRichTextDocumentTests, ParagraphsTakeTheDocumentsSingleLineSetting) {
    YRichTextDocument single(true);
    single.SetText(Text("a<p>b<p singleline=0>c"));
    EXPECT_EQ(Describe(single), "[1]{a}|[1]{b}|{c}");
    EXPECT_TRUE(single.CanWrap());
    // The new text replaces the old paragraphs, including the wrapping one, but the constructor's
    // default still applies, so now nothing can wrap.
    single.SetText(Text("a<p>b"));
    EXPECT_FALSE(single.CanWrap());
}

TEST(YRichTextDocumentTests, MalformedMarkupThrowsAndKeepsTheDocument) {
    YRichTextDocument document;
    document.SetText(Text("kept <b>text"));
    // In turn: a bracket with no tag name after it, an attribute without a value, a tag that never
    // closes, and a value without an attribute name.
    for (const char* markup : {"a < b", "<b x>", "<b", "<a =1>"}) {
        EXPECT_THROW(document.SetText(Text(markup)), YException) << markup;
        EXPECT_EQ(Describe(document), "{kept }{b:text}") << markup;
    }
    // The same promise holds one level up: when the markup fails to parse, the label must still be
    // a text label with its text, so SetRichText may not touch the flags or the text before
    // parsing has succeeded.
    YLabelContent content;
    content.SetText(Text("plain"));
    EXPECT_THROW(content.SetRichText(Text("a < b")), YException);
    EXPECT_EQ(content.contentFlags, YLabelContent::kText);
    EXPECT_EQ(content.text.ToUtf8(), "plain");
}

// Labels share their content until one of them asks for a writable version. The split has to copy
// the document too, because a shared pointer would let a change to one label show up in the other.
TEST(YRichTextDocumentTests, CopiesOfALabelHoldDocumentsOfTheirOwn) {
    YLabelRef label(YString(), 0);
    YLabelContent::WritableOf(label).SetRichText(Text("<b>shared</b> text"));
    // Copying the reference copies no content, as the equal addresses on the next line show.
    YLabelRef copy = label;
    EXPECT_EQ(&YLabelContent::Of(copy), &YLabelContent::Of(label));
    // Writing to the copy makes it its own content with a copied document.
    YLabelContent& own = YLabelContent::WritableOf(copy);
    const YLabelContent& original = YLabelContent::Of(label);
    // An ASSERT, since the document is dereferenced below and a null pointer would end the whole
    // test run.
    ASSERT_NE(own.richText.get(), nullptr);
    EXPECT_NE(own.richText.get(), original.richText.get());
    auto& copied = dynamic_cast<YRichTextDocument&>(*own.richText);
    EXPECT_EQ(Describe(copied), "{b:shared}{ text}");
    // Changing the copy is the real proof of separation: equal descriptions alone would also hold
    // for a shared document.
    copied.SetText(Text("changed"));
    EXPECT_EQ(Describe(dynamic_cast<const YRichTextDocument&>(*original.richText)), "{b:shared}{ text}");
    own.Reset();
    EXPECT_EQ(own.richText.get(), nullptr);

    // Assigning content directly takes a different path from WritableOf and needs the same deep
    // copy.
    YLabelContent assigned;
    assigned = original;
    EXPECT_NE(assigned.richText.get(), original.richText.get());
    EXPECT_EQ(Describe(dynamic_cast<const YRichTextDocument&>(*assigned.richText)), "{b:shared}{ text}");
}

// Of the format flags, 8 (single line) survives and the centre flag goes; the icon's content flag
// goes as well, while borders and alignment keep their values. The surviving bit becomes the
// document's default, which is why both paragraphs come out as [1].
TEST(YRichTextDocumentTests, SetRichTextKeepsOnlyTheSingleLineBitForTheDocument) {
    YLabelContent content;
    content.SetBorders(3, 4);
    content.alignment = 0;
    content.formatFlags = YTextAlign::kSingleLine | YTextAlign::kCentre;
    content.SetIcon(7);
    content.SetRichText(Text("a<p>b"));
    EXPECT_EQ(content.contentFlags, YLabelContent::kRichText);
    EXPECT_EQ(content.formatFlags, 8);
    EXPECT_EQ(content.alignment, 0);
    EXPECT_EQ(content.borderX, 3);
    EXPECT_TRUE(dynamic_cast<YRichTextDocument&>(*content.richText).IsSingleLine());
    EXPECT_EQ(Describe(dynamic_cast<YRichTextDocument&>(*content.richText)), "[1]{a}|[1]{b}");

    // Without the GUI's maker nothing changes.
    const YLabelContent::RichTextFactory maker = YLabelContent::SetRichTextFactory(nullptr);
    // The factory was swapped for null above, so the call has to fail before it replaces the
    // existing document.
    ExpectThrows([&] { content.SetRichText(Text("c")); }, "No rich text is available.");
    // The setter returned the previous factory, and it goes back before the next check because
    // later tests in the process need it.
    YLabelContent::SetRichTextFactory(maker);
    EXPECT_EQ(Describe(dynamic_cast<YRichTextDocument&>(*content.richText)), "[1]{a}|[1]{b}");
}

// When stml is present, the text and icon attributes leave no trace in flags or text, wherever
// they stand in the list. Font and border attributes still apply.
TEST(YRichTextDocumentTests, StmlReplacesTextAndImagesAmongTheAttributes) {
    YXMLItem item;
    for (const auto& [name, value] :
         {std::pair{"text", "ignored"}, std::pair{"stml", "<b>Rich</b>"}, std::pair{"icon", "open"},
          std::pair{"font", "large1"}, std::pair{"borderx", "5"}}) {
        YVariant v;
        v.SetText(Text(value));
        item.SetAttribute(YHashedString(name), v);
    }
    YLabelRef label(YString(), 0);
    // The callback turns an icon name into an index. Whatever it returns, the flags checked below
    // must not include an icon.
    label.ReadAttributes(item, [](const YString&) { return 9; });
    const YLabelContent& content = YLabelContent::Of(label);
    EXPECT_EQ(content.contentFlags, YLabelContent::kRichText | YLabelContent::kBorderX);
    EXPECT_EQ(content.fontIndex, 4);
    EXPECT_EQ(content.borderX, 5);
    EXPECT_TRUE(content.text.IsEmpty());
    EXPECT_EQ(Describe(dynamic_cast<const YRichTextDocument&>(*content.richText)), "{b:Rich}");
}

TEST(YRichTextDocumentTests, ALabelMeasuresItsRunsInTheirOwnFonts) {
    RichDrawer drawer;
    YLabelContent content;
    content.SetRichText(Text("a <b>bold</b> word<p>second paragraph"));
    content.SetBorders(2, 1);
    const int32_t line = drawer.Plain().GetFace()->GetLineHeight();
    // The first paragraph is summed run by run, with the middle run in the bold font; the blanks
    // belong to the plain runs on either side.
    const int32_t first = drawer.Plain().GetTextWidth(Text("a ")) + drawer.Bold().GetTextWidth(Text("bold")) +
                          drawer.Plain().GetTextWidth(Text(" word"));
    const int32_t second = drawer.Plain().GetTextWidth(Text("second paragraph"));
    const int32_t widest = std::max(first, second);
    ASSERT_GT(line, 0);
    // If bold and plain text had equal widths, a layout that ignored run fonts would pass, so the
    // test insists that they differ.
    ASSERT_NE(first, drawer.Plain().GetTextWidth(Text("a bold word")));

    int32_t w = 0, h = 0;
    content.Measure(drawer, w, h);
    // The borders count on both sides: 2 * 2 is added to the width and 2 * 1 to the height.
    EXPECT_EQ(w, widest + 4);
    EXPECT_EQ(h, 2 * line + 2);
    int32_t wide = 0;
    EXPECT_EQ(content.GetHeightForWidth(drawer, widest + 4, &wide), 2 * line + 2);
    EXPECT_EQ(wide, widest + 4);
    // Narrower, the longer paragraph breaks at its blank.
    EXPECT_EQ(content.GetHeightForWidth(drawer, widest + 3, &wide), 3 * line + 2);
    // The minimal width is the widest single word plus the borders, since a line can only break at
    // blanks.
    EXPECT_EQ(content.GetMinimalWidth(drawer), drawer.Plain().GetTextWidth(Text("paragraph")) + 4);
    // The minimal height, by contrast, is that of the unbroken layout, one line for each of the
    // two paragraphs.
    EXPECT_EQ(content.GetMinimalHeight(drawer), 2 * line + 2);
    EXPECT_TRUE(content.CanWrap(0));

    // The width for a height is the least at which the document fits it;
    // the halving never tries the minimal width itself, so where that
    // fits, the answer is one more.
    const int32_t minimal = content.GetMinimalWidth(drawer);
    // The first paragraph has three words and the second two, so five lines always suffice at the
    // minimal width. That case therefore takes the else branch and expects minimal + 1.
    for (const int32_t lines : {2, 3, 4, 5}) {
        const int32_t width = content.GetWidthForHeight(drawer, lines * line + 2);
        EXPECT_LE(content.GetHeightForWidth(drawer, width, nullptr), lines * line + 2) << lines;
        if (width - 1 > minimal)
            EXPECT_GT(content.GetHeightForWidth(drawer, width - 1, nullptr), lines * line + 2) << lines;
        else
            EXPECT_EQ(width, minimal + 1) << lines;
    }
    YLabelContent single;
    // Set before SetRichText, which hands this bit to the document it creates; setting it
    // afterwards would not reach paragraphs already built.
    single.formatFlags = YTextAlign::kSingleLine;
    single.SetRichText(Text("never broken here"));
    EXPECT_FALSE(single.CanWrap(0));
    // A width of 10 is far too narrow for the text, yet the height stays at one line because the
    // paragraph may not break.
    EXPECT_EQ(single.GetHeightForWidth(drawer, 10, nullptr), 2 * drawer.GetMetric(3) + line);
}

TEST(YRichTextDocumentTests, APlainRichLabelPaintsAsItsTextLabelAndThroughAnOffsetDrawer) {
    // Same glyphs, same places: the rich path paints no differently from the text path.
    const uint32_t black = 0xFF000000u;
    YBitmap plain(240, 60), rich(240, 60), offset(240, 60);
    // All three bitmaps start from the same opaque black, so any differing pixel comes from the
    // painting.
    for (YBitmap* bitmap : {&plain, &rich, &offset}) bitmap->Fill(&black);
    RichDrawer plainDrawer(&plain), richDrawer(&rich), offsetTarget(&offset);
    YLabelContent text, markup;
    text.SetText(Text("Ostrel 0.0 dB, wrapped onto lines"));
    text.formatFlags = 0;
    markup.SetRichText(Text("Ostrel 0.0 dB, wrapped onto lines"));
    const YRect r{10, 5, 130, 54};
    text.Paint(plainDrawer, r, nullptr, 255);
    markup.Paint(richDrawer, r, nullptr, 255);
    // The offset and the smaller rectangle cancel out: 3 + 7 = 10 and 2 + 3 = 5 at the top left,
    // 123 + 7 = 130 and 51 + 3 = 54 at the bottom right, which is r again.
    YOffsetDrawer moved(&offsetTarget, YPoint{7, 3});
    markup.Paint(moved, YRect{3, 2, 123, 51}, nullptr, 255);
    int32_t lit = 0, differing = 0, differingMoved = 0;
    for (int64_t i = 0; i < plain.GetPixelCount(); ++i) {
        lit += plain.GetPixels()[i] != black;
        differing += plain.GetPixels()[i] != rich.GetPixels()[i];
        differingMoved += plain.GetPixels()[i] != offset.GetPixels()[i];
    }
    // Guards against a hollow pass, as three blank bitmaps would also be identical.
    EXPECT_GT(lit, 300);
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(differingMoved, 0);
}

TEST(YRichTextDocumentTests, PaintsRunsInTheirColoursAndParagraphsBelowEachOther) {
    const uint32_t black = 0xFF000000u;
    YBitmap bitmap(240, 80);
    bitmap.Fill(&black);
    RichDrawer drawer(&bitmap);
    YLabelContent content;
    content.SetRichText(
        Text("Ostrel <b>0.0 dB</b> <i>gain</i><p><p><cred>red</cred> <alpha value=100>faint</alpha>"));
    const YRect r{4, 4, 235, 75};
    content.Paint(drawer, r, nullptr, 255);
    // The picture is written for people to look at; the checks below read the bitmap in memory.
    SaveBitmapAsPNG(bitmap, YString::FromUtf8(YTestScreenshotPath("RichTextLabel.png")));

    const int32_t line = drawer.Plain().GetFace()->GetLineHeight();
    // The third line is split where "red" ends, measured from the left edge of the label. The
    // blank between the two words lies in neither area.
    const int32_t redEnd = r.x1 + drawer.Plain().GetTextWidth(Text("red"));
    const int32_t faintStart = redEnd + drawer.Plain().GetTextWidth(Text(" "));
    // White at alpha 100 over black, as a fully covered glyph pixel blends.
    YBitmap grey(1, 1);
    grey.Fill(&black);
    // The expected grey comes from the drawer's own blending, so its rounding matches that of the
    // painted glyphs. Rectangles include their last row and column, so all zeros cover one pixel.
    YDrawerToYBitmap(&grey).FillRectangle(YRect{0, 0, 0, 0}, 0x64FFFFFFu, YMixingMode::AlphaBlend);
    // The brightest pixel of each part: the first line in white, the blank
    // line empty, the third line red and then white at 100/256 of the alpha.
    struct Part {
        const char* label;
        YRect area;
        uint32_t brightest;
    };
    // Because the bounds are inclusive, each area ends one pixel before the next begins. The last
    // one runs to row 79, the bottom of the bitmap, to show that nothing is painted under the
    // third line.
    for (const Part& p :
         {Part{"first line", YRect{r.x1, r.y1, r.x2, r.y1 + line - 1}, 0xFFFFFFFFu},
          Part{"blank line", YRect{r.x1, r.y1 + line, r.x2, r.y1 + 2 * line - 1}, black},
          Part{"red", YRect{r.x1, r.y1 + 2 * line, redEnd - 1, r.y1 + 3 * line - 1}, 0xFFFF0000u},
          Part{"faint", YRect{faintStart, r.y1 + 2 * line, r.x2, r.y1 + 3 * line - 1}, grey.GetPixels()[0]},
          Part{"below", YRect{r.x1, r.y1 + 3 * line, r.x2, 79}, black}}) {
        uint32_t brightest = black;
        // Starting below any possible sum makes the first pixel count, so an all-black area
        // reports black.
        int32_t best = -1;
        for (int32_t y = p.area.y1; y <= p.area.y2; ++y)
            for (int32_t x = p.area.x1; x <= p.area.x2; ++x) {
                const uint32_t pixel = bitmap.GetPixels()[int64_t(y) * 240 + x];
                // Brightness is the sum of the three colour channels; alpha is left out because it
                // would add the same to every opaque pixel.
                const int32_t sum = int32_t((pixel >> 16 & 255) + (pixel >> 8 & 255) + (pixel & 255));
                if (sum > best) {
                    best = sum;
                    brightest = pixel;
                }
            }
        EXPECT_EQ(brightest, p.brightest) << p.label;
    }
}
