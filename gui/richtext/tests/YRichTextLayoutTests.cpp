#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/YTextLayout.h"
#include "gui/richtext/YRichTextDocument.h"
#include "gui/richtext/YRichTextSpanSource.h"
#include "testing/YTextStyleDrawer.h"

namespace YRichTextLayoutTestsDetail {

YString LayoutText(const std::string& text) {
    return YString::FromUtf8(text);
}

const char* const kHelp = "<header1>Compressor</header1>The <b>threshold</b> sets the level above which the "
                          "gain is reduced; the <i>ratio</i> says by how much.<p>"
                          "<tr><td>Attack</td><td>Release</td><td width=20%>Knee</td></tr>"
                          "<hline/><p>A longer paragraph that certainly wraps onto several lines when the "
                          "document is laid out narrow.";

int32_t LineHeight(YTextStyleDrawer& drawer, int32_t font) {
    return drawer.style.Font(font)->GetFace()->GetLineHeight();
}

} // namespace YRichTextLayoutTestsDetail

using namespace YRichTextLayoutTestsDetail;

TEST(YRichTextLayoutTests, TwoWidthsBreakDifferentlyAndMeasuringAgreesWithLayout) {
    YTextStyleDrawer drawer;
    YRichTextDocument document;
    document.SetText(LayoutText(kHelp));
    YRichTextContext context(&document, drawer, 0, 0);
    const int32_t minimal = document.GetMinimalWidth(context);
    EXPECT_GE(minimal, drawer.style.Font(4)->GetTextWidth(LayoutText("Compressor")));
    int32_t heights[3] = {};
    const int32_t widths[3] = {400, 220, minimal};
    for (int32_t k = 0; k < 3; ++k) {
        int32_t natural = 0;
        heights[k] = document.Measure(context, widths[k], natural);
        EXPECT_EQ(document.Layout(context, widths[k], 100000), heights[k]) << widths[k];
        EXPECT_LE(natural, widths[k]) << widths[k];
    }
    // Narrower, the paragraphs break into more lines.
    EXPECT_LT(heights[0], heights[1]);
    EXPECT_LE(heights[1], heights[2]);
    // The label's width for a height never goes below the minimal width.
    EXPECT_GE(document.GetWidthForHeight(drawer, 0, 1), minimal);
    EXPECT_GT(document.GetHeightForWidth(drawer, 0, 400, nullptr), 0);
    EXPECT_TRUE(document.IsWidthDependent());
}

TEST(YRichTextLayoutTests, SizesAndSharesResolveAsTheRulesSay) {
    YTextStyleDrawer drawer;
    YRichTextContext context(nullptr, drawer, 0, 0);
    const int32_t line = LineHeight(drawer, 0);
    auto parse = [](YRichTextDocument& document, const char* markup) {
        document.SetText(LayoutText(markup));
    };

    // An empty paragraph is one line high; a container short of height
    // reports what it got while the children keep theirs.
    YRichTextDocument blank;
    parse(blank, "<p><p>x");
    EXPECT_EQ(blank.Layout(context, 200, 1000), 2 * line);
    EXPECT_EQ(blank.Layout(context, 200, 5), 5);
    EXPECT_EQ(blank.children[0]->height, line);

    // 30 percent and two sharing cells: 35 each; a full row leaves 0.
    YRichTextDocument shares;
    parse(shares,
          "<tr><td width=30%>a</td><td>b</td><td>c</td></tr><tr><td width=100%>a</td><td>b</td></tr>");
    shares.Layout(context, 200, 1000);
    const auto& row = dynamic_cast<YRichTextRow&>(*shares.children[0]);
    EXPECT_EQ(row.Cell(1).width.value, 35);
    EXPECT_EQ(row.Cell(2).width.value, 35);
    EXPECT_EQ(row.Cell(0).computedWidth, 60);
    EXPECT_EQ(row.Cell(1).computedWidth, 70);
    auto& full = dynamic_cast<YRichTextRow&>(*shares.children[1]);
    EXPECT_EQ(full.Cell(1).width.value, 0);
    EXPECT_EQ(full.Cell(1).computedWidth, 0);
    int32_t natural = 0;
    full.Measure(context, 200, natural);
    EXPECT_EQ(natural, drawer.style.Font(0)->GetTextWidth(LayoutText("a")) + 4);

    // The bullet cell of a list item: a 12-pixel icon, padding 2 counted twice.
    YRichTextDocument list;
    parse(list, "<li>item</li>");
    list.Layout(context, 200, 1000);
    EXPECT_EQ(dynamic_cast<YRichTextRow&>(*list.children[0]).Cell(0).computedWidth, 12 + 8);

    // A line across 300 pixels is 13 high; a metric cell is its metric plus
    // the padding; a row of 100 percent takes the height it is given.
    YRichTextDocument boxes;
    parse(boxes,
          "<hline/><tr><td width=MaxStdIconSizeX>x</td><td>y</td></tr><tr height=100%><td>z</td></tr>");
    EXPECT_EQ(boxes.children[0]->Layout(context, 300, 1000), 13);
    boxes.children[1]->Layout(context, 300, 1000);
    EXPECT_EQ(dynamic_cast<YRichTextRow&>(*boxes.children[1]).Cell(0).computedWidth, 28 + 4);
    EXPECT_GE(boxes.children[2]->Layout(context, 300, 50), 50);

    // Single-line text: its whole width is its minimal width, and a line
    // feed ends what it shows; a wrapping paragraph's is its widest word.
    YRichTextDocument single;
    parse(single, "<p singleline=1>wide words<p singleline=1>shown&#10;hidden tail<p>wide words");
    YFont& font = *drawer.style.Font(0);
    EXPECT_EQ(single.children[0]->GetMinimalWidth(context), font.GetTextWidth(LayoutText("wide words")));
    single.children[1]->Measure(context, 1000, natural);
    EXPECT_EQ(natural, font.GetTextWidth(LayoutText("shown")));
    EXPECT_EQ(single.children[2]->GetMinimalWidth(context), font.GetTextWidth(LayoutText("words")));
    EXPECT_FALSE(single.children[0]->IsWidthDependent());
    EXPECT_EQ(single.children[0]->GetHeight(context), line);
}

