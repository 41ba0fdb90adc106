// The multiparameter's side of the editor's controls.
#include <algorithm>

#include "gui/core/YControl.h"
#include "plugin/core/YAudioPlugin.h"
#include "plugin/midi/YMultiParameter.h"

void YMultiParameter::UpdateControls() {
    YMultiParameterEditorControls& c = editorControls;
    const bool advanced = presentation.advanced;
    const bool enabled = controls.GetEnabledParameter().IsOn() && !advanced &&
                         (!c.enabling || c.enabling->Controls().GetValueNormalizedStepped() >= 0.5);
    const bool hidden = !controls.GetVisibleParameter().IsOn() || advanced;
    if (c.attached.empty()) return;
    YAudioPlugin* plugin = GetOwner();
    const bool bypassed = plugin && plugin->GetBuiltIns().bypass.IsOn();
    bool visibilityChanged = false;
    for (YControl* control : c.attached) {
        control->SetEnabled(enabled);
        visibilityChanged =
            control->SetVisible(!hidden && (!c.hideOnBypass || !bypassed)) || visibilityChanged;
    }
    if (c.selector) {
        const int32_t index = YMultiParameterEditorControls::SelectorIndex(
            mode == kBanks, banks.GetCount(), banks.IsCyclic(), GetValueParameter().Member().GetValue(),
            c.selectorItemCount, controls.GetValueNormalizedStepped());
        if (index >= 0) c.selector->ShowSelectedIndex(index);
    }
    if (visibilityChanged && c.panel) {
        c.panel->GrowToMinimalSize(false);
        c.panel->UpdateLayout();
    }
}

void YMultiParameter::DetachControls() {
    editorControls.attached.clear();
    editorControls.attached.shrink_to_fit();
    editorControls.selector = nullptr;
    editorControls.selectorItemCount = 0;
    editorControls.enabling = nullptr;
}

void YMultiParameter::OnSelectorChanged() {
    if (YMultiParameterSelector* selector = editorControls.selector) {
        const int32_t i = selector->GetSelectedIndex();
        const int32_t d = mode == kBanks ? banks.GetSpan() : editorControls.selectorItemCount - 1;
        const YValue& member = GetValueParameter().Member();
        const double v = d > 0 ? double(i) / d : member.GetMax();
        controls.AssignValue(std::clamp(v, member.GetMin(), member.GetMax()));
        ApplyToLinks(false, false);
    }
    GetValueParameter().SetState(true, false, true);
}
