#pragma once
#include <cstdint>

class YAutomatable;
class YSignalGenerator;

// What a generator's owner (the shape parameter set it belongs to) offers
// its editors: the parameter of each knob setting, so that an editor's knob
// and the host's automation move together, and the commit of an update an
// editor deferred to it.
// Threads: the UI thread.
class YSignalGeneratorOwner {
public:
    enum Setting : int32_t { kShape, kCustomDepth, kStepDepth, kSmoothness, kSettingCount };

    // The parameter of setting, or null when the owner has none.
    virtual YAutomatable* GetSettingParameter(Setting setting) noexcept = 0;
    // Commits the generator's edited settings and renders its table, off
    // the audio thread.
    virtual void CommitDeferredUpdate(YSignalGenerator& generator) = 0;

protected:
    ~YSignalGeneratorOwner() = default;
};
