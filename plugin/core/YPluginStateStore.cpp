#include "plugin/core/YPluginStateStore.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "core/YException.h"
#include "core/YTextInputFilter.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLBinaryValue.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YStore.h"
#include "plugin/core/YAudioPlugin.h"

namespace YPluginStateStoreDetail {

YHashedString MakeKey(const char* name) {
    YHashedString key;
    key.Assign(YString::Static(name));
    return key;
}

const YHashedString& StoreMarkerKey() {
    static const YHashedString key = MakeKey("#");
    return key;
}

const YHashedString& EnabledKey() {
    static const YHashedString key = MakeKey("Enabled");
    return key;
}

YString NumberedName(const char* prefix, int32_t index) {
    YString name = YString::Static(prefix);
    name.Append(YString::FromInteger(index));
    return name;
}

YVariant BoolValue(bool on) {
    YVariant value;
    value.SetInt8(on ? 1 : 0);
    return value;
}

// The store marker "#" of a tree written by the plug-in, which makes its
// parameters keyed by their short keys.
void StoreMarker(YXMLStore& store) {
    if (store.IsWriting()) {
        store.item->SetAttribute(StoreMarkerKey(), BoolValue(true));
        return;
    }
    const YXMLAttribute* marker = store.item->FindAttribute(StoreMarkerKey());
    if (marker && (marker->GetValue().GetInt() & 1))
        store.flags |= YXMLStore::kShortKeys;
    else
        store.flags &= uint8_t(~YXMLStore::kShortKeys);
}

// An element that ended up with neither attributes nor sub-elements goes.
void DeleteIfEmpty(YXMLItem& item) {
    if (item.GetAttributeCount() == 0 && item.GetSubItemCount() == 0) item.Delete();
}

// The echo counter never drops below 0, whatever a failed sender left behind.
void LowerEchoCounter(std::atomic<int32_t>& counter) noexcept {
    int32_t current = counter.load();
    while (current > 0 && !counter.compare_exchange_weak(current, current - 1)) {
    }
}

// One step of Store in its own protection: a YException is dropped, any
// other exception is reported under the step's context; the store goes on.
template <typename Body> void Step(const char* context, Body&& body) {
    GuardBorder(context, std::forward<Body>(body));
}

// One pass over the multiparameters or the modulators: writes the objects
// that report settings, reads those whose element exists and resets the
// others. Elements beyond the plug-in's count are not read.
template <typename HasSettings, typename StoreOne, typename ResetOne>
void ObjectPass(YXMLStore& store, YXMLItem& list, const char* prefix, int32_t count,
                HasSettings&& hasSettings, StoreOne&& storeOne, ResetOne&& resetOne) {
    for (int32_t i = 0; i < count; ++i) {
        const YString name = NumberedName(prefix, i);
        if (store.IsWriting()) {
            if (!hasSettings(i)) continue;
            YXMLItem& element = list.GetOrAddSubItem(name);
            YXMLStore sub = MakeSubStore(store, element);
            storeOne(i, sub);
            continue;
        }
        if (YXMLItem* element = list.FindSubItem(name)) {
            YXMLStore sub = MakeSubStore(store, *element);
            storeOne(i, sub);
        } else {
            resetOne(i);
        }
    }
}

} // namespace YPluginStateStoreDetail

using namespace YPluginStateStoreDetail;

YPluginStateStore::YPluginStateStore(YAudioPlugin& owner) : plugin(owner) {}

// --- The modulation state ---

void YPluginStateStore::MultiParameterPass(YXMLStore& store, bool values) {
    YAudioPlugin& p = plugin;
    const int32_t count = p.GetMultiParameterObjectCount();
    if (count <= 0) return;
    YXMLItem& list = store.item->GetOrAddSubItem(YString::Static("MultiParameters"));
    ObjectPass(
        store, list, "MultiParameter", count, [&](int32_t i) { return p.MultiParameterHasSettings(i); },
        [&](int32_t i, YXMLStore& sub) {
            if (values)
                p.StoreMultiParameterValues(i, sub);
            else
                p.StoreMultiParameterSettings(i, sub);
        },
        [&](int32_t i) { p.ResetMultiParameter(i); });
    DeleteIfEmpty(list);
}

