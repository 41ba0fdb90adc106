// The plug-in's state store: the locked entry of every external save and
// load, the state tree of Store, the compact state, a child's state inside
// its parent's tree, and the global settings and processing options as the
// plug-in keeps them.
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "core/YException.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"
#include "plugin/core/YAudioPlugin.h"
#include "plugin/core/YGlobalSettings.h"
#include "plugin/parameters/YStore.h"

namespace YPluginStateDetail {

YHashedString MakeKey(const char* name) {
    YHashedString key;
    key.Assign(YString::Static(name));
    return key;
}

const YHashedString& StoreMarkerKey() {
    static const YHashedString key = MakeKey("#");
    return key;
}

const YHashedString& VersionKey() {
    static const YHashedString key = MakeKey("Version");
    return key;
}

const YHashedString& EnabledKey() {
    static const YHashedString key = MakeKey("Enabled");
    return key;
}

// Joins prefix and index, so "LFO" and 3 give "LFO3". Numbering starts at 0, and the number in the
// name is all that ties a stored element to its object.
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
    // Only the lowest bit of the marker counts. A missing marker clears the flag instead of
    // leaving it, so a setting from an earlier use of the store cannot change how this tree's keys
    // are read.
    const YXMLAttribute* marker = store.item->FindAttribute(StoreMarkerKey());
    if (marker && (marker->value.GetInt() & 1))
        store.flags |= YXMLStore::kShortKeys;
    else
        store.flags &= uint8_t(~YXMLStore::kShortKeys);
}

// An element that ended up with neither attributes nor sub-elements goes.
void DeleteIfEmpty(YXMLItem& item) {
    // The item may be gone on return, so callers make this their last use of the reference.
    if (item.GetAttributeCount() == 0 && item.GetSubItemCount() == 0) item.Delete();
}

// The echo counter never drops below 0, whatever a failed sender left behind.
void LowerEchoCounter(std::atomic<int32_t>& counter) noexcept {
    int32_t current = counter.load();
    // A failed exchange reloads current, so the test against 0 is repeated with the fresh value.
    // With the counter at 1 and two threads lowering it, one gets it to 0 and the other leaves the
    // loop without a change.
    while (current > 0 && !counter.compare_exchange_weak(current, current - 1)) {
    }
}

} // namespace YPluginStateDetail

using namespace YPluginStateDetail;

// The steps of Store and StoreLock that need the plug-in's protected members.
class YPluginStateStore {
public:
    // One step of Store in its own protection: a YException is dropped, any
    // other exception is reported under the step's context; the store goes on.
    template <typename Body> static void Step(const char* context, Body&& body) {
        GuardBorder(context, std::forward<Body>(body));
    }

    // One pass over the multiparameters or the modulators: writes the objects
    // that report settings, reads those whose element exists and resets the
    // others. Elements beyond the plug-in's count are not read.
    template <typename HasSettings, typename StoreOne, typename ResetOne>
    static void ObjectPass(YXMLStore& store, YXMLItem& list, const char* prefix, int32_t count,
                           HasSettings&& hasSettings, StoreOne&& storeOne, ResetOne&& resetOne) {
        // On a load with count 4 and only LFO0 and LFO2 in the list, objects 1 and 3 are reset,
        // and an LFO7 would be ignored. On a save the element is created only after hasSettings
        // agrees, so objects at their defaults leave nothing in the tree.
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

    // Called twice by StoreModulation, first for the settings and then with values set. Both
    // passes use the same names and the same test, so the second one finds the elements of the
    // first and adds to them. On a load, an object without an element is reset in both passes.
    static void MultiParameterPass(YAudioPlugin& p, YXMLStore& store, bool values) {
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
        // GetOrAddSubItem creates the list on a load as well, so this also removes an empty one
        // that was added merely by looking for it.
        DeleteIfEmpty(list);
    }

    static void ModulatorPass(YAudioPlugin& p, YXMLStore& store, bool values) {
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
            // Only the switched-off state is written, and before DeleteIfEmpty runs: the attribute
            // alone keeps the list in the tree when no modulator has settings to store.
            if (!p.modulatorsEnabled) list.SetAttribute(EnabledKey(), BoolValue(false));
        } else {
            const YXMLAttribute* enabled = list.FindAttribute(EnabledKey());
            // The condition groups as (!enabled || GetBool()) ? 1 : 0, so a tree without the
            // attribute switches the modulators on.
            p.modulatorsEnabled = !enabled || enabled->value.GetBool() ? 1 : 0;
        }
        DeleteIfEmpty(list);
    }

