/*
 * Reads and paints the background and caption band of container controls.
 * YStyleWindowElement::Read loads the background first, because the oversampling of its first
 * image decides how the three captions scale their metrics. Paint picks the caption by the
 * control's caption type, paints background and band in the order the caption asks for, and leaves
 * the title to PaintCaptionText. If the control has a caption panel, the title follows that
 * panel's text area instead of the band's borders.
 */
#include "gui/style/YStyleWindowElement.h"

#include <algorithm>

#include "core/YException.h"
#include "core/YKeywordTable.h"
#include "graphics/YDrawer.h"
#include "graphics/YFont.h"
#include "graphics/YLabelContent.h"
#include "gui/core/YControl.h"
#include "gui/style/YCaptionButtons.h"
#include "gui/style/YStyle.h"
#include "gui/style/YStyleAttributes.h"
#include "io/xml/YXMLItem.h"

using YStyleAttributes::ReadInt;

namespace {

// A missing name and an unknown one both give font 0: Find's negative answer is raised to 0. The
// table is built once, on the first call.
int32_t CaptionFontOf(const YXMLItem& item) {
    static YKeywordTable<YControl::kFontCount> fonts(YControl::kFontNames);
    const YString name = item.GetAttributeText(YHashedString("captionfont"), {});
    if (name.IsEmpty()) return 0;
    return std::max(0, fonts.Find(name));
}

// The caption text: the band less its content borders, moved by the text
// offset; black or white by the inversion, else the text colour, at the
// state's alpha factors.
void PaintCaptionText(YControl& control, YDrawer& drawer, YStyle& style, const YStyleCaptionElement& c,
                      YRect r, uint8_t flags) {
    if (control.caption.IsEmpty() && !control.HasCaptionLabel()) return;
    // The offset moves top and bottom alike, so the height stays: a band of 24 with borders 2 and
    // 3 and offset 1 gives rows 3 to 21, still 19 of them.
    YRect text{r.x1 + c.contentleftborder, r.y1 + c.contenttopborder + c.captiontextoffset,
               r.x2 - c.contentrightborder,
               r.y1 + c.captionimageheight - 1 - c.contentbottomborder + c.captiontextoffset};
    // With its caption panel, the text keeps to the panel's text area, and
    // the band's inversion is the panel's (the control's body keeps its own).
    YControl* inverted = &control;
    // The cast relies on the tag: whatever is stored under kTag must be a YCaptionButtons. The
    // panel is tested too, since ReleaseControlData sets it to null before it removes the record.
    if (const auto* record = static_cast<const YCaptionButtons*>(control.FindService(YCaptionButtons::kTag));
        record && record->panel) {
        inverted = record->panel;
        const YControl& area = *record->panel->textArea;
        // The text area is placed within the panel and the panel within the control, so the two
        // positions add up. The corner of r is not added, so r has to start at the control's
        // origin.
        const YPoint at{record->panel->position.x + area.position.x,
                        record->panel->position.y + area.position.y + c.captiontextoffset};
        text = {at.x, at.y, at.x + area.size.x - 1, at.y + area.size.y - 1};
    }
    if (text.IsEmpty()) return;
    YClipRectGuard clip(&drawer, text, true);
    if (clip.IsEmpty()) return;
    int32_t image = 0, alpha = 0;
    c.element.SelectState(flags, image, alpha);
    // Must come before the colour is chosen, as the colour calls below are asked about this same
    // control.
    c.element.states[size_t(image)].ApplyInversion(*inverted);
    YColor colour = c.captiontextcolorbw ? (style.IsContentInverted(*inverted, flags) ? YColor(0xFF000000u)
                                                                                      : YColor(0xFFFFFFFFu))
                                         : style.GetColor(0, inverted, flags);
    // The factors multiply, so a control both focused and highlighted gets both. An alpha of 200
    // with a factor of 0.5 for disabled gives 100. The clamp comes before the cast, because
    // converting a float outside the integer's range is undefined.
    float a = float(colour.GetAlpha());
    if (!(flags & YStyle::kEnabled)) a *= style.GetStateAlpha(0);
    if (flags & YStyle::kFocused) a *= style.GetStateAlpha(1);
    if (flags & YStyle::kHighlighted) a *= style.GetStateAlpha(2);
    if (flags & YStyle::kClicked) a *= style.GetStateAlpha(3);
    const uint32_t word = (colour.GetValue() & 0x00FFFFFFu) | uint32_t(std::clamp(a, 0.0f, 255.0f)) << 24;
    const int32_t savedFont = control.fontIndex;
    control.fontIndex = c.captionfont;
    // Puts the control's font back on each way out, the early return of the label branch and an
    // exception included.
    struct FontBack {
        YControl& control;
        int32_t font;
        ~FontBack() { control.fontIndex = font; }
    } fontBack{control, savedFont};
    if (control.HasCaptionLabel()) {
        // The label as the control shows it elsewhere (an image, rich text,
        // collapsed " # " markers), in the caption's font and colour.
        YLabelContent label(YLabelContent::Of(control.GetCaptionLabel()));
        label.fontIndex = c.captionfont;
        label.colourIndex = -1;
        label.colour = word;
        int32_t width = 0, height = 0;
        label.Measure(drawer, width, height);
        // A label taller than the band grows evenly both ways: rows 10 to 25 with a label 20 high
        // become rows 8 to 27. The clip set above still has the old rows, so the overflow is cut
        // at top and bottom.
        if (height > text.Height()) {
            const int32_t excess = int32_t(height - text.Height());
            text.y1 -= excess / 2;
            text.y2 = text.y1 + height - 1;
        }
        // Narrowing both sides by half the spare width centres the label: 100 pixels for a label
        // of 60 lose 20 on each side. A wider label keeps the full rectangle.
        if (c.centertext && text.Width() > width) {
            const int32_t half = int32_t((text.Width() - width) / 2);
            text.x1 += half;
            text.x2 -= half;
        }
        label.Paint(drawer, text, nullptr, 255);
        return;
    }
    YFont& font = style.GetFont(c.captionfont, nullptr);
    if (c.centertext) {
        const int64_t width = font.GetTextWidth(control.caption);
        if (width < text.Width()) {
            const int32_t half = int32_t((text.Width() - width) / 2);
            text.x1 += half;
            text.x2 -= half;
        }
    }
    drawer.AlignedTextOut(font, text, control.caption, 0x18, word, YMixingMode::AlphaBlend);
}

} // namespace

