#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/YString.h"
#include "graphics/YGeometry.h"

class YAlphaMask;
class YBitmap;
class YDrawer;
class YFont;
class YRichTextDocument;

// What one layout or paint pass of a document works with: the document
// (whose image table serves "id" and "number" images), the drawer, the font
// of spans without their own and the colour of spans and lines without
// their own. A colour without alpha stands for the drawer's text colour.
struct YRichTextContext {
    YRichTextContext(const YRichTextDocument* document, YDrawer& drawer, int32_t defaultFont,
                     uint32_t defaultColour);

    const YRichTextDocument* document;
    YDrawer* drawer;
    int32_t defaultFont;
    uint32_t defaultColour;
};

// A size of the markup: pixels (scaled by the style), a percentage of what
// is available, or one of the style's metrics. Value 0 with a kind other
// than the metric counts as unspecified.
struct YRichTextSize {
    static constexpr int32_t kPixels = 0, kPercent = 1, kMetric = 2;

    int32_t kind = kPixels;
    int32_t value = 0;
    int32_t metric = 0;

    bool TakesPart() const noexcept { return value != 0 || kind == kMetric; }
    // Against an available length: the metric or the scaled pixels, at
    // most the length; a percentage of it.
    int32_t Resolve(YDrawer& drawer, int32_t available, bool vertical) const;
    // The metric or the scaled pixels, not limited.
    int32_t Absolute(YDrawer& drawer, bool vertical) const;
};

// An element of a document's tree: a block of a container (paragraph, row,
// line, rectangle, indicator) or an inline image of a span. Layout stores
// the height that painting relies on; the other questions store nothing.
// Threads: the GUI thread.
class YRichTextElement {
public:
    YRichTextElement() = default;
    YRichTextElement(const YRichTextElement&) = default;
    YRichTextElement& operator=(const YRichTextElement&) = delete;
    virtual ~YRichTextElement() = default;

    virtual std::unique_ptr<YRichTextElement> Clone() const { return nullptr; }
    // Lays out for a width and an available height; the height, stored.
    virtual int32_t Layout(YRichTextContext&, int32_t, int32_t) { return 0; }
    // The height within a maximum width; naturalWidth gets the width taken.
    virtual int32_t Measure(YRichTextContext&, int32_t, int32_t& naturalWidth) {
        naturalWidth = 0;
        return 0;
    }
    virtual int32_t GetMinimalWidth(YRichTextContext&) { return 0; }
    // The least height whatever the width.
    virtual int32_t GetHeight(YRichTextContext&) { return 0; }
    // Paints into r; inverted: the background below is the inverted one.
    virtual void Paint(YRichTextContext&, const YRect&, bool) {}
    virtual bool IsWidthDependent() const { return false; }
    // The text a reader sees, each paragraph on a line of its own.
    virtual void AppendPlainText(YString&) const {}

    int32_t height = 0;
    bool invert = false;
    uint8_t fillAlpha = 0;
    uint32_t fillColour = 0x00FFFFFFu;

protected:
    // Fills the background (and border of width n) and gives the inversion
    // state of the content.
    bool PaintBackground(YRichTextContext& context, YRect r, bool inverted, int32_t border,
                         uint8_t borderAlpha) const;
};

// Children stacked from top to bottom in list order.
class YRichTextContainer : public YRichTextElement {
public:
    YRichTextContainer() = default;
    YRichTextContainer(const YRichTextContainer& other);

    std::unique_ptr<YRichTextElement> Clone() const override;
    int32_t Layout(YRichTextContext& context, int32_t width, int32_t available) override;
    int32_t Measure(YRichTextContext& context, int32_t maximum, int32_t& naturalWidth) override;
    int32_t GetMinimalWidth(YRichTextContext& context) override;
    int32_t GetHeight(YRichTextContext& context) override;
    void Paint(YRichTextContext& context, const YRect& r, bool inverted) override;
    bool IsWidthDependent() const override;
    void AppendPlainText(YString& text) const override;

    std::vector<std::unique_ptr<YRichTextElement>> children;

protected:
    void PaintChildren(YRichTextContext& context, const YRect& r, bool inverted);
};

// A run of text in one style, or an inline image (its text one space).
struct YRichTextSpan {
    YRichTextSpan() = default;
    YRichTextSpan(const YRichTextSpan& other);
    YRichTextSpan& operator=(const YRichTextSpan&) = delete;
    YRichTextSpan(YRichTextSpan&&) noexcept = default;
    YRichTextSpan& operator=(YRichTextSpan&&) noexcept = default;

    std::unique_ptr<YRichTextElement> inlineElement;
    YString text;
    // -1: the context's font and colour.
    int32_t fontIndex = -1;
    int32_t colourKind = -1;
    // Alpha 0: none.
    uint32_t colour = 0;
    uint8_t alpha = 255;
    bool inverse = false;
};

// Text of spans broken into lines by the text layout; flags are its
// alignment (bits 0-1) and single line (0x10). Never without a span.
class YRichTextParagraph : public YRichTextElement {
public:
    static constexpr uint8_t kSingleLine = 0x10;

    std::unique_ptr<YRichTextElement> Clone() const override;
    int32_t Layout(YRichTextContext& context, int32_t width, int32_t available) override;
    int32_t Measure(YRichTextContext& context, int32_t maximum, int32_t& naturalWidth) override;
    int32_t GetMinimalWidth(YRichTextContext& context) override;
    int32_t GetHeight(YRichTextContext& context) override;
    void Paint(YRichTextContext& context, const YRect& r, bool inverted) override;
    bool IsWidthDependent() const override { return (flags & kSingleLine) == 0; }
    void AppendPlainText(YString& text) const override;

