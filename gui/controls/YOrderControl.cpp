/*
 * Shows a set of items in an order the user changes by dragging, and keeps that order as one
 * number. YOrderPermutation converts between the two with Encode and Decode. LayoutItems reads the
 * number from the bound value, if there is one, and places the items; painting and pointer
 * handling call it first. A drag goes the other way: MoveItem changes the order, the index is
 * written to the value and orderChangedEvent runs. The order array maps a place to an item number,
 * while rectangles, colours and switches are kept by item.
 */
#include "gui/controls/YOrderControl.h"

#include <algorithm>
#include <cmath>

#include "core/YColor.h"
#include "core/YException.h"
#include "graphics/YDrawer.h"
#include "graphics/YLabelContent.h"
#include "gui/controls/YControlConstants.h"
#include "gui/core/OpenGLWindowPainter.h"
#include "gui/core/YStyleBase.h"
#include "parameters/YParameter.h"
#include "parameters/YValue.h"

namespace yc = YControlConstants;

// --- Permutation ---

void YOrderPermutation::SetCount(int32_t newCount) {
    if (newCount < 0 || newCount > kMaxCount)
        ThrowYException(YString("An order holds at most 12 items."), YException::kBadArgument);
    YScopedLock hold = YScopedLock::IfAny(lock);
    count = newCount;
    index = 0;
    for (int32_t i = 0; i < kMaxCount; ++i) order[i] = i;
}

// Reads the index as a number with the mixed radices count, count - 1 and so on, each digit
// picking one of the items still left. With count 3 and index 3, 3 % 3 = 0 takes item 0, then 3 /
// 3 = 1 and 1 % 2 = 1 takes the second of {1, 2}, so the order is 0, 2, 1.
void YOrderPermutation::Decode() {
    YScopedLock hold = YScopedLock::IfAny(lock);
    if (count == 0) return;
    int32_t left[kMaxCount];
    for (int32_t i = 0; i < count; ++i) left[i] = i;
    int32_t remaining = count;
    // A stored index may be any 32-bit number: only its value mod count! counts.
    int64_t d = int64_t(uint32_t(index));
    for (int32_t i = 0; i < count - 1; ++i) {
        const int32_t r = int32_t(d % remaining);
        order[i] = left[r];
        // Closes the gap so that the items left stay in ascending order; Encode shrinks its list
        // in the same way, or the digits would not match.
        std::copy(left + r + 1, left + remaining, left + r);
        --remaining;
        d /= count - i;
    }
    order[count - 1] = left[0];
}

void YOrderPermutation::Encode() {
    YScopedLock hold = YScopedLock::IfAny(lock);
    if (count == 0) return;
    int32_t left[kMaxCount];
    for (int32_t i = 0; i < count; ++i) left[i] = i;
    int32_t digits[kMaxCount] = {};
    int32_t remaining = count;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t* at = std::find(left, left + remaining, order[i]);
        // An order that is no permutation keeps the digit 0 for a missing entry.
        const int32_t place = at == left + remaining ? 0 : int32_t(at - left);
        digits[i] = place;
        if (at != left + remaining) {
            std::copy(left + place + 1, left + remaining, left + place);
            --remaining;
        }
    }
    // Digit i has the radix count - i: from the innermost digit outwards.
    int64_t value = 0;
    // The last digit is left out, as a single item leaves no choice. For the order 0, 2, 1 the
    // digits are 0, 1, 0 and the value is 1, then 1 * 3 + 0 = 3, which Decode turns back into that
    // order. Twelve items give at most 12! - 1 = 479001599, which fits 32 bits.
    for (int32_t i = count - 2; i >= 0; --i) value = value * (count - i) + digits[i];
    index = int32_t(value);
}

void YOrderPermutation::MoveItem(int32_t from, int32_t to) {
    YScopedLock hold = YScopedLock::IfAny(lock);
    if (from < 0 || to < 0 || from >= count || to >= count || from == to) return;
    const int32_t moved = order[from];
    if (from < to)
        std::copy(order + from + 1, order + to + 1, order + from);
    else
        std::copy_backward(order + to, order + from, order + from + 1);
    order[to] = moved;
    // Encode takes the lock a second time while it is held here, so a lock that is set must allow
    // re-entry by the same thread.
    Encode();
}

