#include "gui/skin/YSkinKnob.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YHashedString.h"
#include "graphics/YDrawer.h"
#include "gui/controls/YControlConstants.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YAutomatable.h"
#include "parameters/YValue.h"

namespace YSkinKnobDetail {

int32_t KnobNearest(double x) {
    return int32_t(std::lround(x));
}

const YVariant* KnobAttribute(const YXMLItem& element, const char* name) {
    const YXMLAttribute* a = element.FindAttribute(YHashedString(name));
    return a ? &a->GetValue() : nullptr;
}

int32_t KnobIntOr(const YXMLItem& element, const char* name, int32_t fallback) {
    const YVariant* v = KnobAttribute(element, name);
    return v ? v->GetInt() : fallback;
}

// Comma-separated pixel positions; an entry not starting with a number is 0.
void KnobAppendPositions(std::vector<int32_t>& to, const YString& text) {
    const std::string t = text.ToUtf8();
    size_t start = 0;
    while (true) {
        const size_t end = t.find(',', start);
        const std::string piece = t.substr(start, end == std::string::npos ? std::string::npos : end - start);
        to.push_back(ParseSkinPair(YString::FromUtf8(piece)).x);
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

// The largest variant's size: known from the header, before any pixel is
// decoded.
YBitmap* KnobLargest(YImageVariantList& list) {
    return list.Count() ? &list[list.Count() - 1]->bitmap : nullptr;
}

uint8_t KnobScale8(uint32_t value, uint32_t factor) {
    return uint8_t(((value + 1) * factor) >> 8);
}

// Restores the drawer's clip when painting ends.
struct YKnobClipGuard {
    YDrawer& drawer;
    YRect saved;
    bool active = false;
    ~YKnobClipGuard() {
        if (active) drawer.SetClipRect(saved);
    }
};

} // namespace YSkinKnobDetail

using namespace YSkinKnobDetail;

YSkinKnob::YSkinKnob(YControl* parent, const YString& controlId, YValueBase* initial, bool ownValue)
    : YDragValueControl(parent, controlId, initial, ownValue) {
    // The style paints no background behind it.
    controlType = 1;
    Set(YControlFlag::RepaintOnPress);
}

void YSkinKnob::ReadSkin(YXMLItem& element, YImageRegistry* images, const YString& folder) {
    YImageAdjustments adjustments;
    adjustments.Read(element);
    const auto load = [&](YImageVariantList& list, const char* name) {
        if (const YVariant* v = KnobAttribute(element, name))
            LoadImageVariants(list, v->GetString(), images, adjustments, folder);
    };
    load(image, "image");
    load(imageDisabled, "imagedisabled");
    if (KnobAttribute(element, "imagearc")) {
        load(imageArc, "imagearc");
        load(imageArcDisabled, "imagearcdisabled");
    }
    if (KnobAttribute(element, "imagerotated")) {
        load(imageRotated, "imagerotated");
        load(imageRotatedDisabled, "imagerotateddisabled");
    }
    if (KnobAttribute(element, "imagehighlight")) {
        load(imageHighlight, "imagehighlight");
        load(imageHighlightDisabled, "imagehighlightdisabled");
    }
    const YVariant* angle = KnobAttribute(element, "baseangle");
    baseAngle = (angle ? angle->GetDouble() : 40.0) * std::numbers::pi / 180.0;
    fillerInverted = KnobIntOr(element, "fillerinverted", 0) != 0;
    alwaysShowArc = KnobIntOr(element, "alwaysshowarc", 0) != 0;
    blend = KnobIntOr(element, "blend", 0) != 0;
    textFormat.disabledAlpha = uint8_t(YSkinTextFormat::ReadDisabledAlpha(element));
    bitmapAlpha = uint8_t(KnobIntOr(element, "bitmapalpha", 255));

    const YVariant* count = KnobAttribute(element, "count");
    if (count)
        frameCount = std::max(1, count->GetInt() < 2 ? 1 : count->GetInt());
    else
        frameCount = imageArc.Count() || imageRotated.Count() || imageHighlight.Count() ? 1 : 2;
    YBitmap* reference = nullptr;
    for (YImageVariantList* list : {&image, &imageRotated, &imageArc, &imageHighlight})
        if (list->Count()) {
            reference = KnobLargest(*list);
            break;
        }
    const int32_t W = reference ? reference->GetWidth() : 0, H = reference ? reference->GetHeight() : 0;
    if (reference) {
        size.x = W;
        if (count) {
            frameHeight = H / frameCount;
        } else if (const YVariant* height = KnobAttribute(element, "height")) {
            // A height of 0 or below would divide by zero.
            const int32_t fh = height->GetInt();
            if (fh <= 0) ThrowYException(YString::Static("The frame height must be above 0."));
            if (H % fh != 0) {
                YFormatter message(
                    YString::Static("Incorrect image size {1} not vertically divisible by ImageHeight {0}."));
                message.AddInt(fh);
                AddPointArgument(message, {W, H});
                ThrowYException(message.GetResult());
            }
            frameHeight = fh;
            frameCount = H / fh < 2 ? 1 : H / fh;
        } else if (squareFrames) {
            frameCount = std::max(1, W > 0 ? H / W : 1);
            framesFromSquare = true;
            frameHeight = std::max(1, H / frameCount);
        } else {
            // The strip holds frameCount frames (a normal above a pressed
            // one by default): without this a button's strip had no height.
            frameHeight = H / frameCount;
        }
    }
    if (const YVariant* sizeText = KnobAttribute(element, "size")) {
        const YSkinPair pair = ParseSkinPair(sizeText->GetString());
        size.x = pair.x;
        if (frameHeight < 1) frameHeight = pair.y;
    }
    if (frameHeight < 1) ThrowYException(YString::Static("Height not available."));

    if (const YVariant* v = KnobAttribute(element, "fillerx")) {
        KnobAppendPositions(fillerX, v->GetString());
        if (reference) frameHeight = H;
        frameCount = 1;
    }
    if (const YVariant* v = KnobAttribute(element, "fillery")) {
        KnobAppendPositions(fillerY, v->GetString());
        if (reference) frameHeight = H;
        frameCount = 1;
    } else if (const int32_t autoY = KnobIntOr(element, "autofillery", 0)) {
        if (reference) frameHeight = H;
        if (autoY == 2)
            fillerY.push_back(0);
        else
            for (int32_t n = frameCount; n >= 0; --n)
                fillerY.push_back(int32_t(int64_t(frameHeight) * n / frameCount));
        frameCount = 1;
    } else if (const int32_t autoX = KnobIntOr(element, "autofillerx", 0)) {
        const int32_t imageWidth = image.Count() ? KnobLargest(image)->GetWidth() : 0;
        if (reference) frameHeight = H;
        if (autoX == 2)
            fillerX.push_back(0);
        else
            for (int32_t i = 0; i <= frameCount; ++i)
                fillerX.push_back(int32_t(int64_t(imageWidth) * i / frameCount));
        frameCount = 1;
    }
    corner = ReadPairAttribute(element, "corner", corner);
    unitsInside = KnobIntOr(element, "unitsinside", 0) != 0;
    if (unitsInside) {
        unitsInsideWhenDragging = KnobIntOr(element, "unitsinsidewhendragging", 0) != 0;
        unitsInsideDepth = uint8_t(KnobIntOr(element, "unitsinsidedepthwhennotdragging", 255));
        unitsInsideColor = ReadColorAttribute(element, "unitsinsidecolor", 0xFFFFFFFF);
        unitsInsideBgColor = ReadColorAttribute(element, "unitsinsidebgcolor", 0);
        unitsInsideBorder = ReadPairAttribute(element, "unitsinsideborder", {});
        const uint8_t alpha = textFormat.disabledAlpha;
        textFormat.ReadSkin(element);
        textFormat.disabledAlpha = alpha;
    }
    const YVariant* vertical = KnobAttribute(element, "verticaldragging");
    if (vertical && vertical->GetInt() == 0)
        dragFlags |= kHorizontalDrag;
    else
        dragFlags &= uint8_t(~kHorizontalDrag);
    size.y = frameHeight;
}

double YSkinKnob::PaintedValue() {
    if (value && !usePressedState) return std::clamp(value->GetSteppedNormalized(), 0.0, 1.0);
    return (GetEffectiveEnabled() & 0x08) ? 1.0 : 0.0;
}

void YSkinKnob::Paint(YDrawer& drawer) {
    if (!image.Count() && !imageArc.Count() && !imageRotated.Count() && !imageHighlight.Count() &&
        !unitsInside) {
        // Nothing of its own: the value control's value bar.
        YDragValueControl::Paint(drawer);
        return;
    }
    const int32_t w = size.x, h = size.y;
    if (w <= 0 || h <= 0 || !IsVisibleInTree()) return;
    painted = GetShownState();
    const double v = PaintedValue();
    const double origin = value ? value->GetOriginNormalized() : 0.0;

    YRect clip{0, 0, w - 1, h - 1};
    const auto fillerPosition = [&](const std::vector<int32_t>& positions, int32_t extent, double scale) {
        const size_t n = positions.size();
        if (n == 1) return KnobNearest((extent - 1) * (1 - v));
        return KnobNearest(positions[size_t(KnobNearest(double(n - 1) * v))] * scale);
    };
    if (!fillerX.empty()) (fillerInverted ? clip.x1 : clip.x2) = fillerPosition(fillerX, w, imageScaleX);
    if (!fillerY.empty()) (fillerInverted ? clip.y2 : clip.y1) = fillerPosition(fillerY, h, imageScaleY);
    YKnobClipGuard guard{drawer, drawer.GetClipRect()};
    if (!fillerX.empty() || !fillerY.empty()) {
        if (clip.IsEmpty()) return;
        YRect inside{std::max(clip.x1, guard.saved.x1), std::max(clip.y1, guard.saved.y1),
                     std::min(clip.x2, guard.saved.x2), std::min(clip.y2, guard.saved.y2)};
        if (inside.IsEmpty()) return;
        guard.active = true;
        drawer.SetClipRect(inside);
    }
    PaintImages(drawer, v, origin);
    PaintValueText(drawer);
}

void YSkinKnob::PaintImages(YDrawer& drawer, double v, double origin) {
    const int32_t w = size.x, h = size.y;
    const bool enabled = IsEffectivelyEnabled();
    const YRect whole{0, 0, w - 1, h - 1};
    // A drawer with textures of its own holds the only copy of what it drew.
    const bool textures = drawer.DrawsFromTextures();
    // The slot to paint and its alpha: disabled images when there are some.
    const auto chooseEntry = [&](YImageVariantList& normal, YImageVariantList& disabled, bool halving,
                                 uint8_t& alpha) -> YImageEntry& {
        uint32_t a = 255;
        YImageVariantList* list = &normal;
        if (!enabled) {
            if (disabled.Count())
                list = &disabled;
            else
                a = textFormat.disabledAlpha;
        }
        alpha = uint8_t(((bitmapAlpha + 1u) * a) >> 8);
        return SelectImageVariantEntry(*list, w, halving);
    };
    const auto choose = [&](YImageVariantList& normal, YImageVariantList& disabled, bool halving,
                            uint8_t& alpha) -> YBitmap& {
        return chooseEntry(normal, disabled, halving, alpha).GetBitmap(textures);
    };
    const bool cornerless = corner.x == 0 && corner.y == 0;
    const YPoint borders{corner.x, corner.y};
    uint8_t alpha = 0;
    if (image.Count()) {
        YImageEntry& entry = chooseEntry(image, imageDisabled, cornerless, alpha);
        // A strip of stored frames decodes only the frames shown.
        YBitmap* strip = entry.frameHeight > 0 ? nullptr : &entry.GetBitmap(textures);
        const int32_t wv = entry.bitmap.GetWidth(), hv = entry.bitmap.GetHeight();
        if (framesFromSquare) frameCount = std::max(1, wv > 0 ? hv / wv : 1);
        const int32_t frames = std::max(1, frameCount);
        const int32_t fh = hv / frames;
        const double p = (frames - 1) * v;
        if (!strip && !entry.HasFrames(fh)) strip = &entry.GetBitmap(textures);
        const auto frame = [&](int32_t i, uint8_t opacity) {
            if (strip) {
                const YRect source{0, i * fh, wv - 1, i * fh + fh - 1};
                drawer.PaintBitmapBorderScaled(whole, strip, source, borders, 0, 0, 0, opacity,
                                               YMixingMode::AlphaBlend, imageScaleX);
                return;
            }
            drawer.PaintBitmapBorderScaled(whole, &entry.GetFrame(i, textures), {0, 0, wv - 1, fh - 1},
                                           borders, 0, 0, 0, opacity, YMixingMode::AlphaBlend, imageScaleX);
        };
        if (fh > 0) {
            if (!blend || frames < 2) {
                frame(std::clamp(KnobNearest(p), 0, frames - 1), alpha);
            } else {
                const int32_t i0 = std::min(int32_t(p), frames - 2);
                frame(i0, alpha);
                const uint32_t f = uint8_t(KnobNearest((p - i0) * 255));
                const uint32_t full = enabled || imageDisabled.Count() ? 255 : textFormat.disabledAlpha;
                frame(i0 + 1, uint8_t((((f * (full + 1)) >> 8) * (bitmapAlpha + 1u)) >> 8));
            }
        }
    }
    if (imageArc.Count()) {
        YBitmap& arc = choose(imageArc, imageArcDisabled, true, alpha);
        const double b = baseAngle, s = 2 * std::numbers::pi - 2 * b;
        double start = b + s * origin, end = b + s * v;
        if (alwaysShowArc) {
            const double lo = std::min(start, end), hi = std::max(start, end);
            start = lo - (std::numbers::pi / 2) / w;
            end = hi + (std::numbers::pi / 2) / w;
        }
        drawer.StretchBltArc(whole, &arc, {0, 0, arc.GetWidth() - 1, arc.GetHeight() - 1}, start, end, alpha,
                             YMixingMode::AlphaBlend);
    }
    if (imageRotated.Count()) {
        YBitmap& rotated = choose(imageRotated, imageRotatedDisabled, true, alpha);
        drawer.RotatedBlt(whole, &rotated, {0, 0, rotated.GetWidth() - 1, rotated.GetHeight() - 1},
                          float((2 * baseAngle - 2 * std::numbers::pi) * v), alpha, YMixingMode::AlphaBlend);
    }
    if (imageHighlight.Count() && std::abs(origin - v) >= 0.001) {
        YBitmap& bar = choose(imageHighlight, imageHighlightDisabled, cornerless, alpha);
        const int32_t wv = bar.GetWidth(), hv = bar.GetHeight();
        const double lo = std::min(origin, v), hi = std::max(origin, v);
        YRect source, target;
        if (wv > hv) {
            source = {KnobNearest(lo * (wv - 1)), 0, KnobNearest(hi * (wv - 1)), hv - 1};
            target = {KnobNearest(lo * (w - 1)), 0, KnobNearest(hi * (w - 1)), h - 1};
        } else {
            source = {0, (hv - 1) - KnobNearest(hi * (hv - 1)), wv - 1,
                      (hv - 1) - KnobNearest(lo * (hv - 1))};
            target = {0, (h - 1) - KnobNearest(hi * (h - 1)), w - 1, (h - 1) - KnobNearest(lo * (h - 1))};
        }
        drawer.PaintBitmapBorderScaled(target, &bar, source, borders, 0, 0, 0, alpha, YMixingMode::AlphaBlend,
                                       imageScaleX);
    }
}

void YSkinKnob::PaintValueText(YDrawer& drawer) {
    if (!unitsInside) return;
    const bool dragged = IsDragging() || (leader && leader->IsDragging());
    if (unitsInsideWhenDragging && !dragged) return;
    const YString text = textParameter ? textParameter->GetText()
                         : value       ? value->GetDisplayText()
                                       : YString();
    if (text.IsEmpty()) return;
    textFormat.PrepareFont(imageScaleX, imageScaleY);
    const uint32_t depth = dragged ? 255 : unitsInsideDepth;
    uint32_t textAlpha = KnobScale8(unitsInsideColor >> 24, depth),
             backAlpha = KnobScale8(unitsInsideBgColor >> 24, depth);
    if (!IsEffectivelyEnabled()) {
        textAlpha = KnobScale8(textAlpha, textFormat.disabledAlpha);
        backAlpha = KnobScale8(backAlpha, textFormat.disabledAlpha);
    }
    const double sx = imageScaleX, sy = imageScaleY;
    const YSkinPair t = textFormat.textShift, b = unitsInsideBorder;
    YRect r{KnobNearest(t.x * sx) + KnobNearest(b.x * sx), KnobNearest(t.y * sy) + KnobNearest(b.y * sy),
            size.x - 1 + KnobNearest(t.x * sx) - KnobNearest(b.x * sx),
            size.y - 1 + KnobNearest(t.y * sy) - KnobNearest(b.y * sy)};
    if (backAlpha)
        drawer.FillRectangle(r, (unitsInsideBgColor & 0xFFFFFFu) | (backAlpha << 24),
                             YMixingMode::AlphaBlend);
    if (textAlpha && textFormat.font.HasFace())
        drawer.AlignedTextOut(textFormat.font, r, textFormat.FormatText(text), textFormat.layout,
                              (unitsInsideColor & 0xFFFFFFu) | (textAlpha << 24), YMixingMode::AlphaBlend);
}

void YSkinKnob::InvalidateControl() {
    YDragValueControl::InvalidateControl();
    if (follower) follower->InvalidateControl();
}

YSkinKnob::ShownState YSkinKnob::GetShownState() {
    ShownState state;
    if (!image.Count() && !imageArc.Count() && !imageRotated.Count() && !imageHighlight.Count() &&
        !unitsInside)
        return state;
    const int32_t w = size.x, h = size.y;
    const double v = PaintedValue();
    const double origin = value ? value->GetOriginNormalized() : 0.0;
    int32_t* m = state.marks;
    // The filler's clip edge.
    if (!fillerX.empty())
        m[0] = fillerX.size() == 1 ? KnobNearest((w - 1) * (1 - v))
                                   : KnobNearest(double(fillerX.size() - 1) * v);
    if (!fillerY.empty())
        m[1] = fillerY.size() == 1 ? KnobNearest((h - 1) * (1 - v))
                                   : KnobNearest(double(fillerY.size() - 1) * v);
    // The strip's frame, and with blending the second frame's opacity.
    const double p = (std::max(1, frameCount) - 1) * v;
    if (image.Count()) {
        m[2] = KnobNearest(p);
        if (blend) m[3] = KnobNearest((p - std::floor(p)) * 255);
    }
    // Angles as arc lengths on the knob's rim.
    const double rim = std::max(w, h) / 2.0;
    if (imageArc.Count() || imageRotated.Count()) {
        m[4] = KnobNearest(v * 2 * std::numbers::pi * rim);
        m[5] = KnobNearest(origin * 2 * std::numbers::pi * rim);
    }
    if (imageHighlight.Count() && std::abs(origin - v) >= 0.001) {
        const double lo = std::min(origin, v), hi = std::max(origin, v);
        m[6] = KnobNearest(lo * (w - 1)) + 1;
        m[7] = KnobNearest(hi * (w - 1));
        m[8] = KnobNearest(lo * (h - 1));
        m[9] = KnobNearest(hi * (h - 1));
    }
    if (unitsInside)
        state.text = textParameter ? textParameter->GetText() : value ? value->GetDisplayText() : YString();
    state.valid = true;
    return state;
}

void YSkinKnob::InvalidateShownValue() {
    if (!(GetShownState() == painted)) {
        InvalidateControl();
        return;
    }
    if (follower) follower->InvalidateShownValue();
}

void YSkinKnob::EndDrag() {
    if (IsDragging() && GetRoot()) GetRoot()->InvalidateControl();
    YDragValueControl::EndDrag();
}

// --- Command button ---

YSkinKnobButton::YSkinKnobButton(YControl* parent, const YString& controlId)
    : YSkinKnob(parent, controlId, nullptr, false) {
    squareFrames = false;
}

void YSkinKnobButton::ReadSkin(YXMLItem& element, YImageRegistry* images, const YString& folder) {
    YSkinKnob::ReadSkin(element, images, folder);
    if (image.Count()) {
        const YVariant* height = KnobAttribute(element, "height");
        frameHeight = height ? height->GetInt() : KnobLargest(image)->GetHeight() / 2;
        size.y = frameHeight;
    }
}

int32_t YSkinKnobButton::OnEvent(YInputEvent& event) {
    if (event.Type == kLeftDown) return 1;
    if (event.Type == kLeftUp) {
        Click({event.X - totalPosition.x, event.Y - totalPosition.y});
        return 1;
    }
    return YControl::OnEvent(event);
}

int32_t YSkinKnobButton::GetMouseCursor(YPoint, const YBitmap*&) {
    return YControlConstants::kCursorLink;
}

void YSkinKnobButton::Click(YPoint at) {
    YClickRecord record;
    record.control = this;
    record.x = at.x;
    record.y = at.y;
    clickEvent.Post(record);
}
