/*
 * Paints a value as one of several frames or drawn cells, and turns mouse presses into steps
 * between them. ReadSkin lets the knob base read first, then adds cell colours, click modes and
 * item areas. For several frames OnEvent picks the new position by mode: item areas come first,
 * then stepping by click or arrows, then the place pressed. Select stores the chosen position,
 * invalidates the control and reports the change. HitTest turns away presses on pixels that are
 * too transparent, and PassOn offers those to siblings later in the child list.
 */
#include "gui/skin/YSkinSwitch.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "core/YHashedString.h"
#include "graphics/YDrawer.h"
#include "gui/controls/YControlConstants.h"
#include "gui/core/YExecuteOnChange.h"
#include "gui/core/YWindows.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"

namespace YSkinSwitchDetail {

int32_t SwitchRint(double x) {
    return int32_t(std::lrint(x));
}

const YVariant* SwitchAttribute(const YXMLItem& element, const char* name) {
    const YXMLAttribute* a = element.FindAttribute(YHashedString(name));
    return a ? &a->GetValue() : nullptr;
}

int32_t SwitchIntOr(const YXMLItem& element, const char* name, int32_t fallback) {
    const YVariant* v = SwitchAttribute(element, name);
    return v ? v->GetInt() : fallback;
}

// The bits outside the mask are ignored; within it, Ctrl must be the sole one set.
bool ExactlyCtrl(uint8_t modifiers) {
    return (modifiers & 0x70) == kModifierCtrl;
}

} // namespace YSkinSwitchDetail

using namespace YSkinSwitchDetail;

YSkinSwitch::YSkinSwitch(YControl* parent, const YString& controlId, YValueBase* initial, bool ownValue)
    : YSkinKnob(parent, controlId, initial, ownValue) {
    squareFrames = false;
}

void YSkinSwitch::ReadSkin(YXMLItem& element, YImageRegistry* images, const YString& folder) {
    // The base has to read first, because the frame height below comes from its image: a strip 400
    // high with 4 frames gives 100.
    YSkinKnob::ReadSkin(element, images, folder);
    if (const YVariant* height = SwitchAttribute(element, "height"))
        frameHeight = height->GetInt();
    else
        frameHeight =
            image.Count() ? image[image.Count() - 1]->bitmap.GetHeight() / std::max(frameCount, 1) : 0;
    // The height of one frame is the default, and an explicit "size" then replaces both sides.
    size.y = frameHeight;
    if (SwitchAttribute(element, "size")) {
        const YSkinPair pair = ReadPairAttribute(element, "size", {});
        size = {pair.x, pair.y};
    }
    if (SwitchIntOr(element, "rectenable", 0)) {
        rectEnable = true;
        rectColor0 = ReadColorAttribute(element, "rectcolor0", 0xFF000000);
        rectColor1 = ReadColorAttribute(element, "rectcolor1", 0xFF000000);
        rectFilled0 = uint8_t(SwitchIntOr(element, "rectfilled0", 255));
        rectFilled1 = uint8_t(SwitchIntOr(element, "rectfilled1", 255));
        rectRound = SwitchIntOr(element, "rectround", 0);
    }
    textFormat.ReadSkin(element);
    spacing = SwitchIntOr(element, "spacing", 0);
    blend = SwitchIntOr(element, "blend", 0) != 0;
    clickSwitch = SwitchIntOr(element, "clickswitch", 1) != 0;
    arrows = SwitchIntOr(element, "arrows", 0) != 0;
    vertical = SwitchIntOr(element, "vertical", 0) != 0;
    bitmapAlpha = uint8_t(SwitchIntOr(element, "bitmapalpha", 255));
    alpha0 = uint8_t(SwitchIntOr(element, "alpha0", 255));
    alpha1 = uint8_t(SwitchIntOr(element, "alpha1", 255));
    minClickAlpha = uint8_t(SwitchIntOr(element, "minclickalpha", 0));
    for (YXMLItem* child = element.GetFirstSubItem(); child; child = child->GetNext()) {
        std::string name = child->GetName().ToUtf8();
        std::transform(name.begin(), name.end(), name.begin(), [](char c) { return char(std::tolower(c)); });
        if (name != "item") continue;
        Item item;
        item.value = child->GetRequiredAttribute(YHashedString("value")).GetDouble();
        const YSkinPair pos = ParseSkinPair(child->GetRequiredAttribute(YHashedString("pos")).GetString());
        const YSkinPair extent =
            ParseSkinPair(child->GetRequiredAttribute(YHashedString("size")).GetString());
        // The edges are included, hence the - 1: a position of 10 with an extent of 20 covers 10
        // to 29. ItemAt compares accordingly.
        item.rect = {pos.x, pos.y, pos.x + extent.x - 1, pos.y + extent.y - 1};
        items.push_back(item);
    }
}

