/*
 * Appends one message under the lock, or counts a drop when bytes is null, the lock is not
 * obtained or the queue is full; queued mirrors count for Drain's lock-free test.
 */
#include "plugin/core/YOutgoingMIDIQueue.h"

bool YOutgoingMIDIQueue::Add(int32_t offset, const uint8_t* bytes, bool wait) noexcept {
    if (!bytes || !lock.Acquire(wait)) {
        dropped.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    const bool room = count < kCapacity;
    if (room) {
        YMIDIEvent& event = events[size_t(count++)];
        event.position = offset;
        for (int i = 0; i < 4; ++i) event.bytes[i] = bytes[i];
        queued.store(count, std::memory_order_release);
    }
    lock.Release();
    if (!room) dropped.fetch_add(1, std::memory_order_relaxed);
    return room;
}
