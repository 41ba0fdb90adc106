/*
 * Holds what a label shows (plain text, an image, both together, a rich-text document or a custom
 * painter) and measures and paints it. The setters store the parts and raise bits in contentFlags.
 * Measuring and painting then test the kinds in one order: owner-drawn first, then rich text, then
 * plain text and image. Sizes given out by the measuring methods include the borders, and Paint
 * relies on that: it asks for the height at the given width, then the width at that height, places
 * that box by the alignment and only then takes the borders off. Loading the binary installs the
 * factory that makes these contents for labels.
 */
#include "graphics/YLabelContent.h"

#include <algorithm>
#include <atomic>

#include "core/YException.h"
#include "core/YKeywordTable.h"
#include "graphics/YAlphaMask.h"
#include "graphics/YBitmap.h"
#include "graphics/YFont.h"
#include "graphics/YTextLayout.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"

namespace {

// The order matters: ReadAttributes stores a name's place in this table as fontIndex, so "bold"
// gives 1.
const char* const kFonts[] = {"normal", "bold", "italic", "small", "large1", "large2", "large3",
                              "large4", "text", "shape",  "red",   "green",  "blue"};
YKeywordTable<13> fontTable(kFonts);
// A name's place is its bit set as Paint reads it: 1 left, 2 right, 4 top, 8 bottom, with no bit
// on an axis meaning centred. "right,top" is at 6 = 2 + 4. The entries "yyy" and "xxx" hold places
// 3 and 7, where left and right would both be set, so that the later names keep their values.
const char* const kAlignments[] = {"center,center", "left,center", "right,center", "yyy",
                                   "center,top",    "left,top",    "right,top",    "xxx",
                                   "center,bottom", "left,bottom", "right,bottom"};
YKeywordTable<11> alignmentTable(kAlignments);
const char* const kMessageIcons[] = {"yes", "no", "notice", "question", "exclamation"};
YKeywordTable<5> messageIconTable(kMessageIcons);

// Two below the largest int32_t: a rectangle from 0 to this value has inclusive edges, so its
// width is 2147483646, which still fits.
constexpr int32_t kUnbounded = 2147483645;

// The shown text of a content, with " # " collapsed.
YString Shown(const YLabelContent& content) {
    // The markers are collapsed in a local string, so the stored text keeps them.
    YString text = content.GetText();
    CollapseHashMarkers(text);
    return text;
}

// Callers treat a missing font, or one without a face, as text of no size and skip drawing it.
bool Usable(const YFont* font) {
    return font && font->HasFace();
}

std::unique_ptr<YLabelContentInterface> MakeLabelContent() {
    return std::make_unique<YLabelContent>();
}

// Null until a factory is set; until then MakeRichText throws.
std::atomic<YLabelContent::RichTextFactory> richTextFactory{nullptr};

} // namespace

// Every binary that links the drawing core pulls this definition in (the
// library asks the linker for the symbol), so that its labels carry a
// YLabelContent from the first one on.
extern "C" const bool ylibLabelContentInstalled = [] {
    YLabelRef::SetContentFactory(&MakeLabelContent);
    return true;
}();

void CollapseHashMarkers(YString& text) {
    // After a replacement i stays where it is, because the new space may begin another marker: "a
    // # # b" becomes "a # b" and then, at the same i, "a b". Each replacement shortens the text by
    // two, so the loop ends. Texts under three characters are left alone.
    for (int32_t i = 0; i + 2 < text.Length();) {
        if (text[i] == u' ' && text[i + 1] == u'#' && text[i + 2] == u' ')
            text.Replace(i, 3, YString::Static(" "));
        else
            ++i;
    }
}

YString VariantToText(const YVariant& value) {
    return value.GetString();
}

// Gives back the previous factory, so a caller can put it back later. The exchange pairs with the
// acquiring load in MakeRichText.
YLabelContent::RichTextFactory YLabelContent::SetRichTextFactory(RichTextFactory factory) noexcept {
    return richTextFactory.exchange(factory, std::memory_order_acq_rel);
}

// Assigning a content to itself is skipped, as it would clone the painter and the document only to
// replace the originals.
YLabelContent& YLabelContent::operator=(const YLabelContent& other) {
    if (this != &other) CopyFrom(other);
    return *this;
}

