/*
 * Decides which MIDI notes restart a shape and stores that rule as attributes. ProcessNote puts a
 * note through tests of kind, key, channel and velocity, and calls Retrigger, which the owner
 * overrides, only if all of them pass. Ranges are enforced when Store reads, not when a note
 * arrives.
 */
#include "plugin/modulators/YMIDIResetSettings.h"

#include <algorithm>
#include <cmath>

#include "core/YHashedString.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"
#include "plugin/midi/YValueStore.h"

namespace {

// A real with a default under the value-store rules; a loaded value that is
// not a number gives the default, finite values are held to low .. high.
void StoreBoundedReal(YXMLStore& store, const YString& key, double& value, double defaultValue, double low,
                      double high) {
    if (!store.item) return;
    YHashedString hashed;
    hashed.Assign(key);
    if (store.IsWriting()) {
        if (std::fabs(value - defaultValue) < 1e-10) return;
        YVariant stored;
        stored.SetDouble(value);
        store.item->SetAttribute(hashed, stored);
        return;
    }
    double number = store.item->HasAttribute(hashed) ? store.item->GetAttribute().GetDouble() : defaultValue;
    // The finite test comes first, because clamping an undefined number would hand it back
    // unchanged.
    value = std::isfinite(number) ? std::clamp(number, low, high) : defaultValue;
}

} // namespace

YMIDIResetSettings::YMIDIResetSettings() {
    name = YString("MIDI reset - (Re)Trigger");
}

// These values match the defaults in Store, so a reset equals loading an element without
// attributes.
void YMIDIResetSettings::ResetSettings() noexcept {
    noteOn = true;
    noteOnOnlyFirst = noteOff = noteOffOnlyLast = false;
    minVelocity = 0;
    maxVelocity = 1;
    minNote = 0;
    maxNote = 127;
    channel = 0;
    phase = 0;
    midiResetEnabled = singleShot = false;
    singleShotReset = true;
}

void YMIDIResetSettings::ProcessNote(const YMIDINoteEvent& event) {
    // Taken and released only to wait out an operation that holds it.
    if (LockScope scope{*this}; !scope) return;
    if (!midiResetEnabled) return;
    if (event.kind != 0) {
        // The count includes the note that just started: the first gives 1, so with
        // noteOnOnlyFirst a second held note, at 2, is ignored. After the last release it is 0.
        if (!noteOn || (noteOnOnlyFirst && event.channelCount > 1)) return;
    } else {
        if (!noteOff || (noteOffOnlyLast && event.channelCount > 0)) return;
    }
    // With minNote above maxNote no key passes.
    if (event.key < minNote || event.key > maxNote) return;
    // The setting counts from 1 and the event from 0, so channel 1 accepts events on channel 0.
    if (channel > 0 && channel != int32_t(event.channel) + 1) return;
    // The margin lets a velocity equal to a limit pass despite rounding.
    if (event.value < minVelocity - 1e-10 || event.value - 1e-10 > maxVelocity) return;
    Retrigger();
}

void YMIDIResetSettings::Store(YXMLStore& store) {
    StoreBoolValue(store, YString("Enabled"), midiResetEnabled, false);
    StoreBoolValue(store, YString("NoteOn"), noteOn, true);
    StoreBoolValue(store, YString("NoteOnOnlyFirst"), noteOnOnlyFirst, false);
    StoreBoolValue(store, YString("NoteOff"), noteOff, false);
    StoreBoolValue(store, YString("NoteOffOnlyLast"), noteOffOnlyLast, false);
    StoreBoundedReal(store, YString("MinVelocity"), minVelocity, 0, 0, 1);
    StoreBoundedReal(store, YString("MaxVelocity"), maxVelocity, 1, 0, 1);
    StoreIntValue(store, YString("Channel"), channel, 0);
    StoreIntValue(store, YString("MinNote"), minNote, 0);
    StoreIntValue(store, YString("MaxNote"), maxNote, 127);
    StoreBoundedReal(store, YString("Phase"), phase, 0, 0, 1);
    StoreBoolValue(store, YString("SingleShot"), singleShot, false);
    StoreBoolValue(store, YString("SingleShotReset"), singleShotReset, true);
    // StoreIntValue takes no limits, so loaded integers are held to their ranges here.
    if (!store.IsWriting()) {
        channel = std::clamp(channel, 0, 16);
        minNote = std::clamp(minNote, 0, 127);
        maxNote = std::clamp(maxNote, 0, 127);
    }
}
