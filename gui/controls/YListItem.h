#pragma once
#include <cstdint>

#include "core/YArray.h"
#include "core/YLabelRef.h"
#include "core/YString.h"
#include "graphics/YGeometry.h"
#include "gui/core/YControl.h"
#include "runtime/YEvent.h"

class YDrawer;

// A row of a list or menu as the list sees it: its state, height, label,
// optional painting and click hooks, and texts for finding and ordering. A
// hook that answers true has handled the event.
class YListItemInterface {
public:
    // State byte bits: 0-1 the check state, then these.
    static constexpr uint8_t kEnabled = 0x04, kSelected = 0x08, kHasCheckBox = 0x20;

    virtual ~YListItemInterface() = default;
    virtual void GetState(uint8_t& state) = 0;
    virtual bool HasCheckBox() = 0;
    virtual void SetHasCheckBox(bool on) = 0;
    virtual int32_t GetCheckState() = 0;
    virtual void SetCheckState(int32_t state) = 0;
    virtual bool IsEnabled() = 0;
    virtual void SetEnabled(bool on) = 0;
    virtual bool IsSelected() = 0;
    virtual void SetSelected(bool on) = 0;
    virtual int32_t GetHeight(YControl& list, int32_t width, bool current) = 0;
    virtual void GetLabel(YLabelRef& out, YControl& list, uint8_t state) = 0;
    // Colours whose alpha is not 0 are drawn first; true when the hook painted
    // the row background itself.
    virtual bool GetRowColors(YControl&, uint8_t, const YRect&, uint32_t&, uint32_t&) { return false; }
    // True when the row painted itself.
    virtual bool PaintOwnRow(YControl&, YDrawer&, const YRect&, uint8_t) { return false; }
    virtual bool HasIdText() { return false; }
    virtual void GetIdText(YString& out) { out = YString(); }
    virtual bool OnClick(YControl&) { return false; }
    virtual bool OnDoubleClick(YControl&) { return false; }
    virtual bool OnRightClick(YControl&) { return false; }
    // Negative, 0 or positive like a text comparison.
    virtual int32_t Compare(YListItemInterface&) { return 0; }
    virtual int32_t CompareText(const YString&) { return 0; }
};

// The markup of a standard row: an icon cell as wide as the style's largest
// standard icon (empty for icon -1), the escaped title in bold and the
// description, which may hold markup, dimmed below it.
YString BuildItemMarkup(const YString& title, const YString& description, int32_t icon);

// The standard row: a title, an optional description and standard icon as
// one row of rich text, with the owner's value, an optional submenu and a
// small table of data other parts attach.
// Threads: the GUI thread.
class YListItem : public YEventReceiver, public YListItemInterface {
public:
    static constexpr int32_t kServiceEntries = 8;

    // icon -1: none; else a standard icon's index.
    YListItem(const YString& title, const YString& description, int32_t icon, int64_t value);
    // A one-line row of icon cell and title (menu entries); bold makes the
    // title bold.
    // With signal, the title is drawn in the style's colour 2 as well.
    static YListItem* FromTextAndIcon(const YString& title, int32_t icon, int64_t value, bool bold,
                                      bool signal = false);
    // A row showing the markup as it stands.
    static YListItem* FromMarkup(const YString& markup, int64_t value) {
        return new YListItem(markup, value);
    }
    // A row showing label as it stands (a text with a bitmap, say); the row
    // shares the caller's label content.
    static YListItem* FromLabel(const YLabelRef& label, int64_t value) { return new YListItem(label, value); }
    ~YListItem() override;
    YListItem(const YListItem&) = delete;
    YListItem& operator=(const YListItem&) = delete;