// --- Control ---

YOrderControl::YOrderControl(YControl* parent, const YString& controlId, YValueBase* value)
    : YValueControl(parent, controlId, nullptr, false), orderValue(value) {
    controlType = 5;
    Set(YControlFlag::RepaintOnPress);
    Clear(YControlFlag::StyleBit01);
}

void YOrderControl::AddItem(const YLabelRef& caption, uint32_t color) {
    Item item;
    item.label = caption;
    YLabelContent::WritableOf(item.label).alignment = 0;
    item.color = color;
    items.push_back(std::move(item));
    InvalidateMinimalSize();
}

void YOrderControl::ReadPermutation() {
    if (!orderValue) return;
    // Rounds to the nearest index; plain truncation could turn a value that came back a hair too
    // small into the neighbouring order. The scale is kMaxIndex whatever the item count, and
    // OnEvent divides by the same number.
    permutation->index =
        int32_t(std::trunc(orderValue->GetNormalized() * YOrderPermutation::kMaxIndex + 0.5));
    permutation->Decode();
}

void YOrderControl::SetActivePosition(int32_t position, bool notify) {
    const int32_t bounded = std::clamp(position, 0, std::max(GetItemCount() - 1, 0));
    if (bounded == activePosition) return;
    activePosition = bounded;
    UpdateLayout();
    InvalidateControl();
    if (notify) controlEvents[kChangeEvent].Post(YControlRecord{nullptr, this, nullptr});
}

// The switch belongs to the item, not the place, so the state travels along when the item is
// moved. An item without a switch counts as on.
bool YOrderControl::IsItemOn(int32_t position) const {
    if (position < 0 || position >= YOrderPermutation::kMaxCount) return true;
    const int32_t item = permutation->order[position];
    if (item < 0 || item >= int32_t(switches.size()) || !switches[size_t(item)]) return true;
    return switches[size_t(item)]->GetNormalized() >= 0.5;
}

bool YOrderControl::SetItemOn(int32_t position, bool on) {
    if (position < 0 || position >= YOrderPermutation::kMaxCount) return false;
    const int32_t item = permutation->order[position];
    if (item < 0 || item >= int32_t(switches.size())) return false;
    YParameter* control = switches[size_t(item)];
    if (!control) return true;
    if ((control->GetNormalized() >= 0.5) == on) return false;
    // The value first, then the parameter's current value (through the host
    // table's ramp when it is in one) and the host.
    control->SetNormalizedChecked(on ? 1.0 : 0.0);
    control->SetState(true, false, true);
    YControlRecord record{nullptr, this, nullptr};
    itemSwitchedEvent.ExecuteImmediately(record);
    return true;
}

void YOrderControl::LayoutItems() {
    if (orderValue) ReadPermutation();
    const int32_t n =
        std::min(GetItemCount(), permutation->GetCount() > 0 ? permutation->GetCount() : GetItemCount());
    if (n == 0) return;
    const bool vertical = (layoutFlags & kVertical) != 0;
    YStyleBase& style = GetStyleInstance();
    const int32_t gap = vertical ? style.ScaleY(spacing) : style.ScaleX(spacing);
    const YRect& c = clientRect;
    int32_t remaining = (vertical ? int32_t(c.Height()) : int32_t(c.Width())) - (n - 1) * gap;
    int32_t start = vertical ? c.y1 : c.x1;
    for (int32_t p = 0; p < n; ++p) {
        // Dividing what is left by the places left spreads the rounding: 104 pixels, three items
        // and a gap of 2 leave 100, giving 33, 33 and 34, so the items lie at 0..32, 35..67 and
        // 70..103 and end flush.
        const int32_t share = remaining / (n - p);
        const int32_t item = std::clamp(permutation->order[p], 0, GetItemCount() - 1);
        items[size_t(item)].rect = vertical ? YRect{c.x1, start, c.x2, start + share - 1}
                                            : YRect{start, c.y1, start + share - 1, c.y2};
        remaining -= share;
        start += share + gap;
    }
}

