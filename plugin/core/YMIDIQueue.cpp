#include "plugin/core/YMIDIQueue.h"

#include <algorithm>
#include <cstring>

YMIDIQueue::YMIDIQueue() : events(std::make_unique<YMIDIEvent[]>(size_t(kCapacity))) {}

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
        while (victim < n && IsNoteOff(events[size_t(victim)].bytes)) ++victim;
        if (victim == n) return false;
        std::memmove(&events[size_t(victim)], &events[size_t(victim) + 1],
                     sizeof(YMIDIEvent) * size_t(n - victim - 1));
        --n;
    }
    YMIDIEvent& event = events[size_t(n)];
    event.position = position;
    std::memcpy(event.bytes, bytes, 4);
    count.store(n + 1, std::memory_order_relaxed);
    return true;
}

void YMIDIQueue::Sort() noexcept {
    const int32_t n = Count();
    for (int32_t i = 1; i < n; ++i) {
        const YMIDIEvent moving = events[size_t(i)];
        int32_t j = i;
        while (j > 0 && events[size_t(j - 1)].position > moving.position) {
            events[size_t(j)] = events[size_t(j - 1)];
            --j;
        }
        events[size_t(j)] = moving;
    }
}

void YMIDIQueue::RemoveFront(int32_t removed) noexcept {
    const int32_t n = Count();
    removed = std::clamp(removed, 0, n);
    if (removed == 0) return;
    std::memmove(&events[0], &events[size_t(removed)], sizeof(YMIDIEvent) * size_t(n - removed));
    count.store(n - removed, std::memory_order_relaxed);
}

void YMIDIQueue::SubtractFromPositions(int32_t samples) noexcept {
    const int32_t n = Count();
    for (int32_t i = 0; i < n; ++i) events[size_t(i)].position -= samples;
}