    // Between the two passes of a load the host table is rebuilt. Each row
    // keeps the value last sent to the host, so that the host still hears of
    // every value the load changed.
    static void RebuildTable(YAudioPlugin& p, bool reading) {
        if (!reading) {
            p.RebuildParameterList(false);
            return;
        }
        // Values are paired with the parameter's address, since the rebuild may move, add or drop
        // rows. The addresses are later only compared and never followed, so a parameter that has
        // gone in the meantime does no harm here.
        std::vector<std::pair<YAutomatable*, double>> sent;
        sent.reserve(p.table.size());
        for (const auto& entry : p.table) sent.emplace_back(entry->parameter, entry->lastValue.load());
        p.AfterModulatorSettings();
        if (p.ReinitializeParameters()) {
            YAudioPluginBase::EventRecord record;
            record.plugin = &p;
            p.reinitialised.ExecuteImmediately(record);
        }
        p.RebuildParameterList(false);
        // The search stays on the row it matched and wraps round at the end. With A, B, C before
        // and A, C, B now, A matches at 0, C is found two steps on at 2, and B after wrapping past
        // 0 to 1. A row with no match tries every entry once, ends where it began and keeps the
        // value the rebuild gave it.
        for (size_t i = 0, from = 0; i < p.table.size() && !sent.empty(); ++i) {
            YAudioPluginBase::Parameter& entry = *p.table[i];
            // Rows mostly keep their order; search from the last match on.
            for (size_t tried = 0; tried < sent.size(); ++tried, from = (from + 1) % sent.size())
                if (sent[from].first == entry.parameter) {
                    entry.lastValue.store(sent[from].second);
                    break;
                }
        }
        // Raised after the sent values are back in their rows, so listeners that look at the table
        // see the finished state.
        YAudioPluginBase::EventRecord record;
        record.plugin = &p;
        p.parametersChanged.ExecuteImmediately(record);
    }

    // Both bits are needed; they sit in two different option words despite sharing a name.
    static bool HasParamLockList(const YAudioPlugin& p) {
        return (p.options.optionFlagsC & YPluginOptions::C::kCreatesParamLock) &&
               (p.options.optionFlagsF & YPluginOptions::F::kCreatesParamLock);
    }

    static void StoreParamLock(YAudioPlugin& p, YXMLStore& store) {
        YXMLItem& element = store.item->GetOrAddSubItem(YString::Static("ParamLock"));
        YXMLStore sub = MakeSubStore(store, element);
        YParamLock& list = p.GetParamLock();
        // The reverse of the modulator list's rule: here only the switched-on state is written,
        // and a missing attribute switches the list off.
        if (store.IsWriting()) {
            if (list.IsEnabled()) element.SetAttribute(EnabledKey(), BoolValue(true));
        } else {
            const YXMLAttribute* enabled = element.FindAttribute(EnabledKey());
            list.SetEnabled(enabled && enabled->value.GetBool());
        }
        p.StoreParamLockEntries(sub);
        DeleteIfEmpty(element);
    }

