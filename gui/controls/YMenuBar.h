#pragma once
#include <cstdint>

#include "core/YArray.h"
#include "core/YLabelRef.h"
#include "gui/controls/YMenu.h"
#include "gui/core/YControl.h"
#include "runtime/YEvent.h"

// One entry of a menu bar: a label and usually a drop-down menu. The entry
// learns when its menu is destroyed elsewhere and then has none.
// Threads: the GUI thread.
class YMenuBarEntry : public YEventReceiver {
public:
    static constexpr uint8_t kOwnsMenu = 0x01, kEnabled = 0x02;

    YMenuBarEntry(const YLabelRef& label, YMenu* menu, bool ownsMenu, bool enabled);
    ~YMenuBarEntry() override;
    YMenuBarEntry(const YMenuBarEntry&) = delete;
    YMenuBarEntry& operator=(const YMenuBarEntry&) = delete;

    YMenu* GetMenu() const noexcept { return menu; }
    bool IsEnabled() const noexcept { return flags & kEnabled; }

    YLabelRef label;
    uint8_t flags = 0;
    // The label's measured size.
    int32_t width = 0;
    int32_t height = 0;
    // Posted when the entry, having no menu, is clicked.
    YEvent<YControlRecord> chosen;

private:
    friend class YMenuBarLink;
    YMenu* menu = nullptr;
};

// What the bar's entry-chosen event carries: the menu the choice was made
// in (null for an entry without menu) and the chosen object (the entry
// itself then, else the menu's chosen row).
struct YMenuBarChoice {
    YPendingEventQueue* postedTo = nullptr;
    YControl* bar = nullptr;
    void* unused = nullptr;
    YMenu* menu = nullptr;
    void* chosen = nullptr;
};

// A horizontal bar of entries. A click on an entry opens its menu below it
// and puts the bar into menu mode, in which the pointer moving along the bar
// switches the open menu; Left, Right and Enter move along the bar and into
// the menus. Entries overlap by the style's overlap metric.
// Threads: the GUI thread.
class YMenuBar : public YControl, public YMenuOwner {
public:
    YMenuBar(YControl* parent, const YString& id);
    ~YMenuBar() override;

    // Takes the entry.
    void AddEntry(YMenuBarEntry* entry);
    int32_t Count() const noexcept { return entries.Count(); }
    YMenuBarEntry* GetEntry(int32_t index) const { return entries[index]; }
    int32_t GetCurrentEntry() const noexcept { return currentEntry; }
    bool InMenuMode() const noexcept { return menuMode; }

    // One entry per "item" sub-element; an item with "item"s of its own
    // gets a menu read from it.
    void ReadAttributes(YXMLItem& element) override;
    YPoint GetPreferredSize() override;
    void Arrange() override;
    void Paint(YDrawer& drawer) override;
    int32_t OnEvent(YInputEvent& event) override;
    int32_t GetMouseCursor(YPoint at, const YBitmap*& custom) override;
    uint8_t GetResizable() override { return 0x01; }

    void MeasureEntries(int32_t availableHeight);
    // The entry's span in local coordinates: [x1, x2] of the entry box.
    YRect GetEntryRect(int32_t index) const noexcept;
    // The first entry whose span holds x (local), y inside the client area;
    // else -1.
    int32_t EntryAtPoint(int32_t x, int32_t y) const noexcept;
    void SelectEntry(int32_t index);
    void OpenEntryMenu(int32_t index);

    void OnMenuClosed(YMenu& menu, int32_t result) override;
    void OnMenuKey(YInputEvent& key) override;
    YControl* GetOwnerControl() override { return this; }

    YEvent<YMenuBarChoice> entryChosen;

private:
    void CloseCurrentMenu();
    int32_t Metric(int32_t index);

    YArray<YMenuBarEntry*> entries;
    int32_t currentEntry = -1;
    bool menuMode = false;
    // While a closed menu is handled: the hover end that closing its window
    // causes keeps the highlight.
    bool closingMenu = false;
};
