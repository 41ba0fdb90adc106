#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "plugin/core/YMIDIQueue.h"
#include "runtime/YLock.h"

// The MIDI that a plug-in sends to its host between two host blocks: four
// bytes and a sample offset per message, held at a fixed capacity from
// construction so that neither side ever allocates. A full queue drops new
// messages and counts them (a host that never collects its output must not
// make the plug-in grow without bound).
// Threads: Add on whichever thread the plug-in produces MIDI on (normally the
// audio thread, which asks it not to wait); Drain on the audio thread, only
// trying the lock.
class YOutgoingMIDIQueue {
public:
    static constexpr int32_t kCapacity = 1024;

    YOutgoingMIDIQueue() : events(new YMIDIEvent[kCapacity]) {}
    YOutgoingMIDIQueue(const YOutgoingMIDIQueue&) = delete;
    YOutgoingMIDIQueue& operator=(const YOutgoingMIDIQueue&) = delete;

    // False when the message was dropped: the queue is full, or wait is false
    // and the other side holds the lock.
    bool Add(int32_t offset, const uint8_t* bytes, bool wait) noexcept;

    // Hands every queued message, in queue order, to deliver(const
    // YMIDIEvent&) and empties the queue. When the lock is busy nothing is
    // delivered and the messages stay for the next block. Never waits.
    template <typename Deliver> bool Drain(Deliver&& deliver) noexcept {
        // Most blocks send nothing: an empty queue costs no lock. A message
        // added meanwhile goes with the next block.
        if (queued.load(std::memory_order_acquire) == 0) return true;
        if (!lock.Acquire(false)) return false;
        for (int32_t i = 0; i < count; ++i) deliver(events[size_t(i)]);
        count = 0;
        queued.store(0, std::memory_order_release);
        lock.Release();
        return true;
    }

    // Messages dropped since construction.
    int64_t Dropped() const noexcept { return dropped.load(std::memory_order_relaxed); }

private:
    YCriticalSection lock;
    std::unique_ptr<YMIDIEvent[]> events;
    // Guarded by lock.
    int32_t count = 0;
    // count as the drain may read it without the lock.
    std::atomic<int32_t> queued{0};
    std::atomic<int64_t> dropped{0};
};