// Clears the content but keeps colour, alignment, captionLabel and the border values. The border
// flags do go with contentFlags, so the drawer's metrics apply again until a border is set anew.
void YLabelContent::Reset() {
    contentFlags = 0;
    text = YString();
    formatFlags = 8;
    opacity = 255;
    colourIndex = 0;
    textProvider = nullptr;
    fontIndex = -1;
    image = YLabelImage{};
    paintCallback = nullptr;
    painter = nullptr;
    ownedPainter.reset();
    richText.reset();
}

void YLabelContent::CopyFrom(const YLabelContent& o) {
    contentFlags = o.contentFlags;
    text = o.text;
    formatFlags = o.formatFlags;
    opacity = o.opacity;
    colourIndex = o.colourIndex;
    colour = o.colour;
    textProvider = o.textProvider;
    fontIndex = o.fontIndex;
    // The raw source pointer is copied along with the shared owner of an owned bitmap, so the
    // bitmap lives as long as either content holds it.
    image = o.image;
    paintCallback = o.paintCallback;
    // An owned painter is cloned, and painter must point at the clone, since the other content
    // destroys its own. A shared painter is copied as a bare pointer and serves both contents.
    if (o.ownedPainter && (o.contentFlags & kOwnsPainter)) {
        ownedPainter = o.ownedPainter->Clone();
        painter = ownedPainter.get();
    } else {
        ownedPainter.reset();
        painter = o.painter;
    }
    richText = o.richText ? o.richText->CopyDocument() : nullptr;
    borderX = o.borderX;
    borderY = o.borderY;
    alignment = o.alignment;
    captionLabel = o.captionLabel;
}

std::unique_ptr<YLabelContentInterface> YLabelContent::Clone() const {
    return std::make_unique<YLabelContent>(*this);
}

// Leaves textProvider in place: while one is set, GetText still returns the provider's text.
// SetText drops the provider so that the new text shows.
void YLabelContent::AssignText(const YString& newText) {
    text = newText;
    contentFlags |= kText;
}

void YLabelContent::SetText(const YString& newText) {
    text = newText;
    contentFlags |= kText;
    textProvider = nullptr;
}

// Only the address is kept; the bitmap must outlive its use here unless it came through
// SetOwnedImage.
void YLabelContent::SetBitmap(const YBitmap* bitmap) {
    image.kind = YLabelImage::kBitmap;
    image.source = bitmap;
    contentFlags |= kImage;
}

// A maskColour of -1 paints the mask in the content's own colour; other values are indices into
// the drawer's colours.
void YLabelContent::SetAlphaMask(YAlphaMask* mask, int32_t maskColour) {
    image.kind = YLabelImage::kMask;
    image.source = mask;
    image.maskColourIndex = maskColour;
    contentFlags |= kImage;
}

void YLabelContent::SetIcon(int32_t index) {
    image.kind = YLabelImage::kIcon;
    image.index = index;
    contentFlags |= kImage;
}

// Any kind other than a bitmap or a message icon is set as an icon by index; source is read for
// bitmaps only.
void YLabelContent::AssignImage(int32_t kind, int32_t index, const void* source, uint8_t imageAlignment,
                                int32_t position) {
    if (kind == YLabelImage::kBitmap)
        SetBitmap(static_cast<const YBitmap*>(source));
    else if (kind == YLabelImage::kMessageIcon)
        SetMessageIcon(index);
    else
        SetIcon(index);
    image.alignment = imageAlignment;
    image.position = position;
}

void YLabelContent::SetMessageIcon(int32_t kind) {
    image.kind = YLabelImage::kMessageIcon;
    image.index = kind;
    contentFlags |= kImage;
}

void YLabelContent::SetImageCallback(std::function<const YImage*()> callback) {
    image.kind = YLabelImage::kCallback;
    image.callback = std::move(callback);
    contentFlags |= kImage;
}

void YLabelContent::SetOwnedImage(std::shared_ptr<YBitmap> bitmap) {
    // Moved into the member first: the raw pointer is then taken from the member, as the parameter
    // is empty after the move.
    image.owned = std::move(bitmap);
    SetBitmap(image.owned.get());
}

