#include "gui/controls/YScrollBar.h"

#include <algorithm>
#include <cmath>

#include "graphics/YDrawer.h"
#include "gui/core/YAttributeAccess.h"
#include "gui/core/YExecuteOnChange.h"
#include "gui/core/YStyleBase.h"
#include "gui/style/YTexturedStyle.h"
#include "io/xml/YXMLItem.h"

namespace YScrollBarDetail {

void ReadInt(YXMLItem& element, const char* name, int32_t& out) {
    if (const YVariant* v = YAttributeAccess::Find(element, name)) out = v->GetInt();
}

void WriteInt(YXMLItem& element, const char* name, int32_t value) {
    YVariant v;
    v.SetInt(value);
    element.SetAttribute(YHashedString(name), v);
}

} // namespace YScrollBarDetail

YScrollBar::YScrollBar(YControl* parent, const YString& controlId, int32_t orientation, int32_t newMin,
                       int32_t newMax, int32_t newPosition, int32_t newPageSize)
    : YControl(parent, controlId), rangeMin(newMin), rangeMax(newMax), pageSize(newPageSize) {
    scrollPosition = Clamp(newPosition);
    Clear(YControlFlag::TabStop);
    Set(YControlFlag::UseParentHelp);
    Set(YControlFlag::RepaintOnPress);
    layoutPlacement = 0;
    SetOrientation(orientation == 1);
}

void YScrollBar::SetOrientation(bool horizontal) {
    controlType = horizontal ? kHorizontalType : kVerticalType;
    layoutRatio = horizontal ? YPoint{100, 0} : YPoint{0, 100};
}

bool YScrollBar::IsHorizontal() const noexcept {
    return controlType == kHorizontalType;
}

int32_t YScrollBar::Clamp(int32_t target) const noexcept {
    if (target < rangeMin) return rangeMin;
    // 64 bits: a page at the end of a range near the integer limits.
    const int64_t last = int64_t(target) + pageSize - 1;
    if (last > rangeMax) return int32_t(std::max<int64_t>(rangeMin, int64_t(rangeMax) - pageSize + 1));
    return target;
}

int32_t YScrollBar::GetLineStep() const noexcept {
    return std::max(1, pageSize / 16);
}

int32_t YScrollBar::GetLength() const noexcept {
    const YPoint shown = GetEffectiveSize();
    return std::max(0, IsHorizontal() ? shown.x : shown.y);
}

YTexturedStyle* YScrollBar::TexturedStyle() const {
    return dynamic_cast<YTexturedStyle*>(&GetStyleInstance());
}

int32_t YScrollBar::GetArrowLength() const {
    if (const YTexturedStyle* textured = TexturedStyle())
        return IsHorizontal() ? textured->hscrollBar.arrowSize.x : textured->vscrollBar.arrowSize.y;
    YStyleBase& s = GetStyleInstance();
    return IsHorizontal() ? s.ScaleX(kArrowLength) : s.ScaleY(kArrowLength);
}

int32_t YScrollBar::GetMinimalThumb() const {
    if (const YTexturedStyle* textured = TexturedStyle())
        return IsHorizontal() ? textured->hscrollBar.locatorMinimum.x : textured->vscrollBar.locatorMinimum.y;
    YStyleBase& s = GetStyleInstance();
    return IsHorizontal() ? s.ScaleX(kMinimalThumb) : s.ScaleY(kMinimalThumb);
}

// --- Values ---

void YScrollBar::SetValues(int32_t newMin, int32_t newMax, int32_t newPosition, int32_t newPageSize,
                           bool notify) {
    rangeMin = newMin;
    rangeMax = newMax;
    const int64_t units = int64_t(rangeMax) - rangeMin + 1;
    pageSize = int32_t(std::max<int64_t>(1, std::min<int64_t>(newPageSize, units)));
    scrollPosition = int32_t(
        std::max<int64_t>(rangeMin, std::min<int64_t>(newPosition, int64_t(rangeMax) - pageSize + 1)));
    SetEnabled(int64_t(rangeMax) >= int64_t(rangeMin) + pageSize);
    InvalidateControl();
    if (notify) ExecuteOnChange(*this);
}

