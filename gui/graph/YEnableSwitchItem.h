#pragma once
#include <cstdint>

#include "gui/core/YSwitchItem.h"
#include "runtime/YEvent.h"

class YControl;

// The "Enable" item that switches another control: in mode 0 it enables
// and disables the target itself, in any other mode it sets the target's
// flag that lets its children be enabled. The state lives in the caller's
// boolean (or the item's own), so item, setting and target agree. Its button
// stays usable while it has the target's children disabled, leads its
// caption bar and keeps a gap to the items after it.
// Threads: the GUI thread.
class YEnableSwitchItem : public YSwitchItem, public YEventReceiver {
public:
    YEnableSwitchItem(bool* state, YControl* target, uint8_t mode, const YString& caption);

    // Applies the state to the target.
    void OnChange() override;
    // The handler of the item's changed event: applies the state, then lays
    // the target out again, so that it repaints with its children.
    void OnStateChanged(YSwitchItemRecord* record = nullptr);

    YControl* Target = nullptr;
    uint8_t Mode = 0;

private:
    void Apply();
};
