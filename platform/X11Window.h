#pragma once
#include <cstdint>

#include "platform/X11Display.h"

// The native windows of the GUI on X11: creation (unmapped, without
// decorations, of a window type), destruction, embedding into another
// program's window with XEmbed, geometry, mapping, title, size limits,
// focus, pointer grab, cursors and pointer queries. Replaces the Win32
// window calls of the window system. Calls on a window that is not ours (a
// host's parent) run under an X11ErrorTrap, so a host window that vanished
// gives false, never an exit.
// Threads: the GUI thread that owns the X11Display.
namespace X11Window {

enum class Type : int32_t { Normal, Utility, PopupMenu };

struct Geometry {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// The visual, depth and colormap a window is created with when it is not
// the parent's (the OpenGL drawer's windows); the caller keeps the colormap.
struct Visual {
    void* visual = nullptr;
    int32_t depth = 0;
    unsigned long colormap = 0;
};

// A new unmapped top-level window of the size at the position, with the
// event mask of the GUI, WM_DELETE_WINDOW, Motif hints without decorations,
// the window type, transient for owner when given (0: none), the title
// (UTF-8), the process id and machine (_NET_WM_PID, WM_CLIENT_MACHINE) and
// the visual (null: the parent's). 0 when the server refuses it.
unsigned long Create(X11Display& display, int32_t x, int32_t y, int32_t width, int32_t height, Type type,
                     unsigned long owner, const char* title, const Visual* visual = nullptr);
void Destroy(X11Display& display, unsigned long window) noexcept;
// What a window is to a window manager, set before it is mapped: a popup
// menu is left alone by the manager (override-redirect: no frame, no title,
// placed where asked), any other type is managed; transientFor names the
// window it belongs to (0: none).
void SetRole(X11Display& display, unsigned long window, Type type, unsigned long transientFor) noexcept;

// Makes the window a child of parent at (0, 0), or (parent 0) a top-level
// window again, and publishes _XEMBED_INFO. False when the parent is gone.
bool Reparent(X11Display& display, unsigned long window, unsigned long parent) noexcept;
void Map(X11Display& display, unsigned long window) noexcept;
void Unmap(X11Display& display, unsigned long window) noexcept;
bool IsMapped(X11Display& display, unsigned long window) noexcept;
// Mapped with every ancestor mapped: a window that a host hid along with
// its own can be mapped and still not be seen.
bool IsMappedWithAncestors(X11Display& display, unsigned long window) noexcept;
void SetTitle(X11Display& display, unsigned long window, const char* title) noexcept;
void Move(X11Display& display, unsigned long window, int32_t x, int32_t y) noexcept;
void Resize(X11Display& display, unsigned long window, int32_t width, int32_t height) noexcept;
// Resizes a window that is not ours (a host's parent); false when it is gone.
bool ResizeForeign(X11Display& display, unsigned long window, int32_t width, int32_t height) noexcept;
// Size and position in root coordinates; false when the window is gone.
bool GetGeometry(X11Display& display, unsigned long window, Geometry& geometry) noexcept;
// The minimal and maximal size as WM normal hints (a maximum of 0 or less:
// no limit).
void SetSizeLimits(X11Display& display, unsigned long window, int32_t minWidth, int32_t minHeight,
                   int32_t maxWidth, int32_t maxHeight) noexcept;
void Raise(X11Display& display, unsigned long window) noexcept;
// Gives the window a background colour (0xRRGGBB) that the server paints
// where nothing covers it, and clears the window to it.
void SetBackgroundColour(X11Display& display, unsigned long window, uint32_t rgb) noexcept;
// The window that has the keyboard focus (0: none or the root).
unsigned long FocusedWindow(X11Display& display) noexcept;
// Gives the window the keyboard focus; false when it is not viewable.
bool Focus(X11Display& display, unsigned long window) noexcept;

// The top-level window that holds the window (the child of the root on its
// way up), or 0 when it is gone.
unsigned long TopLevelOf(X11Display& display, unsigned long window) noexcept;
// The program's own window that holds the window: the nearest one on its
// way up that a window manager manages (WM_STATE), else the child of the
// root, so that a window manager's frame is never the answer. 0 when it is
// gone.
unsigned long ClientTopLevelOf(X11Display& display, unsigned long window) noexcept;
// The tallest viewable top-level window of this process (_NET_WM_PID; the
// program's own window inside a window manager's frame), leaving out
// override-redirect windows and windows with a record of the display (the
// GUI's own); the first of equal heights. 0 when there is none.
unsigned long TallestProcessWindow(X11Display& display) noexcept;
// Sends a key press or release with the server's key code and state to a
// window (the host's top-level window that takes keys the GUI left).
void SendKey(X11Display& display, unsigned long target, uint32_t keyCode, uint32_t state,
             bool press) noexcept;

// Grabs the pointer for the window (true) or releases a grab (false).
bool GrabPointer(X11Display& display, unsigned long window, bool grab) noexcept;
// The pointer in root and in window coordinates and the modifier byte of
// X11Event; false when the window is gone.
bool QueryPointer(X11Display& display, unsigned long window, int32_t& rootX, int32_t& rootY, int32_t& x,
                  int32_t& y, uint8_t& modifiers) noexcept;
// The cursors of the framework's kinds 0 to 15 from the X cursor font (kind
// 13 hides the pointer); other kinds show the arrow.
void SetStandardCursor(X11Display& display, unsigned long window, int32_t kind) noexcept;
// A cursor from 32-bit pixels (blue, green, red, alpha); pixels whose alpha is
// below threshold are transparent. 0 when the server refuses it. Freed with
// FreeCursor.
unsigned long CreateImageCursor(X11Display& display, const uint32_t* pixels, int32_t width, int32_t height,
                                int32_t hotX, int32_t hotY, uint8_t threshold) noexcept;
void SetCursor(X11Display& display, unsigned long window, unsigned long cursor) noexcept;
void FreeCursor(X11Display& display, unsigned long cursor) noexcept;

// Inverts the outline of the rectangle (root coordinates) and of the three
// rectangles inside it, over every window: drawing the same frame again
// removes it.
void InvertFrame(X11Display& display, int32_t x, int32_t y, int32_t width, int32_t height) noexcept;

// Reads a window's pixels (for tests and screenshots) into 32-bit words in
// memory order blue, green, red, 255; false when the window is gone.
bool ReadPixels(X11Display& display, unsigned long window, int32_t x, int32_t y, int32_t width,
                int32_t height, uint32_t* pixels) noexcept;

} // namespace X11Window
