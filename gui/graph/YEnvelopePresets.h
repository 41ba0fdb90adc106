#pragma once
#include <cstdint>

#include "core/YString.h"

class YControl;
class YEnvelopeGraph;

// Envelope presets: every envelope editor offers presets of the one type
// "yenvelope", so that a curve saved in one editor loads in any other. The
// preset manager and its bars live above the GUI; the preset library
// installs a service that gives an editor control its "yenvelope" presets
// bar (and clipboard bar) over an envelope graph, whose SavePreset and
// LoadPreset write and read the presets. Without a service the editors have
// no presets bar.
// Threads: the GUI thread.
class YEnvelopePresetService {
public:
    static constexpr const char* kPresetType = "yenvelope";

    virtual ~YEnvelopePresetService();
    // Gives owner a presets bar of type kPresetType for graph (barMode: the
    // bar's first option), with a clipboard bar when asked.
    virtual void AttachPresets(YControl& owner, YEnvelopeGraph& graph, int32_t barMode,
                               bool clipboardBar) = 0;
    // The owner goes: its bars with it.
    virtual void DetachPresets(YControl& owner) noexcept = 0;

    // The service of the process (not owned; null removes it).
    static void Install(YEnvelopePresetService* service) noexcept;
    static YEnvelopePresetService* Installed() noexcept;
};
