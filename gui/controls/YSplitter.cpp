/*
 * Divides its area into a grid of cells with draggable bars between the columns and between the
 * rows. Column and row sizes are kept as fractional pixels; Arrange fits them to the space through
 * Distribute and places the cells' controls by the resulting spans. Dragging a bar shifts size
 * between its two neighbours and then asks for a new layout, so it passes through the same
 * fitting. Spans, painting and hit testing all cut the sizes to whole pixels in the same way,
 * which keeps the bars where the pointer finds them.
 */
#include "gui/controls/YSplitter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "graphics/YDrawer.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YControlConstants.h"
#include "gui/core/YAttributeAccess.h"
#include "gui/core/YStyleBase.h"
#include "gui/style/YTexturedStyle.h"
#include "io/xml/YXMLItem.h"

namespace YSplitterDetail {

constexpr int32_t kNoBackgroundType = 1, kControlType = 4;
constexpr int32_t kCursorSize = 10;

int32_t Truncate(double value) noexcept {
    // The cast to an integer is undefined for values outside its range, so the value is clamped
    // first, and NaN or infinity gives 0. Fractions are cut towards zero: 99.7 becomes 99.
    return std::isfinite(value) ? int32_t(std::clamp(std::trunc(value), -2147483647.0, 2147483647.0)) : 0;
}

} // namespace YSplitterDetail

YSplitter::YSplitter(YControl* parent, const YString& controlId) : YControl(parent, controlId) {
    controlType = YSplitterDetail::kNoBackgroundType;
    Clear(YControlFlag::TabStop);
    Set(YControlFlag::UseParentHelp);
    Set(YControlFlag::RepaintOnPress);
    Set(YControlFlag::CursorFromParent);
}

// The cells go before the base destroys the children: their destroyed
// events must find no handler of this splitter.
YSplitter::~YSplitter() {
    DisconnectAll();
}

void YSplitter::SetGridSize(int32_t columnCount, int32_t rowCount) {
    columnCount = std::max(columnCount, 0);
    rowCount = std::max(rowCount, 0);
    // The cells lie row by row, so a cell's index depends on the column count: column 1 of row 1
    // is index 3 in a grid of two columns and 4 in one of three. They are therefore copied by
    // position into a new grid before the counts change. A control whose cell is cut off loses
    // only its cell and is not destroyed here.
    std::vector<Cell> grid(size_t(columnCount) * size_t(rowCount));
    const int32_t oldColumns = GetColumnCount();
    for (int32_t r = 0; r < std::min(rowCount, GetRowCount()); ++r)
        for (int32_t c = 0; c < std::min(columnCount, oldColumns); ++c)
            grid[size_t(r) * size_t(columnCount) + size_t(c)] =
                cells[size_t(r) * size_t(oldColumns) + size_t(c)];
    cells = std::move(grid);
    columns.resize(size_t(columnCount));
    rows.resize(size_t(rowCount));
    InvalidateMinimalSize();
    RelayoutOrArrange();
}

void YSplitter::SetCellControl(int32_t column, int32_t row, YControl* control) {
    if (column < 0 || row < 0 || column >= GetColumnCount() || row >= GetRowCount()) return;
    cells[size_t(row) * columns.size() + size_t(column)].control = control;
    if (!control) return;
    // A child deleted on its own leaves no dangling cell.
    control->controlEvents[kDestroyedEvent].ConnectHandler(this, &YSplitter::OnChildDestroyed);
    Entry& c = columns[size_t(column)];
    // The control's layout ratio is used as the size only while the column has none yet, so a size
    // that was dragged or set earlier survives. The negated comparison also catches NaN.
    if (!(c.size.Get() > 1e-10)) c.size.Set(control->layoutRatio.x);
    Entry& r = rows[size_t(row)];
    if (!(r.size.Get() > 1e-10)) r.size.Set(control->layoutRatio.y);
}

void YSplitter::OnChildDestroyed(YControlRecord* record) {
    // Only the cell is emptied; its column and row keep their sizes.
    for (Cell& cell : cells)
        if (cell.control == record->control) cell.control = nullptr;
}