YRect YOrderControl::GetItemRect(int32_t position) const {
    // The rectangle for a bad position ends before it begins, so PositionAt matches no point in
    // it.
    if (position < 0 || position >= GetItemCount()) return {0, 0, -1, -1};
    const int32_t item = permutation->order[position];
    return item >= 0 && item < GetItemCount() ? items[size_t(item)].rect : YRect{0, 0, -1, -1};
}

YPoint YOrderControl::GetPreferredSize() {
    PaintContextDrawer measuring(nullptr, this, {}, 0, 0);
    int32_t w = 0, h = 0;
    for (Item& item : items) {
        int32_t iw = 0, ih = 0;
        YLabelContent::WritableOf(item.label).Measure(measuring, iw, ih);
        w = std::max(w, iw);
        h = std::max(h, ih);
    }
    YStyleBase& style = GetStyleInstance();
    const int32_t n = GetItemCount();
    if (n == 0) return {};
    const int32_t f = 3 * style.ScaleX(4), s = style.ScaleX(8);
    if (layoutFlags & kVertical) return {w + f + s, n * (h + f) + (n - 1) * s};
    return {n * (w + f) + (n - 1) * s, h + f + s};
}

int32_t YOrderControl::PositionAt(YPoint at) const {
    // Only the coordinate along the row or column counts. A point in a gap gives -1, so a drag
    // changes nothing there until the next item is reached.
    const bool vertical = (layoutFlags & kVertical) != 0;
    for (int32_t p = 0; p < GetItemCount(); ++p) {
        const YRect r = GetItemRect(p);
        const int32_t v = vertical ? at.y : at.x;
        if (vertical ? (v >= r.y1 && v <= r.y2) : (v >= r.x1 && v <= r.x2)) return p;
    }
    return -1;
}

void YOrderControl::PaintItem(YDrawer& drawer, int32_t position, int32_t item, const YRect& r, bool active) {
    const bool on = IsItemOn(position);
    Item& shown = items[size_t(item)];
    uint32_t color = shown.color;
    const uint32_t red = (color >> 16) & 0xFF, green = (color >> 8) & 0xFF, blue = color & 0xFF;
    if (red == green && green == blue) color = drawer.GetColor(1);
    const uint32_t a0 = color >> 24;
    // For an item that is off the opacity drops to about 80/256: 255 becomes (20400 + 80) >> 8 =
    // 80, the value the label gets below. Adding 1 to a in the next step makes 255 act as a factor
    // of exactly 1.
    const uint32_t a = on ? a0 : (a0 * 80 + 80) >> 8;
    const uint32_t fill = ((a + 1) * (active ? activeItemAlpha : itemAlpha)) >> 8;
    highlighted = true;
    drawer.FillRectangle(r, yc::WithAlpha(color, fill), YMixingMode::AlphaBlend);
    if (active && (layoutFlags & kFrameActive)) {
        YColor framed(color);
        uint8_t hue, saturation, value;
        framed.ToHSV(hue, saturation, value);
        // The cast to 8 bits makes value + 196 a subtraction of 60: 200 becomes 396 - 256 = 140.
        // Dark colours thus get a lighter frame and bright ones a darker frame.
        framed.FromHSV(hue, saturation, uint8_t(value < 128 ? value + 60 : value + 196));
        const uint32_t frame = (framed.GetValue() & 0x00FFFFFFu) | (color & 0xFF000000u);
        const int32_t thick = GetStyleInstance().ScaleX(4);
        for (int32_t i = 0; i < thick && r.x1 + i <= r.x2 - i && r.y1 + i <= r.y2 - i; ++i)
            drawer.Rectangle({r.x1 + i, r.y1 + i, r.x2 - i, r.y2 - i}, frame, YMixingMode::AlphaBlend);
    }
    YLabelContent& content = YLabelContent::WritableOf(shown.label);
    content.opacity = on ? 255 : 80;
    content.Paint(drawer, r, nullptr, 255);
    highlighted = false;
}

