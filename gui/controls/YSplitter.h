#pragma once
#include <cstdint>
#include <vector>

#include "gui/controls/YValueLink.h"
#include "gui/core/YControl.h"

// A grid of child controls in columns and rows separated by bars the user
// drags. Column widths and row heights are real weights: the client area is
// shared out in proportion to them, never below what the cells' controls
// need. The sizes are kept in the window state. The cell controls are
// ordinary children of the splitter; a child without a cell is not placed.
// Threads: the GUI thread.
class YSplitter : public YControl {
public:
    struct Entry {
        YValueLink<double> size{0.0};
        int32_t minimal = 1;
    };
    // The style metrics of the bars' thickness.
    static constexpr int32_t kHSplitterSizeMetric = 22, kVSplitterSizeMetric = 23;
    // Pixels on each side of a bar that still grab it.
    static constexpr int32_t kBarMargin = 2;

    YSplitter(YControl* parent, const YString& id);
    ~YSplitter() override;

    void SetGridSize(int32_t columns, int32_t rows);
    // Inside the grid only; an empty column or row size takes the control's
    // layout ratio.
    void SetCellControl(int32_t column, int32_t row, YControl* control);
    YControl* GetCellControl(int32_t column, int32_t row) const;
    int32_t GetColumnCount() const noexcept { return int32_t(columns.size()); }
    int32_t GetRowCount() const noexcept { return int32_t(rows.size()); }
    Entry& GetColumn(int32_t index) { return columns[size_t(index)]; }
    Entry& GetRow(int32_t index) { return rows[size_t(index)]; }
    // The start and width of the column (client coordinates) as placed.
    YPoint GetColumnSpan(int32_t index) const;
    YPoint GetRowSpan(int32_t index) const;
    int32_t GetDraggedColumnBar() const noexcept { return draggedColumn; }
    int32_t GetDraggedRowBar() const noexcept { return draggedRow; }
    // Shares available pixels out among the entries (the sizes act as
    // weights, each kept at least at its minimum where the others can give).
    static void Distribute(std::vector<Entry>& entries, int32_t available);

    void ReadAttributes(YXMLItem& element) override;
    YPoint GetPreferredSize() override;
    uint8_t GetResizable() override;
    void Arrange() override;
    void Paint(YDrawer& drawer) override;
    int32_t OnEvent(YInputEvent& event) override;
    // Posts the change event with the splitter as argument.
    void OnChanged() override;
    int32_t GetMouseCursor(YPoint at, const YBitmap*& custom) override;
    bool WriteWindowState(YXMLItem& element) override;
    void RestoreWindowState(YXMLItem& element) override;

private:
    struct Cell {
        YControl* control = nullptr;
        int32_t minimalWidth = 1, minimalHeight = 1;
    };
    int32_t BarSize(bool columnBar) const;
    void ComputeMinimalSizes();
    // The bar whose zone holds the client coordinate, or -1.
    int32_t HitBar(const std::vector<Entry>& entries, int32_t at, int32_t zone) const;
    void DragBar(std::vector<Entry>& entries, int32_t bar, int32_t at, int32_t grab, int32_t zone);
    void OnChildDestroyed(YControlRecord* record);

    std::vector<Cell> cells;
    std::vector<Entry> columns, rows;
    int32_t draggedColumn = -1, draggedRow = -1;
    int32_t grabX = 0, grabY = 0;
};
