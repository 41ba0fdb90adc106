#pragma once

class YControl;

// The plug-in core's dialogs (a parameter's menu, its help box, the
// parameter replacement log) and the framework's warning box, shown by the
// GUI's menus and boxes over the newest shown window.
// Threads: the GUI thread; a dialog or warning asked for on another thread,
// or with no window shown, stays one line on standard error.

// The window a dialog without an owner of its own opens over: the newest
// shown window, or null.
YControl* FindDialogParent() noexcept;

// Installs the dialogs and the warning box where nothing else is installed
// (a host or test that brings its own keeps them). Idempotent; the thread
// that installs is the GUI thread.
void InstallPluginDialogs();
