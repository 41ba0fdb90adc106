// Child plug-ins (the modular engine's processors, the multiband engine's
// bands) and the maintenance of the host tables of a plug-in tree: attaching
// a child, taking its parameters into the parent's table, rebuilding the
// tables under the top-level plug-in's locks, sending every value to the
// host, the choice of automatable parameters, the re-resolution of link
// targets by name, and the shared modulator phases of a context.

#include "plugin/core/YPluginChildren.h"

#include <algorithm>
#include <cmath>

#include "core/YException.h"
#include "plugin/core/YAudioPlugin.h"
#include "plugin/core/YAudioPluginInterface.h"

namespace YPluginChildrenDetail {

constexpr double kPhaseRateTolerance = 1e-10;

double Fraction(double x) noexcept {
    return x - std::floor(x);
}

// Takes the lock exclusively with waiting when there is one.
class OptionalHold {
public:
    explicit OptionalHold(YLock* lock) : held(lock) {
        if (held) held->Acquire(true, 1, false);
    }
    OptionalHold(const OptionalHold&) = delete;
    OptionalHold& operator=(const OptionalHold&) = delete;
    ~OptionalHold() {
        if (held) held->Release(1);
    }

private:
    YLock* held;
};

} // namespace YPluginChildrenDetail

using namespace YPluginChildrenDetail;

// --- Attaching (UI thread) ---

void YAudioPlugin::AttachChild(YAudioPlugin* child, bool passLatencyEvents) {
    if (!child || child == this) return;
    YAudioPlugin& c = *child;
    // The child's blocks run inside this plug-in's and its state changes
    // under this plug-in's locks, so both take the same lock objects.
    c.rampLock = rampLock;
    c.processingLock = processingLock;
    c.parent = this;
    if (c.GetModifiedFlags() & ModifiedFlags::kTakesParentContext) c.secondContext = secondContext;
    c.firstContext = firstContext;
    c.treeFlags |= TreeFlags::kChild;
    c.undo.SetSuppression(1);

    constexpr uint8_t inherited = YPluginOptions::A::kInheritedByChildren;
    c.options.optionFlagsA =
        uint8_t((c.options.optionFlagsA & ~inherited) | (options.optionFlagsA & inherited));
    if (!(options.optionFlagsA & YPluginOptions::A::kOtherShared))
        c.options.optionFlagsA &= uint8_t(~YPluginOptions::A::kOtherShared);
    if (options.kindFlags1 & YPluginOptions::Kind1::kInherited)
        c.options.kindFlags1 |= YPluginOptions::Kind1::kInherited;
    if (!(options.childOptions & YPluginOptions::Children::kKeepSideInput) && c.inputBusCount >= 2) {
        c.inputBusCount = 1;
        c.reservedCount = 1;
    }
    c.channelMode = kChildChannelMode;

    c.Initialize();
    c.AfterInitialize();
    if (treeFlags & TreeFlags::kModular) c.treeFlags |= TreeFlags::kModular;

    c.reinitialised.ConnectEvent(&reinitialised);
    c.parametersChanged.ConnectHandler(this, &YAudioPlugin::OnChildParametersChanged);
    if (passLatencyEvents) c.latencyChanged.ConnectEvent(&latencyChanged);
    c.thirdEvent.ConnectEvent(&thirdEvent);

    if (options.childOptions & YPluginOptions::Children::kReceiveMIDI) {
        // The audio thread walks the list under the processing lock.
        YScopedLock hold(*processingLock, true, 1);
        if (std::find(midiReceivers.begin(), midiReceivers.end(), child) == midiReceivers.end())
            midiReceivers.push_back(child);
    }
}

void YAudioPlugin::OnChildParametersChanged(EventRecord* record) {
    if (tableFlags.load() & TableFlags::kRebuildSuppressed) return;
    EventRecord copy = record ? *record : EventRecord();
    copy.postedTo = nullptr;
    parametersChanged.ExecuteImmediately(copy);
}