    // Step 5 of Store: the modulator state in two passes, the controllers,
    // the arpeggiator and the locked-parameter list.
    static void StoreModulation(YAudioPlugin& p, YXMLStore& store, bool preset) {
        // Settings come first, then the table is rebuilt, then the values are stored, so the
        // values pass of a load works on the table that fits the loaded settings. A failure inside
        // a Step costs that step alone, whereas an exception from RebuildTable or StoreControllers
        // leaves Store and makes StoreLock put the snapshot back.
        const bool reading = !store.IsWriting();
        Step("YAudioPlugin::StoreMultiParameters settings", [&] { MultiParameterPass(p, store, false); });
        Step("YAudioPlugin::StoreLFO settings", [&] { ModulatorPass(p, store, false); });
        RebuildTable(p, reading);
        Step("YAudioPlugin::StoreMultiParameters parameters", [&] {
            MultiParameterPass(p, store, true);
            // Shares the step with the values pass, so it is skipped when that pass throws.
            p.RegisterMultiParameterControls();
        });
        Step("YAudioPlugin::StoreLFO parameters", [&] { ModulatorPass(p, store, true); });
        p.StoreControllers(store);
        if (p.HasArpeggiator())
            Step("YAudioPlugin::StoreArp", [&] {
                YXMLItem& element = store.item->GetOrAddSubItem(YString::Static("Arp"));
                YXMLStore sub = MakeSubStore(store, element);
                p.StoreArpeggiator(sub);
                DeleteIfEmpty(element);
            });
        if (HasParamLockList(p)) {
            // Loading a preset leaves the locked parameters as they are and only looks their
            // targets up again. Saving a preset still writes the list, because the test also asks
            // for reading.
            if (reading && preset)
                p.ResolveParamLockTargets();
            else
                Step("YAudioPlugin::StoreParamLock", [&] { StoreParamLock(p, store); });
        }
    }

    // No store of an ancestor is running, so this load is the one that
    // tells the host.
    static bool IsOutermostStore(const YAudioPlugin& p, const YAudioPlugin& top) {
        // A plug-in without a parent depends on its own initialized bit alone. A child needs an
        // initialized top level and no running store in any ancestor: a child loaded as part of
        // its parent's state finds the parent's kStoreRunning bit, set by StoreLock, and leaves
        // the host to the parent.
        if (!p.parent) return (p.options.kindFlags2 & YPluginOptions::Kind2::kInitialized) != 0;
        if (!(top.options.kindFlags2 & YPluginOptions::Kind2::kInitialized)) return false;
        for (const YAudioPlugin* a = p.parent; a; a = a->parent)
            if (a->options.kindFlags2 & YPluginOptions::Kind2::kStoreRunning) return false;
        return true;
    }

    // Steps 5 to 12 of StoreLock, with the locks of a load held. The
    // restoring steps run whatever the store did.
    static bool RunLocked(YAudioPlugin& p, YAudioPlugin& top, YXMLStore& store, YString* error) {
        const bool reading = !store.IsWriting();
        // fetch_or returns the flags from before. A load nested in another finds the bit already
        // set and leaves both clearing it and the final rebuild to the outer one, so the full
        // rebuild comes once, at the end.
        const uint8_t tableBefore =
            reading ? p.tableFlags.fetch_or(YAudioPluginBase::TableFlags::kRebuildSuppressed) : 0;
        // This and the BeginStateLoad calls must be undone on every path, which is why the code
        // from here on catches exceptions instead of letting them out.
        p.echoCounter.fetch_add(1);
        p.GetParamLock().BeginStateLoad();
        if (&top != &p) top.GetParamLock().BeginStateLoad();

        // A load that fails half-way puts this back.
        std::optional<YXMLItem> snapshot;
        // Reading any full state overwrites the context's version, the snapshot's included, so the
        // old number is kept aside and put back after a restore.
        const int32_t versionBefore = p.Context().version;
        if (reading) {
            snapshot.emplace(YString::Static("Snapshot"));
            // Uses Store and not StoreHostState, so the snapshot is a full tree even for a plug-in
            // that hands the host a compact state. If writing it throws, it is dropped: restoring
            // from a partial tree would reset objects that were merely not written yet.
            YXMLStore write{YXMLStore::kWriting, &*snapshot};
            if (!GuardBorder("YAudioPlugin::StoreLock", false, [&] {
                    p.Store(write);
                    return true;
                }))
                snapshot.reset();
        }

        bool ok = false;
        try {
            // Only a load changes settings; a save must not ask for a reset.
            if (reading) p.MarkSettingsChanged();
            p.StoreHostState(store);
            // Reached only when nothing was thrown. A YException passes its message to the caller
            // when error is given; any other exception is reported and leaves error untouched.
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
            // Notes and undo history are reset only after a successful load. The host is sent the
            // values after a failed one too, since a partial load and its restore may both have
            // changed parameters.
            if (reading && ok) {
                p.ResetMIDINotes();
                p.GetUndo().ResetHistory();
            }
            if (reading && IsOutermostStore(p, top)) {
                p.SendAllAutomationToHost();
                p.ApplyPendingEditorSize();
            }
        });

