#pragma once
#include "platform/X11Window.h"

class X11Display;
class YBitmap;
class YControl;
class YDrawerOpenGL;
class YWindowSystem;
class YX11WindowData;

// The window system's side of the OpenGL drawer: the visual a new native
// window is created with, the set-up and bring-up of its context (or, when
// that fails, the warning and the software drawer for the rest of the
// process), the paint cycle around the control tree, screenshots and the
// release before the window goes. The window system calls these only
// through the few hooks in its window creation, painting and destruction.
// Threads: the GUI thread.

// The GL visual for a new window while the setting "Enable" is not 0 and
// the server offers GLX; null otherwise (the parent's visual).
const X11Window::Visual* OpenGLVisualForNewWindow(X11Display& display) noexcept;
// After the native window exists: with "Enable" not 0, sets the window up
// for OpenGL and brings it up; on failure shows the warning once, switches
// "Enable" to 0 for the rest of the process and leaves the window to the
// software drawer.
void OpenGLAttachWindow(YControl& root, YX11WindowData& record);
// Installs the window's painter and brings the drawer's GL state up.
void OpenGLWindowBringUp(YControl& root, YDrawerOpenGL& drawer);
// The window's drawer when it paints through OpenGL, else null.
YDrawerOpenGL* OpenGLDrawerOf(YX11WindowData& record) noexcept;
// One paint of the control tree through the GL drawer of the record.
void OpenGLPaintWindow(YControl& root, YX11WindowData& record);
// Repaints the window twice and keeps the second frame in bitmap; false
// when no frame was painted.
bool OpenGLScreenShot(YWindowSystem& system, YControl& root, YX11WindowData& record, YBitmap& bitmap);
// Gives back the window's GL objects; the native window goes next.
void OpenGLReleaseWindow(YX11WindowData& record) noexcept;
// The colour laid over a window that is not active or has an owned window
// shown (alpha 0: none): its style's veil colour.
uint32_t OpenGLShadeColour(YControl& root, const YX11WindowData& record);