bool YScrollBar::Step(int32_t target, bool notify) {
    const int32_t next = Clamp(target);
    if (next == scrollPosition) return false;
    scrollPosition = next;
    InvalidateControl();
    if (notify) ExecuteOnChange(*this);
    return true;
}

bool YScrollBar::SetPosition(int32_t target, bool notify) {
    return Step(target, notify);
}

void YScrollBar::Reset(bool notify) {
    rangeMin = 0;
    rangeMax = 100;
    pageSize = 100;
    scrollPosition = 0;
    SetEnabled(true);
    InvalidateControl();
    if (notify) ExecuteOnChange(*this);
    SetEnabled(false);
}

void YScrollBar::ScrollIntoView(int32_t first, int32_t last, bool notify) {
    if (scrollPosition <= first && int64_t(last) <= int64_t(scrollPosition) + pageSize - 1) return;
    const bool fromFirst = first < scrollPosition || int64_t(last) - first + 1 >= pageSize;
    Step(fromFirst ? first : int32_t(std::max<int64_t>(INT32_MIN, int64_t(last) - pageSize + 1)), notify);
}

void YScrollBar::PageUp(bool notify) {
    Step(int32_t(std::max<int64_t>(INT32_MIN, int64_t(scrollPosition) - pageSize)), notify);
}

void YScrollBar::PageDown(bool notify) {
    Step(int32_t(std::min<int64_t>(INT32_MAX, int64_t(scrollPosition) + pageSize)), notify);
}

void YScrollBar::ScrollToStart(bool notify) {
    Step(rangeMin, notify);
}

void YScrollBar::ScrollToEnd(bool notify) {
    Step(rangeMax < rangeMin ? rangeMin
                             : int32_t(std::max<int64_t>(rangeMin, int64_t(rangeMax) - pageSize + 1)),
         notify);
}

// --- Geometry and mouse ---

void YScrollBar::UpdateThumb(int32_t arrowLength, int32_t minimalThumb) {
    double s = 0, e = 1;
    if (rangeMax >= rangeMin) {
        const double units = double(int64_t(rangeMax) - rangeMin + 1);
        s = std::clamp(double(int64_t(scrollPosition) - rangeMin) / units, 0.0, 1.0);
        e = std::clamp(double(int64_t(scrollPosition) + pageSize - rangeMin) / units, 0.0, 1.0);
    }
    // A bar no longer than its arrows has an empty track, never a negative one.
    const double track = std::max(0.0, double(GetLength()) - 2.0 * arrowLength - 1.0);
    s *= track;
    e *= track;
    if (e - s + 1 < minimalThumb) {
        const double d = (minimalThumb - (e - s + 1)) / 2;
        s -= d;
        e += d;
        if (s < 0) {
            e -= s;
            s = 0;
        }
        if (e > track) {
            s = std::max(0.0, s - (e - track));
            e = track;
        }
    }
    thumbFirst = int32_t(std::lround(arrowLength + s));
    thumbLast = int32_t(std::lround(arrowLength + e));
}

int32_t YScrollBar::AxisCoordinate(const YInputEvent& event) const noexcept {
    const int32_t c = IsHorizontal() ? event.X - totalPosition.x : event.Y - totalPosition.y;
    return std::clamp(c, 0, std::max(0, GetLength() - 1));
}

void YScrollBar::HandleMouse(int32_t arrowLength, const YInputEvent& event) {
    const int32_t n = GetLength();
    const int32_t c = AxisCoordinate(event);
    const bool press = event.Type == kLeftDown;
    if (!dragging) {
        if (c < arrowLength) {
            if (press)
                Step(int32_t(std::max<int64_t>(INT32_MIN, int64_t(scrollPosition) - GetLineStep())), true);
            return;
        }
        if (c > n - arrowLength) {
            if (press)
                Step(int32_t(std::min<int64_t>(INT32_MAX, int64_t(scrollPosition) + GetLineStep())), true);
            return;
        }
        if (c < thumbFirst || c > thumbLast) {
            grabOffset = -1;
            if (press) c < thumbFirst ? PageUp(true) : PageDown(true);
            return;
        }
    }
    if (press) {
        grabOffset = c - thumbFirst;
        dragging = true;
    } else if (event.Type == kLeftUp) {
        grabOffset = -1;
        dragging = false;
    } else if (event.Type == kMouseMove && grabOffset >= 0) {
        // An empty track maps nothing; 64 bits: the range may hold 2^31 units.
        const int64_t track = int64_t(n) - 2 * int64_t(arrowLength);
        if (track <= 0) return;
        const int64_t units = int64_t(rangeMax) - rangeMin + 1;
        const int64_t t = rangeMin + (int64_t(c) - arrowLength - grabOffset) * units / track;
        Step(int32_t(std::clamp<int64_t>(t, INT32_MIN, INT32_MAX)), true);
    }
}

