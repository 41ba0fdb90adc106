/*
 * Decides for note, controller and pedal events whether they go on to the module, and plays extra
 * notes on that module itself. A filter returns true to let the event through and false to swallow
 * it. Note-ons that pass the probability draw are entered in the note table, from which a later
 * note-off can work out its velocity. Attach must come before the filters, since they use both
 * pointers unchecked.
 */
#include "plugin/modular/YModularTriggers.h"

#include <algorithm>
#include <cmath>

#include "core/YHashedString.h"
#include "core/YKeywordTable.h"
#include "core/YRandom.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"
#include "plugin/core/YAudioPlugin.h"
#include "plugin/modular/YModularKeyStore.h"
#include "plugin/modular/YModularNoteTable.h"

namespace YModularTriggersDetail {

// The position of a word is its VelocityBy value, so the order here must match the enum.
const char* const kVelocityByWords[] = {"Note-on velocity", "Constant", "Length"};
YKeywordTable<3> velocityByWords(kVelocityByWords);

} // namespace YModularTriggersDetail

void YModularTriggers::Attach(YAudioPlugin& playedModule, YModularNoteTable& noteTable) noexcept {
    module = &playedModule;
    notes = &noteTable;
}

bool YModularTriggers::FilterNote(int32_t channel, int32_t note, double velocity, bool on) noexcept {
    note &= 0x7F;
    if (on) {
        // Only note-ons are drawn: a note-off always reaches the module, so
        // a note that sounded is never left hanging.
        if (triggerProbability < 0.9999999999 && triggerProbability < GlobalRandom.NextReal()) return false;
        // Recorded even when triggerNoteOn is off and the note-on is swallowed, because a turned
        // note-off may still need its velocity and time.
        notes->NoteOn(note, float(velocity), YAudioPluginBase::Now());
        return triggerNoteOn;
    }
    if (!triggerNoteOff) return true;
    // A note-off velocity of practically zero counts as not given and is replaced too, even
    // without the override.
    if (velocityOverride || velocity < 1e-5) velocity = NoteOffVelocity(note);
    module->PerformNote(channel, note, velocity, true);
    // A note-off message for the note just started: channel 2 gives status 0x82, and velocity 1.0
    // gives 127.
    const uint8_t off[4] = {uint8_t(0x80 | (channel & 0x0F)), uint8_t(note),
                            uint8_t(std::nearbyint(std::clamp(velocity, 0.0, 1.0) * 127.0)), 1};
    // The sample rate rounded to whole samples is one second's worth, 48000 at 48 kHz. The turned
    // note ends through this event, since the real note-off was used up to start it.
    const double second = std::nearbyint(module->GetConfiguration().sampleRate);
    module->ScheduleMIDIEvent(YProcessingConfiguration::ToSampleCount(second), off);
    return false;
}

double YModularTriggers::NoteOffVelocity(int32_t note) const noexcept {
    switch (velocityBy) {
    case kNoteOnVelocity:
        return notes->Velocity(note);
    case kConstantVelocity:
        return 1.0;
    default: {
        const uint32_t held = YAudioPluginBase::Now() - notes->Time(note);
        // The rate is per second and the held time is scaled by 0.001. At -0.1, a note held for
        // 3000 gives -0.3, which becomes 0.7; at +0.1 it gives 0.3.
        double v = velocityIncPerSec * 0.001 * double(held);
        if (v < 0) v += 1.0;
        return std::clamp(v, 0.0, 1.0);
    }
    }
}

bool YModularTriggers::FilterController(int32_t channel, int32_t controller, double value) noexcept {
    if (controller != triggerCC) return true;
    const bool down = value >= 0.5;
    // Only a crossing of 0.5 acts, so values 0.6 and then 0.9 start the note once.
    if (down == controllerDown) return true;
    controllerDown = down;
    if (triggerCCOn) module->PerformNote(channel, 60, 1.0, down);
    if (triggerCCOff) module->PerformNote(channel, 60, 1.0, !down);
    return true;
}

bool YModularTriggers::FilterSustain(int32_t channel, bool down) noexcept {
    if (down == sustainDown) return true;
    // The state is followed even with both pedal triggers off, so one switched on later starts
    // from the pedal's real position.
    sustainDown = down;
    if (triggerSustainOn) module->PerformNote(channel, 60, 1.0, down);
    if (triggerSustainOff) module->PerformNote(channel, 60, 1.0, !down);
    return true;
}

void YModularTriggers::Store(YModularKeyStore& keys) {
    using YModularTriggersDetail::velocityByWords;
    keys.Bool(YHashedString("TNoteOn"), triggerNoteOn, true);
    keys.Bool(YHashedString("TNoteOff"), triggerNoteOff, false);
    keys.Bool(YHashedString("TSustainOn"), triggerSustainOn, false);
    keys.Bool(YHashedString("TSustainOff"), triggerSustainOff, false);
    keys.Bool(YHashedString("TCCOn"), triggerCCOn, false);
    keys.Bool(YHashedString("TCCOff"), triggerCCOff, false);
    keys.Int(YHashedString("TCC"), triggerCC, 66);
    keys.Real(YHashedString("TProbability"), triggerProbability, 1.0);
    keys.Real(YHashedString("TVOIncPerSec"), velocityIncPerSec, -0.1);
    keys.Bool(YHashedString("TVOOverride"), velocityOverride, false);
    const YHashedString byKey("TVOBy");
    if (keys.IsWriting()) {
        // Note-on velocity is written as no attribute at all, which reads back as the same choice.
        if (velocityBy > kNoteOnVelocity && velocityBy <= kLengthVelocity) {
            YVariant word;
            word.SetText(YString::ConstructAnsi(velocityByWords.Keyword(velocityBy)));
            keys.Item().SetAttribute(byKey, word);
        }
        return;
    }
    triggerCC = std::clamp(triggerCC, int32_t(0), int32_t(127));
    triggerProbability = std::clamp(triggerProbability, 0.0, 1.0);
    const YXMLAttribute* by = keys.Item().FindAttribute(byKey);
    const YString word = by ? by->GetValue().GetString() : YString();
    // A negative result for a word the table lacks is raised to 0, which is kNoteOnVelocity.
    velocityBy = word.IsEmpty() ? kNoteOnVelocity : std::max(velocityByWords.Find(word), 0);
}
