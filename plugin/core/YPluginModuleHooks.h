#pragma once
#include <cstdint>

#include "core/YString.h"

// The operations that a module (the dynamics engine, a companion module, the
// product's plug-in) fills in and that the plug-in core calls at fixed
// points: preset loads, resets, preparing the processing at set-up,
// settings and parameter changes, the editor being ready, controller
// reports and the arpeggiator. Each does nothing
// here; the plug-in derives from this interface so that modules override
// them once those exist.
// Threads: the UI thread (the GUI tick for the event-driven ones).
class YPluginModuleHooks {
public:
    virtual bool LoadPreset(const YString&) { return false; }
    virtual void Reset() {}
    virtual void ResetState() {}
    virtual void OnSettingsChanged() {}
    virtual void OnParametersChanged() {}
    virtual void OnGUIReady() {}
    // A controller-type MIDI message that the MIDI part reported: the kind
    // byte and the channel.
    virtual void OnControllerReport(int32_t, int32_t) {}
    virtual void ResetArpeggiator() {}
    // Set-up's step before Reset, with both plug-in locks held.
    virtual void PrepareProcessing() { ResetArpeggiator(); }
    // After Initialize (and after a child's Initialize in AttachChild).
    virtual void AfterInitialize() {}

protected:
    ~YPluginModuleHooks() = default;
};
