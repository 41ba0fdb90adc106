/*
 * Registers a timer with the process's timer hub and passes each tick on to the event's handlers.
 */
#include "gui/core/ControlTimer.h"

#include "gui/core/YTimerHub.h"
#include "io/module/YWarningBox.h"

ControlTimer::~ControlTimer() {
    Stop();
}

bool ControlTimer::Start(int32_t interval) {
    // A restart first removes the old registration, so a failed Start also leaves the timer
    // stopped.
    Stop();
    if (!YTimerHub::Get().Add(this, interval)) {
        ShowWarningBox(YString::Static(
            "Could not start a GUI timer: its interval is not a positive number of milliseconds."));
        return false;
    }
    running = true;
    return true;
}

void ControlTimer::Stop() noexcept {
    if (!running) return;
    running = false;
    YTimerHub::Get().Remove(this);
}

void ControlTimer::OnTimer() {
    YTimerRecord record;
    timerEvent.ExecuteImmediately(record);
}
