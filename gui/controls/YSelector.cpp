/*
 * Lets the user pick one of several equal cells and keeps that index and the step of an attached
 * value in line. Changes run both ways: a click or key goes through SetSelected, which moves the
 * value, while Refresh takes over a step that was changed elsewhere. Arrange gives the items their
 * rectangles, and painting and hit testing rely on these alone, so an item without a cell gets an
 * empty rectangle and drops out of both. With two or more groups, only the current group's items
 * are given cells, between the headers.
 */
#include "gui/controls/YSelector.h"

#include <algorithm>
#include <cmath>

#include "core/YHashedString.h"
#include "graphics/YDrawer.h"
#include "graphics/YLabelContent.h"
#include "gui/controls/YControlConstants.h"
#include "gui/core/OpenGLWindowPainter.h"
#include "gui/core/YAttributeAccess.h"
#include "gui/core/YStyleBase.h"
#include "gui/style/YStyle.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"

namespace yc = YControlConstants;

namespace {

// The style metric "SelectorGradient".
constexpr int32_t kSelectorGradient = 34;

// The other end of the selected cell's gradient: s with its brightest
// channel moved by g, darker from 128 on, lighter below; the alpha stays.
uint32_t GradientEnd(uint32_t s, int32_t g) {
    const int32_t r = (s >> 16) & 0xFF, gr = (s >> 8) & 0xFF, b = s & 0xFF;
    // All channels are scaled by the same ratio, which keeps the hue. With g = 32, the channels
    // 128, 64, 32 have the top 128 and become 96, 48, 24. With g = 50, the channels 100, 40, 0
    // become 150, 60, 0. Black has no ratio to scale by, so it turns into a grey of level g.
    const int32_t top = std::max({r, gr, b});
    const auto scaled = [&](int32_t channel) -> uint32_t {
        if (top >= 128) return g >= top ? 0u : uint32_t(channel * (top - g) / top);
        if (top == 0) return uint32_t(std::min(g, 255));
        return uint32_t(std::min(channel * std::min(top + g, 255) / top, 255));
    };
    return (s & 0xFF000000u) | scaled(r) << 16 | scaled(gr) << 8 | scaled(b);
}

} // namespace

YSelector::YSelector(YControl* parent, const YString& controlId, YValueBase* initial, bool ownValue,
                     bool load)
    : YValueControl(parent, controlId, initial, ownValue) {
    controlType = 20;
    Clear(YControlFlag::StyleBit01);
    Set(YControlFlag::RepaintOnPress);
    if (initial && load) LoadItems(*initial);
}

void YSelector::AddItem(const YLabelRef& caption) {
    Item item;
    item.label = caption;
    YLabelContent::WritableOf(item.label).alignment = 0;
    items.push_back(std::move(item));
    InvalidateMinimalSize();
}

int32_t YSelector::ValueStep() const {
    if (!value) return 0;
    const int32_t steps = value->GetStepCount();
    // Five steps at a normalized 0.5 give rint(4 * 0.5) = 2. Fewer than two steps leave nothing to
    // choose between and give 0.
    return steps >= 2 ? int32_t(std::rint((steps - 1) * value->GetNormalized())) : 0;
}

int32_t YSelector::Clamped(int32_t index) const {
    // An empty list needs its own answer, because std::clamp is undefined when the upper bound,
    // here -1, lies below the lower one.
    return items.empty() ? 0 : std::clamp(index, 0, GetItemCount() - 1);
}

void YSelector::LoadItems(YValueBase& source) {
    // The value keeps its step while the items come in one by one.
    loadingItems = true;
    // Items are appended, so a caller that replaces a value's items clears the list first.
    for (int32_t i = 0; i < source.GetStepCount(); ++i) AddItem(source.GetStepLabel(i));
    loadingItems = false;
    *selected = ValueStep();
}

