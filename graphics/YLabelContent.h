#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "core/YLabelRef.h"
#include "core/YString.h"
#include "graphics/YDrawer.h"
#include "graphics/YLabelImage.h"

class YAlphaMask;
class YBitmap;
class YImage;
class YVariant;
class YXMLItem;

// Owner-drawn label content drawn by an object; the content adds its
// borders to what it measures.
class YLabelPainter {
public:
    virtual ~YLabelPainter() = default;
    virtual std::unique_ptr<YLabelPainter> Clone() const = 0;
    virtual void Paint(YDrawer& drawer, const YRect& r, uint8_t alpha) = 0;
    virtual void Measure(YDrawer& drawer, int32_t& width, int32_t& height) = 0;
    virtual bool CanWrap(int32_t argument) = 0;
    virtual int32_t GetWidthForHeight(YDrawer& drawer, int32_t height) = 0;
    virtual int32_t GetHeightForWidth(YDrawer& drawer, int32_t width, int32_t* widest) = 0;
    virtual int32_t GetMinimalWidth(YDrawer& drawer) = 0;
    virtual int32_t GetMinimalHeight(YDrawer& drawer) = 0;
};

// A rich-text document as a label sees it: measured and painted with a
// drawer and the label's font index (-1 counts as 0). The GUI's
// YRichTextDocument is the one implementation; it installs the maker of new
// documents (YLabelContent::SetRichTextFactory) when the GUI is linked.
// Threads: the GUI thread.
class YRichTextInterface {
public:
    virtual ~YRichTextInterface() = default;
    // A new document whose elements are copies of this one's.
    virtual std::unique_ptr<YRichTextInterface> CopyDocument() const = 0;
    // Whether the height depends on the width.
    virtual bool CanWrap() const = 0;
    // The sum of the elements' natural heights.
    virtual int32_t GetNaturalHeight(YDrawer& drawer, int32_t fontIndex) = 0;
    // The sum of the elements' heights at a width; widest receives the
    // widest element.
    virtual int32_t GetHeightForWidth(YDrawer& drawer, int32_t fontIndex, int32_t width, int32_t* widest) = 0;
    // The least width at which the document fits into a height.
    virtual int32_t GetWidthForHeight(YDrawer& drawer, int32_t fontIndex, int32_t height) = 0;
    // The largest minimal width of the elements.
    virtual int32_t GetMinimalWidth(YDrawer& drawer, int32_t fontIndex) = 0;
    // Lays the document out for r and paints it there; a colour whose alpha
    // is 0 stands for the drawer's colour 0.
    virtual void Paint(YDrawer& drawer, const YRect& r, int32_t fontIndex, const uint32_t& colour) = 0;
};

// What a label, button, menu item or list entry shows: a text, an image, a
// text beside an image, a rich-text document, or something its owner
// draws; it measures itself for the layouts and paints itself with a
// drawer, taking its font and colours from the drawer by index unless it
// carries its own. Every YLabelRef made while the drawing core is linked
// carries one (see YLabelContentInterface).
// Threads: the GUI thread.
class YLabelContent : public YLabelContentInterface {
public:
    static constexpr uint16_t kText = 0x01, kImage = 0x02, kOwnerDrawn = 0x04, kRichText = 0x08,
                              kOwnsPainter = 0x10, kBorderX = 0x20, kBorderY = 0x40;

    // Makes a document from markup; singleLine is the document's setting.
    using RichTextFactory = std::unique_ptr<YRichTextInterface> (*)(const YString& markup, bool singleLine);

    YLabelContent() { Reset(); }
    // Copies every field; an owned painter is cloned (a painter of the
    // giver's is shared), the rich text copied
    // into a new document, and an owned image is shared with the copy
    // (counted), so none is deleted twice.
    YLabelContent(const YLabelContent& other) : YLabelContentInterface(other) { CopyFrom(other); }
    YLabelContent& operator=(const YLabelContent& other);
    ~YLabelContent() override = default;

    // The content of a handle; every handle's content is a YLabelContent.
    static const YLabelContent& Of(const YLabelRef& label) noexcept {
        return static_cast<const YLabelContent&>(label.GetContent());
    }
    static YLabelContent& WritableOf(YLabelRef& label) {
        return static_cast<YLabelContent&>(label.GetWritableContent());
    }

    // The handle's side.
    std::unique_ptr<YLabelContentInterface> Clone() const override;
    void AssignText(const YString& newText) override;
    uint8_t GetTextFormat() const override { return formatFlags; }
    void SetTextFormat(uint8_t flags) override { formatFlags = flags; }
    void MarkAsCaption() override { captionLabel = true; }
    bool IsCaption() const override { return captionLabel; }
    void AssignImage(int32_t kind, int32_t index, const void* source, uint8_t imageAlignment,
                     int32_t position) override;

