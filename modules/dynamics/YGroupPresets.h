#pragma once
#include <memory>

#include "core/YString.h"
#include "parameters/YCurrentPreset.h"
#include "parameters/YParameterKinds.h"

class YXMLItem;

// A panel's own presets: the section that heads the panel owns a preset
// collection of a type that says which panels share presets, and its presets
// hold the group of parameters that begins at the section with whatever else
// the section's plug-in keeps for that panel (YAudioPlugin::StoreGroup).

// Makes the collection of a section's group (the presets library installs
// the real one, YPresetManagerPluginGroupBase); the default keeps only the
// identity of the current preset.
using YGroupPresetsMaker = std::unique_ptr<YPresetManagerHook> (*)(YSectionParameter& section,
                                                                   const YString& typeName);
// Returns the maker before. Threads: set once before plug-ins are built.
YGroupPresetsMaker SetGroupPresetsMaker(YGroupPresetsMaker maker) noexcept;
// Gives the section the collection of its group.
void AttachGroupPresets(YSectionParameter& section, const YString& typeName);

// Writes the group into a preset item or reads it from one, through the
// section plug-in's group store under its locks; false when the section has
// no plug-in or the store failed. UI thread.
bool StoreGroupPreset(YSectionParameter& section, YXMLItem& preset, bool writing);

// The default collection: the type name and the identity of the preset chosen
// last, kept with the section's settings under "CurrentPresetID".
// Threads: the UI thread.
class YGroupPresetIdentity : public YPresetManagerHook {
public:
    YGroupPresetIdentity(YSectionParameter& section, const YString& typeName)
        : section(section), typeName(typeName) {}

    void RefreshCurrentPreset() override {}
    void UpdatePresetCaption() override {}
    void StoreCurrentPreset(YXMLStore& store) override;

    YSectionParameter& GetSection() const noexcept { return section; }
    const YString& GetTypeName() const noexcept { return typeName; }
    YCurrentPreset& GetCurrentPreset() noexcept { return currentPreset; }

private:
    YSectionParameter& section;
    YString typeName;
    YCurrentPreset currentPreset;
};
