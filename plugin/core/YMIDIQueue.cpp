#include "plugin/core/YMIDIQueue.h"

#include <cstring>

YMIDIQueue::YMIDIQueue()
    : events(static_cast<YMIDIEvent*>(::operator new(sizeof(YMIDIEvent) * size_t(kCapacity)))) {}

bool YMIDIQueue::IsNoteOff(const uint8_t* bytes) noexcept {
    const uint8_t kind = bytes[0] & 0xf0;
    return kind == 0x80 || (kind == 0x90 && bytes[2] == 0);
}

bool YMIDIQueue::Add(int32_t position, const uint8_t* bytes) noexcept {
    int32_t n = Count();
    if (n >= kCapacity) {
        // Full: only a note-off gets in, in place of the oldest event that
        // is not one, so that no note is left hanging.
        if (!IsNoteOff(bytes)) return false;
        int32_t victim = 0;
        while (victim < n && IsNoteOff(events.get()[size_t(victim)].bytes)) ++victim;
        if (victim == n) return false;
        std::memmove(&events.get()[size_t(victim)], &events.get()[size_t(victim) + 1],
                     sizeof(YMIDIEvent) * size_t(n - victim - 1));
        --n;
    }
    YMIDIEvent& event = events.get()[size_t(n)];
    event.position = position;
    std::memcpy(event.bytes, bytes, 4);
    count.store(n + 1, std::memory_order_relaxed);
    return true;
}
