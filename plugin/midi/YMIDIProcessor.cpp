/*
 * Decodes short MIDI messages and passes them through a tree of processors, each with its own note
 * and pedal state. A handler usually offers the event to every receiver that its channel mask and
 * filter let through, and then applies it to its own state. Notes reach ProcessNote after
 * counting, whether they were played or generated when a pedal let go. Nearly every step takes the
 * processor's lock through LockScope again, so nested takes on one thread must succeed, and a step
 * that fails to get it drops the event.
 */
#include "plugin/midi/YMIDIProcessor.h"

#include <algorithm>
#include <cmath>

#include "core/YException.h"
#include "runtime/YEvent.h"

namespace {

struct SilentOutput final : YMIDIOutput {};
// The default target of SendMIDIOut, which can therefore call its output without a null test.
SilentOutput silentOutput;

// Pressure byte to 0..1: 0 and 1 both give 0, 127 gives 126/127.
double PressureValue(uint8_t byte) {
    const int32_t p = byte & 0x7F;
    return p >= 1 ? double(p - 1) / 127.0 : 0.0;
}

} // namespace

YMIDIProcessorBase::LockScope::LockScope(const YMIDIProcessorBase& processor) noexcept {
    if (!processor.lock) return;
    // The audio thread holds the lock shared for the block: it only tries
    // the exclusive take, which its own shared hold lets through.
    ok = processor.lock->Acquire(!YIsRealtimeEventThread(), 1, false);
    // Recorded only after a successful take, so that the destructor releases exactly what this
    // scope acquired.
    if (ok) held = processor.lock;
}

YMIDIProcessorBase::LockScope::~LockScope() {
    if (held) held->Release(1);
}

YMIDIProcessorBase::YMIDIProcessorBase() {
    ResetNoteState();
}

// Null, the processor itself and duplicates are ignored: a second entry would deliver each event
// twice, and the processor itself would recurse without end. Longer chains must not lead back here
// either, since events are passed on recursively.
void YMIDIProcessorBase::AddReceiver(YMIDIProcessorBase* receiver) {
    if (receiver && receiver != this &&
        std::find(receivers.begin(), receivers.end(), receiver) == receivers.end())
        receivers.push_back(receiver);
}

void YMIDIProcessorBase::RemoveReceiver(YMIDIProcessorBase* receiver) noexcept {
    receivers.erase(std::remove(receivers.begin(), receivers.end(), receiver), receivers.end());
}

bool YMIDIProcessorBase::Reaches(const YMIDIProcessorBase& receiver, uint8_t channel) const noexcept {
    // The limit of 32 is tested before the shift, which would be undefined for a larger count. A
    // mask of 5 lets channels 0 and 2 through.
    return receiver.IsEnabled() && channel < 32 && (receiver.channelMask >> channel & 1u);
}

// Forgets the notes without sending note-offs, the enabled receivers first. Channel masks and
// filters are not asked, because a reset concerns the whole state.
void YMIDIProcessorBase::ResetNoteState() {
    LockScope scope(*this);
    if (!scope) return;
    for (YMIDIProcessorBase* r : receivers)
        if (r->IsEnabled()) r->ResetNoteState();
    noteState.Clear();
}

void YMIDIProcessorBase::ProcessNote(const YMIDINoteEvent&) {
    LockScope scope(*this);
}

// Bypasses ApplyNote, because EndInstance has already taken a generated note-off out of the
// counts.
void YMIDIProcessorBase::EmitNote(const YMIDINoteEvent& event) {
    ProcessNote(event);
}

void YMIDIProcessorBase::ForwardNote(YMIDINoteEvent& event) {
    LockScope scope(*this);
    if (!scope) return;
    for (YMIDIProcessorBase* r : receivers) {
        if (!Reaches(*r, event.channel) || event.key < r->lowestKey || event.key > r->highestKey) continue;
        if (r->filter && !r->filter->AcceptNote(event)) continue;
        // Each receiver writes its own held flag and counts into the event, so it gets a copy;
        // otherwise the next receiver and this processor would see them.
        YMIDINoteEvent copy = event;
        r->ProcessNotePerform(copy, true);
    }
}

void YMIDIProcessorBase::ProcessNotePerform(YMIDINoteEvent& event, bool deliver) {
    LockScope scope(*this);
    if (!scope) return;
    // Receivers come first and get the event with the counts not yet filled in by this processor.
    ForwardNote(event);
    ProcessNotePerformCore(event, deliver);
}

