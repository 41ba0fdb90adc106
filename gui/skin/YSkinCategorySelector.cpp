/*
 * Lets the user pick one of a value's items on a skinned control. ReadSkin turns an XML element
 * into unscaled lengths, colours and flags; Paint and GetZone multiply the lengths by imageScaleX
 * and imageScaleY, but take size as it stands. OnEvent sorts clicks, wheel turns and keys into
 * steps or a menu, and a step changes the value before it repaints and runs ExecuteOnChange.
 * SelectRound and Step use value unchecked, so they rely on the null test at the top of OnEvent.
 */
#include "gui/skin/YSkinCategorySelector.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/YHashedString.h"
#include "graphics/YDrawer.h"
#include "gui/controls/YControlConstants.h"
#include "gui/core/YExecuteOnChange.h"
#include "gui/core/YInputEvent.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"

namespace YSkinCategorySelectorDetail {

// Rounds to the nearest integer; in the default rounding mode halves go to the even neighbour, so
// 2.5 gives 2 and 3.5 gives 4.
int32_t SelectorRint(double x) {
    return int32_t(std::lrint(x));
}

// Null means the attribute is absent, which callers can tell from a present 0. The pointer leads
// into the element and must not outlive it.
const YVariant* SelectorAttribute(const YXMLItem& element, const char* name) {
    const YXMLAttribute* a = element.FindAttribute(YHashedString(name));
    return a ? &a->GetValue() : nullptr;
}

int32_t SelectorInt(const YXMLItem& element, const char* name, int32_t fallback) {
    const YVariant* v = SelectorAttribute(element, name);
    return v ? v->GetInt() : fallback;
}

// Multiplies two alphas of 0..255 without a division. The added 1 makes a = 255 neutral: (255, 30)
// gives 256 * 30 >> 8 = 30, while (128, 30) gives 15.
uint32_t SelectorCombine(uint32_t a, uint32_t b) {
    return ((a + 1) * b) >> 8;
}

constexpr uint8_t kSelectorModifiers = kModifierCtrl | kModifierAlt | kModifierShift;

} // namespace YSkinCategorySelectorDetail

using namespace YSkinCategorySelectorDetail;

YSkinCategorySelector::YSkinCategorySelector(YControl* parent, const YString& controlId, YValueBase* initial,
                                             bool ownValue)
    : YValueControl(parent, controlId, initial, ownValue) {
    // Its own background image stands for the style's frame.
    controlType = 1;
}

void YSkinCategorySelector::ReadSkin(YXMLItem& element, YImageRegistry* images, const YString& folder) {
    textFormat.ReadSkin(element);
    YImageAdjustments adjustments;
    adjustments.Read(element);
    if (const YVariant* v = SelectorAttribute(element, "image"))
        LoadImageVariants(image, v->GetString(), images, adjustments, folder);
    if (const YVariant* v = SelectorAttribute(element, "imagedisabled"))
        LoadImageVariants(imageDisabled, v->GetString(), images, adjustments, folder);
    // The last variant sets the control's size, and the "size" attribute is then not read at all.
    if (image.Count()) {
        const YBitmap& natural = image[image.Count() - 1]->GetBitmap();
        size = {natural.GetWidth(), natural.GetHeight()};
    } else {
        // The result is dropped: the call only demands the attribute, which the next line reads as
        // a pair.
        element.GetRequiredAttribute(YHashedString("size"));
        const YSkinPair pair = ReadPairAttribute(element, "size", {});
        size = {pair.x, pair.y};
    }
    // Without its attribute the background colour keeps its present value, whereas the arrow sizes
    // and flags below fall back to 0.
    if (SelectorAttribute(element, "colorbg")) colorBg = ReadColorAttribute(element, "colorbg", 0);
    corner = ReadPairAttribute(element, "corner", corner);
    contentCorner = ReadPairAttribute(element, "contentcorner", contentCorner);
    arrowWidth = SelectorInt(element, "arrowwidth", 0);
    arrowHeight = SelectorInt(element, "arrowheight", 0);
    disabledAlpha = uint8_t(YSkinTextFormat::ReadDisabledAlpha(element));
    bitmapAlpha = uint8_t(SelectorInt(element, "bitmapalpha", 255));
    showArrows = SelectorInt(element, "showarrows", 0) != 0;
    clickSwitch = SelectorInt(element, "clickswitch", 0) != 0;
    hideCategory = SelectorInt(element, "hidecategory", 0) != 0;
    if (showArrows) {
        arrowColor = ReadColorAttribute(element, "arrowcolor", 0);
        arrowFillColor = ReadColorAttribute(element, "arrowfillcolor", 0);
        arrowX = SelectorInt(element, "arrowx", 0);
        arrowW = SelectorInt(element, "arroww", 0);
        arrowH = SelectorInt(element, "arrowh", 0);
    }
    const YVariant* r = SelectorAttribute(element, "resize");
    resize = r ? r->GetDouble() : 1.0;
}

