#pragma once
#include "core/YString.h"
#include "plugin/parameters/YCurrentPreset.h"
#include "plugin/parameters/YParameterKinds.h"

class YXMLItem;

// Stand-in: a panel's own presets (the presets' group manager replaces it).
// The section that owns it heads the panel, and its presets hold the group
// of parameters that begins at the section with whatever else the section's
// plug-in keeps for that panel (YAudioPlugin::StoreGroup). The class name
// says which panels share presets; the identity of the preset chosen last is
// kept with the section's settings under "CurrentPresetID".
// Threads: the UI thread.
class YPresetManagerPluginGroupBase : public YPresetManagerHook {
public:
    // The section is registered with its plug-in already.
    YPresetManagerPluginGroupBase(YSectionParameter& section, const YString& className);

    void RefreshCurrentPreset() override {}
    void UpdatePresetCaption() override {}
    void StoreCurrentPreset(YXMLStore& store) override;

    YSectionParameter& GetSection() const noexcept { return section; }
    const YString& GetClassName() const noexcept { return className; }
    const YString& GetCurrentPreset() const noexcept { return currentPreset.presetID; }
    void SetCurrentPreset(const YString& id) { currentPreset.SetID(id); }

    // Writes the group into the preset's item; false when the section has
    // no plug-in or the store failed.
    bool SavePreset(YXMLItem& preset);
    // Reads the group from the preset's item; false, with the group as it
    // was, when the preset could not be loaded.
    bool LoadPreset(YXMLItem& preset);

private:
    YSectionParameter& section;
    YString className;
    YCurrentPreset currentPreset;
};
