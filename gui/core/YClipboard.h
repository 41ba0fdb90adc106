#pragma once
#include <cstdint>
#include <vector>

#include "core/YString.h"

class YXMLItem;

// The system clipboard (the X11 CLIPBOARD selection) with text: the two
// buffer operations by format and the text operations the edit fields,
// presets and settings menus use. Text goes on the clipboard as UTF-8 and
// comes back with carriage returns made line feeds and other control
// characters but tab removed. Texts are capped at kMaxClipboardBytes, and
// what a pasted text inflates to at kMaxClipboardBytes as well.
// Failures throw YException (code 0) "Error opening system clipboard. ",
// "Error accessing system clipboard. " or "No data present in clipboard. "
// followed by the reason.
// Threads: the GUI thread.

// The formats: UTF-16 text with a terminating zero, and 8-bit text.
constexpr int32_t kClipboardUnicodeText = 13;
constexpr int32_t kClipboardText = 1;
constexpr int64_t kMaxClipboardBytes = int64_t(16) << 20;

// Puts the buffer's bytes on the clipboard under the format, replacing all
// contents; an empty buffer changes nothing. The buffer is consumed.
void PutClipboardBuffer(int32_t format, std::vector<uint8_t> buffer);
// The clipboard's data in the format.
void GetClipboardBuffer(int32_t format, std::vector<uint8_t>& buffer);
void CopyStringToClipboard(const YString& text);
// The item as XML text, or with asLine as one line of '$' and base64 of its
// compressed YBX form.
void CopyTextToClipboard(const YXMLItem& item, bool asLine);
YString GetClipboardText();
// Fills the item from the clipboard's text (XML text, YBX or a '$' line); an
// empty text clears the item; any other text throws.
void PasteTextFromClipboard(YXMLItem& item);