void YSelector::SetSelected(int32_t index, bool notify) {
    if (index == *selected) return;
    *selected = (selectorFlags & kUnclamped) ? index : Clamped(index);
    // The index is stored before the value moves: a Refresh that follows from the step change then
    // finds both equal and stops.
    if (value && value->GetStepCount() > 0) value->SelectStep(*selected);
    UpdateLayout();
    InvalidateControl();
    if (notify) controlEvents[kChangeEvent].Post(YControlRecord{nullptr, this, nullptr});
}

void YSelector::SetValueObject(YValueBase* newValue, bool own) {
    // The old items carry the labels of the old value's steps. With a null value the list stays
    // empty.
    items.clear();
    YValueControl::SetValueObject(newValue, own);
    if (newValue) LoadItems(*newValue);
    UpdateLayout();
}

void YSelector::ReadAttributes(YXMLItem& element) {
    // A described value gives the items its steps.
    YValueBase* before = value;
    YValueControl::ReadAttributes(element);
    // Only a value that the base class has just put in place reloads the items; otherwise they
    // stay, and the item elements below are added after them.
    if (value && value != before) {
        items.clear();
        LoadItems(*value);
    }
    for (YXMLItem* child = element.GetFirstSubItem(); child; child = child->GetNext())
        if (child->GetName() == "item")
            AddItem(YLabelRef(child->GetValue().GetString(), yc::kSingleLineText));
}

YPoint YSelector::MeasureItems(int32_t first, int32_t last) {
    YStyleBase& style = GetStyleInstance();
    if (items.empty() || last < first) return {style.ScaleX(16), style.ScaleX(16)};
    PaintContextDrawer measuring(nullptr, this, {}, 0, 0);
    int32_t w = 0, h = 0;
    // One cell size serves all items: the widest label's width and the tallest label's height,
    // which need not come from the same item.
    for (int32_t i = first; i <= last; ++i) {
        int32_t iw = 0, ih = 0;
        YLabelContent::WritableOf(items[size_t(i)].label).Measure(measuring, iw, ih);
        w = std::max(w, iw);
        h = std::max(h, ih);
    }
    w += itemMargin;
    h += itemMargin;
    const int64_t n = last - first + 1;
    if (!(selectorFlags & kVertical)) return {int32_t(std::min<int64_t>(n * w, kNoBound)), h};
    // Seven items in three columns need (7 + 2) / 3 = 3 rows; cells of 42 by 20 then make 126 by
    // 60. The products are formed in 64 bits and capped at kNoBound before they are narrowed.
    const int64_t across = std::max(columns, 1);
    const int64_t rows = (n + across - 1) / across;
    return {int32_t(std::min<int64_t>(across * w, kNoBound)), int32_t(std::min<int64_t>(rows * h, kNoBound))};
}

YPoint YSelector::GetPreferredSize() {
    UpdateValueText();
    if (groups.size() < 2) return MeasureItems(0, GetItemCount() - 1);
    PaintContextDrawer measuring(nullptr, this, {}, 0, 0);
    const int32_t p = GetStyleInstance().ScaleX(groupMargin);
    const bool vertical = (selectorFlags & kVertical) != 0;
    int32_t sum = 0, widestHeader = 0;
    YPoint block;
    // Room is kept for all headers plus the largest block of cells of any group, so switching
    // groups does not change the size asked for. A group ends one item before the next group's
    // first, so groups must be in ascending order of first and must stay within the items, which
    // MeasureItems indexes directly.
    for (size_t g = 0; g < groups.size(); ++g) {
        int32_t w = 0, h = 0;
        YLabelContent::WritableOf(groups[g].label).Measure(measuring, w, h);
        w += p;
        h += p;
        sum += vertical ? h : w;
        widestHeader = std::max(widestHeader, vertical ? w : h);
        const int32_t last = g + 1 < groups.size() ? groups[g + 1].first - 1 : GetItemCount() - 1;
        const YPoint cells = MeasureItems(groups[g].first, last);
        block = {std::max(block.x, cells.x), std::max(block.y, cells.y)};
    }
    if (vertical) return {std::max(widestHeader, block.x), sum + block.y};
    return {sum + block.x, std::max(widestHeader, block.y)};
}

