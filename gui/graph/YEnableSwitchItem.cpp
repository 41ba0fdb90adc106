#include "gui/graph/YEnableSwitchItem.h"

#include "gui/core/YControl.h"

namespace {

// Ahead of the items a bar's owner adds with the default key.
constexpr uint8_t kLeadingOrderKey = 10;

} // namespace

YEnableSwitchItem::YEnableSwitchItem(bool* state, YControl* target, uint8_t mode, const YString& caption)
    : YSwitchItem(YString::Static("Enable"), caption, state, true), Target(target), Mode(mode) {
    // The switch must stay usable while its owner's controls are off: it is
    // what turns them on again.
    enabledWithOwner = false;
    orderKey = kLeadingOrderKey;
    groupEnd = true;
    if (Target) Apply();
    changed.ConnectHandler(this, &YEnableSwitchItem::OnStateChanged);
}

void YEnableSwitchItem::Apply() {
    if (!Target) return;
    if (Mode == 0) {
        Target->SetEnabled(GetState());
    } else {
        Target->Set(YControlFlag::EnabledSubControls, GetState());
    }
}

void YEnableSwitchItem::OnChange() {
    Apply();
}

void YEnableSwitchItem::OnStateChanged(YSwitchItemRecord*) {
    if (!Target) return;
    Apply();
    Target->UpdateLayout();
}
