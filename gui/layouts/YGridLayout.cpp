/*
 * Keeps controls in a table of cells stored row by row and works out row heights and column widths
 * for it. Cells are filled through a cursor that wraps at the last column. Measure finds the size
 * the grid needs and adds it to the running values; Arrange reckons again from the controls'
 * current sizes, shares free space by ratio and places the controls. Both passes write the row
 * records, and Arrange starts from those the last Measure left. Plastic controls derive one extent
 * from the other, so rows holding nothing else get their height once the columns are known.
 */
#include "gui/layouts/YGridLayout.h"

#include <algorithm>

#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YHashedString.h"
#include "gui/core/YControl.h"
#include "gui/core/YStyleBase.h"
#include "io/xml/YXMLItem.h"

namespace {

bool IsPlastic(const YControl& c) {
    return c.Has(YControlFlag::Plastic);
}

} // namespace

YGridLayout::YGridLayout(YControl* owner, int32_t columnCount)
    : YControlLayout(owner), columns(std::max(1, columnCount)) {
    // One empty row from the start, so that the cursor at row 0, column 0 points to an existing
    // cell.
    AddRow();
}

// The half is read as a signed number, so 0xFFFF comes back as -1; the layout passes treat a span
// below 2 as a single cell. A layout value of 0x00020003 means 3 columns and 2 rows.
int32_t YGridLayout::ColumnSpan(const YControl& control) noexcept {
    return int16_t(uint32_t(control.layoutValue) & 0xFFFF);
}

int32_t YGridLayout::RowSpan(const YControl& control) noexcept {
    return int16_t(uint32_t(control.layoutValue) >> 16);
}

// Replaces the high half and keeps the column span. Only the low 16 bits of the count are stored.
void YGridLayout::SetRowSpan(YControl& control, int32_t count) noexcept {
    control.layoutValue =
        int32_t((uint32_t(control.layoutValue) & 0xFFFF) | (uint32_t(uint16_t(count)) << 16));
}

void YGridLayout::CheckCells(int64_t rowCount, int64_t columnCount) {
    // The factors are 64-bit, so the product of two 32-bit counts cannot overflow. With 1024
    // columns the limit is reached at 1024 rows.
    if (rowCount * columnCount <= kMaxCells) return;
    YFormatter formatter(YString("A grid layout may hold at most {0} cells."));
    formatter.AddInt(kMaxCells);
    throw YException::FromFormatter(YString(), formatter, YException::kData);
}

void YGridLayout::AddRow() {
    // Checked before anything grows, so a throw leaves the rows, cells and cursor as they were.
    CheckCells(int64_t(rows.size()) + 1, columns);
    rows.push_back({});
    // The cells are stored row by row, so a new row only appends and the existing cells keep their
    // index.
    cells.resize(cells.size() + size_t(columns), nullptr);
    cursorColumn = 0;
    cursorRow = int32_t(rows.size()) - 1;
}

// After the last cell of the last row the cursor rests one row past the end, and that row is made
// only when the cursor is used again. With 2 columns, two added controls leave the cursor at row 1
// while there is still 1 row, so a full grid gets no empty row below it.
void YGridLayout::MoveCursor() {
    if (cursorRow == int32_t(rows.size())) AddRow();
    if (++cursorColumn >= columns) {
        cursorColumn = 0;
        ++cursorRow;
    }
}

void YGridLayout::SkipCell() {
    MoveCursor();
}

YControl* YGridLayout::CellAt(int32_t row, int32_t column) const {
    if (row < 0 || column < 0 || row >= int32_t(rows.size()) || column >= columns) return nullptr;
    return cells[size_t(row) * size_t(columns) + size_t(column)];
}

YControl* YGridLayout::VisibleAt(int32_t row, int32_t column) const {
    YControl* c = CellAt(row, column);
    return c && c->Has(YControlFlag::Visible) ? c : nullptr;
}

