#pragma once
#include <algorithm>
#include <cstdint>

#include "plugin/midi/YMIDINoteState.h"

// The note-offs of generated notes that end in a later block, kept in place
// so that the audio thread never allocates; offsets count from the start of
// the next block.
// Threads: the audio thread, under the plug-in's ramp lock; cleared on the
// UI thread with blocks stopped.
class YArpNoteOffQueue {
public:
    // When full, a note-off goes out with its note-on.
    static constexpr int32_t kCapacity = 512;

    int32_t GetCount() const noexcept { return count; }
    bool IsFull() const noexcept { return count == kCapacity; }
    // Drops every pending note-off unsent.
    void Clear() noexcept { count = 0; }
    // The caller checks IsFull first.
    void Push(const YMIDINoteEvent& off) noexcept { events[count++] = off; }

    // Hands the note-offs due before samples to deliver, by offset, then
    // channel, in the order they came; the rest move on by samples.
    template <class Deliver> void DeliverDue(int32_t samples, Deliver&& deliver) {
        Sort();
        int32_t due = 0;
        while (due < count && events[due].sampleOffset < samples) {
            // A copy: delivery writes the note state's counts into it.
            YMIDINoteEvent event = events[due++];
            deliver(event);
        }
        std::copy(events + due, events + count, events);
        count -= due;
        for (int32_t i = 0; i < count; ++i) events[i].sampleOffset -= samples;
    }

private:
    // By offset, then channel, in the order they came.
    void Sort() noexcept;

    YMIDINoteEvent events[kCapacity];
    int32_t count = 0;
};