        // Has its own protection, so the begun loads are ended even if the step before threw.
        GuardBorder("YAudioPlugin::StoreLock", [&] {
            p.GetParamLock().EndStateLoad();
            if (&top != &p) top.GetParamLock().EndStateLoad();
        });
        LowerEchoCounter(p.echoCounter);
        if (reading) {
            // Only the load that set the bit gets here. It clears the bit before asking for the
            // rebuild, and this happens after failed loads as well.
            if (!(tableBefore & YAudioPluginBase::TableFlags::kRebuildSuppressed)) {
                p.tableFlags.fetch_and(uint8_t(~YAudioPluginBase::TableFlags::kRebuildSuppressed));
                GuardBorder("YAudioPlugin::StoreLock", [&] { p.RebuildParameterList(true); });
            }
        }
        return ok;
    }

    // The lambda holds the plug-in by reference and surroundSettings points into it, so the result
    // must not outlive the plug-in. StoreGlobal builds it anew for each call.
    static YGlobalSettingsAccess GlobalAccess(YAudioPlugin& p) {
        YGlobalSwitches& s = p.switches;
        return {.channelMode = p.channelMode,
                .smartBypass = s.smartBypass,
                .randomizerCompensation = s.randomizerCompensation,
                .agc = s.agc,
                .limiter = s.limiter,
                .auditionDifference = s.auditionDifference,
                .latencyReporting = s.latencyReporting,
                .sleepOnSilence = s.sleepOnSilence,
                .midiSources = p.midiControlSources,
                .maxLFOBlockSizeOffline = p.Context().maxLFOBlockSizeOffline,
                .bypass = p.bypass,
                .oversampling = p.oversamplingNormal,
                .oversamplingOffline = p.oversamplingOffline,
                .hqOversampling = p.hqOversampling,
                .isChild = p.IsChild(),
                .optionFlagsA = p.options.optionFlagsA,
                .optionFlagsE = p.options.optionFlagsE,
                .defaultChannelCount = p.options.defaultChannelCount,
                .surroundSettings = &p.surroundSettings,
                .updateOversamplingFactor = [&p] { p.UpdateOversamplingFactor(); }};
    }

    static YProcessingOptionsAccess ProcessingAccess(YAudioPlugin& p) {
        YPluginContext& context = p.Context();
        return {.maxLFOBlockSize = context.maxLFOBlockSize,
                .parallelization = p.switches.parallelization,
                .sampleAccurateEvents = p.sampleAccurateEvents,
                .midiThru = p.midiThru,
                .sinc = context.sincSwitch,
                .synchronizePhase = context.synchronizePhase,
                .isChild = p.IsChild(),
                .inputBusCount = p.inputBusCount,
                .kindFlags1 = p.options.kindFlags1,
                .optionFlagsA = p.options.optionFlagsA,
                .optionFlagsC = p.options.optionFlagsC,
                .optionFlagsG = p.options.optionFlagsG};
    }
};