// The content owns the painter, and copies of the content clone it. A null painter still makes the
// content owner-drawn: it then paints nothing and measures as its vertical borders only.
void YLabelContent::SetPainter(std::unique_ptr<YLabelPainter> newPainter) {
    ownedPainter = std::move(newPainter);
    painter = ownedPainter.get();
    contentFlags |= kOwnerDrawn | kOwnsPainter;
}

void YLabelContent::SetSharedPainter(YLabelPainter* shared) {
    ownedPainter.reset();
    painter = shared;
    // With kOwnsPainter cleared, copies share the pointer instead of cloning. The caller keeps the
    // painter alive for all of them.
    contentFlags = uint16_t((contentFlags | kOwnerDrawn) & ~kOwnsPainter);
}

std::unique_ptr<YRichTextInterface> YLabelContent::MakeRichText(const YString& markup, bool singleLine) {
    // Read once into a local, so that the pointer tested is the one called even if another thread
    // swaps the factory in between.
    const RichTextFactory factory = richTextFactory.load(std::memory_order_acquire);
    if (factory == nullptr) ThrowYException(YString::Static("No rich text is available."));
    return factory(markup, singleLine);
}

void YLabelContent::SetRichText(const YString& markup) {
    // Parsed first: markup that fails leaves the content as it was.
    std::unique_ptr<YRichTextInterface> document =
        MakeRichText(markup, (formatFlags & YTextAlign::kSingleLine) != 0);
    // This resets formatFlags, so the single-line flag has to be read before it, as done above.
    SetRichTextDocument(std::move(document));
}

// Replaces the whole content: text, image, painter, font index and border flags are reset. The
// rich-text flag is raised after Reset, which would clear it.
void YLabelContent::SetRichTextDocument(std::unique_ptr<YRichTextInterface> document) {
    Reset();
    contentFlags |= kRichText;
    richText = std::move(document);
}

void YLabelContent::SetBorders(int16_t x, int16_t y) {
    borderX = x;
    borderY = y;
    contentFlags |= kBorderX | kBorderY;
}

// The flag decides, not the value: a border set to 0 stays 0 and doesn't fall back to the drawer's
// metric.
int32_t YLabelContent::GetBorderX(YDrawer& drawer) const {
    return contentFlags & kBorderX ? borderX : drawer.GetMetric(2);
}
int32_t YLabelContent::GetBorderY(YDrawer& drawer) const {
    return contentFlags & kBorderY ? borderY : drawer.GetMetric(3);
}

// The provider runs on each call, and one Paint may ask up to three times: for the height, for the
// width and for the text to draw. It should be cheap and give the same answer within a paint.
YString YLabelContent::GetText() const {
    return textProvider ? textProvider() : text;
}

const YImage* YLabelContent::GetImage(YDrawer& drawer) const {
    return image.Resolve(drawer);
}

YPoint YLabelContent::DisplaySize(YDrawer& drawer, const YImage* shown) const {
    if (!shown) return YPoint{};
    if (!(shown->GetFlags() & YImage::kScalable)) return YPoint{shown->GetWidth(), shown->GetHeight()};
    const int32_t s = std::max<int32_t>(shown->GetScaleDivisor(), 1);
    // Scaled before dividing, which loses less to rounding: 25 pixels on a drawer that doubles,
    // with divisor 2, give 50 / 2 = 25, where dividing first would give 24. The divisor is at
    // least 1 here, so there is no division by zero.
    return YPoint{drawer.ScaleX(shown->GetWidth()) / s, drawer.ScaleY(shown->GetHeight()) / s};
}