void YSkinCategorySelector::Paint(YDrawer& drawer) {
    const int32_t W = size.x, H = size.y;
    if (W <= 0 || H <= 0 || !IsVisibleInTree()) return;
    const double sx = imageScaleX, sy = imageScaleY;
    const bool enabled = IsEffectivelyEnabled();
    // Fades the background and the arrows; the image and the text work out their own fading below.
    const uint32_t A = enabled ? 255u : disabledAlpha;
    if (colorBg >> 24)
        drawer.FillRectangle({0, 0, W - 1, H - 1},
                             (colorBg & 0xFFFFFFu) | (SelectorCombine(colorBg >> 24, A) << 24),
                             YMixingMode::AlphaBlend);
    if (image.Count()) {
        const double D = resize * sx;
        YImageVariantList* list = &image;
        uint32_t alpha = 255;
        // A disabled image is drawn at full strength because it already shows the state; only the
        // normal image standing in for it is faded.
        if (!enabled) {
            if (imageDisabled.Count())
                list = &imageDisabled;
            else
                alpha = disabledAlpha;
        }
        // Corners are given in pixels of the last normal variant, even when a disabled image is
        // drawn. The lower bound of 1 keeps the divisions below valid.
        const YBitmap& natural = image[image.Count() - 1]->GetBitmap();
        const int32_t nw = std::max(1, natural.GetWidth()), nh = std::max(1, natural.GetHeight());
        YBitmap& chosen = corner.x != 0
                              ? SelectImageVariant(*list, SelectorRint(natural.GetWidth() * D), false)
                              : SelectImageVariant(*list, W, true);
        const int32_t vw = std::max(1, chosen.GetWidth()), vh = std::max(1, chosen.GetHeight());
        // The corner is converted to the chosen variant's pixels and the scale corrected by the
        // inverse ratio. With corner 10, nw 200, vw 100 and D 0.5, the source corner is 5 and the
        // scale 0.5 * 200 / 100 = 1, so 5 pixels again equal 10 * D.
        drawer.PaintBitmapBorderScaled(
            {0, 0, W - 1, H - 1}, &chosen, {0, 0, vw - 1, vh - 1}, {corner.x * vw / nw, corner.y * vh / nh},
            0, 0, 0, uint8_t(SelectorCombine(bitmapAlpha, alpha)), YMixingMode::AlphaBlend, D * nw / vw);
    }
    YString text = value ? value->GetDisplayText() : YString();
    // Without text painting ends here, so the arrows are not drawn either.
    if (text.IsEmpty()) return;
    if (hideCategory) {
        const YString separator(" # ");
        // Cuts everything through the separator: "Bass # Deep" has it at 4, so Mid(7, 4) leaves
        // "Deep". A text without it stays whole.
        const int32_t at = text.FindNoCase(separator, 0);
        if (at >= 0) text = text.Mid(at + separator.Length(), text.Length() - at - separator.Length());
    }
    text = textFormat.FormatText(text);
    textFormat.PrepareFont(sx, sy);
    uint32_t colour = textFormat.color;
    if (!enabled) colour = (colour & 0xFFFFFFu) | (SelectorCombine(colour >> 24, disabledAlpha) << 24);
    if ((colour >> 24) && textFormat.font.HasFace()) {
        const int32_t cx = SelectorRint(contentCorner.x * sx * resize);
        const int32_t fx = SelectorRint(textFormat.textShift.x * sx),
                      fy = SelectorRint(textFormat.textShift.y * sy);
        // The content corner narrows the area from both sides, while the shift moves it as a
        // whole: W 100, cx 5 and fx 2 give 7..96.
        YRect area{fx + cx, fy, W - 1 - cx + fx, H - 1 + fy};
        drawer.AlignedTextOut(textFormat.font, area, text, textFormat.layout, colour,
                              YMixingMode::AlphaBlend);
    }
    if (!showArrows) return;
    const int32_t ax = SelectorRint(arrowX * sx), aw = SelectorRint(arrowW * sx),
                  ah = SelectorRint(arrowH * sy);
    const int32_t cy = (H - 1) / 2;
    // Each triangle starts with its tip, which points outwards; the second mirrors the first. With
    // W 100, ax 4 and aw 6 the tips lie at 4 and 95, the bases at 10 and 89.
    const YPoint arrows[2][3] = {{{ax, cy}, {ax + aw, cy - ah}, {ax + aw, cy + ah}},
                                 {{W - 1 - ax, cy}, {W - 1 - ax - aw, cy - ah}, {W - 1 - ax - aw, cy + ah}}};
    const uint32_t fillAlpha = SelectorCombine(arrowFillColor >> 24, A),
                   lineAlpha = SelectorCombine(arrowColor >> 24, A);
    for (const auto& p : arrows) {
        // The fill comes first so that the outline stays visible on top of it.
        if (fillAlpha)
            drawer.FillTriangle(p[0], p[1], p[2], (arrowFillColor & 0xFFFFFFu) | (fillAlpha << 24),
                                YMixingMode::AlphaBlend);
        if (lineAlpha) {
            const YLinePen pen{(arrowColor & 0xFFFFFFu) | (lineAlpha << 24), 1, YMixingMode::AlphaBlend};
            drawer.Line(p[0], p[1], pen);
            drawer.Line(p[1], p[2], pen);
            drawer.Line(p[2], p[0], pen);
        }
    }
}