void YGridLayout::Add(YControl& control) {
    // The row has to exist before the reference to its cell is taken, because growing the vector
    // may move the cells.
    if (cursorRow == int32_t(rows.size())) AddRow();
    YControl*& cell = cells[size_t(cursorRow) * size_t(columns) + size_t(cursorColumn)];
    if (cell) RemoveControl(*cell);
    cell = &control;
    YControlLayout::AddControl(control);
    // Both halves of the layout value are written, so whatever value the control brought along is
    // replaced by a span of one cell each way.
    SetSpan(control, 1, false);
    SetRowSpan(control, 1);
    MoveCursor();
}

void YGridLayout::RemoveControl(YControl& control) {
    YControlLayout::RemoveControl(control);
    // A spanning control is stored only in the cell where it starts, so there is one entry to
    // clear.
    const auto found = std::find(cells.begin(), cells.end(), &control);
    if (found != cells.end()) *found = nullptr;
}

void YGridLayout::SetSpan(YControl& control, int32_t count, bool advance) {
    control.layoutValue = int32_t((uint32_t(control.layoutValue) & 0xFFFF0000u) | uint16_t(count));
    // Add has already moved past the first cell, so a span of 3 moves the cursor 2 more.
    if (advance)
        for (int32_t i = 1; i < count; ++i) MoveCursor();
}

void YGridLayout::ReadAttributes(YXMLItem& element) {
    YControlLayout::ReadAttributes(element);
    if (const YXMLAttribute* a = element.FindAttribute(YHashedString("columns"))) {
        // No grid without a column: the cursor could never wrap.
        const int32_t newColumns = std::max(1, a->GetValue().GetInt());
        // Checked before the members change, so a refused column count leaves the grid as it was.
        CheckCells(int64_t(rows.size()), newColumns);
        columns = newColumns;
        // A cell's index depends on the column count, so the old entries cannot stay where they
        // are. The controls remain in the layout's list but have no cell.
        cells.assign(rows.size() * size_t(columns), nullptr);
        // A cursor column above 0 occurs only in an existing row, so this step leads at most one
        // row past the end, where MoveCursor and Add expect it.
        if (cursorColumn >= columns) {
            cursorColumn = 0;
            ++cursorRow;
        }
    }
    if (const YXMLAttribute* a = element.FindAttribute(YHashedString("verticalfill")))
        verticalFill = a->GetValue().GetBool();
}

void YGridLayout::ReadControlAttributes(YControl& control, YXMLItem& element) {
    if (const YXMLAttribute* a = element.FindAttribute(YHashedString("hspan"))) {
        const int32_t n = a->GetValue().GetInt();
        SetSpan(control, n, false);
        for (int32_t i = 1; i < n; ++i) MoveCursor();
    }
    if (const YXMLAttribute* a = element.FindAttribute(YHashedString("vspan")))
        SetRowSpan(control, a->GetValue().GetInt());
}

void YGridLayout::SetPlasticRowHeights(const std::vector<int32_t>& columnWidths) {
    for (int32_t r = 0; r < int32_t(rows.size()); ++r) {
        Row& row = rows[size_t(r)];
        // The flag is also set for rows without a visible cell of row span 1; those get height 0
        // here.
        if (!row.plasticOnly) continue;
        int32_t h = 0;
        for (int32_t c = 0; c < columns; ++c) {
            YControl* cell = VisibleAt(r, c);
            if (cell && IsPlastic(*cell) && RowSpan(*cell) <= 1)
                h = std::max(h, PlasticHeightFor(*cell, columnWidths[size_t(c)]));
        }
        row.height = h;
    }
}

int32_t YGridLayout::RowGap() const {
    // A negative space narrows the gap but never below 0: a metric of 6 with a space of -10 gives
    // 0. Without a style there is no gap.
    YStyleBase* s = FirstControlStyle();
    return s ? std::max(0, s->GetMetric(YStyleBase::kDefLayoutSpace) + space) : 0;
}

int32_t YGridLayout::ColumnGap() const {
    YStyleBase* s = FirstControlStyle();
    return s ? std::max(0, s->GetMetric(YStyleBase::kDefGridLayoutSpace) + space) : 0;
}