// Natural size, without a given width or height. A paint callback can't tell its size and counts
// as zero.
void YLabelContent::Measure(YDrawer& drawer, int32_t& w, int32_t& h) {
    w = h = 0;
    const int32_t bx = GetBorderX(drawer), by = GetBorderY(drawer);
    if (IsOwnerDrawn()) {
        if (!paintCallback && painter) painter->Measure(drawer, w, h);
    } else if (YRichTextInterface* document = RichText()) {
        h = document->GetNaturalHeight(drawer, fontIndex);
        w = document->GetWidthForHeight(drawer, fontIndex, h);
    } else if (HasText()) {
        YFont* font = drawer.GetFont(fontIndex);
        int32_t tw = 0, th = 0;
        const YString shown = Shown(*this);
        if (Usable(font)) {
            // An empty text still takes one line's height, so the label doesn't shrink when its
            // text is cleared.
            if (shown.IsEmpty())
                th = font->GetFace()->GetLineHeight();
            else
                font->MeasureText(shown, tw, th);
        }
        if (HasImage()) {
            const YPoint size = DisplaySize(drawer, GetImage(drawer));
            const int32_t gap = image.Gap(drawer);
            // For an image of 16 x 16, a text of 40 x 12 and a gap of 4, stacking gives 40 x 32
            // and side by side gives 60 x 16.
            if (image.StandsBelowOrAbove()) {
                w = std::max(size.x, tw);
                h = size.y + th + gap;
            } else {
                w = size.x + tw + gap;
                h = std::max(size.y, th);
            }
        } else {
            w = tw;
            h = th;
        }
    } else if (HasImage()) {
        const YPoint size = DisplaySize(drawer, GetImage(drawer));
        w = size.x;
        h = size.y;
    }
    // A content without width stays at width 0, while the vertical borders are added in every
    // case.
    if (w > 0) w += 2 * bx;
    h += 2 * by;
}

int32_t YLabelContent::GetHeightForWidth(YDrawer& drawer, int32_t width, int32_t* widest) {
    const int32_t bx = GetBorderX(drawer), by = GetBorderY(drawer), available = width - 2 * bx;
    int32_t wide = 0, height = 0;
    if (IsOwnerDrawn()) {
        // Zero, without borders, tells Paint that there is no size to align by; the callback then
        // gets the whole rectangle less the borders.
        if (paintCallback || !painter) return 0;
        height = painter->GetHeightForWidth(drawer, available, &wide);
    } else if (YRichTextInterface* document = RichText()) {
        height = document->GetHeightForWidth(drawer, fontIndex, available, &wide);
    } else {
        YPoint size;
        if (HasImage()) {
            size = DisplaySize(drawer, GetImage(drawer));
            wide = size.x;
            height = size.y;
        }
        YFont* font = drawer.GetFont(fontIndex);
        const YString shown = Shown(*this);
        if (HasText() && !shown.IsEmpty() && Usable(font)) {
            YPlainTextSource source(shown, font);
            int32_t textWidest = 0;
            const int32_t gap = HasImage() ? image.Gap(drawer) : 0;
            // Text beside the image wraps in what the image leaves: a width of 100 with borders of
            // 2 leaves 96, and an image of 16 with a gap of 4 leaves 76 for the text. Stacked text
            // gets the full 96, and the heights add up instead.
            if (HasImage() && !image.StandsBelowOrAbove()) {
                height = std::max(
                    source.GetHeightForWidth(available - size.x - gap, &textWidest, formatFlags), size.y);
                wide = size.x + gap + textWidest;
            } else if (HasImage()) {
                height = source.GetHeightForWidth(available, &textWidest, formatFlags) + gap + size.y;
                wide = std::max(size.x, textWidest);
            } else {
                height = source.GetHeightForWidth(available, &textWidest, formatFlags);
                wide = textWidest;
            }
        }
    }
    if (widest) *widest = wide + 2 * bx;
    return height + 2 * by;
}

// The counterpart of GetHeightForWidth: text stacked with an image gets only the height left by
// the image and the gap, while text beside one gets the full height.
int32_t YLabelContent::GetWidthForHeight(YDrawer& drawer, int32_t height) {
    const int32_t bx = GetBorderX(drawer), by = GetBorderY(drawer), available = height - 2 * by;
    if (IsOwnerDrawn())
        return paintCallback || !painter ? 0 : painter->GetWidthForHeight(drawer, available) + 2 * bx;
    if (YRichTextInterface* document = RichText())
        return document->GetWidthForHeight(drawer, fontIndex, available) + 2 * bx;
    const YPoint size = HasImage() ? DisplaySize(drawer, GetImage(drawer)) : YPoint{};
    YFont* font = drawer.GetFont(fontIndex);
    const YString shown = Shown(*this);
    if (!HasText() || shown.IsEmpty() || !Usable(font)) return size.x + 2 * bx;
    YPlainTextSource source(shown, font);
    const int32_t gap = HasImage() ? image.Gap(drawer) : 0;
    int32_t width;
    if (HasImage() && image.StandsBelowOrAbove())
        width = std::max(size.x, source.GetWidthForHeight(available - size.y - gap, formatFlags));
    else if (HasImage())
        width = gap + size.x + source.GetWidthForHeight(available, formatFlags);
    else
        width = source.GetWidthForHeight(available, formatFlags);
    return width + 2 * bx;
}

