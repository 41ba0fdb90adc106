/*
 * Reads a slider's images, colours and geometry from a skin element, and paints them in layers at
 * the place the value gives. ReadSkin settles the size and the orientation, on which GetHandleRect
 * and Paint rest. Paint goes from back to front: background fill, background image, bar fill,
 * highlight, shadow, handle. The background image comes before the bar is computed, because the
 * scale it was painted at also scales the bar's inset. GetHandleRect places the handle by the
 * stepped value, and Paint draws both shadow and handle there.
 */
#include "gui/skin/YSkinSlider.h"

#include <algorithm>
#include <cmath>

#include "core/YException.h"
#include "core/YHashedString.h"
#include "graphics/YDrawer.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"

namespace YSkinSliderDetail {

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int32_t SliderRint(double x) {
    return int32_t(std::lrint(x));
}

const YVariant* SliderAttribute(const YXMLItem& element, const char* name) {
    const YXMLAttribute* a = element.FindAttribute(YHashedString(name));
    return a ? &a->GetValue() : nullptr;
}

int32_t SliderIntOr(const YXMLItem& element, const char* name, int32_t fallback) {
    const YVariant* v = SliderAttribute(element, name);
    return v ? v->GetInt() : fallback;
}

// The last variant serves as the reference for sizes given in image pixels. The result is null for
// an empty list and points into the list's bitmap otherwise.
const YBitmap* SliderLast(YImageVariantList& list) {
    return list.Count() ? &list[list.Count() - 1]->GetBitmap() : nullptr;
}

// Multiplies two alphas of 0 to 255. A 255 on either side leaves the other unchanged, a 0 gives 0,
// and 128 with 128 gives (129 * 128) >> 8 = 64.
uint32_t SliderCombine(uint32_t a, uint32_t b) {
    return ((a + 1) * b) >> 8;
}

uint32_t SliderWithAlpha(uint32_t colour, uint32_t alpha) {
    return (colour & 0xFFFFFFu) | (alpha << 24);
}

} // namespace YSkinSliderDetail

using namespace YSkinSliderDetail;

YSkinSlider::YSkinSlider(YControl* parent, const YString& controlId, YValueBase* initial, bool ownValue)
    : YDragValueControl(parent, controlId, initial, ownValue) {
    controlType = 1;
    Set(YControlFlag::RepaintOnPress);
    dragFlags |= kHalfSpeed;
}

