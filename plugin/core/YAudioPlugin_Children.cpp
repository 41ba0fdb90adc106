// The plug-in's side of its children (the modular engine's processors, the
// multiband engine's bands) and of the host tables of a plug-in tree:
// attaching a child, rebuilding the tables under the top-level plug-in's
// locks, sending every value to the host, the choice of automatable
// parameters and the question whether a parameter is a modulation target.
#include <algorithm>

#include "core/YException.h"
#include "plugin/core/YAudioPlugin.h"
#include "plugin/core/YAudioPluginInterface.h"
#include "plugin/core/YTargetLinkOwner.h"

namespace YAudioPluginChildrenDetail {

// Without a host, a plug-in's values leave as undo points, heard only by
// the rows of its own table and of its ancestors' tables that borrowed
// them; a row acts only for a plug-in that has a host and is not echoing
// (a state load raises the echo counter of the plug-in it loads).
bool UndoPointsReachAHost(YAudioPlugin& plugin) {
    for (YAudioPlugin* p = &plugin; p; p = p->GetParent())
        if (p->GetHostInterface() && p->GetAutomation().EchoCounter().load() == 0) return true;
    return false;
}

} // namespace YAudioPluginChildrenDetail

// --- Attaching (UI thread) ---

void YAudioPlugin::AttachChild(YAudioPlugin* child, bool passLatencyEvents) {
    if (!child || child == this) return;
    YAudioPlugin& c = *child;
    // The child's blocks run inside this plug-in's and its state changes
    // under this plug-in's locks, so both take the same lock objects.
    c.locks.ShareProcessingLocks(locks);
    c.children.SetParent(this);
    if (c.GetModifiedFlags() & ModifiedFlags::kTakesParentContext) c.contexts.second = contexts.second;
    c.contexts.first = contexts.first;
    c.treeFlags |= TreeFlags::kChild;
    c.automation.GetUndo().SetSuppression(1);

    constexpr uint8_t inherited = YPluginOptions::A::kInheritedByChildren;
    c.options.optionFlagsA =
        uint8_t((c.options.optionFlagsA & ~inherited) | (options.optionFlagsA & inherited));
    if (!(options.optionFlagsA & YPluginOptions::A::kOtherShared))
        c.options.optionFlagsA &= uint8_t(~YPluginOptions::A::kOtherShared);
    if (options.kindFlags1 & YPluginOptions::Kind1::kInherited)
        c.options.kindFlags1 |= YPluginOptions::Kind1::kInherited;
    if (membership.IsEmbedded()) c.membership.SetOption(YPluginMembership::Options::kEmbedded, true);
    if (!(options.childOptions & YPluginOptions::Children::kKeepSideInput) &&
        c.configuration.inputBusCount >= 2) {
        c.configuration.inputBusCount = 1;
        c.configuration.reservedCount = 1;
    }
    c.configuration.channelMode = YPluginChildren::kChildChannelMode;
    if (treeFlags & TreeFlags::kChildStatesFollow) c.treeFlags |= TreeFlags::kStateLoadFollows;

    c.Initialize();
    c.AfterInitialize();
    if (treeFlags & TreeFlags::kModular) c.treeFlags |= TreeFlags::kModular;

    children.ConnectChild(c, passLatencyEvents);
}

YAudioPlugin& YAudioPlugin::GetTopLevel() noexcept {
    YAudioPlugin* top = this;
    while (top->GetParent()) top = top->GetParent();
    return *top;
}

// --- The host tables of a tree (UI thread) ---

int32_t YAudioPlugin::UpdateParameterTable(bool showLog) {
    YAudioPlugin& top = GetTopLevel();
    std::atomic<int32_t>& echoCounter = top.GetAutomation().EchoCounter();
    if (showLog) top.Context().replacementLog = YString();
    echoCounter.fetch_add(1);
    int32_t busy = 0;
    {
        YScopedLock parameters(top.Locks().GetParameterLock());
        YScopedLock processing(top.Locks().GetProcessingLock(), true, 1);
        YScopedLock ramp(top.Locks().GetRampLock(), true, 1);
        // While the table still holds every row: the reinitialised event
        // empties it (and, through a child, its parent's).
        {
            YPluginChildren::ModulationTargetSweep sweep(top);
            ShutdownLinkOwners();
        }
        EventRecord record;
        record.plugin = this;
        events.reinitialised.ExecuteImmediately(record);
        ReinitializeParameters();
        record = EventRecord();
        record.plugin = this;
        events.parametersChanged.ExecuteImmediately(record);
    }
    busy = echoCounter.fetch_sub(1) - 1;
    if (busy < 0) {
        echoCounter.exchange(0);
        busy = 0;
    }
    if (!showLog) return busy;
    top.GetEditor().LogParameterReplacement(true);
    return 0;
}

// --- Automation of the plug-in's table ---

void YAudioPlugin::AutomateParameter(int32_t index, double value) {
    YAudioPluginBase::AutomateParameter(index, value);
    OnParameterTouched(index, value);
}

void YAudioPlugin::SendAllAutomationToHost() {
    if (!(GetTopLevel().options.kindFlags2 & YPluginOptions::Kind2::kInitialized)) return;
    Setup();
    if (events.guiSetup.PendingCount() > 0) events.guiSetup.ExecutePendingEvent();
    if (hostInterface) hostInterface->RequestLatencyReport();
    if (hostInterface || YAudioPluginChildrenDetail::UndoPointsReachAHost(*this))
        YAudioPluginInterface::SendAllAutomation(*this);
    for (const auto& entry : hostTable.GetEntries())
        entry->lastValue.store(entry->parameter->GetNormalized());
}

void YAudioPlugin::SelectAutomatableParameters() {
    if (!(options.optionFlagsH & YPluginOptions::H::kHostSeesMultiParameters)) return;
    for (const auto& entry : hostTable.GetEntries())
        entry->parameter->SetOption(YParameterFlags::kAutomatable, false);
    for (int32_t i = 0; i < GetMultiParameterValueCount(); ++i)
        if (YAutomatable* value = GetMultiParameterValue(i))
            value->SetOption(YParameterFlags::kAutomatable, true);
}

void YAudioPlugin::UpdateChildren() {
    for (int32_t i = 0; i < GetLinkOwnerCount(); ++i)
        if (YTargetLinkOwner* owner = GetLinkOwner(i)) children.ResolveLinkTargets(*owner);
}

int32_t YAudioPlugin::IsModulationTarget(YAutomatable* parameter) {
    return children.IsModulationTarget(parameter);
}

void YAudioPlugin::CollectModulationTargets(std::vector<const YAutomatable*>& targets) {
    children.CollectModulationTargets(targets);
}