void YPluginStateStore::ModulatorPass(YXMLStore& store, bool values) {
    YAudioPlugin& p = plugin;
    const int32_t count = p.GetModulatorObjectCount();
    if (count <= 0) return;
    YXMLItem& list = store.item->GetOrAddSubItem(YString::Static("LFOs"));
    ObjectPass(
        store, list, "LFO", count, [&](int32_t i) { return p.ModulatorHasSettings(i); },
        [&](int32_t i, YXMLStore& sub) {
            if (values)
                p.StoreModulatorValues(i, sub);
            else
                p.StoreModulatorSettings(i, sub);
        },
        [&](int32_t i) { p.ResetModulator(i); });
    if (store.IsWriting()) {
        if (!modulatorsEnabled) list.SetAttribute(EnabledKey(), BoolValue(false));
    } else {
        const YXMLAttribute* enabled = list.FindAttribute(EnabledKey());
        modulatorsEnabled = !enabled || enabled->GetValue().GetBool() ? 1 : 0;
    }
    DeleteIfEmpty(list);
}

// A load that leaves the parameter set as it was keeps the rows (their
// handlers, ramps and last values); any other takes new rows, each with the
// value last sent to the host for its parameter, so that the host still hears
// of every value the load changed.
void YPluginStateStore::RebuildTable(bool reading) {
    YAudioPlugin& p = plugin;
    if (!reading) {
        // The snapshot before the first load of a plug-in whose load was due
        // (TreeFlags::kStateLoadFollows) needs no table: that load builds it.
        if (!p.IsStateLoadFollowing()) p.RebuildParameterList(false);
        return;
    }
    YHostParameterTable& table = p.GetHostTable();
    p.AfterModulatorSettings();
    // Only the outermost plug-in's own table answers for every link of the
    // tree; a member still asks the one it had before the load.
    const bool outermost = &p.GetTopLevel() == &p;
    if (!outermost) {
        YPluginChildren::ModulationTargetSweep sweep(p.GetTopLevel());
        p.ShutdownLinkOwners();
    }
    // Rows set aside leave their events however the rebuild ends.
    struct DropLeftRows {
        YAudioPlugin& plugin;
        ~DropLeftRows() {
            YScopedLock hold(plugin.Locks().GetParameterLock());
            plugin.GetHostTable().DropRowsAside();
        }
    } dropLeft{p};
    {
        YScopedLock hold(p.Locks().GetParameterLock());
        table.SetRowsAside();
    }
    const auto reinitialise = [&] {
        if (p.ReinitializeParameters()) {
            // Parameters may have been made or dropped: the old rows only lend their values.
            table.RefuseRowsAside();
            YAudioPluginBase::EventRecord record;
            record.plugin = &p;
            p.Events().reinitialised.ExecuteImmediately(record);
        }
    };
    reinitialise();
    if (!outermost) {
        p.RebuildParameterList(false);
    } else {
        // The optional parameters of the link owners first follow the
        // switches that were read, and the links find their rows in that
        // table: which of them nothing targets is then a matter of the state
        // alone, not of what the plug-in held before the load. The rows are
        // connected only once that is decided: a table that drops parameters
        // is registered again, still against the rows the load set aside.
        const bool registered = p.RegisterParameterList();
        bool dropped = false;
        try {
            p.UpdateChildren();
            YPluginChildren::ModulationTargetSweep sweep(p);
            dropped = p.ShutdownLinkOwners();
        } catch (...) {
            // The rows registered become the table, as a finished one would.
            if (registered) p.FinishParameterList(false);
            throw;
        }
        if (dropped) {
            {
                YScopedLock hold(p.Locks().GetParameterLock());
                table.DiscardUnconnectedEntries();
            }
            reinitialise();
            p.RebuildParameterList(false);
        } else if (registered) {
            p.FinishParameterList(false);
        }
    }
    {
        // A table that may not be built stays empty, as before.
        YScopedLock hold(p.Locks().GetParameterLock());
        table.DropRowsAside();
    }
    YAudioPluginBase::EventRecord record;
    record.plugin = &p;
    p.Events().parametersChanged.ExecuteImmediately(record);
}