void YAudioPlugin::DetachMIDIFromParent() {
    if (!parent) return;
    YScopedLock hold(*parent->processingLock, true, 1);
    std::vector<YAudioPlugin*>& list = parent->midiReceivers;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void YAudioPlugin::ForwardMIDIToReceivers(int32_t offset, const uint8_t* event) {
    for (YAudioPlugin* receiver : midiReceivers) receiver->ScheduleMIDIEvent(offset, event);
}

YAudioPlugin& YAudioPlugin::GetTopLevel() noexcept {
    YAudioPlugin* top = this;
    while (top->parent) top = top->parent;
    return *top;
}

// --- The host tables of a tree (UI thread) ---

void YAudioPlugin::AddChildParameters(YAudioPlugin& child, const YString& prefix, bool hide) {
    if (!(options.childOptions & YPluginOptions::Children::kParametersInTable)) return;
    child.RebuildParameterList(true);
    if (child.options.multiParameterOptions & YPluginOptions::MultiParameters::kChildShowsOnlyThese) {
        for (int32_t i = 0; i < child.GetMultiParameterValueCount(); ++i) {
            YAutomatable* value = child.GetMultiParameterValue(i);
            if (!value) continue;
            AddParameter(value, prefix)->borrowed = true;
            if (hide) value->SetOption(YAutomatable::kAutomatable, false);
        }
        AddParameter(&child.bypass, prefix)->borrowed = true;
        return;
    }
    for (int32_t i = 0; i < child.GetTableSize(); ++i) {
        const Parameter* entry = child.GetEntry(i);
        AddChildParameter(*entry, prefix);
        if (hide) entry->parameter->SetOption(YAutomatable::kAutomatable, false);
    }
}

int32_t YAudioPlugin::UpdateParameterTable(bool showLog) {
    YAudioPlugin& top = GetTopLevel();
    if (showLog) top.Context().replacementLog = YString();
    top.echoCounter.fetch_add(1);
    int32_t busy = 0;
    {
        YScopedLock parameters(top.parameterLock);
        YScopedLock processing(*top.processingLock, true, 1);
        YScopedLock ramp(*top.rampLock, true, 1);
        EventRecord record;
        record.plugin = this;
        reinitialised.ExecuteImmediately(record);
        ReinitializeParameters();
        record = EventRecord();
        record.plugin = this;
        parametersChanged.ExecuteImmediately(record);
    }
    busy = top.echoCounter.fetch_sub(1) - 1;
    if (busy < 0) {
        top.echoCounter.exchange(0);
        busy = 0;
    }
    if (!showLog) return busy;
    top.LogParameterReplacement(true);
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
    if (guiSetup.PendingCount() > 0) guiSetup.ExecutePendingEvent();
    if (hostInterface) hostInterface->RequestLatencyReport();
    YAudioPluginInterface::SendAllAutomation(*this);
    for (const auto& entry : table) entry->lastValue.store(entry->parameter->GetNormalized());
}

void YAudioPlugin::SelectAutomatableParameters() {
    if (!(options.optionFlagsH & YPluginOptions::H::kHostSeesMultiParameters)) return;
    for (const auto& entry : table) entry->parameter->SetOption(YAutomatable::kAutomatable, false);
    for (int32_t i = 0; i < GetMultiParameterValueCount(); ++i)
        if (YAutomatable* value = GetMultiParameterValue(i))
            value->SetOption(YAutomatable::kAutomatable, true);
}

void YAudioPlugin::ResolveLinkTargets(YTargetLinkOwner& owner) {
    OptionalHold hold(owner.GetLinkLock());
    const bool controller = owner.GetLinkOwnerKind() == YTargetLinkOwner::kController;
    for (int32_t i = 0; i < owner.GetLinkCount(); ++i) {
        YTargetLinkOwner::Link& link = owner.GetLink(i);
        if (link.targetName.IsEmpty()) {
            link.targetIndex = controller ? -1 : 0;
            if (!controller) link.inUse = false;
            continue;
        }
        link.targetIndex = FindReplacementParameter(link.targetName);
        // A name that matches nothing leaves the link without a target.
        if (link.targetIndex < 0 && !controller) link.inUse = false;
    }
}

void YAudioPlugin::UpdateChildren() {
    for (int32_t i = 0; i < GetLinkOwnerCount(); ++i)
        if (YTargetLinkOwner* owner = GetLinkOwner(i)) ResolveLinkTargets(*owner);
}

int32_t YAudioPlugin::IsModulationTarget(YAutomatable* parameter) {
    if (!parameter) return 0;
    for (int32_t i = 0; i < GetLinkOwnerCount(); ++i) {
        YTargetLinkOwner* owner = GetLinkOwner(i);
        if (!owner) continue;
        // A link out of use keeps row 0 without targeting it.
        const bool controller = owner->GetLinkOwnerKind() == YTargetLinkOwner::kController;
        OptionalHold hold(owner->GetLinkLock());
        for (int32_t j = 0; j < owner->GetLinkCount(); ++j) {
            const YTargetLinkOwner::Link& link = owner->GetLink(j);
            if ((controller || link.inUse) && link.targetIndex >= 0 &&
                GetParameter(link.targetIndex) == parameter)
                return 1;
        }
    }
    for (int32_t i = 0; i < paramLock.GetTargetCount(); ++i) {
        const int32_t index = paramLock.GetTarget(i).hostIndex;
        if (index >= 0 && GetParameter(index) == parameter) return 1;
    }
    return 0;
}

// --- Shared modulator phases (audio thread) ---

bool YAudioPlugin::SyncModulatorPhase(YPluginContext& context, int32_t index, double& phase, double& rate,
                                      int32_t samples) noexcept {
    if (index < 0 || index >= int32_t(std::size(context.phases))) return false;
    YPhaseRecord& r = context.phases[index];
    bool mayStart;
    if (r.callCounter == r.changeCounter) {
        r.changeCounter = 0;
        r.changing = false;
        mayStart = true;
    } else {
        mayStart = !r.changing;
    }
    const bool differs = std::fabs(r.rate - rate) >= kPhaseRateTolerance;
    bool result;
    if (differs && mayStart) {
        r.changing = true;
        r.changeCounter = r.callCounter;
        r.rate = rate;
        r.phase = phase;
        r.fractionalPhase = Fraction(double(samples) * rate + phase);
        result = false;
    } else {
        rate = r.rate;
        if (r.callCounter != 0) {
            phase = r.phase;
        } else {
            r.phase = phase;
            r.fractionalPhase = Fraction(double(samples) * rate + phase);
        }
        result = differs;
    }
    r.callCounter++;
    return result;
}

void YAudioPlugin::ResetPhaseRecords(YPluginContext& context) noexcept {
    for (YPhaseRecord& r : context.phases) {
        if (r.callCounter < r.changeCounter) r.changing = false;
        r.phase = r.fractionalPhase;
        r.rate = 0;
        r.callCounter = 0;
    }
}

void YAudioPlugin::ResetOwnPhaseRecords(bool afterPiece) noexcept {
    if (afterPiece) {
        if (options.optionFlagsG & YPluginOptions::G::kSynchronizePhase) ResetPhaseRecords(Context());
        return;
    }
    if (!parent || &Context() != &parent->Context()) ResetPhaseRecords(Context());
}
