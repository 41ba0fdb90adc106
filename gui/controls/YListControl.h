#pragma once
#include <cstdint>

#include "gui/controls/YListBox.h"
#include "gui/controls/YListItem.h"

class YDrawer;

// The argument of the list and tree events that name a row or a move: the
// queue posting filled in, the sender, an empty word and the fourth word
// (a row or node pointer, or a drag's from and to rows).
struct YListEventRecord {
    YPendingEventQueue* postedTo = nullptr;
    YControl* control = nullptr;
    void* third = nullptr;
    uint64_t fourth = 0;

    static uint64_t FromPointer(const void* p) noexcept { return uint64_t(reinterpret_cast<uintptr_t>(p)); }
    static uint64_t FromMove(int32_t from, int32_t to) noexcept {
        return uint64_t(uint32_t(from)) | uint64_t(uint32_t(to)) << 32;
    }
    template <typename T> T* Pointer() const noexcept { return reinterpret_cast<T*>(uintptr_t(fourth)); }
    int32_t MoveFrom() const noexcept { return int32_t(uint32_t(fourth)); }
    int32_t MoveTo() const noexcept { return int32_t(uint32_t(fourth >> 32)); }
};

// An int the list reads through a pointer: its own, or an owner's variable
// it was bound to. Every write through the list sets changed.
struct YIntLink {
    int32_t own = 0;
    int32_t* current = &own;
    bool changed = true;
    int32_t Get() const noexcept { return *current; }
};
// A change of the current row: a value (valueMode), an owner's int to
// follow (pointer set), or back to the list's own int (neither).
struct YIntRequest {
    int32_t value = 0;
    int32_t* pointer = nullptr;
    bool valueMode = true;
    static YIntRequest Value(int32_t v) noexcept { return {v, nullptr, true}; }
    static YIntRequest Bind(int32_t* p) noexcept { return {0, p, false}; }
};

// The list box: rows from an item source in one or more row-major columns,
// a current row, optional multi-selection and check boxes, reordering by
// dragging, keyboard, wheel and hover selection. Only the visible rows are
// visited when painting. The rows are identified by their index in the
// source; an owner that changes the rows calls Actualise.
// Threads: the GUI thread.
class YListControl : public YListBox {
public:
    // listControlFlags bits.
    static constexpr uint8_t kOwnsItemSource = 0x01, kMultiSelect = 0x02, kKeepOneSelected = 0x04,
                             kSelectOnMove = 0x08, kItemMovable = 0x10, kDragOut = 0x20,
                             kComputeColumnCount = 0x40, kSkipDisabled = 0x80;
    // Style metrics of the rows.
    static constexpr int32_t kDefaultListBoxItemHeight = 8, kListBoxItemCheckBoxSize = 9;

    YListControl(YControl* parent, const YString& id);
    ~YListControl() override;

    void ReadAttributes(YXMLItem& element) override;
    YPoint GetPreferredSize() override;
    void Arrange() override;
    void Paint(YDrawer& drawer) override;
    // Re-reads the rows and recomputes the current row, row height,
    // columns and scroll range.
    virtual void Actualise();
    void Refresh() override { Actualise(); }
    void GetHelpEntry(YXMLItem& item) override;
    int32_t OnEvent(YInputEvent& event) override;
    // Ends a press and a pending reordering drag; cancel posts nothing.
    virtual void EndDrag(bool cancel);
    int32_t GetMouseCursor(YPoint at, const YBitmap*& custom) override;
    // The current row, the checks and the marks by the rows' texts.
    bool WriteWindowState(YXMLItem& element) override;
    void RestoreWindowState(YXMLItem& element) override;

    // The row at a point of the control, or -1.
    virtual int32_t HitTest(YPoint at);
    // The row's rectangle; the empty one for no row.
    virtual YRect GetItemRect(int32_t index);
    virtual void PaintItem(YDrawer& drawer, const YLabelRef& label, YRect r, uint8_t paintState);
    virtual void PaintRow(YDrawer& drawer, const YRect& r, int32_t index);
    // Acts on a row: the hooks, then the selection.
    virtual void ClickItem(const YInputEvent& event, int32_t index);
    virtual bool OnItemClick(int32_t) { return false; }
    virtual bool OnItemDoubleClick(int32_t) { return false; }
    virtual bool OnItemRightClick(int32_t) { return false; }
    virtual bool OnDeleteKey() { return false; }

    int32_t Count();
    YListItemInterface* GetRow(int32_t index);
    int32_t GetCurrentIndex() const noexcept { return currentIndex.Get(); }
    const YIntLink& GetCurrentLink() const noexcept { return currentIndex; }
    int32_t GetAnchorIndex() const noexcept { return anchorIndex; }
    bool HasListFlag(uint8_t bit) const noexcept { return (listControlFlags & bit) != 0; }
    void SetListFlag(uint8_t bit, bool on) noexcept {
        listControlFlags = on ? uint8_t(listControlFlags | bit) : uint8_t(listControlFlags & ~bit);
    }

    void SelectItem(const YIntRequest& request, bool notify);
    void SelectIndex(int32_t index, bool notify);
    // 4 (enabled only) outside the rows.
    uint8_t GetItemState(int32_t index);
    void SetItemSelected(int32_t index, bool selected, bool notify);
    void SetAllSelected(bool selected, bool notify);
    bool AreAllSelected();
    void SetItemCheck(int32_t index, int32_t state, bool notify);
    void SetCheckOfSelected(int32_t state, bool notify);
    void ToggleCheck(int32_t index, bool notify);
    void InvalidateItem(int32_t index);
    void ScrollTo(int32_t index);
    // -1 when no row's identifying text matches (case and accents folded).
    int32_t FindItemByIdText(const YString& text);
    // A disabled horizontal line row; the source must be a YListItemArray.
    // An empty list gets none.
    void AddSeparator();

    YListItemSource* itemSource = nullptr;
    // Posted with the row whose check changed.
    YEvent<YListEventRecord> checkChanged;
    // Run at once at every reordering step and posted once at its end; the
    // record's move holds the drag's first and present row. A handler of
    // itemsMoving must not delete the list.
    YEvent<YListEventRecord> itemsMoving;
    YEvent<YListEventRecord> itemsMoved;
    uint8_t listControlFlags = kOwnsItemSource | kKeepOneSelected;
    YString dragText;
    int32_t columnCount = 1;
    int32_t columnWidth = 10;

private:
    void OnScrollBarChanged(YControlRecord*);
    void ComputeRowHeight();
    void ComputeColumns(int32_t rows);
    void UpdateBar(int32_t rows);
    // The check box cell of a row rectangle.
    YRect CheckBoxCell(const YRect& row) const noexcept;
    bool InCheckBox(int32_t index, YPoint at);
    // A left press (or a hover); checks only for a real press.
    int32_t Press(YInputEvent& event, YPoint at, bool mayCheck);
    void ReorderStep(int32_t target);
    void FinishDrag();
    int32_t OnKeyDown(YInputEvent& event);
    void WriteCurrent(int32_t index);
    void PostSelection();
    void PaintCheckBox(YDrawer& drawer, const YRect& cell, uint8_t state);

    YIntLink currentIndex;
    int32_t anchorIndex = 0;
    bool pressed = false;
    bool pressIsDoubleClick = false;
    int32_t dragFrom = -1;
    int32_t dragTo = -1;
    int32_t pendingScrollIndex = -1;
};
