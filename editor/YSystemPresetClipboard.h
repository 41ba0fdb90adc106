#pragma once
#include "presets/YPresetClipboard.h"

// The presets' clipboard on the system clipboard (the X11 CLIPBOARD
// selection). A copy that cannot reach the clipboard is dropped, a paste
// that finds no text gives the empty text; neither throws.
// Threads: the GUI thread.
class YSystemPresetClipboard final : public YPresetClipboard {
public:
    void SetText(const YString& text) override;
    YString GetText() override;
};
