#pragma once
#include "core/YString.h"

// The warning box: how the framework shows an error when no editor window is
// there to show it. Showing one writes the text as one line to standard
// error, or hands it to a replaceable hook, so that it never waits for a user
// inside a host.
// Threads: any; the GUI tick reads the open state on the UI thread.

using YWarningBoxHook = void (*)(const YString& text);

// Shows the text and returns when the box is closed; never throws.
void ShowWarningBox(const YString& text) noexcept;
// A second entry that behaves as ShowWarningBox.
void ShowWarningBoxRef(const YString& text) noexcept;
// The box as one line on standard error (line breaks become spaces): what
// a box without a window to show it in leaves.
void WriteWarningLine(const YString& text) noexcept;
// The text with every run of line breaks made one space: how a warning
// reads as one line, in a box as on standard error.
YString AsOneLine(const YString& text);
// What a reader of a user's file shows when it refused the file, so that
// the reader's defaults apply: one warning line naming the file (unless the
// reason names it already) and the reader's reason. A missing file, or no
// path, says nothing: the defaults are expected then.
void ShowRefusedFileWarning(const YString& path, const YString& reason) noexcept;
// True while a warning box is shown on any thread.
bool WarningBoxOpen() noexcept;
// Replaces the way a box is shown (null: the line on standard error); the
// hook runs while WarningBoxOpen is true. Returns the previous hook. The
// editor installs the GUI's message box (editor/YPluginDialogServices).
YWarningBoxHook SetWarningBoxHook(YWarningBoxHook hook) noexcept;

// The GUI tick for code below the GUI. The hosts' timers run YWindows::OnTimer
// (gui/, through the editor's RunGUI), which runs the same queue under the
// same lock and pauses while a box is open as this does.
// Runs the global pending-event queue once under the GUI lock of the library
// globals, or returns at once while a warning box is open.
// Threads: the UI thread.
void RunGUITick() noexcept;