TEST(YRichTextLayoutTests, ImagesOfTheTableAndTheStyleTakeTheirSizes) {
    YTextStyleDrawer drawer;
    YRichTextDocument document;
    auto bitmap = std::make_shared<YBitmap>(7, 5);
    bitmap->SetFlags(0);
    document.SetImage(0x4241, bitmap, nullptr);
    document.SetText(LayoutText("<img id=AB/><img number=99/><img icon=save/><img bitmap=no/><img/>"));
    YRichTextContext context(&document, drawer, 0, 0);
    const auto& paragraph = dynamic_cast<YRichTextParagraph&>(*document.children[0]);
    std::vector<YPoint> sizes;
    for (const YRichTextSpan& span : paragraph.spans)
        if (span.inlineElement)
            sizes.push_back(dynamic_cast<YRichTextImage&>(*span.inlineElement).GetNaturalSize(context));
    ASSERT_EQ(sizes.size(), 5u);
    EXPECT_EQ(sizes[0], (YPoint{7, 5}));
    EXPECT_EQ(sizes[1], (YPoint{0, 0}));
    EXPECT_EQ(sizes[2], (YPoint{12, 12}));
    EXPECT_EQ(sizes[3], (YPoint{16, 16}));
    EXPECT_EQ(sizes[4], (YPoint{0, 0}));
    int32_t natural = 0;
    document.Measure(context, 500, natural);
    EXPECT_EQ(natural, 7 + 12 + 16);
}

TEST(YRichTextLayoutTests, SeekFindsEveryPositionFromAnywhereAndALayoutWalksEachSpanAFewTimes) {
    YTextStyleDrawer drawer;
    YRichTextDocument document;
    YRichTextContext context(&document, drawer, 0, 0);
    YRichTextParagraph paragraph;
    // Empty spans at the start, between and at the end: a position on a
    // border belongs to the next span with text.
    for (const char* text : {"", "ab", "", "", "c", "de", "", "f", ""}) {
        paragraph.spans.emplace_back();
        paragraph.spans.back().text = YString::FromUtf8(text);
    }
    const std::string all = "abcdef";
    const size_t spanOf[] = {1, 1, 4, 5, 5, 7};
    YRichTextSpanSource source(context, paragraph, false);
    for (const int32_t position : {0, 5, 2, 3, 1, 4, 4, 0, 3, 5, 2}) {
        source.Seek(position);
        ASSERT_FALSE(source.AtEnd()) << position;
        char16_t code = 0;
        source.NextCharacter(code);
        EXPECT_EQ(code, char16_t(all[size_t(position)])) << position;
        EXPECT_EQ(&source.LastSpan(), &paragraph.spans[spanOf[position]]) << position;
    }
    source.Seek(6);
    EXPECT_TRUE(source.AtEnd());

    // One character a span, laid out at a width of a few characters: every
    // line seeks to its start twice, close to where the source stands.
    constexpr int32_t kSpans = 20000;
    YRichTextParagraph many;
    many.spans.resize(kSpans);
    for (YRichTextSpan& span : many.spans) span.text = YString::Static("x ");
    YRichTextSpanSource walked(context, many, false);
    YTextLayout layout(YRect{0, 0, 59, 1 << 30}, &walked, 0);
    YGlyphPlacement placed;
    while (layout.NextGlyph(placed)) {
    }
    EXPECT_GT(layout.GetLineCount(), kSpans / 10);
    EXPECT_LE(walked.SpansWalked(), 4 * kSpans);
}
