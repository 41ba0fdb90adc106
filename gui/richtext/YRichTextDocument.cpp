/*
 * Parses tag markup into a tree of paragraphs, styled spans, table rows, cells and blocks, and
 * lets labels measure and paint that tree. SetText runs the XML reader, whose events pass through
 * MarkupHandler to OnTag and OnText. These two share the parse state: the style stacks, the open
 * rows, and the current container and paragraph, where a null container means that content is
 * dropped. Names that are not built in go to Replay, which feeds recorded tag sets back into
 * OnTag. The measuring and painting methods build a fresh context per call and leave the work to
 * YRichTextContainer. Pictures sit in a separate keyed table that SetText does not touch.
 */
#include "gui/richtext/YRichTextDocument.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/YColor.h"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YKeywordTable.h"
#include "graphics/YDrawer.h"
#include "gui/core/YStandardIcons.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLItem.h"
#include "io/xml/YXMLReader.h"

namespace YRichTextDocumentDetail {

// The built-in tags, in the order an incoming name is tested.
const char* const kTagNames[] = {
    "tagset",  "b",     "i",  "s",   "l1",    "l2",        "l3",        "l4",    "normal",  "cd", "cred",
    "cgreen",  "cblue", "ci", "c",   "alpha", "left",      "center",    "right", "justify", "p",  "header1",
    "header2", "tr",    "td", "img", "hline", "rectangle", "indicator", "li",    "spacer"};
YKeywordTable<31> tagNames(kTagNames);
// The values are indexes into kTagNames, so both lists must keep the same order. OnTag also
// computes with them (tag - kBold, tag - kRed + 2, tag - kLeft), so the font, colour and alignment
// groups must stay contiguous.
enum Tag : int32_t {
    kTagSet,
    kBold,
    kItalic,
    kSmall,
    kLarge1,
    kLarge2,
    kLarge3,
    kLarge4,
    kNormal,
    kDefaultColour,
    kRed,
    kGreen,
    kBlue,
    kInverse,
    kColour,
    kAlpha,
    kLeft,
    kCentre,
    kRight,
    kJustify,
    kParagraph,
    kHeader1,
    kHeader2,
    kRow,
    kCell,
    kImage,
    kLine,
    kRectangle,
    kIndicator,
    kListItem,
    kSpacer,
};

const char* const kMetricNames[] = {"XSpaceInYContent",
                                    "YSpaceInYContent",
                                    "XBorderInYContent",
                                    "YBorderInYContent",
                                    "DefLayoutSpace",
                                    "DefGridLayoutSpace",
                                    "ScrollerLayoutSpace",
                                    "LabelSpace",
                                    "DefaultListBoxItemHeight",
                                    "ListBoxItemCheckBoxSize",
                                    "DefaultTreeItemHeight",
                                    "TreeItemCheckBoxSize",
                                    "TabSetLeftSize",
                                    "TabSetRightSize",
                                    "TabSetOverlapSize",
                                    "MenuBarLeftSize",
                                    "MenuBarRightSize",
                                    "MenuBarOverlapSize",
                                    "MaxStdIconSizeX",
                                    "MaxStdIconSizeY",
                                    "MaxStdBitmapSizeX",
                                    "MaxStdBitmapSizeY",
                                    "HSplitterSize",
                                    "VSplitterSize",
                                    "WindowBorderSizeX",
                                    "WindowBorderSizeY",
                                    "NoColor2ForTextAndShapes",
                                    "AutoColorInvertLimit",
                                    "AutoColorInvertPhysical",
                                    "BarMeterLineSize",
                                    "BarMeterAlpha",
                                    "BarMeterBackgroundAlpha",
                                    "BarMeterColorize",
                                    "BarMeterMinLightness",
                                    "SelectorGradient",
                                    "SelectorAlpha",
                                    "ValueButtonAlpha",
                                    "ValueButtonColorize",
                                    "GraphGridAlpha",
                                    "GraphGridSmallAlpha",
                                    "GraphUnitsAlpha",
                                    "PointGraphAlpha",
                                    "PointGraphAxisAlpha",
                                    "UnitAlphaValueButton",
                                    "UnitAlphaSwitcher",
                                    "UnitAlphaTracker",
                                    "UnitAlphaProgressBar",
                                    "UnitColorizeValueButton",
                                    "UnitColorizeSwitcher",
                                    "UnitColorizeTracker"};
// A size stores the index found here, so the order of the names is part of its meaning: inserting
// a name in the middle changes what the later indexes refer to.
YKeywordTable<50> metricNames(kMetricNames);

const char* const kColourWords[] = {"text", "shape", "red", "green", "blue"};
// The index is used as the colour kind of a line. Red, green and blue are 2, 3 and 4, the same
// numbers that OnTag pushes for the colour tags of text.
YKeywordTable<5> colourWords(kColourWords);
const char* const kBitmapWords[] = {"yes", "no", "notice", "question", "exclamation"};
YKeywordTable<5> bitmapWords(kBitmapWords);
const char* const kHorizontalWords[] = {"Left", "Center", "Right"};
YKeywordTable<3> horizontalWords(kHorizontalWords);
const char* const kVerticalWords[] = {"Top", "Center", "Bottom"};
YKeywordTable<3> verticalWords(kVerticalWords);

// The lengths are compared first, so a longer name that merely begins with the word does not
// match.
bool NameIs(const YString& name, const char* word) {
    const int32_t length = int32_t(std::strlen(word));
    return name.Length() == length && name.CompareNoCase(0, YString::Static(word), 0, length) == 0;
}

// An optional '-' and the digits after it, saturated to 32 bits.
int32_t ParseDecimal(const YString& text) {
    int32_t i = 0;
    const bool negative = text.At(0) == u'-';
    if (negative) ++i;
    int64_t value = 0;
    // Stops at the first character that is not a digit: "12px" gives 12 and "abc" gives 0.
    // Limiting the value in each round keeps the 64-bit product from overflowing however many
    // digits follow.
    for (; i < text.Length() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - u'0'), INT32_MAX);
    return int32_t(negative ? -value : value);
}