void YStyleCaptionElement::Read(YXMLItem& item, YStyle& style, int32_t factor) {
    element.Read(item, style,
                 factor >= 2 ? YStyleStateImage::kResampleAll : YStyleStateImage::kResampleOversampled);
    captiontextcolorbw = uint8_t(ReadInt(item, YHashedString("captiontextcolorbw"), 1) != 0);
    captionfont = CaptionFontOf(item);
    captionheight = ReadInt(item, YHashedString("captionheight"), 0);
    topborder = ReadInt(item, YHashedString("topborder"), 0);
    // Kept unscaled for the captionheight step further down, which needs the original difference
    // between the two heights. Without the attribute the image is as high as the caption.
    const int32_t imageHeight = ReadInt(item, YHashedString("captionimageheight"), captionheight);
    captionimageheight = imageHeight;
    contenttopborder = ReadInt(item, YHashedString("contenttopborder"), 0);
    contentbottomborder = ReadInt(item, YHashedString("contentbottomborder"), 0);
    contentleftborder = ReadInt(item, YHashedString("contentleftborder"), 0);
    contentrightborder = ReadInt(item, YHashedString("contentrightborder"), 0);
    if (factor >= 2) {
        // These metrics are written in the pixels of the oversampled picture, so scaling is
        // followed by the division: a height of 48 with factor 2 ends at 24 when ScaleY changes
        // nothing.
        captionheight = style.ScaleY(captionheight) / factor;
        topborder = style.ScaleY(topborder) / factor;
        captionimageheight = style.ScaleY(captionimageheight) / factor;
        contenttopborder = style.ScaleY(contenttopborder) / factor;
        contentbottomborder = style.ScaleY(contentbottomborder) / factor;
        contentleftborder = style.ScaleX(contentleftborder) / factor;
        contentrightborder = style.ScaleX(contentrightborder) / factor;
    } else {
        const YStyleStateImage& n = element.states[YStyleElement::kNormal];
        const int32_t bx = n.rectangleborderx, by = n.rectanglebordery, ox = n.rectangleofsx,
                      oy = n.rectangleofsy;
        // The part of the border taken by the painted rectangle keeps its size and only the rest
        // scales: with bx 2, ox 1 and a border of 13, the result is 3 + ScaleX(10). On the right
        // the offset counts the other way. A border smaller than that part is left as it is.
        if (ReadInt(item, YHashedString("resizeleftborder"), 1) != 0 && contentleftborder - (bx + ox) >= 0)
            contentleftborder = (bx + ox) + style.ScaleX(contentleftborder - (bx + ox));
        if (ReadInt(item, YHashedString("resizerightborder"), 1) != 0 && contentrightborder - (bx - ox) >= 0)
            contentrightborder = (bx - ox) + style.ScaleX(contentrightborder - (bx - ox));
        // Has to run before the top and bottom borders are scaled, as it takes their unscaled
        // values off the height. An image of 24 with borders of 2 and 2 becomes 4 + ScaleY(20).
        const int32_t inner = captionimageheight - contentbottomborder - contenttopborder;
        if (inner >= 0) captionimageheight = contentbottomborder + contenttopborder + style.ScaleY(inner);
        captionheight = captionimageheight + style.ScaleY(std::max(captionheight - imageHeight, 0));
        if (ReadInt(item, YHashedString("resizetopborder"), 0) != 0 && contenttopborder - (by + oy) >= 0)
            contenttopborder = (by + oy) + style.ScaleY(contenttopborder - (by + oy));
        if (ReadInt(item, YHashedString("resizebottomborder"), 0) != 0)
            contentbottomborder = style.ScaleY(contentbottomborder);
        topborder = style.ScaleY(topborder);
    }
    captiontextoffset = ReadInt(item, YHashedString("captiontextoffset"), 0);
    backgroundundercaption = uint8_t(ReadInt(item, YHashedString("backgroundundercaption"), 0) != 0);
    painthighcaption = uint8_t(ReadInt(item, YHashedString("painthighcaption"), 1) != 0);
    centertext = uint8_t(ReadInt(item, YHashedString("centertext"), 1) != 0);
}

