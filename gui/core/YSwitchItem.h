#pragma once
#include <cstdint>
#include <functional>

#include "core/YString.h"
#include "runtime/YEvent.h"

class YControl;
class YManualGenerator;
class YXMLItem;

// The argument of the manual events: the control documented and the run.
struct YManualEventRecord {
    YPendingEventQueue* postedTo = nullptr;
    YControl* control = nullptr;
    void* third = nullptr;
    YManualGenerator* generator = nullptr;
};

// The argument of an item's changed and clicked events: the control the
// item is attached to and the item.
struct YSwitchItemRecord {
    YPendingEventQueue* postedTo = nullptr;
    YControl* sender = nullptr;
    class YSwitchItem* item = nullptr;
};

// An on/off item of a control (menus and editor bars): arranged with the
// control, listed in its help, and kept in its window state under its id
// when its saved-state option is set. Its state lives in a boolean that the
// item points to: its own, or one of the code that made it.
// Threads: the GUI thread.
class YSwitchItem {
public:
    // kShown and kManual: the manual generator documents the item.
    static constexpr uint8_t kListedInHelp = 0x01, kShown = 0x02, kManual = 0x04;

    // An item whose state is its own (state null) or the given boolean.
    YSwitchItem(const YString& id, const YString& caption, bool* state, bool savedState);
    // A copy whose state is its own when the source's was.
    YSwitchItem(const YSwitchItem& source);
    YSwitchItem& operator=(const YSwitchItem&) = delete;
    // Destroys the objects its service data own.
    virtual ~YSwitchItem();

    // Called when the control is arranged and when the state changed; no
    // operation in the plain item.
    virtual void OnChange() {}

    bool GetState() const noexcept { return *state; }
    void SetState(bool on);

    // The second value: while it is on, the item's button shows the second
    // label (when that is not empty) in place of its caption. It lives in
    // the item unless linked to a boolean of the code that made the item.
    bool GetSecondValue() const noexcept { return *secondState; }
    // A change arranges the owner again, so that its button follows.
    void SetSecondValue(bool on);
    // Null links the item's own boolean again.
    void LinkSecondValue(bool* link) noexcept { secondState = link ? link : &ownSecondState; }

    // Service data: eight entries of (tag, kind, object). Kind 1 refers to
    // the object, kind 2 owns it (a YControlService) and destroys it with
    // the item. The object under tag kButtonServiceTag is handed to the
    // item's caption button (referred to). Insert answers false when the
    // table is full or the tag is taken.
    static constexpr int32_t kServiceEntries = 8;
    static constexpr uint32_t kButtonServiceTag = 0;
    void* FindService(uint32_t tag) const noexcept;
    bool InsertService(uint32_t tag, int32_t kind, void* object) noexcept;
    // Writes the state as the attribute named by the id; false (nothing
    // written) without the saved-state option.
    bool WriteState(YXMLItem& element) const;
    // Reads it back when the option is set; a missing attribute keeps it.
    void RestoreState(YXMLItem& element);

    YControl* owner = nullptr;
    YString id;
    YString caption;
    YString help;
    uint32_t colour = 0x808080;
    bool hasOwnColour = false;
    uint8_t flags = kListedInHelp | kShown | kManual;

    // As a caption-bar button. A push item (not a switch) keeps its state
    // and calls click instead.
    bool isSwitch = true;
    std::function<void(YSwitchItem& item)> click;
    // A standard icon on the button (-1: none); with showText the caption
    // follows it.
    int32_t icon = -1;
    bool showText = true;
    // The style arranges a control's items by this key, ascending and
    // stable, and leaves a small gap after an item with the group-end mark
    // unless it is the first of the bar.
    uint8_t orderKey = 128;
    bool groupEnd = false;
    // The widest and narrowest the button may be, in design pixels (0: as
    // wide as its caption needs).
    int32_t maximumWidth = 0;
    int32_t minimumWidth = 0;
    bool enabled = true;
    // Enabled only while the owner is enabled too.
    bool enabledWithOwner = false;
    // A hidden item has no button in the caption bar.
    bool visible = true;
    // The button shows the alternative caption instead of the caption.
    YString alternativeCaption;
    bool useAlternativeCaption = false;
    // Shown by the button while the second value is on.
    YString secondLabel;
    // Kept with the item for its maker; the style shows it nowhere.
    YString thirdLabel;
    // Handed to the caption button as a button's "unswitchable" flag: a
    // selected member of a ring of buttons switches off on a click. An
    // item's button is a plain switch of its boolean and toggles either way.
    bool unswitchable = false;
    // The caption button the style made for the item; null while there is
    // none.
    YControl* button = nullptr;
    // Executed at once when the item's button is clicked, after a switch's
    // state was updated; sender is the owner.
    YEvent<YSwitchItemRecord> changed;
    // Posted for the button's click.
    YEvent<YSwitchItemRecord> clicked;
    // Raised by the manual generator after the item's section, with the
    // argument record (0, control, 0, generator).
    YEvent<YManualEventRecord> manualEvent;
    const bool savedState;

private:
    struct ServiceEntry {
        uint32_t tag = 0xFFFFFFFFu;
        int32_t kind = 0;
        void* object = nullptr;
    };
    bool ownState = false;
    bool* state;
    bool ownSecondState = false;
    bool* secondState = &ownSecondState;
    ServiceEntry serviceData[kServiceEntries];
};
