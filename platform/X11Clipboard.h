#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/X11Display.h"

// The CLIPBOARD selection with UTF-8 text, owned by a hidden helper window:
// it serves other programs' requests for TARGETS, UTF8_STRING,
// "text/plain;charset=utf-8" and STRING (Latin-1), sends large texts
// incrementally (INCR), and reads the selection of another owner the same
// way, waiting at most a timeout while it goes on serving requests. Texts
// are capped at kMaxBytes both ways. Replaces the Win32 clipboard.
// Threads: the GUI thread that owns the X11Display; requests are served
// whenever that thread handles X events.
class X11Clipboard {
public:
    static constexpr size_t kMaxBytes = size_t(16) << 20;

    // Registers with the connection's selection handling; the connection
    // must outlive the clipboard.
    explicit X11Clipboard(X11Display& display);
    ~X11Clipboard();
    X11Clipboard(const X11Clipboard&) = delete;
    X11Clipboard& operator=(const X11Clipboard&) = delete;

    // False when the helper window could not be made.
    bool IsReady() const noexcept { return helper != 0; }
    // Takes the selection with the text; false when the server gave it to
    // someone else or the text is longer than kMaxBytes.
    bool SetText(const std::string& utf8);
    // Whether this clipboard owns the selection now.
    bool Owns() noexcept;
    enum class Result { Text, NoOwner, NoText, TimedOut, TooLarge };
    // The selection's text as UTF-8 (its own text at once when this
    // clipboard owns it).
    Result GetText(std::string& utf8, int32_t timeoutMs = 1000);
    // The largest piece put in one property; larger texts go in INCR steps.
    size_t ChunkSize() const noexcept { return chunkSize; }
    void SetChunkSize(size_t bytes) noexcept { chunkSize = bytes > 0 ? bytes : 1; }
    // Whether an incremental send waits on the window's property changes.
    bool IsTransferRequestor(unsigned long window) const noexcept;

private:
    struct Transfer;
    static bool OnSelectionEvent(void* context, void* xEvent);

    bool Handle(void* xEvent);
    void ServeRequest(void* request);
    void ContinueTransfers(void* propertyEvent);
    Result ReadProperty(std::string& out, int64_t deadline);

    X11Display& display;
    unsigned long helper = 0;
    std::string text;
    bool owned = false;
    size_t chunkSize = size_t(256) << 10;
    std::unique_ptr<Transfer[]> transfers;
    // Set while GetText waits for its answer.
    bool waiting = false;
    bool answered = false;
    unsigned long answerProperty = 0;
};