int32_t YScrollBar::OnEvent(YInputEvent& event) {
    switch (event.Type) {
    case kMouseMove:
        if (!dragging && !Has(YControlFlag::LeftPressed)) return YControl::OnEvent(event);
        [[fallthrough]];
    case kLeftDown:
    case kLeftUp:
        UpdateThumb(GetArrowLength(), GetMinimalThumb());
        if (YTexturedStyle* textured = TexturedStyle())
            textured->HandleScrollBarMouse(*this, event);
        else
            HandleMouse(GetArrowLength(), event);
        return 1;
    case kMouseWheel: {
        const int32_t w = event.WheelDelta;
        const double notches = std::abs(w) >= 120 ? w / 120.0 : double((w > 0) - (w < 0));
        const int64_t x = std::llround(notches * GetLineStep());
        const int64_t target = IsHorizontal() ? int64_t(scrollPosition) + x : int64_t(scrollPosition) - x;
        Step(int32_t(std::clamp<int64_t>(target, INT32_MIN, INT32_MAX)), true);
        return 1;
    }
    case kKeyDown:
        switch (event.KeyCode) {
        case kVkPageUp:
            PageUp(true);
            return 1;
        case kVkPageDown:
            PageDown(true);
            return 1;
        case kVkHome:
            ScrollToStart(true);
            return 1;
        case kVkEnd:
            ScrollToEnd(true);
            return 1;
        case kVkLeft:
        case kVkUp:
            Step(int32_t(std::max<int64_t>(INT32_MIN, int64_t(scrollPosition) - GetLineStep())), true);
            return 1;
        case kVkRight:
        case kVkDown:
            Step(int32_t(std::min<int64_t>(INT32_MAX, int64_t(scrollPosition) + GetLineStep())), true);
            return 1;
        default:
            return YControl::OnEvent(event);
        }
    case kKeyUp:
        return (event.KeyCode >= kVkPageUp && event.KeyCode <= kVkDown) ? 1 : YControl::OnEvent(event);
    default:
        return YControl::OnEvent(event);
    }
}

int32_t YScrollBar::GetMouseCursor(YPoint at, const YBitmap*&) {
    const int32_t a = GetArrowLength();
    const int32_t n = GetLength();
    UpdateThumb(a, GetMinimalThumb());
    if (const YTexturedStyle* textured = TexturedStyle()) return textured->GetScrollBarCursor(*this, at);
    const int32_t c = IsHorizontal() ? at.x : at.y;
    if (dragging || (c >= thumbFirst && c <= thumbLast)) return kCursorMove;
    if (c < a || c > n - a) return kCursorLink;
    return kCursorArrow;
}

// --- Description and state ---

void YScrollBar::ReadAttributes(YXMLItem& element) {
    YControl::ReadAttributes(element);
    if (const YVariant* v = YAttributeAccess::Find(element, "vertical")) SetOrientation(!v->GetBool());
    YScrollBarDetail::ReadInt(element, "mmin", rangeMin);
    YScrollBarDetail::ReadInt(element, "mmax", rangeMax);
    YScrollBarDetail::ReadInt(element, "pagesize", pageSize);
    YScrollBarDetail::ReadInt(element, "position", scrollPosition);
}

YPoint YScrollBar::GetPreferredSize() {
    YStyleBase& s = GetStyleInstance();
    return IsHorizontal() ? YPoint{s.ScaleX(3 * kArrowLength), s.ScaleY(kThickness)}
                          : YPoint{s.ScaleX(kThickness), s.ScaleY(3 * kArrowLength)};
}

