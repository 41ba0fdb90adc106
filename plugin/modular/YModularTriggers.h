#pragma once
#include <cstdint>

#include "plugin/core/YProcessorTriggers.h"

class YAudioPlugin;
class YModularKeyStore;
class YModularNoteTable;

// A processor's note triggers, which its module's MIDI part asks before an
// event reaches the module: the probability draw of note-ons, note-on and
// turned note-off triggers (with the velocity the note-off plays), and the
// trigger controller and sustain pedal played as note 60. The settings are
// the trigger keys of the processor's element (stored when the owner is
// not embedded); the editor and the store set them directly.
// Threads: stored on the UI thread; the filters on the audio thread, inside
// the owner's block; they never allocate, wait or throw.
class YModularTriggers : public YProcessorTriggers {
public:
    // Per-note velocity of a turned note-off (the "TVOBy" words).
    enum VelocityBy : int32_t { kNoteOnVelocity = 0, kConstantVelocity = 1, kLengthVelocity = 2 };

    // The module the triggers play and the owner's table of note-ons; both
    // outlive the triggers' use.
    void Attach(YAudioPlugin& module, YModularNoteTable& notes) noexcept;

    bool FilterNote(int32_t channel, int32_t note, double velocity, bool on) noexcept override;
    bool FilterController(int32_t channel, int32_t controller, double value) noexcept override;
    bool FilterSustain(int32_t channel, bool down) noexcept override;

    // "TNoteOn" to "TVOOverride", then "TVOBy" as its word; values read are
    // held to their ranges.
    void Store(YModularKeyStore& keys);

    bool triggerNoteOn = true;
    bool triggerNoteOff = false;
    bool triggerSustainOn = false;
    bool triggerSustainOff = false;
    bool triggerCCOn = false;
    bool triggerCCOff = false;
    int32_t triggerCC = 66;
    double triggerProbability = 1.0;
    double velocityIncPerSec = -0.1;
    bool velocityOverride = false;
    int32_t velocityBy = kNoteOnVelocity;

private:
    // The velocity a turned note-off of note plays.
    double NoteOffVelocity(int32_t note) const noexcept;

    YAudioPlugin* module = nullptr;
    YModularNoteTable* notes = nullptr;
    // The last state of the trigger controller and of the sustain pedal
    // that the triggers saw (both start up).
    bool controllerDown = false;
    bool sustainDown = false;
};
