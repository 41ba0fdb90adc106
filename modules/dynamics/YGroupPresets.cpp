#include "modules/dynamics/YPresetManagerPluginGroupBase.h"

#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"
#include "plugin/core/YAudioPlugin.h"
#include "plugin/parameters/YStore.h"

namespace YPresetManagerPluginGroupBaseDetail {

YAudioPlugin* PluginOf(YSectionParameter& section) {
    YParameterOwner* owner = section.GetOwner();
    return owner ? dynamic_cast<YAudioPlugin*>(owner->GetPlugin()) : nullptr;
}

} // namespace YPresetManagerPluginGroupBaseDetail

YPresetManagerPluginGroupBase::YPresetManagerPluginGroupBase(YSectionParameter& section,
                                                             const YString& className)
    : section(section), className(className) {}

void YPresetManagerPluginGroupBase::StoreCurrentPreset(YXMLStore& store) {
    ::StoreCurrentPreset(currentPreset, store);
}

bool YPresetManagerPluginGroupBase::SavePreset(YXMLItem& preset) {
    YAudioPlugin* plugin = YPresetManagerPluginGroupBaseDetail::PluginOf(section);
    YXMLStore store{YXMLStore::kWriting, &preset};
    return plugin && plugin->StoreGroupLock(section, store);
}

bool YPresetManagerPluginGroupBase::LoadPreset(YXMLItem& preset) {
    YAudioPlugin* plugin = YPresetManagerPluginGroupBaseDetail::PluginOf(section);
    YXMLStore store{0, &preset};
    return plugin && plugin->StoreGroupLock(section, store);
}