void YMIDIProcessorBase::ProcessNotePerformCore(YMIDINoteEvent& event, bool deliver) {
    GuardBorder("YMIDIProcessorBase::ProcessNotePerformCore", [&] {
        LockScope scope(*this);
        // Key and channel index the count tables directly, so channel pressure with its key of -1
        // and channels above 15 must stop here.
        if (!scope || event.key < 0 || event.channel >= kChannels) return;
        // The counts contradict each other, so everything is reset and the event is not delivered.
        if (!noteState.ApplyNote(event)) {
            ResetAll();
            return;
        }
        // A note-off that a pedal holds back is delivered too, with held set, so ProcessNote has
        // to look at that flag before ending a sound. Without deliver the event is only counted.
        if (deliver) ProcessNote(event);
    });
}

void YMIDIProcessorBase::EmitGeneratedOff(int32_t offset, double beat, int32_t channel, int32_t key) {
    EmitNote(noteState.EndInstance(offset, beat, channel, key));
}

void YMIDIProcessorBase::ProcessAllNotesOff(int32_t offset, double beat) {
    GuardBorder("YMIDIProcessorBase::ProcessAllNotesOff", [&] {
        LockScope scope(*this);
        if (scope) ProcessAllNotesOffCore(offset, beat);
    });
}

void YMIDIProcessorBase::ProcessAllNotesOffCore(int32_t offset, double beat) {
    // Reaches every receiver, whatever its enabled state, channel mask or filter, so that no note
    // is left sounding below.
    for (YMIDIProcessorBase* r : receivers) r->ProcessAllNotesOff(offset, beat);
    for (int32_t ch = 0; ch < kChannels; ++ch) {
        if (noteState.ChannelTablesExist(ch)) {
            for (int32_t key = 0; key < kKeys; ++key) {
                // The pedals let go before the instances end; otherwise their counts would outlive
                // the notes and yield further note-offs at the next pedal release.
                noteState.ReleasePedals(ch, key);
                // Each pass lowers the active count through EndInstance, so a key struck three
                // times gets three note-offs.
                while (noteState.ActiveCount(ch, key) > 0) {
                    // A key that sounds on a channel without notes means broken counts; a reset
                    // replaces the remaining note-offs.
                    if (noteState.ChannelNoteCount(ch) <= 0) {
                        ResetAll();
                        return;
                    }
                    EmitGeneratedOff(offset, beat, ch, key);
                }
                // Needed for keys without a sounding instance as well, whose deferred total may
                // have changed with the pedals.
                noteState.UpdateKeyTotals(key);
            }
        }
        noteState.ClearChannelNotes(ch);
    }
    // Also drops the pedal flags, so a pedal still pressed counts as up until its next message.
    ResetNoteState();
}

void YMIDIProcessorBase::ForwardSustain(int32_t offset, double beat, uint8_t channel, bool down,
                                        double value) {
    LockScope scope(*this);
    if (!scope) return;
    for (YMIDIProcessorBase* r : receivers) {
        if (!Reaches(*r, channel)) continue;
        if (r->filter && !r->filter->AcceptSustain(offset, beat, channel, down, value)) continue;
        r->PerformSustain(offset, beat, channel, down, value);
    }
}

void YMIDIProcessorBase::PerformSustain(int32_t offset, double beat, uint8_t channel, bool down,
                                        double value) {
    LockScope scope(*this);
    if (!scope) return;
    // Receivers handle the pedal before this processor emits the note-offs that it had deferred.
    ForwardSustain(offset, beat, channel, down, value);
    ProcessSustain(offset, beat, channel, down);
}

void YMIDIProcessorBase::ProcessSustain(int32_t offset, double beat, uint8_t, bool down) {
    GuardBorder("YMIDIProcessorBase::ProcessSustain", [&] {
        LockScope scope(*this);
        if (!scope) return;
        // With sustain disabled even a pressed pedal counts as released, so notes still deferred
        // from before end now.
        noteState.SetSustainHeld(sustainEnabled && down);
        if (!noteState.IsSustainHeld()) ProcessSustainCore(offset, beat);
    });
}

