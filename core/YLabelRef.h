#pragma once
#include <cstdint>

#include "core/YString.h"

class YFormatter;

// Stand-in: the label content, text only. The drawing core's YLabelContent
// (images, owner-drawn content) lies above this library and takes its place
// once core has an interface that the drawing core implements. Only what
// YLabelRef touches.
class YLabelContentStandIn {
public:
    // Content-kind flag: a text is shown.
    static constexpr uint8_t kShowsText = 1;
    // Text-format flags for the drawer's aligned text output: bits 0-1
    // horizontal alignment (0 left, 1 centred, 2 right, 3 justified), bit 2
    // bottom, bit 3 vertically centred (neither: top), bit 4 a single line.
    static constexpr uint8_t kCentred = 1;
    static constexpr uint8_t kRight = 2;
    static constexpr uint8_t kBottom = 4;
    static constexpr uint8_t kVerticallyCentred = 8;
    static constexpr uint8_t kSingleLine = 16;

    // Supplies the shown text in place of the stored one while it is set.
    using TextProvider = YString (*)(void* context);

    YLabelContentStandIn() noexcept { Reset(); }
    YLabelContentStandIn(const YLabelContentStandIn&) = delete;
    YLabelContentStandIn& operator=(const YLabelContentStandIn&) = delete;
    ~YLabelContentStandIn() = default;

    // Empty: no text, no provider, format 8, font index -1.
    void Reset() noexcept;
    // Copies everything of other into this content while it is being built.
    void CopyFrom(const YLabelContentStandIn& other);
    // Shows text: sets the text flag, stores a copy and clears the provider.
    void SetText(const YString& newText);
    void SetTextProvider(TextProvider provider, void* context) noexcept;
    void SetTextFormat(uint8_t flags) noexcept { textFormat = flags; }

    uint8_t GetContentFlags() const noexcept { return contentFlags; }
    uint8_t GetTextFormat() const noexcept { return textFormat; }
    int32_t GetFontIndex() const noexcept { return fontIndex; }
    // The provider's text while one is set, else the stored text.
    YString GetText() const;

private:
    uint8_t contentFlags = 0;
    uint8_t textFormat = 8;
    int32_t fontIndex = -1;
    YString text;
    TextProvider textProvider = nullptr;
    void* textProviderContext = nullptr;
};

// The value through which the GUI passes label contents around: a handle to a
// reference-counted YLabelContentStandIn. Copies share one content; a handle about to
// change its content first makes it its own (copy on write), so a content
// reachable from two handles is never written.
// Threads: handles sharing one content may be copied and destroyed on
// different threads (the count is atomic); one handle belongs to one thread.
class YLabelRef {
public:
    // Plain texts use 24 (single line, vertically centred, left).
    YLabelRef(const YString& text, uint8_t textFormat);
    static YLabelRef FromFormatter(const YFormatter& formatter, uint8_t textFormat);
    YLabelRef(const YLabelRef& other) noexcept;
    YLabelRef& operator=(const YLabelRef& other) noexcept;
    virtual ~YLabelRef();

    const YLabelContentStandIn& GetContent() const noexcept;
    YString GetText() const { return GetContent().GetText(); }
    // The content, made this handle's own first when it is shared.
    YLabelContentStandIn& GetWritableContent();
    void SetTextFormat(uint8_t textFormat) { GetWritableContent().SetTextFormat(textFormat); }

    // Handles sharing this handle's content, for tests and diagnostics.
    int32_t GetReferenceCount() const noexcept;

private:
    struct Block;

    void Drop() noexcept;

    Block* block = nullptr;
};