    std::vector<YRichTextSpan> spans;
    uint8_t flags = 0;

private:
    int32_t FirstSpanLineHeight(YRichTextContext& context) const;
};

// A sized object placed inside the rectangle its parent gives it.
class YRichTextBox : public YRichTextElement {
public:
    int32_t Layout(YRichTextContext& context, int32_t width, int32_t available) override;
    int32_t Measure(YRichTextContext& context, int32_t maximum, int32_t& naturalWidth) override;
    int32_t GetMinimalWidth(YRichTextContext& context) override;
    int32_t GetHeight(YRichTextContext& context) override;
    void Paint(YRichTextContext& context, const YRect& r, bool inverted) override;

    virtual YPoint GetNaturalSize(YRichTextContext& context) = 0;
    virtual void PaintContent(YRichTextContext& context, const YRect& placed, bool inverted) = 0;
    // Where the box goes inside r.
    YRect Place(YRichTextContext& context, const YRect& r);

    YRichTextSize widthSize, heightSize;
    // 0 left or top, 1 centre, 2 right or bottom.
    int32_t align = 0;
    int32_t valign = 1;
};

// An image: of the document's image table (source 0, keyed), a standard
// icon of the style (1, drawn in the text colour) or a standard bitmap (2).
class YRichTextImage : public YRichTextBox {
public:
    static constexpr int32_t kTable = 0, kIcon = 1, kBitmap = 2;

    std::unique_ptr<YRichTextElement> Clone() const override;
    YPoint GetNaturalSize(YRichTextContext& context) override;
    void PaintContent(YRichTextContext& context, const YRect& placed, bool inverted) override;

    int32_t source = kTable;
    int32_t value = 0;
};

// A horizontal line across the box with space around it.
class YRichTextLine : public YRichTextBox {
public:
    YRichTextLine();
    std::unique_ptr<YRichTextElement> Clone() const override;
    YPoint GetNaturalSize(YRichTextContext& context) override;
    void PaintContent(YRichTextContext& context, const YRect& placed, bool inverted) override;

    int32_t thickness = 1;
    int32_t colourKind = 1;
    uint8_t alpha = 200;
    int32_t hspace = 6, vspace = 6;
};

// A filled rectangle with an optional frame.
class YRichTextRectangle : public YRichTextBox {
public:
    std::unique_ptr<YRichTextElement> Clone() const override;
    YPoint GetNaturalSize(YRichTextContext&) override { return {1, 1}; }
    void PaintContent(YRichTextContext& context, const YRect& placed, bool inverted) override;

    uint32_t colour = 0xFFFF0000u;
    uint32_t frameColour = 0x00FFFFFFu;
};

// A bar from a middle value to a value between a minimum and a maximum.
class YRichTextIndicator : public YRichTextBox {
public:
    std::unique_ptr<YRichTextElement> Clone() const override;
    YPoint GetNaturalSize(YRichTextContext&) override { return {1, 1}; }
    void PaintContent(YRichTextContext& context, const YRect& placed, bool inverted) override;

    uint32_t colour = 0xFFFF0000u;
    uint32_t frameColour = 0xFF000000u;
    double value = 0, minimum = 0, maximum = 1, middle = 0;
};

// A container whose content sits inside a padding and a border, as wide as
// its row gives it.
class YRichTextCell : public YRichTextContainer {
public:
    std::unique_ptr<YRichTextElement> Clone() const override;
    int32_t Layout(YRichTextContext& context, int32_t width, int32_t available) override;
    int32_t Measure(YRichTextContext& context, int32_t maximum, int32_t& naturalWidth) override;
    int32_t GetMinimalWidth(YRichTextContext& context) override;
    int32_t GetHeight(YRichTextContext& context) override;
    void Paint(YRichTextContext& context, const YRect& r, bool inverted) override;

    int32_t Frame(YDrawer& drawer) const;

    // Set by the row.
    int32_t computedWidth = 0;
    YRichTextSize width{YRichTextSize::kPercent, 0, 0};
    int16_t padding = 2;
    uint8_t borderAlpha = 255;
    int16_t border = 0;
    int32_t valign = 0;
    bool autosize = false;
};

// Cells side by side; its children are YRichTextCells.
class YRichTextRow : public YRichTextContainer {
public:
    std::unique_ptr<YRichTextElement> Clone() const override;
    int32_t Layout(YRichTextContext& context, int32_t width, int32_t available) override;
    int32_t Measure(YRichTextContext& context, int32_t maximum, int32_t& naturalWidth) override;
    int32_t GetMinimalWidth(YRichTextContext& context) override;
    int32_t GetHeight(YRichTextContext& context) override;
    void Paint(YRichTextContext& context, const YRect& r, bool inverted) override;

    YRichTextCell& Cell(size_t index) const { return static_cast<YRichTextCell&>(*children[index]); }
    int32_t Frame(YDrawer& drawer) const;
    // The widths of the fixed and autosize cells, with the shares of the
    // sharing cells written into them once; the fixed total.
    int32_t ComputeFixedWidths(YRichTextContext& context);
    // The percent cells' widths from what is left of available.
    void ComputePercentWidths(int32_t available, int32_t fixedTotal);

    YRichTextSize rowHeight;
    int16_t padding = 0;
    uint8_t borderAlpha = 255;
    int16_t border = 0;
    int16_t cellSpaces = 0;
};