void YSelector::PlaceItems(int32_t first, int32_t last, const YRect& area) {
    const int32_t n = last - first + 1;
    if (n <= 0) return;
    // Columns below 1 would divide by zero: one column.
    const int32_t h = (selectorFlags & kVertical) ? std::max(columns, 1) : n;
    // Rows are rounded up, so the last one may be partly filled. A selector that is not vertical
    // has as many columns as items and thus one row.
    const int32_t m = (n + h - 1) / h;
    const int64_t width = area.Width(), height = area.Height();
    // Both edges of a cell come from the same division, so neighbours meet without gap or overlap
    // and the rounding is spread out. A width of 100 in three columns gives 0 to 32, 33 to 65 and
    // 66 to 99.
    for (int32_t k = 0; k < n; ++k) {
        const int32_t column = k % h, row = k / h;
        items[size_t(first + k)].rect = {
            area.x1 + int32_t(width * column / h), area.y1 + int32_t(height * row / m),
            area.x1 + int32_t(width * (column + 1) / h) - 1, area.y1 + int32_t(height * (row + 1) / m) - 1};
    }
}

void YSelector::Arrange() {
    YValueControl::Arrange();
    if (items.empty()) return;
    YRect area = clientRect;
    int32_t first = 0, last = GetItemCount() - 1;
    if (groups.size() >= 2) {
        // The current group follows the selection only when the selection has changed since the
        // last lookup. Looking it up on every pass would undo a click on another group's header,
        // which changes currentGroup and leaves the selection alone.
        if (*selected != lookedUpSelection) {
            lookedUpSelection = *selected;
            for (size_t g = 0; g < groups.size(); ++g) {
                const int32_t end = g + 1 < groups.size() ? groups[g + 1].first : GetItemCount();
                if (*selected >= groups[g].first && *selected < end) currentGroup = int32_t(g);
            }
        }
        // These empty rectangles take the items of the other groups out of painting and hit
        // testing; PlaceItems then fills in those of the current group.
        for (Item& item : items) item.rect = {0, 0, -1, -1};
        currentGroup = std::clamp(currentGroup, 0, int32_t(groups.size()) - 1);
        PaintContextDrawer measuring(nullptr, this, {}, 0, 0);
        const int32_t p = GetStyleInstance().ScaleX(groupMargin);
        const bool vertical = (selectorFlags & kVertical) != 0;
        const auto headerSize = [&](Group& g) {
            int32_t w = 0, h = 0;
            YLabelContent::WritableOf(g.label).Measure(measuring, w, h);
            return vertical ? h + p : w + p;
        };
        // Headers up to and including the current one stack from the start, the later ones from
        // the end backwards, and the items get what is left between them. In a vertical area 0 to
        // 199 with three headers of 20 and the second group current, the headers take 0 to 19, 20
        // to 39 and 180 to 199, and the items 40 to 179.
        for (int32_t g = 0; g <= currentGroup; ++g) {
            const int32_t s = headerSize(groups[size_t(g)]);
            groups[size_t(g)].rect = vertical ? YRect{area.x1, area.y1, area.x2, area.y1 + s - 1}
                                              : YRect{area.x1, area.y1, area.x1 + s - 1, area.y2};
            (vertical ? area.y1 : area.x1) += s;
        }
        for (int32_t g = int32_t(groups.size()) - 1; g > currentGroup; --g) {
            const int32_t s = headerSize(groups[size_t(g)]);
            groups[size_t(g)].rect = vertical ? YRect{area.x1, area.y2 - s + 1, area.x2, area.y2}
                                              : YRect{area.x2 - s + 1, area.y1, area.x2, area.y2};
            (vertical ? area.y2 : area.x2) -= s;
        }
        // The groups are public and may not match the items, so both ends are held to the list; a
        // group starting past its end yields no cells.
        first = std::clamp(groups[size_t(currentGroup)].first, 0, GetItemCount());
        last = size_t(currentGroup) + 1 < groups.size() ? groups[size_t(currentGroup) + 1].first - 1
                                                        : GetItemCount() - 1;
        last = std::min(last, GetItemCount() - 1);
    }
    PlaceItems(first, last, area);
}

