#include "platform/X11TestInput.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <cstring>

namespace {
Display* D(X11Display& display) {
    return static_cast<Display*>(display.Handle());
}
} // namespace

namespace X11TestInput {

bool Available(X11Display& display) noexcept {
    int event = 0, error = 0, major = 0, minor = 0;
    return XTestQueryExtension(D(display), &event, &error, &major, &minor) == True;
}

void MoveTo(X11Display& display, unsigned long window, int32_t x, int32_t y) noexcept {
    Display* d = D(display);
    Window child = None;
    int rootX = 0, rootY = 0;
    XTranslateCoordinates(d, window, DefaultRootWindow(d), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(d, -1, rootX, rootY, CurrentTime);
    XSync(d, False);
}

void Button(X11Display& display, int32_t button, bool down) noexcept {
    XTestFakeButtonEvent(D(display), unsigned(button), down ? True : False, CurrentTime);
    XSync(D(display), False);
}

void Key(X11Display& display, unsigned long keySym, bool down) noexcept {
    const KeyCode code = XKeysymToKeycode(D(display), keySym);
    if (!code) return;
    XTestFakeKeyEvent(D(display), code, down ? True : False, CurrentTime);
    XSync(D(display), False);
}

void SetResources(X11Display& display, const char* resources) noexcept {
    Display* d = D(display);
    XChangeProperty(d, DefaultRootWindow(d), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources), int(std::strlen(resources)));
    XSync(d, False);
}

} // namespace X11TestInput
