#pragma once
#include <cstdint>

#include "core/YArray.h"
#include "gui/controls/YListBox.h"
#include "gui/controls/YListItem.h"

// A popup menu: a column of list rows in a window of its own, owned by the
// opener's window, opened at the pointer. Chosen by a click or by the arrow
// keys and Enter; Escape, the close button's result or the loss of the
// focus ends it without a choice. The rows are the menu's own (deleted with
// it); a separator is a disabled row that keyboard moves skip.
// Threads: the GUI thread.
class YMenu : public YListBox {
public:
    YMenu(YControl* owner, const YString& id);
    ~YMenu() override;

    // Takes the row.
    void AddItem(YListItem* item);
    void AddSeparator();
    int32_t Count() const noexcept { return items->Count(); }
    YListItem* GetItem(int32_t index) const { return (*items)[index]; }
    YListItemArray& GetItemSource() noexcept { return source; }
    // The row under the client point, or -1.
    int32_t HitTest(YPoint at) const noexcept;
    int32_t GetCurrent() const noexcept { return current; }

    // Places the menu at the pointer and runs it: 1 when a row was chosen,
    // 2 otherwise.
    int32_t ShowModal() override;
    void ShowModeless() override;
    int32_t OnEvent(YInputEvent& event) override;
    int32_t GetMouseCursor(YPoint at, const YBitmap*& custom) override;
    YPoint GetPreferredSize() override;
    void Paint(YDrawer& drawer) override;

    // Set when a row was chosen.
    YListItem* chosenEntry = nullptr;
    // The chosen row's value; -1: nothing chosen.
    int64_t resultId = -1;

private:
    bool IsSeparator(int32_t index) const;
    void MoveCurrent(int32_t step);
    void SetCurrent(int32_t index);
    void ChooseCurrentItem();
    void PrepareAtCursor();
    void MeasureRows();

    YArray<YListItem*>* items;
    YListItemArray source;
    YArray<YListItem*> separators;
    int32_t current = -1;
    int32_t rowsWidth = 0;
};
