#pragma once
#include <cstdint>
#include <vector>

#include "core/YString.h"
#include "plugin/midi/YMIDINoteState.h"
#include "runtime/YLock.h"

// What a receiving processor lets through; each answer true lets the event
// reach it. The owner of the receiving processor installs it.
// Threads: the thread that dispatches MIDI (the audio thread).
class YMIDIFilter {
public:
    virtual bool AcceptNote(const YMIDINoteEvent&) { return true; }
    virtual bool AcceptController(int32_t, double, uint8_t, int32_t, double) { return true; }
    virtual bool AcceptSustain(int32_t, double, uint8_t, bool, double) { return true; }
    virtual bool AcceptSostenuto(int32_t, double, uint8_t, bool, double) { return true; }
    virtual bool AcceptMonoMode(int32_t, double, uint8_t) { return true; }
    virtual bool AcceptAftertouch(const YMIDINoteEvent&) { return true; }
    virtual bool AcceptProgramChange(int32_t, double, uint8_t, int32_t) { return true; }
    virtual bool AcceptVolume(int32_t, double, uint8_t, double) { return true; }
    virtual bool AcceptPan(int32_t, double, uint8_t, double) { return true; }
    virtual bool AcceptPitchBend(int32_t, double, uint8_t, double) { return true; }

protected:
    ~YMIDIFilter() = default;
};

// Where a processor's outgoing MIDI goes: status, two data bytes and a last
// byte 1. The default sends nothing. Audio thread.
class YMIDIOutput {
public:
    virtual void SendMIDI(int32_t, const uint8_t*) {}

protected:
    ~YMIDIOutput() = default;
};

// The part of every MIDI-handling object (plug-in, modulator, arpeggiator)
// that MIDI reaches it through: it passes each event to its receivers that
// accept it, then applies it to itself, and keeps the note and pedal state
// of all 16 channels, from which it ends the notes that pedal releases and
// all-notes-off end.
// Threads: receivers, filter and lock are set on the UI thread before
// blocks run; the operations run on the thread that dispatches MIDI (the
// audio thread) or on the UI thread when no block runs. With a lock
// attached every operation holds it exclusively: the audio thread only tries
// it (it already holds it shared), other threads wait; an operation that
// cannot take it does nothing.
class YMIDIProcessorBase {
public:
    static constexpr int32_t kChannels = YMIDINoteState::kChannels;
    static constexpr int32_t kKeys = YMIDINoteState::kKeys;

    YMIDIProcessorBase();
    YMIDIProcessorBase(const YMIDIProcessorBase&) = delete;
    YMIDIProcessorBase& operator=(const YMIDIProcessorBase&) = delete;
    virtual ~YMIDIProcessorBase() = default;

    // --- Operations every processor answers ---
    virtual void ResetNoteState();
    // The hook through which a derived class receives notes.
    virtual void ProcessNote(const YMIDINoteEvent& event);
    // Receives the note-offs that the processor generates itself.
    virtual void EmitNote(const YMIDINoteEvent& event);
    virtual void ProcessNotePerform(YMIDINoteEvent& event, bool deliver);
    virtual void ProcessAllNotesOff(int32_t offset, double beat);
    virtual void PerformSustain(int32_t offset, double beat, uint8_t channel, bool down, double value);
    virtual void PerformSostenuto(int32_t offset, double beat, uint8_t channel, bool down, double value);
    virtual void ResetAll();
    virtual void ProcessMonoMode(int32_t offset, double beat, uint8_t channel);
    virtual void ProcessAftertouch(const YMIDINoteEvent& event);
    virtual void ProcessProgramChange(int32_t offset, double beat, uint8_t channel, int32_t program);
    virtual void ProcessVolume(int32_t offset, double beat, uint8_t channel, double value);
    virtual void ProcessPan(int32_t offset, double beat, uint8_t channel, double pan);
    virtual void ProcessPitchBend(int32_t offset, double beat, uint8_t channel, double bend);
    // True when the controller was used here or by a receiver.
    virtual bool ProcessMIDIController(int32_t offset, double beat, uint8_t channel, int32_t controller,
                                       double value);

    // --- The base bodies that derived operations fall back on ---
    void ForwardNote(YMIDINoteEvent& event);
    void ForwardSustain(int32_t offset, double beat, uint8_t channel, bool down, double value);
    void ForwardAftertouch(const YMIDINoteEvent& event);
    void ForwardPitchBend(int32_t offset, double beat, uint8_t channel, double bend);
    // Applies one note-on or note-off to the note state, then, with deliver,
    // hands it to ProcessNote.
    void ProcessNotePerformCore(YMIDINoteEvent& event, bool deliver);
    void ProcessSustain(int32_t offset, double beat, uint8_t channel, bool down);
    void ProcessSostenuto(int32_t offset, double beat, uint8_t channel, bool down);

