#pragma once
#include <cstdint>

#include "runtime/YEvent.h"

// The argument of the timer event.
struct YTimerRecord {
    YPendingEventQueue* postedTo = nullptr;
};

// A periodic timer of the GUI that no window owns: the GUI tick of YWindows,
// the adapters' idle work and the timed behaviour of controls. It fires on
// the GUI thread whenever the process's timer hub runs.
// Threads: construct, start and stop on any thread; OnTimer runs on the GUI
// thread.
class ControlTimer {
public:
    ControlTimer() = default;
    virtual ~ControlTimer();
    ControlTimer(const ControlTimer&) = delete;
    ControlTimer& operator=(const ControlTimer&) = delete;

    // (Re)starts the timer: the next call comes interval milliseconds from
    // now. A timer that cannot be registered (an interval below 1) is
    // reported in the warning box, stays stopped and gives false.
    bool Start(int32_t interval);
    void Stop() noexcept;
    bool IsRunning() const noexcept { return running; }
    // Runs the timer event's handlers at once.
    virtual void OnTimer();

    YEvent<YTimerRecord> timerEvent;

private:
    bool running = false;
};
