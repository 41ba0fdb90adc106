#pragma once
#include <atomic>

// The process-wide switches that both the audio side and the GUI read: the
// GUI settings ("GPU.xml") load and store the first two, the host checks set
// the quirk flag. They live below both so that neither needs the other.
// Threads: any; each switch is an atomic, so the audio thread reads it
// without waiting.
struct YProcessSettings {
    // A plug-in whose input stays silent stops processing (read per block).
    std::atomic<bool> pluginSleepOnSilence{true};
    // Whether the plug-in's windows take the keyboard (a host that must keep
    // its keys clears it).
    std::atomic<bool> enablePluginKeyboardInput{true};
    // Set once a Bitwig host is seen (any host thread) and never cleared:
    // keys no control took are then not passed on to the host's window,
    // which would take them a second time, and the host's context menu is
    // not asked for.
    std::atomic<bool> hostIsBitwig{false};

    // The one object of the process.
    static YProcessSettings& Get() noexcept;
};
