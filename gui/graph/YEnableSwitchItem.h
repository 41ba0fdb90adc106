#pragma once
#include <cstdint>

#include "gui/core/YSwitchItem.h"

class YControl;

// The "Enable" item that switches another control: in mode 0 it enables
// and disables the target itself, in any other mode it sets the target's
// flag that lets its children be enabled. The state lives in the caller's
// boolean (or the item's own), so item, setting and target agree.
// Threads: the GUI thread.
class YEnableSwitchItem : public YSwitchItem {
public:
    YEnableSwitchItem(bool* state, YControl* target, uint8_t mode, const YString& caption);

    // Applies the state to the target.
    void OnChange() override;
    // Applies the state, then lays the target out again.
    void OnStateChanged();

    YControl* Target = nullptr;
    uint8_t Mode = 0;

private:
    void Apply();
};
