#include "gui/graph/YEnableSwitchItem.h"

#include "gui/core/YControl.h"

YEnableSwitchItem::YEnableSwitchItem(bool* state, YControl* target, uint8_t mode, const YString& caption)
    : YSwitchItem(YString::Static("Enable"), caption, state, true), Target(target), Mode(mode) {
    if (Target) Apply();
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

void YEnableSwitchItem::OnStateChanged() {
    if (!Target) return;
    Apply();
    Target->UpdateLayout();
}