YControl* YSplitter::GetCellControl(int32_t column, int32_t row) const {
    if (column < 0 || row < 0 || column >= GetColumnCount() || row >= GetRowCount()) return nullptr;
    return cells[size_t(row) * columns.size() + size_t(column)].control;
}

int32_t YSplitter::BarSize(bool columnBar) const {
    return GetStyleInstance().GetMetric(columnBar ? kVSplitterSizeMetric : kHSplitterSizeMetric);
}

void YSplitter::ComputeMinimalSizes() {
    for (Entry& e : columns) e.minimal = 1;
    for (Entry& e : rows) e.minimal = 1;
    for (int32_t r = 0; r < GetRowCount(); ++r)
        for (int32_t c = 0; c < GetColumnCount(); ++c) {
            Cell& cell = cells[size_t(r) * columns.size() + size_t(c)];
            cell.minimalWidth = cell.minimalHeight = 1;
            if (YControl* control = cell.control) {
                cell.minimalWidth = control->minimalSize.x + 2 * control->effectiveLayoutBorder.x;
                cell.minimalHeight = control->minimalSize.y + 2 * control->effectiveLayoutBorder.y;
            }
            // A column is as wide as its most demanding cell plus one pixel: a control of 100 with
            // a border of 4 makes a cell of 108 and a column of at least 109. An empty cell counts
            // as 1.
            columns[size_t(c)].minimal = std::max(columns[size_t(c)].minimal, 1 + cell.minimalWidth);
            rows[size_t(r)].minimal = std::max(rows[size_t(r)].minimal, 1 + cell.minimalHeight);
        }
}

void YSplitter::Distribute(std::vector<Entry>& entries, int32_t available) {
    double total = 0;
    for (Entry& e : entries) {
        // Sizes below the minimum, and NaN through the negated comparison, are raised before the
        // total is taken, so that each entry enters the scaling with a usable share.
        if (!(e.size.Get() >= e.minimal)) e.size.Set(e.minimal);
        total += std::max(e.size.Get(), 1.0);
    }
    const double c = available > 0 ? available : 0;
    // Scaling keeps the proportions while the sum moves to the available length. An empty list has
    // the total 0 and is left out, which also avoids dividing by it.
    if (total >= 1 && total != c)
        for (Entry& e : entries) e.size.Set(std::max(std::min(e.size.Get() * c / total, c), 1.0));
    // Scaling down can push entries below their minimum again. With minimums of 100 and 20, sizes
    // of 100 and 300 and 200 available, the scaled sizes are 50 and 150: a deficit of 50 against a
    // surplus of 130. The second entry gives up 50, and both end at 100.
    int64_t deficit = 0, surplus = 0;
    for (Entry& e : entries) {
        const int64_t d = YSplitterDetail::Truncate(e.size.Get() - e.minimal);
        (d < 0 ? deficit : surplus) += d < 0 ? -d : d;
    }
    // When the surplus cannot cover the deficit, the proportional sizes stay, even below the
    // minimums, so that the entries share the shortage. Shortfalls of less than a pixel are
    // ignored.
    if (deficit < 1 || surplus < deficit) return;
    int64_t missing = deficit;
    for (Entry& e : entries) {
        const int64_t d = YSplitterDetail::Truncate(e.size.Get() - e.minimal);
        if (d < 0) {
            e.size.Set(e.minimal);
        } else if (d > 0 && missing > 0) {
            // Entries give in order, the earlier ones first and each down to its minimum at most,
            // until the missing pixels are covered.
            const int64_t given = std::min(d, missing);
            e.size.Set(e.size.Get() - double(given));
            missing -= given;
        }
    }
}

YPoint YSplitter::GetPreferredSize() {
    ComputeMinimalSizes();
    int64_t width = 0, height = 0;
    for (const Entry& e : columns) width += e.minimal;
    for (const Entry& e : rows) height += e.minimal;
    // There is one bar fewer than there are columns, and each takes its own size plus a margin on
    // both sides.
    if (!columns.empty()) width += int64_t(columns.size() - 1) * (BarSize(true) + 2 * kBarMargin);
    if (!rows.empty()) height += int64_t(rows.size() - 1) * (BarSize(false) + 2 * kBarMargin);
    return {int32_t(std::min<int64_t>(width, kNoBound)), int32_t(std::min<int64_t>(height, kNoBound))};
}

