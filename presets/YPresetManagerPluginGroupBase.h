#pragma once
#include <memory>

#include "parameters/YParameterKinds.h"
#include "presets/YPresetClient.h"
#include "presets/YPresetManager.h"

// The preset collection of one group of a module's parameters (the dynamics
// module's level followers and saturator stages): a YPresetManager whose
// client stores and loads the group through the module's group store. The
// group's switch (the section that heads the panel) owns it; its current
// preset is kept with the section's settings under "CurrentPresetID".
// Threads: the UI thread.
class YPresetManagerPluginGroupBase : public YPresetManager, public YPresetManagerHook {
public:
    // The index file is typeName + ".presets" in the user data folder.
    YPresetManagerPluginGroupBase(YSectionParameter& owner, const YString& typeName, int32_t option = 28);

    void RefreshCurrentPreset() override {}
    void UpdatePresetCaption() override {}
    void StoreCurrentPreset(YXMLStore& store) override;

    YSectionParameter& GetOwner() const noexcept { return client.owner; }
    int32_t GetOption() const noexcept { return client.option; }

    // The group client: the base's name and information, then the group.
    bool SavePreset(YXMLItem& preset, int32_t presetCount, bool quiet, const YString& name) {
        return client.SavePreset(preset, presetCount, quiet, name);
    }
    // Non-zero when the group was loaded; the host hears every value and the
    // latency in any case.
    int32_t LoadPreset(YXMLItem& preset) { return client.LoadPreset(preset) ? 1 : 0; }

    // Installs this class as the dynamics module's group collection.
    static void Install() noexcept;

private:
    class GroupClient final : public YPresetClient {
    public:
        GroupClient(YSectionParameter& owner, int32_t option) : owner(owner), option(option) {}
        bool SavePreset(YXMLItem& preset, int32_t presetCount, bool quiet, const YString& name) override;
        bool LoadPreset(YXMLItem& preset) override;

        YSectionParameter& owner;
        int32_t option;
    };
    GroupClient client;
};
