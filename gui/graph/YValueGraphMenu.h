#pragma once
#include <cstdint>

class YGraphEditor;
class YMenu;

// The right-button menu of value graphs (steps, harmonic bars): "Default
// value" and, when the editor has a help text, "Help".
// Threads: the GUI thread.
constexpr int32_t kValueGraphMenuDefault = 1;
constexpr int32_t kValueGraphMenuHelp = 2;

void AddValueGraphMenuItems(YMenu& menu, bool withHelp);
// Runs the menu modally at the pointer, owned by the editor; answers the
// chosen command, or 0. Help is shown here; the default is the caller's.
int32_t RunValueGraphMenu(YGraphEditor& editor);
