#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "hosts/vst2/YVST2Interfaces.h"
#include "plugin/core/YMIDIQueue.h"
#include "runtime/YLock.h"

// The host's MIDI between its processEvents call and the next block: four
// bytes and a sample offset per event, held at a fixed capacity from
// construction so that neither side allocates. A full queue drops further
// events and counts them.
// Threads: Add and Drain on the host's audio thread; both only try the lock
// (a host calling Add from another thread meanwhile loses that block of
// events, counted as dropped).
class YVST2MIDIInput {
public:
    static constexpr int32_t kCapacity = 1024;

    YVST2MIDIInput() : events(new YMIDIEvent[kCapacity]) {}
    YVST2MIDIInput(const YVST2MIDIInput&) = delete;
    YVST2MIDIInput& operator=(const YVST2MIDIInput&) = delete;

    // Appends every MIDI event of the block in one go; other types are skipped.
    void Add(const vst2::VstEvents& block) noexcept;

    // Hands every queued event, in order, to deliver(const YMIDIEvent&) and
    // empties the queue; an empty queue takes no lock. When the lock is busy
    // the events stay for the next block.
    template <typename Deliver> void Drain(Deliver&& deliver) noexcept {
        if (count.load(std::memory_order_acquire) == 0 || !lock.Acquire(false)) return;
        const int32_t n = count.load(std::memory_order_relaxed);
        for (int32_t i = 0; i < n; ++i) deliver(events[size_t(i)]);
        count.store(0, std::memory_order_release);
        lock.Release();
    }

    int64_t Dropped() const noexcept { return dropped.load(std::memory_order_relaxed); }

private:
    YCriticalSection lock;
    std::unique_ptr<YMIDIEvent[]> events;
    // Written under lock; read without it only to skip an empty queue.
    std::atomic<int32_t> count{0};
    std::atomic<int64_t> dropped{0};
};
