#pragma once
#include <cstdint>

#include "plugin/midi/YMIDIProcessor.h"

struct YXMLStore;

// The MIDI part of a modulator: which notes restart its shape from Phase,
// and whether the shape runs once instead of repeating. The plug-in's MIDI
// processor lists it among its receivers; a note that passes the rule calls
// Retrigger, which the modulator supplies.
// Threads: the rule runs on the thread that dispatches MIDI (the audio
// thread); the settings are written on the UI thread (editor, state load
// under the plug-in's locks) and read as plain values.
class YMIDIResetSettings : public YMIDIProcessorBase {
public:
    // The shape position where a single shot stops when it does not return
    // to the first point: the last point of the 8192-point table.
    static constexpr double kSingleShotHoldLimit = 1.0 - 1.0 / 8192.0;

    YMIDIResetSettings();

    // The trigger rule; calls Retrigger for a note that counts.
    void ProcessNote(const YMIDINoteEvent& event) override;
    // The reaction to a note that counts; the owner supplies it.
    virtual void Retrigger() {}
    // The end of the shape position while a single shot runs.
    double GetSingleShotLimit() const noexcept { return singleShotReset ? 1.0 : kSingleShotHoldLimit; }
    // Writes or reads the settings as attributes of the store's element;
    // loaded channels, notes, velocities and the phase are held to their
    // ranges. UI thread.
    void Store(YXMLStore& store);
    // Every setting back to its default.
    void ResetSettings() noexcept;

    bool noteOn = true;
    bool noteOnOnlyFirst = false;
    bool noteOff = false;
    bool noteOffOnlyLast = false;
    double minVelocity = 0;
    double maxVelocity = 1;
    int32_t minNote = 0;
    int32_t maxNote = 127;
    // 0: any channel; 1 .. 16: that MIDI channel only.
    int32_t channel = 0;
    // 0..1 of a cycle.
    double phase = 0;
    // Stored as "Enabled".
    bool midiResetEnabled = false;
    bool singleShot = false;
    bool singleShotReset = true;
};
