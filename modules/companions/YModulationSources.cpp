/*
 * Climbs from the module's parent, skipping the module itself, to the nearest YModulatorPlugin;
 * null if there is none.
 */
#include "modules/companions/YModulationSources.h"

#include "plugin/modulators/YModulatorPlugin.h"

YModulatorList* FindModulationSources(YAudioPlugin& module) {
    for (YAudioPlugin* plugin = module.GetParent(); plugin; plugin = plugin->GetParent())
        if (auto* owner = dynamic_cast<YModulatorPlugin*>(plugin)) return &owner->GetModulationSources();
    return nullptr;
}
