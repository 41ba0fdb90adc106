#pragma once
#include <cstdint>

// What the modular engine's processor that owns a module lets the module's
// MIDI part ask before an event reaches the module: whether a note, a
// controller or the sustain pedal passes. A processor hands its module a
// pointer to its own (YPluginMembership::SetTriggers); a module without one
// takes every event.
// Threads: the audio thread, inside the owner's block; never allocates,
// waits or throws.
class YProcessorTriggers {
public:
    // channel 0..15, note 0..127, velocity 0..1; on for a note-on.
    virtual bool FilterNote(int32_t channel, int32_t note, double velocity, bool on) noexcept = 0;
    virtual bool FilterController(int32_t channel, int32_t controller, double value) noexcept = 0;
    virtual bool FilterSustain(int32_t channel, bool down) noexcept = 0;

protected:
    ~YProcessorTriggers() = default;
};