// --- The locked store (UI thread) ---

bool YAudioPlugin::StoreLock(YXMLStore& store, YString* error) {
    const bool reading = !store.IsWriting();
    YAudioPlugin* top = &GetTopLevel();

    Context().replacementLog = YString();
    // Any save or load ends the one-time choice of oversampling in Setup_Locked; otherwise the
    // Setup at the end of a first load would overwrite the factors just read.
    options.optionFlagsI |= YPluginOptions::I::kFirstSetupDone;
    if (reading) {
        // Runs before any lock is taken, so the hook does not hold up a block.
        if (!(options.optionFlagsA & YPluginOptions::A::kNoBeforeLoadCall)) BeforeStateLoad();
        if (!parent) Context().secondText = YString();
    }
    // A store entered while another is running on the same plug-in must leave the bit set for the
    // outer one; only the call that found it clear removes it.
    const bool wasStoring = (options.kindFlags2 & YPluginOptions::Kind2::kStoreRunning) != 0;
    options.kindFlags2 |= YPluginOptions::Kind2::kStoreRunning;

    bool ok = false;
    {
        // A load holds the owner's locks for its whole run, so that blocks
        // pass the dry signal and host values are dropped meanwhile; a save
        // takes none.
        YAudioPlugin& owner = (treeFlags & TreeFlags::kModular) ? *top : *this;
        // The order is parameter, processing, ramp, and the parameter lock belongs to modular
        // trees only. There the top level is the owner, so loading one module holds the locks of
        // the whole tree's top plug-in.
        YScopedLock parameters =
            YScopedLock::IfAny(reading && (treeFlags & TreeFlags::kModular) ? &owner.parameterLock : nullptr);
        YScopedLock processing = YScopedLock::IfAny(reading ? owner.processingLock : nullptr);
        YScopedLock ramp = YScopedLock::IfAny(reading ? owner.rampLock : nullptr);
        ok = YPluginStateStore::RunLocked(*this, *top, store, error);
    }

    if (!wasStoring) options.kindFlags2 &= uint8_t(~YPluginOptions::Kind2::kStoreRunning);
    // Runs after the locks are released, and for failed stores too.
    GuardBorder("YAudioPlugin::StoreLock", [&] { LogParameterReplacement(false); });
    return ok;
}

