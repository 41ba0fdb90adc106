// The plug-in's side of its state store: the state tree of Store, a panel's
// group and the host state; the locked entries of every external save and
// load and the steps themselves are YPluginStateStore's.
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

// --- The state tree (UI thread; a load runs inside StoreLock) ---

bool YAudioPlugin::StoreGroup(YSectionParameter& section, YXMLStore& store) {
    return StoreParameterValues(&section, store);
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
    if (!preset) stateStore.StoreGlobalSettings(store);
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
