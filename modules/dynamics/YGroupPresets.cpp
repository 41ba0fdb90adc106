/*
 * Connects a panel's section to a preset collection and moves the panel's settings to or from a
 * preset item. Attaching calls a replaceable maker function, while storing finds the plug-in
 * through the section's owner and uses its state store.
 */
#include "modules/dynamics/YGroupPresets.h"

#include <atomic>

#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"
#include "plugin/core/YAudioPlugin.h"
#include "parameters/YStore.h"

namespace YGroupPresetsDetail {

std::unique_ptr<YPresetManagerHook> MakeIdentity(YSectionParameter& section, const YString& typeName) {
    return std::make_unique<YGroupPresetIdentity>(section, typeName);
}

std::atomic<YGroupPresetsMaker> maker{&MakeIdentity};

YAudioPlugin* PluginOf(YSectionParameter& section) {
    YParameterOwner* owner = section.GetOwner();
    return owner ? dynamic_cast<YAudioPlugin*>(owner->GetPlugin()) : nullptr;
}

} // namespace YGroupPresetsDetail

YGroupPresetsMaker SetGroupPresetsMaker(YGroupPresetsMaker newMaker) noexcept {
    // Null puts the default maker back, so the pointer is never null and AttachGroupPresets can
    // call it unchecked.
    return YGroupPresetsDetail::maker.exchange(newMaker ? newMaker : &YGroupPresetsDetail::MakeIdentity);
}

void AttachGroupPresets(YSectionParameter& section, const YString& typeName) {
    section.SetPresetManager(YGroupPresetsDetail::maker.load()(section, typeName));
}

bool StoreGroupPreset(YSectionParameter& section, YXMLItem& preset, bool writing) {
    YAudioPlugin* plugin = YGroupPresetsDetail::PluginOf(section);
    YXMLStore store{writing ? YXMLStore::kWriting : uint8_t(0), &preset};
    // Without a plug-in the test stops here, before the state store is reached.
    return plugin && plugin->GetStateStore().StoreGroupLock(section, store);
}

void YGroupPresetIdentity::StoreCurrentPreset(YXMLStore& store) {
    ::StoreCurrentPreset(currentPreset, store);
}
