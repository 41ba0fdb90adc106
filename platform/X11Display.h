#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The process's one connection to the X server, for the window system of the
// GUI: opened on first use, it keeps the per-window records (an XContext
// from window id to the caller's pointer), a wake-up eventfd that other
// threads write to, the monitors and work area, the screen's DPI, and turns
// the X events of our windows into X11Event records, so that nothing above
// this layer sees an Xlib type. Replaces the Win32 message queue.
// When the server goes away, the connection is marked lost instead of
// ending the process (a plug-in must never end its host): from then on no
// call of this layer reaches Xlib's wait for events or the server, the
// descriptor watched by run loops never becomes readable again, and the
// connection is given back without XCloseDisplay.
// Threads: every call but Wake runs on the GUI thread that opened the
// connection; Wake may be called from any thread.

// One input, paint or window event of one of our windows.
struct X11Event {
    enum Kind : int32_t {
        Nothing,
        Exposed,    // x, y, width, height: the exposed rectangle
        Configured, // x, y: position in the parent (synthetic: on the root); width, height
        FocusGained,
        FocusLost,
        CloseRequest, // the window manager asks to close (WM_DELETE_WINDOW)
        KeyDown,      // keyCode, text (UTF-8, may be empty), modifiers
        KeyUp,        // keyCode, modifiers
        ButtonDown,   // button 1 left, 2 middle, 3 right, 4 and 5 the wheel
        ButtonUp,
        Motion,
        PointerLeft,
        Mapped,
        Unmapped,
        FilesDropped, // files: the paths dropped on the window (XDND)
    };
    Kind kind = Nothing;
    unsigned long window = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t button = 0;
    // The framework's modifier byte: 0x01 left, 0x02 middle, 0x04 right
    // button, 0x10 Ctrl, 0x20 Alt, 0x40 Shift; after a press or release.
    uint8_t modifiers = 0;
    // The framework's key code (the Win32 virtual-key numbering), 0 when the
    // key has none.
    int32_t keyCode = 0;
    char text[16] = {};
    // The server's own key code and modifier state of a key event, to pass
    // the key on unchanged.
    uint32_t serverKeyCode = 0;
    uint32_t serverState = 0;
    // Server time in milliseconds.
    uint32_t time = 0;
    // Sent by another client (a window manager's configure, whose x and y
    // are on the root; a key a window manager or an embedder handed on)
    // rather than by the server.
    bool synthetic = false;
    // UTF-8 absolute paths.
    std::vector<std::string> files;
};

// An inclusive rectangle in root-window coordinates.
struct X11Rect {
    int32_t left = 0, top = 0, right = -1, bottom = -1;
};

class X11DropTarget;

class X11Display {
public:
    // The connection with one more reference, opening it on first use; null
    // when DISPLAY is not set or the server cannot be reached (tried again on
    // the next call).
    static X11Display* Open();
    // The open connection or null; opens nothing.
    static X11Display* Current() noexcept;
    // Gives back a reference of Open; the last closes the connection, when
    // every window of its users must be gone.
    static void Close() noexcept;

    // The Xlib Display*.
    void* Handle() const noexcept { return display; }
    // The server went away (the connection broke): events, waits and
    // flushes do nothing from then on.
    bool IsLost() const noexcept { return lost; }
    int ConnectionFd() const noexcept;
    int WakeFd() const noexcept { return wakeFd; }
    unsigned long Root() const noexcept;

    // Any thread: makes WaitForEvents return (the eventfd becomes readable).
    void Wake() noexcept;
    // Reads the wake-ups away; true when there was one.
    bool TakeWake() noexcept;

    // Whether an X event is queued or can be read without waiting.
    bool Pending() noexcept;
    // The next event for one of our windows; false when the queue is empty.
    // Events of windows without a record and those this layer handles
    // itself (keyboard mapping) are consumed and skipped.
    bool NextEvent(X11Event& event);
    // Waits at most timeoutMs (negative: without end) for an X event or a
    // wake-up. False on time-out.
    bool WaitForEvents(int32_t timeoutMs) noexcept;
    void Flush() noexcept;
    // Flushes and waits until the server has handled every request.
    void Sync() noexcept;

