#include "gui/richtext/YRichTextDocument.h"

#include <algorithm>
#include <string>

#include "core/YKeywordTable.h"
#include "graphics/YAlphaMask.h"
#include "graphics/YDrawer.h"
#include "graphics/YFont.h"
#include "graphics/YTextLayout.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLItem.h"
#include "io/xml/YXMLReader.h"

namespace {

constexpr int32_t kRichUnbounded = 2147483645;
constexpr int32_t kBoldFont = 1, kItalicFont = 2;
constexpr uint32_t kRed = 0x00FF0000u;

bool IsBlank(char16_t c) noexcept {
    return c <= 32;
}

// The characters of a paragraph's runs one after the other, each with its
// run's font; remembers the run of the item taken last, for its colour.
class RunSource final : public YTextSource {
public:
    RunSource(const YRichTextParagraph& paragraph, YRichTextPaintContext& context) : runs(paragraph.runs) {
        int32_t start = 0;
        for (const YRichTextParagraph::Run& run : runs) {
            starts.push_back(start);
            start += run.text.Length();
            fonts.push_back(context.drawer->GetFont(run.fontIndex == -1 ? context.fontIndex : run.fontIndex));
        }
        total = start;
    }

    bool AtEnd() override { return position >= total; }
    bool IsCharacter() override { return true; }
    YFont* NextCharacter(char16_t& code) override {
        while (position - starts[run] >= runs[run].text.Length()) ++run;
        code = runs[run].text[position - starts[run]];
        ++position;
        last = run;
        return fonts[run];
    }
    void NextObject(int32_t& width, int32_t& height) override { width = height = 0; }
    void Seek(int32_t newPosition) override {
        position = std::clamp(newPosition, 0, total);
        run = size_t(std::upper_bound(starts.begin(), starts.end(), position) - starts.begin());
        run = run > 0 ? run - 1 : 0;
    }

    const YRichTextParagraph::Run& LastRun() const { return runs[last]; }

private:
    const std::vector<YRichTextParagraph::Run>& runs;
    std::vector<int32_t> starts;
    std::vector<YFont*> fonts;
    int32_t total = 0, position = 0;
    size_t run = 0, last = 0;
};

const char* const kMarkupTags[] = {"p", "b", "i", "cred", "alpha"};
YKeywordTable<5> markupTags(kMarkupTags);
enum MarkupTag : int32_t { kParagraphTag = 0, kBoldTag, kItalicTag, kRedTag, kAlphaTag };

// Builds paragraphs from the markup parser's tags and texts.
class MarkupReader final : public XMLHandler {
public:
    MarkupReader(std::vector<std::unique_ptr<YRichTextElement>>& elements, bool singleLine) noexcept
        : elements(elements), singleLine(singleLine) {}

    bool OnElement(YXMLSharedName<YString>::Lender& name, YXMLAttributeList& attributes,
                   bool closing) override {
        const int32_t tag = markupTags.Find(name.Get());
        if (tag == kParagraphTag) {
            FinishParagraph();
            if (!closing) {
                bool single = singleLine;
                if (const YXMLAttribute* a = attributes.Find(YHashedString("singleline")))
                    single = a->GetValue().GetInt() != 0;
                StartParagraph(single);
            }
        } else if (tag > kParagraphTag && closing) {
            EndStyle(tag);
        } else if (tag > kParagraphTag) {
            styles.push_back({tag, style});
            if (tag == kBoldTag) style.fontIndex = kBoldFont;
            if (tag == kItalicTag) style.fontIndex = kItalicFont;
            if (tag == kRedTag) style.red = true;
            if (tag == kAlphaTag) {
                const YXMLAttribute* a = attributes.Find(YHashedString("value"));
                style.alpha = uint8_t(std::clamp(a ? a->GetValue().GetInt() : 255, 0, 255));
            }
        }
        return false;
    }

    bool OnText(const YString& text) override {
        int32_t from = 0;
        if (!paragraph) {
            while (from < text.Length() && IsBlank(text[from])) ++from;
            if (from == text.Length()) return false;
            StartParagraph(singleLine);
        }
        // One blank where runs meet, none at the paragraph's start.
        if (from < text.Length() && IsBlank(text[from]) && (paragraph->runs.empty() || EndsInBlank())) ++from;
        if (from == text.Length()) return false;
        const YString piece = from == 0 ? text : text.Mid(from, text.Length() - from);
        std::vector<YRichTextParagraph::Run>& runs = paragraph->runs;
        if (!runs.empty() && runs.back().fontIndex == style.fontIndex && runs.back().red == style.red &&
            runs.back().alpha == style.alpha)
            runs.back().text.Append(piece);
        else
            runs.push_back(YRichTextParagraph::Run{piece, style.fontIndex, style.red, style.alpha});
        return false;
    }

    bool TakesBlanks() const noexcept override { return true; }

