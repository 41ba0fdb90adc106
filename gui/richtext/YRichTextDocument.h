#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/YString.h"
#include "graphics/YGeometry.h"
#include "graphics/YLabelContent.h"

class YDrawer;
class YRichTextDocument;

// What a document is measured and painted with: the drawer, the font index
// of its plain text (-1 counts as 0) and its text colour (a colour whose
// alpha is 0 stands for the drawer's colour 0).
struct YRichTextPaintContext {
    YRichTextPaintContext(YRichTextDocument& document, YDrawer& drawer, int32_t fontIndex,
                          const uint32_t& colour);

    YRichTextDocument* document;
    YDrawer* drawer;
    int32_t fontIndex;
    uint32_t colour;
};

// One block of a document, stacked below the one before it.
// Threads: the GUI thread.
class YRichTextElement {
public:
    virtual ~YRichTextElement() = default;
    virtual std::unique_ptr<YRichTextElement> Clone() const = 0;
    // The height at a width; elementWidth receives the width it then takes.
    virtual int32_t GetHeightForWidth(YRichTextPaintContext& context, int32_t width,
                                      int32_t& elementWidth) = 0;
    virtual int32_t GetMinimalWidth(YRichTextPaintContext& context) = 0;
    // The height when nothing narrows it.
    virtual int32_t GetNaturalHeight(YRichTextPaintContext& context) = 0;
    // Whether the height depends on the width.
    virtual bool CanWrap() const = 0;
    // Paints into r (as wide as the document, as high as the current
    // height); opacity scales the alpha of what it draws.
    virtual void Paint(YRichTextPaintContext& context, const YRect& r, uint8_t opacity) = 0;

    // Set by the document's layout.
    int32_t currentHeight = 0;
};

// A paragraph: runs of text, each in its own font and colour, broken into
// lines at blanks to the width, or one line when it is single-line. An
// empty paragraph is one empty line of the plain font.
class YRichTextParagraph final : public YRichTextElement {
public:
    struct Run {
        YString text;
        // The drawer font; -1: the document's plain font.
        int32_t fontIndex = -1;
        bool red = false;
        // Scales the alpha of the text colour.
        uint8_t alpha = 255;
    };

    explicit YRichTextParagraph(bool singleLine) noexcept : singleLine(singleLine) {}

    std::unique_ptr<YRichTextElement> Clone() const override;
    int32_t GetHeightForWidth(YRichTextPaintContext& context, int32_t width, int32_t& elementWidth) override;
    int32_t GetMinimalWidth(YRichTextPaintContext& context) override;
    int32_t GetNaturalHeight(YRichTextPaintContext& context) override;
    bool CanWrap() const override { return !singleLine && !runs.empty(); }
    void Paint(YRichTextPaintContext& context, const YRect& r, uint8_t opacity) override;

    std::vector<Run> runs;
    bool singleLine;

private:
    uint8_t LayoutFlags() const noexcept;
    // The line height of the plain font, for an empty paragraph.
    static int32_t EmptyLineHeight(YRichTextPaintContext& context);
};

// An owned array of elements; a copy holds copies of every element.
class YRichTextContainer {
public:
    YRichTextContainer() = default;
    YRichTextContainer(const YRichTextContainer& other);
    YRichTextContainer& operator=(const YRichTextContainer&) = delete;
    virtual ~YRichTextContainer() = default;

    int32_t GetElementCount() const noexcept { return int32_t(elements.size()); }
    YRichTextElement& GetElement(int32_t index) const { return *elements[size_t(index)]; }

protected:
    std::vector<std::unique_ptr<YRichTextElement>> elements;
};

// A document of the label markup, its elements stacked from the top:
//   <p> starts a paragraph ("singleline=1" keeps it on one line; without
//   the attribute the document's setting holds), </p> ends it;
//   <b> and <i> take the drawer's bold (1) and italic (2) fonts, <cred>
//   red, <alpha value=N> scales the text's alpha by N (0 to 255), each up
//   to its end tag or the end of the markup.
// Blanks collapse to one; other tags are passed over, their text shown.
// Threads: the GUI thread.
class YRichTextDocument final : public YRichTextContainer, public YRichTextInterface {
public:
    explicit YRichTextDocument(bool singleLine = false) noexcept : singleLine(singleLine) {}
    YRichTextDocument(const YRichTextDocument& other) = default;

    bool IsSingleLine() const noexcept { return singleLine; }
    // Removes every element.
    void Clear() noexcept { elements.clear(); }
    // Replaces the elements by those of the markup. Malformed markup throws
    // the markup reader's YException and leaves the document as it was.
    void SetText(const YString& markup);
    // Sets every element's current height for a width.
    void Layout(YRichTextPaintContext& context, int32_t width);

    std::unique_ptr<YRichTextInterface> Clone() const override;
    bool CanWrap() const override;
    int32_t GetNaturalHeight(YDrawer& drawer, int32_t fontIndex) override;
    int32_t GetHeightForWidth(YDrawer& drawer, int32_t fontIndex, int32_t width, int32_t* widest) override;
    int32_t GetWidthForHeight(YDrawer& drawer, int32_t fontIndex, int32_t height) override;
    int32_t GetMinimalWidth(YDrawer& drawer, int32_t fontIndex) override;
    void Paint(YDrawer& drawer, const YRect& r, int32_t fontIndex, const uint32_t& colour) override;

private:
    bool singleLine;
};

// Lays the document out for r's width and paints its elements one below the
// other from r's top, each as wide as r and as high as its current height.
void PaintRichText(YRichTextDocument& document, YDrawer& drawer, const YRect& r, int32_t fontIndex,
                   const uint32_t& colour);
// The least width (found by halving between the largest minimal width and
// the widest unbroken element) at which the document is no higher than height.
int32_t GetRichTextWidthForHeight(YRichTextDocument& document, YDrawer& drawer, int32_t height,
                                  int32_t fontIndex);