int32_t YLabelContent::GetMinimalWidth(YDrawer& drawer) {
    if (IsOwnerDrawn() && (paintCallback || !painter)) return 0;
    const int32_t bx = GetBorderX(drawer);
    if (IsOwnerDrawn()) return painter->GetMinimalWidth(drawer) + 2 * bx;
    if (YRichTextInterface* document = RichText())
        return document->GetMinimalWidth(drawer, fontIndex) + 2 * bx;
    const YPoint size = HasImage() ? DisplaySize(drawer, GetImage(drawer)) : YPoint{};
    int32_t w = size.x;
    YFont* font = drawer.GetFont(fontIndex);
    const YString shown = Shown(*this);
    if (HasText() && !shown.IsEmpty() && Usable(font)) {
        YPlainTextSource source(shown, font);
        const int32_t t = source.GetMinimalWidth(formatFlags);
        // Stacked parts need the wider of the two; side by side, the widths and the spacing add
        // up.
        if (HasImage() && image.StandsBelowOrAbove())
            w = std::max(size.x, t);
        else
            w = size.x + t + (HasImage() ? std::max(drawer.GetMetric(0), image.space) : 0);
    }
    return w + 2 * bx;
}

int32_t YLabelContent::GetMinimalHeight(YDrawer& drawer) {
    if (IsOwnerDrawn() && (paintCallback || !painter)) return 0;
    const int32_t by = GetBorderY(drawer);
    if (IsOwnerDrawn()) return painter->GetMinimalHeight(drawer) + 2 * by;
    if (YRichTextInterface* document = RichText())
        return document->GetNaturalHeight(drawer, fontIndex) + 2 * by;
    const YPoint size = HasImage() ? DisplaySize(drawer, GetImage(drawer)) : YPoint{};
    int32_t h = size.y;
    YFont* font = drawer.GetFont(fontIndex);
    const YString shown = Shown(*this);
    if (HasText() && !shown.IsEmpty() && Usable(font)) {
        YPlainTextSource source(shown, font);
        // Laid out in a practically endless rectangle, so that no line wraps for lack of room and
        // the height is the text's smallest.
        const int32_t t = YTextLayout(YRect{0, 0, kUnbounded, kUnbounded}, &source, 0).GetTotalHeight();
        if (HasImage() && image.StandsBelowOrAbove())
            h = size.y + t + std::max(drawer.GetMetric(1), image.space);
        else
            h = std::max(size.y, t);
    }
    return h + 2 * by;
}

// An image alone can't wrap, and plain text wraps unless it is single-line. An owner-drawn content
// without a callback leaves the answer to its painter, or gives false when it has none.
bool YLabelContent::CanWrap(int32_t argument) {
    if (IsOwnerDrawn() && !paintCallback) return painter && painter->CanWrap(argument);
    if (const YRichTextInterface* document = RichText()) return document->CanWrap();
    if (HasText()) return (formatFlags & YTextAlign::kSingleLine) == 0;
    return false;
}

