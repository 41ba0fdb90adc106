#pragma once

class YControl;

// Announces that the user changed something in the control: runs its change
// event (YControl::kChangeEvent) at once, on the calling thread, with the
// control as sender. Nothing a handler throws reaches the caller: the event
// run reports its handlers' exceptions itself, and anything else but a
// YException is reported as "SYSTEM EXCEPTION! ExecuteOnChange".
// Threads: the GUI thread.
void ExecuteOnChange(YControl& control) noexcept;