void YSkinSlider::ReadSkin(YXMLItem& element, YImageRegistry* images, const YString& folder) {
    // With a "colorize" or "colorizebg" child the handle and the background
    // take their adjustments from those children (a missing one: the
    // defaults); otherwise both from the element.
    YImageAdjustments handleSet, backgroundSet;
    const YXMLItem* colorize = element.FindSubItem(YString::Static("colorize"));
    const YXMLItem* colorizeBg = element.FindSubItem(YString::Static("colorizebg"));
    if (colorize || colorizeBg) {
        if (colorize) handleSet.Read(*colorize);
        if (colorizeBg) backgroundSet.Read(*colorizeBg);
    } else {
        handleSet.Read(element);
        backgroundSet = handleSet;
    }
    // Paint skips a fill whose top byte is 0, so both fills start out as not painted until the
    // colour attributes are read further down.
    color &= 0xFFFFFFu;
    colorBg &= 0xFFFFFFu;
    const bool sized = SliderAttribute(element, "size") != nullptr;
    if (sized) {
        const YSkinPair pair = ReadPairAttribute(element, "size", {});
        size = {pair.x, pair.y};
    }
    // Without the attribute the longer side decides, and a square counts as vertical: 20 by 100 is
    // vertical, 100 by 20 is not. A slider without a size is vertical too, which the size branch
    // below relies on.
    if (const YVariant* v = SliderAttribute(element, "vertical"))
        vertical = v->GetInt() != 0;
    else
        vertical = sized ? size.y >= size.x : true;
    // An absent attribute leaves its list as it was.
    const auto load = [&](YImageVariantList& list, const char* name, const YImageAdjustments& adjustments) {
        if (const YVariant* v = SliderAttribute(element, name))
            LoadImageVariants(list, v->GetString(), images, adjustments, folder);
    };
    load(image, "image", handleSet);
    load(imageDisabled, "imagedisabled", handleSet);
    load(imageShadow, "imageshadow", handleSet);
    load(imageShadowDisabled, "imageshadowdisabled", handleSet);
    load(imageBg, "imagebg", backgroundSet);
    load(imageBgDisabled, "imagebgdisabled", backgroundSet);
    load(imageHighlight, "imagehighlight", backgroundSet);
    load(imageHighlightDisabled, "imagehighlightdisabled", backgroundSet);
    // This geometry is read just for sliders with a background or highlight image; the others keep
    // the values they have.
    if (imageBg.Count() || imageHighlight.Count()) {
        bgSmaller = ReadPairAttribute(element, "bgsmaller", {});
        bgShift = ReadPairAttribute(element, "bgshift", {});
        border = SliderIntOr(element, "border", 0);
        bgCorner = ReadPairAttribute(element, "bgcorner", {});
        start = SliderIntOr(element, "start", 0);
        if (imageHighlight.Count()) highlightAlpha = uint8_t(SliderIntOr(element, "highlightalpha", 255));
    }
    subPixel = SliderIntOr(element, "subpixel", 1) != 0;
    shadowAlpha = uint8_t(SliderIntOr(element, "shadowalpha", 128));
    disabledAlpha = uint8_t(YSkinTextFormat::ReadDisabledAlpha(element));
    bitmapAlpha = uint8_t(SliderIntOr(element, "bitmapalpha", 255));
    bitmapAlphaBg = uint8_t(SliderIntOr(element, "bitmapalphabg", 255));
    color = ReadColorAttribute(element, "color", color);
    colorBg = ReadColorAttribute(element, "colorbg", colorBg);
    const YBitmap* handle = SliderLast(image);
    if (sized) {
        // The presence of "pos0" alone switches to the path, and this is looked at only when a
        // size is given. The centre uses whole halves, so a handle 25 wide is centred at 12.
        if (SliderAttribute(element, "pos0")) {
            pathMode = true;
            const auto point = [&](const char* name) {
                const YSkinPair p = ReadPairAttribute(element, name, {});
                return YPointF{double(p.x), double(p.y)};
            };
            pos0 = point("pos0");
            pos1 = point("pos1");
            pos2 = point("pos2");
            handleCenter =
                handle ? YPointF{double(handle->GetWidth() / 2), double(handle->GetHeight() / 2)} : YPointF{};
        }
    } else {
        // The background image gives the size if there is one. Otherwise the handle gives the side
        // across the track, and "height" or "width" the side along it. A missing "width" leaves 0,
        // with which Paint draws nothing.
        if (!handle) ThrowYException(YString::Static("Slider requires size if there are no images."));
        if (const YBitmap* bg = SliderLast(imageBg)) {
            size = {bg->GetWidth(), bg->GetHeight()};
        } else if (vertical) {
            size = {handle->GetWidth(), element.GetRequiredAttribute(YHashedString("height")).GetInt()};
        } else {
            const YVariant* width = SliderAttribute(element, "width");
            size = {width ? ParseSkinPair(width->GetString()).x : 0, handle->GetHeight()};
        }
    }
    // Just an explicit 0 selects horizontal dragging. The direction of the track has no say in
    // this.
    const YVariant* dragging = SliderAttribute(element, "verticaldragging");
    if (dragging && dragging->GetInt() == 0)
        dragFlags |= kHorizontalDrag;
    else
        dragFlags &= uint8_t(~kHorizontalDrag);
}

