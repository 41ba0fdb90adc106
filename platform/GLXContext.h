#pragma once
#include <cstdint>
#include <string>

#include "platform/X11Display.h"

// GLX 1.3 for the OpenGL drawer, on the process's X11Display: the one
// frame-buffer configuration of every GL window (8-bit red, green and blue,
// RGBA rendering, double-buffered), chosen before any window exists because
// an X window's visual is fixed when it is created; the hidden drawable of
// the global context; window drawables; contexts that share one namespace of
// textures with the global one; making a context current while keeping the
// one that was current before (a host may have its own GL context current on
// its UI thread); buffer swaps. Replaces WGL and the GDI pixel formats.
// Set-up and teardown calls run under an X11ErrorTrap, so a refusing server
// gives false with a reason, never an exit; the calls of a paint cycle do
// not wait for the server. On a lost connection every call does nothing and
// answers false, 0 or null: its GL objects are left as they are.
// Threads: the GUI thread that owns the X11Display.
namespace GLX {

// The configuration every GL window is created with, and a colormap of its
// visual for those windows (0 when the visual is the screen's default one).
struct PixelFormat {
    void* config = nullptr; // GLXFBConfig
    void* visual = nullptr; // Visual*
    unsigned long visualId = 0;
    int32_t depth = 0;
    unsigned long colormap = 0;
};

// The context that was current on the calling thread before MakeCurrent,
// for RestoreCurrent.
struct SavedCurrent {
    void* display = nullptr;
    unsigned long draw = 0;
    unsigned long read = 0;
    void* context = nullptr;
};

// Whether the server offers GLX 1.3 or later; the reason when it does not.
bool IsAvailable(X11Display& display, std::string& reason);

// Chooses the configuration, preferring one whose visual is the screen's
// default visual (windows then need no colormap of their own). False with
// the reason when the server has none.
bool ChoosePixelFormat(X11Display& display, PixelFormat& format, std::string& reason);
// Frees the colormap; the format is empty afterwards.
void FreePixelFormat(X11Display& display, PixelFormat& format) noexcept;

// Whether the window was created with the format's visual: the condition
// for drawing into it with the format's contexts.
bool HasFormatVisual(X11Display& display, unsigned long window, const PixelFormat& format,
                     std::string& reason) noexcept;

// A 1x1 unmapped window of the format, for a context that draws nowhere.
unsigned long CreateHiddenWindow(X11Display& display, const PixelFormat& format,
                                 std::string& reason) noexcept;
void DestroyHiddenWindow(X11Display& display, unsigned long window) noexcept;

// The GLX drawable of a window of the format's visual (glXCreateWindow); 0
// with the reason when the server refuses it. Destroy it before the window.
unsigned long CreateDrawable(X11Display& display, const PixelFormat& format, unsigned long window,
                             std::string& reason) noexcept;
void DestroyDrawable(X11Display& display, unsigned long drawable) noexcept;

// A direct-rendering RGBA context of the format that shares its textures
// with share (none: a context of its own); null with the reason.
void* CreateContext(X11Display& display, const PixelFormat& format, void* share,
                    std::string& reason) noexcept;
void DestroyContext(X11Display& display, void* context) noexcept;

// Keeps the calling thread's current context in saved and makes context
// current on drawable for drawing and reading. False when GLX refuses.
bool MakeCurrent(X11Display& display, unsigned long drawable, void* context, SavedCurrent& saved) noexcept;
// Makes the saved context current again, or none when there was none.
void RestoreCurrent(X11Display& display, const SavedCurrent& saved) noexcept;
// Whether context is current on the calling thread.
bool IsCurrent(void* context) noexcept;

void SwapBuffers(X11Display& display, unsigned long drawable) noexcept;
// Whether the server's GLX copies part of a back buffer to the front
// (GLX_MESA_copy_sub_buffer), and that copy: the rectangle in window
// coordinates, y growing downwards, of a window of the given height.
bool CanCopySubBuffer(X11Display& display) noexcept;
void CopySubBuffer(X11Display& display, unsigned long drawable, int32_t windowHeight, int32_t x, int32_t y,
                   int32_t width, int32_t height) noexcept;

} // namespace GLX
