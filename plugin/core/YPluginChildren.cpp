/*
 * Ties a plug-in to its parent and children through events, the MIDI receiver list and the host
 * table, and answers which parameters are moved by links, controllers or parameter locks. A link
 * stores its target both as a name and as a table row: ResolveLinkTargets derives the row from the
 * name, and the target queries read only the row, so they hold only for links resolved against the
 * current table. Questions about meter readers and requests for a block walk up the parent chain,
 * while the news of a new reader travels down through connected events.
 */
#include "plugin/core/YPluginChildren.h"

#include <algorithm>

#include "core/YException.h"
#include "plugin/core/YAudioPlugin.h"
#include "plugin/core/YTargetLinkOwner.h"

namespace YPluginChildrenDetail {

// Takes the lock exclusively with waiting when there is one.
class OptionalHold {
public:
    // An owner may have no lock; the null pointer is kept so that the destructor skips the release
    // as well.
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

// Calls row with the host row of every link in use (a controller's links
// all count: a link out of use keeps row 0 without targeting it) and of every
// locked parameter, until it returns true; whether it did.
template <typename Row> bool AnyTargetRow(YAudioPlugin& plugin, Row row) {
    for (int32_t i = 0; i < plugin.GetLinkOwnerCount(); ++i) {
        YTargetLinkOwner* owner = plugin.GetLinkOwner(i);
        if (!owner) continue;
        const bool controller = owner->GetLinkOwnerKind() == YTargetLinkOwner::kController;
        // The callback runs with this lock held, and an early return releases it through the
        // destructor.
        OptionalHold hold(owner->GetLinkLock());
        for (int32_t j = 0; j < owner->GetLinkCount(); ++j) {
            const YTargetLinkOwner::Link& link = owner->GetLink(j);
            // A controller's link can carry -1, so the callback has to refuse negative rows itself
            // before it asks the table.
            if ((controller || link.inUse) && row(link.targetIndex)) return true;
        }
    }
    YParamLock& paramLock = plugin.GetHostTable().GetParamLock();
    for (int32_t i = 0; i < paramLock.GetTargetCount(); ++i)
        if (row(paramLock.GetTarget(i).hostIndex)) return true;
    return false;
}

} // namespace YPluginChildrenDetail

YPluginChildren::YPluginChildren(YAudioPlugin& owner) : plugin(owner) {}

bool YPluginChildren::AreMeterSignalsRead() const noexcept {
    // The walk starts at the plug-in itself and ends at the top-level one, whose parent is null.
    for (YAudioPlugin* p = &plugin; p; p = p->GetParent())
        if (p->GetMeterSignals().HasReader()) return true;
    return false;
}

void YPluginChildren::AttachMeterReader() {
    // The reader is registered before the event runs, so that handlers find it already attached.
    plugin.GetMeterSignals().AttachReader();
    YPluginEventRecord record;
    record.plugin = &plugin;
    plugin.Events().meterReaderAttached.ExecuteImmediately(record);
}

void YPluginChildren::DetachMeterReader() noexcept {
    plugin.GetMeterSignals().DetachReader();
}

void YPluginChildren::RequestProcessedBlock() noexcept {
    for (YAudioPlugin* p = &plugin; p; p = p->GetParent()) p->sleep.RequestBlock();
}

// --- Attaching (UI thread) ---

void YPluginChildren::ConnectChild(YAudioPlugin& child, bool passLatencyEvents) {
    YPluginEvents& events = plugin.Events();
    // These connections carry a child's events up to the parent; only meterReaderAttached is
    // connected the other way, from parent to child.
    child.Events().reinitialised.ConnectEvent(&events.reinitialised);
    // A handler stands here instead of a direct connection because the event has to be dropped
    // while table rebuilds are suppressed.
    child.Events().parametersChanged.ConnectHandler(this, &YPluginChildren::OnChildParametersChanged);
    if (passLatencyEvents) child.latencyChanged.ConnectEvent(&plugin.latencyChanged);
    child.Events().thirdEvent.ConnectEvent(&events.thirdEvent);
    events.meterReaderAttached.ConnectEvent(&child.Events().meterReaderAttached);

    if (plugin.GetOptions().childOptions & YPluginOptions::Children::kReceiveMIDI) {
        // The audio thread walks the list under the processing lock.
        YScopedLock hold(plugin.Locks().GetProcessingLock(), true, 1);
        // Connecting the same child twice leaves one entry, and the plug-in is told only when the
        // list really grew.
        if (std::find(midiReceivers.begin(), midiReceivers.end(), &child) == midiReceivers.end()) {
            midiReceivers.push_back(&child);
            plugin.OnMIDIReceiversChanged();
        }
    }
}

void YPluginChildren::OnChildParametersChanged(YPluginEventRecord* record) {
    if (plugin.GetHostTable().GetFlags() & YHostParameterTable::TableFlags::kRebuildSuppressed) return;
    // The child's record stays untouched: postedTo is cleared on a copy, and a null record is
    // replaced by a default one.
    YPluginEventRecord copy = record ? *record : YPluginEventRecord();
    copy.postedTo = nullptr;
    plugin.Events().parametersChanged.ExecuteImmediately(copy);
}

void YPluginChildren::DetachMIDIFromParent() {
    YAudioPlugin* parent = plugin.GetParent();
    if (!parent) return;
    // The list belongs to the parent, so the parent's processing lock guards it, not this
    // plug-in's.
    YScopedLock hold(parent->Locks().GetProcessingLock(), true, 1);
    std::vector<YAudioPlugin*>& list = parent->GetChildren().midiReceivers;
    const auto end = std::remove(list.begin(), list.end(), &plugin);
    // Nothing was removed, as on a second call, so the parent gets no notification.
    if (end == list.end()) return;
    list.erase(end, list.end());
    parent->OnMIDIReceiversChanged();
}

// --- The host tables of a tree (UI thread) ---

void YPluginChildren::AddChildParameters(YAudioPlugin& child, const YString& prefix, bool hide) {
    if (!(plugin.GetOptions().childOptions & YPluginOptions::Children::kParametersInTable)) return;
    YHostParameterTable& table = plugin.GetHostTable();
    // The child's list is rebuilt first, because the rows copied below are read from it.
    child.RebuildParameterList(true);
    if (child.GetOptions().multiParameterOptions & YPluginOptions::MultiParameters::kChildShowsOnlyThese) {
        for (int32_t i = 0; i < child.GetMultiParameterValueCount(); ++i) {
            YAutomatable* value = child.GetMultiParameterValue(i);
            if (!value) continue;
            table.AddParameter(value, prefix)->borrowed = true;
            if (hide) value->SetOption(YParameterFlags::kAutomatable, false);
        }
        table.AddParameter(&child.GetBuiltIns().bypass, prefix)->borrowed = true;
        return;
    }
    const YHostParameterTable& childTable = child.GetHostTable();
    for (int32_t i = 0; i < childTable.GetTableSize(); ++i) {
        const YHostParameterTable::Parameter* entry = childTable.GetEntry(i);
        table.AddChildParameter(*entry, prefix);
        // This clears the option on the child's own parameter, not on a copy that belongs to this
        // table.
        if (hide) entry->parameter->SetOption(YParameterFlags::kAutomatable, false);
    }
}

void YPluginChildren::ResolveLinkTargets(YTargetLinkOwner& owner) {
    YPluginChildrenDetail::OptionalHold hold(owner.GetLinkLock());
    const bool controller = owner.GetLinkOwnerKind() == YTargetLinkOwner::kController;
    for (int32_t i = 0; i < owner.GetLinkCount(); ++i) {
        YTargetLinkOwner::Link& link = owner.GetLink(i);
        // Without a name, an ordinary link gets row 0 with inUse false, which AnyTargetRow skips;
        // a controller's link is tested regardless of inUse, so it needs -1 to match nothing.
        if (link.targetName.IsEmpty()) {
            link.targetIndex = controller ? -1 : 0;
            if (!controller) link.inUse = false;
            continue;
        }
        // A name that matches nothing leaves the link without a target but
        // switched on, so that it applies again once the row returns; one
        // found under a former name takes today's, which the next save writes.
        YString current;
        YHostParameterTable& table = plugin.GetHostTable();
        link.targetIndex = table.FindReplacementParameter(link.targetName, &current);
        if (link.targetIndex >= 0 && !current.IsEmpty()) link.targetName = current;
        // The link moves its target from now on, also on the audio thread.
        if (YAutomatable* parameter = link.targetIndex >= 0 ? table.GetParameter(link.targetIndex) : nullptr)
            parameter->PrepareForAudioThreadWrites();
    }
}

int32_t YPluginChildren::IsModulationTarget(YAutomatable* parameter) {
    if (!parameter) return 0;
    const YHostParameterTable& table = plugin.GetHostTable();
    // Every call may walk all links and take each owner's lock; ModulationTargetSweep spares that
    // when many parameters are asked about in a row.
    return YPluginChildrenDetail::AnyTargetRow(
               plugin, [&](int32_t index) { return index >= 0 && table.GetParameter(index) == parameter; })
               ? 1
               : 0;
}

void YPluginChildren::CollectModulationTargets(std::vector<const YAutomatable*>& targets) {
    const YHostParameterTable& table = plugin.GetHostTable();
    YPluginChildrenDetail::AnyTargetRow(plugin, [&](int32_t index) {
        if (YAutomatable* parameter = index >= 0 ? table.GetParameter(index) : nullptr)
            targets.push_back(parameter);
        // Returning false keeps the walk going to the end. Two links on row 5 add the same pointer
        // twice, which the binary search in IsLinkTarget tolerates.
        return false;
    });
}

// --- Shared modulator phases (audio thread) ---

void YPluginChildren::ResetOwnPhaseRecords(bool afterPiece) noexcept {
    YPluginContext& context = plugin.Context();
    if (afterPiece) {
        if (plugin.GetOptions().optionFlagsG & YPluginOptions::G::kSynchronizePhase)
            context.ResetPhaseRecords();
        return;
    }
    YAudioPlugin* parent = plugin.GetParent();
    // Comparing addresses tells whether the context is shared: a child that uses its parent's
    // context leaves the reset before the chunk to the parent.
    if (!parent || &context != &parent->Context()) context.ResetPhaseRecords();
}

bool YPluginChildren::IsLinkTarget(YAutomatable* parameter) {
    if (sweepDepth == 0) return plugin.IsModulationTarget(parameter) != 0;
    // The search relies on the order that the outermost sweep's sort established.
    return parameter && std::binary_search(sweepTargets.begin(), sweepTargets.end(), parameter);
}

YPluginChildren::ModulationTargetSweep::ModulationTargetSweep(YAudioPlugin& outermost)
    : children(outermost.GetChildren()) {
    // Only the step from 0 to 1 gathers targets; a nested sweep goes from 1 to 2 and uses the list
    // already there.
    if (children.sweepDepth++ > 0) return;
    children.sweepTargets.clear();
    outermost.CollectModulationTargets(children.sweepTargets);
    std::sort(children.sweepTargets.begin(), children.sweepTargets.end());
}

YPluginChildren::ModulationTargetSweep::~ModulationTargetSweep() {
    // An inner sweep ending takes the depth from 2 to 1 and keeps the list. At 0 the swap with an
    // empty vector gives the memory back, which clear() would not do.
    if (--children.sweepDepth == 0) std::vector<const YAutomatable*>().swap(children.sweepTargets);
}