void YSelector::Refresh() {
    InvalidateControl();
    UpdateValueText();
    if (!value) return;
    // Compared as it is stored: a step beyond the items loaded so far is the
    // last item, and laying that out again would never end.
    const int32_t step = ValueStep();
    // With five items and a value at step 7, the selection becomes 4 and the value is moved to 4
    // as well, so the next call finds them equal. While LoadItems runs, the value is left at 7,
    // since its item may still be on its way.
    const int32_t s = (selectorFlags & kUnclamped) ? step : Clamped(step);
    if (s == *selected) return;
    *selected = s;
    // A value beyond the items goes to the item shown.
    if (s != step && !loadingItems) value->SelectStep(s);
    UpdateLayout();
}

int32_t YSelector::ItemAt(YPoint at) const {
    for (int32_t i = 0; i < GetItemCount(); ++i) {
        // Both ends are inclusive, and the empty rectangle 0 to -1 can contain no point.
        const YRect& r = items[size_t(i)].rect;
        if (at.x >= r.x1 && at.x <= r.x2 && at.y >= r.y1 && at.y <= r.y2) return i;
    }
    return -1;
}

void YSelector::Paint(YDrawer& drawer) {
    const uint32_t c = GetStyleColor(1);
    uint32_t s = yc::WithAlpha(c, 0x60);
    int32_t gradient = 0;
    if (auto* styled = dynamic_cast<YStyle*>(&GetStyleInstance())) {
        s = styled->GetSelectorColor(*this, GetEffectiveEnabled(), selectionColorize, selectionAlpha)
                .GetValue();
        gradient = styled->GetMetric(kSelectorGradient);
    }
    if (groups.size() >= 2) {
        const uint32_t k = ContrastBackdrop(c);
        for (size_t g = 0; g < groups.size(); ++g) {
            const YRect& r = groups[g].rect;
            if (r.x1 > r.x2 || r.y1 > r.y2) continue;
            // The text colour's alpha scales the header's: an opaque colour gives 256 * 140 / 256
            // = 140 for the current group and 100 for the others.
            const uint32_t a = (((c >> 24) + 1) * (int32_t(g) == currentGroup ? 140 : 100)) >> 8;
            const YRect inner{r.x1 + 1, r.y1 + 1, r.x2 - 1, r.y2 - 1};
            drawer.Rectangle(inner, yc::WithAlpha(k, a), YMixingMode::AlphaBlend);
            drawer.FillRectangle(inner, yc::WithAlpha(k, a), YMixingMode::AlphaBlend);
            YLabelContent::WritableOf(groups[g].label).Paint(drawer, r, nullptr, 255);
        }
    }
    for (int32_t i = 0; i < GetItemCount(); ++i) {
        Item& item = items[size_t(i)];
        if (item.rect.x1 > item.rect.x2 || item.rect.y1 > item.rect.y2) continue;
        // The drawer's state is put back after each label, or the highlight of the selected item
        // would carry over to the items after it.
        const uint8_t state = drawer.GetState();
        if (i == *selected) {
            if (gradient == 0)
                drawer.FillRectangle(item.rect, s, YMixingMode::AlphaBlend);
            else
                drawer.FillRectangleGradient(item.rect, s, GradientEnd(s, gradient), 2,
                                             YMixingMode::AlphaBlend);
            if (frameType != 0) {
                const int32_t thickness = GetStyleInstance().ScaleX(frameSize);
                const YRect& r = item.rect;
                // The frame is built from one-pixel rectangles, each inset by one more. It stops
                // where the insets would cross: a cell five pixels high takes three of them,
                // however thick the frame.
                for (int32_t k = 0; k < thickness && r.x1 + k <= r.x2 - k && r.y1 + k <= r.y2 - k; ++k)
                    drawer.Rectangle({r.x1 + k, r.y1 + k, r.x2 - k, r.y2 - k}, s, YMixingMode::AlphaBlend);
            }
            // The highlighted look: the label in the style's highlighted state.
            if (selectorFlags & kHighlightSelected) drawer.SetState(uint8_t(state | 0x04));
        } else if (i == hovered) {
            // The hovered cell uses the selection colour at roughly an eighth of its alpha: 0x60,
            // which is 96, becomes 97 * 30 / 256 = 11.
            drawer.FillRectangle(item.rect, yc::WithAlpha(s, (((s >> 24) + 1) * 30) >> 8),
                                 YMixingMode::AlphaBlend);
        }
        YLabelContent::WritableOf(item.label).Paint(drawer, item.rect, nullptr, 255);
        drawer.SetState(state);
    }
}

