#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

class ControlTimer;

// The one place where every ControlTimer of the process waits: it keeps each
// running timer with its interval and next due time and fires the due ones
// when its driver runs it. Drivers: the VST3 host's run loop (a timer of its
// IRunLoop), VST2 idle calls, the modal and tool loops of the window system.
// Times are the GUI clock's milliseconds (monotonic; tests may replace it).
// Threads: Add and Remove from any thread; Run on the GUI thread, which
// calls OnTimer without holding the hub's lock.
class YTimerHub {
public:
    using Clock = int64_t (*)();

    static YTimerHub& Get() noexcept;
    // The GUI clock in milliseconds.
    static int64_t Now() noexcept;
    // Replaces the clock (null: the monotonic one); returns the previous one.
    static Clock SetClock(Clock clock) noexcept;

    // Registers the timer to fire every interval milliseconds from now on,
    // replacing an earlier registration. False for an interval below 1.
    bool Add(ControlTimer* timer, int32_t interval);
    void Remove(ControlTimer* timer) noexcept;
    bool Contains(const ControlTimer* timer) const;
    // Fires every timer that is due; a timer late by several intervals fires
    // once. Returns the number fired.
    int32_t Run();
    // Milliseconds until the next timer is due (0 when one is due), or
    // fallback when none runs.
    int32_t NextDueIn(int32_t fallback) const;
    int32_t Count() const;

private:
    struct Entry {
        ControlTimer* timer;
        int32_t interval;
        int64_t due;
    };
    YTimerHub() = default;

    mutable std::mutex lock;
    std::vector<Entry> entries;
};
