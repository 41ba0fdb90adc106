/*
 * Puts a rectangle of 32-bit pixels into an X11 window, either through memory shared with the X
 * server or by sending the pixels over the connection. Present checks and cuts the rectangle, then
 * tries PresentShared and, when that fails, goes on to XPutImage in the same call. The constructor
 * finds out whether shared memory may be tried; a failed set-up clears shmAvailable for the rest
 * of the object's life. The segment is kept between calls and remade when the buffer's size
 * changes.
 */
#include "platform/X11BackBuffer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <algorithm>
#include <cstring>
#include <sys/ipc.h>
#include <sys/shm.h>

// The shared-memory image, remade when the buffer's size changes.
struct X11BackBuffer::Shared {
    // shmaddr is null while nothing is attached; ReleaseShared relies on that.
    XShmSegmentInfo segment{};
    XImage* image = nullptr;
    int32_t width = 0, height = 0;
};

namespace {

// Errors of the shared-memory attach are reported asynchronously; the
// handler records them while the attach is checked with XSync.
bool attachFailed = false;
// Xlib's default handler would end the process; this one notes the error and lets it go on.
int RecordAttachError(Display*, XErrorEvent*) {
    attachFailed = true;
    return 0;
}

} // namespace

X11BackBuffer::X11BackBuffer(void* xDisplay, unsigned long xWindow) : display(xDisplay), window(xWindow) {
    Display* d = static_cast<Display*>(display);
    // On an early return gc stays null, which makes Present return false.
    if (!d) return;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(d, window, &attributes)) return;
    depth = attributes.depth;
    visual = attributes.visual;
    gc = XCreateGC(d, window, 0, nullptr);
    int major = 0, minor = 0;
    Bool pixmaps = False;
    int opcode = 0, event = 0, error = 0;
    // Asked first, so that Xlib prints nothing on servers without it.
    shmAvailable = XQueryExtension(d, "MIT-SHM", &opcode, &event, &error) &&
                   XShmQueryVersion(d, &major, &minor, &pixmaps) == True;
}

X11BackBuffer::~X11BackBuffer() {
    ReleaseShared();
    if (gc) XFreeGC(static_cast<Display*>(display), static_cast<GC>(gc));
}

void X11BackBuffer::ReleaseShared() noexcept {
    if (!shared) return;
    Display* d = static_cast<Display*>(display);
    if (shared->image) {
        XShmDetach(d, &shared->segment);
        // Waits until the server has worked through the queued puts and the detach before the
        // memory is given up.
        XSync(d, False);
        // The pixels belong to the segment, which shmdt gives back below, and are not the image's
        // to free.
        shared->image->data = nullptr;
        XDestroyImage(shared->image);
    }
    if (shared->segment.shmaddr) shmdt(shared->segment.shmaddr);
    delete shared;
    shared = nullptr;
}

bool X11BackBuffer::PresentShared(const uint32_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y,
                                  int32_t w, int32_t h) {
    Display* d = static_cast<Display*>(display);
    if (!shared || shared->width != width || shared->height != height) {
        ReleaseShared();
        shared = new Shared;
        shared->width = width;
        shared->height = height;
        shared->image = XShmCreateImage(d, static_cast<Visual*>(visual), unsigned(depth), ZPixmap, nullptr,
                                        &shared->segment, unsigned(width), unsigned(height));
        if (!shared->image || shared->image->bits_per_pixel != 32) {
            ReleaseShared();
            shmAvailable = false;
            return false;
        }
        // The server may pad rows, so the size comes from bytes_per_line and not from width times
        // 4.
        const size_t bytes = size_t(shared->image->bytes_per_line) * size_t(height);
        shared->segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (shared->segment.shmid < 0) {
            ReleaseShared();
            shmAvailable = false;
            return false;
        }
        shared->segment.shmaddr = static_cast<char*>(shmat(shared->segment.shmid, nullptr, 0));
        // Marked for removal at once: it goes when both sides have detached.
        shmctl(shared->segment.shmid, IPC_RMID, nullptr);
        // shmat reports failure as -1, not null; the reset to null keeps ReleaseShared from
        // passing it to shmdt.
        if (shared->segment.shmaddr == reinterpret_cast<char*>(-1)) {
            shared->segment.shmaddr = nullptr;
            ReleaseShared();
            shmAvailable = false;
            return false;
        }
        shared->image->data = shared->segment.shmaddr;
        shared->segment.readOnly = False;
        // The flag is shared by all buffers and may still hold an earlier refusal.
        attachFailed = false;
        XErrorHandler previous = XSetErrorHandler(RecordAttachError);
        XShmAttach(d, &shared->segment);
        XSync(d, False);
        XSetErrorHandler(previous);
        if (attachFailed) {
            // A remote server cannot reach our memory.
            shared->image->data = nullptr;
            XDestroyImage(shared->image);
            // With image null, ReleaseShared skips the server's detach, there being no attach to
            // undo, and still runs shmdt.
            shared->image = nullptr;
            ReleaseShared();
            shmAvailable = false;
            return false;
        }
    }
    const int32_t pitch = shared->image->bytes_per_line;
    // Relies on Present having cut the rectangle to the buffer. With x 10, y 2, width 100 and a
    // pitch of 400, the first row goes from pixel 210 of the source to byte 840 of the segment.
    for (int32_t row = y; row < y + h; ++row)
        std::memcpy(shared->segment.shmaddr + size_t(row) * size_t(pitch) + size_t(x) * 4,
                    pixels + size_t(row) * size_t(width) + size_t(x), size_t(w) * 4);
    XShmPutImage(d, window, static_cast<GC>(gc), shared->image, x, y, x, y, unsigned(w), unsigned(h), False);
    XFlush(d);
    return true;
}

bool X11BackBuffer::Present(const uint32_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y,
                            int32_t w, int32_t h) {
    Display* d = static_cast<Display*>(display);
    if (!d || !gc || !pixels || (depth != 24 && depth != 32)) return false;
    // In 64 bits, as x + w may not fit in 32. With width 100, x -5 and w 20, the cut leaves x 0
    // and w 15.
    const int64_t x1 = std::max<int64_t>(x, 0), y1 = std::max<int64_t>(y, 0);
    const int64_t x2 = std::min<int64_t>(int64_t(x) + w, width),
                  y2 = std::min<int64_t>(int64_t(y) + h, height);
    if (x2 <= x1 || y2 <= y1) return false;
    x = int32_t(x1);
    y = int32_t(y1);
    w = int32_t(x2 - x1);
    h = int32_t(y2 - y1);
    // Cleared before the attempt, so that the XPutImage path leaves it false; a call rejected
    // above keeps the earlier value.
    sharedInUse = false;
    if (shmAvailable && PresentShared(pixels, width, height, x, y, w, h)) {
        sharedInUse = true;
        return true;
    }
    // An image over the caller's pixels, without a copy; it must not free them.
    XImage* image = XCreateImage(d, static_cast<Visual*>(visual), unsigned(depth), ZPixmap, 0,
                                 reinterpret_cast<char*>(const_cast<uint32_t*>(pixels)), unsigned(width),
                                 unsigned(height), 32, width * 4);
    if (!image) return false;
    // States how the caller's pixels lie in memory; Xlib swaps the bytes when the server's order
    // differs.
    image->byte_order = LSBFirst;
    XPutImage(d, window, static_cast<GC>(gc), image, x, y, x, y, unsigned(w), unsigned(h));
    image->data = nullptr;
    XDestroyImage(image);
    XFlush(d);
    return true;
}