bool YPluginStateStore::HasParamLockList() const {
    return (plugin.options.optionFlagsC & YPluginOptions::C::kCreatesParamLock) &&
           (plugin.options.optionFlagsF & YPluginOptions::F::kCreatesParamLock);
}

void YPluginStateStore::StoreParamLock(YXMLStore& store) {
    YXMLItem& element = store.item->GetOrAddSubItem(YString::Static("ParamLock"));
    YXMLStore sub = MakeSubStore(store, element);
    YParamLock& list = plugin.GetHostTable().GetParamLock();
    if (store.IsWriting()) {
        if (list.IsEnabled()) element.SetAttribute(EnabledKey(), BoolValue(true));
    } else {
        const YXMLAttribute* enabled = element.FindAttribute(EnabledKey());
        list.SetEnabled(enabled && enabled->GetValue().GetBool());
    }
    plugin.StoreParamLockEntries(sub);
    DeleteIfEmpty(element);
}

void YPluginStateStore::StoreModulation(YXMLStore& store, bool preset) {
    YAudioPlugin& p = plugin;
    const bool reading = !store.IsWriting();
    Step("YAudioPlugin::StoreMultiParameters settings", [&] { MultiParameterPass(store, false); });
    Step("YAudioPlugin::StoreLFO settings", [&] { ModulatorPass(store, false); });
    RebuildTable(reading);
    Step("YAudioPlugin::StoreMultiParameters parameters", [&] {
        MultiParameterPass(store, true);
        p.RegisterMultiParameterControls();
    });
    Step("YAudioPlugin::StoreLFO parameters", [&] { ModulatorPass(store, true); });
    p.StoreControllers(store);
    if (p.HasArpeggiator())
        Step("YAudioPlugin::StoreArp", [&] {
            YXMLItem& element = store.item->GetOrAddSubItem(YString::Static("Arp"));
            YXMLStore sub = MakeSubStore(store, element);
            p.StoreArpeggiator(sub);
            DeleteIfEmpty(element);
        });
    if (HasParamLockList()) {
        if (reading && preset)
            p.ResolveParamLockTargets();
        else
            Step("YAudioPlugin::StoreParamLock", [&] { StoreParamLock(store); });
    }
}

// --- The locked run of a store ---

bool YPluginStateStore::IsOutermostStore(const YAudioPlugin& top) const {
    const YAudioPlugin& p = plugin;
    if (!p.GetParent()) return (p.options.kindFlags2 & YPluginOptions::Kind2::kInitialized) != 0;
    if (!(top.options.kindFlags2 & YPluginOptions::Kind2::kInitialized)) return false;
    for (const YAudioPlugin* a = p.GetParent(); a; a = a->GetParent())
        if (a->options.kindFlags2 & YPluginOptions::Kind2::kStoreRunning) return false;
    return true;
}

void YPluginStateStore::CaptureRollback(std::optional<YXMLItem>& snapshot) {
    snapshot.emplace(YString::Static("Snapshot"));
    YXMLStore write{YXMLStore::kWriting, &*snapshot};
    if (!GuardBorder("YAudioPlugin::StoreLock", false, [&] {
            plugin.Store(write);
            return true;
        }))
        snapshot.reset();
}