void YOrderControl::Paint(YDrawer& drawer) {
    if (items.empty()) return;
    LayoutItems();
    const int32_t n = GetItemCount();
    for (int32_t p = 0; p < n; ++p)
        if (p != activePosition) PaintItem(drawer, p, permutation->order[p], GetItemRect(p), false);
    if (activePosition >= n) return;
    YRect r = GetItemRect(activePosition);
    if (dragPosition >= 0) {
        // The grabbed item follows the pointer, kept inside the control.
        const bool vertical = (layoutFlags & kVertical) != 0;
        const int32_t length = vertical ? int32_t(r.Height()) : int32_t(r.Width());
        const int32_t low = vertical ? clientRect.y1 : clientRect.x1;
        // The last start at which the item still ends inside: an area 0..103 and a length of 34
        // give 70. If the item is longer than the area this falls below low, so the max keeps the
        // clamp's bounds in order.
        const int32_t high = (vertical ? clientRect.y2 : clientRect.x2) - length + 1;
        const int32_t lead = std::clamp(dragPosition, low, std::max(low, high));
        if (vertical)
            r = {r.x1, lead, r.x2, lead + length - 1};
        else
            r = {lead, r.y1, lead + length - 1, r.y2};
    }
    PaintItem(drawer, activePosition, permutation->order[activePosition], r, true);
}

int32_t YOrderControl::OnEvent(YInputEvent& event) {
    const YPoint at{event.X - totalPosition.x, event.Y - totalPosition.y};
    const bool vertical = (layoutFlags & kVertical) != 0;
    // The items where the last paint put them, or where it would.
    if (event.Type <= kMouseMove) LayoutItems();
    const bool inside =
        at.x >= clientRect.x1 && at.x <= clientRect.x2 && at.y >= clientRect.y1 && at.y <= clientRect.y2;
    switch (event.Type) {
    // A double click that SetItemOn does not take falls through and counts as a press, so it can
    // start a drag.
    case kLeftDoubleClick:
        if (inside) {
            const int32_t p = PositionAt(at);
            if (p >= 0 && SetItemOn(p, !IsItemOn(p))) {
                dragOffset = 0;
                dragPosition = -1;
                controlEvents[kChangeEvent].Post(YControlRecord{nullptr, this, nullptr});
                InvalidateControl();
                return 1;
            }
        }
        [[fallthrough]];
    case kLeftDown: {
        const int32_t p = inside ? PositionAt(at) : -1;
        if (p < 0) break;
        SetActivePosition(p, true);
        if (dragPosition < 0) {
            const YRect r = GetItemRect(p);
            dragPosition = vertical ? r.y1 : r.x1;
            // Keeps the distance from pointer to item start, so the item does not jump: start 35
            // and pointer 40 give -5, and a move to 60 puts it at 55.
            dragOffset = dragPosition - (vertical ? at.y : at.x);
        }
        InvalidateControl();
        return 1;
    }
    case kMouseMove: {
        if (!Has(YControlFlag::LeftPressed) || dragPosition < 0) return 1;
        dragPosition = (vertical ? at.y : at.x) + dragOffset;
        const int32_t d = PositionAt(at);
        if (d >= 0 && d != activePosition) {
            permutation->MoveItem(activePosition, d);
            SetActivePosition(d, false);
            // LayoutItems reads the order back from the value on the next pointer event or paint,
            // so the move would be lost if it were not written here. It also comes before
            // orderChangedEvent, whose handlers thus find the new value.
            if (orderValue)
                orderValue->SetNormalized(
                    std::clamp(permutation->index / double(YOrderPermutation::kMaxIndex), 0.0, 1.0));
            YControlRecord record{nullptr, this, nullptr};
            orderChangedEvent.ExecuteImmediately(record);
        }
        InvalidateControl();
        return 1;
    }
    case kLeftUp:
        dragOffset = 0;
        dragPosition = -1;
        InvalidateControl();
        break;
    case kKeyDown:
        // Arrow keys move the active position, not the item, and are consumed even at the ends.
        if (event.KeyCode == yc::kKeyRightArrow) {
            if (activePosition < GetItemCount() - 1) SetActivePosition(activePosition + 1, true);
            return 1;
        }
        if (event.KeyCode == yc::kKeyLeftArrow) {
            if (activePosition > 0) SetActivePosition(activePosition - 1, true);
            return 1;
        }
        break;
    case kKeyUp:
        if (event.KeyCode == yc::kKeyRightArrow || event.KeyCode == yc::kKeyLeftArrow) return 1;
        break;
    default:
        break;
    }
    return YValueControl::OnEvent(event);
}
