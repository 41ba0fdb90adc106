#pragma once
#include <cstdint>
#include <functional>

#include "core/YString.h"

class YControl;
class YXMLItem;

// Presets of the small editors (the colour box's "ycolor", the tuner
// settings' "TunerSettings", the step sequence editor's "YStepSequence"). The preset collections and their
// bars live above the GUI; the preset library installs a service that gives an owner control a collection of
// the type, whose presets the owner's own SavePreset and LoadPreset write and read, and a presets bar in the
// owner's caption. Without a service the editors have no presets bar.
// Threads: the GUI thread.
struct YDialogPresetOptions {
    // With the current preset's name on the presets button.
    bool showName = true;
    bool withRandom = true;
    bool withPreviousNext = true;
    bool clipboardBar = false;
    // A Random button in the caption that mixes new settings from the presets.
    bool randomSettings = false;
    // Run after a preset, a random preset or the clipboard was loaded into
    // the owner.
    std::function<void()> loaded;
    // The colour a preset shows as its swatch in the preset list (presets
    // that are colours); empty: names only.
    std::function<bool(YXMLItem& preset, uint32_t& colour)> swatch;
};

class YDialogPresetService {
public:
    virtual ~YDialogPresetService();
    // Gives owner a collection of type and its presets bar; a second call
    // replaces the first.
    virtual void AttachPresets(YControl& owner, const YString& type, YDialogPresetOptions options) = 0;
    // The owner goes: its collection and bar with it.
    virtual void DetachPresets(YControl& owner) noexcept = 0;

    // The service of the process (not owned; null removes it).
    static void Install(YDialogPresetService* service) noexcept;
    static YDialogPresetService* Installed() noexcept;
};
