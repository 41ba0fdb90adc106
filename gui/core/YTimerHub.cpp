/*
 * Keeps running timers in a flat list under a mutex and calls the due ones from Run. A run has two
 * phases: under the lock it collects the due timers and sets their next times, then it calls them
 * with the lock released, so that OnTimer can itself add or remove timers.
 */
#include "gui/core/YTimerHub.h"

#include <algorithm>
#include <chrono>

#include "gui/core/ControlTimer.h"

namespace {

int64_t MonotonicMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Atomic, because Now is read by any thread that adds a timer while SetClock may swap the
// function.
std::atomic<YTimerHub::Clock> clockSource{&MonotonicMilliseconds};

} // namespace

YTimerHub& YTimerHub::Get() noexcept {
    // Never destroyed: hosts release plug-ins from their exit handlers, after
    // static objects are gone.
    static YTimerHub* const hub = new YTimerHub;
    return *hub;
}

int64_t YTimerHub::Now() noexcept {
    return clockSource.load()();
}

YTimerHub::Clock YTimerHub::SetClock(Clock clock) noexcept {
    return clockSource.exchange(clock ? clock : &MonotonicMilliseconds);
}

bool YTimerHub::Add(ControlTimer* timer, int32_t interval) {
    if (!timer || interval < 1) return false;
    std::lock_guard<std::mutex> hold(lock);
    // Adding a running timer again restarts its wait: with an interval of 50, added at 1000 and
    // again at 1030, it is due at 1080.
    const int64_t due = Now() + interval;
    for (Entry& e : entries)
        if (e.timer == timer) {
            e.interval = interval;
            e.due = due;
            return true;
        }
    entries.push_back({timer, interval, due});
    return true;
}

void YTimerHub::Remove(ControlTimer* timer) noexcept {
    std::lock_guard<std::mutex> hold(lock);
    std::erase_if(entries, [&](const Entry& e) { return e.timer == timer; });
}

bool YTimerHub::Contains(const ControlTimer* timer) const {
    std::lock_guard<std::mutex> hold(lock);
    return std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return e.timer == timer; });
}

int32_t YTimerHub::Run() {
    const int64_t now = Now();
    std::vector<ControlTimer*> due;
    {
        std::lock_guard<std::mutex> hold(lock);
        for (Entry& e : entries)
            if (now >= e.due) {
                due.push_back(e.timer);
                // Counted from now, not from the missed time: due at 1000 with interval 20 and run
                // at 1075, the timer is next due at 1095.
                e.due = now + e.interval;
            }
    }
    int32_t fired = 0;
    for (ControlTimer* timer : due) {
        // A timer stopped or destroyed by an earlier one in this run is skipped.
        if (!Contains(timer)) continue;
        timer->OnTimer();
        ++fired;
    }
    return fired;
}

int32_t YTimerHub::NextDueIn(int32_t fallback) const {
    std::lock_guard<std::mutex> hold(lock);
    if (entries.empty()) return fallback;
    const int64_t now = Now();
    int64_t next = entries.front().due;
    for (const Entry& e : entries) next = std::min(next, e.due);
    // An overdue timer gives 0 instead of a negative wait, and the upper bound keeps the cast
    // within 32 bits.
    return int32_t(std::clamp<int64_t>(next - now, 0, 1 << 30));
}

int32_t YTimerHub::Count() const {
    std::lock_guard<std::mutex> hold(lock);
    return int32_t(entries.size());
}
