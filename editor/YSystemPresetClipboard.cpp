/*
 * Connects presets to the system clipboard; a YException while reading becomes empty text, so
 * callers cannot tell failure from an empty clipboard.
 */
#include "editor/YSystemPresetClipboard.h"

#include "core/YException.h"
#include "gui/core/YClipboard.h"

void YSystemPresetClipboard::SetText(const YString& text) {
    GuardBorder("YSystemPresetClipboard::SetText", [&] { CopyStringToClipboard(text); });
}

YString YSystemPresetClipboard::GetText() {
    try {
        return GetClipboardText();
    } catch (const YException&) {
        return YString();
    }
}