    // The caller's pointer for a window (null when none), and its setting
    // (null removes it).
    void SetRecord(unsigned long window, void* record) noexcept;
    void* FindRecord(unsigned long window) const noexcept;

    // Screen DPI from the "Xft.dpi" resource, 96 when the resource is absent.
    double GetDPI() const noexcept;
    // The monitors (XRandR), the whole screen when RandR has none; the first
    // is the primary one.
    std::vector<X11Rect> GetMonitors() const;
    // The work area of the monitor nearest the point: the monitor cut to
    // _NET_WORKAREA when the window manager publishes one.
    X11Rect GetWorkArea(int32_t x, int32_t y) const;
    X11Rect GetPrimaryWorkArea() const;

    // The atoms this layer uses, by name (interned once).
    unsigned long AtomOf(const char* name) const noexcept;

    // Moves the pointer by (dx, dy) from wherever the server has it. The
    // pointer events the server made before the move and that are still to
    // be read come moved by the same, as if they had happened after it: a
    // control that puts the pointer back where it measures from sees every
    // move of the user, and none of the warp. False when the server or a
    // grab refused it (the pointer stood still, and the server reported no
    // motion of the warp to a window of ours); nothing is moved then.
    bool WarpPointerBy(int32_t dx, int32_t dy) noexcept;

    // The input context of a window for Xutf8LookupString (made with the
    // window's record, dropped with it).
    void CreateInputContext(unsigned long window) noexcept;
    void DestroyInputContext(unsigned long window) noexcept;

private:
    X11Display() = default;
    ~X11Display();
    bool Connect();
    bool Translate(void* xEvent, X11Event& event);
    // The connection's I/O error exit handler: it returns instead of exiting.
    void MarkLost() noexcept;

    // A warp and the serial of its request: events of a lower serial were
    // made before it.
    struct PendingWarp {
        unsigned long serial;
        int32_t dx, dy;
    };
    // The offset of the warps still ahead of an event of that serial; the
    // warps it has passed are forgotten.
    void ShiftForWarps(unsigned long serial, int32_t& x, int32_t& y) noexcept;
    // Whether a pointer motion that the server made right after the request
    // of that serial (and before the next one) has been read.
    bool MotionQueuedAt(unsigned long serial) noexcept;

    void* display = nullptr;
    bool lost = false;
    std::vector<PendingWarp> warps;
    int32_t references = 0;
    int wakeFd = -1;
    int context = 0;
    int inputContextKey = 0;
    void* inputMethod = nullptr;
    X11DropTarget* dropTarget = nullptr;
};

// Catches the X errors of a stretch of calls on windows that may vanish (the
// host's): while it lives, errors on our connection are recorded instead of
// ending the process; errors of other connections go to the handler that was
// installed before. Its destructor syncs, so errors of the calls inside are
// seen.
class X11ErrorTrap {
public:
    X11ErrorTrap() noexcept;
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;
    // Syncs and tells whether an error arrived so far.
    bool Failed() noexcept;

private:
    void* previous;
    bool outer;
};

// Keeps the loss of the X server from ending the process while our calls
// run. Xlib hands an I/O error first to the process-wide handler, which is
// the host's and whose default exits, and only then to the connection's own
// exit handler: while a scope lives, a process-wide handler of ours answers
// for our connection and passes every other connection's error to the
// handler installed before, which it puts back when the outermost scope
// ends. Open one around every entry from a host that may reach Xlib.
// Threads: the GUI thread.
class X11ServerLossScope {
public:
    X11ServerLossScope() noexcept;
    ~X11ServerLossScope();
    X11ServerLossScope(const X11ServerLossScope&) = delete;
    X11ServerLossScope& operator=(const X11ServerLossScope&) = delete;
};

// The framework key code of an X keysym (Win32 virtual-key numbering), 0 when
// it has none.
int32_t X11KeyCodeFromKeySym(unsigned long keySym) noexcept;
