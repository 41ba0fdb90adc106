// The multiparameter's side of the editor's controls.
#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

#include "core/YColor.h"
#include "core/YLabelRef.h"
#include "gui/controls/YOrderControl.h"
#include "gui/core/YControl.h"
#include "plugin/core/YAudioPlugin.h"
#include "plugin/midi/YMultiParameter.h"
#include "runtime/YEvent.h"
#include "runtime/YLock.h"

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

void YMultiParameter::OnButtonClicked() {
    const YValue& member = GetValueParameter().Member();
    const auto assign = [&](double v) {
        controls.AssignValue(std::clamp(v, member.GetMin(), member.GetMax()));
    };
    assign(mode == kTrigger || member.GetValue() < 0.5 ? 1.0 : 0.0);
    YAudioPlugin* plugin = GetOwner();
    const bool pulse = plugin && ((mode == kTrigger && randomizer) || actLikeRandomizer) &&
                       controls.GetSwitchTimeParameter().GetValue() < 1e-10;
    if (pulse) {
        // No block may see the links half-way through the pulse.
        YScopedLock processing(plugin->Locks().GetProcessingLock());
        YScopedLock ramp(plugin->Locks().GetRampLock());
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
        YPendingEventQueue::Global().ExecuteAll();
        undo.LowerSuppression();
    } else {
        if (mode == kSwitch || mode == kTrigger) motion.StartSwitch(member.GetValue() >= 0.5);
        ApplyToLinks(false, false);
    }
    if (list)
        for (int32_t i = 0; i < list->GetCount(); ++i) list->Get(i)->UpdateControls();
    else
        UpdateControls();
    if (!pulse) GetValueParameter().SetState(true, false, true);
}

namespace {

std::string_view TrimControlCharacters(std::string_view text) {
    while (!text.empty() && uint8_t(text.front()) <= 32) text.remove_prefix(1);
    while (!text.empty() && uint8_t(text.back()) <= 32) text.remove_suffix(1);
    return text;
}

} // namespace

bool YMultiParameter::BuildOrderControl(YOrderControl& control) {
    const YString& info = texts.GetInfo();
    if (info.IsEmpty()) return false;
    const std::string text = info.ToUtf8();
    const size_t markup = text.find('<');
    const std::string_view itemList = std::string_view(text).substr(0, markup);
    std::vector<std::string_view> items;
    for (size_t start = 0;;) {
        const size_t end = itemList.find(';', start);
        items.push_back(
            itemList.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    // The order holds at most 12 items: the rest are not shown.
    if (int32_t(items.size()) > YOrderPermutation::kMaxCount) items.resize(YOrderPermutation::kMaxCount);
    control.Permutation().SetCount(int32_t(items.size()));
    const int32_t multiParameterCount = list ? list->GetCount() : 0;
    bool binding = false;
    for (size_t l = 0; l < items.size(); ++l) {
        const std::string_view item = TrimControlCharacters(items[l]);
        const size_t hash = item.find('#'), star = item.find('*');
        YColor color(0xFF000000u);
        if (hash == std::string_view::npos) {
            color.FromHSV(uint8_t((l * 47) ^ 255), 128, 128);
        } else {
            const size_t end = star != std::string_view::npos && star > hash ? star : std::string_view::npos;
            const YString name = YString::FromUtf8(
                item.substr(hash + 1, end == std::string_view::npos ? end : end - hash - 1));
            color = YColor::FromCategoryName(name);
            if (color.GetValue() == YColor::kNoCategory) color = YColor::FromHexText(name);
        }
        if (l == 0) binding = star != std::string_view::npos;
        if (binding) {
            YParameter* bound = nullptr;
            if (star != std::string_view::npos) {
                const std::string_view number = item.substr(star + 1);
                int32_t n = 0;
                const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), n);
                (void)end;
                if (error == std::errc() && n >= 1 && n <= multiParameterCount) {
                    YMultiValueParameter& value = list->Get(n - 1)->GetValueParameter();
                    bound = &value;
                }
            }
            control.switches.push_back(bound);
        }
        const size_t labelEnd = std::min(hash, star);
        control.AddItem(YLabelRef(YString::FromUtf8(item.substr(0, labelEnd)), 24), color.GetValue());
    }
    control.SetHelp(markup == std::string::npos ? YString()
                                                : YString::FromUtf8(std::string_view(text).substr(markup)));
    control.ReadPermutation();
    return true;
}
