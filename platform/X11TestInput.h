#pragma once
#include <cstdint>
#include <string>

#include "platform/X11Display.h"

// Synthetic input through the XTest extension, for the GUI tests: pointer
// moves, buttons (4 and 5 are the wheel) and keys, as if a user made them;
// and the desktop's resources, as a session sets them.
// Threads: the GUI thread that owns the X11Display.
namespace X11TestInput {

// Whether the server offers XTest.
bool Available(X11Display& display) noexcept;
// Moves the pointer to (x, y) of the window.
void MoveTo(X11Display& display, unsigned long window, int32_t x, int32_t y) noexcept;
void Button(X11Display& display, int32_t button, bool down) noexcept;
// A key by its X keysym.
void Key(X11Display& display, unsigned long keySym, bool down) noexcept;
// Asks the window to close as a window manager does (WM_PROTOCOLS with
// WM_DELETE_WINDOW).
void RequestClose(X11Display& display, unsigned long window) noexcept;
// Gives the focus to no window but the one under the pointer, as a window
// manager whose focus follows the pointer does when it crosses out of a
// frame.
void FocusPointerRoot(X11Display& display) noexcept;
// Replaces the server's resource database (the root's RESOURCE_MANAGER, as
// xrdb does); connections opened afterwards read it.
void SetResources(X11Display& display, const char* resources) noexcept;
// Gives the server the resource "Xft.dpi" through a connection of its own,
// before the GUI's connection opens; false without an X server.
bool SetServerDPI(const char* dpi);
// Publishes the desktop's work area as a window manager does (the root's
// _NET_WORKAREA); a width of 0 takes it away.
void SetWorkArea(X11Display& display, int32_t x, int32_t y, int32_t width, int32_t height) noexcept;
// Adds a monitor over part of the screen, as a desktop of several monitors
// shows (RandR 1.5), the primary one when primary is set; a width of 0
// takes it away again.
void SetTestMonitor(X11Display& display, int32_t x, int32_t y, int32_t width, int32_t height,
                    bool primary) noexcept;

// Whether a window manager manages the screen of DISPLAY (a client holds
// the root's substructure redirection), asked through a connection of its
// own; false without an X server.
bool WindowManagerRunning() noexcept;
// What a window manager reads of a window: whether it is override-redirect,
// and the window it is transient for (0: none).
bool IsOverrideRedirect(X11Display& display, unsigned long window) noexcept;
unsigned long TransientFor(X11Display& display, unsigned long window) noexcept;

} // namespace X11TestInput

// The sending side of an XDND drag for the GUI tests, on a connection of its
// own as another program would be: it offers a "text/uri-list" (or, with
// offerUris false, only plain text), moves over a target window, drops, and
// serves the target's request for the list.
// Threads: the test's thread; Pump is called in turns with the GUI's pump.
class X11TestDragSource {
public:
    X11TestDragSource();
    ~X11TestDragSource();
    X11TestDragSource(const X11TestDragSource&) = delete;
    X11TestDragSource& operator=(const X11TestDragSource&) = delete;

    bool IsReady() const noexcept { return window != 0; }
    // Enters target and moves to the root point.
    void Begin(unsigned long target, int32_t rootX, int32_t rootY, const std::string& uriList,
               bool offerUris);
    void Drop();
    // Serves requests and reads the target's answers.
    void Pump();

    bool accepted = false;
    bool finished = false;
    bool succeeded = false;

private:
    void Send(const char* message, long l1, long l2, long l3, long l4);

    void* display = nullptr;
    unsigned long window = 0;
    unsigned long target = 0;
    std::string data;
    bool uris = true;
};

// What a host's toolkit sees of the keys sent to its window, on a
// connection of its own: the key presses that reach the window.
// Threads: the test's thread.
class X11TestKeyListener {
public:
    explicit X11TestKeyListener(unsigned long window);
    ~X11TestKeyListener();
    X11TestKeyListener(const X11TestKeyListener&) = delete;
    X11TestKeyListener& operator=(const X11TestKeyListener&) = delete;

    bool IsReady() const noexcept { return display != nullptr; }
    // Reads what has arrived; the key presses so far.
    int32_t Presses();

private:
    void* display = nullptr;
    int32_t presses = 0;
};

// What an embedding host's toolkit does with the windows embedded in its
// window, on a connection of its own: it redirects their resizes and maps
// and carries them out only when its own loop comes to them (Grant), so a
// client's resize reaches the server late.
// Threads: the test's thread.
class X11TestResizeHolder {
public:
    explicit X11TestResizeHolder(unsigned long window);
    ~X11TestResizeHolder();
    X11TestResizeHolder(const X11TestResizeHolder&) = delete;
    X11TestResizeHolder& operator=(const X11TestResizeHolder&) = delete;

    bool IsReady() const noexcept { return display != nullptr; }
    // Carries out what was asked so far; the number of resizes among it.
    int32_t Grant();

private:
    void* display = nullptr;
};

// A mouse of another program's, on a connection of its own: relative
// moves (XTest) made on a thread of the test's while the GUI thread is
// busy, as a fast mouse moves while an editor paints.
// Threads: one thread at a time, any thread.
class X11TestMouse {
public:
    X11TestMouse();
    ~X11TestMouse();
    X11TestMouse(const X11TestMouse&) = delete;
    X11TestMouse& operator=(const X11TestMouse&) = delete;

    bool IsReady() const noexcept { return display != nullptr; }
    // Moves the pointer by (dx, dy) and waits until the server has it.
    void MoveBy(int32_t dx, int32_t dy) noexcept;

private:
    void* display = nullptr;
};
