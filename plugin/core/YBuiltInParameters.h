#pragma once
#include <cstdint>

#include "parameters/YParameterKinds.h"
#include "plugin/core/YGlobalSettings.h"
#include "runtime/YEvent.h"

class YAudioPlugin;

// The settings every plug-in object has besides its own parameters: the
// normal and offline oversampling choices, HQ oversampling and bypass, and
// the global switches (limiter, auto-gain, smart bypass ...). The four
// parameters are not own parameters; the host table adds their rows after
// the plug-in's own. A change of bypass sets the output stage's switch, a
// change of the active oversampling choice updates the latency.
// Threads: built with the plug-in on the UI thread; values change on the UI
// thread (edits, state loads) and the handlers run there; the block road
// reads the switches on the audio thread (atomics).
class YBuiltInParameters : public YEventReceiver {
public:
    explicit YBuiltInParameters(YAudioPlugin& plugin);

    // Selects the normal oversampling choice that holds a factor. UI thread.
    void SetOversamplingFactor(int32_t factor);
    // The secondary interface's bypass toggle: the plug-in's SetBypass with
    // the switch turned over.
    bool ToggleBypass();

    YChoiceParameter oversamplingNormal;
    YChoiceParameter oversamplingOffline;
    YBoolParameter hqOversampling;
    YBoolParameter bypass;
    YGlobalSwitches switches;

private:
    void OnBypassChanged(YParameterEventRecord* record);
    void OnOversamplingChanged(YParameterEventRecord* record);

    YAudioPlugin& plugin;
};