bool YAudioPlugin::StoreChildState(YXMLStore& store) {
    YXMLItem& root = GetStoreRoot(*store.item);
    // The flags belong to the root of the whole tree, not to the child's element. They are saved
    // here and put back on both ways out, or the rest of the parent's preset would be stored as a
    // complete state. A randomization keeps its flags and goes straight through.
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

// --- The state tree (UI thread; a load runs inside StoreLock) ---

void YAudioPlugin::Store(YXMLStore& store) {
    const bool reading = !store.IsWriting();
    const bool preset = IsPresetStore(store);
    const bool module = (options.kindFlags1 & YPluginOptions::Kind1::kModule) != 0;
    YAudioPluginBase::Store(store);
    // Has to come before anything is read, because it removes links that the passes below set up
    // again.
    if (reading) ResetBeforeLoad(preset);
    if (!module) {
        if (!reading) {
            YVariant version;
            version.SetInt(kStateVersion);
            store.item->SetAttribute(VersionKey(), version);
        } else {
            const YXMLAttribute* version = store.item->FindAttribute(VersionKey());
            // A tree without the attribute counts as version 0. Modules neither write nor read
            // one, so a module's load leaves the context's number alone.
            Context().version = version ? version->value.GetInt() : 0;
        }
    }
    // Presets skip the global settings, so loading one leaves them as the user has them.
    if (!preset) StoreGlobal(store);
    if (!module) YPluginStateStore::StoreModulation(*this, store, preset);
    StoreProcessingOptions(store);
    if (reading) {
        // Ramps are flushed at the next block.
        tableFlags.fetch_or(TableFlags::kRampFlushPending);
        // Last, because the settings read above decide the oversampling factor, channel mode and
        // buffer sizes that Setup works out.
        Setup();
    }
}

void YAudioPlugin::StoreHostState(YXMLStore& store) {
    if (options.multiParameterOptions & YPluginOptions::MultiParameters::kCompactState)
        StoreCompactState(store);
    else
        Store(store);
}

void YAudioPlugin::StoreCompactState(YXMLStore& store) {
    const bool reading = !store.IsWriting();
    const YString mpName = YString::Static("MP");
    // A state without the "MP" element is taken as a full tree. The test comes before StoreMarker
    // and GetOrAddSubItem, as the latter would create the element it looks for.
    if (reading && !store.item->FindSubItem(mpName)) {
        Store(store);
        return;
    }
    const bool preset = IsPresetStore(store);
    StoreMarker(store);
    if (!preset) StoreGlobal(store);
    StoreProcessingOptions(store);
    YXMLItem& values = store.item->GetOrAddSubItem(mpName);
    const int32_t count = std::max(GetMultiParameterObjectCount(), int32_t(0));
    std::vector<double> numbers(size_t(count), 0.0);
    if (!reading) {
        if (count > 0) GetMultiParameterValues(numbers.data());
        // Eight bytes per value, so 4 multiparameters make 32 bytes. There are no names or indices
        // in it: the position alone says which multiparameter a value belongs to, and changing
        // their order would change what saved states mean.
        values.SetBinaryValue(numbers.data(), int64_t(sizeof(double)) * count, false);
        return;
    }
    int64_t bytes = 0;
    if (count > 0) bytes = values.ReadValueBytes(numbers.data(), int64_t(sizeof(double)) * count, false, 1);
    // Passes on the number of whole values actually read. With 4 multiparameters and a state of 24
    // bytes the count is 3, so the zero still in the fourth place is not mistaken for a stored
    // value.
    ApplyCompactMultiParameterValues(numbers.data(), int32_t(bytes / int64_t(sizeof(double))), preset);
    tableFlags.fetch_or(TableFlags::kRampFlushPending);
    Setup();
}

// --- Global settings and processing options ---

void YAudioPlugin::StoreGlobal(YXMLStore& store) {
    YGlobalSettingsAccess access = YPluginStateStore::GlobalAccess(*this);
    StoreGlobalSettings(store, access);
}

void YAudioPlugin::StoreMIDIControlSources(YXMLStore& store) {
    midiControlSources.Store(store, (options.optionFlagsA & YPluginOptions::A::kStoreMPE) != 0);
}

void YAudioPlugin::StoreProcessingOptions(YXMLStore& store) {
    // The call below needs its leading "::" to reach the free function; inside the class the plain
    // name finds this member, which takes a single argument.
    YProcessingOptionsAccess access = YPluginStateStore::ProcessingAccess(*this);
    ::StoreProcessingOptions(store, access);
}

// --- Names and reports ---

YString YAudioPlugin::GetStateRootName(const YString& pluginName) {
    YString name;
    // Keeps ASCII letters and digits only: "My Synth-2" becomes "MySynth2settings", and a name
    // without any becomes "settings". Names that differ only in spaces or punctuation share one
    // root name.
    for (int32_t i = 0; i < pluginName.Length(); ++i) {
        const char16_t c = pluginName[i];
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) name.Append(c);
    }
    name.Append(YString::Static("settings"));
    return name;
}

void YAudioPlugin::AppendErrorReport(const YString& message, const YString& title) {
    YPluginContext& context = Context();
    // The first message sets the title and later ones keep it: after "A" and "B" the text is A, a
    // blank line, B, under A's title. StoreLock empties the text when a plug-in without a parent
    // starts a load, so reports gather over one load.
    if (context.secondText.IsEmpty())
        context.thirdText = title;
    else
        context.secondText.Append(YString::Static("\n\n"));
    context.secondText.Append(message);
}