uint8_t YSplitter::GetResizable() {
    uint8_t bits = 0;
    for (const Cell& cell : cells)
        if (cell.control && cell.control->Has(YControlFlag::Visible)) {
            if (cell.control->layoutRatio.x > 0) bits |= 1;
            if (cell.control->layoutRatio.y > 0) bits |= 2;
        }
    return bits;
}

// The result is a pair and not a place: x is the start, counted from the client area's edge, and y
// the length. Sizes of 99.7 and 100.3 with 8 pixels for the bar and its margins put the second
// column at 99 + 8 = 107 with the length 100. The index must be a valid column.
YPoint YSplitter::GetColumnSpan(int32_t index) const {
    int32_t start = 0;
    for (int32_t i = 0; i < index; ++i)
        start += YSplitterDetail::Truncate(columns[size_t(i)].size.Get()) + BarSize(true) + 2 * kBarMargin;
    return {start, YSplitterDetail::Truncate(columns[size_t(index)].size.Get())};
}

YPoint YSplitter::GetRowSpan(int32_t index) const {
    int32_t start = 0;
    for (int32_t i = 0; i < index; ++i)
        start += YSplitterDetail::Truncate(rows[size_t(i)].size.Get()) + BarSize(false) + 2 * kBarMargin;
    return {start, YSplitterDetail::Truncate(rows[size_t(index)].size.Get())};
}

void YSplitter::Arrange() {
    YControl::Arrange();
    // The minimums are renewed before the sizes are distributed, since Distribute reads them from
    // the entries. Only the length without the bars and their margins is shared out.
    ComputeMinimalSizes();
    const int32_t width = clientRect.x2 - clientRect.x1 + 1, height = clientRect.y2 - clientRect.y1 + 1;
    const int32_t columnBars = std::max(GetColumnCount() - 1, 0), rowBars = std::max(GetRowCount() - 1, 0);
    Distribute(columns, width - columnBars * (BarSize(true) + 2 * kBarMargin));
    Distribute(rows, height - rowBars * (BarSize(false) + 2 * kBarMargin));
    for (int32_t r = 0; r < GetRowCount(); ++r) {
        const YPoint y = GetRowSpan(r);
        for (int32_t c = 0; c < GetColumnCount(); ++c) {
            YControl* control = cells[size_t(r) * columns.size() + size_t(c)].control;
            if (!control) continue;
            const YPoint x = GetColumnSpan(c);
            control->PlaceInCell({clientRect.x1 + x.x, clientRect.y1 + y.x, clientRect.x1 + x.x + x.y - 1,
                                  clientRect.y1 + y.x + y.y - 1});
        }
    }
}

void YSplitter::Paint(YDrawer& drawer) {
    auto* textured = dynamic_cast<YTexturedStyle*>(&GetStyleInstance());
    const auto paintBar = [&](const YRect& bar, int32_t kind, bool dragged) {
        if (textured) {
            textured->PaintSplitterBar(*this, drawer, bar, kind, dragged);
            return;
        }
        // Without the style's bar images: a band in the text colour.
        drawer.FillRectangle(bar, YControlConstants::WithAlpha(GetStyleColor(0), dragged ? 110 : 45),
                             YMixingMode::AlphaBlend);
    };
    const YRect area = clientRect;
    for (int32_t c = 0; c + 1 < GetColumnCount(); ++c) {
        const YPoint x = GetColumnSpan(c);
        // The bar starts one margin after the column's last pixel; the margin on its other side
        // stays free too.
        const int32_t left = area.x1 + x.x + x.y + kBarMargin;
        paintBar({left, area.y1, left + BarSize(true) - 1, area.y2}, 2, c == draggedColumn);
    }
    for (int32_t r = 0; r + 1 < GetRowCount(); ++r) {
        const YPoint y = GetRowSpan(r);
        const int32_t top = area.y1 + y.x + y.y + kBarMargin;
        paintBar({area.x1, top, area.x2, top + BarSize(false) - 1}, 1, r == draggedRow);
    }
}

