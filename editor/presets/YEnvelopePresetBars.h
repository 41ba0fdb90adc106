#pragma once
#include <cstdint>
#include <map>
#include <memory>

#include "gui/graph/YEnvelopePresets.h"

class YPresetManager;
class YPresetsBar;

// The envelope editors' "yenvelope" presets on the preset library: each
// control that asks gets a collection of its own whose client is its
// envelope graph, a presets bar in its caption whose presets button toggles
// the preset window, with its random-preset item, and a clipboard bar when
// asked; the envelope menu also gets the Random button.
// Threads: the GUI thread.
class YEnvelopePresetBars final : public YEnvelopePresetService {
public:
    YEnvelopePresetBars();
    ~YEnvelopePresetBars() override;

    void AttachPresets(YControl& owner, YEnvelopeGraph& graph, int32_t barMode, bool clipboardBar) override;
    void DetachPresets(YControl& owner) noexcept override;

    // The collection and bar of an attached owner (null when none).
    YPresetManager* GetCollection(const YControl& owner) const;
    YPresetsBar* GetBar(const YControl& owner) const;

    // The process's service, installed once when the editor starts.
    static void InstallShared();

private:
    struct Attached;
    std::map<const YControl*, std::unique_ptr<Attached>> attached;
};