void YLabelContent::Paint(YDrawer& drawer, YRect r, const uint8_t* alignmentOverride, uint8_t alpha) {
    const int32_t bx = GetBorderX(drawer), by = GetBorderY(drawer);
    uint32_t textColour = colourIndex == -1 ? colour : drawer.GetColor(colourIndex);
    // The colour's alpha is multiplied by opacity and then by alpha. Adding 1 to one factor makes
    // 255 neutral: an alpha of 255 with opacity 128 gives 256 * 128 >> 8 = 128, and a further
    // alpha of 128 gives 129 * 128 >> 8 = 64.
    const uint32_t scaled = ((((textColour >> 24) + 1) * opacity) >> 8);
    textColour = (textColour & 0x00FFFFFFu) | (((scaled + 1) * alpha) >> 8) << 24;
    YFont* font = drawer.GetFont(fontIndex);
    const uint8_t al = alignmentOverride ? *alignmentOverride : alignment;
    YRect b = r;
    // 5 is left and top: the box starts at the rectangle's corner anyway, so both measurements are
    // saved.
    if (al != 5) {
        int32_t h = GetHeightForWidth(drawer, int32_t(r.Width()), nullptr);
        int32_t w = GetWidthForHeight(drawer, h);
        if (h >= 1 && w >= 1) {
            // Cut to the rectangle, so that an oversized content isn't moved out past its left or
            // top edge.
            h = int32_t(std::min<int64_t>(h, r.Height()));
            w = int32_t(std::min<int64_t>(w, r.Width()));
            // Edges are inclusive. With r from 0 to 99 and w = 40, right alignment gives 60 to 99
            // and centring gives 30 to 69. Left alignment keeps the full width, and wins if both
            // bits are set.
            if (!(al & 1)) {
                if (al & 2) {
                    b.x1 = r.x2 + 1 - w;
                } else {
                    b.x1 = r.x1 + int32_t((r.Width() - w) / 2);
                    b.x2 = b.x1 + w - 1;
                }
            }
            if (!(al & 4)) {
                if (al & 8) {
                    b.y1 = r.y2 - h + 1;
                } else {
                    b.y1 = r.y1 + int32_t((r.Height() - h) / 2);
                    b.y2 = b.y1 + h - 1;
                }
            }
        }
    }
    // Done after the alignment, because the measured h and w include the borders.
    b = YRect{b.x1 + bx, b.y1 + by, b.x2 - bx, b.y2 - by};
    // Clipped to the whole rectangle, not to the box, so a painter may reach into the borders but
    // not beyond r.
    YClipRectGuard guard(&drawer, r, true);
    if (guard.IsEmpty()) return;
    // Images fade by their own opacity and alpha; the content's opacity acts on the text colour
    // and on the alpha given to painters.
    const uint8_t imageAlpha = uint8_t(((alpha + 1) * image.opacity) >> 8);
    if (IsOwnerDrawn()) {
        if (paintCallback)
            paintCallback(drawer, b, uint8_t(textColour >> 24));
        else if (painter)
            painter->Paint(drawer, b, uint8_t(textColour >> 24));
        return;
    }
    if (YRichTextInterface* document = RichText()) {
        // An indexed colour is left to the document, which takes the
        // drawer's default text colour for it.
        document->Paint(drawer, b, fontIndex, colourIndex == -1 ? textColour : 0u);
        return;
    }
    const YString shown = Shown(*this);
    if (HasText() && HasImage()) {
        // Resolved once for both the size and the drawing, since a callback may return another
        // image on its next call.
        const YImage* shownImage = GetImage(drawer);
        const YPoint size = DisplaySize(drawer, shownImage);
        const int32_t gap = image.Gap(drawer);
        YRect textRect, imageRect;
        // The image takes its strip at one edge and the text gets the rest. With b.x from 0 to 99,
        // an image of 16 on the right and a gap of 4, the text spans 0 to 79 and the image 84 to
        // 99.
        switch (image.position) {
        case YLabelImage::kRight:
            textRect = YRect{b.x1, b.y1, b.x2 - gap - size.x, b.y2};
            imageRect = YRect{b.x2 - size.x + 1, b.y1, b.x2, b.y2};
            break;
        case YLabelImage::kLeft:
            textRect = YRect{b.x1 + gap + size.x, b.y1, b.x2, b.y2};
            imageRect = YRect{b.x1, b.y1, b.x1 + size.x - 1, b.y2};
            break;
        case YLabelImage::kBelow:
            textRect = YRect{b.x1, b.y1, b.x2, b.y2 - gap - size.y};
            imageRect = YRect{b.x1, b.y2 - size.y + 1, b.x2, b.y2};
            break;
        case YLabelImage::kAbove:
            textRect = YRect{b.x1, b.y1 + gap + size.y, b.x2, b.y2};
            imageRect = YRect{b.x1, b.y1, b.x2, b.y1 + size.y - 1};
            break;
        // With an unknown position neither the text nor the image is drawn.
        default:
            return;
        }
        if (Usable(font))
            drawer.AlignedTextOut(*font, textRect, shown, formatFlags, textColour, YMixingMode::AlphaBlend);
        PaintImage(drawer, imageRect, shownImage, image.alignment, imageAlpha, YMixingMode::AlphaBlend);
    } else if (HasText()) {
        if (Usable(font))
            drawer.AlignedTextOut(*font, b, shown, formatFlags, textColour, YMixingMode::AlphaBlend);
    } else if (HasImage()) {
        PaintImage(drawer, b, GetImage(drawer), image.alignment, imageAlpha, YMixingMode::AlphaBlend);
    }
}