void YGridLayout::Measure(YControl&, YLayoutMeasure& v, const YExtentFunctions& functions) {
    const int32_t rowCount = int32_t(rows.size());
    // 1. Rows.
    bool anyPlasticRow = false;
    for (int32_t r = 0; r < rowCount; ++r) {
        Row& row = rows[size_t(r)];
        row.plasticOnly = true;
        row.height = 0;
        for (int32_t c = 0; c < columns; ++c) {
            YControl* cell = VisibleAt(r, c);
            // A control spanning several rows raises none of them; it gets the rows' heights as
            // they come out.
            if (!cell || RowSpan(*cell) > 1) continue;
            if (!IsPlastic(*cell)) row.plasticOnly = false;
            row.height = std::max(row.height, functions.height(*cell));
        }
        anyPlasticRow = anyPlasticRow || row.plasticOnly;
    }
    // 2. Columns from their single cells.
    std::vector<int32_t> colWidth(size_t(columns), 0), colRatio(size_t(columns), 0);
    int32_t usedColumns = 0, smallestSpan = 0, largestSpan = 0;
    bool anyCounted = false;
    for (int32_t c = 0; c < columns; ++c) {
        bool used = false;
        for (int32_t r = 0; r < rowCount; ++r) {
            // The height of these rows follows from the column widths in step 5, so letting them
            // widen a column would be circular.
            if (rows[size_t(r)].plasticOnly) continue;
            YControl* cell = VisibleAt(r, c);
            if (!cell) continue;
            // A span ends at the last column: with 4 columns, a span of 5 starting in column 2
            // counts as 2.
            const int32_t s = std::min(ColumnSpan(*cell), columns - c);
            smallestSpan = anyCounted ? std::min(smallestSpan, s) : s;
            largestSpan = anyCounted ? std::max(largestSpan, s) : s;
            anyCounted = used = true;
            if (s > 1) continue;
            if (IsPlastic(*cell)) {
                // This needs the row's height, which is why the rows are measured before the
                // columns.
                colWidth[size_t(c)] =
                    std::max(colWidth[size_t(c)], PlasticWidthFor(*cell, rows[size_t(r)].height));
            } else {
                colWidth[size_t(c)] = std::max(colWidth[size_t(c)], functions.width(*cell));
                colRatio[size_t(c)] = std::max(colRatio[size_t(c)], cell->layoutRatio.x);
            }
        }
        usedColumns += used;
    }
    // Nothing but plastic-only rows: the running values stay untouched.
    if (!anyCounted) return;
    // 3. Spanning cells, shortest spans first.
    for (int32_t s = std::max(2, smallestSpan); s <= largestSpan; ++s)
        for (int32_t c = 0; c < columns; ++c)
            for (int32_t r = 0; r < rowCount; ++r) {
                if (rows[size_t(r)].plasticOnly) continue;
                YControl* cell = VisibleAt(r, c);
                if (!cell || std::min(ColumnSpan(*cell), columns - c) != s) continue;
                const int32_t w = functions.width(*cell);
                int64_t sum = 0;
                int32_t firstRatio = -1;
                for (int32_t k = c; k < c + s; ++k) {
                    sum += colWidth[size_t(k)];
                    if (colRatio[size_t(k)] > 0) {
                        firstRatio = k;
                        break;
                    }
                }
                if (firstRatio < 0) {
                    int64_t excess = w - sum;
                    if (excess <= 0) continue;
                    // No width to share in proportion to, so the first column takes all of it, and
                    // the control's ratio too.
                    if (sum == 0) {
                        colWidth[size_t(c)] = int32_t(excess);
                        colRatio[size_t(c)] = std::max(colRatio[size_t(c)], cell->layoutRatio.x);
                        continue;
                    }
                    // The excess is shared in proportion to the widths, each time out of what is
                    // left, so that rounding loses nothing. Widths 10, 10, 10 under a control of
                    // 40: the excess of 10 goes out as 3, 3 and 4.
                    int64_t rest = sum;
                    for (int32_t k = c; k < c + s; ++k) {
                        const int32_t old = colWidth[size_t(k)];
                        // Once the widths are used up nothing is left to share.
                        const int64_t add = rest > 0 ? int64_t(old) * excess / rest : 0;
                        rest -= old;
                        excess -= add;
                        colWidth[size_t(k)] = int32_t(old + add);
                    }
                    continue;
                }
                if (w <= sum) continue;
                // Columns without a ratio keep their width and the ratio columns split the rest.
                // For a control of 100 over a fixed column of 20 and ratios 1 and 3, wide is 80
                // and the columns need 20 and 60.
                int64_t wide = w, ratioSum = 0;
                for (int32_t k = c; k < c + s; ++k) {
                    if (colRatio[size_t(k)] == 0) wide -= colWidth[size_t(k)];
                    ratioSum += colRatio[size_t(k)];
                }
                for (int32_t k = c; k < c + s; ++k)
                    if (colRatio[size_t(k)] > 0 && ratioSum > 0)
                        colWidth[size_t(k)] =
                            std::max(colWidth[size_t(k)], int32_t(colRatio[size_t(k)] * wide / ratioSum));
            }
    // 4. Ratio columns keep their proportions.
    int64_t totalRatio = 0;
    for (int32_t ratio : colRatio) totalRatio += ratio;
    if (totalRatio > 0) {
        // The smallest total at which each ratio column reaches its own width. Ratios 1 and 2 with
        // widths 30 and 40 ask for 90 and 60; u is 90 and the columns become 30 and 60.
        int64_t u = 0;
        for (int32_t c = 0; c < columns; ++c)
            if (colRatio[size_t(c)] > 0)
                u = std::max(u, int64_t(colWidth[size_t(c)]) * totalRatio / colRatio[size_t(c)]);
        for (int32_t c = 0; c < columns; ++c)
            if (colRatio[size_t(c)] > 0) colWidth[size_t(c)] = int32_t(colRatio[size_t(c)] * u / totalRatio);
    }
    // 5. Rows of plastic controls take their height from their columns.
    if (anyPlasticRow) SetPlasticRowHeights(colWidth);
    // 6. The grid's size; 7. the running values.
    const int32_t rowGap = RowGap(), columnGap = ColumnGap();
    int64_t width = int64_t(usedColumns - 1) * columnGap;
    for (int32_t w : colWidth) width += w;
    int64_t height = 0;
    for (const Row& row : rows)
        if (row.height > 0) height += row.height + rowGap;
    // One gap below the last row is part of the height, and it remains when no row has any. Rows
    // of 20 and 30 with a gap of 5 take 60; no rows take 5.
    height = std::max<int64_t>(0, height - rowGap) + rowGap;
    v.consumedHeight += int32_t(height);
    v.innerHeight -= int32_t(height);
    // Must come before innerHeight is raised to 0, because the overshoot is read from its negative
    // value. With 0 before and 60 taken it is -60, so gapTop is the whole gap of 5; with 58
    // before, only 2.
    v.gapTop = std::max(0, std::min(-v.innerHeight, rowGap));
    v.gapLeft = v.gapRight = 0;
    v.innerHeight = std::max(0, v.innerHeight);
    v.innerWidth = std::max(v.innerWidth, int32_t(width));
}

