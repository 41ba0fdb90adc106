#include "editor/presets/YEnvelopePresetBars.h"

#include "editor/YSystemPresetClipboard.h"
#include "editor/presets/YPresetWindow.h"
#include "editor/presets/YPresetsBar.h"
#include "gui/graph/YEnvelopeGraph.h"
#include "gui/graph/YEnvelopeGraphMenu.h"
#include "presets/YPresetClient.h"
#include "presets/YPresetManager.h"

namespace YEnvelopePresetBarsDetail {

// The graph as the collection's client: the base names the preset, the
// graph stores and reads the curve.
class GraphClient final : public YPresetClient {
public:
    explicit GraphClient(YEnvelopeGraph& edited) : graph(edited) {}

    bool SavePreset(YXMLItem& preset, int32_t presetCount, bool quiet, const YString& name) override {
        if (!YPresetClient::SavePreset(preset, presetCount, quiet, name)) return false;
        return graph.SavePreset(preset);
    }
    bool LoadPreset(YXMLItem& preset) override { return graph.LoadPreset(preset); }

private:
    YEnvelopeGraph& graph;
};

} // namespace YEnvelopePresetBarsDetail

using namespace YEnvelopePresetBarsDetail;

// Declared in the order they must be built; destroyed the other way: the
// window and the bar go before the collection they show.
struct YEnvelopePresetBars::Attached {
    explicit Attached(YEnvelopeGraph& graph) : client(graph) {}

    GraphClient client;
    YSystemPresetClipboard clipboard;
    YPresetManager collection;
    std::unique_ptr<YPresetsBar> bar;
    YPresetWindowHolder window;
};

YEnvelopePresetBars::YEnvelopePresetBars() = default;

YEnvelopePresetBars::~YEnvelopePresetBars() = default;

void YEnvelopePresetBars::AttachPresets(YControl& owner, YEnvelopeGraph& graph, int32_t barMode,
                                        bool clipboardBar) {
    DetachPresets(owner);
    auto entry = std::make_unique<Attached>(graph);
    entry->collection.SetPresetType(&entry->client, YString::Static(kPresetType), YString());
    entry->bar = std::make_unique<YPresetsBar>(entry->collection, entry->clipboard);
    auto* menu = dynamic_cast<YEnvelopeGraphMenu*>(&owner);
    if (menu) {
        // The menu alone offers new curves mixed from the presets.
        YPresetManager& collection = entry->collection;
        entry->bar->generateRandomSettings = [&collection](YControl&) {
            return collection.GenerateRandomSettings() != 0;
        };
        entry->bar->CreateRandomButton(owner, true, true);
    }
    entry->bar->CreatePresetsBar(owner, barMode, true, true);
    if (clipboardBar) entry->bar->CreateClipboardBar(owner);
    ConnectPresetsWindow(*entry->bar, entry->collection, entry->window);
    // A load replaces the points: the menu's selection must be taken again.
    if (menu) {
        entry->collection.presetLoaded = [menu] { menu->OnGlobalChange(); };
        entry->collection.randomPresetLoaded = [menu] { menu->OnGlobalChange(); };
    }
    attached[&owner] = std::move(entry);
}

void YEnvelopePresetBars::DetachPresets(YControl& owner) noexcept {
    attached.erase(&owner);
}

YPresetManager* YEnvelopePresetBars::GetCollection(const YControl& owner) const {
    const auto found = attached.find(&owner);
    return found == attached.end() ? nullptr : &found->second->collection;
}

YPresetsBar* YEnvelopePresetBars::GetBar(const YControl& owner) const {
    const auto found = attached.find(&owner);
    return found == attached.end() ? nullptr : found->second->bar.get();
}

void YEnvelopePresetBars::InstallShared() {
    static YEnvelopePresetBars shared;
    if (!YEnvelopePresetService::Installed()) YEnvelopePresetService::Install(&shared);
}