void YStyleWindowElement::Clear() {
    background.Clear();
    for (YStyleCaptionElement& c : captions) c.element.Clear();
}

void YStyleWindowElement::Read(YXMLItem& item, YStyle& style) {
    background.Read(item.GetOrAddSubItem(YString("image")), style, YStyleStateImage::kResampleOversampled);
    const YStyleStateImage& normal = background.states[YStyleElement::kNormal];
    // A background without images counts as not oversampled.
    const int32_t factor = normal.images.GetCount() > 0 ? normal.images[0].oversampling : 1;
    // The order is that of the caption types 1, 2 and 3, which GetCaption turns into the indices 0
    // to 2.
    static const char* const kNames[3] = {"smallcaption", "normalcaption", "largecaption"};
    for (size_t i = 0; i < 3; ++i)
        captions[i].Read(item.GetOrAddSubItem(YString::Static(kNames[i])), style, factor);
}

const YStyleCaptionElement* YStyleWindowElement::GetCaption(int32_t captionType) const noexcept {
    return captionType >= 1 && captionType <= 3 ? &captions[size_t(captionType - 1)] : nullptr;
}

YStyleCaptionElement* YStyleWindowElement::GetCaption(int32_t captionType) noexcept {
    return captionType >= 1 && captionType <= 3 ? &captions[size_t(captionType - 1)] : nullptr;
}

void YStyleWindowElement::Paint(YControl& control, YDrawer& drawer, YStyle& style, YRect r, uint8_t flags) {
    YStyleCaptionElement* c = GetCaption(control.captionType);
    if (!c) {
        background.Paint(control, drawer, r, flags, true);
        return;
    }
    // The title needs the full rectangle, while r may lose the band's height below.
    const YRect whole = r;
    const int32_t bandBottom = r.y1 + c->captionimageheight - 1;
    if (c->backgroundundercaption) {
        c->element.Paint(control, drawer, YRect{r.x1, r.y1, r.x2, bandBottom}, flags, true);
        // A collapsed control shows its band alone, so the body is skipped.
        if (!control.IsCollapsed()) {
            r.y1 += c->captionimageheight;
            background.Paint(control, drawer, r, flags, true);
        }
    } else {
        background.Paint(control, drawer, r, flags, true);
        // The clip cuts the band at its last row. With painthighcaption the element is laid out
        // down to r.y1 + 256, so its picture is cut off there instead of being squeezed into the
        // band.
        YClipRectGuard clip(&drawer, YRect{r.x1, r.y1, r.x2, bandBottom}, true);
        if (!clip.IsEmpty())
            c->element.Paint(control, drawer,
                             YRect{r.x1, r.y1, r.x2, c->painthighcaption ? r.y1 + 256 : bandBottom}, flags,
                             true);
    }
    GuardBorder("PaintCaption", [&] { PaintCaptionText(control, drawer, style, *c, whole, flags); });
}
