/*
 * Pairs the begin and end of host parameter edits through a locked list with one entry per open
 * gesture. Begin adds an entry or refreshes its time; End, EndAll and EndStale close gestures and
 * remove their entries. When the audio thread cannot use the list, the index goes through the
 * lock-free slots in handed, which BeginHanded empties into host.BeginTouch.
 */
#include "plugin/core/YTouchList.h"

#include <cstdlib>

#include "plugin/core/YAudioPluginBase.h"
#include "plugin/core/YAudioPluginInterface.h"

namespace YTouchListDetail {

// Holds the touch lock when the acquisition succeeded (an attempt without
// waiting may fail).
class TouchLockHold {
public:
    TouchLockHold(YCriticalSection& lock, bool wait) : held(lock.Acquire(wait, 1, false) ? &lock : nullptr) {}
    TouchLockHold(const TouchLockHold&) = delete;
    TouchLockHold& operator=(const TouchLockHold&) = delete;
    ~TouchLockHold() {
        if (held) held->Release(1);
    }
    bool Holds() const noexcept { return held != nullptr; }

private:
    YCriticalSection* held;
};

} // namespace YTouchListDetail

YTouchList::YTouchList() {
    // Index 0 is a valid parameter, so a free slot has to hold -1 from the start.
    for (std::atomic<int32_t>& slot : handed) slot.store(-1, std::memory_order_relaxed);
}

void YTouchList::Begin(int32_t index, YAudioPluginInterface& host) {
    const bool realtime = OnAudioThread();
    YTouchListDetail::TouchLockHold hold(lock, !realtime);
    if (!hold.Holds()) {
        HandOver(index);
        return;
    }
    const int64_t now = YAudioPluginBase::Now();
    for (Entry& entry : entries)
        if (entry.index == index) {
            entry.time = now;
            return;
        }
    // Growing the list beyond its inline places would allocate on the audio thread.
    if (realtime && entries.Count() >= entries.Capacity() && entries.Count() >= entries.kInlineCount) {
        HandOver(index);
        return;
    }
    entries.Add(Entry{index, now});
    host.BeginParameterEdit(index);
}

void YTouchList::HandOver(int32_t index) noexcept {
    if (index < 0) return;
    // An index already waiting needs no second slot.
    for (std::atomic<int32_t>& slot : handed)
        if (slot.load() == index) return;
    for (std::atomic<int32_t>& slot : handed) {
        // Reset for each slot, because a failed exchange overwrites expected with the slot's
        // current value.
        int32_t expected = -1;
        if (slot.compare_exchange_strong(expected, index)) return;
    }
}

void YTouchList::BeginHanded(YAudioPluginInterface& host) {
    for (std::atomic<int32_t>& slot : handed) {
        // The slot is freed before the host call, so the same index can be handed over again
        // meanwhile.
        const int32_t index = slot.exchange(-1);
        if (index >= 0) host.BeginTouch(index);
    }
}

int32_t YTouchList::GetHandedCount() const noexcept {
    int32_t count = 0;
    for (const std::atomic<int32_t>& slot : handed)
        if (slot.load() >= 0) ++count;
    return count;
}

void YTouchList::End(int32_t index, YAudioPluginInterface& host) {
    YScopedLock hold(lock);
    for (int32_t i = 0; i < entries.Count(); ++i)
        if (entries[i].index == index) {
            host.EndParameterEdit(index);
            entries.RemoveAt(i, true);
            return;
        }
}

void YTouchList::EndAll(YAudioPluginInterface& host) {
    // Touches the audio thread handed over would otherwise begin after the end.
    for (std::atomic<int32_t>& slot : handed) slot.store(-1);
    YScopedLock hold(lock);
    for (const Entry& entry : entries) host.EndParameterEdit(entry.index);
    entries.Free();
}

int32_t YTouchList::GetCount() {
    YScopedLock hold(lock);
    return entries.Count();
}

void YTouchList::EndStale(YAudioPluginInterface& host) {
    YScopedLock hold(lock);
    if (entries.IsEmpty()) return;
    const int64_t now = YAudioPluginBase::Now();
    for (int32_t i = 0; i < entries.Count();) {
        // The absolute difference also ends gestures whose time lies far ahead of now. A
        // difference of exactly 1000 stays open.
        if (std::llabs(entries[i].time - now) > kGestureTimeout) {
            host.EndParameterEdit(entries[i].index);
            // No step forward here, since another entry may now stand at place i.
            entries.RemoveAt(i, true);
        } else {
            ++i;
        }
    }
}