int32_t YSplitter::HitBar(const std::vector<Entry>& entries, int32_t at, int32_t zone) const {
    int64_t start = 0;
    for (size_t i = 0; i + 1 < entries.size(); ++i) {
        // The sum uses the same whole pixels as GetColumnSpan and GetRowSpan. The zone takes in
        // the margins, so a bar can be caught slightly beside its painted band. The result is the
        // index of the entry before the bar, and the last entry has no bar after it.
        start += YSplitterDetail::Truncate(entries[i].size.Get());
        if (at >= start && at < start + zone) return int32_t(i);
        start += zone;
    }
    return -1;
}

void YSplitter::DragBar(std::vector<Entry>& entries, int32_t bar, int32_t at, int32_t grab, int32_t zone) {
    Entry& first = entries[size_t(bar)];
    Entry& second = entries[size_t(bar) + 1];
    int64_t before = 0;
    for (int32_t j = 0; j < bar; ++j)
        before += YSplitterDetail::Truncate(entries[size_t(j)].size.Get() + zone);
    // The wanted size is the pointer's place less the grab offset and everything before the entry.
    // With sizes 100 and 200, minimums 40 and 50 and a grab offset of 3, a pointer at 283 asks for
    // 280, but 300 - 50 allows only 250, so the sizes become 250 and 50.
    const int64_t wanted = int64_t(at) - grab - before;
    const int64_t pair = YSplitterDetail::Truncate(first.size.Get() + second.size.Get());
    // The pair keeps its sum, so the other entries do not move. When the pair is too small for
    // both minimums, the first entry's minimum wins.
    const int64_t width = std::max<int64_t>(first.minimal, std::min<int64_t>(wanted, pair - second.minimal));
    first.size.Set(double(width));
    second.size.Set(double(pair - width));
}

int32_t YSplitter::OnEvent(YInputEvent& event) {
    const YPoint at{event.X - totalPosition.x - clientRect.x1, event.Y - totalPosition.y - clientRect.y1};
    const int32_t zoneX = BarSize(true) + 2 * kBarMargin, zoneY = BarSize(false) + 2 * kBarMargin;
    const bool inside = at.x >= 0 && at.y >= 0 && at.x <= clientRect.x2 - clientRect.x1 &&
                        at.y <= clientRect.y2 - clientRect.y1;
    switch (event.Type) {
    case kLeftDown: {
        if (!inside) return 1;
        const int32_t column = HitBar(columns, at.x, zoneX), row = HitBar(rows, at.y, zoneY);
        // Where a column bar and a row bar cross, both are hit and then dragged together; -1 marks
        // the direction that is not dragged.
        if (column < 0 && row < 0) return 1;
        draggedColumn = column;
        draggedRow = row;
        // The grab offset is the pointer's distance from the end of the entry before the bar.
        // Taking it off again in DragBar keeps the bar from jumping to the pointer at the first
        // move.
        if (column >= 0) grabX = at.x - GetColumnSpan(column).x - GetColumnSpan(column).y;
        if (row >= 0) grabY = at.y - GetRowSpan(row).x - GetRowSpan(row).y;
        InvalidateControl();
        return 1;
    }
    case kMouseMove:
        if (draggedColumn < 0 && draggedRow < 0) return 1;
        // The pointer is not tested against the client area here, so a drag goes on when it
        // leaves; DragBar holds the sizes within their limits.
        if (draggedColumn >= 0) DragBar(columns, draggedColumn, at.x, grabX, zoneX);
        if (draggedRow >= 0) DragBar(rows, draggedRow, at.y, grabY, zoneY);
        InvalidateControl();
        RelayoutOrArrange();
        return 1;
    case kLeftUp:
        if (draggedColumn < 0 && draggedRow < 0) break;
        draggedColumn = draggedRow = -1;
        InvalidateControl();
        return 1;
    default:
        break;
    }
    return YControl::OnEvent(event);
}

void YSplitter::OnChanged() {
    PostOwnerEventA(*this);
}

