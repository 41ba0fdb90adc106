/*
 * Moves text between UTF-16 or 8-bit buffers and the X11 clipboard, which is given and returns
 * UTF-8. Every copy ends in PutClipboardBuffer and every paste starts from GetClipboardBuffer, so
 * the conversions and most of the failure messages sit in those two. XML items travel the same
 * way, turned into text first and parsed again after the paste. No state is kept here between
 * calls: the clipboard is fetched from the installed window system when it is needed.
 */
#include "gui/core/YClipboard.h"

#include <cstring>
#include <string>

#include "core/YException.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YWindowSystem.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "io/xml/YXMLLoadBudget.h"
#include "platform/X11Clipboard.h"

namespace {

// Never returns, which is why the failing cases of the switch in GetClipboardBuffer need no break.
[[noreturn]] void Fail(const char* start, const char* reason) {
    YString message = YString::Static(start);
    message.Append(YString::Static(reason));
    throw YException(YString(), message, 0);
}

X11Clipboard& SystemClipboard(const char* failure) {
    YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
    X11Clipboard* clipboard = system ? system->GetClipboard() : nullptr;
    if (!clipboard) Fail(failure, "There is no X display.");
    return *clipboard;
}

// The text of a buffer in the format, as UTF-8.
std::string Utf8OfBuffer(int32_t format, const std::vector<uint8_t>& buffer) {
    if (format == kClipboardUnicodeText) {
        // An odd last byte is dropped: 7 bytes give 3 units. The text then ends at the first zero
        // unit, or at the end of the buffer when there is none, so a terminator is allowed but not
        // required.
        std::u16string units(buffer.size() / 2, u'\0');
        std::memcpy(units.data(), buffer.data(), units.size() * 2);
        const size_t end = units.find(u'\0');
        if (end != std::u16string::npos) units.resize(end);
        return YString(std::u16string_view(units)).ToUtf8();
    }
    std::string bytes(buffer.begin(), buffer.end());
    const size_t end = bytes.find('\0');
    if (end != std::string::npos) bytes.resize(end);
    return YString::ConstructAnsi(bytes.c_str()).ToUtf8();
}

} // namespace

void PutClipboardBuffer(int32_t format, std::vector<uint8_t> buffer) {
    if (buffer.empty()) return;
    // The limit is doubled because a UTF-16 unit takes two bytes. The terminator counts as well,
    // so the longest UTF-16 text that passes has 16,777,215 units.
    if (int64_t(buffer.size()) > kMaxClipboardBytes * 2)
        Fail("System memory error occurred. ", "The text is too long.");
    X11Clipboard& clipboard = SystemClipboard("Error opening system clipboard. ");
    const std::string text = Utf8OfBuffer(format, buffer);
    buffer.clear();
    if (!clipboard.SetText(text))
        Fail("Error accessing system clipboard. ", "Another program holds the clipboard.");
}

void GetClipboardBuffer(int32_t format, std::vector<uint8_t>& buffer) {
    X11Clipboard& clipboard = SystemClipboard("Error accessing system clipboard. ");
    std::string text;
    switch (clipboard.GetText(text)) {
    case X11Clipboard::Result::Text:
        break;
    case X11Clipboard::Result::TimedOut:
        Fail("Error accessing system clipboard. ", "The program that holds the clipboard did not answer.");
    case X11Clipboard::Result::TooLarge:
        Fail("System memory error occurred. ", "The clipboard's text is too long.");
    default:
        Fail("No data present in clipboard. ", "The clipboard holds no text.");
    }
    YString decoded = YString::FromUtf8(text);
    buffer.clear();
    if (format == kClipboardUnicodeText) {
        // The buffer was emptied just before, so resize fills it with zeros and the unit that the
        // copy leaves untouched is the terminator. "ab" gives 6 bytes, an empty text 2.
        buffer.resize(size_t(decoded.Length() + 1) * 2);
        std::memcpy(buffer.data(), decoded.c_str(), size_t(decoded.Length()) * 2);
    } else {
        // Characters up to 0xFF keep their number as the byte, so U+00E9 becomes 0xE9; anything
        // above, such as U+20AC, becomes '?'.
        for (int32_t i = 0; i < decoded.Length(); ++i)
            buffer.push_back(uint8_t(decoded[i] <= 0xFF ? decoded[i] : '?'));
        buffer.push_back(0);
    }
}

void CopyStringToClipboard(const YString& text) {
    YString units = text;
    // The zeroed extra unit is the terminator. It also makes the buffer of an empty text two bytes
    // long, so PutClipboardBuffer does not return early and the empty text does replace the
    // contents.
    std::vector<uint8_t> buffer(size_t(units.Length() + 1) * 2);
    std::memcpy(buffer.data(), units.c_str(), size_t(units.Length()) * 2);
    PutClipboardBuffer(kClipboardUnicodeText, std::move(buffer));
}

void CopyTextToClipboard(const YXMLItem& item, bool asLine) {
    if (asLine) {
        CopyStringToClipboard(YXMLDocument::SaveToBase64Text(item));
        return;
    }
    YMemoryStream text;
    YXMLDocument::WriteXMLText(item, text, false, false);
    CopyStringToClipboard(YString::FromUtf8(
        std::string_view(reinterpret_cast<const char*>(text.GetData()), size_t(text.GetSize()))));
}

YString GetClipboardText() {
    std::vector<uint8_t> buffer;
    YString text;
    try {
        // The buffer comes back with at least its two terminator bytes, so the length below, units
        // less one, cannot go under zero.
        GetClipboardBuffer(kClipboardUnicodeText, buffer);
        text = YString(
            std::u16string_view(reinterpret_cast<const char16_t*>(buffer.data()), buffer.size() / 2 - 1));
    } catch (const YException&) {
        // Second try in the 8-bit format after any YException of the first. Nothing catches a
        // failure here, so the caller sees this one's message.
        GetClipboardBuffer(kClipboardText, buffer);
        text = YString::ConstructAnsi(reinterpret_cast<const char*>(buffer.data()));
    }
    // Has to come before the removal of control characters, which would otherwise take the
    // carriage returns out and lose the line breaks they stand for.
    text.ReplaceChar(u'\r', u'\n');
    text.RemoveControlCharacters();
    return text;
}

void PasteTextFromClipboard(YXMLItem& item) {
    const YString text = GetClipboardText();
    // Only a clipboard that does hold text, but an empty one, gets here. When there is no text at
    // all GetClipboardText throws and the item stays as it was.
    if (text.IsEmpty()) {
        item.Clear();
        return;
    }
    std::string bytes = text.ToUtf8();
    YMemoryStream stream(bytes.data(), int64_t(bytes.size()));
    // A few bytes of a '$' line must not inflate into gigabytes.
    YXMLLoadLimits limits;
    limits.inflated = kMaxClipboardBytes;
    limits.text = kMaxClipboardBytes;
    YXMLDocument::LoadStrict(item, stream, limits);
}
