#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "core/YString.h"

class YBitmap;
class YDrawer;
class YFormatter;
class YImage;
class YXMLItem;

// What a label shows, as its handle sees it. The drawing core's YLabelContent
// is the one implementation; it installs itself as the factory of new
// contents (YLabelRef::SetContentFactory) when the drawing core is linked.
// Threads: one thread at a time per content.
class YLabelContentInterface {
public:
    // Text-format flags for the drawer's aligned text output: bits 0-1
    // horizontal alignment (0 left, 1 centred, 2 right, 3 justified), bit 2
    // bottom, bit 3 vertically centred (neither: top), bit 4 a single line.
    static constexpr uint8_t kCentred = 1;
    static constexpr uint8_t kRightAligned = 2;
    static constexpr uint8_t kBottom = 4;
    static constexpr uint8_t kVerticallyCentred = 8;
    static constexpr uint8_t kSingleLine = 16;

    virtual ~YLabelContentInterface() = default;
    // A copy of every field, for copy on write.
    virtual std::unique_ptr<YLabelContentInterface> Clone() const = 0;
    // The text provider's text while one is set, else the text.
    virtual YString GetText() const = 0;
    // Shows the text (content kind text); a text provider stays in place.
    virtual void AssignText(const YString& text) = 0;
    virtual uint8_t GetTextFormat() const = 0;
    virtual void SetTextFormat(uint8_t flags) = 0;
    // The image by its kind, null when there is none.
    virtual const YImage* GetImage(YDrawer& drawer) const = 0;
    // The GUI description's label attributes; iconLookup gives the number of
    // a standard icon by name.
    virtual void ReadAttributes(const YXMLItem& item,
                                const std::function<int32_t(const YString&)>& iconLookup) = 0;
    // Marks the content as a window's caption label.
    virtual void MarkAsCaption() = 0;
    virtual bool IsCaption() const = 0;
    // Shows an image: kind 0 a bitmap (source, referenced), 2 a standard
    // icon, 3 a message icon (by index); with its alignment and, beside a
    // text, its position (0 right, 1 left, 2 below, 3 above).
    virtual void AssignImage(int32_t kind, int32_t index, const void* source, uint8_t alignment,
                             int32_t position) = 0;
};

// The value through which the GUI passes label contents around: a handle to a
// reference-counted content. Copies share one content; a handle about to
// change its content first makes it its own (copy on write), so a content
// reachable from two handles is never written.
// Threads: handles sharing one content may be copied and destroyed on
// different threads (the count is atomic); one handle belongs to one thread.
class YLabelRef {
public:
    using ContentFactory = std::unique_ptr<YLabelContentInterface> (*)();

    // A text label. Plain texts use 24 (single line, vertically centred,
    // left). Throws when no content factory is installed.
    YLabelRef(const YString& text, uint8_t textFormat);
    // A handle that owns content alone (null: an empty content).
    explicit YLabelRef(std::unique_ptr<YLabelContentInterface> content);
    static YLabelRef FromFormatter(const YFormatter& formatter, uint8_t textFormat);
    // The constructors of buttons' captions, icons and menu items, each with
    // a fresh content.
    // A text (a literal, kept as it is) in the format.
    static YLabelRef FromAnsi(const char* text, uint8_t textFormat);
    // A standard icon by its index.
    static YLabelRef FromIcon(int32_t iconIndex, uint8_t imageAlignment);
    // A message icon: 2 information, 3 question, 4 error.
    static YLabelRef FromMessageIcon(int32_t kind, uint8_t imageAlignment);
    // A text beside a standard icon: image position 0 right of the text,
    // 1 left, 2 below, 3 above; the text format stays the content's default.
    static YLabelRef FromAnsiWithIcon(const char* text, int32_t iconIndex, int32_t imagePosition);
    // A bitmap of the caller's, referenced, not copied.
    static YLabelRef ForBitmap(const YBitmap* bitmap, uint8_t imageAlignment);
    YLabelRef(const YLabelRef& other) noexcept;
    YLabelRef& operator=(const YLabelRef& other) noexcept;
    virtual ~YLabelRef();

    const YLabelContentInterface& GetContent() const noexcept;
    // The content, made this handle's own first when it is shared.
    YLabelContentInterface& GetWritableContent();

    YString GetText() const { return GetContent().GetText(); }
    void SetText(const YString& text) { GetWritableContent().AssignText(text); }
    void SetTextFormat(uint8_t textFormat) { GetWritableContent().SetTextFormat(textFormat); }
    const YImage* GetImage(YDrawer& drawer) const { return GetContent().GetImage(drawer); }
    void ReadAttributes(const YXMLItem& item, const std::function<int32_t(const YString&)>& iconLookup) {
        GetWritableContent().ReadAttributes(item, iconLookup);
    }

    // Handles sharing this handle's content, for tests and diagnostics.
    int32_t GetReferenceCount() const noexcept;

    // Installs the maker of new contents; returns the previous one.
    static ContentFactory SetContentFactory(ContentFactory factory) noexcept;

private:
    struct Block;

    void Drop() noexcept;

    Block* block = nullptr;
};