void YMIDIProcessorBase::ProcessSustainCore(int32_t offset, double beat) {
    // The pedal acts on every channel. Instances that the sostenuto pedal
    // latched stay for its release.
    for (int32_t ch = 0; ch < kChannels; ++ch) {
        if (!noteState.ChannelTablesExist(ch)) continue;
        for (int32_t key = 0; key < kKeys; ++key) {
            // The count is taken once and the deferral cleared before the first note-off goes out.
            // Two strikes released under the pedal leave 2 deferred and 2 active; without a latch
            // both end here and active returns to 0. A negative count skips the loop.
            const int32_t n = noteState.TakeDeferredOffs(ch, key);
            for (int32_t i = 0; i < n; ++i) EmitGeneratedOff(offset, beat, ch, key);
        }
    }
}

void YMIDIProcessorBase::PerformSostenuto(int32_t offset, double beat, uint8_t channel, bool down,
                                          double value) {
    LockScope scope(*this);
    if (!scope) return;
    for (YMIDIProcessorBase* r : receivers) {
        if (!Reaches(*r, channel)) continue;
        if (r->filter && !r->filter->AcceptSostenuto(offset, beat, channel, down, value)) continue;
        r->PerformSostenuto(offset, beat, channel, down, value);
    }
    ProcessSostenuto(offset, beat, channel, down);
}

void YMIDIProcessorBase::ProcessSostenuto(int32_t offset, double beat, uint8_t channel, bool down) {
    GuardBorder("YMIDIProcessorBase::ProcessSostenuto", [&] {
        LockScope scope(*this);
        if (scope) ProcessSostenutoCore(offset, beat, channel, down);
    });
}

void YMIDIProcessorBase::ProcessSostenutoCore(int32_t offset, double beat, uint8_t channel, bool down) {
    noteState.SetSostenutoHeld(sostenutoEnabled && down);
    if (noteState.IsSostenutoHeld()) {
        // Only the message's channel is latched, whereas the release below runs over all channels.
        if (channel < kChannels) noteState.LatchSostenuto(channel);
        return;
    }
    // Each latched instance ends here unless the sustain pedal still defers
    // it; the count is taken before the latch is cleared.
    for (int32_t ch = 0; ch < kChannels; ++ch) {
        if (!noteState.ChannelTablesExist(ch)) continue;
        for (int32_t key = 0; key < kKeys; ++key) {
            const int32_t n = noteState.TakeLatchedOffs(ch, key);
            for (int32_t i = 0; i < n; ++i) EmitGeneratedOff(offset, beat, ch, key);
        }
    }
}

// Like ResetNoteState it sends no note-offs; it is the way out when the note counts no longer
// agree.
void YMIDIProcessorBase::ResetAll() {
    LockScope scope(*this);
    if (!scope) return;
    for (YMIDIProcessorBase* r : receivers)
        if (r->IsEnabled()) r->ResetAll();
    ResetNoteState();
}

void YMIDIProcessorBase::ProcessMonoMode(int32_t offset, double beat, uint8_t channel) {
    LockScope scope(*this);
    if (!scope) return;
    for (YMIDIProcessorBase* r : receivers) {
        if (!Reaches(*r, channel)) continue;
        if (r->filter && !r->filter->AcceptMonoMode(offset, beat, channel)) continue;
        r->ProcessMonoMode(offset, beat, channel);
    }
    // Runs after the receivers were offered the mode change and passes on to all of them,
    // including any whose filter refused the change.
    ProcessAllNotesOff(offset, beat);
}

// No key range is tested here, unlike for notes, and the note counts are not involved; key is -1
// for channel pressure.
void YMIDIProcessorBase::ForwardAftertouch(const YMIDINoteEvent& event) {
    LockScope scope(*this);
    if (!scope) return;
    for (YMIDIProcessorBase* r : receivers) {
        if (!Reaches(*r, event.channel)) continue;
        if (r->filter && !r->filter->AcceptAftertouch(event)) continue;
        r->ProcessAftertouch(event);
    }
}

void YMIDIProcessorBase::ProcessAftertouch(const YMIDINoteEvent& event) {
    ForwardAftertouch(event);
}

void YMIDIProcessorBase::ProcessProgramChange(int32_t offset, double beat, uint8_t channel, int32_t program) {
    LockScope scope(*this);
    if (!scope) return;
    for (YMIDIProcessorBase* r : receivers) {
        if (!Reaches(*r, channel)) continue;
        if (r->filter && !r->filter->AcceptProgramChange(offset, beat, channel, program)) continue;
        r->ProcessProgramChange(offset, beat, channel, program);
    }
}

