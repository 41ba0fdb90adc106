/*
 * Sets up and drives OpenGL rendering on an X11 connection through GLX 1.3. ChoosePixelFormat
 * picks a configuration and its visual, and windows, drawables and contexts are then created from
 * that one PixelFormat so that they match. MakeCurrent records what was current before, and
 * RestoreCurrent puts it back, which lets the code run inside a host with a context of its own.
 * Functions that use our connection check IsLost first, and creating calls hold an X11ErrorTrap
 * while they send requests. On failure they return zero, null or false and give the reason as
 * text.
 */
#include "platform/GLXContext.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstring>

namespace {

Display* D(X11Display& display) {
    return static_cast<Display*>(display.Handle());
}

GLXFBConfig Config(const GLX::PixelFormat& format) {
    return static_cast<GLXFBConfig>(format.config);
}

constexpr const char* kRefused = "The X server refused the request.";
constexpr const char* kLost = "The connection to the X server is lost.";

} // namespace

namespace GLX {

bool IsAvailable(X11Display& display, std::string& reason) {
    if (display.IsLost()) {
        reason = kLost;
        return false;
    }
    int errorBase = 0, eventBase = 0;
    if (!glXQueryExtension(D(display), &errorBase, &eventBase)) {
        reason = "The X server has no GLX extension.";
        return false;
    }
    int major = 0, minor = 0;
    // Versions compare by major number first: 1.2 is refused, while 1.4 and 2.0 pass. The
    // framebuffer configurations, GLX windows and separate read drawables used below came with
    // 1.3. A failed query is refused too, usually with 0.0 in the text.
    if (!glXQueryVersion(D(display), &major, &minor) || major < 1 || (major == 1 && minor < 3)) {
        reason = "The X server offers GLX " + std::to_string(major) + "." + std::to_string(minor) +
                 "; version 1.3 is needed.";
        return false;
    }
    return true;
}

bool ChoosePixelFormat(X11Display& display, PixelFormat& format, std::string& reason) {
    if (display.IsLost()) {
        reason = kLost;
        return false;
    }
    Display* d = D(display);
    const int screen = DefaultScreen(d);
    const int attributes[] = {GLX_X_RENDERABLE,
                              True,
                              GLX_DRAWABLE_TYPE,
                              GLX_WINDOW_BIT,
                              GLX_RENDER_TYPE,
                              GLX_RGBA_BIT,
                              GLX_X_VISUAL_TYPE,
                              GLX_TRUE_COLOR,
                              GLX_RED_SIZE,
                              8,
                              GLX_GREEN_SIZE,
                              8,
                              GLX_BLUE_SIZE,
                              8,
                              GLX_DOUBLEBUFFER,
                              True,
                              None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(d, screen, attributes, &count);
    if (!configs || count <= 0) {
        // An array can come back with no entries, and it still has to be freed.
        if (configs) XFree(configs);
        reason = "The X server has no double-buffered RGBA configuration with 8-bit channels.";
        return false;
    }
    const VisualID defaultVisual = XVisualIDFromVisual(DefaultVisual(d, screen));
    // The default visual first, then a 24-bit one: a window of a visual with
    // an alpha channel would let compositing window managers see through it.
    int chosen = -1, rank = 3;
    // Rank 3 stands for nothing found, so even a visual of rank 2 is taken if no better one
    // exists. With ranks 2, 1, 1, 0 the choice moves to entries 0, 1 and 3, then the loop ends.
    // Among equals the first stays, which keeps the order of preference from glXChooseFBConfig.
    for (int i = 0; i < count && rank > 0; ++i) {
        XVisualInfo* info = glXGetVisualFromFBConfig(d, configs[i]);
        // A configuration need not have an X visual, and a window cannot be created without one.
        if (!info) continue;
        const int r = info->visualid == defaultVisual ? 0 : info->depth == 24 ? 1 : 2;
        if (r < rank) {
            rank = r;
            chosen = i;
        }
        XFree(info);
    }
    if (chosen < 0) {
        XFree(configs);
        reason = "No GLX configuration has an X visual.";
        return false;
    }
    XVisualInfo* info = glXGetVisualFromFBConfig(d, configs[chosen]);
    format.config = configs[chosen];
    format.visual = info->visual;
    format.visualId = info->visualid;
    format.depth = info->depth;
    // A colormap belongs to one visual, so a visual other than the default needs its own. 0 means
    // that the screen's default colormap fits and that FreePixelFormat has nothing to free.
    format.colormap = info->visualid == defaultVisual
                          ? 0
                          : XCreateColormap(d, RootWindow(d, screen), info->visual, AllocNone);
    XFree(info);
    // Frees only the array; the chosen configuration belongs to the connection and stays valid in
    // format.
    XFree(configs);
    return true;
}

void FreePixelFormat(X11Display& display, PixelFormat& format) noexcept {
    if (format.colormap && !display.IsLost()) XFreeColormap(D(display), format.colormap);
    // Also done on a lost connection, so that no stale id or configuration is left behind.
    format = PixelFormat{};
}

bool HasFormatVisual(X11Display& display, unsigned long window, const PixelFormat& format,
                     std::string& reason) noexcept {
    if (display.IsLost()) {
        reason = kLost;
        return false;
    }
    X11ErrorTrap trap;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(D(display), window, &attributes) || trap.Failed()) {
        reason = "The window does not exist.";
        return false;
    }
    // GLX refuses a window whose visual differs from the configuration's, so comparing ids here
    // gives a clear reason before CreateDrawable is tried.
    if (!attributes.visual || XVisualIDFromVisual(attributes.visual) != format.visualId) {
        reason = "The window was not created with the visual of the GLX configuration.";
        return false;
    }
    return true;
}

// Makes a window of one pixel that is never mapped here, so it does not appear on screen but can
// still carry a drawable.
unsigned long CreateHiddenWindow(X11Display& display, const PixelFormat& format,
                                 std::string& reason) noexcept {
    if (display.IsLost()) {
        reason = kLost;
        return 0;
    }
    Display* d = D(display);
    X11ErrorTrap trap;
    XSetWindowAttributes attributes{};
    // Colormap and border must be given explicitly. By default both come from the parent, and the
    // server refuses that with a BadMatch error when the visual or depth differs from the root
    // window's.
    attributes.colormap = format.colormap ? format.colormap : DefaultColormap(d, DefaultScreen(d));
    attributes.border_pixel = 0;
    const Window window =
        XCreateWindow(d, display.Root(), 0, 0, 1, 1, 0, format.depth, InputOutput,
                      static_cast<Visual*>(format.visual), CWColormap | CWBorderPixel, &attributes);
    // Xlib picks the id on the client side, so a nonzero id does not prove that the server created
    // the window; the trap has to be asked as well.
    if (!window || trap.Failed()) {
        if (window) XDestroyWindow(d, window);
        reason = kRefused;
        return 0;
    }
    return window;
}

void DestroyHiddenWindow(X11Display& display, unsigned long window) noexcept {
    if (!window || display.IsLost()) return;
    X11ErrorTrap trap;
    XDestroyWindow(D(display), window);
}

unsigned long CreateDrawable(X11Display& display, const PixelFormat& format, unsigned long window,
                             std::string& reason) noexcept {
    if (display.IsLost()) {
        reason = kLost;
        return 0;
    }
    X11ErrorTrap trap;
    // The result is a GLX drawable on top of the X window. It is destroyed separately and should
    // go before the window does.
    const GLXWindow drawable = glXCreateWindow(D(display), Config(format), window, nullptr);
    if (!drawable || trap.Failed()) {
        if (drawable) glXDestroyWindow(D(display), drawable);
        reason = kRefused;
        return 0;
    }
    return drawable;
}

void DestroyDrawable(X11Display& display, unsigned long drawable) noexcept {
    if (!drawable || display.IsLost()) return;
    X11ErrorTrap trap;
    glXDestroyWindow(D(display), drawable);
}

void* CreateContext(X11Display& display, const PixelFormat& format, void* share,
                    std::string& reason) noexcept {
    if (display.IsLost()) {
        reason = kLost;
        return nullptr;
    }
    X11ErrorTrap trap;
    // share may be null; otherwise the new context shares objects such as textures with it. The
    // final True asks for direct rendering, but GLX may still give an indirect context.
    const GLXContext context =
        glXCreateNewContext(D(display), Config(format), GLX_RGBA_TYPE, static_cast<GLXContext>(share), True);
    if (!context || trap.Failed()) {
        if (context) glXDestroyContext(D(display), context);
        reason = kRefused;
        return nullptr;
    }
    return context;
}

void DestroyContext(X11Display& display, void* context) noexcept {
    // GL objects of a lost connection are left as they are.
    if (!context || display.IsLost()) return;
    X11ErrorTrap trap;
    // GLX puts off destroying a context while it is current, so it is released first. This sees
    // only the calling thread; a context current in another thread lives on until released there.
    if (glXGetCurrentContext() == static_cast<GLXContext>(context))
        glXMakeContextCurrent(D(display), None, None, nullptr);
    glXDestroyContext(D(display), static_cast<GLXContext>(context));
}

bool MakeCurrent(X11Display& display, unsigned long drawable, void* context, SavedCurrent& saved) noexcept {
    // Saved before the check for a lost connection, so saved is filled in even when the call
    // returns false and can be passed to RestoreCurrent either way. With no context current, all
    // its fields are zero or null.
    saved.context = glXGetCurrentContext();
    saved.display = saved.context ? glXGetCurrentDisplay() : nullptr;
    saved.draw = saved.context ? glXGetCurrentDrawable() : 0;
    saved.read = saved.context ? glXGetCurrentReadDrawable() : 0;
    if (display.IsLost()) return false;
    return glXMakeContextCurrent(D(display), drawable, drawable, static_cast<GLXContext>(context)) == True;
}

void RestoreCurrent(X11Display& display, const SavedCurrent& saved) noexcept {
    // A host's context on a connection of its own is put back whatever
    // became of ours.
    if (display.IsLost() && (!saved.display || saved.display == display.Handle())) return;
    // Drawables and context go back on the connection they came from, which may not be ours. If
    // nothing was current before, our context is released instead.
    if (saved.context && saved.display)
        glXMakeContextCurrent(static_cast<Display*>(saved.display), saved.draw, saved.read,
                              static_cast<GLXContext>(saved.context));
    else
        glXMakeContextCurrent(D(display), None, None, nullptr);
}

bool IsCurrent(void* context) noexcept {
    // Null gives false even when no context is current, where a bare comparison would match.
    return context && glXGetCurrentContext() == static_cast<GLXContext>(context);
}

void SwapBuffers(X11Display& display, unsigned long drawable) noexcept {
    if (!display.IsLost()) glXSwapBuffers(D(display), drawable);
}

namespace {

using CopySubBufferFunction = void (*)(Display*, GLXDrawable, int, int, int, int);

// Looked up once per connection.
CopySubBufferFunction CopySubBufferOf(X11Display& display) noexcept {
    if (display.IsLost()) return nullptr;
    static void* checked = nullptr;
    static CopySubBufferFunction function = nullptr;
    // The result is kept for the last connection asked about, a missing function included, so
    // repeated calls send no new query. Another handle starts a new look-up.
    if (checked != display.Handle()) {
        checked = display.Handle();
        function = nullptr;
        const char* extensions = glXQueryExtensionsString(D(display), DefaultScreen(D(display)));
        // The extension text decides, because glXGetProcAddressARB may return an address even for
        // a function the server does not support.
        if (extensions && std::strstr(extensions, "GLX_MESA_copy_sub_buffer"))
            function = reinterpret_cast<CopySubBufferFunction>(
                glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCopySubBufferMESA")));
    }
    return function;
}

} // namespace

bool CanCopySubBuffer(X11Display& display) noexcept {
    return CopySubBufferOf(display) != nullptr;
}

void CopySubBuffer(X11Display& display, unsigned long drawable, int32_t windowHeight, int32_t x, int32_t y,
                   int32_t width, int32_t height) noexcept {
    // Callers count y from the top, GLX from the bottom edge. In a window 100 high, a strip at y
    // 10 with height 20 starts at 100 - 10 - 20 = 70. Without the extension nothing is copied, so
    // CanCopySubBuffer should be asked first.
    if (CopySubBufferFunction copy = CopySubBufferOf(display))
        copy(D(display), drawable, x, windowHeight - y - height, width, height);
}

} // namespace GLX