YRectF YSkinSlider::GetHandleRect() {
    const double v = value ? std::clamp(value->GetSteppedNormalized(), 0.0, 1.0) : 0.0;
    const YBitmap* handle = SliderLast(image);
    const int32_t w = handle ? handle->GetWidth() : 0, h = handle ? handle->GetHeight() : 0;
    const double W = size.x, H = size.y;
    if (pathMode) {
        // Each half of the value range covers one segment: 0.25 gives t = 0.5, midway from pos0 to
        // pos1, 0.5 gives pos1 itself, and 0.75 lies midway from pos1 to pos2.
        const double t = 2 * v;
        const YPointF p =
            t <= 1 ? YPointF{(1 - t) * pos0.x + t * pos1.x, (1 - t) * pos0.y + t * pos1.y}
                   : YPointF{(2 - t) * pos1.x + (t - 1) * pos2.x, (2 - t) * pos1.y + (t - 1) * pos2.y};
        const double left = (p.x - handleCenter.x) * imageScaleX, top = (p.y - handleCenter.y) * imageScaleY;
        return {left, top, left + SliderRint(w * imageScaleX), top + SliderRint(h * imageScaleY)};
    }
    if (vertical) {
        const int32_t b = SliderRint(border * imageScaleY);
        // The handle fills the width of the control and d is its height at the same proportions.
        // For a control of 20 by 100, a handle of 20 by 30 and no border, d is 30: the value 0
        // gives rows 70 to 99 and the value 1 gives rows 0 to 29.
        const int32_t d = w > 0 ? int32_t(int64_t(size.x) * h / w) : 0;
        const double bottom = (H - 1) - (v * (H - d - 2 * b) + b);
        return {0, bottom - d + 1, W - 1, bottom};
    }
    const int32_t b = SliderRint(border * imageScaleX);
    // The same with the axes swapped, but counted from the left, so that the value 0 lies at the
    // left border. The 64-bit product keeps large sizes from overflowing before the division.
    const int32_t d = h > 0 ? int32_t(int64_t(size.y) * w / h) : 0;
    const double left = b + v * (W - d - 2 * b);
    return {left, 0, left + d - 1, H - 1};
}