// An optional '-' and hexadecimal digits, kept in 8 bits.
uint8_t ParseHexByte(const YString& text) {
    int32_t i = 0;
    const bool negative = text.At(0) == u'-';
    if (negative) ++i;
    uint32_t value = 0;
    for (; i < text.Length(); ++i) {
        const char16_t c = text[i];
        int32_t digit = -1;
        if (c >= u'0' && c <= u'9') digit = c - u'0';
        if (c >= u'a' && c <= u'f') digit = c - u'a' + 10;
        if (c >= u'A' && c <= u'F') digit = c - u'A' + 10;
        if (digit < 0) break;
        // Only the low 8 bits are returned, so the last two digits decide: "1FF" gives 0xFF, and
        // "-1" gives 0xFF as well. Parsing ends at the first character that is not a hexadecimal
        // digit.
        value = (value << 4 | uint32_t(digit)) & 0xFFFFu;
    }
    return uint8_t(negative ? 0u - value : value);
}

uint32_t ParseColour(const YString& text) {
    return YColor::FromHexText(text).GetValue();
}

// "Left"/"Top" 0, "Center" 1, "Right"/"Bottom" 2; anything else centred.
int32_t ParsePlace(const YString& text, YKeywordTable<3>& words) {
    const int32_t found = words.Find(text);
    return found < 0 ? 1 : found;
}

// Handles the attributes shared by images, lines, rectangles and indicators. Other names are
// ignored here, and the callers test their own names on the same attribute afterwards.
void ReadBoxAttribute(YRichTextBox& box, const YMarkupAttribute& a) {
    if (NameIs(a.name, "width"))
        ParseMarkupSize(a.value, box.widthSize);
    else if (NameIs(a.name, "height"))
        ParseMarkupSize(a.value, box.heightSize);
    else if (NameIs(a.name, "align"))
        box.align = ParsePlace(a.value, horizontalWords);
    else if (NameIs(a.name, "valign"))
        box.valign = ParsePlace(a.value, verticalWords);
}

// The picture attributes each set both source and value, so if several are given the last one
// wins.
void ReadImageAttributes(YRichTextImage& image, const YMarkupAttributes& attributes) {
    for (const YMarkupAttribute& a : attributes) {
        ReadBoxAttribute(image, a);
        if (NameIs(a.name, "id")) {
            uint32_t key = 0;
            // Packs the low bytes of up to four characters into the key, the first one lowest:
            // "ab" gives 0x61 | 0x62 << 8 = 0x6261. Ids that agree in their first four characters
            // therefore name the same picture. SetImage must be given a key built the same way.
            for (int32_t i = 0; i < std::min(a.value.Length(), 4); ++i)
                key |= uint32_t(uint8_t(a.value[i])) << (8 * i);
            image.source = YRichTextImage::kTable;
            image.value = int32_t(key);
        } else if (NameIs(a.name, "number")) {
            image.source = YRichTextImage::kTable;
            image.value = ParseDecimal(a.value);
        } else if (NameIs(a.name, "icon")) {
            image.source = YRichTextImage::kIcon;
            // An unknown icon name falls back to index 0 instead of storing a negative index.
            // Bitmap words below do the same.
            image.value = std::max(FindStandardIcon(a.value), 0);
        } else if (NameIs(a.name, "bitmap")) {
            image.source = YRichTextImage::kBitmap;
            image.value = std::max(bitmapWords.Find(a.value), 0);
        }
    }
}

// The alpha of a line is a decimal number, unlike "fillalpha" and "borderalpha", which are
// hexadecimal.
void ReadLineAttributes(YRichTextLine& line, const YMarkupAttributes& attributes) {
    for (const YMarkupAttribute& a : attributes) {
        ReadBoxAttribute(line, a);
        if (NameIs(a.name, "size"))
            line.thickness = ParseDecimal(a.value);
        else if (NameIs(a.name, "color")) {
            const int32_t kind = colourWords.Find(a.value);
            // An unknown colour word counts as 1, "shape".
            line.colourKind = kind < 0 ? 1 : kind;
        } else if (NameIs(a.name, "alpha"))
            line.alpha = uint8_t(ParseDecimal(a.value));
        else if (NameIs(a.name, "hspace"))
            line.hspace = ParseDecimal(a.value);
        else if (NameIs(a.name, "vspace"))
            line.vspace = ParseDecimal(a.value);
    }
}

