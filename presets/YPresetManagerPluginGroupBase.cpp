/*
 * Ties one group of a module's parameters to a preset collection. The constructor registers the
 * nested client with the base class, which calls it to save or load; both paths end in
 * StoreGroupPreset, whose last argument picks the direction (true stores, false loads). Install
 * hands Make to the dynamics module as the maker of its group collections.
 */
#include "presets/YPresetManagerPluginGroupBase.h"

#include "core/YException.h"
#include "modules/dynamics/YGroupPresets.h"
#include "parameters/YStore.h"
#include "plugin/core/YAudioPlugin.h"

namespace YPresetManagerPluginGroupBaseDetail {

// Null when the section has no owner or its plug-in is not a YAudioPlugin; both client methods
// then return false before touching the preset.
YAudioPlugin* PluginOf(YSectionParameter& section) {
    YParameterOwner* owner = section.GetOwner();
    return owner ? dynamic_cast<YAudioPlugin*>(owner->GetPlugin()) : nullptr;
}

std::unique_ptr<YPresetManagerHook> Make(YSectionParameter& section, const YString& typeName) {
    return std::make_unique<YPresetManagerPluginGroupBase>(section, typeName);
}

} // namespace YPresetManagerPluginGroupBaseDetail

YPresetManagerPluginGroupBase::YPresetManagerPluginGroupBase(YSectionParameter& owner,
                                                             const YString& typeName, int32_t option)
    : client(owner, option) {
    SetPresetType(&client, typeName, YString());
}

void YPresetManagerPluginGroupBase::StoreCurrentPreset(YXMLStore& store) {
    ::StoreCurrentPreset(GetCurrentPreset(), store);
}

void YPresetManagerPluginGroupBase::Install() noexcept {
    SetGroupPresetsMaker(&YPresetManagerPluginGroupBaseDetail::Make);
}

bool YPresetManagerPluginGroupBase::GroupClient::SavePreset(YXMLItem& preset, int32_t presetCount, bool quiet,
                                                            const YString& name) {
    if (!YPresetManagerPluginGroupBaseDetail::PluginOf(owner)) return false;
    if (!YPresetClient::SavePreset(preset, presetCount, quiet, name)) return false;
    return StoreGroupPreset(owner, preset, true);
}

bool YPresetManagerPluginGroupBase::GroupClient::LoadPreset(YXMLItem& preset) {
    YAudioPlugin* plugin = YPresetManagerPluginGroupBaseDetail::PluginOf(owner);
    if (!plugin) return false;
    const bool loaded = GuardBorder("YPresetManagerPluginGroupBase::LoadPreset", false,
                                    [&] { return StoreGroupPreset(owner, preset, false); });
    // Runs after a failed load too, since some values may have changed before the failure.
    plugin->SendAllAutomationToHost();
    plugin->FlushLatencyReport();
    return loaded;
}