void YMIDIProcessorBase::ProcessVolume(int32_t offset, double beat, uint8_t channel, double value) {
    LockScope scope(*this);
    if (!scope) return;
    // One value serves all channels: the latest message wins, and it is stored even when no
    // receiver takes it.
    volume = value;
    for (YMIDIProcessorBase* r : receivers) {
        if (!Reaches(*r, channel)) continue;
        if (r->filter && !r->filter->AcceptVolume(offset, beat, channel, value)) continue;
        r->ProcessVolume(offset, beat, channel, value);
    }
}

void YMIDIProcessorBase::ProcessPan(int32_t offset, double beat, uint8_t channel, double value) {
    LockScope scope(*this);
    if (!scope) return;
    pan = value;
    for (YMIDIProcessorBase* r : receivers) {
        if (!Reaches(*r, channel)) continue;
        if (r->filter && !r->filter->AcceptPan(offset, beat, channel, value)) continue;
        r->ProcessPan(offset, beat, channel, value);
    }
}

void YMIDIProcessorBase::ForwardPitchBend(int32_t offset, double beat, uint8_t channel, double bend) {
    LockScope scope(*this);
    if (!scope) return;
    pitchBend = bend;
    for (YMIDIProcessorBase* r : receivers) {
        if (!Reaches(*r, channel)) continue;
        if (r->filter && !r->filter->AcceptPitchBend(offset, beat, channel, bend)) continue;
        r->ProcessPitchBend(offset, beat, channel, bend);
    }
}

void YMIDIProcessorBase::ProcessPitchBend(int32_t offset, double beat, uint8_t channel, double bend) {
    ForwardPitchBend(offset, beat, channel, bend);
}

bool YMIDIProcessorBase::ProcessMIDIController(int32_t offset, double beat, uint8_t channel,
                                               int32_t controller, double value) {
    return GuardBorder("YMIDIProcessorBase::ProcessMIDIController", false, [&] {
        LockScope scope(*this);
        // Without the lock the message is reported as unused.
        return scope && ProcessMIDIControllerCore(offset, beat, channel, controller, value);
    });
}

bool YMIDIProcessorBase::ProcessMIDIControllerCore(int32_t offset, double beat, uint8_t channel,
                                                   int32_t controller, double value) {
    bool used = false;
    for (YMIDIProcessorBase* r : receivers) {
        if (!Reaches(*r, channel)) continue;
        if (r->filter && !r->filter->AcceptController(offset, beat, channel, controller, value)) continue;
        // The call stands on the right of |=, so every receiver gets the controller even after an
        // earlier one has used it.
        used |= r->ProcessMIDIController(offset, beat, channel, controller, value);
    }
    // The controllers handled here count as used whatever the receivers answered; for the others
    // their answer decides.
    switch (controller) {
    case 7:
        ProcessVolume(offset, beat, channel, value);
        return true;
    case 10:
        // Moves 0..1 to -1..1 with the centre at 0.5, which a 7-bit value of 64 meets exactly.
        ProcessPan(offset, beat, channel, std::min(std::max(value * 2 - 1, -1.0), 1.0));
        return true;
    case 64:
        // The threshold itself already counts as pressed.
        PerformSustain(offset, beat, channel, value >= pedalThreshold, value);
        return true;
    case 66:
        PerformSostenuto(offset, beat, channel, value >= pedalThreshold, value);
        return true;
    case 123:
        ProcessAllNotesOff(offset, beat);
        return true;
    case 126:
        ProcessMonoMode(offset, beat, channel);
        return true;
    default:
        return used;
    }
}

YMIDIProcessor::YMIDIProcessor() : output(&silentOutput) {}

void YMIDIProcessor::SetOutput(YMIDIOutput* newOutput) noexcept {
    // Null selects the silent output, so output is never null.
    output = newOutput ? newOutput : &silentOutput;
}

void YMIDIProcessor::SendMIDIOut(int32_t offset, uint8_t channel, uint8_t key, double velocity, bool on) {
    const double v = std::clamp(velocity, 0.0, 1.0);
    // The key goes out unmasked and must be 0..127. Velocity 0.5 becomes 63.5 and is rounded to
    // 64; a note-on whose velocity rounds to 0 is a note-off to MIDI receivers.
    const uint8_t message[4] = {uint8_t((on ? 0x90 : 0x80) | (channel & 0x0F)), key,
                                uint8_t(std::lround(v * 127.0)), 1};
    output->SendMIDI(offset, message);
}