YRect YGridLayout::Arrange(YControl&, YRect R) {
    const int32_t rowCount = int32_t(rows.size());
    // Rectangles include their last pixel, hence the 1 added here and the 1 taken off for right
    // and bottom edges below.
    const int32_t W = R.x2 - R.x1 + 1;
    const int32_t rowGap = RowGap(), columnGap = ColumnGap();
    // 1. Column extents from the single cells of the rows that are not
    // plastic only.
    std::vector<int32_t> extent(size_t(columns), 0), colRatio(size_t(columns), 0),
        coverage(size_t(columns), 0);
    for (int32_t c = 0; c < columns; ++c)
        for (int32_t r = 0; r < rowCount; ++r) {
            // Steps 1 and 2 still read the flags and heights from the last pass over the rows;
            // step 3 resets them, so it cannot move up.
            if (rows[size_t(r)].plasticOnly) continue;
            YControl* cell = VisibleAt(r, c);
            if (!cell) continue;
            const int32_t s = std::min(ColumnSpan(*cell), columns - c);
            if (s <= 1) {
                if (IsPlastic(*cell))
                    extent[size_t(c)] =
                        std::max(extent[size_t(c)], PlasticWidthFor(*cell, rows[size_t(r)].height));
                else if (cell->layoutRatio.x != 0)
                    colRatio[size_t(c)] = std::max(colRatio[size_t(c)], cell->layoutRatio.x);
                else
                    extent[size_t(c)] = std::max(extent[size_t(c)], cell->GetEffectiveSize().x +
                                                                        2 * cell->effectiveLayoutBorder.x);
            }
            // Counts the columns a span runs over as well, so that a column without a control of
            // its own still gets its gap.
            for (int32_t k = c; k < c + std::max(1, s); ++k) ++coverage[size_t(k)];
        }
    // 2. Spanning cells.
    for (int32_t c = 0; c < columns; ++c)
        for (int32_t r = 0; r < rowCount; ++r) {
            if (rows[size_t(r)].plasticOnly) continue;
            YControl* cell = VisibleAt(r, c);
            if (!cell) continue;
            const int32_t s = std::min(ColumnSpan(*cell), columns - c);
            if (s < 2) continue;
            const int32_t w =
                IsPlastic(*cell) ? PlasticWidthFor(*cell, rows[size_t(r)].height) : cell->minimalSize.x;
            int64_t E = 0, ratioSum = 0;
            int32_t Q = 0;
            for (int32_t k = c; k < c + s; ++k) {
                E += extent[size_t(k)];
                ratioSum += colRatio[size_t(k)];
                Q = std::max(Q, colRatio[size_t(k)]);
            }
            // A spanning control with a ratio asks for no width but lifts the columns that hold
            // the highest ratio to its own. A ratio of 3 over columns with 0, 1, 1 gives 0, 3, 3;
            // over 0, 0 it gives 3, 3.
            if (cell->layoutRatio.x > 0) {
                if (Q < cell->layoutRatio.x)
                    for (int32_t k = c; k < c + s; ++k)
                        if (colRatio[size_t(k)] == Q) colRatio[size_t(k)] = cell->layoutRatio.x;
                continue;
            }
            const int64_t excess = w - E;
            if (excess <= 0) continue;
            if (Q > 0) {
                int64_t wide = w;
                for (int32_t k = c; k < c + s; ++k)
                    if (colRatio[size_t(k)] == 0) wide -= extent[size_t(k)];
                for (int32_t k = c; k < c + s; ++k)
                    if (colRatio[size_t(k)] > 0)
                        extent[size_t(k)] =
                            std::max(extent[size_t(k)], int32_t(colRatio[size_t(k)] * wide / ratioSum));
            } else {
                // Shared evenly, the first column taking the remainder: 11 over three columns
                // gives 5, 3 and 3.
                const int64_t each = excess / s;
                extent[size_t(c)] += int32_t(excess - each * (s - 1));
                for (int32_t k = c + 1; k < c + s; ++k) extent[size_t(k)] += int32_t(each);
            }
        }
    int32_t usedColumns = 0;
    int64_t totalRatio = 0;
    for (int32_t c = 0; c < columns; ++c) {
        usedColumns += coverage[size_t(c)] > 0;
        totalRatio += colRatio[size_t(c)];
    }
    // 3. Rows.
    std::vector<int32_t> rowRatio(size_t(rowCount), 0);
    bool anyPlasticRow = false;
    // Heights are rebuilt from the controls' present sizes, since these may differ from the
    // measured extents.
    for (int32_t r = 0; r < rowCount; ++r) {
        Row& row = rows[size_t(r)];
        row.plasticOnly = true;
        row.height = 0;
        for (int32_t c = 0; c < columns; ++c) {
            YControl* cell = VisibleAt(r, c);
            if (!cell || RowSpan(*cell) > 1) continue;
            const int32_t h = (cell->IsCollapsed() ? cell->collapsedSize.y : cell->size.y) +
                              2 * cell->effectiveLayoutBorder.y;
            row.height = std::max(row.height, h);
            rowRatio[size_t(r)] = std::max(rowRatio[size_t(r)], cell->layoutRatio.y);
            if (!IsPlastic(*cell)) row.plasticOnly = false;
        }
        anyPlasticRow = anyPlasticRow || row.plasticOnly;
    }
    // 4. Vertical fill: the ratio rows share the free height.
    if (verticalFill) {
        int64_t H = R.y2 - R.y1 + 1;
        int32_t n = 0;
        int64_t ratioLeft = 0;
        for (int32_t r = 0; r < rowCount; ++r) {
            const Row& row = rows[size_t(r)];
            if (rowRatio[size_t(r)] == 0 && row.height > 0) H -= row.height;
            if (rowRatio[size_t(r)] != 0 || row.height > 0) ++n;
            ratioLeft += rowRatio[size_t(r)];
        }
        H -= int64_t(std::max(n - 1, 0)) * rowGap;
        for (int32_t r = 0; r < rowCount; ++r) {
            if (rowRatio[size_t(r)] == 0) continue;
            // Each row takes its share of what is left, so the last one gets the rounding: 101
            // over ratios 1 and 1 gives 50 and 51.
            const int64_t h = ratioLeft > 0 ? rowRatio[size_t(r)] * H / ratioLeft : 0;
            rows[size_t(r)].height = int32_t(h);
            H -= h;
            ratioLeft -= rowRatio[size_t(r)];
        }
    }
    // 5. The ratio columns share the free width.
    int64_t F = W - int64_t(std::max(usedColumns, 1) - 1) * columnGap;
    for (int32_t c = 0; c < columns; ++c)
        if (colRatio[size_t(c)] == 0) F -= extent[size_t(c)];
    for (int32_t c = 0; c < columns; ++c) {
        if (colRatio[size_t(c)] <= 0) continue;
        const int64_t share = totalRatio > 0 ? colRatio[size_t(c)] * F / totalRatio : 0;
        // A ratio column is never narrower than its extent, and what it takes beyond its share is
        // missing for the later ones. With 100 free, ratios 1 and 1 and extents 70 and 0, the
        // columns get 70 and 30.
        extent[size_t(c)] = std::max(extent[size_t(c)], int32_t(share));
        F -= extent[size_t(c)];
        totalRatio -= colRatio[size_t(c)];
    }
    // 6. Rows of plastic controls take their height from their columns.
    if (anyPlasticRow) SetPlasticRowHeights(extent);
    // 7. Column edges; 8. placement.
    std::vector<int32_t> start(size_t(columns) + 1, R.x1);
    for (int32_t c = 0; c < columns; ++c)
        start[size_t(c) + 1] =
            start[size_t(c)] + extent[size_t(c)] + (coverage[size_t(c)] > 0 ? columnGap : 0);
    int32_t y = R.y1;
    for (int32_t r = 0; r < rowCount; ++r) {
        const Row& row = rows[size_t(r)];
        // A row without height takes no gap either, and controls starting in it are not placed.
        if (row.height <= 0) continue;
        for (int32_t c = 0; c < columns; ++c) {
            YControl* cell = VisibleAt(r, c);
            if (!cell) continue;
            const int32_t s = std::max(1, std::min(ColumnSpan(*cell), columns - c));
            const int32_t spanRows = std::max(1, RowSpan(*cell));
            // For y 10, rows of 20 and 30, a gap of 5 and a row span of 2, bottom is 9 + 50 + 5 =
            // 64.
            int32_t bottom = y - 1;
            for (int32_t k = r; k < std::min(rowCount, r + spanRows); ++k) bottom += rows[size_t(k)].height;
            bottom += (spanRows - 1) * rowGap;
            cell->PlaceInCell({start[size_t(c)], y, start[size_t(c + s)] - columnGap - 1, bottom});
        }
        y += row.height + rowGap;
    }
    return {R.x1, y, R.x2, R.y2};
}

uint8_t YGridLayout::GetResizable() {
    uint8_t answer = 0;
    for (YControl* cell : cells) {
        if (!cell || !cell->Has(YControlFlag::Visible)) continue;
        if (cell->layoutRatio.x > 0) answer |= cell->GetResizable() & 0x01;
        // Row ratios have an effect only with vertical fill, so without it the grid never reports
        // vertical resizing (0x02).
        if (verticalFill && cell->layoutRatio.y > 0) answer |= cell->GetResizable() & 0x02;
    }
    return uint8_t(answer);
}