void ReadRectangleAttributes(YRichTextRectangle& rectangle, const YMarkupAttributes& attributes) {
    for (const YMarkupAttribute& a : attributes) {
        ReadBoxAttribute(rectangle, a);
        if (NameIs(a.name, "color"))
            rectangle.colour = ParseColour(a.value);
        else if (NameIs(a.name, "bordercolor"))
            rectangle.frameColour = ParseColour(a.value);
    }
}

void ReadIndicatorAttributes(YRichTextIndicator& indicator, const YMarkupAttributes& attributes) {
    for (const YMarkupAttribute& a : attributes) {
        ReadBoxAttribute(indicator, a);
        if (NameIs(a.name, "color"))
            indicator.colour = ParseColour(a.value);
        else if (NameIs(a.name, "bordercolor"))
            indicator.frameColour = ParseColour(a.value);
        else if (NameIs(a.name, "value"))
            indicator.value = a.value.ToReal();
        else if (NameIs(a.name, "min"))
            indicator.minimum = a.value.ToReal();
        else if (NameIs(a.name, "max"))
            indicator.maximum = a.value.ToReal();
        else if (NameIs(a.name, "middle"))
            indicator.middle = a.value.ToReal();
    }
}

// "fill", "invert" and "fillalpha" of paragraphs and cells.
bool ReadBackgroundAttribute(YRichTextElement& element, const YMarkupAttribute& a) {
    // Returns whether the attribute was one of the three. Any number other than 0 switches
    // "invert" on, and "fillalpha" is hexadecimal, so "80" means 128.
    if (NameIs(a.name, "invert"))
        element.invert = ParseDecimal(a.value) != 0;
    else if (NameIs(a.name, "fillalpha"))
        element.fillAlpha = ParseHexByte(a.value);
    else if (NameIs(a.name, "fill"))
        element.fillColour = ParseColour(a.value);
    else
        return false;
    return true;
}

