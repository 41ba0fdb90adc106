#pragma once
#include <cstdint>
#include <vector>

#include "gui/core/YControlLayout.h"

// The grid layout ("grid"): controls in rows and columns, added cell by cell
// in reading order; a control may span columns ("hspan") and rows
// ("vspan"). Columns and rows take the size of their widest and highest
// cells, columns with layout ratios share the free width and, with
// "verticalfill", rows with ratios the free height. The grid fills its rows
// from the top of the rectangle and answers the part below its last row. A
// control's layout value holds its column span (low 16 bits) and row span
// (high 16 bits).
// Threads: the GUI thread.
class YGridLayout : public YControlLayout {
public:
    struct Row {
        int32_t height = 0;
        bool plasticOnly = false;
    };

    YGridLayout(YControl* owner, int32_t columns);

    // The base attributes, then "columns" (which empties every cell) and
    // "verticalfill".
    void ReadAttributes(YXMLItem& element) override;
    // "hspan" (the next control follows the spanned cells) and "vspan".
    void ReadControlAttributes(YControl& control, YXMLItem& element) override;
    // Into the cursor's cell (a control there leaves it); the cursor moves on.
    void Add(YControl& control) override;
    void RemoveControl(YControl& control) override;
    void SetSpan(YControl& control, int32_t count, bool advance) override;
    YRect Arrange(YControl& owner, YRect r) override;
    void Measure(YControl& owner, YLayoutMeasure& values, const YExtentFunctions& functions) override;
    uint8_t GetResizable() override;

    // A grid holds at most this many cells; a row past them throws
    // YException (code 256), so that a description's "columns" or "hspan"
    // cannot make it take the memory.
    static constexpr int64_t kMaxCells = int64_t(1) << 20;

    void AddRow();
    // Leaves the cursor's cell empty.
    void SkipCell();

    int32_t GetColumns() const noexcept { return columns; }
    int32_t GetRowCount() const noexcept { return int32_t(rows.size()); }
    YControl* CellAt(int32_t row, int32_t column) const;
    const Row& GetRow(int32_t index) const { return rows[size_t(index)]; }
    static int32_t ColumnSpan(const YControl& control) noexcept;
    static int32_t RowSpan(const YControl& control) noexcept;
    static void SetRowSpan(YControl& control, int32_t count) noexcept;

    bool verticalFill = false;

private:
    // Throws when rowCount rows of columnCount cells pass kMaxCells.
    static void CheckCells(int64_t rowCount, int64_t columnCount);
    void MoveCursor();
    // The visible control that starts at the cell, or null.
    YControl* VisibleAt(int32_t row, int32_t column) const;
    // Rows of plastic controls only take their height from the columns'
    // widths.
    void SetPlasticRowHeights(const std::vector<int32_t>& columnWidths);
    int32_t RowGap() const;
    int32_t ColumnGap() const;

    int32_t columns;
    int32_t cursorRow = 0, cursorColumn = 0;
    std::vector<Row> rows;
    std::vector<YControl*> cells;
};
