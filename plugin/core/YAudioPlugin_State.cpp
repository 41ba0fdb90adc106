// The plug-in's side of its state store: the locked entry of every external
// save and load, the state tree of Store and the host state; the steps
// themselves are YPluginStateStore's.
#include <atomic>

#include "core/YException.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"
#include "plugin/core/YAudioPlugin.h"
#include "plugin/parameters/YStore.h"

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

    bool ok = false;
    {
        // A load holds the owner's locks for its whole run, so that blocks
        // pass the dry signal and host values are dropped meanwhile; a save
        // takes none.
        YAudioPlugin& owner = (treeFlags & TreeFlags::kModular) ? *top : *this;
        YScopedLock parameters = YScopedLock::IfAny(
            reading && (treeFlags & TreeFlags::kModular) ? &owner.Locks().GetParameterLock() : nullptr);
        YScopedLock processing = YScopedLock::IfAny(reading ? &owner.Locks().GetProcessingLock() : nullptr);
        YScopedLock ramp = YScopedLock::IfAny(reading ? &owner.Locks().GetRampLock() : nullptr);
        ok = stateStore.RunLocked(*top, store, error);
    }

    if (!wasStoring) options.kindFlags2 &= uint8_t(~YPluginOptions::Kind2::kStoreRunning);
    GuardBorder("YAudioPlugin::StoreLock", [&] { editor.LogParameterReplacement(false); });
    return ok;
}

// --- The state tree (UI thread; a load runs inside StoreLock) ---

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
            Context().version = version ? version->value.GetInt() : 0;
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