int16_t ToShort(int32_t value) {
    // Limits instead of wrapping: 40000 becomes 32767, where a plain cast would give -25536.
    return int16_t(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

void ReadRowAttributes(YRichTextRow& row, const YMarkupAttributes& attributes) {
    for (const YMarkupAttribute& a : attributes) {
        if (NameIs(a.name, "height"))
            ParseMarkupSize(a.value, row.rowHeight);
        else if (NameIs(a.name, "padding"))
            row.padding = ToShort(ParseDecimal(a.value));
        else if (NameIs(a.name, "cellspaces"))
            row.cellSpaces = ToShort(ParseDecimal(a.value));
        else if (NameIs(a.name, "border"))
            row.border = ToShort(ParseDecimal(a.value));
        else if (NameIs(a.name, "borderalpha"))
            row.borderAlpha = ParseHexByte(a.value);
    }
}

// Names that are not cell attributes are passed on to ReadBackgroundAttribute, which ignores what
// it does not know.
void ReadCellAttributes(YRichTextCell& cell, const YMarkupAttributes& attributes) {
    for (const YMarkupAttribute& a : attributes) {
        if (NameIs(a.name, "width"))
            ParseMarkupSize(a.value, cell.width);
        else if (NameIs(a.name, "valign"))
            cell.valign = ParsePlace(a.value, verticalWords);
        else if (NameIs(a.name, "padding"))
            cell.padding = ToShort(ParseDecimal(a.value));
        else if (NameIs(a.name, "autosize"))
            cell.autosize = ParseDecimal(a.value) != 0;
        else if (NameIs(a.name, "border"))
            cell.border = ToShort(ParseDecimal(a.value));
        else if (NameIs(a.name, "borderalpha"))
            cell.borderAlpha = ParseHexByte(a.value);
        else
            ReadBackgroundAttribute(cell, a);
    }
}

// The last value of the attribute, or null.
const YString* LastValue(const YMarkupAttributes& attributes, const char* name) {
    // The pointer leads into the given list, so the caller must copy the string if it has to
    // outlive the list.
    const YString* found = nullptr;
    for (const YMarkupAttribute& a : attributes)
        if (NameIs(a.name, name)) found = &a.value;
    return found;
}

// Hands the reader's events to the document.
class MarkupHandler final : public XMLHandler {
public:
    explicit MarkupHandler(YRichTextDocument& document) noexcept : document(document) {}

    bool OnElement(YXMLSharedName<YString>::Lender& name, YXMLAttributeList& list, bool closing) override {
        // The list is reused from element to element to save allocations. OnTag gets a reference
        // to it, so whatever is to be kept, such as a recorded tag, has to be copied.
        attributes.clear();
        for (const YXMLAttribute* a = list.GetFirst(); a; a = a->next)
            attributes.push_back(
                YMarkupAttribute{YString(a->GetName().Text()), VariantToText(a->GetValue())});
        document.OnTag(name.Get(), attributes, closing);
        return false;
    }
    bool OnText(const YString& text) override {
        document.OnText(text);
        return false;
    }
    // Blanks between tags matter: the space between a bold word and an italic one parts the words.
    // OnText itself drops those that would start a paragraph.
    bool TakesBlanks() const noexcept override { return true; }

private:
    YRichTextDocument& document;
    YMarkupAttributes attributes;
};

} // namespace YRichTextDocumentDetail

using namespace YRichTextDocumentDetail;

namespace {

// If the markup cannot be read, the exception passes to the caller and the unfinished document is
// freed.
std::unique_ptr<YRichTextInterface> MakeRichText(const YString& markup, bool singleLine) {
    auto document = std::make_unique<YRichTextDocument>(singleLine);
    document->SetText(markup);
    return document;
}

} // namespace

// Every binary that links the GUI pulls this definition in (the library asks
// the linker for the symbol), so that labels can show rich text.
extern "C" const bool ylibRichTextInstalled = [] {
    // Runs while the globals are initialised. The constant exists to give the linker a name to ask
    // for, and the registration is a side effect of computing it.
    YLabelContent::SetRichTextFactory(&MakeRichText);
    return true;
}();

// Only a leading digit makes a number: "120" is 120 pixels and "50%" is 50 percent. Other text is
// looked up as the name of a metric, and an empty text is 0 pixels.
void ParseMarkupSize(const YString& text, YRichTextSize& size) {
    if (text.IsEmpty()) {
        size.kind = YRichTextSize::kPixels;
        size.value = 0;
        return;
    }
    if (text[0] >= u'0' && text[0] <= u'9') {
        size.value = ParseDecimal(text);
        size.kind =
            text.FindNoCase(YString::Static("%"), 0) >= 0 ? YRichTextSize::kPercent : YRichTextSize::kPixels;
        return;
    }
    size.kind = YRichTextSize::kMetric;
    size.value = 0;
    // An unknown name falls back to the first metric, so the index stays valid.
    size.metric = std::max(metricNames.Find(text), 0);
}

// Goes over the source once, so the ampersands it writes are not escaped again, but a text that is
// already escaped would be escaped twice. Quotes pass unchanged, so the result suits text between
// tags, not attribute values.
YString EscapeMarkupText(const YString& text) {
    YString escaped;
    for (int32_t i = 0; i < text.Length(); ++i) {
        const char16_t c = text[i];
        if (c == u'&')
            escaped.Append(YString::Static("&amp;"));
        else if (c == u'<')
            escaped.Append(YString::Static("&lt;"));
        else if (c == u'>')
            escaped.Append(YString::Static("&gt;"));
        else
            escaped.Append(c);
    }
    return escaped;
}

YMarkupFormatter::YMarkupFormatter(const YString& format) : formatter(std::make_unique<YFormatter>(format)) {}
// Defaulted here, where YFormatter is a complete type, as the unique_ptr needs to delete it.
YMarkupFormatter::~YMarkupFormatter() = default;

// For text that must show as written: what looks like a tag in it is displayed and not obeyed.
YMarkupFormatter& YMarkupFormatter::AddText(const YString& text) {
    formatter->AddText(EscapeMarkupText(text));
    return *this;
}
// Inserts the argument without escaping, so its tags take effect. Text from users or files belongs
// in AddText.
YMarkupFormatter& YMarkupFormatter::AddMarkup(const YString& markup) {
    formatter->AddText(markup);
    return *this;
}
YMarkupFormatter& YMarkupFormatter::AddInt(int64_t value) {
    formatter->AddInt(value);
    return *this;
}
// The reference belongs to the formatter and must not be used after it is gone.
const YString& YMarkupFormatter::GetResult() const noexcept {
    return formatter->GetResult();
}

// ---------------------------------------------------------------------------
// The document

YRichTextDocument::YRichTextDocument(bool singleLine) noexcept : singleLineDefault(singleLine) {}

// The parse state is left out on purpose of the copy, since its pointers lead into the tree of the
// other document; SetText sets it up anew. The picture slots are copied as shared pointers, so
// both documents share the bitmaps and masks.
YRichTextDocument::YRichTextDocument(const YRichTextDocument& other)
    : YRichTextContainer(other), YRichTextInterface(), singleLineDefault(other.singleLineDefault) {
    for (int32_t i = 0; i < kImageSlots; ++i) images[i] = other.images[i];
}

YRichTextDocument::~YRichTextDocument() = default;

// Copies only the container part: the result is a plain container without picture table or parse
// state. CopyDocument below gives a full document.
std::unique_ptr<YRichTextElement> YRichTextDocument::Clone() const {
    return std::make_unique<YRichTextContainer>(static_cast<const YRichTextContainer&>(*this));
}

std::unique_ptr<YRichTextInterface> YRichTextDocument::CopyDocument() const {
    return std::make_unique<YRichTextDocument>(*this);
}

// Each style stack starts with one base entry that Pop does not remove, so back() is valid however
// many closing tags arrive. The -1 entries mean that no tag has chosen a font or colour kind yet.
// The row stack is not cleared here; SetText does that itself.
void YRichTextDocument::ResetParseState() {
    fontStack.assign(1, -1);
    colourKindStack.assign(1, -1);
    colourStack.assign(1, 0);
    alphaStack.assign(1, 255);
    inverseCounter = 0;
    currentContainer = this;
    currentParagraph = nullptr;
    recording = nullptr;
    alignment = 0;
    tagSets.clear();
    replayDepth = 0;
    replayedTags = 0;
}

void YRichTextDocument::SetText(const YString& markup) {
    // The old content is set aside until the new text has been read completely. The clear
    // afterwards is needed because a moved-from vector is not guaranteed to be empty.
    std::vector<std::unique_ptr<YRichTextElement>> kept = std::move(children);
    children.clear();
    ResetParseState();
    rowStack.clear();
    try {
        MarkupHandler handler(*this);
        // The stream works on the address of this string, so the string is declared first and
        // destroyed last.
        std::string bytes = markup.ToUtf8();
        YMemoryStream stream(bytes.data(), int64_t(bytes.size()));
        XMLLineSource source(stream);
        XMLTokenizer tokenizer(source);
        ParseXMLText(handler, tokenizer);
    } catch (...) {
        // A failed parse, such as tables nested too deeply, leaves the document showing its
        // previous content. The state must be reset too, because its pointers lead into the
        // discarded tree.
        children = std::move(kept);
        ResetParseState();
        rowStack.clear();
        throw;
    }
    // What pointed into the tree is of no use once the text is read.
    currentContainer = nullptr;
    currentParagraph = nullptr;
    rowStack.clear();
}

// Keeps the base entry, so a closing tag without an opening one has no effect.
template <typename T> void YRichTextDocument::Pop(std::vector<T>& stack) {
    if (stack.size() > 1) stack.pop_back();
}

// Needs a current container. The alignment, 0 to 3, shares the flags byte with the single-line
// bit. The paragraph starts with one empty span in the style now in force, so tags that were
// opened earlier go on across paragraphs.
void YRichTextDocument::BeginParagraph() {
    auto paragraph = std::make_unique<YRichTextParagraph>();
    paragraph->flags = uint8_t(alignment | (singleLineDefault ? YRichTextParagraph::kSingleLine : 0));
    YRichTextSpan span;
    span.fontIndex = fontStack.back();
    span.colourKind = colourKindStack.back();
    span.colour = colourStack.back();
    span.alpha = alphaStack.back();
    span.inverse = inverseCounter > 0;
    paragraph->spans.push_back(std::move(span));
    // The raw pointer is taken before the move. It stays valid because the paragraph itself does
    // not move when the list of children grows.
    currentParagraph = paragraph.get();
    currentContainer->children.push_back(std::move(paragraph));
}

// Opens a new span only if the last one has text, and otherwise restyles the empty one. After "a",
// a bold tag adds a span and an italic tag right behind it changes that same span, so no empty
// spans pile up. Starts a paragraph if none is open, so it needs a current container.
void YRichTextDocument::UpdateSpanStyle() {
    if (!currentParagraph) BeginParagraph();
    if (!currentParagraph->spans.back().text.IsEmpty()) currentParagraph->spans.emplace_back();
    YRichTextSpan& span = currentParagraph->spans.back();
    span.fontIndex = fontStack.back();
    span.colourKind = colourKindStack.back();
    span.colour = colourStack.back();
    span.alpha = alphaStack.back();
    span.inverse = inverseCounter > 0;
}

// Gives the element a span of its own with a single blank as its text. That blank makes the second
// UpdateSpanStyle open another span, since otherwise the text that follows would be added to the
// span of the element.
void YRichTextDocument::AttachInlineElement(std::unique_ptr<YRichTextElement> element) {
    UpdateSpanStyle();
    YRichTextSpan& span = currentParagraph->spans.back();
    span.text = YString::Static(" ");
    span.inlineElement = std::move(element);
    UpdateSpanStyle();
}

// Call it after BeginParagraph, as it writes to the current paragraph. A "singleline" of 0 also
// clears the bit that the document's default has set.
void YRichTextDocument::ReadParagraphAttributes(const YMarkupAttributes& attributes) {
    for (const YMarkupAttribute& a : attributes) {
        if (NameIs(a.name, "singleline")) {
            if (ParseDecimal(a.value) != 0)
                currentParagraph->flags |= YRichTextParagraph::kSingleLine;
            else
                currentParagraph->flags &= uint8_t(~YRichTextParagraph::kSingleLine);
        } else {
            ReadBackgroundAttribute(*currentParagraph, a);
        }
    }
}

// Does not end the current paragraph. Callers that want the following text below the block must
// set currentParagraph to null themselves, as the line tag does.
void YRichTextDocument::AppendBlock(std::unique_ptr<YRichTextElement> element) {
    currentContainer->children.push_back(std::move(element));
}

void YRichTextDocument::OpenRow(std::unique_ptr<YRichTextRow> row) {
    // Limits the nesting, and thereby the recursion that works through nested tables. The
    // exception leaves SetText, which then restores the old content.
    if (rowStack.size() >= size_t(kMaxRowDepth)) ThrowYException("Rich text tables are nested too deeply.");
    rowStack.push_back(row.get());
    currentContainer->children.push_back(std::move(row));
    // Between the start of a row and its first cell there is no place for content, so text found
    // there, such as line breaks, is dropped.
    currentContainer = nullptr;
    currentParagraph = nullptr;
}

// Ends the innermost row, for table rows and list items alike. A closing tag without an open row
// is ignored.
void YRichTextDocument::CloseRow() {
    if (rowStack.empty()) return;
    rowStack.pop_back();
    currentParagraph = nullptr;
    if (rowStack.empty()) {
        currentContainer = this;
        return;
    }
    YRichTextRow& top = *rowStack.back();
    // Back in the outer row, content goes on in its last cell, the one that held the row just
    // closed.
    currentContainer = top.children.empty() ? nullptr : &top.Cell(top.children.size() - 1);
}

// Plays the tags recorded under this name, ignoring case; several sets of the same name are played
// one after the other. Sets may name other sets or themselves, because OnTag comes back here for
// unknown names. The depth limit ends such circles.
void YRichTextDocument::Replay(const YString& name, bool closing) {
    if (replayDepth >= kMaxReplayDepth) return;
    ++replayDepth;
    for (size_t s = 0; s < tagSets.size(); ++s) {
        const YRichTextTagSet& set = *tagSets[s];
        if (set.name.Length() != name.Length() || set.name.CompareNoCase(0, name, 0, name.Length()) != 0)
            continue;
        const size_t count = set.tags.size();
        for (size_t k = 0; k < count; ++k) {
            // Closing undoes the set in reverse: if it recorded bold and then red, opening plays
            // bold, red and closing plays the end of red, then the end of bold. Closing tags
            // inside the set are skipped on the way back, as they opened nothing.
            const YRichTextTagSet::Tag& tag = closing ? set.tags[count - 1 - k] : set.tags[k];
            if (closing && tag.closing) continue;
            // The count runs over the whole text and is reset only by ResetParseState. Depth alone
            // would not be enough: sets of ten tags that each name another such set grow tenfold
            // per level.
            if (++replayedTags > kMaxReplayedTags) break;
            OnTag(tag.name, tag.attributes, closing ? true : tag.closing);
        }
    }
    --replayDepth;
}

void YRichTextDocument::OnTag(const YString& name, const YMarkupAttributes& attributes, bool closing) {
    const int32_t tag = tagNames.Find(name);
    // Tested before recording, since otherwise the closing tag would be recorded too and the
    // recording would not end. As a result a tag set cannot contain another definition, and Replay
    // does not change tagSets while it walks through them.
    if (tag == kTagSet) {
        if (closing) {
            recording = nullptr;
            return;
        }
        auto set = std::make_unique<YRichTextTagSet>();
        if (const YString* value = LastValue(attributes, "name")) set->name = *value;
        // Stays valid while tagSets grows, because the vector moves only the owning pointers and
        // not the sets.
        recording = set.get();
        tagSets.push_back(std::move(set));
        return;
    }
    // While a set is being recorded its tags are only stored, so the definition itself leaves
    // nothing in the document.
    if (recording) {
        recording->tags.push_back(YRichTextTagSet::Tag{name, attributes, closing});
        return;
    }
    switch (tag) {
    case kBold:
    case kItalic:
    case kSmall:
    case kLarge1:
    case kLarge2:
    case kLarge3:
    case kLarge4:
    case kNormal: {
        // Indexed by tag - kBold: bold is font 1, italic 2, small 3, the large ones 4 to 7, and
        // normal 0.
        static constexpr int32_t fonts[] = {1, 2, 3, 4, 5, 6, 7, 0};
        if (closing)
            Pop(fontStack);
        else
            fontStack.push_back(fonts[tag - kBold]);
        // Between cells there is no container, but the stack has changed all the same, so the
        // style applies from the next paragraph on.
        if (currentContainer) UpdateSpanStyle();
        return;
    }
    case kDefaultColour:
    case kRed:
    case kGreen:
    case kBlue:
    case kColour:
        if (closing) {
            // Kind and colour belong together, so both stacks are pushed and popped in step.
            Pop(colourKindStack);
            Pop(colourStack);
        } else if (tag == kColour) {
            for (const YMarkupAttribute& a : attributes)
                if (NameIs(a.name, "color")) {
                    colourKindStack.push_back(0);
                    colourStack.push_back(ParseColour(a.value));
                }
        } else {
            // Red, green and blue become kinds 2, 3 and 4. The default colour is kind 0 with
            // colour 0, while an explicit colour above is kind 0 with its own value.
            colourKindStack.push_back(tag == kDefaultColour ? 0 : tag - kRed + 2);
            colourStack.push_back(0);
        }
        if (currentContainer) UpdateSpanStyle();
        return;
    case kInverse:
        // A counter instead of a flag, so that the inner end of two nested inversions does not
        // switch the outer one off.
        inverseCounter += closing ? -1 : 1;
        if (currentContainer) UpdateSpanStyle();
        return;
    case kAlpha:
        if (closing) {
            Pop(alphaStack);
        } else {
            uint8_t value = 255;
            for (const YMarkupAttribute& a : attributes)
                if (NameIs(a.name, "value")) {
                    value = uint8_t(ParseDecimal(a.value));
                    break;
                }
            // Pushed even if the tag has no value, in which case it is opaque, so that the closing
            // tag removes this entry and not an outer one.
            alphaStack.push_back(value);
        }
        if (currentContainer) UpdateSpanStyle();
        return;
    case kLeft:
    case kCentre:
    case kRight:
    case kJustify:
        if (closing) {
            // Ends the paragraph but leaves the alignment as it is. Later paragraphs keep it until
            // another alignment tag comes.
            currentParagraph = nullptr;
            return;
        }
        // Gives 0 for left, 1 for centre, 2 for right and 3 for justify. It is remembered even
        // without a container, so an alignment set between cells holds for the cells that follow.
        alignment = uint8_t(tag - kLeft);
        if (currentContainer) {
            BeginParagraph();
            ReadParagraphAttributes(attributes);
        }
        return;
    case kParagraph:
        if (closing) {
            // Nothing is added here; the next text or style tag opens a new paragraph by itself.
            currentParagraph = nullptr;
        } else if (currentContainer) {
            BeginParagraph();
            ReadParagraphAttributes(attributes);
        }
        return;
    case kHeader1:
    case kHeader2:
        if (!closing) {
            // Two paragraphs are begun: the first stays empty and makes a blank line, the second
            // takes the header. At the start of a container there is no open paragraph, and so no
            // blank line.
            if (currentContainer && currentParagraph)
                for (int32_t k = 0; k < 2; ++k) {
                    BeginParagraph();
                    ReadParagraphAttributes(attributes);
                }
            // Pushed only now, so that the blank line keeps the font of the text. UpdateSpanStyle
            // then restyles the still empty span of the header's paragraph. The fonts are those of
            // the first two large tags.
            fontStack.push_back(tag == kHeader1 ? 4 : 5);
            if (currentContainer) UpdateSpanStyle();
        } else {
            Pop(fontStack);
            if (currentContainer) {
                UpdateSpanStyle();
                // As above the header, the first paragraph is the blank line and the second one
                // receives the text that follows.
                for (int32_t k = 0; k < 2; ++k) {
                    BeginParagraph();
                    ReadParagraphAttributes(attributes);
                }
            }
        }
        return;
    case kRow:
        if (closing) {
            CloseRow();
        } else if (currentContainer) {
            auto row = std::make_unique<YRichTextRow>();
            ReadRowAttributes(*row, attributes);
            OpenRow(std::move(row));
        }
        return;
    case kCell: {
        // A cell outside a row has nowhere to go and is ignored.
        if (rowStack.empty()) return;
        YRichTextRow& row = *rowStack.back();
        if (closing) {
            if (!row.children.empty()) {
                // Until the next cell opens, text is dropped, which swallows the line breaks and
                // indents between cells.
                currentContainer = nullptr;
                currentParagraph = nullptr;
            }
            return;
        }
        auto cell = std::make_unique<YRichTextCell>();
        ReadCellAttributes(*cell, attributes);
        // Taken before the cell is moved into the row. A cell that was not closed simply ends
        // here, because the new one becomes the container.
        currentContainer = cell.get();
        currentParagraph = nullptr;
        row.children.push_back(std::move(cell));
        return;
    }
    case kImage:
        if (!closing && currentContainer) {
            auto image = std::make_unique<YRichTextImage>();
            ReadImageAttributes(*image, attributes);
            AttachInlineElement(std::move(image));
        }
        return;
    case kLine:
        if (!closing && currentContainer) {
            auto line = std::make_unique<YRichTextLine>();
            ReadLineAttributes(*line, attributes);
            AppendBlock(std::move(line));
            // Text after the line starts a paragraph of its own below it.
            currentParagraph = nullptr;
        }
        return;
    case kRectangle:
        if (!closing && currentContainer) {
            auto rectangle = std::make_unique<YRichTextRectangle>();
            ReadRectangleAttributes(*rectangle, attributes);
            // The current paragraph stays open, so text that follows is still added to the
            // paragraph in front of the rectangle. Indicators behave the same.
            AppendBlock(std::move(rectangle));
        }
        return;
    case kIndicator:
        if (!closing && currentContainer) {
            auto indicator = std::make_unique<YRichTextIndicator>();
            ReadIndicatorAttributes(*indicator, attributes);
            AppendBlock(std::move(indicator));
        }
        return;
    case kListItem: {
        if (closing) {
            CloseRow();
            return;
        }
        if (!currentContainer) return;
        int32_t size = 2;
        for (const YMarkupAttribute& a : attributes)
            if (NameIs(a.name, "size")) size = ParseDecimal(a.value);
        // A list item is a table row with two cells, a narrow one for the bullet and one for the
        // content, so wrapped lines stay indented beside the bullet. An item that is not closed
        // takes the next one into its content cell, one row level deeper.
        auto row = std::make_unique<YRichTextRow>();
        auto bullet = std::make_unique<YRichTextCell>();
        bullet->autosize = true;
        bullet->valign = 1;
        auto icon = std::make_unique<YRichTextImage>();
        icon->source = YRichTextImage::kIcon;
        // Sizes 1 and 2 have their own icons, and other numbers, 0 and 7 included, get "bullet3".
        icon->value = std::max(FindStandardIcon(YString::Static(size == 1   ? "bullet1"
                                                                : size == 2 ? "bullet2"
                                                                            : "bullet3")),
                               0);
        bullet->children.push_back(std::move(icon));
        auto content = std::make_unique<YRichTextCell>();
        YRichTextCell* contentCell = content.get();
        row->children.push_back(std::move(bullet));
        row->children.push_back(std::move(content));
        OpenRow(std::move(row));
        // Must come after OpenRow, which sets the container to null. Here the content cell is open
        // at once, without a cell tag.
        currentContainer = contentCell;
        return;
    }
    case kSpacer:
        OnText(YString::Static(" "));
        return;
    default:
        // Built-in names are found before this point, so a tag set that uses one of them as its
        // name is not played.
        Replay(name, closing);
        return;
    }
}

// Takes the text by value because it may have to be trimmed. Without a container the text is
// dropped.
void YRichTextDocument::OnText(YString text) {
    if (!currentContainer) return;
    if (!currentParagraph) BeginParagraph();
    if (currentParagraph->spans.size() == 1 && currentParagraph->spans[0].text.IsEmpty()) {
        // Drops blanks, tabs and line breaks at the start of a paragraph, so a line break and
        // indent before "Hello" leave just "Hello". Once there is text or a second span, leading
        // blanks are kept, as they part words across a change of style.
        int32_t from = 0;
        while (from < text.Length() && text[from] <= 32) ++from;
        if (from > 0) text = text.Mid(from, text.Length() - from);
    }
    if (!text.IsEmpty()) currentParagraph->spans.back().text.Append(text);
}

void YRichTextDocument::SetImage(int32_t key, std::shared_ptr<const YBitmap> bitmap,
                                 std::shared_ptr<YAlphaMask> mask) {
    const uint32_t k = uint32_t(key);
    // Folds the four bytes of the key into a starting slot from 0 to 63: 0x6261 gives 0x61 ^ 0x62
    // = 3. FindImage must use the same formula.
    const int32_t first = int32_t((k ^ k >> 8 ^ k >> 16 ^ k >> 24) & 63);
    int32_t free = -1;
    for (int32_t n = 0; n < kImageSlots; ++n) {
        ImageSlot& slot = images[(first + n) % kImageSlots];
        if (slot.key == key) {
            slot.bitmap = std::move(bitmap);
            slot.mask = std::move(mask);
            return;
        }
        // Remembers the first free slot but goes on searching, because the same key may sit
        // further along and must be replaced there, not stored twice.
        if (slot.key == -1 && free < 0) free = (first + n) % kImageSlots;
    }
    // Reached only for a new key; pictures already in a full table can still be replaced.
    if (free < 0) ThrowYException("The image table is full.");
    images[free] = ImageSlot{key, std::move(bitmap), std::move(mask)};
}

bool YRichTextDocument::FindImage(int32_t key, const YBitmap*& bitmap, YAlphaMask*& mask) const {
    const uint32_t k = uint32_t(key);
    const int32_t first = int32_t((k ^ k >> 8 ^ k >> 16 ^ k >> 24) & 63);
    for (int32_t n = 0; n < kImageSlots; ++n) {
        const ImageSlot& slot = images[(first + n) % kImageSlots];
        // Free slots carry the key -1, so without the second test a search for -1 would report an
        // empty slot as a picture. The pointers handed out are not owned by the caller and last
        // only while the slot or another owner keeps the picture.
        if (slot.key == key && key != -1) {
            bitmap = slot.bitmap.get();
            mask = slot.mask.get();
            return true;
        }
    }
    bitmap = nullptr;
    mask = nullptr;
    return false;
}

// ---------------------------------------------------------------------------
// The label's side

int32_t YRichTextDocument::GetNaturalHeight(YDrawer& drawer, int32_t fontIndex) {
    YRichTextContext context(this, drawer, fontIndex, 0);
    int32_t natural = 0;
    // A width this large leaves no reason to wrap, so the result is the height with only the line
    // breaks of the markup itself.
    return Measure(context, 0x7FFFFFFE, natural);
}

int32_t YRichTextDocument::GetHeightForWidth(YDrawer& drawer, int32_t fontIndex, int32_t width,
                                             int32_t* widest) {
    YRichTextContext context(this, drawer, fontIndex, 0);
    int32_t natural = 0;
    const int32_t result = Measure(context, width, natural);
    // The natural width found while measuring is optional for the caller, so null is allowed here.
    if (widest) *widest = natural;
    return result;
}

// Bisects for a narrow width at which the text is no higher than wanted, starting between the
// minimal width and the unwrapped one. This relies on the height not growing as the width grows.
// With 40 and 100 it tries 70: if that is too high the search goes on in 70 to 100, otherwise in
// 40 to 70. If no tried width is enough, the unwrapped width is returned.
int32_t YRichTextDocument::GetWidthForHeight(YDrawer& drawer, int32_t fontIndex, int32_t wanted) {
    YRichTextContext context(this, drawer, fontIndex, 0);
    int32_t lo = YRichTextContainer::GetMinimalWidth(context), hi = 0;
    Measure(context, 0x7FFFFFFE, hi);
    while (hi - lo > 1) {
        const int32_t mid = lo + (hi - lo) / 2;
        int32_t natural = 0;
        if (Measure(context, mid, natural) > wanted)
            lo = mid;
        else
            hi = mid;
    }
    // The minimal width may already reach or exceed the unwrapped one. Then the loop does not run
    // and the larger of the two is taken.
    return std::max(hi, lo);
}

int32_t YRichTextDocument::GetMinimalWidth(YDrawer& drawer, int32_t fontIndex) {
    YRichTextContext context(this, drawer, fontIndex, 0);
    // The class name is needed because this method hides the container's method of the same name.
    return YRichTextContainer::GetMinimalWidth(context);
}

void YRichTextDocument::Paint(YDrawer& drawer, const YRect& r, int32_t fontIndex, const uint32_t& colour) {
    if (r.IsEmpty()) return;
    YRichTextContext context(this, drawer, fontIndex, colour);
    // Arranges the content for the size of this rectangle, which has to happen before painting.
    // The extents are limited first, as they may be larger than 32 bits can hold.
    Layout(context, int32_t(std::min<int64_t>(r.Width(), INT32_MAX)),
           int32_t(std::min<int64_t>(r.Height(), INT32_MAX)));
    YRichTextContainer::Paint(context, r, false);
}