void YSkinSlider::Paint(YDrawer& drawer) {
    const int32_t W = size.x, H = size.y;
    if (W <= 0 || H <= 0 || !IsVisibleInTree()) return;
    const bool enabled = IsEffectivelyEnabled();
    const uint32_t A = enabled ? 255 : disabledAlpha;
    const double v = value ? std::clamp(value->GetSteppedNormalized(), 0.0, 1.0) : 0.5;
    const double o = value ? value->GetOriginNormalized() : 0.0;
    // The bar spans the value and its origin in either order: an origin of 0.5 with a value of 0.2
    // gives 0.2 to 0.5.
    const double lo = std::min(v, o), hi = std::max(v, o);
    const double sx = imageScaleX, sy = imageScaleY;
    if (colorBg >> 24)
        drawer.FillRectangle({0, 0, W - 1, H - 1}, SliderWithAlpha(colorBg, SliderCombine(colorBg >> 24, A)),
                             YMixingMode::AlphaBlend);
    const int32_t smallX = SliderRint(bgSmaller.x * sx), smallY = SliderRint(bgSmaller.y * sy);
    const int32_t shiftX = SliderRint(bgShift.x * sx), shiftY = SliderRint(bgShift.y * sy);
    // bgSmaller takes its amount off both sides and bgShift then moves the whole: a width of 100
    // with 10 and 3 gives columns 13 to 92.
    const YRect R{smallX + shiftX, smallY + shiftY, W - 1 - smallX + shiftX, H - 1 - smallY + shiftY};
    // The image of a slot for the state, its alpha, and the scale its
    // nine-slice painting used.
    const auto paintNineSlice = [&](YImageVariantList& normal, YImageVariantList& disabled,
                                    uint32_t extraAlpha) {
        YImageVariantList* list = &normal;
        uint32_t alpha = 255;
        if (!enabled) {
            if (disabled.Count())
                list = &disabled;
            else
                alpha = disabledAlpha;
        }
        // bgCorner is given in pixels of this last normal variant, whichever variant is painted.
        const YBitmap& last = normal[normal.Count() - 1]->GetBitmap();
        YBitmap& variant = bgCorner.x != 0
                               ? SelectImageVariant(*list, SliderRint(last.GetWidth() * sx), false)
                               : SelectImageVariant(*list, W, true);
        const int32_t lw = std::max(1, last.GetWidth()), lh = std::max(1, last.GetHeight());
        // S turns pixels of the chosen variant into those of the last one. With widths of 200 and
        // 100 it is 2: a corner of 20 becomes 10, the scale is doubled to make up for it, and the
        // result is divided by 2 again.
        const double S = double(lw) / std::max(1, variant.GetWidth());
        const YPoint corners{bgCorner.x * variant.GetWidth() / lw, bgCorner.y * variant.GetHeight() / lh};
        const uint8_t paintAlpha = uint8_t(SliderCombine(bitmapAlphaBg, SliderCombine(alpha, extraAlpha)));
        const double used = drawer.PaintBitmapBorderScaled(
            R, &variant, {0, 0, variant.GetWidth() - 1, variant.GetHeight() - 1}, corners, 0, 0, 0,
            paintAlpha, YMixingMode::AlphaBlend, sx * S);
        return used / S;
    };
    // Without a background image the inset of the bar stays unscaled.
    double G = 1;
    if (imageBg.Count()) G = paintNineSlice(imageBg, imageBgDisabled, 255);
    const int32_t startPx = SliderRint(start * G);
    YRect bar;
    // A vertical bar is measured upwards from the bottom, so hi gives its upper edge. With rows 0
    // to 99 and an inset of 10, L is 79; the range 0 to 0.5 then covers rows 49 to 89.
    if (vertical) {
        const int32_t L = R.y2 - R.y1 - 2 * startPx;
        bar = {R.x1, R.y2 - startPx - SliderRint(hi * L), R.x2, R.y2 - startPx - SliderRint(lo * L)};
    } else {
        const int32_t L = R.x2 - R.x1 - 2 * startPx;
        bar = {R.x1 + startPx + SliderRint(lo * L), R.y1, R.x1 + startPx + SliderRint(hi * L), R.y2};
    }
    if (color >> 24)
        drawer.FillRectangle(bar, SliderWithAlpha(color, SliderCombine(color >> 24, A)),
                             YMixingMode::AlphaBlend);
    if (imageHighlight.Count() && std::abs(o - v) >= 0.001) {
        // The highlight is painted over the full background area and cut to the bar, so its
        // picture stays in place while the bar grows. The clip is narrowed within the one already
        // set, and put back so that shadow and handle are not cut.
        const YRect saved = drawer.GetClipRect();
        const YRect inside{std::max(bar.x1, saved.x1), std::max(bar.y1, saved.y1), std::min(bar.x2, saved.x2),
                           std::min(bar.y2, saved.y2)};
        if (!inside.IsEmpty()) {
            drawer.SetClipRect(inside);
            paintNineSlice(imageHighlight, imageHighlightDisabled, highlightAlpha);
            drawer.SetClipRect(saved);
        }
    }
    // A slider without a handle image ends here, so a shadow image alone is not painted.
    if (!image.Count()) return;
    const YRectF rect = GetHandleRect();
    const int32_t n = SliderRint(rect.x2 - rect.x1);
    const auto stretch = [&](YImageVariantList& normal, YImageVariantList& disabled, uint32_t extraAlpha) {
        YImageVariantList* list = &normal;
        uint32_t alpha = 255;
        if (!enabled) {
            if (disabled.Count())
                list = &disabled;
            else
                alpha = disabledAlpha;
        }
        YBitmap& variant = SelectImageVariant(*list, n, true);
        const YRect source{0, 0, variant.GetWidth() - 1, variant.GetHeight() - 1};
        const uint8_t paintAlpha = uint8_t(SliderCombine(bitmapAlpha, SliderCombine(alpha, extraAlpha)));
        // The fractional rectangle lets the handle move by parts of a pixel; otherwise its edges
        // snap to whole pixels.
        if (subPixel)
            drawer.StretchBlt(rect, &variant, source, paintAlpha, YMixingMode::AlphaBlend);
        else
            drawer.StretchBlt(
                YRect{SliderRint(rect.x1), SliderRint(rect.y1), SliderRint(rect.x2), SliderRint(rect.y2)},
                &variant, source, paintAlpha, YMixingMode::AlphaBlend);
    };
    // The shadow goes first so that the handle covers it. Both use the same rectangle, so an
    // offset of the shadow has to be part of its image.
    if (imageShadow.Count()) stretch(imageShadow, imageShadowDisabled, shadowAlpha);
    stretch(image, imageDisabled, 255);
}

// The follower is repainted along with this slider. Followers must not form a ring, or these calls
// would not end.
void YSkinSlider::InvalidateControl() {
    YDragValueControl::InvalidateControl();
    if (follower) follower->InvalidateControl();
}