int32_t YSelector::OnEvent(YInputEvent& event) {
    const YPoint at{event.X - totalPosition.x, event.Y - totalPosition.y};
    const auto hover = [&] {
        const int32_t now = ItemAt(at);
        if (now == hovered) return;
        hovered = now;
        InvalidateControl();
    };
    switch (event.Type) {
    case kLeftDown: {
        if (at.x < clientRect.x1 || at.x > clientRect.x2 || at.y < clientRect.y1 || at.y > clientRect.y2)
            break;
        const int32_t hit = ItemAt(at);
        if (hit >= 0) {
            SetSelected(hit, true);
        } else if (groups.size() >= 2) {
            for (size_t g = 0; g < groups.size(); ++g) {
                const YRect& r = groups[g].rect;
                if (at.x < r.x1 || at.x > r.x2 || at.y < r.y1 || at.y > r.y2) continue;
                // Opening a group leaves the selected index and the value as they are and posts no
                // change event.
                currentGroup = int32_t(g);
                UpdateLayout();
                InvalidateControl();
                break;
            }
        }
        // Selecting or opening a group may have moved the cells, so the item under the pointer is
        // looked up again.
        hover();
        return 1;
    }
    case kMouseMove:
        hover();
        return 1;
    case kRightUp:
        // Without a value, ValueStep gives 0 and would move the selection to the first item, hence
        // the check.
        if (HandleValueClick(&event) && value) SetSelected(ValueStep(), true);
        return 1;
    case kMouseLeave:
        if (hovered != -1) {
            hovered = -1;
            InvalidateControl();
        }
        break;
    case kKeyDown:
        if (event.KeyCode == yc::kKeyRightArrow) {
            // The selection stops at the ends instead of wrapping round, and the key counts as
            // handled there too.
            if (*selected < GetItemCount() - 1) SetSelected(*selected + 1, true);
            return 1;
        }
        if (event.KeyCode == yc::kKeyLeftArrow) {
            if (*selected > 0) SetSelected(*selected - 1, true);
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

bool YSelector::WriteWindowState(YXMLItem& element) {
    // The call goes past YValueControl to YControl, because the index is stored here in place of
    // the value; RestoreWindowState takes the same way when it finds the index.
    YControl::WriteWindowState(element);
    YVariant v;
    v.SetInt(*selected);
    element.SetAttribute(YHashedString("selected"), v);
    return true;
}

void YSelector::RestoreWindowState(YXMLItem& element) {
    const YVariant* stored = YAttributeAccess::Find(element, "selected");
    if (!stored) {
        YValueControl::RestoreWindowState(element);
        return;
    }
    YControl::RestoreWindowState(element);
    // A saved index may come from a longer list: held to this one's items,
    // whatever the unclamped flag says.
    const int32_t index = Clamped(stored->GetInt());
    // An index of 7 restored into five items becomes 4. The value is moved along with it, and no
    // change event is posted.
    if (index != *selected) *selected = index;
    if (value && value->GetStepCount() > 0) value->SelectStep(*selected);
    UpdateLayout();
}
