#include "gui/skin/YSkinImageButton.h"

#include <algorithm>
#include <cmath>

#include "core/YHashedString.h"
#include "graphics/YDrawer.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YAutomatable.h"
#include "parameters/YValue.h"

namespace YSkinImageButtonDetail {

int32_t ButtonNearest(double x) {
    return int32_t(std::lround(x));
}

const YVariant* ButtonAttribute(const YXMLItem& element, const char* name) {
    const YXMLAttribute* a = element.FindAttribute(YHashedString(name));
    return a ? &a->GetValue() : nullptr;
}

} // namespace YSkinImageButtonDetail

using namespace YSkinImageButtonDetail;

YSkinImageButton::YSkinImageButton(YControl* parent, const YString& controlId, YValueBase* initial,
                                   bool ownValue)
    : YDragValueControl(parent, controlId, initial, ownValue) {
    controlType = 1;
}

void YSkinImageButton::ReadSkin(YXMLItem& element, YImageRegistry* images, const YString& folder) {
    textFormat.ReadSkin(element);
    YImageAdjustments adjustments;
    adjustments.Read(element);
    if (const YVariant* v = ButtonAttribute(element, "image"))
        LoadImageVariants(image, v->GetString(), images, adjustments, folder);
    if (const YVariant* v = ButtonAttribute(element, "imagedisabled"))
        LoadImageVariants(imageDisabled, v->GetString(), images, adjustments, folder);
    corner = ReadPairAttribute(element, "corner", corner);
    hlCorner = ReadPairAttribute(element, "hlcorner", corner);
    hlOffset = ReadPairAttribute(element, "hloffset", hlOffset);
    hlBorder = ReadPairAttribute(element, "hlborder", hlBorder);
    const YVariant* r = ButtonAttribute(element, "resize");
    resize = r ? r->GetDouble() : 1.0;
    const YVariant* a = ButtonAttribute(element, "bitmapalpha");
    bitmapAlpha = uint8_t(a ? a->GetInt() : 255);
    const YVariant* hl = ButtonAttribute(element, "hl");
    if (hl && hl->GetInt() != 0) {
        if (ButtonAttribute(element, "hlcolor")) {
            hlColor = ReadColorAttribute(element, "hlcolor", 0);
        } else {
            const YVariant* h = ButtonAttribute(element, "hlalpha");
            const uint32_t factor = h ? uint32_t(h->GetInt()) : 52;
            hlColor = (textFormat.color & 0xFFFFFFu) |
                      (uint32_t(uint8_t((((textFormat.color >> 24) + 1) * factor) >> 8)) << 24);
        }
        const YVariant* round = ButtonAttribute(element, "hlround");
        hlRound = round ? round->GetInt() : 0;
    } else {
        hlColor &= 0xFFFFFFu;
    }
    if (ButtonAttribute(element, "size")) {
        const YSkinPair pair = ReadPairAttribute(element, "size", {});
        size = {pair.x, pair.y};
    } else if (image.Count()) {
        const YBitmap& largest = image[image.Count() - 1]->GetBitmap();
        size = {largest.GetWidth(), largest.GetHeight()};
    } else {
        size = {0, 0};
    }
}

void YSkinImageButton::Paint(YDrawer& drawer) {
    const YString text = parameter ? parameter->GetText() : value ? value->GetDisplayText() : YString();
    if (text.IsEmpty()) return;
    const int32_t W = size.x, H = size.y;
    const double sx = imageScaleX, sy = imageScaleY;
    double k = resize * sx;
    const bool enabled = IsEffectivelyEnabled();
    if (image.Count()) {
        YImageVariantList* list = &image;
        uint32_t alpha = 255;
        if (!enabled) {
            if (imageDisabled.Count())
                list = &imageDisabled;
            else
                alpha = textFormat.disabledAlpha;
        }
        const YBitmap& largest = image[image.Count() - 1]->GetBitmap();
        const int32_t lw = std::max(1, largest.GetWidth()), lh = std::max(1, largest.GetHeight());
        YBitmap& chosen = corner.x != 0 ? SelectImageVariant(*list, ButtonNearest(lw * k), false)
                                        : SelectImageVariant(*list, W, true);
        const int32_t sw = std::max(1, chosen.GetWidth()), sh = std::max(1, chosen.GetHeight());
        const double f = std::max(1.0, double(lw) / sw);
        const YPoint borders{corner.x * sw / lw, corner.y * sh / lh};
        const uint8_t paintAlpha = uint8_t(((bitmapAlpha + 1u) * alpha) >> 8);
        const double used =
            drawer.PaintBitmapBorderScaled({0, 0, W - 1, H - 1}, &chosen, {0, 0, sw - 1, sh - 1}, borders, 0,
                                           0, 0, paintAlpha, YMixingMode::AlphaBlend, k * f);
        k = used / f;
    }
    textFormat.PrepareFont(sx, sy);
    if (value && (hlColor >> 24)) {
        const int32_t cx = ButtonNearest(hlCorner.x * k), cy = ButtonNearest(hlCorner.y * k);
        const int32_t ox = ButtonNearest(hlOffset.x * sx), oy = ButtonNearest(hlOffset.y * sy);
        const int32_t bx = ButtonNearest(hlBorder.x * sx), by = ButtonNearest(hlBorder.y * sy);
        const YRect track{ox + bx + cx, oy + by + cy, W - 1 + ox - bx - cx, H - 1 + oy - by - cy};
        const auto at = [&](double p) {
            return std::clamp(track.x1 + ButtonNearest(p * (track.x2 - track.x1)), track.x1,
                              std::max(track.x1, track.x2));
        };
        const double v = std::clamp(value->GetSteppedNormalized(), 0.0, 1.0);
        const int32_t pa = at(value->GetOriginNormalized()), pb = at(v);
        const YRect bar{std::min(pa, pb), track.y1, std::max(pa, pb), track.y2};
        uint32_t colour = hlColor;
        if (!enabled)
            colour = (colour & 0xFFFFFFu) | ((((colour >> 24) + 1) * textFormat.disabledAlpha) >> 8 << 24);
        if (hlRound == 0) {
            drawer.FillRectangle(bar, colour, YMixingMode::AlphaBlend);
        } else {
            const YRect saved = drawer.GetClipRect();
            const YRect inside{std::max(bar.x1, saved.x1), std::max(bar.y1, saved.y1),
                               std::min(bar.x2, saved.x2), std::min(bar.y2, saved.y2)};
            if (!inside.IsEmpty()) {
                drawer.SetClipRect(inside);
                drawer.FillRoundRectangle(track, ButtonNearest(k * hlRound), colour, YMixingMode::AlphaBlend);
                drawer.SetClipRect(saved);
            }
        }
    }
    textFormat.PaintText(drawer, *this, textFormat.FormatText(text), sx, sy);
}