    // Everything but the colour, the borders and the alignment to defaults.
    void Reset();
    void CopyFrom(const YLabelContent& other);
    void SetText(const YString& newText);
    void SetBitmap(const YBitmap* bitmap);
    void SetAlphaMask(YAlphaMask* mask, int32_t colourIndex);
    void SetIcon(int32_t index);
    void SetMessageIcon(int32_t kind);
    void SetImageCallback(std::function<const YImage*()> callback);
    // An image made for this content, shown as its image and owned by it.
    void SetOwnedImage(std::shared_ptr<YBitmap> bitmap);
    // Owner-drawn content drawn by a painter the content owns (flag 0x10)...
    void SetPainter(std::unique_ptr<YLabelPainter> newPainter);
    // ...or by one of the giver's, which must outlive the content.
    void SetSharedPainter(YLabelPainter* shared);
    // Shows markup as rich text: the format flags' single-line bit becomes
    // the new document's setting, then the content is reset. Throws, and
    // changes nothing, when no rich text is linked.
    void SetRichText(const YString& markup);
    // Shows a document, owned from now on.
    void SetRichTextDocument(std::unique_ptr<YRichTextInterface> document);
    // Installs the maker of rich-text documents; returns the previous one.
    static RichTextFactory SetRichTextFactory(RichTextFactory factory) noexcept;
    // A new document of the markup from the installed maker. Throws when no
    // rich text is linked.
    static std::unique_ptr<YRichTextInterface> MakeRichText(const YString& markup, bool singleLine);
    void SetBorders(int16_t x, int16_t y);
    int32_t GetBorderX(YDrawer& drawer) const;
    int32_t GetBorderY(YDrawer& drawer) const;
    // The provider's text when set, else the text.
    YString GetText() const override;
    // Only a text: no image, icon, rich text or painter of its own.
    bool IsPlainText() const noexcept { return !HasImage() && !RichText() && !IsOwnerDrawn(); }
    // The image by kind; null when there is none.
    const YImage* GetImage(YDrawer& drawer) const override;

    void Measure(YDrawer& drawer, int32_t& width, int32_t& height);
    int32_t GetHeightForWidth(YDrawer& drawer, int32_t width, int32_t* widest);
    int32_t GetWidthForHeight(YDrawer& drawer, int32_t height);
    int32_t GetMinimalWidth(YDrawer& drawer);
    int32_t GetMinimalHeight(YDrawer& drawer);
    bool CanWrap(int32_t argument);
    // Paints into r; alignment, when given, replaces the content's.
    void Paint(YDrawer& drawer, YRect r, const uint8_t* alignment, uint8_t alpha);
    void PaintImage(YDrawer& drawer, const YRect& r, const YImage* image, uint8_t flags, uint8_t alpha,
                    YMixingMode mode);
    // The description attributes "stml" (rich-text markup, in place of
    // "text", "icon" and "bitmap"), "text", "bitmap", "font", "alignment",
    // "borderx", "bordery" and "spacebetweentextandbitmap". "icon" names a
    // standard icon, which the GUI resolves: iconLookup gives its index (0
    // when absent).
    void ReadAttributes(const YXMLItem& item,
                        const std::function<int32_t(const YString&)>& iconLookup) override;

    uint16_t contentFlags = 0;
    YString text;
    uint8_t formatFlags = 8;
    uint8_t opacity = 255;
    int32_t colourIndex = 0;
    uint32_t colour = 0xFFFFFFFFu;
    std::function<YString()> textProvider;
    int32_t fontIndex = -1;
    YLabelImage image;
    std::function<void(YDrawer&, const YRect&, uint8_t)> paintCallback;
    // The painter in use; ownedPainter holds it with content flag 0x10.
    YLabelPainter* painter = nullptr;
    std::unique_ptr<YLabelPainter> ownedPainter;
    // Shown with content flag 0x08.
    std::unique_ptr<YRichTextInterface> richText;
    int16_t borderX = 0, borderY = 0;
    uint8_t alignment = 5;
    // A window's caption label (kept apart from the content flags, whose
    // 0x10 says that the painter is owned).
    bool captionLabel = false;

private:
    bool HasText() const { return (contentFlags & kText) != 0; }
    bool HasImage() const { return (contentFlags & kImage) != 0; }
    bool IsOwnerDrawn() const { return (contentFlags & kOwnerDrawn) != 0; }
    YRichTextInterface* RichText() const { return contentFlags & kRichText ? richText.get() : nullptr; }
    YPoint DisplaySize(YDrawer& drawer, const YImage* shown) const;
};

// Replaces every " # " of a text by one blank; labels show texts so.
void CollapseHashMarkers(YString& text);

// The text of a variant, as the rich-text markup reader takes attribute values.
YString VariantToText(const YVariant& value);
