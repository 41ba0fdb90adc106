/*
 * These tests pin down the markup language itself: which tree of blocks and runs each piece of
 * markup builds, how attribute values are read, and how the parser copes with extreme input. Most
 * parse a string into a new YRichTextDocument and compare its description; the attribute test also
 * casts single blocks to their concrete types and reads their fields. The rest cover the helpers
 * around the parser, namely the default tag sets, the placeholder formatter and cloning.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "core/YException.h"
#include "gui/core/YStandardIcons.h"
#include "gui/richtext/YRichTextDocument.h"
#include "gui/richtext/tests/YRichTextDescription.h"

namespace YRichTextMarkupTestsDetail {

YString Text(const std::string& text) {
    return YString::FromUtf8(text);
}

// Each call parses into its own document, so tag sets defined by one case are unknown to the next.
// A parse error passes through as an exception.
std::string Parsed(const std::string& markup) {
    YRichTextDocument document;
    document.SetText(Text(markup));
    return Describe(document);
}

// The reference points into the document's tree, so it has to be used before the next SetText. An
// index past the end throws instead of reading out of bounds.
const YRichTextElement& Block(const YRichTextDocument& document, size_t index) {
    return *document.children.at(index);
}

} // namespace YRichTextMarkupTestsDetail

using namespace YRichTextMarkupTestsDetail;

// Beyond runs and paragraphs, the description writes a row as tr(td(...)), a centred paragraph as
// ^c, an inverted one as ~ before the braces, a colour as # with alpha first, and an image as img
// followed by its source and value.
TEST(YRichTextMarkupTests, TagsBuildTheTreeTheLanguageDescribes) {
    // Icon numbers are looked up by name, so the expected strings stay right if the icon table is
    // reordered.
    const std::string bullet2 = std::to_string(FindStandardIcon(YString::Static("bullet2")));
    struct Case {
        const char* markup;
        std::string tree;
    };
    // Cases worth tracing: "<b><l1>x</b>y" gives "{l1:x}{b:y}", as the end tag pops l1 and bold
    // stays. Colours are written with alpha last, so 00FF0080 becomes #8000FF00, and six digits
    // mean opaque. A tag set shows nothing where it is defined, its end tag undoes all its styles
    // at once, and it cannot replace a built-in tag such as b. Text inside a row but outside a
    // cell is dropped.
    for (const Case& c : {
             Case{"one  two\n three", "{one two three}"},
             Case{"one&#10;two", "{one\ntwo}"},
             Case{"<center>a</center>b", "^c{a}|^c{b}"},
             Case{"<b><l1>x</b>y", "{l1:x}{b:y}"},
             Case{"<c color=FF0000>x</c>y", "{#FFFF0000:x}{y}"},
             Case{"<c color=00FF0080>x", "{#8000FF00:x}"},
             Case{"<ci>x</ci>", "{~:x}"},
             Case{"<b></b>", ""},
             Case{"a</p><b>", "{a}|"},
             Case{"x<img icon=presets />y",
                  "{x}{img 1 " + std::to_string(FindStandardIcon(YString::Static("presets"))) + "}{y}"},
             Case{"<spacer/>a<spacer/>b", "{a  b}"},
             Case{"<tagset name=warn><b><cred></tagset>shown<warn>x</warn>y", "{shown}{br:x}{y}"},
             Case{"<tagset name=b><i></tagset><b>x", "{b:x}"},
             Case{"<header1>Title</header1>text", "{l1:Title}||{text}"},
             Case{"a<header2>T</header2>", "{a}||{l2:T}||"},
             Case{"<tr><td width=30%>a</td><td>b</td></tr>after", "tr(td({a}),td({b}))|{after}"},
             Case{"<tr>dropped<td>a<tr><td>in</td></tr>b</td></tr>", "tr(td({a}|tr(td({in}))|{b}))"},
             Case{"<li>item</li>", "tr(td(img 1 " + bullet2 + "),td({item}))"},
             Case{"a<hline/>b", "{a}|hline|{b}"},
             Case{"a<rectangle/>b<indicator/>", "{ab}|rect|ind"},
             Case{"<td>x</td>", "{x}"},
             Case{"</tr></td>x", "{x}"},
             Case{"Are you sure you want to delete the file?<p><p singleline=1><cred>{0}</cred>",
                  "{Are you sure you want to delete the file?}||[1]{r:{0}}"},
             Case{"<p fill=FF0000 singleline=1 invert=1>x", "[1]~{x}"},
         }) {
        EXPECT_EQ(Parsed(c.markup), c.tree) << c.markup;
    }
}

TEST(YRichTextMarkupTests, DefaultTagSetsStyleHelpTexts) {
    YRichTextDocument document;
    document.SetText(DefaultMarkupTagSets());
    // Stops the test here if sets are missing, since the next lines index the first and the tenth.
    ASSERT_EQ(document.GetTagSets().size(), 10u);
    EXPECT_EQ(document.GetTagSets()[0]->name, "name");
    EXPECT_EQ(document.GetTagSets()[9]->name, "module");
    for (const auto& [help, tree] :
         {std::pair{"<name>Max frequency</name> defines it.", "{l1r:Max frequency}{ defines it.}"},
          std::pair{"Press<shortcut>Ctrl</shortcut>now", "{Press}|{g:Ctrl}|{now}"},
          std::pair{"<reference>see</reference>", "{ir:see}"},
          std::pair{"<module>Gain</module>", "{br:Gain}"}}) {
        // The definitions have to come before the help text, because a tag set only works for
        // markup that follows it. They add nothing to the tree, so only the help text appears in
        // the result.
        YString text = DefaultMarkupTagSets();
        text.Append(Text(help));
        EXPECT_EQ(Parsed(text.ToUtf8()), tree) << help;
    }
}

TEST(YRichTextMarkupTests, AttributesTakeTheirValueSyntaxes) {
    // Kind 0 is pixels, 1 percent and 2 a named metric. Metric names ignore case, and "5px%" reads
    // the leading digits and the final percent sign. Text that neither starts with a digit nor
    // names a metric, "-5" included, ends up as metric 0.
    YRichTextSize size;
    struct SizeCase {
        const char* text;
        int32_t kind, value, metric;
    };
    for (const SizeCase& c :
         {SizeCase{"12", 0, 12, 0}, SizeCase{"100%", 1, 100, 0}, SizeCase{"5px%", 1, 5, 0},
          SizeCase{"MaxStdIconSizeX", 2, 0, 18}, SizeCase{"maxstdiconsizex", 2, 0, 18},
          SizeCase{"UnitColorizeTracker", 2, 0, 49}, SizeCase{"-5", 2, 0, 0}, SizeCase{"nothing", 2, 0, 0}}) {
        // Reset for every case, so that a field the parser leaves alone cannot pass with the
        // previous case's value.
        size = YRichTextSize{};
        ParseMarkupSize(Text(c.text), size);
        EXPECT_EQ(size.kind, c.kind) << c.text;
        EXPECT_EQ(size.value, c.value) << c.text;
        EXPECT_EQ(size.metric, c.metric) << c.text;
    }

    YRichTextDocument document;
    document.SetText(
        Text("<tr padding=3 cellspaces=2 border=1 borderalpha=80 height=100%>"
             "<td width=MaxStdIconSizeX fillalpha=50 valign=bottom autosize=1 padding=4>x</td>"
             "<td valign=nowhere fill=102030>y</td></tr>"
             "<hline size=3 color=RED alpha=0 hspace=2 vspace=1/>"
             "<hline color=purple/>"
             "<rectangle color=00FF00 bordercolor=0000FF80 width=10 height=50% align=Right valign=top/>"
             "<indicator value=0,25 min=-1 max=1.5 middle=0.5 color=123456/>"
             "<img id=AB number=7 align=x/><img bitmap=question/><img bitmap=maybe/>"));
    // Confirms the order and kinds of the blocks first; the indexes and casts below depend on it.
    ASSERT_EQ(Describe(document), "tr(td({x}),td({y}))|hline|hline|rect|ind|{img 0 7}{img 2 3}{img 2 0}");
    const auto& row = dynamic_cast<const YRichTextRow&>(Block(document, 0));
    EXPECT_EQ(row.padding, 3);
    EXPECT_EQ(row.cellSpaces, 2);
    EXPECT_EQ(row.border, 1);
    // Alpha attributes are hexadecimal: 80 means 0x80, and the cell's fillalpha of 50 below is
    // read as 80 in decimal.
    EXPECT_EQ(row.borderAlpha, 0x80);
    EXPECT_EQ(row.rowHeight.kind, YRichTextSize::kPercent);
    const YRichTextCell& first = row.Cell(0);
    const YRichTextCell& second = row.Cell(1);
    EXPECT_EQ(first.width.kind, YRichTextSize::kMetric);
    EXPECT_EQ(first.width.metric, 18);
    EXPECT_EQ(first.fillAlpha, 80);
    EXPECT_EQ(first.valign, 2);
    EXPECT_TRUE(first.autosize);
    EXPECT_EQ(first.padding, 4);
    // An unknown alignment word falls back to 1, between top (0) and bottom (2).
    EXPECT_EQ(second.valign, 1);
    // The cell keeps its own default of 2: the padding of 3 on the row is not handed down.
    EXPECT_EQ(second.padding, 2);
    EXPECT_EQ(second.fillColour, 0xFF102030u);
    // A cell given no width is already marked as a percentage.
    EXPECT_EQ(second.width.kind, YRichTextSize::kPercent);

    const auto& line = dynamic_cast<const YRichTextLine&>(Block(document, 1));
    EXPECT_EQ(line.thickness, 3);
    // Colour names ignore case, as the markup says RED.
    EXPECT_EQ(line.colourKind, 2);
    EXPECT_EQ(line.alpha, 0);
    EXPECT_EQ(line.hspace, 2);
    EXPECT_EQ(line.vspace, 1);
    const auto& plainLine = dynamic_cast<const YRichTextLine&>(Block(document, 2));
    EXPECT_EQ(plainLine.colourKind, 1);
    // With no alpha attribute a line gets 200, whereas the explicit 0 on the line before is kept
    // as 0.
    EXPECT_EQ(plainLine.alpha, 200);
    EXPECT_EQ(plainLine.widthSize.kind, YRichTextSize::kPercent);
    EXPECT_EQ(plainLine.widthSize.value, 100);

    const auto& rectangle = dynamic_cast<const YRichTextRectangle&>(Block(document, 3));
    EXPECT_EQ(rectangle.colour, 0xFF00FF00u);
    // The trailing 80 of 0000FF80 is the alpha and moves to the top byte.
    EXPECT_EQ(rectangle.frameColour, 0x800000FFu);
    EXPECT_EQ(rectangle.align, 2);
    EXPECT_EQ(rectangle.valign, 0);
    EXPECT_EQ(rectangle.heightSize.kind, YRichTextSize::kPercent);
    const auto& indicator = dynamic_cast<const YRichTextIndicator&>(Block(document, 4));
    // A comma is accepted as the decimal separator, as well as the point used for max and middle.
    EXPECT_DOUBLE_EQ(indicator.value, 0.25);
    EXPECT_DOUBLE_EQ(indicator.minimum, -1);
    EXPECT_DOUBLE_EQ(indicator.maximum, 1.5);
    EXPECT_DOUBLE_EQ(indicator.middle, 0.5);
    EXPECT_EQ(indicator.colour, 0xFF123456u);
    EXPECT_EQ(indicator.frameColour, 0xFF000000u);

    // The rectangle and indicator leave the paragraph open: the images join it.
    const auto& images = dynamic_cast<const YRichTextParagraph&>(Block(document, 5));
    std::vector<const YRichTextImage*> found;
    // Text runs have no inline element, so only images are collected. The pointers borrow from the
    // document and end with its next SetText.
    for (const YRichTextSpan& span : images.spans)
        if (span.inlineElement) found.push_back(&dynamic_cast<const YRichTextImage&>(*span.inlineElement));
    ASSERT_EQ(found.size(), 3u);
    // The last source attribute decides; "id" packs the low bytes, first lowest.
    EXPECT_EQ(found[0]->source, YRichTextImage::kTable);
    // The markup gives both id=AB and number=7, and the later number wins.
    EXPECT_EQ(found[0]->value, 7);
    EXPECT_EQ(found[0]->align, 1);
    EXPECT_EQ(found[1]->source, YRichTextImage::kBitmap);
    EXPECT_EQ(found[1]->value, 3);
    EXPECT_EQ(found[2]->value, 0);
    document.SetText(Text("<img id=ABCDE/>"));
    const auto& idImage = dynamic_cast<const YRichTextImage&>(
        *dynamic_cast<const YRichTextParagraph&>(Block(document, 0)).spans[0].inlineElement);
    // Only four characters fit: A to D are 0x41 to 0x44 from the lowest byte up, and E is dropped.
    EXPECT_EQ(uint32_t(idImage.value), 0x44434241u);
}

// Extreme input must either parse within a second or throw a clear error that leaves the document
// as it was. The cases are a tag set that invokes itself, one that does so many times over,
// thousands of unclosed tags, numbers beyond 32 bits, and rows nested 200 deep.
TEST(YRichTextMarkupTests, HostileMarkupEndsWithADocumentOrAClearError) {
    std::string selfInvoking = "<tagset name=loop><loop><b></tagset><loop>x</loop>";
    // Each replay starts several more, so limiting the depth alone would still let the work grow
    // by a power; the time check below is what catches that.
    std::string fanOut = "<tagset name=f><f><f><f><f><f><f><f><f><f><f><i></tagset><f>y";
    std::string deepRows;
    for (int32_t i = 0; i < 200; ++i) deepRows += "<tr><td>";
    std::string unclosed;
    for (int32_t i = 0; i < 2000; ++i) unclosed += "<b><cred><alpha value=9><unknown><l4>";
    std::string hugeSizes =
        "<tr height=99999999999 padding=99999 cellspaces=99999 border=32767>"
        "<td width=99999999 padding=-99999>x<td width=4000000000%>y</tr>"
        "<hline size=2147483647 hspace=2147483647 vspace=2147483647/>"
        "<indicator value=1e308 min=0 max=1e-308 middle=-1e308/><img width=2147483647 height=99%/>";
    for (const std::string& markup : {selfInvoking, fanOut, unclosed, hugeSizes}) {
        const auto start = std::chrono::steady_clock::now();
        YRichTextDocument document;
        EXPECT_NO_THROW(document.SetText(Text(markup))) << markup.substr(0, 60);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << markup.substr(0, 60);
    }
    // The self-invoking set replays itself only so deep.
    YRichTextDocument looping;
    looping.SetText(Text(selfInvoking));
    // However many times bold is applied, the run is simply bold, so the result does not depend on
    // the exact depth limit.
    EXPECT_EQ(Describe(looping), "{b:x}");
    YRichTextDocument deep;
    deep.SetText(Text("kept"));
    // Written out as try and catch because the message matters too; reaching the line after
    // SetText counts as a failure.
    try {
        deep.SetText(Text(deepRows));
        ADD_FAILURE() << "deep rows were taken";
    } catch (const YException& e) {
        EXPECT_EQ(e.GetMessage().ToUtf8(), "Rich text tables are nested too deeply.");
    }
    EXPECT_EQ(Describe(deep), "{kept}");
}

// Values fill the placeholders in the order they are added. AddText escapes its value, so a file
// name containing "<b>" is shown as typed, while AddMarkup inserts its value as live markup.
TEST(YRichTextMarkupTests, PlaceholderValuesShowLiterally) {
    const YString format = YString::Static("Delete <b>{0}</b>?<p singleline=1>{1}");
    YMarkupFormatter formatter(format);
    formatter.AddText(Text("a<b>&c.txt")).AddMarkup(Text("<cred>red</cred>"));
    EXPECT_EQ(formatter.GetResult().ToUtf8(),
              "Delete <b>a&lt;b&gt;&amp;c.txt</b>?<p singleline=1><cred>red</cred>");
    // Parsing the result closes the circle: the entities decode back to the original characters
    // and stay within the bold run.
    EXPECT_EQ(Parsed(formatter.GetResult().ToUtf8()), "{Delete }{b:a<b>&c.txt}{?}|[1]{r:red}");
    EXPECT_EQ(EscapeMarkupText(Text("plain")), "plain");
}

TEST(YRichTextMarkupTests, ACloneHoldsCopiesWithoutTagSets) {
    YRichTextDocument document;
    document.SetText(Text("<tagset name=t><b></tagset><t>x</t><tr><td>a</td></tr><img icon=save/>"));
    std::unique_ptr<YRichTextElement> clone = document.Clone();
    // The clone is a plain element tree and not a document, so it cannot be given new markup.
    ASSERT_EQ(dynamic_cast<YRichTextDocument*>(clone.get()), nullptr);
    // The styles of the tag set were applied while parsing, so the copy shows bold without needing
    // the definition.
    EXPECT_EQ(DescribeRichText(*clone), Describe(document));
    // Replacing the original's tree must leave the clone whole, which fails if the two share any
    // element.
    document.SetText(Text("changed"));
    EXPECT_EQ(DescribeRichText(*clone),
              "{b:x}|tr(td({a}))|{img 1 " + std::to_string(FindStandardIcon(YString::Static("save"))) + "}");
}
