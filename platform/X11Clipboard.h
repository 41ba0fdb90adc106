#pragma once
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/X11Display.h"

// The CLIPBOARD selection with UTF-8 text, owned by a hidden helper window
// on a connection of its own (XCB, so that no Xlib error or I/O handler of
// the process is involved) that a thread of its own serves: other programs
// get TARGETS, UTF8_STRING, "text/plain;charset=utf-8" and STRING (Latin-1)
// within milliseconds whatever the host's GUI thread is doing, large texts
// incrementally (INCR). Reading the selection of another owner goes through
// the same thread, at most a timeout. At the end (HandOver, or the
// destructor) the text goes to a clipboard manager when one runs
// (CLIPBOARD_MANAGER with SAVE_TARGETS), and the ownership ends with the
// helper window. Texts are capped at kMaxBytes both ways. Replaces the
// Win32 clipboard.
// Threads: every public call on one thread at a time (the GUI thread);
// requests are served on the clipboard's own thread.
class X11Clipboard {
public:
    static constexpr size_t kMaxBytes = size_t(16) << 20;
    // How long the end waits for a clipboard manager to take the text.
    static constexpr int32_t kHandOverMs = 2000;

    // Connects to the display's server with a connection of its own.
    explicit X11Clipboard(X11Display& display);
    ~X11Clipboard();
    X11Clipboard(const X11Clipboard&) = delete;
    X11Clipboard& operator=(const X11Clipboard&) = delete;

    // False when the connection or the helper window could not be made.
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
    // The largest chunk put in one property; larger texts go in INCR steps.
    size_t ChunkSize() const noexcept;
    void SetChunkSize(size_t bytes) noexcept;

    enum class HandOverResult { NotOwned, Manager, NoManager, ManagerRefused };
    // Ends the clipboard's service: while it owns the selection, a running
    // clipboard manager is asked to keep the text (waiting at most
    // timeoutMs while the thread serves its requests); then the thread
    // stops and the helper window goes, and with it the ownership. Later
    // calls find the clipboard not ready.
    HandOverResult HandOver(int32_t timeoutMs = kHandOverMs);

private:
    struct Connection;
    struct Transfer;
    struct Atoms;

    void Run();
    void Wake() noexcept;
    void HandleEvent(const void* event);
    void ServeRequest(const void* request);
    void ContinueTransfers(const void* propertyEvent);
    void StartRead();
    void ContinueRead(const void* event);
    void FinishRead(Result result);
    void CheckDeadlines();
    bool OwnerIsHelper(unsigned long selection);

    std::unique_ptr<Connection> connection;
    std::unique_ptr<Atoms> atoms;
    unsigned long helper = 0;
    int wakeFd = -1;
    std::thread thread;

    // Shared by the calls and the thread.
    mutable std::mutex lock;
    std::condition_variable changed;
    std::shared_ptr<const std::string> text;
    bool owned = false;
    bool stopping = false;
    size_t chunkSize = size_t(256) << 10;
    // One read of another owner's text at a time.
    struct Read {
        bool requested = false, started = false, done = false, incremental = false;
        int32_t target = 0;
        int64_t deadline = 0;
        Result result = Result::NoText;
        std::string data;
    } read;
    // One hand-over to a clipboard manager.
    struct Save {
        bool requested = false, started = false, done = false, saved = false;
        int64_t deadline = 0;
    } save;

    // The thread's own.
    std::unique_ptr<Transfer[]> transfers;
};