void YSkinSwitch::Paint(YDrawer& drawer) {
    if (!rectEnable) {
        YSkinKnob::Paint(drawer);
        return;
    }
    const int32_t n = frameCount;
    if (n <= 0) return;
    const double v = PaintedValue();
    const int32_t W = size.x, H = size.y;
    const int32_t sel = SwitchRint((n - 1) * v), s = SwitchRint(spacing * imageScaleX);
    // L has one spacing too many, so that the last cell, which also gives up its spacing, ends at
    // the edge. With a width of 100, a spacing of 4 and 4 cells, L is 104: the first cell covers 0
    // to 21 and the last 78 to 99.
    const int32_t L = (vertical ? H : W) + s, r = SwitchRint(rectRound * imageScaleX);
    for (int32_t i = 0; i < n; ++i) {
        YRect cell{0, 0, W - 1, H - 1};
        if (n > 1) {
            const int32_t a = int32_t(int64_t(i) * L / n), b = int32_t(int64_t(i + 1) * L / n);
            if (vertical)
                cell = {0, a, W - 1, b - 1 - s};
            else
                cell = {a, 0, b - 1 - s, H - 1};
        }
        // A single cell acts as an on/off light with its threshold at 0.5; of several cells, the
        // selected one is lit.
        const bool on = n == 1 ? v >= 0.5 : i == sel;
        const uint32_t c = on ? rectColor1 : rectColor0;
        const uint32_t f = on ? rectFilled1 : rectFilled0, m = on ? alpha1 : alpha0;
        const uint32_t alpha = (((c >> 24) + 1) * m) >> 8;
        // A fill strength of 0 draws just the outline and 255 just the fill; values between draw a
        // weaker fill with the outline over it.
        if (f != 0)
            drawer.FillRoundRectangle(cell, r, (c & 0xFFFFFFu) | ((((alpha + 1) * f) >> 8) << 24),
                                      YMixingMode::AlphaBlend);
        if (f != 255)
            drawer.RoundRectangle(cell, r, (c & 0xFFFFFFu) | (alpha << 24), YMixingMode::AlphaBlend);
    }
}

// Item areas are kept in unscaled skin coordinates, so the point is scaled back first: at a scale
// of 2, 50 becomes 25. Where areas overlap the earlier item wins; null means that none was hit.
const YSkinSwitch::Item* YSkinSwitch::ItemAt(YPoint at) const {
    const YPoint q{SwitchRint(at.x / imageScaleX), SwitchRint(at.y / imageScaleY)};
    for (const Item& item : items)
        if (q.x >= item.rect.x1 && q.x <= item.rect.x2 && q.y >= item.rect.y1 && q.y <= item.rect.y2)
            return &item;
    return nullptr;
}

// The value must not be null, which OnEvent checks beforehand. It is set before the handlers run,
// so that they see the new state. With fireOn, switchedOn runs for a position above 0.5, even if
// the value was there already.
void YSkinSwitch::Select(double normalized, bool fireOn) {
    value->SetNormalized(normalized);
    InvalidateControl();
    ExecuteOnChange(*this);
    if (fireOn && normalized > 0.5) {
        YControlRecord record;
        record.control = this;
        switchedOn.ExecuteImmediately(record);
    }
}

// Offers the event to the first later sibling that is visible, enabled and under the point, and
// returns its answer; if there is none, the base class gets it. The point is moved into the
// parent's coordinates for the comparison, while the event is passed unchanged.
int32_t YSkinSwitch::PassOn(YInputEvent& event, YPoint at) {
    if (YControl* owner = GetParent()) {
        const YPoint inParent{at.x + position.x, at.y + position.y};
        bool after = false;
        for (int32_t i = 0; i < owner->GetChildCount(); ++i) {
            YControl* c = owner->GetChild(i);
            if (c == this) {
                after = true;
                continue;
            }
            if (!after || !c->IsVisibleInTree() || !c->IsEffectivelyEnabled()) continue;
            if (inParent.x >= c->position.x && inParent.x < c->position.x + c->size.x &&
                inParent.y >= c->position.y && inParent.y < c->position.y + c->size.y)
                return c->OnEvent(event);
        }
    }
    return YControl::OnEvent(event);
}