void YSkinCategorySelector::SelectRound(int32_t direction) {
    const int32_t n = value->GetStepCount();
    const int32_t e = n < 2 ? direction : SelectorRint((n - 1) * value->GetNormalized()) + direction;
    // At least 1, so that a value without steps causes no division by zero. The double remainder
    // below wraps negative indices too: with 5 items, going back from 0 gives -1 % 5 = -1, then 4.
    const int32_t m = std::max(n, 1);
    value->SelectStep(((e % m) + m) % m);
    InvalidateControl();
    ExecuteOnChange(*this);
}

// ExecuteOnChange runs even if Increment reports no change, unlike in stepKey.
void YSkinCategorySelector::Step(int32_t direction) {
    if (value->Increment(direction, 0)) InvalidateControl();
    ExecuteOnChange(*this);
}

// A positive arrowHeight takes precedence and puts the zones at bottom and top. The distance then
// counts from the bottom, so the lower zone steps back and the upper one forward: at height 30 and
// zone 10, y = 25 gives 5, y = 5 gives 25.
void YSkinCategorySelector::GetZone(YPoint at, int32_t& zone, int32_t& distance, int32_t& extent) const {
    if (arrowHeight > 0) {
        zone = SelectorRint(arrowHeight * imageScaleY);
        distance = size.y - at.y;
        extent = size.y;
    } else {
        zone = SelectorRint(arrowWidth * imageScaleX);
        distance = at.x;
        extent = size.x;
    }
}

int32_t YSkinCategorySelector::OnEvent(YInputEvent& event) {
    if (!value) return YControl::OnEvent(event);
    const YPoint at{event.X - totalPosition.x, event.Y - totalPosition.y};
    // Returns 1 even when the value is at its end, so the arrow key still counts as handled.
    const auto stepKey = [&](int32_t direction) {
        if (value->Increment(direction, 0)) {
            InvalidateControl();
            ExecuteOnChange(*this);
        }
        return 1;
    };
    switch (event.Type) {
    case kLeftDown:
    case kLeftDoubleClick: {
        if (event.Modifiers & kSelectorModifiers) return YControl::OnEvent(event);
        if (clickSwitch) {
            SelectRound(1);
            return 1;
        }
        int32_t zone = 0, d = 0, extent = 0;
        GetZone(at, zone, d, extent);
        // With a zone of 0 neither test holds inside the control, and every such click opens the
        // menu.
        if (d < zone)
            Step(-1);
        else if (d > extent - zone)
            Step(1);
        else
            OpenParameterMenu(&event);
        return 1;
    }
    case kRightDown:
        if (clickSwitch)
            SelectRound(-1);
        else
            HandleValueClick(&event);
        return 1;
    case kRightUp:
        return 1;
    case kMouseWheel: {
        if (event.Modifiers & kSelectorModifiers) return YControl::OnEvent(event);
        const int32_t delta = event.WheelDelta;
        // Larger turns count in units of 120, so 240 makes two steps; a smaller nonzero delta
        // still makes one step in its direction, and 0 makes none.
        const int32_t k = std::abs(delta) > 119 ? delta / 120 : (delta > 0) - (delta < 0);
        if (value->StepBy(k)) {
            InvalidateControl();
            ExecuteOnChange(*this);
        }
        return 1;
    }
    case kKeyDown:
        if (event.KeyCode == YControlConstants::kKeyEnter && IsListValue(value)) {
            OpenParameterMenu(&event);
            return 1;
        }
        if (event.KeyCode == YControlConstants::kKeyUpArrow) return stepKey(1);
        if (event.KeyCode == YControlConstants::kKeyDownArrow) return stepKey(-1);
        return YControl::OnEvent(event);
    case kKeyUp:
        // Claims the release of the same keys whose press was handled above; Enter again counts
        // only for list values.
        if (event.KeyCode == YControlConstants::kKeyUpArrow ||
            event.KeyCode == YControlConstants::kKeyDownArrow)
            return 1;
        if (event.KeyCode == YControlConstants::kKeyEnter && IsListValue(value)) return 1;
        return YControl::OnEvent(event);
    default:
        return YControl::OnEvent(event);
    }
}

// Expects a point relative to the control, since GetZone compares it with size; OnEvent subtracts
// totalPosition for the same reason.
int32_t YSkinCategorySelector::GetMouseCursor(YPoint at, const YBitmap*&) {
    int32_t zone = 0, d = 0, extent = 0;
    GetZone(at, zone, d, extent);
    return zone > 0 && (d < zone || d > extent - zone) ? YControlConstants::kCursorLink
                                                       : YControlConstants::kCursorArrow;
}