    // --- Set-up (UI thread, before blocks run) ---
    // The list does not own its receivers.
    void AddReceiver(YMIDIProcessorBase* receiver);
    void RemoveReceiver(YMIDIProcessorBase* receiver) noexcept;
    int32_t GetReceiverCount() const noexcept { return int32_t(receivers.size()); }
    void SetFilter(YMIDIFilter* newFilter) noexcept { filter = newFilter; }
    void SetLock(YLock* newLock) noexcept { lock = newLock; }
    // The flag that decides whether the processor takes part in forwarding;
    // null restores its own.
    void SetEnabledReference(bool* reference) noexcept {
        enabledReference = reference ? reference : &enabled;
    }

    // --- Note state (read by owners and tests) ---
    const YMIDINoteState& NoteState() const noexcept { return noteState; }

    bool enabled = true;
    YString name;
    double volume = 0.5;
    double pan = 0;
    double pitchBend = 0;
    // Bit n: events of channel index n reach this processor as a receiver.
    uint32_t channelMask = 0xFFFFFFFFu;
    int8_t lowestKey = 0;
    int8_t highestKey = 127;
    bool sustainEnabled = true;
    bool sostenutoEnabled = true;
    // A pedal value at or above it means down.
    double pedalThreshold = 0.5;

protected:
    // Holds the attached lock for an operation; false when it could not be
    // taken (the operation then does nothing).
    class LockScope {
    public:
        explicit LockScope(const YMIDIProcessorBase& processor) noexcept;
        LockScope(const LockScope&) = delete;
        LockScope& operator=(const LockScope&) = delete;
        ~LockScope();
        explicit operator bool() const noexcept { return ok; }

    private:
        YLock* held = nullptr;
        bool ok = true;
    };

    bool IsEnabled() const noexcept { return *enabledReference; }
    // The forwarding test of a receiver for an event of channel.
    bool Reaches(const YMIDIProcessorBase& receiver, uint8_t channel) const noexcept;
    // Ends one sounding instance of key on channel and emits its note-off.
    void EmitGeneratedOff(int32_t offset, double beat, int32_t channel, int32_t key);

private:
    void ProcessAllNotesOffCore(int32_t offset, double beat);
    void ProcessSustainCore(int32_t offset, double beat);
    void ProcessSostenutoCore(int32_t offset, double beat, uint8_t channel, bool down);
    bool ProcessMIDIControllerCore(int32_t offset, double beat, uint8_t channel, int32_t controller,
                                   double value);

    bool* enabledReference = &enabled;
    std::vector<YMIDIProcessorBase*> receivers;
    YMIDIFilter* filter = nullptr;
    YLock* lock = nullptr;
    YMIDINoteState noteState;
};

// A MIDI processor that decodes raw MIDI messages, knows the transport that
// turns a sample offset into a beat position, and has a MIDI output.
// Threads: as YMIDIProcessorBase; the owner writes the transport values
// before each block on the audio thread.
class YMIDIProcessor : public YMIDIProcessorBase {
public:
    YMIDIProcessor();

    // Decodes status, data 1 and data 2 and dispatches the event; false for
    // data bytes, system messages and program changes.
    bool ProcessMIDIEvent(int32_t offset, const uint8_t* message);
    // Sends a note-on or note-off (velocity 0..1) to the output.
    void SendMIDIOut(int32_t offset, uint8_t channel, uint8_t key, double velocity, bool on);
    // Null restores the output that sends nothing.
    void SetOutput(YMIDIOutput* newOutput) noexcept;
    YMIDIOutput& GetOutput() const noexcept { return *output; }
    // The bank that controller 0 (with 32 for its low byte) selected last.
    int32_t GetBankSelect(int32_t channel) const noexcept { return bankSelect[channel]; }

    static constexpr uint8_t kPlaying = 0x01;
    static constexpr uint8_t kJumped = 0x02;
    static constexpr uint8_t kStateChanged = 0x04;

    double tempo = 120;
    double blockBeatPosition = 0;
    double barBeatPosition = 0;
    int64_t samplePosition = -1;
    int32_t numerator = 4;
    int32_t denominator = 4;
    double cycleStart = -1;
    double cycleEnd = -1;
    uint8_t transportFlags = 0;
    double sampleRate = 48000;

private:
    static constexpr uint8_t kNoPendingController = 255;

    bool ProcessMIDIEventCore(int32_t offset, const uint8_t* message);

    YMIDIOutput* output;
    // A controller 0..31 waits for its low byte (controller + 32).
    uint8_t pendingController = kNoPendingController;
    uint8_t pendingValue = 0;
    int32_t bankSelect[kChannels] = {};
};
