#pragma once
#include <cstdint>

#include "graphics/YTextLayout.h"
#include "gui/richtext/YRichTextElement.h"

// The characters of a paragraph's spans for the text layout, each with its
// span's font; an inline element counts as one item of its natural size.
// With colours it also works out each span's text colour as painting needs
// it: the style colour of its kind (or the context's), scaled by its alpha,
// and an explicit colour keeping its hue at that colour's brightness.
// Threads: the GUI thread.
class YRichTextSpanSource final : public YTextSource {
public:
    YRichTextSpanSource(YRichTextContext& context, YRichTextParagraph& paragraph, bool withColours);

    bool AtEnd() override { return character < length ? false : MoveToNextSpan(); }
    bool IsCharacter() override { return !isElement; }
    YFont* NextCharacter(char16_t& code) override;
    void NextObject(int32_t& width, int32_t& height) override;
    void Seek(int32_t position) override;

    // The span of the item handed out last.
    const YRichTextSpan& LastSpan() const { return paragraph.spans[lastSpan]; }
    uint32_t LastColour() const noexcept { return lastColour; }
    // The spans Seek has stepped over since construction, for tests and
    // diagnostics: a layout's seeks stay near the span visited last.
    int64_t SpansWalked() const noexcept { return spansWalked; }

private:
    void ApplySpanStyle();
    // Takes the next span with text; true when none is left.
    bool MoveToNextSpan();

    YRichTextContext& context;
    YRichTextParagraph& paragraph;
    bool withColours;
    size_t span = 0;
    // The position of the current span's first character in the paragraph.
    int64_t spanStart = 0;
    int32_t character = 0;
    // Of the current span: its length, whether it is an element, and its
    // characters (8-bit static text or UTF-16 units).
    int32_t length = 0;
    bool isElement = false;
    const char* bytes = nullptr;
    const char16_t* units = nullptr;
    size_t lastSpan = 0;
    YFont* font = nullptr;
    uint32_t colour = 0, lastColour = 0;
    int64_t spansWalked = 0;
};

// The colour rules of painting.
namespace YRichTextColours {
// Black on light, white or brightened on dark; alpha kept.
uint32_t Contrast(uint32_t colour) noexcept;
// 16 levels darker (light colours) or lighter (dark ones); alpha kept.
uint32_t Shade(uint32_t colour) noexcept;
uint32_t Invert(uint32_t colour) noexcept;
uint32_t ScaleAlpha(uint32_t colour, uint8_t alpha) noexcept;
} // namespace YRichTextColours
