#pragma once
#include "core/YString.h"

// The system clipboard as the presets' copy and paste see it: one text. The
// GUI's X11 CLIPBOARD selection implements it; YInProcessClipboard keeps the
// text in the process (tests, tools, no display).
// Threads: the UI thread.
class YPresetClipboard {
public:
    virtual void SetText(const YString& text) = 0;
    // The empty text when the clipboard holds no text.
    virtual YString GetText() = 0;

protected:
    ~YPresetClipboard() = default;
};

class YInProcessClipboard final : public YPresetClipboard {
public:
    void SetText(const YString& newText) override { text = newText; }
    YString GetText() override { return text; }

private:
    YString text;
};
