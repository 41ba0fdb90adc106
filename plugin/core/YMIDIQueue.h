#pragma once
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

// A pending MIDI event: its position on the processing timeline relative to
// the start of the next sub-block, and its four bytes as received.
struct YMIDIEvent {
    int32_t position = 0;
    uint8_t bytes[4] = {};
};
static_assert(sizeof(YMIDIEvent) == 8);

// The pending MIDI input of a plug-in, held at its full capacity from
// construction so that the audio thread never allocates; the room is
// written only as events arrive. A full queue keeps its note-offs: a new
// event that is not a note-off is dropped, and a new note-off replaces the
// oldest event that is not one.
// Threads: the audio thread (the adapters and engines schedule on it).
class YMIDIQueue {
public:
    static constexpr int32_t kCapacity = 1025;

    YMIDIQueue();

    // False when the event was dropped.
    bool Add(int32_t position, const uint8_t* bytes) noexcept;
    // Stable ascending order of positions.
    void Sort() noexcept {
        const int32_t n = Count();
        for (int32_t i = 1; i < n; ++i) {
            const YMIDIEvent moving = events.get()[size_t(i)];
            int32_t j = i;
            while (j > 0 && events.get()[size_t(j - 1)].position > moving.position) {
                events.get()[size_t(j)] = events.get()[size_t(j - 1)];
                --j;
            }
            events.get()[size_t(j)] = moving;
        }
    }
    // Removes the first removed events.
    void RemoveFront(int32_t removed) noexcept {
        const int32_t n = Count();
        removed = std::clamp(removed, 0, n);
        if (removed == 0) return;
        std::memmove(&events.get()[0], &events.get()[size_t(removed)],
                     sizeof(YMIDIEvent) * size_t(n - removed));
        count.store(n - removed, std::memory_order_relaxed);
    }
    void SubtractFromPositions(int32_t samples) noexcept {
        const int32_t n = Count();
        for (int32_t i = 0; i < n; ++i) events.get()[size_t(i)].position -= samples;
    }
    void Clear() noexcept { count.store(0, std::memory_order_relaxed); }

    int32_t Count() const noexcept { return count.load(std::memory_order_relaxed); }
    // Read by the block entry before it holds a lock.
    bool IsEmpty() const noexcept { return Count() == 0; }
    const YMIDIEvent& operator[](int32_t index) const noexcept { return events.get()[index]; }

    static bool IsNoteOff(const uint8_t* bytes) noexcept;

private:
    struct FreeEvents {
        void operator()(YMIDIEvent* events) const noexcept { ::operator delete(events); }
    };
    // Room for the capacity, written only as events arrive and read only
    // below the count: a plug-in that never hears MIDI leaves it untouched.
    std::unique_ptr<YMIDIEvent, FreeEvents> events;
    std::atomic<int32_t> count{0};
};
