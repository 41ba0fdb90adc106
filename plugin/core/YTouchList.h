#pragma once
#include <atomic>
#include <cstdint>
#include <thread>

#include "core/YArray.h"
#include "runtime/YLock.h"

class YAudioPluginInterface;

// The host gestures that a host interface holds open: one entry per touched
// parameter with the time of its last value, so that the interface's timer
// ends gestures that the host never closed; and the indices that the audio
// thread could not touch itself, which the timer begins.
// Threads: every operation may run on the audio thread (the host's block)
// or the UI thread; the list changes under its lock. On the audio thread
// Begin only tries the lock and never lets the list grow: when either would
// block or allocate, the index is handed over to the next timer tick.
class YTouchList {
public:
    // A gesture whose last value is older than this is ended by the timer.
    static constexpr int64_t kGestureTimeout = 1000;
    // Kinds of a host's touch record (YPluginHost::TouchAutomation).
    static constexpr int32_t kBegin = 0;
    static constexpr int32_t kEnd = 3;

    YTouchList();
    YTouchList(const YTouchList&) = delete;
    YTouchList& operator=(const YTouchList&) = delete;

    // The thread of the host's blocks; ProcessAudio marks it on every block.
    void MarkAudioThread() noexcept {
        audioThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    }
    // Opens a gesture through host unless one is open; refreshes its time.
    void Begin(int32_t index, YAudioPluginInterface& host);
    // Closes the gesture when one is open.
    void End(int32_t index, YAudioPluginInterface& host);
    // Closes every open gesture and drops the handed-over touches.
    void EndAll(YAudioPluginInterface& host);
    // Closes the gestures whose last value is older than kGestureTimeout.
    void EndStale(YAudioPluginInterface& host);
    // UI thread: begins the touches that the audio thread handed over.
    void BeginHanded(YAudioPluginInterface& host);

    int32_t GetCount();
    // Touches that the audio thread handed over and the timer has not begun yet.
    int32_t GetHandedCount() const noexcept;
    // Held while the list changes.
    YCriticalSection& GetLock() noexcept { return lock; }

private:
    struct Entry {
        int32_t index;
        // Milliseconds of the last value sent for the parameter.
        int64_t time;
    };
    bool OnAudioThread() const noexcept {
        return audioThread.load(std::memory_order_relaxed) == std::this_thread::get_id();
    }
    // Audio thread: keeps the index for the timer; a full hand-over drops it
    // (the value itself was sent).
    void HandOver(int32_t index) noexcept;

    YArray<Entry, 16> entries;
    YCriticalSection lock;
    // Indices that the audio thread could not touch itself; -1 marks a free slot.
    static constexpr int32_t kHandedSlots = 32;
    std::atomic<int32_t> handed[kHandedSlots];
    std::atomic<std::thread::id> audioThread{};
};
