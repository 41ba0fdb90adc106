#pragma once
#include <cstdint>

// One note, or a key or channel pressure, as it travels through the MIDI
// processors. Whoever makes one leaves the three counts at 0; the note state
// fills them in.
struct YMIDINoteEvent {
    static constexpr uint8_t kNoteOff = 0;
    static constexpr uint8_t kNoteOn = 1;
    static constexpr uint8_t kPressure = 2;

    int32_t sampleOffset = 0;
    double beatPosition = 0;
    uint8_t channel = 0;
    // -1 for channel pressure.
    int8_t key = 0;
    uint8_t kind = kNoteOff;
    // Velocity or pressure 0..1.
    double value = 0;
    // Instances of the key still sounding on the channel after the event.
    int32_t keyCount = 0;
    // Notes still sounding on the channel after the event.
    int32_t channelCount = 0;
    // Note-off: a pedal keeps the note sounding; note-on: the sustain pedal.
    bool held = false;
};

// The note and pedal state of a MIDI processor's 16 channels: per channel
// and key the sounding instances, the note-offs that the sustain pedal
// defers and the instances that the sostenuto pedal latched; per channel the
// sounding notes; per key the totals over the channels.
// The tables live inside the object, so no note ever allocates; a channel's
// tables count as existing from its first note until the next Clear, and
// are zeroed then, not before: the processors of a plug-in that never hears
// MIDI leave those 24 KB untouched.
// Threads: those of its processor, under the processor's lock.
class YMIDINoteState {
public:
    static constexpr int32_t kChannels = 16;
    static constexpr int32_t kKeys = 128;

    // Provided, so that not even a value-initialisation zeroes the tables.
    YMIDINoteState() noexcept {}

    // No note sounding, no pedal down.
    void Clear() noexcept;
    // Counts a note-on or note-off (key 0..127, channel below 16) and fills
    // in the event's held flag and counts; false when more instances of the
    // key sound than notes on the channel, which only a reset mends.
    bool ApplyNote(YMIDINoteEvent& event) noexcept;
    // Ends one sounding instance of key on channel; the note-off that says
    // so, counts filled in.
    YMIDINoteEvent EndInstance(int32_t offset, double beat, int32_t channel, int32_t key) noexcept;

    void SetSustainHeld(bool held) noexcept { sustainHeld = held; }
    void SetSostenutoHeld(bool held) noexcept { sostenutoHeld = held; }
    // The sostenuto pedal went down: it latches what sounds on channel.
    void LatchSostenuto(int32_t channel) noexcept;
    // The sustain pedal let go: the deferred note-offs of key on channel are
    // cleared; how many of them end now (those the sostenuto pedal did not
    // latch; 0 or less for none).
    int32_t TakeDeferredOffs(int32_t channel, int32_t key) noexcept;
    // The sostenuto pedal let go: its latch of key on channel is cleared;
    // how many instances end now (those the sustain pedal does not defer).
    int32_t TakeLatchedOffs(int32_t channel, int32_t key) noexcept;
    // All notes off: neither pedal holds key on channel any more.
    void ReleasePedals(int32_t channel, int32_t key) noexcept;
    void ClearChannelNotes(int32_t channel) noexcept { channelNoteCounts[channel] = 0; }
    // Recomputes the totals of key and the sounding total.
    void UpdateKeyTotals(int32_t key) noexcept;

    bool ChannelTablesExist(int32_t channel) const noexcept { return tablesExist[channel]; }
    int32_t ActiveCount(int32_t channel, int32_t key) const noexcept {
        return tablesZeroed[channel] ? activeCounts[channel][key] : 0;
    }
    int32_t DeferredOffCount(int32_t channel, int32_t key) const noexcept {
        return tablesZeroed[channel] ? deferredOffCounts[channel][key] : 0;
    }
    int32_t SostenutoCount(int32_t channel, int32_t key) const noexcept {
        return tablesZeroed[channel] ? sostenutoCounts[channel][key] : 0;
    }
    int32_t ChannelNoteCount(int32_t channel) const noexcept { return channelNoteCounts[channel]; }
    int32_t KeyActiveTotal(int32_t key) const noexcept { return keyActiveTotals[key]; }
    int32_t KeyDeferredTotal(int32_t key) const noexcept { return keyDeferredTotals[key]; }
    int32_t SoundingTotal() const noexcept { return soundingTotal; }
    bool IsSustainHeld() const noexcept { return sustainHeld; }
    bool IsSostenutoHeld() const noexcept { return sostenutoHeld; }

private:
    // Zeroes the channel's tables unless they are since the last Clear.
    void MakeTables(int32_t channel) noexcept;

    bool sustainHeld = false;
    bool sostenutoHeld = false;
    bool tablesExist[kChannels] = {};
    // Whether the channel's tables below were zeroed since the last Clear;
    // they are read only then.
    bool tablesZeroed[kChannels] = {};
    int32_t deferredOffCounts[kChannels][kKeys];
    int32_t sostenutoCounts[kChannels][kKeys];
    int32_t activeCounts[kChannels][kKeys];
    int32_t keyDeferredTotals[kKeys] = {};
    int32_t keyActiveTotals[kKeys] = {};
    int32_t channelNoteCounts[kChannels] = {};
    int32_t soundingTotal = 0;
};