    void GetState(uint8_t& state) override;
    bool HasCheckBox() override { return hasCheckBox; }
    void SetHasCheckBox(bool on) override { hasCheckBox = on; }
    int32_t GetCheckState() override { return checkState; }
    void SetCheckState(int32_t state) override { checkState = int8_t(state); }
    bool IsEnabled() override { return enabled; }
    void SetEnabled(bool on) override { enabled = on; }
    bool IsSelected() override { return selected; }
    void SetSelected(bool on) override { selected = on; }
    // The label's minimal height measured for the list's window; 0 while
    // the window has no painter to measure with.
    int32_t GetHeight(YControl& list, int32_t width, bool current) override;
    void GetLabel(YLabelRef& out, YControl& list, uint8_t state) override;

    // The object under the tag, or null; Insert answers false when full. An
    // entry of kind 2 owns its object (a YControlService) and destroys it.
    void* FindService(uint32_t tag) const noexcept;
    bool InsertService(uint32_t tag, int32_t kind, void* object) noexcept;

    int8_t checkState = 0;
    bool enabled = true;
    bool selected = false;
    bool hasCheckBox = true;
    int64_t value = 0;
    YControl* submenu = nullptr;
    bool ownsSubmenu = false;
    YLabelRef label;
    YEvent<YControlRecord> rowEvent;

private:
    YListItem(const YString& markup, int64_t value);
    YListItem(const YLabelRef& shown, int64_t value) : value(value), label(shown) {}
    struct ServiceEntry {
        uint32_t tag = 0xFFFFFFFFu;
        int32_t kind = 0;
        void* object = nullptr;
    };
    ServiceEntry serviceData[kServiceEntries];
};

// How a list reaches its rows.
class YListItemSource {
public:
    virtual ~YListItemSource() = default;
    // Before the list counts the rows.
    virtual void Refresh() {}
    virtual int32_t Count() = 0;
    // 0 <= index < Count().
    virtual YListItemInterface* GetItem(int32_t index) = 0;
    // -1 when absent.
    virtual int32_t IndexOf(const YListItemInterface* row) = 0;
    // Takes the entry at from out and puts it at to, both clamped to the
    // entries; true.
    virtual bool MoveItem(int32_t from, int32_t to) = 0;
};

// A source over an array of entries (T: YListItem or YListItemInterface)
// that it may own; the array itself stays with whoever supplied it.
template <typename T> class YListEntrySource : public YListItemSource {
public:
    YListEntrySource(YArray<T*>* entries, bool ownsEntries) : entries(entries), ownsEntries(ownsEntries) {}
    ~YListEntrySource() override {
        if (ownsEntries && entries)
            for (T* entry : *entries) delete entry;
        if (ownsEntries) delete entries;
    }
    YListEntrySource(const YListEntrySource&) = delete;
    YListEntrySource& operator=(const YListEntrySource&) = delete;

    int32_t Count() override { return entries ? entries->Count() : 0; }
    YListItemInterface* GetItem(int32_t index) override { return (*entries)[index]; }
    int32_t IndexOf(const YListItemInterface* row) override {
        for (int32_t i = 0; i < Count(); ++i)
            if (static_cast<YListItemInterface*>((*entries)[i]) == row) return i;
        return -1;
    }
    bool MoveItem(int32_t from, int32_t to) override {
        const int32_t last = Count() - 1;
        if (from == to || last < 0) return true;
        from = from < 0 ? 0 : from > last ? last : from;
        to = to < 0 ? 0 : to > last ? last : to;
        T* taken = (*entries)[from];
        for (int32_t i = from; i < to; ++i) (*entries)[i] = (*entries)[i + 1];
        for (int32_t i = from; i > to; --i) (*entries)[i] = (*entries)[i - 1];
        (*entries)[to] = taken;
        return true;
    }
    YArray<T*>* GetEntries() const noexcept { return entries; }

private:
    YArray<T*>* entries;
    bool ownsEntries;
};

// Rows that are standard items (menus build theirs so).
using YListItemArray = YListEntrySource<YListItem>;
// Rows of any kind (lists from descriptions, file and preset lists).
using YListInterfaceArray = YListEntrySource<YListItemInterface>;
