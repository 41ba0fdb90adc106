#pragma once
#include <cstdint>

class YModularKeyStore;
class YPluginMIDI;
struct YNoteEvent;

// Which notes a processor's module takes: the MIDI input switch, channel
// and note range its module's MIDI part filters with, and the velocity
// range and pedal states of the voices it joins (the layer keys, stored
// when the owner is embedded).
// Threads: stored on the UI thread; Apply inside the plan rebuild; Accepts
// on the thread that starts a voice.
struct YModularNoteSelection {
    // The module's MIDI part takes the selection: with the input on, the
    // channel (0 for all) and the note range, and its input switch.
    void Apply(YPluginMIDI& midi) const noexcept;
    // Whether a voice started by event joins: channel, note range, the
    // pedal state and the velocity (0..127, rounded to nearest) in range.
    bool Accepts(const YNoteEvent& event, bool sustainDown) const noexcept;
    // "EnableMIDIInput", "MIDIChannel", "NoteMin" and "NoteMax"; values
    // read are held to their ranges.
    void StoreFilter(YModularKeyStore& keys);
    // "TVelocityOn", "TVelocityMax", "TSustainOn" and "TSustainOff".
    void StoreLayers(YModularKeyStore& keys);

    bool enableMIDIInput = false;
    // 0 for any channel, else 1 .. 16.
    int32_t midiChannel = 0;
    int32_t noteMin = 0;
    int32_t noteMax = 127;
    int32_t layerVelocityOn = 0;
    int32_t layerVelocityMax = 127;
    bool layerSustainOn = true;
    bool layerSustainOff = true;
};
