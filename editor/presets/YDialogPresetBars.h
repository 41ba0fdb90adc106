#pragma once
#include <map>
#include <memory>

#include "gui/core/YDialogPresets.h"

class YPresetManager;
class YPresetsBar;

// The small editors' presets on the preset library: each owner gets a
// collection of its type whose client is the owner's SavePreset and
// LoadPreset, a presets bar in its caption whose presets button toggles the
// preset window, and a clipboard bar when asked.
// Threads: the GUI thread.
class YDialogPresetBars final : public YDialogPresetService {
public:
    YDialogPresetBars();
    ~YDialogPresetBars() override;

    void AttachPresets(YControl& owner, const YString& type, YDialogPresetOptions options) override;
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