bool YPluginStateStore::RunLocked(YAudioPlugin& top, YXMLStore& store, YString* error,
                                  std::optional<YXMLItem>& snapshot, UndoHistory history) {
    YAudioPlugin& p = plugin;
    YHostParameterTable& table = p.GetHostTable();
    std::atomic<int32_t>& echoCounter = p.GetAutomation().EchoCounter();
    const bool reading = !store.IsWriting();
    const uint8_t tableBefore =
        reading ? table.RaiseFlags(YHostParameterTable::TableFlags::kRebuildSuppressed) : 0;
    echoCounter.fetch_add(1);
    p.GetHostTable().GetParamLock().BeginStateLoad();
    if (&top != &p) top.GetHostTable().GetParamLock().BeginStateLoad();

    const int32_t versionBefore = p.Context().version;

    bool ok = false;
    try {
        // Only a load changes settings; a save must not ask for a reset.
        if (reading) p.MarkSettingsChanged();
        p.StoreHostState(store);
        ok = true;
    } catch (const YException& failure) {
        if (error) *error = failure.GetMessage();
    } catch (...) {
        ReportSystemException("StoreLock");
    }

    if (reading && !ok && snapshot) {
        YXMLStore read{0, &*snapshot};
        GuardBorder("YAudioPlugin::StoreLock", [&] { p.Store(read); });
        p.Context().version = versionBefore;
    }
    GuardBorder("YAudioPlugin::StoreLock", [&] {
        if (reading && ok) {
            p.ResetMIDINotes();
            if (history == UndoHistory::kReset) p.GetAutomation().GetUndo().ResetHistory();
        }
        if (reading && IsOutermostStore(top)) {
            p.SendAllAutomationToHost();
            p.ApplyPendingEditorSize();
            p.AfterLoadSettled();
        }
    });

    GuardBorder("YAudioPlugin::StoreLock", [&] {
        p.GetHostTable().GetParamLock().EndStateLoad();
        if (&top != &p) top.GetHostTable().GetParamLock().EndStateLoad();
    });
    LowerEchoCounter(echoCounter);
    if (reading) {
        if (!(tableBefore & YHostParameterTable::TableFlags::kRebuildSuppressed)) {
            table.LowerFlags(YHostParameterTable::TableFlags::kRebuildSuppressed);
            GuardBorder("YAudioPlugin::StoreLock", [&] { p.RebuildParameterList(true); });
        }
    }
    return ok;
}

bool YPluginStateStore::StoreChildState(YXMLStore& store) {
    YXMLItem& root = GetStoreRoot(*store.item);
    const uint8_t flags = root.GetFlags();
    if (flags & kStoreRootRandomization) return StoreLock(store);
    // A child inside a preset is stored completely.
    root.SetFlags(uint8_t(flags & ~kStoreRootPreset));
    bool ok = false;
    try {
        ok = StoreLock(store);
    } catch (...) {
        root.SetFlags(flags);
        throw;
    }
    root.SetFlags(flags);
    return ok;
}

// --- The compact state ---

void YPluginStateStore::StoreCompactState(YXMLStore& store) {
    YAudioPlugin& p = plugin;
    const bool reading = !store.IsWriting();
    const YString mpName = YString::Static("MP");
    if (reading && !store.item->FindSubItem(mpName)) {
        p.Store(store);
        return;
    }
    const bool preset = IsPresetStore(store);
    StoreMarker(store);
    if (!preset) StoreGlobalSettings(store);
    StoreProcessingOptions(store);
    YXMLItem& values = store.item->GetOrAddSubItem(mpName);
    const int32_t count = std::max(p.GetMultiParameterObjectCount(), int32_t(0));
    std::vector<double> numbers(size_t(count), 0.0);
    if (!reading) {
        if (count > 0) p.GetMultiParameterValues(numbers.data());
        YXMLBinaryValue::Set(values, numbers.data(), int64_t(sizeof(double)) * count, false);
        return;
    }
    int64_t bytes = 0;
    if (count > 0)
        bytes = YXMLBinaryValue::ReadBytes(values, numbers.data(), int64_t(sizeof(double)) * count, false, 1);
    p.ApplyCompactMultiParameterValues(numbers.data(), int32_t(bytes / int64_t(sizeof(double))), preset);
    p.GetHostTable().RaiseFlags(YHostParameterTable::TableFlags::kRampFlushPending);
    p.Setup();
}

