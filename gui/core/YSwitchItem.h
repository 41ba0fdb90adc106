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
    virtual ~YSwitchItem() = default;

    // Called when the control is arranged and when the state changed; no
    // operation in the plain item.
    virtual void OnChange() {}

    bool GetState() const noexcept { return *state; }
    void SetState(bool on);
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
    bool ownState = false;
    bool* state;
};
