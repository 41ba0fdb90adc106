#pragma once
#include <cstdint>

// Shows a window's back buffer, 32-bit pixels in memory order blue, green,
// red, alpha with rows of the buffer's width, in an X11 window: an XImage
// over the pixels put with XPutImage, or, when the server has MIT-SHM and
// the display is local, a shared-memory image that the update rectangle is
// copied into and put with XShmPutImage. Replaces the GDI device context's
// BitBlt of the software path.
// Threads: the GUI thread that owns the display connection.
class X11BackBuffer {
public:
    // display is the Xlib Display* and window the X11 window id; neither is
    // owned. The window's visual must be 24 or 32 bits deep TrueColor.
    X11BackBuffer(void* display, unsigned long window);
    ~X11BackBuffer();
    X11BackBuffer(const X11BackBuffer&) = delete;
    X11BackBuffer& operator=(const X11BackBuffer&) = delete;

    // Puts the rectangle (x, y, w, h) of a buffer of width x height pixels at
    // the same place in the window; the rectangle is cut to the buffer.
    // Returns false when nothing could be shown (no connection, an empty
    // rectangle, a visual of another depth).
    bool Present(const uint32_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y, int32_t w,
                 int32_t h);
    // Whether the last Present used shared memory.
    bool UsesSharedMemory() const noexcept { return sharedInUse; }

private:
    struct Shared;

    bool PresentShared(const uint32_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y, int32_t w,
                       int32_t h);
    void ReleaseShared() noexcept;

    void* display;
    unsigned long window;
    void* gc = nullptr;
    int32_t depth = 0;
    void* visual = nullptr;
    bool shmAvailable = false;
    bool sharedInUse = false;
    Shared* shared = nullptr;
};