bool YScrollBar::WriteWindowState(YXMLItem& element) {
    YControl::WriteWindowState(element);
    YScrollBarDetail::WriteInt(element, "mmin", rangeMin);
    YScrollBarDetail::WriteInt(element, "mmax", rangeMax);
    YScrollBarDetail::WriteInt(element, "pos", scrollPosition);
    YScrollBarDetail::WriteInt(element, "pagesize", pageSize);
    return true;
}

void YScrollBar::RestoreWindowState(YXMLItem& element) {
    YControl::RestoreWindowState(element);
    int32_t newPage = pageSize, newPosition = scrollPosition, newMax = rangeMax, newMin = rangeMin;
    YScrollBarDetail::ReadInt(element, "pagesize", newPage);
    YScrollBarDetail::ReadInt(element, "pos", newPosition);
    YScrollBarDetail::ReadInt(element, "mmax", newMax);
    YScrollBarDetail::ReadInt(element, "mmin", newMin);
    SetValues(newMin, newMax, newPosition, newPage, false);
}

// --- Painting ---

void YScrollBar::Paint(YDrawer& drawer) {
    // A textured style painted track and thumb with the decoration.
    if (TexturedStyle()) return;
    UpdateThumb(GetArrowLength(), GetMinimalThumb());
    PaintPlain(drawer);
}

void YScrollBar::PaintPlain(YDrawer& drawer) {
    constexpr uint32_t kTrack = 0xFF22262C, kArrowFace = 0xFF343A44, kArrowMark = 0xFFB8C0CC,
                       kThumb = 0xFF6C7686, kThumbHot = 0xFF8A96A8, kDisabledMark = 0xFF5A606A;
    const YPoint shown = GetEffectiveSize();
    if (shown.x <= 0 || shown.y <= 0) return;
    const bool horizontal = IsHorizontal();
    const bool enabled = GetEffectiveEnabled() & 0x01;
    const int32_t a = std::min(GetArrowLength(), GetLength() / 2);
    const int32_t thick = horizontal ? shown.y : shown.x;
    // Along-axis spans as rectangles of the control.
    auto span = [&](int32_t from, int32_t to) {
        return horizontal ? YRect{from, 0, to, shown.y - 1} : YRect{0, from, shown.x - 1, to};
    };
    drawer.FillRectangle({0, 0, shown.x - 1, shown.y - 1}, kTrack, YMixingMode::Copy);
    const uint32_t mark = enabled ? kArrowMark : kDisabledMark;
    for (int32_t end = 0; end < 2 && a > 0; ++end) {
        const YRect zone = end ? span(GetLength() - a, GetLength() - 1) : span(0, a - 1);
        drawer.FillRectangle({zone.x1 + 1, zone.y1 + 1, zone.x2 - 1, zone.y2 - 1}, kArrowFace,
                             YMixingMode::Copy);
        const int32_t cx = (zone.x1 + zone.x2) / 2, cy = (zone.y1 + zone.y2) / 2;
        const int32_t r = std::max(2, std::min(a, thick) / 4);
        const int32_t sign = end ? 1 : -1;
        if (horizontal)
            drawer.FillTriangle({cx + sign * r, cy}, {cx - sign * r, cy - r}, {cx - sign * r, cy + r}, mark,
                                YMixingMode::Copy);
        else
            drawer.FillTriangle({cx, cy + sign * r}, {cx - r, cy - sign * r}, {cx + r, cy - sign * r}, mark,
                                YMixingMode::Copy);
    }
    if (!enabled || thumbLast < thumbFirst) return;
    const YRect thumb = span(thumbFirst, thumbLast);
    const bool hot = dragging || Has(YControlFlag::Hovered);
    drawer.FillRoundRectangle({thumb.x1 + (horizontal ? 0 : 2), thumb.y1 + (horizontal ? 2 : 0),
                               thumb.x2 - (horizontal ? 0 : 2), thumb.y2 - (horizontal ? 2 : 0)},
                              3, hot ? kThumbHot : kThumb, YMixingMode::Copy);
}