// --- Global settings and processing options ---

YGlobalSettingsAccess YPluginStateStore::GlobalAccess() {
    YAudioPlugin& p = plugin;
    YGlobalSwitches& s = p.builtIns.switches;
    return {.channelMode = p.configuration.channelMode,
            .smartBypass = s.smartBypass,
            .randomizerCompensation = s.randomizerCompensation,
            .agc = s.agc,
            .limiter = s.limiter,
            .auditionDifference = s.auditionDifference,
            .latencyReporting = s.latencyReporting,
            .sleepOnSilence = s.sleepOnSilence,
            .midiSources = midiControlSources,
            .maxLFOBlockSizeOffline = p.Context().maxLFOBlockSizeOffline,
            .bypass = p.GetBuiltIns().bypass,
            .oversampling = p.GetBuiltIns().oversamplingNormal,
            .oversamplingOffline = p.GetBuiltIns().oversamplingOffline,
            .hqOversampling = p.GetBuiltIns().hqOversampling,
            .isChild = p.IsChild(),
            .optionFlagsA = p.options.optionFlagsA,
            .optionFlagsE = p.options.optionFlagsE,
            .defaultChannelCount = p.options.defaultChannelCount,
            .surroundSettings = &p.road.channelModes.GetSurroundSettings(),
            .updateOversamplingFactor = [&p] { p.UpdateOversamplingFactor(); }};
}

YProcessingOptionsAccess YPluginStateStore::ProcessingAccess() {
    YAudioPlugin& p = plugin;
    YPluginContext& context = p.Context();
    return {.maxLFOBlockSize = context.maxLFOBlockSize,
            .parallelization = p.builtIns.switches.parallelization,
            .sampleAccurateEvents = p.configuration.sampleAccurateEvents,
            .midiThru = p.configuration.midiThru,
            .sinc = context.sincSwitch,
            .synchronizePhase = context.synchronizePhase,
            .isChild = p.IsChild(),
            .inputBusCount = p.configuration.inputBusCount,
            .kindFlags1 = p.options.kindFlags1,
            .optionFlagsA = p.options.optionFlagsA,
            .optionFlagsC = p.options.optionFlagsC,
            .optionFlagsG = p.options.optionFlagsG};
}

void YPluginStateStore::StoreGlobalSettings(YXMLStore& store) {
    YGlobalSettingsAccess access = GlobalAccess();
    ::StoreGlobalSettings(store, access);
}

void YPluginStateStore::StoreMIDIControlSources(YXMLStore& store) {
    midiControlSources.Store(store, (plugin.options.optionFlagsA & YPluginOptions::A::kStoreMPE) != 0);
}

void YPluginStateStore::StoreProcessingOptions(YXMLStore& store) {
    YProcessingOptionsAccess access = ProcessingAccess();
    ::StoreProcessingOptions(store, access);
}

// --- Names and reports ---

YString YPluginStateStore::GetStateRootName(const YString& pluginName) {
    YString name = pluginName;
    name.RemoveWhitespace();
    FilterCharacters(name, YTextInputFilter::Alphanumeric());
    name.Append(YString::Static("settings"));
    return name;
}

void YPluginStateStore::AppendErrorReport(const YString& message, const YString& title) {
    YPluginContext& context = plugin.Context();
    if (context.secondText.IsEmpty())
        context.thirdText = title;
    else
        context.secondText.Append(YString::Static("\n\n"));
    context.secondText.Append(message);
}

const YString& YPluginStateStore::GetErrorReport() noexcept {
    return plugin.Context().secondText;
}

const YString& YPluginStateStore::GetErrorReportTitle() noexcept {
    return plugin.Context().thirdText;
}