void YLabelContent::PaintImage(YDrawer& drawer, const YRect& r, const YImage* shown, uint8_t flags,
                               uint8_t alpha, YMixingMode mode) {
    // An icon or callback without an image shows nothing.
    if (!shown) return;
    const YPoint size = DisplaySize(drawer, shown);
    const YRect whole{0, 0, shown->GetWidth() - 1, shown->GetHeight() - 1};
    // The casts below are unchecked: masks and icons must resolve to a YAlphaMask, the other kinds
    // to a YBitmap. A new image kind has to be put on the right side of this test.
    if (image.kind == YLabelImage::kMask || image.kind == YLabelImage::kIcon) {
        uint32_t maskColour = image.maskColourIndex == -1 ? colour : drawer.GetColor(image.maskColourIndex);
        maskColour = (maskColour & 0x00FFFFFFu) | ((alpha * ((maskColour >> 24) + 1)) >> 8) << 24;
        auto* mask = const_cast<YAlphaMask*>(static_cast<const YAlphaMask*>(shown));
        drawer.PaintMaskToFit(r, mask, whole, flags, maskColour, mode, size);
    } else {
        // Bitmaps have no colour of their own and fade with the alpha of the drawer's colour 1: an
        // alpha of 200 with 127 there gives 200 * 128 >> 8 = 100.
        const uint8_t bitmapOpacity = uint8_t((alpha * ((drawer.GetColor(1) >> 24) + 1)) >> 8);
        drawer.PaintBitmapToFit(r, static_cast<const YBitmap*>(shown), whole, flags, bitmapOpacity, mode,
                                size);
    }
}

void YLabelContent::ReadAttributes(const YXMLItem& item,
                                   const std::function<int32_t(const YString&)>& iconLookup) {
    const auto find = [&](const char* name) { return item.FindAttribute(YHashedString(name)); };
    // Has to come first: SetRichText resets the content, and would wipe the font, border flags and
    // image spacing read below. Markup also rules out the text, icon and bitmap attributes.
    if (auto* a = find("stml")) {
        SetRichText(a->GetValue().GetString());
    } else {
        if (auto* a = find("text")) SetText(a->GetValue().GetString());
        if (auto* a = find("icon")) {
            const YString name = a->GetValue().GetString();
            // An empty name, a missing lookup or a negative result selects icon 0.
            SetIcon(name.IsEmpty() || !iconLookup ? 0 : std::max(iconLookup(name), 0));
        } else if (auto* b = find("bitmap")) {
            SetMessageIcon(std::max(messageIconTable.Find(b->GetValue().GetString()), 0));
        }
    }
    // An unknown name falls back to the first table entry, "normal"; alignment likewise falls back
    // to "center,center".
    if (auto* a = find("font")) fontIndex = std::max(fontTable.Find(a->GetValue().GetString()), 0);
    if (auto* a = find("alignment"))
        alignment = uint8_t(std::max(alignmentTable.Find(a->GetValue().GetString()), 0));
    if (auto* a = find("borderx")) {
        borderX = int16_t(a->GetValue().GetWord());
        contentFlags |= kBorderX;
    }
    if (auto* a = find("bordery")) {
        borderY = int16_t(a->GetValue().GetWord());
        contentFlags |= kBorderY;
    }
    if (auto* a = find("spacebetweentextandbitmap")) image.space = a->GetValue().GetInt();
}
