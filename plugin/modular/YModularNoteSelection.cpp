/*
 * Holds one processor's note filter for two uses: Apply hands channel, range and switch to a MIDI
 * part, while Accepts tests a single voice start, adding pedal and velocity limits but not
 * consulting the input switch. The Store methods serve both directions and clamp only after
 * reading, as the key store does no range check.
 */
#include "plugin/modular/YModularNoteSelection.h"

#include <algorithm>
#include <cmath>

#include "core/YHashedString.h"
#include "plugin/core/YPluginVoiceHooks.h"
#include "plugin/midi/YPluginMIDI.h"
#include "plugin/modular/YModularKeyStore.h"

void YModularNoteSelection::Apply(YPluginMIDI& midi) const noexcept {
    if (enableMIDIInput) {
        // Channel 1 becomes bit 0 and channel 10 becomes 0x200; the mask with 15 keeps the shift
        // below 16.
        midi.channelMask = midiChannel == 0 ? 0xFFFFFFFFu : uint32_t(1) << uint32_t((midiChannel - 1) & 15);
        midi.lowestKey = int8_t(std::clamp(noteMin, int32_t(0), int32_t(127)));
        midi.highestKey = int8_t(std::clamp(noteMax, int32_t(0), int32_t(127)));
    }
    // With the input off, the part's channel mask and key range keep their earlier values.
    midi.enabled = enableMIDIInput;
}

bool YModularNoteSelection::Accepts(const YNoteEvent& event, bool sustainDown) const noexcept {
    // Event channels count from 0, the setting from 1.
    if (midiChannel != 0 && midiChannel != event.channel + 1) return false;
    if (event.note < noteMin || event.note > noteMax) return false;
    if (!(sustainDown ? layerSustainOn : layerSustainOff)) return false;
    // Rounded to nearest, ties to even (the default rounding mode).
    const double velocity = std::nearbyint(event.velocity * 127.0);
    // A velocity of 0.5 gives 63.5, which rounds to 64 and so passes a minimum of 64.
    if (velocity < layerVelocityOn || velocity > layerVelocityMax) return false;
    return true;
}

void YModularNoteSelection::StoreFilter(YModularKeyStore& keys) {
    keys.Bool(YHashedString("EnableMIDIInput"), enableMIDIInput, false);
    keys.Int(YHashedString("MIDIChannel"), midiChannel, 0);
    keys.Int(YHashedString("NoteMin"), noteMin, 0);
    keys.Int(YHashedString("NoteMax"), noteMax, 127);
    if (keys.IsWriting()) return;
    midiChannel = std::clamp(midiChannel, int32_t(0), int32_t(16));
    noteMin = std::clamp(noteMin, int32_t(0), int32_t(127));
    noteMax = std::clamp(noteMax, int32_t(0), int32_t(127));
}

void YModularNoteSelection::StoreLayers(YModularKeyStore& keys) {
    keys.Int(YHashedString("TVelocityOn"), layerVelocityOn, 0);
    keys.Int(YHashedString("TVelocityMax"), layerVelocityMax, 127);
    keys.Bool(YHashedString("TSustainOn"), layerSustainOn, true);
    keys.Bool(YHashedString("TSustainOff"), layerSustainOff, true);
    if (keys.IsWriting()) return;
    layerVelocityOn = std::clamp(layerVelocityOn, int32_t(0), int32_t(127));
    layerVelocityMax = std::clamp(layerVelocityMax, int32_t(0), int32_t(127));
}