bool YMIDIProcessor::ProcessMIDIEvent(int32_t offset, const uint8_t* message) {
    return GuardBorder("YMIDIProcessor::ProcessMIDIEvent", false, [&] {
        LockScope scope(*this);
        return scope && ProcessMIDIEventCore(offset, message);
    });
}

bool YMIDIProcessor::ProcessMIDIEventCore(int32_t offset, const uint8_t* message) {
    const uint8_t status = message[0];
    // Leaves out data bytes and system messages, so each message must begin with its own status
    // byte.
    if (status < 0x80 || status >= 0xF0) return false;
    const double rate = sampleRate > 0 ? sampleRate : 48000.0;
    // At 120 beats per minute and 48000 samples per second, offset 24000 lies one beat after the
    // block's start. The substitute rate keeps the division defined before a sample rate is set.
    const double beat = double(offset) * tempo / (rate * 60.0) + blockBeatPosition;
    const uint8_t channel = status & 0x0F;
    YMIDINoteEvent event;
    event.sampleOffset = offset;
    event.beatPosition = beat;
    event.channel = channel;
    switch (status & 0xF0) {
    case 0x80:
    case 0x90:
        event.key = int8_t(message[1] & 0x7F);
        event.value = double(message[2] & 0x7F) / 127.0;
        // MIDI defines a note-on with velocity 0 as a note-off.
        event.kind = (status & 0xF0) == 0x90 && (message[2] & 0x7F) != 0 ? YMIDINoteEvent::kNoteOn
                                                                         : YMIDINoteEvent::kNoteOff;
        ProcessNotePerform(event, true);
        return true;
    case 0xA0:
        event.key = int8_t(message[1] & 0x7F);
        event.value = PressureValue(message[2]);
        event.kind = YMIDINoteEvent::kPressure;
        ProcessAftertouch(event);
        return true;
    case 0xB0: {
        const uint8_t c = message[1];
        const uint8_t v = message[2] & 0x7F;
        int32_t reported = c;
        double value;
        int32_t bank = v;
        // Controllers 0..31 carry the upper seven bits and 32..63 the lower ones of the controller
        // 32 below. Only a low part that matches the remembered high part is combined; any other
        // is reported under its own number.
        if (c >= 32 && c <= 63 && c - 32 == pendingController) {
            const int32_t combined = pendingValue * 128 + v;
            // Controller 1 with 64 and then 33 with 0 combine to 8192, which gives 8191 / 16382 =
            // 0.5; the largest pair, 16383, gives 1.
            value = double(std::max(combined, 1) - 1) / 16382.0;
            reported = pendingController;
            bank = combined;
            // A high part is used up by one low part, so a second low part in a row counts as a
            // controller of its own.
            pendingController = kNoPendingController;
        } else {
            // Subtracting 1 puts 64 at exactly 0.5 (63 / 126) and 127 at 1, while 0 and 1 both
            // give 0.
            value = double(std::max<int32_t>(v, 1) - 1) / 126.0;
            if (c < 32) {
                // The high part is reported at once as a coarse value and remembered in case a low
                // part refines it.
                pendingController = c;
                pendingValue = v;
            }
        }
        // Stored before the controller is passed on, so handlers already find the new bank.
        if (reported == 0) bankSelect[channel] = bank;
        return ProcessMIDIController(offset, beat, channel, reported, value);
    }
    case 0xC0:
        ProcessProgramChange(offset, beat, channel, message[1]);
        // The receivers are offered the change, yet the message is reported as unused.
        return false;
    case 0xD0:
        event.key = -1;
        event.value = PressureValue(message[1]);
        event.kind = YMIDINoteEvent::kPressure;
        ProcessAftertouch(event);
        return true;
    default: // 0xE0
        // The low seven bits come first in the message. 8192 is the centre and gives 0, 12288
        // gives 0.5, and the ends are -1 and 8191 / 8192.
        ProcessPitchBend(offset, beat, channel,
                         double(int32_t(message[2] & 0x7F) * 128 + int32_t(message[1] & 0x7F) - 8192) /
                             8192.0);
        return true;
    }
}
