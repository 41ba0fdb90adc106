/*
 * Gives a control its own preset collection, bar and window, and keeps them in a map under the
 * control's address. AttachPresets builds an entry, joins its parts and stores it; DetachPresets
 * destroys it. The entry refers to its owner, so the owner must be detached before it goes away.
 * GetCollection and GetBar return pointers into the entry, which end with it.
 */
#include "editor/presets/YDialogPresetBars.h"

#include "editor/YSystemPresetClipboard.h"
#include "editor/presets/YPresetWindow.h"
#include "editor/presets/YPresetsBar.h"
#include "gui/core/YControl.h"
#include "presets/YPresetClient.h"
#include "presets/YPresetManager.h"

namespace YDialogPresetBarsDetail {

// The owner as the collection's client: the base names the preset, the
// owner stores and reads its settings.
class OwnerClient final : public YPresetClient {
public:
    explicit OwnerClient(YControl& control) : owner(control) {}

    bool SavePreset(YXMLItem& preset, int32_t presetCount, bool quiet, const YString& name) override {
        // The owner's settings are added after the base has accepted the preset; a refusal there
        // leaves the owner unasked.
        if (!YPresetClient::SavePreset(preset, presetCount, quiet, name)) return false;
        return owner.SavePreset(preset);
    }
    bool LoadPreset(YXMLItem& preset) override { return owner.LoadPreset(preset); }
    // The swatch's colour lies in the stored settings, not in the index.
    bool NeedsFullPresetForName() override { return bool(swatch); }
    bool GetPresetSwatch(YXMLItem& preset, uint32_t& colour) override {
        return swatch && swatch(preset, colour);
    }

    // May be empty: then no swatch is reported and full presets are not asked for.
    std::function<bool(YXMLItem&, uint32_t&)> swatch;

private:
    YControl& owner;
};

} // namespace YDialogPresetBarsDetail

using namespace YDialogPresetBarsDetail;

// Declared in the order they must be built; destroyed the other way: the
// window and the bar go before the collection they show.
struct YDialogPresetBars::Attached {
    explicit Attached(YControl& owner) : client(owner) {}

    OwnerClient client;
    YSystemPresetClipboard clipboard;
    YPresetManager collection;
    std::unique_ptr<YPresetsBar> bar;
    YPresetWindowHolder window;
};

YDialogPresetBars::YDialogPresetBars() = default;

YDialogPresetBars::~YDialogPresetBars() = default;

void YDialogPresetBars::AttachPresets(YControl& owner, const YString& type, YDialogPresetOptions options) {
    // Attaching again replaces the old entry, whose window and bar are gone before the new ones
    // are built.
    DetachPresets(owner);
    auto entry = std::make_unique<Attached>(owner);
    entry->client.swatch = std::move(options.swatch);
    entry->collection.SetPresetType(&entry->client, type, YString());
    entry->bar = std::make_unique<YPresetsBar>(entry->collection, entry->clipboard);
    entry->bar->editorControl = &owner;
    if (options.randomSettings) {
        YPresetManager& collection = entry->collection;
        // Capturing the collection by reference holds because the entry stays at its heap address
        // when the pointer moves into the map, and the bar is destroyed before the collection.
        entry->bar->generateRandomSettings = [&collection](YControl&) {
            return collection.GenerateRandomSettings() != 0;
        };
        entry->bar->CreateRandomButton(owner, true, true);
    }
    entry->bar->CreatePresetsBar(owner, options.showName ? 1 : 0, options.withRandom,
                                 options.withPreviousNext);
    if (options.clipboardBar) entry->bar->CreateClipboardBar(owner);
    ConnectPresetsWindow(*entry->bar, entry->collection, entry->window);
    // Every load (listed, random or pasted) raises presetLoaded once.
    entry->collection.presetLoaded = std::move(options.loaded);
    // Stored last: if a step above throws, the half-built entry is freed and the owner is left
    // unattached.
    attached[&owner] = std::move(entry);
}

void YDialogPresetBars::DetachPresets(YControl& owner) noexcept {
    // Erasing an owner that has no entry does nothing, so AttachPresets can detach without asking
    // first.
    attached.erase(&owner);
}

YPresetManager* YDialogPresetBars::GetCollection(const YControl& owner) const {
    const auto found = attached.find(&owner);
    return found == attached.end() ? nullptr : &found->second->collection;
}

YPresetsBar* YDialogPresetBars::GetBar(const YControl& owner) const {
    const auto found = attached.find(&owner);
    return found == attached.end() ? nullptr : found->second->bar.get();
}

void YDialogPresetBars::InstallShared() {
    static YDialogPresetBars shared;
    // A service that is already installed stays, so repeated calls change nothing.
    if (!YDialogPresetService::Installed()) YDialogPresetService::Install(&shared);
}
