/*
 * Shows the rows of an item source in one or more columns and turns mouse and key input into
 * changes of the current row, the marks, the check states and the row order. Actualise is the hub
 * after a layout or a change of rows: it refreshes the source, repairs the current index, measures
 * rows and columns, sets the scroll bar and then runs a postponed scroll. Painting and hit testing
 * rely on the row height, column width and bar position it leaves behind. Input goes from OnEvent
 * through Press or OnKeyDown to ClickItem, which first offers a click to the row and the control's
 * hooks. In single selection the current row is the selection; in multiple selection the rows
 * carry their own marks, and an anchor row serves Shift ranges.
 */
#include "gui/controls/YListControl.h"

#include <algorithm>

#include "graphics/YDrawer.h"
#include "graphics/YFont.h"
#include "graphics/YLabelContent.h"
#include "gui/controls/YControlConstants.h"
#include "gui/controls/YScrollBar.h"
#include "gui/core/YAttributeAccess.h"
#include "gui/core/YExecuteOnChange.h"
#include "gui/core/YStyleBase.h"
#include "gui/core/YWindowPainter.h"
#include "gui/style/YTexturedStyle.h"
#include "io/xml/YXMLItem.h"

namespace YListControlDetail {

constexpr int32_t kVkReturn = 13, kVkEscape = 27, kVkPageUp = 33, kVkPageDown = 34, kVkEnd = 35, kVkHome = 36,
                  kVkLeft = 37, kVkUp = 38, kVkRight = 39, kVkDown = 40, kVkDelete = 46, kVkA = 65;
constexpr int32_t kCursorLink = 4, kCursorNo = 5;
constexpr uint8_t kStateSelected = YListItemInterface::kSelected;
// Until the style paints list rows: the current row's highlight over the
// window's background, and the check box frame at the text colour.
constexpr uint32_t kHighlight = 0x803070C0u;

// Leaves the output alone when the attribute is absent; the result tells the caller so, and a
// missing attribute then keeps the flag's present setting.
bool Flag(const YXMLItem& element, const char* name, bool& out) {
    const YVariant* v = YAttributeAccess::Find(element, name);
    if (v) out = v->GetBool();
    return v != nullptr;
}

bool SameTextNoCase(const YString& a, const YString& b) {
    // The length test comes first because the comparison covers just the length of the first text;
    // without it a prefix would count as equal.
    return a.Length() == b.Length() && a.CompareNoCase(0, b, 0, a.Length()) == 0;
}

// Rectangles that do not meet give a result whose right or bottom edge lies before the opposite
// one, which IsEmpty recognises.
YRect Intersect(const YRect& a, const YRect& b) noexcept {
    return {std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}
bool IsEmpty(const YRect& r) noexcept {
    // Both edges belong to the rectangle, so x1 equal to x2 is still one pixel wide and not empty.
    return r.x2 < r.x1 || r.y2 < r.y1;
}

} // namespace YListControlDetail

namespace ylc = YListControlDetail;

YListControl::YListControl(YControl* parent, const YString& controlId) : YListBox(parent, controlId) {
    controlType = 4;
    Clear(YControlFlag::StyleBit01);
    // Rows are painted relative to the bar's position, so a change of the bar has to repaint the
    // list.
    GetScrollBar()->controlEvents[kChangeEvent].ConnectHandler(this, &YListControl::OnScrollBarChanged);
}

YListControl::~YListControl() {
    // The source is deleted only under the ownership flag; otherwise it belongs to someone else
    // and must outlive its use here.
    if (HasListFlag(kOwnsItemSource)) delete itemSource;
    itemSource = nullptr;
}

void YListControl::OnScrollBarChanged(YControlRecord*) {
    InvalidateControl();
}

int32_t YListControl::Count() {
    // A missing source counts as an empty list, so loops bounded by Count() can use the source
    // without a null test of their own.
    return itemSource ? itemSource->Count() : 0;
}

YListItemInterface* YListControl::GetRow(int32_t index) {
    // Gives null for an index outside the rows, including the -1 that HitTest returns for a miss.
    return index >= 0 && index < Count() ? itemSource->GetItem(index) : nullptr;
}

void YListControl::ReadAttributes(YXMLItem& element) {
    YListBox::ReadAttributes(element);
    bool on = false;
    if (ylc::Flag(element, "multiselect", on)) SetListFlag(kMultiSelect, on);
    if (ylc::Flag(element, "selectonmove", on)) SetListFlag(kSelectOnMove, on);
    if (ylc::Flag(element, "itemmovable", on)) SetListFlag(kItemMovable, on);
    if (ylc::Flag(element, "computecolumncount", on)) SetListFlag(kComputeColumnCount, on);
    if (const YVariant* v = YAttributeAccess::Find(element, "columncount")) columnCount = v->GetInt();
    if (const YVariant* v = YAttributeAccess::Find(element, "columnwidth")) columnWidth = v->GetInt();
    // Here "selected" is a row index, unlike in the saved window state, where it is an id text. It
    // is ignored when the source does not have that row yet, and no event is posted.
    if (const YVariant* v = YAttributeAccess::Find(element, "selected")) {
        const int32_t index = v->GetInt();
        if (index >= 0 && index < Count()) SelectItem(YIntRequest::Value(index), false);
    }
}

// --- Measuring ---

void YListControl::ComputeRowHeight() {
    YStyleBase& style = GetStyleInstance();
    if (itemHeight <= 0) {
        if (itemSource) itemSource->Refresh();
        const int32_t clientWidth = clientRect.x2 - clientRect.x1 + 1;
        // A client area less than two pixels wide is treated as not laid out: rows are then
        // measured without a width limit instead of being wrapped into a sliver.
        const int32_t w = clientWidth < 2 ? INT32_MAX : clientWidth;
        const int32_t n = Count();
        int32_t tallest = 0;
        for (int32_t i = 0; i < n; ++i) {
            YListItemInterface* row = itemSource->GetItem(i);
            // A row with a check box has less width for its text, the box plus a margin on both
            // sides, which can make a wrapping row taller.
            const int32_t c =
                (listFlags & kItemChecks) && row->HasCheckBox() ? 2 * checkBoxMargin + checkBoxSize : 0;
            tallest = std::max(tallest, row->GetHeight(*this, w - c, i == GetCurrentIndex()));
        }
        // All rows share the tallest row's height, since positions are computed as line times row
        // height.
        rowHeight = tallest;
    } else {
        // A fixed height is scaled by the style unless the flag says it is already in pixels, and
        // it is then raised to the font's line height so that text is not cut.
        const int32_t h = (listFlags & kHeightsInPixels) ? itemHeight : style.ScaleY(itemHeight);
        const YFont* font = style.GetControlFont(fontIndex, *this, GetEffectiveEnabled());
        rowHeight = std::max(h, font && font->GetFace() ? font->GetFace()->GetLineHeight() : 0);
    }
    // The style's default height is the lower limit for both ways of measuring, so an empty list
    // can have a usable row height too.
    rowHeight = std::max(rowHeight, style.ScaleY(style.GetMetric(kDefaultListBoxItemHeight)));
    checkBoxSize = style.ScaleX(style.GetMetric(kListBoxItemCheckBoxSize));
}

// Fits as many columns as the widest label allows. With a client width of 300 and a widest label
// of 80, each column needs 100, so there are 3 columns, or fewer when there are fewer rows.
void YListControl::ComputeColumns(int32_t n) {
    const int32_t clientWidth = std::max(0, clientRect.x2 - clientRect.x1 + 1);
    if (HasListFlag(kComputeColumnCount)) {
        columnCount = 1;
        YControl* window = GetRoot();
        YWindowPainter* painter = window ? window->GetWindowPainter() : nullptr;
        // Measuring labels needs a drawer from the window's painter. Without a window or painter,
        // or with a single row, the count stays at the 1 set above.
        YDrawer* drawer = painter && n > 1 ? painter->CreatePaintContextDrawer(*this) : nullptr;
        if (drawer) {
            int32_t widest = 0;
            for (int32_t i = 0; i < n; ++i) {
                YListItemInterface* row = itemSource->GetItem(i);
                uint8_t state = 0;
                row->GetState(state);
                YLabelRef label(nullptr);
                row->GetLabel(label, *this, state);
                int32_t w = 0, h = 0;
                const_cast<YLabelContent&>(YLabelContent::Of(label)).Measure(*drawer, w, h);
                widest = std::max(widest, w);
            }
            // The drawer was created for this measuring and has to be handed back to the same
            // painter.
            painter->DestroyPaintContextDrawer(*this, drawer);
            columnCount = std::max(1, std::min(n, clientWidth / (widest + 20)));
        }
    }
    // Whole-number division: a width of 310 in 3 columns gives 103 each and leaves one pixel at
    // the right unused.
    columnWidth = clientWidth / std::max(1, columnCount);
}

void YListControl::UpdateBar(int32_t n) {
    YScrollBar& bar = *GetScrollBar();
    const int32_t columns = std::max(1, columnCount);
    // The number of lines is rounded up so that a partly filled last line can be scrolled to: 7
    // rows in 3 columns make 3 lines, 60 pixels at a row height of 20.
    const int64_t content64 = int64_t(std::max(0, rowHeight)) * ((int64_t(n) + columns - 1) / columns);
    const int32_t content = int32_t(std::min<int64_t>(content64, INT32_MAX));
    // A valid position is remembered; when the bar reports a negative one, the remembered position
    // is used in its place.
    int32_t p = bar.GetPosition();
    if (p >= 0)
        bar.rememberedPosition = p;
    else if (bar.rememberedPosition >= 0)
        p = bar.rememberedPosition;
    const int32_t page = std::max(1, std::min(content, GetRowsHeight()));
    // The outer max matters for an empty list: content 0 and page 1 would otherwise give position
    // -1.
    bar.SetValues(0, content - 1, std::max(0, std::min(content - page, p)), page, false);
    bar.InvalidateControl();
}

YPoint YListControl::GetPreferredSize() {
    // Measured first because the size below uses the row height and check box size that this call
    // sets.
    ComputeRowHeight();
    return {(2 * checkBoxMargin + checkBoxSize) * std::max(1, columnCount), minVisibleRows * rowHeight};
}

void YListControl::Arrange() {
    YControl::Arrange();
    // Indices of a running drag may no longer fit the rows after a new layout, so the drag is
    // dropped without an event.
    dragFrom = dragTo = -1;
    Actualise();
}

// Writes through the pointer, so an integer the list was bound to by SelectItem receives the new
// index too. It neither scrolls, repaints nor moves the anchor; callers do what they need.
void YListControl::WriteCurrent(int32_t index) {
    *currentIndex.current = index;
    currentIndex.changed = true;
}

void YListControl::Actualise() {
    if (!itemSource) {
        YScrollBar& bar = *GetScrollBar();
        // Without a source the bar gets a small dummy range and is disabled.
        bar.SetValues(0, 1, 0, 1, false);
        bar.InvalidateControl();
        bar.SetEnabled(false);
    } else {
        // The order matters: the row count must be current before the index is repaired, the row
        // height known before the bar is set, and the columns known before the number of lines can
        // be computed.
        itemSource->Refresh();
        const int32_t n = Count();
        if (GetCurrentIndex() < 0) WriteCurrent(0);
        // Moves the current index down past disabled rows. If none of the remaining rows is
        // enabled it reaches n, and the check that follows puts it on the last row.
        if (HasListFlag(kSkipDisabled))
            while (GetCurrentIndex() < n && !itemSource->GetItem(GetCurrentIndex())->IsEnabled())
                *currentIndex.current = GetCurrentIndex() + 1;
        // For an empty list this writes 0, so the current index can be 0 while there is no row;
        // use GetRow, which then gives null.
        if (GetCurrentIndex() >= n) WriteCurrent(std::max(0, n - 1));
        ComputeRowHeight();
        if (HasListFlag(kComputeColumnCount) && n <= 1) columnCount = 1;
        ComputeColumns(n);
        UpdateBar(n);
        // Marks the current row when no row is marked, without posting, since this is a repair and
        // not a choice of the user.
        if (HasListFlag(kMultiSelect) && HasListFlag(kKeepOneSelected) && n > 0) {
            bool any = false;
            for (int32_t i = 0; i < n && !any; ++i) any = itemSource->GetItem(i)->IsSelected();
            if (!any) SetItemSelected(GetCurrentIndex(), true, false);
        }
    }
    if (pendingScrollIndex >= 0) {
        const int32_t row = pendingScrollIndex;
        // Cleared before the call because ScrollTo stores the index again if the row height is
        // still unknown.
        pendingScrollIndex = -1;
        ScrollTo(row);
    }
    InvalidateControl();
}

// --- Geometry ---

YRect YListControl::GetItemRect(int32_t index) {
    // The result for a bad index is empty by IsEmpty, so InvalidateItem does nothing with it.
    if (index < 0 || index >= Count()) return {0, 0, -1, -1};
    const bool grid = columnCount >= 2;
    const int32_t c = grid ? index % columnCount : 0;
    const int32_t r = grid ? index / columnCount : index;
    const int32_t s = GetScrollBar()->GetPosition();
    const int32_t left = clientRect.x1 + c * columnWidth;
    // Computed in 64 bits and clamped to half the range, so that adding the row height below
    // cannot overflow for rows far out of view.
    const int32_t top = int32_t(std::clamp<int64_t>(int64_t(clientRect.y1) + int64_t(r) * rowHeight - s,
                                                    INT32_MIN / 2, INT32_MAX / 2));
    return {left, top, left + columnWidth - 1, top + rowHeight - 1};
}

int32_t YListControl::HitTest(YPoint at) {
    const int32_t n = Count();
    // Also keeps the divisions below from dividing by zero before the first measuring.
    if (n == 0 || columnWidth <= 0 || rowHeight <= 0) return -1;
    const int32_t columns = std::max(1, columnCount);
    // Clamped, so a point in the leftover strip right of the last column still belongs to that
    // column.
    const int32_t c = std::clamp((at.x - clientRect.x1) / columnWidth, 0, columns - 1);
    const int64_t y = int64_t(at.y) + GetScrollBar()->GetPosition() - clientRect.y1;
    const int64_t index = c + int64_t(columns) * (y / rowHeight);
    // A free cell in the last line, or the space below it, gives an index of n or more and counts
    // as a miss.
    return index < 0 || index >= n ? -1 : int32_t(index);
}

YRect YListControl::CheckBoxCell(const YRect& row) const noexcept {
    const int32_t left = row.x1 + checkBoxMargin;
    // Centred in the row: a box of 13 in a row of 20 starts 10 - 6 = 4 pixels down and ends at 16.
    const int32_t top = row.y1 + rowHeight / 2 - checkBoxSize / 2;
    return {left, top, left + checkBoxSize - 1, top + checkBoxSize - 1};
}

bool YListControl::InCheckBox(int32_t index, YPoint at) {
    YListItemInterface* row = GetRow(index);
    // The check column must be switched on for the list and the row must have a box; otherwise a
    // press there is an ordinary click.
    if (!row || !(listFlags & kItemChecks) || !row->HasCheckBox()) return false;
    const YRect cell = CheckBoxCell(GetItemRect(index));
    return at.x >= cell.x1 && at.x <= cell.x2 && at.y >= cell.y1 && at.y <= cell.y2;
}

// --- Selection and checks ---

void YListControl::PostSelection() {
    selectionChanged.Post(YControlRecord{nullptr, this, nullptr});
}

// A request takes one of three forms: a pointer binds the current index to the caller's integer,
// which must then stay alive; a value is written to whichever integer is bound now; the remaining
// form goes back to the list's own integer. An index outside the rows is ignored.
void YListControl::SelectItem(const YIntRequest& request, bool notify) {
    const int32_t wanted = request.pointer ? *request.pointer : request.value;
    if (!itemSource || wanted < 0 || wanted >= Count()) return;
    if (request.pointer) {
        currentIndex.changed = true;
        // When nothing changes, the method returns in this and the two branches below before
        // moving the anchor, scrolling or posting.
        if (currentIndex.current == request.pointer) return;
        currentIndex.current = request.pointer;
    } else if (request.valueMode) {
        currentIndex.changed = true;
        if (*currentIndex.current == request.value) return;
        *currentIndex.current = request.value;
    } else {
        if (currentIndex.current == &currentIndex.own) return;
        currentIndex.current = &currentIndex.own;
    }
    // The selected row becomes the fixed end of a later Shift range.
    anchorIndex = GetCurrentIndex();
    InvalidateControl();
    ScrollTo(GetCurrentIndex());
    if (notify) PostSelection();
}

// Makes one row the whole selection in either mode. In multiple selection the marks are rebuilt
// and the event is posted even if the row was current already, because other rows may have been
// marked.
void YListControl::SelectIndex(int32_t index, bool notify) {
    if (!HasListFlag(kMultiSelect)) {
        SelectItem(YIntRequest::Value(index), notify);
        return;
    }
    if (index < 0 || index >= Count()) return;
    if (GetCurrentIndex() != index) {
        WriteCurrent(index);
        anchorIndex = index;
        InvalidateControl();
        ScrollTo(index);
    }
    for (int32_t i = 0; i < Count(); ++i) itemSource->GetItem(i)->SetSelected(false);
    InvalidateControl();
    SetItemSelected(index, true, false);
    if (notify) PostSelection();
}

uint8_t YListControl::GetItemState(int32_t index) {
    YListItemInterface* row = GetRow(index);
    // An index without a row reports plain enabled, neither selected nor checked.
    if (!row) return YListItemInterface::kEnabled;
    uint8_t state = 0;
    row->GetState(state);
    return state;
}

void YListControl::SetItemSelected(int32_t index, bool selected, bool notify) {
    // In single selection there are no marks to set, so the row is taken as null and the call does
    // nothing.
    YListItemInterface* row = HasListFlag(kMultiSelect) ? GetRow(index) : nullptr;
    if (!row || row->IsSelected() == selected) return;
    row->SetSelected(selected);
    InvalidateItem(index);
    if (notify) PostSelection();
}

void YListControl::SetAllSelected(bool selected, bool notify) {
    if (!HasListFlag(kMultiSelect)) return;
    for (int32_t i = 0; i < Count(); ++i) itemSource->GetItem(i)->SetSelected(selected);
    // Posts one event for the whole change, whether or not a mark really changed.
    if (notify) PostSelection();
    InvalidateControl();
}

bool YListControl::AreAllSelected() {
    // True for an empty list, since no row contradicts it.
    for (int32_t i = 0; i < Count(); ++i)
        if (!itemSource->GetItem(i)->IsSelected()) return false;
    return true;
}

void YListControl::SetItemCheck(int32_t index, int32_t state, bool notify) {
    YListItemInterface* row = GetRow(index);
    // Just the two low bits hold the check state, so 0 and 4 mean the same here. An equal state
    // returns early, which avoids needless events.
    if (!row || (row->GetCheckState() & 0x03) == (state & 0x03)) return;
    row->SetCheckState(state & 0x03);
    InvalidateItem(index);
    if (notify)
        checkChanged.Post(YListEventRecord{nullptr, this, nullptr, YListEventRecord::FromPointer(row)});
}

void YListControl::SetCheckOfSelected(int32_t state, bool notify) {
    if (!HasListFlag(kMultiSelect)) return;
    for (int32_t i = 0; i < Count(); ++i) {
        YListItemInterface* row = itemSource->GetItem(i);
        // Disabled rows keep their check state even when marked. Each row that changes posts its
        // own event when notify is set.
        if (row->IsSelected() && row->IsEnabled()) SetItemCheck(i, state, notify);
    }
    InvalidateControl();
}

void YListControl::ToggleCheck(int32_t index, bool notify) {
    YListItemInterface* row = GetRow(index);
    if (!row) return;
    // The clicked row decides the new state: 0 becomes 1, anything else becomes 0. If the row is
    // marked, the other marked rows get that same state instead of being inverted one by one, so
    // mixed rows end up alike.
    const int32_t state = (row->GetCheckState() & 0x03) == 0 ? 1 : 0;
    if (HasListFlag(kMultiSelect) && row->IsSelected())
        SetCheckOfSelected(state, notify);
    else if (row->IsEnabled())
        SetItemCheck(index, state, notify);
}

void YListControl::InvalidateItem(int32_t index) {
    YRect r = GetItemRect(index);
    if (!ylc::IsEmpty(r)) Invalidate(r);
}

// Scrolls by the least amount that shows the row in full. An index out of range goes to the
// nearest row, and before the first measuring the request is kept for Actualise.
void YListControl::ScrollTo(int32_t index) {
    const int32_t n = Count();
    if (n == 0) return;
    int32_t i = std::clamp(index, 0, n - 1);
    if (rowHeight <= 0) {
        pendingScrollIndex = i;
        return;
    }
    // From here on i is a grid line and no longer a row index.
    if (columnCount >= 2) i /= columnCount;
    YScrollBar& bar = *GetScrollBar();
    const int64_t top = int64_t(i) * rowHeight, bottom = top + rowHeight - 1;
    const int64_t p = bar.GetPosition(), g = bar.GetPageSize();
    if (!(p <= top && bottom <= p + g - 1)) {
        int64_t target = (p > top || g < rowHeight) ? top : bottom - g + 1;
        // Held so that the page ends no later than the range does; the lower limit is applied
        // after it and wins when the content is shorter than a page.
        if (target + g - 1 > bar.GetMax()) target = int64_t(bar.GetMax()) - g + 1;
        if (target < bar.GetMin()) target = bar.GetMin();
        const int32_t before = bar.GetPosition();
        bar.SetPosition(int32_t(std::clamp<int64_t>(target, INT32_MIN, INT32_MAX)), false);
        // The bar may not end up where it was asked to go, so the position is read back and the
        // change is run just when it really moved.
        if (bar.GetPosition() != before) {
            bar.InvalidateControl();
            ExecuteOnChange(bar);
        }
    }
    InvalidateControl();
}

int32_t YListControl::FindItemByIdText(const YString& text) {
    const int32_t n = Count();
    // The first row stands for the whole list: if it has no id text, no row is searched.
    if (text.IsEmpty() || n == 0 || !itemSource->GetItem(0)->HasIdText()) return -1;
    // The id as stored first, then without regard to case.
    int32_t similar = -1;
    for (int32_t i = 0; i < n; ++i) {
        YString id;
        itemSource->GetItem(i)->GetIdText(id);
        // An exact match wins even over an earlier similar one. With the ids "ab" and "AB", the
        // text "AB" finds row 1, while "Ab" finds row 0.
        if (id == text) return i;
        if (similar < 0 && ylc::SameTextNoCase(id, text)) similar = i;
    }
    return similar;
}

void YListControl::AddSeparator() {
    auto* rows = dynamic_cast<YListItemArray*>(itemSource);
    // Works on an item array alone, and not on an empty one, so a list does not begin with a
    // separator made here.
    if (!rows || rows->Count() == 0 || !rows->GetEntries()) return;
    YListItem* line = YListItem::FromMarkup(YString::Static("<hline>"), 0);
    // Disabled, so that the flag for skipping disabled rows passes over the line and a press on it
    // does nothing there.
    line->enabled = false;
    rows->GetEntries()->Add(line);
}

// --- Painting ---

void YListControl::Paint(YDrawer& drawer) {
    if (!itemSource) return;
    itemSource->Refresh();
    // The first visible row is found by dividing by the row height, so nothing is painted before
    // measuring.
    if (rowHeight <= 0) return;
    const YRect saved = drawer.GetClipRect();
    const YRect clip = ylc::Intersect(clientRect, saved);
    const int32_t n = Count();
    const int64_t first = int64_t(GetScrollBar()->GetPosition() / rowHeight) * std::max(1, columnCount);
    for (int64_t i = first; i < n; ++i) {
        const YRect r = GetItemRect(int32_t(i));
        // Rows come in order from top to bottom, so the first one below the client area ends the
        // loop. One that is merely clipped away is skipped instead, since its neighbours may need
        // painting.
        if (r.y1 > clientRect.y2) break;
        const YRect visible = ylc::Intersect(r, clip);
        if (ylc::IsEmpty(visible)) continue;
        // Limits each row to its own rectangle, so a long label cannot run into the next column or
        // out of the client area.
        drawer.SetClipRect(visible);
        PaintRow(drawer, r, int32_t(i));
    }
    drawer.SetClipRect(saved);
}

void YListControl::PaintCheckBox(YDrawer& drawer, const YRect& cell, uint8_t state) {
    if (auto* textured = dynamic_cast<YTexturedStyle*>(&GetStyleInstance())) {
        textured->PaintCheckIcon(*this, drawer, state & 0x03, cell);
        return;
    }
    const uint32_t text = GetStyleInstance().GetColor(0, *this, drawer.GetState());
    drawer.Rectangle(cell, text, YMixingMode::AlphaBlend);
    const int32_t check = state & 0x03;
    if (check == 0) return;
    // The mark is set in by 3 pixels: a cell covering 0..12 gets a mark over 3..9, and the third
    // state starts it at (3 + 9 + 1) / 2 = 6. A very small cell leaves an empty mark, which is not
    // drawn.
    YRect mark{cell.x1 + 3, cell.y1 + 3, cell.x2 - 3, cell.y2 - 3};
    // The third state fills the lower half only.
    if (check == 2) mark.y1 = (mark.y1 + mark.y2 + 1) / 2;
    if (!ylc::IsEmpty(mark)) drawer.FillRectangle(mark, text, YMixingMode::AlphaBlend);
}

void YListControl::PaintRow(YDrawer& drawer, const YRect& r, int32_t index) {
    YListItemInterface* row = GetRow(index);
    if (!row) return;
    uint8_t s = 0;
    row->GetState(s);
    // In single selection the row's own mark is not needed: the current row is shown as selected.
    // In multiple selection the marks alone decide.
    if (index == GetCurrentIndex() && !HasListFlag(kMultiSelect)) s |= ylc::kStateSelected;
    uint8_t e = GetEffectiveEnabled();
    // Clears the enabled bit, so a disabled row looks disabled in an enabled list.
    if (!row->IsEnabled()) e = uint8_t(e & ~0x01);
    // A row that paints itself is called before the drawer's state is changed, so leaving here
    // needs no restoring.
    if (row->PaintOwnRow(*this, drawer, r, s)) return;
    const uint8_t savedState = drawer.GetState();
    drawer.SetState(e);
    uint32_t fill = 0, frame = 0;
    // The row's own colours come first, then the textured style's background, then the plain
    // highlight for a selected row.
    if (row->GetRowColors(*this, s, r, fill, frame)) {
        // The top byte is the alpha; a colour with none is left out.
        if (fill >> 24) drawer.FillRectangle(r, fill, YMixingMode::AlphaBlend);
        if (frame >> 24) drawer.Rectangle(r, frame, YMixingMode::AlphaBlend);
    } else if (auto* textured = dynamic_cast<YTexturedStyle*>(&GetStyleInstance())) {
        textured->PaintItemBackground(
            *this, drawer, r, uint8_t((e & 0x01 ? 0x04 : 0x00) | (s & ylc::kStateSelected ? 0x08 : 0x00)),
            index == GetCurrentIndex());
    } else if (s & ylc::kStateSelected) {
        drawer.FillRectangle(r, ylc::kHighlight, YMixingMode::AlphaBlend);
    }
    int32_t x = r.x1;
    if ((listFlags & kItemChecks) && row->HasCheckBox()) {
        const YRect cell = CheckBoxCell(r);
        PaintCheckBox(drawer, cell, s);
        // The label begins after the box and its right margin; a row without a box uses the full
        // width.
        x = cell.x2 + checkBoxMargin;
    }
    YLabelRef label(nullptr);
    row->GetLabel(label, *this, s);
    PaintItem(drawer, label, {x, r.y1, r.x2, r.y2}, e);
    drawer.SetState(savedState);
}

void YListControl::PaintItem(YDrawer& drawer, const YLabelRef& label, YRect r, uint8_t paintState) {
    // Two pixels of space on both sides; a rectangle too narrow for that paints nothing.
    r.x1 += 2;
    r.x2 -= 2;
    if (ylc::IsEmpty(r)) return;
    const uint8_t savedState = drawer.GetState();
    drawer.SetState(paintState);
    // Painting changes nothing, so a shared content stays shared.
    const_cast<YLabelContent&>(YLabelContent::Of(label)).Paint(drawer, r, nullptr, 255);
    drawer.SetState(savedState);
}

// --- Input ---

void YListControl::ClickItem(const YInputEvent& event, int32_t index) {
    const int32_t n = Count();
    // Key presses and mouse moves come through here too. They match none of the hook cases below
    // and go straight to the selection, while the release of the left button ends here.
    if (event.Type == kLeftUp || index < 0 || index >= n) return;
    YListItemInterface* row = itemSource->GetItem(index);
    bool handled = false;
    // The row is asked first and the control's own hook only if the row declined. A true result
    // means the click was dealt with, and the selection stays as it is.
    if (event.Type == kLeftDoubleClick)
        handled = row->OnDoubleClick(*this) || OnItemDoubleClick(index);
    else if (event.Type == kRightDown)
        handled = row->OnRightClick(*this) || OnItemRightClick(index);
    else if (event.Type == kLeftDown)
        handled = row->OnClick(*this) || OnItemClick(index);
    if (handled) {
        InvalidateControl();
        return;
    }
    // A hook may have changed the rows.
    if (index >= Count()) return;
    if (!HasListFlag(kMultiSelect)) {
        // SelectItem posts just when the row differs, so clicking the current row again raises no
        // event.
        SelectItem(YIntRequest::Value(index), true);
        return;
    }
    const int32_t last = Count() - 1;
    const int32_t k = std::min(index, last);
    const bool shift = (event.Modifiers & kModifierShift) != 0;
    const bool ctrl = (event.Modifiers & kModifierCtrl) != 0;
    // Shift marks the range between the anchor and the clicked row and drops other marks. The
    // anchor stays, so with the anchor at 2 a click on 5 marks 2..5 and a following one on 0 marks
    // 0..2.
    if (shift) {
        for (int32_t i = 0; i <= last; ++i) itemSource->GetItem(i)->SetSelected(false);
        InvalidateControl();
        // The bounds tests cover an anchor left outside the rows, for example after rows were
        // removed.
        for (int32_t i = std::min(k, anchorIndex); i <= std::max(k, anchorIndex) && i <= last; ++i)
            if (i >= 0) itemSource->GetItem(i)->SetSelected(true);
        InvalidateItem(k);
        InvalidateItem(GetCurrentIndex());
        // Not SelectItem, because that would move the anchor and the next Shift click would start
        // from the wrong row.
        WriteCurrent(k);
    } else {
        YListItemInterface* target = itemSource->GetItem(k);
        if (ctrl) {
            // Ctrl inverts this one mark and leaves the others alone.
            target->SetSelected(!target->IsSelected());
        } else if (k == GetCurrentIndex()) {
            // On the current row, an unmarked row becomes the only marked one. If it is marked and
            // so is every other row, all marks are cleared; a partial selection stays as it is.
            if (!target->IsSelected()) {
                SetAllSelected(false, false);
                target->SetSelected(true);
            } else if (AreAllSelected()) {
                SetAllSelected(false, false);
            }
        } else {
            // An open top-level window of its own, not embedded in a host's.
            const bool ownWindow =
                IsRoot() && Has(YControlFlag::HasNativeWindow) && !Has(YControlFlag::HostAttached);
            // A menu keeps its marks when an already marked row is clicked.
            if (!(ownWindow && target->IsSelected())) SetAllSelected(false, false);
        }
        InvalidateItem(k);
        // Silent, because the post at the end covers the mark and the current row with one event.
        SelectItem(YIntRequest::Value(k), false);
        // SelectItem does nothing for the current row; the anchor follows
        // every plain or Ctrl click.
        anchorIndex = k;
    }
    PostSelection();
}

int32_t YListControl::Press(YInputEvent& event, YPoint at, bool mayCheck) {
    // Set before the hit test, so a press in free space also arms a drag that begins once the
    // pointer reaches a row.
    pressed = true;
    const int32_t i = HitTest(at);
    if (i < 0) return 1;
    // The box takes the press: toggling a check neither changes the current row nor the marks.
    // Moves pass false for mayCheck, so gliding over a box does not toggle it.
    if (mayCheck && event.Type == kLeftDown && InCheckBox(i, at)) {
        ToggleCheck(i, true);
        return 1;
    }
    // A press on a disabled row is consumed without effect under this flag.
    if (HasListFlag(kSkipDisabled) && !itemSource->GetItem(i)->IsEnabled()) return 1;
    ClickItem(event, i);
    return 1;
}

// Moves the dragged rows one step towards the row under the pointer, directly in the source.
// OnEvent calls it when the pointer is on a row other than the current one, and since t becomes
// current here, there is one step per row crossed.
void YListControl::ReorderStep(int32_t t) {
    const int32_t c = GetCurrentIndex();
    // Kept from the first step, so the final event can tell where the drag began.
    if (dragFrom < 0) dragFrom = c;
    const int32_t last = Count() - 1;
    if (!HasListFlag(kMultiSelect)) {
        itemSource->MoveItem(c, t);
    } else {
        const int32_t d = t - c;
        if (d < 0) {
            // Upwards the marked rows are taken from the top, and next keeps them from landing on
            // each other at the edge. With rows 1 and 3 marked and d = -1 they go to 0 and 2.
            int32_t next = 0;
            for (int32_t j = 0; j <= last; ++j) {
                if (!itemSource->GetItem(j)->IsSelected()) continue;
                const int32_t p = std::max(next, j + d);
                itemSource->MoveItem(j, std::clamp(p, 0, last));
                next = p + 1;
            }
        } else {
            // Downwards they are taken from the bottom, so a moved row is already behind the scan.
            // With last = 5, rows 3 and 5 marked and d = 1, row 5 stays and row 3 goes to 4.
            int32_t next = last;
            for (int32_t j = last; j >= 0; --j) {
                if (!itemSource->GetItem(j)->IsSelected()) continue;
                const int32_t p = std::min(next, j + d);
                itemSource->MoveItem(j, std::clamp(p, 0, last));
                next = p - 1;
            }
        }
    }
    WriteCurrent(t);
    anchorIndex = t;
    dragTo = t;
    ScrollTo(t);
    InvalidateControl();
    YListEventRecord record{nullptr, this, nullptr, YListEventRecord::FromMove(dragFrom, dragTo)};
    // Runs the handlers at once for every step, while itemsMoved is posted once when the drag
    // ends.
    itemsMoving.ExecuteImmediately(record);
}

void YListControl::FinishDrag() {
    // Without a reorder there is nothing to report, so the button release and the loss of focus
    // can both call this without a second event.
    if (dragFrom < 0) return;
    itemsMoved.Post(YListEventRecord{nullptr, this, nullptr, YListEventRecord::FromMove(dragFrom, dragTo)});
    dragFrom = -1;
    PostSelection();
}

void YListControl::EndDrag(bool cancel) {
    // Cancelling merely forgets the drag and its final event; the steps already made in the source
    // are not undone.
    if (cancel)
        dragFrom = -1;
    else
        FinishDrag();
    pressed = false;
}

int32_t YListControl::OnKeyDown(YInputEvent& event) {
    const int32_t c = GetCurrentIndex(), last = Count() - 1;
    const int32_t columns = std::max(1, columnCount);
    // Clamps the target to the rows and treats the key like a click there. Shift with an arrow key
    // therefore extends the range in multiple selection, and Ctrl inverts the target's mark.
    const auto go = [&](int64_t t) {
        ClickItem(event, int32_t(std::max<int64_t>(0, std::min<int64_t>(last, t))));
        return 1;
    };
    const bool multi = HasListFlag(kMultiSelect);
    switch (event.KeyCode) {
    case ylc::kVkReturn: {
        // Enter inverts the current row's mark in multiple selection. In single selection it
        // toggles the check box if the row has one, and otherwise posts the event.
        if (multi) {
            YListItemInterface* row = GetRow(c);
            if (row) SetItemSelected(c, !row->IsSelected(), true);
            return 1;
        }
        YListItemInterface* row = GetRow(c);
        if ((listFlags & kItemChecks) && row && row->HasCheckBox()) {
            ToggleCheck(c, true);
            return 1;
        }
        enterPressed.Post(YControlRecord{nullptr, this, nullptr});
        // The key counts as used when a handler is connected; otherwise the base control gets it.
        return enterPressed.HandlerCount() > 0 ? 1 : YControl::OnEvent(event);
    }
    case ylc::kVkEscape:
        if (!multi) return YControl::OnEvent(event);
        // Clears the marks without posting a selection event.
        SetAllSelected(false, false);
        return 1;
    case ylc::kVkPageUp:
    case ylc::kVkPageDown: {
        if (rowHeight <= 0) return 1;
        // Whole lines per page, times the columns: a page of 50 with a row height of 20 is 2
        // lines, which moves 6 rows in 3 columns.
        const int64_t q = GetScrollBar()->GetPageSize() / rowHeight;
        return go(int64_t(c) + (event.KeyCode == ylc::kVkPageUp ? -q : q) * columns);
    }
    case ylc::kVkEnd:
        return go(last);
    case ylc::kVkHome:
        return go(0);
    case ylc::kVkLeft:
        // With a single column the key is consumed but moves nothing.
        return columnCount >= 2 ? go(int64_t(c) - 1) : 1;
    case ylc::kVkRight:
        return columnCount >= 2 ? go(int64_t(c) + 1) : 1;
    case ylc::kVkUp:
        // One line up keeps the column. In the first line the target falls below 0 and is clamped:
        // from index 1 in 3 columns it is -2, so row 0.
        return go(int64_t(c) - columns);
    case ylc::kVkDown:
        return go(int64_t(c) + columns);
    case ylc::kVkDelete:
        return OnDeleteKey() ? 1 : YControl::OnEvent(event);
    case ylc::kVkA:
        if (multi && (event.Modifiers & kModifierCtrl)) {
            SetAllSelected(true, true);
            return 1;
        }
        return YControl::OnEvent(event);
    default:
        return YControl::OnEvent(event);
    }
}

int32_t YListControl::OnEvent(YInputEvent& event) {
    if (Count() == 0) return YControl::OnEvent(event);
    // Events come in window coordinates.
    const YPoint at{event.X - totalPosition.x, event.Y - totalPosition.y};
    const bool inside =
        at.x >= clientRect.x1 && at.x <= clientRect.x2 && at.y >= clientRect.y1 && at.y <= clientRect.y2;
    const uint8_t held = event.Modifiers & (kModifierCtrl | kModifierAlt | kModifierShift);
    switch (event.Type) {
    case kLeftDown:
    case kLeftDoubleClick:
        // Remembered so that moving the mouse during the second press of a double click does not
        // reorder rows.
        pressIsDoubleClick = event.Type == kLeftDoubleClick;
        dragFrom = dragTo = -1;
        if (!inside) return 1;
        return Press(event, at, true);
    case kRightDown:
    case kRightUp: {
        const int32_t i = HitTest(at);
        if (i >= 0) ClickItem(event, i);
        return 1;
    }
    case kLeftUp:
        pressIsDoubleClick = false;
        pressed = false;
        FinishDrag();
        if (!inside) return YControl::OnEvent(event);
        if (HitTest(at) == GetCurrentIndex()) ClickItem(event, GetCurrentIndex());
        return 1;
    case kMouseMove: {
        // In this mode the row under the pointer is selected without a button held, and the move
        // ends here, so neither dragging out nor reordering takes place.
        if (HasListFlag(kSelectOnMove)) {
            if (!inside) return 1;
            return Press(event, at, false);
        }
        if (!pressed) return 1;
        const int32_t i = HitTest(at);
        if (HasListFlag(kDragOut) && i >= 0) YControl::StartDragDrop(*this, dragText);
        if (!pressIsDoubleClick && HasListFlag(kItemMovable) && i >= 0 && i != GetCurrentIndex())
            ReorderStep(i);
        return 1;
    }
    case kMouseWheel:
        // The wheel with Ctrl, Alt or Shift held is left to the base control; without them it goes
        // to the scroll bar.
        if (held) return YControl::OnEvent(event);
        if (HasListFlag(kSelectOnMove)) return 1;
        return GetScrollBar()->OnEvent(event);
    case kKeyDown:
        return OnKeyDown(event);
    case kKeyUp:
        // The release of a key is consumed where its press belongs to the list, so the base
        // control does not see half of a key stroke. Enter and Escape repeat the conditions of
        // OnKeyDown for this.
        switch (event.KeyCode) {
        case ylc::kVkPageUp:
        case ylc::kVkPageDown:
        case ylc::kVkEnd:
        case ylc::kVkHome:
        case ylc::kVkLeft:
        case ylc::kVkUp:
        case ylc::kVkRight:
        case ylc::kVkDown:
        case ylc::kVkDelete:
            return 1;
        case ylc::kVkEscape:
            return HasListFlag(kMultiSelect) ? 1 : YControl::OnEvent(event);
        case ylc::kVkReturn: {
            YListItemInterface* row = GetRow(GetCurrentIndex());
            const bool checkRow = (listFlags & kItemChecks) && row && row->HasCheckBox();
            return HasListFlag(kMultiSelect) || checkRow || enterPressed.HandlerCount() > 0
                       ? 1
                       : YControl::OnEvent(event);
        }
        default:
            return YControl::OnEvent(event);
        }
    case kFocusOut:
        // Losing the focus ends the drag as a release would: the rows stay where they are and the
        // move is reported.
        pressed = false;
        FinishDrag();
        return YControl::OnEvent(event);
    case kFocusChange:
        if (!event.FocusGained) {
            pressed = false;
            FinishDrag();
        }
        return YControl::OnEvent(event);
    default:
        return YControl::OnEvent(event);
    }
}

int32_t YListControl::GetMouseCursor(YPoint at, const YBitmap*& custom) {
    const int32_t i = HitTest(at);
    if (i >= 0 && InCheckBox(i, at)) {
        // Over a check box a standard cursor tells whether its row is enabled; the bitmap output
        // is cleared so that no custom cursor remains in it.
        custom = nullptr;
        return itemSource->GetItem(i)->IsEnabled() ? ylc::kCursorLink : ylc::kCursorNo;
    }
    return YControl::GetMouseCursor(at, custom);
}

void YListControl::GetHelpEntry(YXMLItem& item) {
    // The base control's entry comes first and the name is then set for the selection mode. The
    // lines on reordering and on Ctrl and Shift are added just for lists where they apply.
    YControl::GetHelpEntry(item);
    const bool multi = HasListFlag(kMultiSelect);
    YAttributeAccess::SetText(item, "controlname",
                              YString::Static(multi ? "Multi-selection listbox" : "Listbox"));
    YControlConstants::AddHelpItem(item,
                                   "<control>Left mouse button</control> selects an item. If you click on a "
                                   "check-box, the item will be checked/unchecked.");
    if (HasListFlag(kItemMovable))
        YControlConstants::AddHelpItem(item,
                                       "<control>Left mouse button drag</control> changes the order of items "
                                       "by moving the selected item(s).");
    YControlConstants::AddHelpItem(item, "<control>Mouse-wheel</control> scrolls the view.");
    YControlConstants::AddHelpItem(item, "<control>Arrow keys</control>, <control>Page Up</control> and "
                                         "<control> Page Down</control> move the selection.");
    YControlConstants::AddHelpItem(item, "<control>Space</control> checks or unchecks the selected item(s).");
    YControlConstants::AddHelpItem(item, "<control>Home</control> key selects the first item, "
                                         "<control>End</control> selects the last one.");
    if (multi) {
        YControlConstants::AddHelpItem(
            item, "<control>Click with Ctrl</control> inverts the items selection state.");
        YControlConstants::AddHelpItem(item, "<control>Click with Shift</control> selects all items from the "
                                             "clicked one to the selected one.");
    }
}

// --- Window state ---

bool YListControl::WriteWindowState(YXMLItem& element) {
    // The state is stored by id text and not by index, so it still fits after rows were reordered,
    // added or removed. The result tells whether anything was written, the base control's part
    // included.
    bool wrote = YControl::WriteWindowState(element);
    const int32_t n = Count();
    if (n == 0 || !itemSource->GetItem(0)->HasIdText()) return wrote;
    if (YListItemInterface* current = GetRow(GetCurrentIndex())) {
        YString id;
        current->GetIdText(id);
        if (!id.IsEmpty()) {
            YAttributeAccess::SetText(element, "selected", id);
            wrote = true;
        }
    }
    const bool multi = HasListFlag(kMultiSelect), checks = (listFlags & kItemChecks) != 0;
    if (!multi && !checks) return wrote;
    for (int32_t i = 0; i < n; ++i) {
        YListItemInterface* row = itemSource->GetItem(i);
        YString id;
        row->GetIdText(id);
        // A row with an empty id could not be found again, so it is left out.
        if (id.IsEmpty()) continue;
        const int32_t check = checks ? (row->GetCheckState() & 0x03) : 0;
        const bool selected = multi && row->IsSelected();
        // Rows that are neither checked nor marked get no entry; restoring resets the rows first,
        // so their absence is enough.
        if (check == 0 && !selected) continue;
        YXMLItem& entry = element.AddSubItem(YString::Static("item"));
        YAttributeAccess::SetText(entry, "id", id);
        if (check != 0) {
            YVariant v;
            v.SetInt(check);
            entry.SetAttribute(YHashedString("check"), v);
        }
        if (selected) {
            YVariant v;
            v.SetInt(1);
            entry.SetAttribute(YHashedString("selected"), v);
        }
        wrote = true;
    }
    return wrote;
}

void YListControl::RestoreWindowState(YXMLItem& element) {
    YControl::RestoreWindowState(element);
    if (!itemSource) return;
    const int32_t n = Count();
    // Resets the rows directly, without events, because rows in their plain state have no entry
    // that could do it. This happens even when the rows have no ids and nothing can be restored.
    for (int32_t i = 0; i < n; ++i) {
        itemSource->GetItem(i)->SetCheckState(0);
        itemSource->GetItem(i)->SetSelected(false);
    }
    if (n == 0 || !itemSource->GetItem(0)->HasIdText()) return;
    if (const YVariant* v = YAttributeAccess::Find(element, "selected")) {
        const int32_t index = FindItemByIdText(v->GetString());
        // Scrolls to the row and posts when it differs from the current one. It comes before the
        // entries, since it does not touch the marks set there.
        if (index >= 0) SelectItem(YIntRequest::Value(index), true);
    }
    const bool multi = HasListFlag(kMultiSelect), checks = (listFlags & kItemChecks) != 0;
    if (!multi && !checks) return;
    for (YXMLItem* entry = element.GetFirstSubItem(); entry; entry = entry->GetNext()) {
        if (!XMLNamesEqual(entry->GetName(), YString::Static("item"))) continue;
        const YVariant* id = YAttributeAccess::Find(*entry, "id");
        const int32_t index = id ? FindItemByIdText(id->GetString()) : -1;
        // Entries whose row no longer exists are passed over.
        if (index < 0) continue;
        if (checks && itemSource->GetItem(index)->HasCheckBox()) {
            const YVariant* check = YAttributeAccess::Find(*entry, "check");
            // An entry may have been written for its mark alone; a missing "check" then means
            // unchecked. The same holds for a missing "selected" below.
            SetItemCheck(index, check ? check->GetInt() : 0, true);
        }
        if (multi) {
            const YVariant* selected = YAttributeAccess::Find(*entry, "selected");
            SetItemSelected(index, selected && selected->GetInt() != 0, true);
        }
    }
    InvalidateControl();
}
