#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/YString.h"
#include "graphics/YLabelContent.h"
#include "gui/core/YMarkupTagSets.h"
#include "gui/richtext/YRichTextElement.h"

class YFormatter;

// One attribute of a markup tag: its name and its value as text.
struct YMarkupAttribute {
    YString name;
    YString value;
};
using YMarkupAttributes = std::vector<YMarkupAttribute>;

// A named, recorded sequence of tags that a tag of that name replays.
struct YRichTextTagSet {
    struct Tag {
        YString name;
        YMarkupAttributes attributes;
        bool closing = false;
    };
    YString name;
    std::vector<Tag> tags;
};

// Reads a size attribute: digits are pixels, or a percentage with a '%'
// anywhere; any other text names a style metric (an unknown name metric 0).
// The empty text is 0 pixels and keeps the metric index.
void ParseMarkupSize(const YString& text, YRichTextSize& size);

// The text with '&', '<' and '>' written as entities, so that a value put
// into markup (a file name in a question) shows as it is.
YString EscapeMarkupText(const YString& text);

// A formatter for markup texts: AddText escapes its value, AddMarkup puts
// markup in as it stands.
class YMarkupFormatter {
public:
    explicit YMarkupFormatter(const YString& format);
    ~YMarkupFormatter();
    YMarkupFormatter& AddText(const YString& text);
    YMarkupFormatter& AddMarkup(const YString& markup);
    YMarkupFormatter& AddInt(int64_t value);
    const YString& GetResult() const noexcept;

private:
    std::unique_ptr<YFormatter> formatter;
};

// A markup text read into a tree of elements (the document is the top
// container), laid out to a width and painted with a drawer. The markup:
// font tags b, i, s, l1-l4, normal; colour tags cd, cred, cgreen, cblue,
// c color=; ci (inverse), alpha value=; paragraphs p, left, center, right,
// justify, header1, header2; tables tr, td; list items li; img, hline,
// rectangle, indicator; spacer; tagset name= records tags that any later
// tag of that name replays. Labels, list and menu items and help windows
// show their texts through it (YRichTextInterface).
// Threads: the GUI thread.
class YRichTextDocument final : public YRichTextContainer, public YRichTextInterface {
public:
    // Replays nest at most this deep (a tag set that invokes itself stops
    // there), and one text replays at most kMaxReplayedTags tags.
    static constexpr int32_t kMaxReplayDepth = 8;
    static constexpr int32_t kMaxReplayedTags = 65536;
    // Rows nest in cells at most this deep; deeper markup is refused.
    static constexpr int32_t kMaxRowDepth = 64;
    static constexpr int32_t kImageSlots = 64;

    explicit YRichTextDocument(bool singleLine = false) noexcept;
    // A document with copies of the other's elements and its images.
    YRichTextDocument(const YRichTextDocument& other);
    ~YRichTextDocument() override;

    bool IsSingleLine() const noexcept { return singleLineDefault; }
    void SetSingleLine(bool on) noexcept { singleLineDefault = on; }
    // Replaces the elements by those of the markup. Markup the reader
    // rejects throws its YException and leaves the document as it was.
    void SetText(const YString& markup);
    void ResetParseState();
    // The reader's events, also those that tag sets replay.
    void OnTag(const YString& name, const YMarkupAttributes& attributes, bool closing);
    void OnText(YString text);

    // Images for "img id=" and "img number=": a bitmap or a mask under a key.
    void SetImage(int32_t key, std::shared_ptr<const YBitmap> bitmap, std::shared_ptr<YAlphaMask> mask);
    // The slot's bitmap or mask; false when no slot holds the key.
    bool FindImage(int32_t key, const YBitmap*& bitmap, YAlphaMask*& mask) const;

    // A plain container with clones of the elements.
    std::unique_ptr<YRichTextElement> Clone() const override;
    using YRichTextContainer::GetMinimalWidth;
    using YRichTextContainer::Paint;

    // The label's side.
    std::unique_ptr<YRichTextInterface> CopyDocument() const override;
    bool CanWrap() const override { return IsWidthDependent(); }
    int32_t GetNaturalHeight(YDrawer& drawer, int32_t fontIndex) override;
    int32_t GetHeightForWidth(YDrawer& drawer, int32_t fontIndex, int32_t width, int32_t* widest) override;
    int32_t GetWidthForHeight(YDrawer& drawer, int32_t fontIndex, int32_t height) override;
    int32_t GetMinimalWidth(YDrawer& drawer, int32_t fontIndex) override;
    void Paint(YDrawer& drawer, const YRect& r, int32_t fontIndex, const uint32_t& colour) override;

    const std::vector<std::unique_ptr<YRichTextTagSet>>& GetTagSets() const noexcept { return tagSets; }

private:
    struct ImageSlot {
        int32_t key = -1;
        std::shared_ptr<const YBitmap> bitmap;
        std::shared_ptr<YAlphaMask> mask;
    };

    void BeginParagraph();
    void UpdateSpanStyle();
    void AttachInlineElement(std::unique_ptr<YRichTextElement> element);
    void ReadParagraphAttributes(const YMarkupAttributes& attributes);
    void AppendBlock(std::unique_ptr<YRichTextElement> element);
    void OpenRow(std::unique_ptr<YRichTextRow> row);
    void CloseRow();
    void Replay(const YString& name, bool closing);
    template <typename T> static void Pop(std::vector<T>& stack);

    ImageSlot images[kImageSlots];
    std::vector<int32_t> fontStack, colourKindStack;
    std::vector<uint32_t> colourStack;
    std::vector<uint8_t> alphaStack;
    int32_t inverseCounter = 0;
    YRichTextContainer* currentContainer = nullptr;
    YRichTextParagraph* currentParagraph = nullptr;
    std::vector<YRichTextRow*> rowStack;
    uint8_t alignment = 0;
    bool singleLineDefault = false;
    std::vector<std::unique_ptr<YRichTextTagSet>> tagSets;
    YRichTextTagSet* recording = nullptr;
    int32_t replayDepth = 0;
    int32_t replayedTags = 0;
};
