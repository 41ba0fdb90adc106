// The multiparameter's side of the editor's controls.
#include <algorithm>

#include "plugin/core/YAudioPlugin.h"
#include "plugin/midi/YMultiParameter.h"
#include "runtime/YEvent.h"
#include "runtime/YLock.h"

void YMultiParameter::UpdateControls() {
    YMultiParameterEditorControls& c = editorControls;
    const bool advanced = presentation.advanced;
    // The enabling multiparameter counts as on from a stepped value of 0.5. Advanced both disables
    // and hides the control.
    const bool enabled = controls.GetEnabledParameter().IsOn() && !advanced &&
                         (!c.enabling || c.enabling->Controls().GetValueNormalizedStepped() >= 0.5);
    const bool hidden = !controls.GetVisibleParameter().IsOn() || advanced;
    if (!c.view || !c.view->HasControls()) return;
    YAudioPlugin* plugin = GetOwner();
    const bool bypassed = plugin && plugin->GetBuiltIns().bypass.IsOn();
    const bool visibilityChanged = c.view->Follow(enabled, !hidden && (!c.hideOnBypass || !bypassed));
    if (c.selector) {
        const int32_t index = YMultiParameterEditorControls::SelectorIndex(
            mode == kBanks, banks.GetCount(), banks.IsCyclic(), GetValueParameter().Member().GetValue(),
            c.selectorItemCount, controls.GetValueNormalizedStepped());
        // A negative index leaves the selection shown as it is.
        if (index >= 0) c.selector->ShowSelectedIndex(index);
    }
    // Layout comes last and only after a change of visibility, once the selector is up to date.
    if (visibilityChanged) c.view->LayOutPanel();
}

void YMultiParameter::DetachControls() {
    if (editorControls.view) editorControls.view->Forget();
    // Cleared so that later calls of UpdateControls and OnSelectorChanged do not reach a control
    // that is gone.
    editorControls.selector = nullptr;
    editorControls.selectorItemCount = 0;
    editorControls.enabling = nullptr;
}

void YMultiParameter::OnSelectorChanged() {
    if (YMultiParameterSelector* selector = editorControls.selector) {
        const int32_t i = selector->GetSelectedIndex();
        const int32_t d = mode == kBanks ? banks.GetSpan() : editorControls.selectorItemCount - 1;
        const YValue& member = GetValueParameter().Member();
        // With a span of 4, item 3 gives 0.75. A single item has no span to divide by and takes
        // the maximum.
        const double v = d > 0 ? double(i) / d : member.GetMax();
        controls.AssignValue(std::clamp(v, member.GetMin(), member.GetMax()));
        ApplyToLinks(false, false);
    }
    GetValueParameter().SetState(true, false, true);
}

void YMultiParameter::OnButtonClicked() {
    const YValue& member = GetValueParameter().Member();
    const auto assign = [&](double v) {
        controls.AssignValue(std::clamp(v, member.GetMin(), member.GetMax()));
    };
    // A trigger goes to 1 on each click; other modes toggle around 0.5, so 0.7 goes to 0.
    assign(mode == kTrigger || member.GetValue() < 0.5 ? 1.0 : 0.0);
    YAudioPlugin* plugin = GetOwner();
    // The immediate pulse needs a switch time of practically zero; otherwise the motion started
    // below carries the change.
    const bool pulse = plugin && ((mode == kTrigger && randomizer) || actLikeRandomizer) &&
                       controls.GetSwitchTimeParameter().GetValue() < 1e-10;
    if (pulse) {
        // No block may see the links half-way through the pulse.
        YScopedLock processing(plugin->Locks().GetProcessingLock());
        YScopedLock ramp(plugin->Locks().GetRampLock());
        // Back to 0 before the settings are stored, so the undo step holds the resting value and
        // not the 1 assigned above.
        assign(0.0);
        YPluginUndo& undo = plugin->GetAutomation().GetUndo();
        undo.UndoStoreSettings(false);
        // The pulse itself is not a step of its own.
        undo.RaiseSuppression();
        motion.SetTriggerEdge(0);
        motion.SetSwitchPhase(1);
        if (actLikeRandomizer) {
            assign(1.0);
            ApplyToLinks(false, false, true);
            motion.SetTriggerEdge(1);
            motion.SetSwitchPhase(0);
            assign(0.0);
            ApplyToLinks(false, false, true);
        } else {
            ApplyToLinks(false, false, true);
            motion.SetTriggerEdge(0);
            motion.SetSwitchPhase(0);
            assign(0.0);
        }
        // Queued events run before suppression is lowered, so that what they change belongs to the
        // step already stored.
        YPendingEventQueue::Global().ExecuteAll();
        undo.LowerSuppression();
    } else {
        if (mode == kSwitch || mode == kTrigger) motion.StartSwitch(member.GetValue() >= 0.5);
        ApplyToLinks(false, false);
    }
    // The whole list is updated because another multiparameter may use this one as its enabling
    // switch.
    if (list)
        for (int32_t i = 0; i < list->GetCount(); ++i) list->Get(i)->UpdateControls();
    else
        UpdateControls();
    // A pulse has stored its undo step already and ends at 0, so it skips this call.
    if (!pulse) GetValueParameter().SetState(true, false, true);
}
