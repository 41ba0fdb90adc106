#pragma once
#include <cstdint>

struct YMIDINoteEvent;

// The keys the arpeggiator plays: how often each is held, the velocity it
// was last pressed with, and once per call the held keys in ascending order.
// Threads: the thread that dispatches MIDI and the audio thread, under the
// plug-in's ramp lock; cleared on the UI thread with blocks stopped.
class YArpHeldKeys {
public:
    static constexpr int32_t kKeys = 128;

    // No key held, every velocity 1, no change pending.
    void Clear() noexcept;
    // A note-on holds its key once more; a note-off lets go of one instance
    // unless a pedal holds it back (it comes again when the pedal lets go).
    // latched: a note-on toggles its key and note-offs do nothing.
    void Apply(const YMIDINoteEvent& event, bool latched) noexcept;

    int32_t GetCount(int32_t key) const noexcept { return counts[key & 127]; }
    double GetVelocity(int32_t key) const noexcept { return velocities[key]; }
    // A key was pressed since the last ClearChanged.
    bool HaveChanged() const noexcept { return changed; }
    void ClearChanged() noexcept { changed = false; }

    // Lists the held keys, ascending, for ListedCount and Listed.
    void List() noexcept;
    int32_t ListedCount() const noexcept { return listedCount; }
    int32_t Listed(int32_t position) const noexcept { return listed[position]; }

private:
    int32_t counts[kKeys] = {};
    double velocities[kKeys] = {};
    bool changed = false;
    int8_t listed[kKeys] = {};
    int32_t listedCount = 0;
};
