// The plug-in's side of its state store: the locked entry of every external
// save and load, the state tree of Store and the host state; the steps
// themselves are YPluginStateStore's.
#include <atomic>
#include <optional>

#include "core/YException.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YStore.h"
#include "plugin/core/YAudioPlugin.h"

namespace YAudioPluginStateDetail {

const YHashedString& VersionKey() {
    static const YHashedString key = YHashedString().Assign(YString::Static("Version"));
    return key;
}

} // namespace YAudioPluginStateDetail

// --- The locked store (UI thread) ---

bool YAudioPlugin::StoreLock(YXMLStore& store, YString* error) {
    const bool reading = !store.IsWriting();
    YAudioPlugin* top = &GetTopLevel();

    Context().replacementLog = YString();
    options.optionFlagsI.fetch_or(YPluginOptions::I::kFirstSetupDone, std::memory_order_relaxed);
    if (reading) {
        if (!(options.optionFlagsA & YPluginOptions::A::kNoBeforeLoadCall)) BeforeStateLoad();
        if (!GetParent()) Context().secondText = YString();
    }
    const bool wasStoring = (options.kindFlags2 & YPluginOptions::Kind2::kStoreRunning) != 0;
    options.kindFlags2 |= YPluginOptions::Kind2::kStoreRunning;

    // A load builds what it can before it takes the locks, and takes them
    // just after a block ended, so that the next block finds them free
    // unless the load runs longer than a block period.
    std::optional<YXMLItem> rollback;
    if (reading) stateStore.CaptureRollback(rollback);
    bool ok = false;
    {
        // A load holds the owner's locks for its whole run, so that blocks
        // pass the dry signal and host values are dropped meanwhile. A save
        // shares the ramp lock with the blocks, which keep running: it keeps
        // out the edits of other threads while it reads, and the values that
        // blocks move are read whole (they are atomic).
        YAudioPlugin& owner = (treeFlags & TreeFlags::kModular) ? *top : *this;
        // A load inside another (a module's state in its parent's) finds the
        // locks held and no block to wait for.
        const bool nested = top->GetHostTable().GetParamLock().GetLoadNesting() > 0;
        if (reading && !nested) {
            // The host's plug-in times the blocks; the owner's end within them.
            const YAudioPlugin* host = &owner;
            while (host->GetParent()) host = host->GetParent();
            host->road.dryBlockFade.WaitForBlockEnd();
        }
        YScopedLock parameters = YScopedLock::IfAny(
            reading && (treeFlags & TreeFlags::kModular) ? &owner.Locks().GetParameterLock() : nullptr);
        YScopedLock processing = YScopedLock::IfAny(reading ? &owner.Locks().GetProcessingLock() : nullptr);
        YScopedLock ramp = YScopedLock::IfAny(&owner.Locks().GetRampLock(), true, reading ? 1 : 0);
        ok = stateStore.RunLocked(*top, store, error, rollback);
    }

    if (!wasStoring) options.kindFlags2 &= uint8_t(~YPluginOptions::Kind2::kStoreRunning);
    GuardBorder("YAudioPlugin::StoreLock", [&] { editor.LogParameterReplacement(false); });
    return ok;
}

// --- The state tree (UI thread; a load runs inside StoreLock) ---

bool YAudioPlugin::StoreGroup(YSectionParameter& section, YXMLStore& store) {
    return StoreParameterValues(&section, store);
}

bool YAudioPlugin::StoreGroupLock(YSectionParameter& section, YXMLStore& store, YString* error) {
    YXMLItem& root = GetStoreRoot(*store.item);
    root.SetFlags(uint8_t(root.GetFlags() | kStoreRootPreset));
    if (store.IsWriting())
        return GuardBorder("YAudioPlugin::StoreGroupLock", false, [&] { return StoreGroup(section, store); });

    bool ok = false;
    {
        YAudioPlugin& owner = (treeFlags & TreeFlags::kModular) ? GetTopLevel() : *this;
        YScopedLock processing(owner.Locks().GetProcessingLock());
        YScopedLock ramp(owner.Locks().GetRampLock());
        // A load that fails half-way puts this back.
        std::optional<YXMLItem> snapshot;
        snapshot.emplace(YString::Static("Snapshot"));
        snapshot->SetFlags(kStoreRootPreset);
        YXMLStore write{YXMLStore::kWriting, &*snapshot};
        if (!GuardBorder("YAudioPlugin::StoreGroupLock", false, [&] { return StoreGroup(section, write); }))
            snapshot.reset();
        try {
            MarkSettingsChanged();
            ok = StoreGroup(section, store);
        } catch (const YException& failure) {
            if (error) *error = failure.GetMessage();
        } catch (...) {
            ReportSystemException("YPresetManagerPluginGroupBase::LoadPreset");
        }
        if (!ok && snapshot) {
            YXMLStore read{0, &*snapshot};
            GuardBorder("YAudioPlugin::StoreGroupLock", [&] { StoreGroup(section, read); });
        }
    }
    Setup();
    if (ok) GuardBorder("YAudioPlugin::StoreGroupLock", [&] { GetTopLevel().SendAllAutomationToHost(); });
    return ok;
}

void YAudioPlugin::Store(YXMLStore& store) {
    const bool reading = !store.IsWriting();
    const bool preset = IsPresetStore(store);
    const bool module = (options.kindFlags1 & YPluginOptions::Kind1::kModule) != 0;
    YAudioPluginBase::Store(store);
    if (reading) ResetBeforeLoad(preset);
    if (!module) {
        if (!reading) {
            YVariant version;
            version.SetInt(YPluginStateStore::kStateVersion);
            store.item->SetAttribute(YAudioPluginStateDetail::VersionKey(), version);
        } else {
            const YXMLAttribute* version = store.item->FindAttribute(YAudioPluginStateDetail::VersionKey());
            Context().version = version ? version->GetValue().GetInt() : 0;
        }
    }
    if (!preset) StoreGlobal(store);
    if (!module) stateStore.StoreModulation(store, preset);
    stateStore.StoreProcessingOptions(store);
    if (reading) {
        // Ramps are flushed at the next block.
        hostTable.RaiseFlags(TableFlags::kRampFlushPending);
        Setup();
    }
}

void YAudioPlugin::StoreHostState(YXMLStore& store) {
    if (options.multiParameterOptions & YPluginOptions::MultiParameters::kCompactState)
        stateStore.StoreCompactState(store);
    else
        Store(store);
}

void YAudioPlugin::StoreGlobal(YXMLStore& store) {
    stateStore.StoreGlobalSettings(store);
}