    void FinishParagraph() {
        if (!paragraph) return;
        std::vector<YRichTextParagraph::Run>& runs = paragraph->runs;
        while (!runs.empty()) {
            YString& last = runs.back().text;
            int32_t end = last.Length();
            while (end > 0 && IsBlank(last[end - 1])) --end;
            if (end > 0) {
                if (end < last.Length()) last = last.Mid(0, end);
                break;
            }
            runs.pop_back();
        }
        paragraph = nullptr;
    }

private:
    struct Style {
        int32_t fontIndex = -1;
        bool red = false;
        uint8_t alpha = 255;
    };

    void StartParagraph(bool single) {
        auto fresh = std::make_unique<YRichTextParagraph>(single);
        paragraph = fresh.get();
        elements.push_back(std::move(fresh));
    }

    bool EndsInBlank() const {
        const YString& last = paragraph->runs.back().text;
        return last.IsEmpty() || IsBlank(last[last.Length() - 1]);
    }

    // An end tag closes its latest start tag and those opened inside it.
    void EndStyle(int32_t tag) {
        for (size_t i = styles.size(); i-- > 0;) {
            if (styles[i].first != tag) continue;
            style = styles[i].second;
            styles.erase(styles.begin() + std::ptrdiff_t(i), styles.end());
            return;
        }
    }

    std::vector<std::unique_ptr<YRichTextElement>>& elements;
    bool singleLine;
    YRichTextParagraph* paragraph = nullptr;
    Style style;
    // Each open tag with the style before it.
    std::vector<std::pair<int32_t, Style>> styles;
};

std::unique_ptr<YRichTextInterface> MakeRichText(const YString& markup, bool singleLine) {
    auto document = std::make_unique<YRichTextDocument>(singleLine);
    document->SetText(markup);
    return document;
}

} // namespace

// Every binary that links the GUI pulls this definition in (the library asks
// the linker for the symbol), so that labels can show rich text.
extern "C" const bool ylibRichTextInstalled = [] {
    YLabelContent::SetRichTextFactory(&MakeRichText);
    return true;
}();

YRichTextPaintContext::YRichTextPaintContext(YRichTextDocument& shown, YDrawer& target, int32_t font,
                                             const uint32_t& textColour)
    : document(&shown), drawer(&target), fontIndex(font == -1 ? 0 : font),
      colour((textColour >> 24) == 0 ? target.GetColor(0) : textColour) {}

// ---------------------------------------------------------------------------
// Paragraphs

std::unique_ptr<YRichTextElement> YRichTextParagraph::Clone() const {
    return std::make_unique<YRichTextParagraph>(*this);
}

uint8_t YRichTextParagraph::LayoutFlags() const noexcept {
    return singleLine ? YTextAlign::kSingleLine : 0;
}

int32_t YRichTextParagraph::EmptyLineHeight(YRichTextPaintContext& context) {
    const YFont* font = context.drawer->GetFont(context.fontIndex);
    return font && font->HasFace() ? font->GetFace()->GetLineHeight() : 0;
}

int32_t YRichTextParagraph::GetHeightForWidth(YRichTextPaintContext& context, int32_t width,
                                              int32_t& elementWidth) {
    elementWidth = 0;
    if (runs.empty()) return EmptyLineHeight(context);
    RunSource source(*this, context);
    return source.GetHeightForWidth(width, &elementWidth, LayoutFlags());
}

int32_t YRichTextParagraph::GetMinimalWidth(YRichTextPaintContext& context) {
    if (runs.empty()) return 0;
    RunSource source(*this, context);
    return source.GetMinimalWidth(LayoutFlags());
}

int32_t YRichTextParagraph::GetNaturalHeight(YRichTextPaintContext& context) {
    if (runs.empty()) return EmptyLineHeight(context);
    RunSource source(*this, context);
    return YTextLayout(YRect{0, 0, kRichUnbounded, kRichUnbounded}, &source, LayoutFlags()).GetTotalHeight();
}

void YRichTextParagraph::Paint(YRichTextPaintContext& context, const YRect& r, uint8_t opacity) {
    if (runs.empty()) return;
    RunSource source(*this, context);
    YTextLayout layout(r, &source, LayoutFlags());
    YGlyphPlacement placement;
    while (layout.NextGlyph(placement)) {
        const YAlphaMask* mask = placement.mask;
        if (!mask) continue;
        const Run& run = source.LastRun();
        uint32_t alpha = context.colour >> 24;
        alpha = (alpha * (uint32_t(run.alpha) + 1)) >> 8;
        alpha = (alpha * (uint32_t(opacity) + 1)) >> 8;
        if (alpha == 0) continue;
        const uint32_t colour = (run.red ? kRed : context.colour & 0x00FFFFFFu) | alpha << 24;
        const YRect glyph{
            placement.x, placement.y,
            int32_t(std::min<int64_t>(int64_t(placement.x) + mask->GetWidth() - 1, INT32_MAX)),
            int32_t(std::min<int64_t>(int64_t(placement.y) + mask->GetHeight() - 1, INT32_MAX))};
        context.drawer->AlphaMask(glyph, mask, YPoint{}, colour, YMixingMode::AlphaBlend);
    }
}

