#pragma once
#include <cstdint>

#include "gui/core/YControl.h"

class YScrollBar;

// The base of the controls that show a vertical, scrolling column of rows
// (lists, menus, trees): a vertical scroll bar along the right edge whose
// range is in pixels of content, the row height, the check-box column's
// geometry, three posted events and the attributes every list shares. The
// derived class keeps the rows, measures them (setting the row height) and
// paints them; row line r's top edge is the client top + r * rowHeight - the
// bar's position.
// Threads: the GUI thread.
class YListBox : public YControl {
public:
    // listFlags bits.
    static constexpr uint8_t kItemChecks = 0x01, kHeightsInPixels = 0x02;

    YListBox(YControl* parent, const YString& id);
    ~YListBox() override;

    // "itemchecks", "itemheight", "minvisiblerows" after the control's own.
    void ReadAttributes(YXMLItem& element) override;
    // Grows both ways.
    uint8_t GetResizable() override { return 0x03; }

    YScrollBar* GetScrollBar() const noexcept { return scrollBar; }
    // The client height the rows are shown in.
    int32_t GetRowsHeight() const noexcept;
    // Sets the bar from the number of row lines: 0 .. lines * rowHeight - 1,
    // a page of the rows' height (at least 1), the position kept inside.
    void UpdateScrollRange(int32_t rowLines);
    // Scrolls so that the row line is visible; remembered until the rows
    // were measured when the row height is not known yet.
    void BringRowIntoView(int32_t row, bool notify);
    // The derived class calls it after measuring: runs a remembered request.
    void OnRowsMeasured();

    int32_t rowHeight = 0;
    // Posted when the current row or the selected rows change.
    YEvent<YControlRecord> selectionChanged;
    // Of the same kind; nothing here fires it.
    YEvent<YControlRecord> secondEvent;
    // Posted on Enter in a single-selection list on a current row without a
    // check box.
    YEvent<YControlRecord> enterPressed;
    uint8_t listFlags = 0;
    int32_t checkBoxSize = 0;
    int32_t checkBoxMargin = 4;
    int32_t minVisibleRows = 2;
    // A fixed row height; 0 or less: the rows are measured.
    int32_t itemHeight = 0;

private:
    YScrollBar* scrollBar = nullptr;
    int32_t pendingViewRow = -1;
    bool pendingNotify = false;
};
