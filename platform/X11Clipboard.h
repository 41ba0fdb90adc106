#pragma once
#include <cstdint>
#include <memory>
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
// (CLIPBOARD_MANAGER with SAVE_TARGETS): the thread goes on serving the
// manager on its own and ends, and with its helper window the ownership,
// once the manager has answered or has read the text, at most kHandOverMs
// later. Texts are capped at kMaxBytes both ways. Replaces the Win32
// clipboard.
// Threads: every public call on one thread at a time (the GUI thread);
// requests are served on the clipboard's own thread.
class X11Clipboard {
public:
    static constexpr size_t kMaxBytes = size_t(16) << 20;
    // How long a hand-over serves a clipboard manager that neither answers
    // nor reads the text.
    static constexpr int32_t kHandOverMs = 2000;

    // Connects to the display's server with a connection of its own.
    explicit X11Clipboard(X11Display& display);
    ~X11Clipboard();
    X11Clipboard(const X11Clipboard&) = delete;
    X11Clipboard& operator=(const X11Clipboard&) = delete;

    // False when the connection or the helper window could not be made, and
    // after HandOver.
    bool IsReady() const noexcept { return service != nullptr; }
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

    enum class HandOverResult { NotOwned, NoManager, Started };
    // Ends the clipboard's service for the caller without waiting for any
    // other program: while it owns the selection and a clipboard manager
    // runs, the thread is left to hand the text over (Started); otherwise
    // the thread stops and the helper window goes, and with it the
    // ownership. Later calls find the clipboard not ready. Once the
    // library's static objects are gone (a host that releases its last
    // instance from an exit handler) the hand-over runs here instead, at
    // most kHandOverMs, so that the text outlives the process.
    HandOverResult HandOver() noexcept;
    // Waits until every started hand-over has ended, at most timeoutMs;
    // whether they have. The library's code waits for them without a limit
    // when it is unloaded or the process exits, which each one's own
    // deadline bounds.
    static bool FinishHandOvers(int32_t timeoutMs) noexcept;

private:
    struct Service;
    struct HandOvers;
    static HandOvers handOvers;

    std::shared_ptr<Service> service;
    std::thread thread;
};