// ---------------------------------------------------------------------------
// Containers and documents

YRichTextContainer::YRichTextContainer(const YRichTextContainer& other) {
    elements.reserve(other.elements.size());
    for (const auto& element : other.elements) elements.push_back(element->Clone());
}

void YRichTextDocument::SetText(const YString& markup) {
    std::vector<std::unique_ptr<YRichTextElement>> read;
    MarkupReader reader(read, singleLine);
    std::string bytes = markup.ToUtf8();
    YMemoryStream stream(bytes.data(), int64_t(bytes.size()));
    XMLLineSource source(stream);
    XMLTokenizer tokenizer(source);
    ParseXMLText(reader, tokenizer);
    reader.FinishParagraph();
    Clear();
    elements = std::move(read);
}

void YRichTextDocument::Layout(YRichTextPaintContext& context, int32_t width) {
    for (const auto& element : elements) {
        int32_t elementWidth = 0;
        element->currentHeight = element->GetHeightForWidth(context, width, elementWidth);
    }
}

std::unique_ptr<YRichTextInterface> YRichTextDocument::Clone() const {
    return std::make_unique<YRichTextDocument>(*this);
}

bool YRichTextDocument::CanWrap() const {
    return std::any_of(elements.begin(), elements.end(),
                       [](const auto& element) { return element->CanWrap(); });
}

int32_t YRichTextDocument::GetNaturalHeight(YDrawer& drawer, int32_t fontIndex) {
    YRichTextPaintContext context(*this, drawer, fontIndex, 0);
    int32_t height = 0;
    for (const auto& element : elements) height += element->GetNaturalHeight(context);
    return height;
}

int32_t YRichTextDocument::GetHeightForWidth(YDrawer& drawer, int32_t fontIndex, int32_t width,
                                             int32_t* widest) {
    YRichTextPaintContext context(*this, drawer, fontIndex, 0);
    int32_t height = 0, wide = 0;
    for (const auto& element : elements) {
        int32_t elementWidth = 0;
        height += element->GetHeightForWidth(context, width, elementWidth);
        wide = std::max(wide, elementWidth);
    }
    if (widest) *widest = wide;
    return height;
}

int32_t YRichTextDocument::GetWidthForHeight(YDrawer& drawer, int32_t fontIndex, int32_t height) {
    return GetRichTextWidthForHeight(*this, drawer, height, fontIndex);
}

int32_t YRichTextDocument::GetMinimalWidth(YDrawer& drawer, int32_t fontIndex) {
    YRichTextPaintContext context(*this, drawer, fontIndex, 0);
    int32_t widest = 0;
    for (const auto& element : elements) widest = std::max(widest, element->GetMinimalWidth(context));
    return widest;
}

void YRichTextDocument::Paint(YDrawer& drawer, const YRect& r, int32_t fontIndex, const uint32_t& colour) {
    PaintRichText(*this, drawer, r, fontIndex, colour);
}

void PaintRichText(YRichTextDocument& document, YDrawer& drawer, const YRect& r, int32_t fontIndex,
                   const uint32_t& colour) {
    if (r.IsEmpty()) return;
    YRichTextPaintContext context(document, drawer, fontIndex, colour);
    document.Layout(context, int32_t(std::min<int64_t>(r.Width(), INT32_MAX)));
    int64_t top = r.y1;
    for (int32_t i = 0; i < document.GetElementCount() && top <= r.y2; ++i) {
        YRichTextElement& element = document.GetElement(i);
        const int64_t bottom = top + element.currentHeight - 1;
        if (element.currentHeight > 0)
            element.Paint(
                context, YRect{r.x1, int32_t(top), r.x2, int32_t(std::min<int64_t>(bottom, INT32_MAX))}, 255);
        top = bottom + 1;
    }
}

int32_t GetRichTextWidthForHeight(YRichTextDocument& document, YDrawer& drawer, int32_t height,
                                  int32_t fontIndex) {
    YRichTextPaintContext context(document, drawer, fontIndex, 0);
    int32_t lo = 0, hi = 0;
    for (int32_t i = 0; i < document.GetElementCount(); ++i) {
        YRichTextElement& element = document.GetElement(i);
        lo = std::max(lo, element.GetMinimalWidth(context));
        int32_t unbounded = 0;
        element.GetHeightForWidth(context, 2147483647, unbounded);
        hi = std::max(hi, unbounded);
    }
    while (hi - lo > 1) {
        const int32_t mid = lo + (hi - lo) / 2;
        int32_t total = 0;
        for (int32_t i = 0; i < document.GetElementCount(); ++i) {
            int32_t elementWidth = 0;
            total += document.GetElement(i).GetHeightForWidth(context, mid, elementWidth);
        }
        if (total > height)
            lo = mid;
        else
            hi = mid;
    }
    return hi;
}
