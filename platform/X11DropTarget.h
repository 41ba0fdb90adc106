#pragma once
#include <string>
#include <vector>

#include "platform/X11Display.h"

// The receiving side of XDND (version 5) for the GUI's top-level windows
// that take file drops: a window marked aware answers a drag that offers
// "text/uri-list", fetches the list on the drop, tells the source that the
// drop is finished and hands the local paths on as a FilesDropped event.
// Replaces the shell's dropped-file messages of Win32.
// Threads: the GUI thread that owns the X11Display.
class X11DropTarget {
public:
    static constexpr int32_t kVersion = 5;
    // The most paths and bytes one drop may bring.
    static constexpr size_t kMaxFiles = 4096;
    static constexpr long kMaxBytes = 1 << 20;

    explicit X11DropTarget(X11Display& display) noexcept : display(display) {}

    // Marks a top-level window as taking drops (XdndAware) or not.
    static void SetAware(X11Display& display, unsigned long window, bool aware) noexcept;
    // The local paths of a "text/uri-list": "file" URIs of this host (no
    // host name or "localhost") with absolute paths, percent-decoded; other
    // lines, comments and malformed URIs are left out.
    static std::vector<std::string> ParseUriList(const std::string& text);

    // Takes the XDND messages and the selection answer of a drop; a drop
    // that brought files fills event. False for events it does not handle.
    bool Handle(void* xEvent, X11Event& event);

private:
    // A client message of the protocol from window to the source.
    void SendToSource(const char* message, unsigned long window, long l1, long l2, long l4) noexcept;
    void SendStatus(unsigned long target, bool accept) noexcept;
    void SendFinished(unsigned long target, bool accepted) noexcept;
    void Reset() noexcept;

    X11Display& display;
    unsigned long source = 0;
    unsigned long target = 0;
    bool offersUris = false;
    bool waitingForData = false;
};
