#pragma once
#include <cstdint>

#include "core/YArray.h"
#include "gui/controls/YListBox.h"
#include "gui/controls/YListItem.h"

class YButton;
class YMenu;

// What a menu bar offers the menus it opens: their end and the Left and
// Right keys of their root level.
class YMenuOwner {
public:
    virtual ~YMenuOwner() = default;
    // result 1: a row was chosen; 2: cancelled.
    virtual void OnMenuClosed(YMenu& menu, int32_t result) = 0;
    virtual void OnMenuKey(YInputEvent& key) = 0;
    // The owner's control, which sees the pointer while one of its menus
    // holds the grab.
    virtual YControl* GetOwnerControl() = 0;
};

// A popup menu: rows in a window of its own, owned by the opener's window,
// opened at the pointer, split into columns when the rows do not fit the
// work area's height, above a bottom row with the standard Close button. A row with a submenu opens it beside
// its row as soon as it becomes current; menus so opened form a chain whose root keeps the result. Chosen by
// a click or the keys; Escape, a click outside the chain or the loss of the focus to another window ends the
// chain without a choice. The rows are the menu's own (deleted with it, and with them their owned submenus);
// a separator is a disabled row that keyboard moves skip. Threads: the GUI thread.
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
    // The row's box in client coordinates (row by row across the columns).
    YRect GetItemRect(int32_t index) const noexcept;
    int32_t GetCurrent() const noexcept { return current; }
    // Makes the row current; its submenu, when it has one and is enabled,
    // opens, and any other submenu closes.
    void SetCurrent(int32_t index);
    YMenu* GetRootMenu() noexcept;

    // The list's attributes, then one row per "item" sub-element ("text",
    // "icon", "id"); an "item" with "item"s of its own gets a submenu.
    void ReadAttributes(YXMLItem& element) override;
    // Places the menu at the pointer and runs it: 1 when a row was chosen,
    // 2 otherwise.
    int32_t ShowModal() override;
    void ShowModeless() override;
    int32_t OnEvent(YInputEvent& event) override;
    int32_t GetMouseCursor(YPoint at, const YBitmap*& custom) override;
    // Fits the work area: rows of one height (fixed from then on, the
    // tallest label's or the style's list row height), as many columns as
    // needed and as fit across; labels wider than the work area wrap to it.
    YPoint GetPreferredSize() override;
    YButton* GetCloseButton() const noexcept { return closeButton; }
    // A column's width, as the last GetPreferredSize found it.
    int32_t GetColumnWidth() const noexcept { return columnWidth; }
    void Paint(YDrawer& drawer) override;

    void OpenItemSubmenu(int32_t index);
    // Shows submenu (null: none) beside row index, closing what was open
    // below this menu.
    void OpenSubmenu(YMenu* submenu, int32_t index);
    void ChooseCurrentItem();
    // On the root: hides the chain below it and ends it (or tells the owner
    // bar); 1 chosen, 2 cancelled.
    void CloseChain(int32_t result);
    // Hides this menu and the chain below it, unlinked; no result.
    void HideChain();
    // Opens the menu's window when it has none yet (the constructor does
    // when a window system is installed). Throws what opening throws.
    void OpenMenuWindow();

    // Set on the root when a row was chosen.
    YListItem* chosenEntry = nullptr;
    // The chosen row's value; -1: nothing chosen.
    int64_t resultId = -1;
    bool hasSubmenus = false;
    YMenu* openSubmenu = nullptr;
    YMenu* parentMenu = nullptr;
    YMenuOwner* ownerBar = nullptr;
    int32_t submenuMarkGap = 12;
    int32_t columnCount = 1;

private:
    bool IsSeparator(int32_t index) const;
    void ApplyWindowSettings();
    void MoveCurrent(int32_t step);
    void PrepareAtCursor();
    void HideChainBelow();
    void CloseOnFocusLoss(YControl* gaining);
    bool IsInChain(const YControl* control);
    // Pointer events that the grab brought here although they lie over
    // another menu of the chain or the owner bar go on to that one; true
    // when forwarded or handled so.
    bool RouteGrabbedPointer(YInputEvent& event);
    int32_t HandlePointer(YInputEvent& event);
    int32_t MarkColumnWidth() const;
    // The check boxes' column, when the menu shows them (kItemChecks).
    int32_t CheckColumnWidth() const;

    YControl* openerWindow = nullptr;
    YButton* closeButton = nullptr;
    YArray<YListItem*>* items;
    YListItemArray source;
    YArray<YListItem*> separators;
    int32_t current = -1;
    int32_t columnWidth = 100;
    // Set on the root while its chain hides: the focus moves that hiding
    // causes close nothing.
    bool closingChain = false;
};

// The control's help menu at the pointer, run modally: one row "Help"
// (value 2). The chosen value, -1 when dismissed. What the dialog services
// answer for a right click on a control with help.
int32_t ShowHelpMenuAtPointer(YControl& control);

// Builds a fresh menu each time its trigger fires, lets the subclass fill
// it, shows it modeless at the pointer and reports the choice. A closed menu
// is deleted on a later tick, never inside its own closed event.
// Threads: the GUI thread.
class YMenuProvider : public YEventReceiver {
public:
    YMenuProvider();
    ~YMenuProvider() override;

    // The trigger's handler: the record's control is the sender.
    void ShowMenu(YControlRecord* trigger);
    void ShowMenuFor(YControl* sender);
    YMenu* GetMenu() const noexcept { return menu; }

protected:
    virtual void FillMenu(YMenu& menu) = 0;
    // result: the low 32 bits of the menu's result (-1: nothing chosen).
    virtual void OnMenuResult(YMenu& menu, int32_t result, YControl* sender) = 0;

private:
    void OnMenuClosed(YControlRecord* record);
    void SweepRetired(YControlRecord* record);

    YMenu* menu = nullptr;
    YControl* sender = nullptr;
    YArray<YMenu*> retired;
    YEvent<YControlRecord> sweep;
};