int32_t YSplitter::GetMouseCursor(YPoint at, const YBitmap*& custom) {
    // During a drag the cursor follows the dragged bar and not the pointer, which may run ahead of
    // a bar that has reached its limit.
    int32_t column = draggedColumn, row = draggedRow;
    if (column < 0 && row < 0) {
        const YPoint p{at.x - clientRect.x1, at.y - clientRect.y1};
        if (p.x >= 0 && p.y >= 0 && p.x <= clientRect.x2 - clientRect.x1 &&
            p.y <= clientRect.y2 - clientRect.y1) {
            column = HitBar(columns, p.x, BarSize(true) + 2 * kBarMargin);
            row = HitBar(rows, p.y, BarSize(false) + 2 * kBarMargin);
        }
    }
    custom = nullptr;
    if (column >= 0 && row >= 0) return YSplitterDetail::kCursorSize;
    if (column >= 0) return YControlConstants::kCursorArrowLeftRight;
    if (row >= 0) return YControlConstants::kCursorArrowUpDown;
    return YControl::GetMouseCursor(at, custom);
}

void YSplitter::ReadAttributes(YXMLItem& element) {
    YControl::ReadAttributes(element);
    if (const YVariant* v = YAttributeAccess::Find(element, "background"))
        controlType = v->GetBool() ? YSplitterDetail::kControlType : YSplitterDetail::kNoBackgroundType;
    int32_t columnCount = 1, rowCount = 1;
    if (const YVariant* v = YAttributeAccess::Find(element, "columns")) columnCount = v->GetInt();
    if (const YVariant* v = YAttributeAccess::Find(element, "rows")) rowCount = v->GetInt();
    // Each cell costs memory: a described grid stays within reason.
    constexpr int32_t kMostCells = 4096;
    columnCount = std::clamp(columnCount, 0, kMostCells);
    // The row limit depends on the columns, so the product stays within the limit: 100 columns
    // allow 4096 / 100 = 40 rows.
    rowCount = std::clamp(rowCount, 0, columnCount > 0 ? kMostCells / columnCount : kMostCells);
    SetGridSize(columnCount, rowCount);
    if (columnCount < 1 || rowCount < 1) return;
    int32_t child = 0;
    // The children fill the grid row by row: with three columns, the fourth child goes to column 0
    // of row 1. Children beyond the last cell get none.
    for (int32_t r = 0; r < rowCount && child < GetChildCount(); ++r)
        for (int32_t c = 0; c < columnCount && child < GetChildCount(); ++c)
            SetCellControl(c, r, GetChild(child++));
}

bool YSplitter::WriteWindowState(YXMLItem& element) {
    YControl::WriteWindowState(element);
    const auto write = [&](const char* format, size_t index, double value) {
        YVariant v;
        v.SetDouble(value);
        element.SetAttribute(YHashedString::Copied((std::string(format) + std::to_string(index)).c_str()), v);
    };
    // Each size gets an attribute of its own, named by prefix and index, such as row0 or columns1.
    // RestoreWindowState builds the same names, so the prefixes must change together.
    for (size_t r = 0; r < rows.size(); ++r) write("row", r, rows[r].size.Get());
    for (size_t c = 0; c < columns.size(); ++c) write("columns", c, columns[c].size.Get());
    return true;
}

void YSplitter::RestoreWindowState(YXMLItem& element) {
    YControl::RestoreWindowState(element);
    // A stored size is used only when it is one: finite and not negative.
    const auto read = [&](const char* format, size_t index, Entry& entry) {
        const YVariant* v =
            YAttributeAccess::Find(element, (std::string(format) + std::to_string(index)).c_str());
        if (!v) return;
        const double value = v->GetDouble();
        // A missing or unusable entry leaves the present size alone.
        if (std::isfinite(value) && value >= 0) entry.size.Set(value);
    };
    for (size_t r = 0; r < rows.size(); ++r) read("row", r, rows[r]);
    for (size_t c = 0; c < columns.size(); ++c) read("columns", c, columns[c]);
    // The stored sizes need not match the present area. The layout scales them to it, so sizes of
    // 100 and 300 in a length of 200 come back as 50 and 150 where the minimums allow.
    RelayoutOrArrange();
}
