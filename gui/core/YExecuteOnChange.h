#pragma once

class YControl;

// Runs the control's change event at once: the value controls, check boxes
// and markers report a user's change so, inside the input handling. A
// YException of a handler is dropped; any other is reported as "SYSTEM
// EXCEPTION! ExecuteOnChange".
// Threads: the GUI thread.
void ExecuteOnChange(YControl& control) noexcept;