int32_t YSkinSwitch::OnEvent(YInputEvent& event) {
    const YPoint at{event.X - totalPosition.x, event.Y - totalPosition.y};
    const int32_t n = frameCount;
    // Without a value, left and right presses are consumed with no effect.
    if (!value) return event.Type == kLeftDown || event.Type == kRightDown ? 1 : YControl::OnEvent(event);
    if (n <= 1) {
        switch (event.Type) {
        case kLeftDown:
            if (!HitTest(at)) return PassOn(event, at);
            Select(value->GetNormalized() < 0.5 ? 1.0 : 0.0, true);
            return 1;
        case kRightDown:
            if (ExactlyCtrl(event.Modifiers)) {
                value->ResetToDefault();
                InvalidateControl();
                ExecuteOnChange(*this);
            }
            return 1;
        case kLeftUp:
            return 1;
        default:
            return YControl::OnEvent(event);
        }
    }
    const auto current = [&] { return SwitchRint((n - 1) * value->GetNormalized()); };
    if (event.Type == kLeftDown) {
        if (!items.empty()) {
            // A press between the items selects nothing.
            const Item* item = ItemAt(at);
            if (!item) return 1;
            // Item values count positions from 0: the value 2 among 5 frames gives 2 / 4 = 0.5.
            Select(item->value / (std::max(n, 2) - 1), true);
        } else if (clickSwitch || arrows) {
            int32_t k = 1;
            // Adding n - 1 modulo n is one step back, so the left half steps back and the right
            // half forward, both wrapping: with 4 frames, 0 goes back to 3. Arrow presses skip the
            // pixel test.
            if (arrows)
                k = at.x < size.x / 2 ? n - 1 : 1;
            else if (!HitTest(at))
                return PassOn(event, at);
            Select(double((k + current()) % n) / std::max(n - 1, 1), true);
        } else {
            // The length is cut into n equal parts: with 4 frames, 60 of 100 gives int(2.4) = 2,
            // hence 2 / 3. At the far end n * o reaches n, which the min brings back to the last
            // index.
            const int32_t pos = vertical ? at.y : at.x, length = vertical ? size.y : size.x;
            const double o = std::clamp(double(pos) / std::max(length, 1), 0.0, 1.0);
            const int32_t index = std::min(n - 1, int32_t(n * o));
            Select(double(index) / (n - 1), true);
        }
        return 1;
    }
    if (event.Type == kRightUp) {
        // In click mode a right release undoes one step, without firing switchedOn, and returns
        // before the reset below can be reached.
        if (clickSwitch && !arrows && items.empty()) {
            Select(double((current() + n - 1) % n) / std::max(n - 1, 1), false);
            return 1;
        }
        if (YWindows::GetGlobalSettings().RightClickResets(event.Modifiers)) {
            value->ResetToDefault();
            InvalidateControl();
            ExecuteOnChange(*this);
            return 1;
        }
    }
    return YControl::OnEvent(event);
}

int32_t YSkinSwitch::GetMouseCursor(YPoint at, const YBitmap*& custom) {
    if (!HitTest(at)) return -1;
    // With item areas the link cursor shows just over an item, where a press would select
    // something.
    if (items.empty() || ItemAt(at)) return YControlConstants::kCursorLink;
    return YControl::GetMouseCursor(at, custom);
}

// A minClickAlpha of 0, drawn cells or a missing image make the whole control count as hit.
// Otherwise the point is mapped to a pixel of the strip, whose alpha must reach the threshold.
bool YSkinSwitch::HitTest(YPoint at) {
    if (minClickAlpha == 0 || rectEnable || !image.Count()) return true;
    const int32_t W = size.x, H = size.y;
    // A control without area cannot be hit (and would divide by zero).
    if (W <= 0 || H <= 0) return false;
    const YBitmap& strip = SelectImageVariant(image, W, false);
    const int32_t w = strip.GetWidth(), h = strip.GetHeight(), n = frameCount;
    if (w <= 0 || h <= 0) return false;
    // With two or more frames the second one is tested, whatever the value is: a strip 400 high
    // with 4 frames uses rows 100 to 199. The clamps below keep points outside the control within
    // the bitmap.
    const int32_t fh = h / std::max(n, 1), f0 = n >= 2 ? fh : 0;
    const int32_t column = std::clamp(SwitchRint(double(w - 1) * at.x / W), 0, w - 1);
    const int32_t row = std::clamp(f0 + SwitchRint(double(fh - 1) * at.y / H), 0, h - 1);
    return (strip.At(column, row) >> 24) >= minClickAlpha;
}
