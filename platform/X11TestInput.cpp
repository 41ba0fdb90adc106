/*
 * Plays the desktop's and other programs' part toward the GUI under test. The free functions
 * mostly use the GUI's own connection to inject input or change the root window's properties,
 * while each class opens a connection of its own so that the server sees a separate client. Most
 * requests end with XSync, so the server has carried them out when the call returns. A class whose
 * connection fails keeps a null display, and its public methods then do nothing. In a drag, Begin
 * stores the target and the data that Drop and Pump use afterwards.
 */
#include "platform/X11TestInput.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>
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

// XTest takes absolute screen positions, so the window's point is translated first: (10, 5) in a
// window at (100, 50) of the root becomes (110, 55). The -1 stands for the screen the pointer is
// on.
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
    Display* d = D(display);
    const KeyCode code = XKeysymToKeycode(d, keySym);
    // No key of the current layout gives this keysym, so nothing is sent.
    if (!code) return;
    // A keysym on the key's shifted level ('Y', '_', ':') comes with Shift,
    // held around the key as a typing user holds it.
    const bool shifted =
        XkbKeycodeToKeysym(d, code, 0, 0) != keySym && XkbKeycodeToKeysym(d, code, 0, 1) == keySym;
    // Shift goes down before the key and up after it. With 'Y' on a US layout the press sends
    // Shift, y and the release sends y, Shift. A press therefore needs its matching release, or
    // Shift stays held for all later input.
    const KeyCode shift = shifted ? XKeysymToKeycode(d, XK_Shift_L) : 0;
    if (shift && down) XTestFakeKeyEvent(d, shift, True, CurrentTime);
    XTestFakeKeyEvent(d, code, down ? True : False, CurrentTime);
    if (shift && !down) XTestFakeKeyEvent(d, shift, False, CurrentTime);
    XSync(d, False);
}

bool WindowManagerRunning() noexcept {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    // Read from the root's event masks, not tried: taking the redirection
    // to see whether it is refused would hold it for a moment, and a
    // manager starting then would be turned away as a second one.
    XWindowAttributes root{};
    // all_event_masks joins the masks of all clients, so another client's redirection shows here;
    // your_event_mask would tell of this new connection alone.
    const bool managed = XGetWindowAttributes(d, DefaultRootWindow(d), &root) &&
                         (root.all_event_masks & SubstructureRedirectMask) != 0;
    XCloseDisplay(d);
    return managed;
}

bool IsOverrideRedirect(X11Display& display, unsigned long window) noexcept {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(D(display), window, &attributes) && attributes.override_redirect;
}

unsigned long TransientFor(X11Display& display, unsigned long window) noexcept {
    Window owner = None;
    return XGetTransientForHint(D(display), window, &owner) ? owner : 0;
}

// Sent with NoEventMask, the message goes to the client that created the window, whatever events
// it has selected. The protocol's atom travels in the first data item and the time in the second.
void RequestClose(X11Display& display, unsigned long window) noexcept {
    Display* d = D(display);
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = display.AtomOf("WM_PROTOCOLS");
    close.xclient.format = 32;
    close.xclient.data.l[0] = long(display.AtomOf("WM_DELETE_WINDOW"));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, window, False, NoEventMask, &close);
    XSync(d, False);
}

void FocusPointerRoot(X11Display& display) noexcept {
    XSetInputFocus(D(display), PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(D(display), False);
}

void SetResources(X11Display& display, const char* resources) noexcept {
    Display* d = D(display);
    XChangeProperty(d, DefaultRootWindow(d), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources), int(std::strlen(resources)));
    // Xlib reads the resource string while it opens a connection, so the property must be in place
    // before the caller opens the next one.
    XSync(d, False);
}

// A dpi of "144" becomes the line "Xft.dpi:", a tab and 144. The property belongs to the root and
// outlives this connection, unless the server resets itself when its last client leaves.
bool SetServerDPI(const char* dpi) {
    X11Display* display = X11Display::Open();
    if (!display) return false;
    const std::string resources = std::string("Xft.dpi:\t") + dpi + "\n";
    SetResources(*display, resources.c_str());
    X11Display::Close();
    return true;
}

void SetWorkArea(X11Display& display, int32_t x, int32_t y, int32_t width, int32_t height) noexcept {
    Display* d = D(display);
    const Atom atom = display.AtomOf("_NET_WORKAREA");
    if (width <= 0) {
        XDeleteProperty(d, DefaultRootWindow(d), atom);
    } else {
        // Xlib takes property data of format 32 as an array of long, also where long has 64 bits;
        // an int32_t array would be misread there.
        const long area[4] = {x, y, width, height};
        XChangeProperty(d, DefaultRootWindow(d), atom, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(area), 4);
    }
    XSync(d, False);
}

void SetTestMonitor(X11Display& display, int32_t x, int32_t y, int32_t width, int32_t height,
                    bool primary) noexcept {
    Display* d = D(display);
    const Atom name = display.AtomOf("YTestMonitor");
    // Taking away a monitor that is not there is no error here.
    X11ErrorTrap trap;
    if (width <= 0) {
        XRRDeleteMonitor(d, DefaultRootWindow(d), name);
    } else if (XRRMonitorInfo* monitor = XRRAllocateMonitor(d, 0)) {
        // Setting a monitor under a name already in use replaces the earlier one, so repeated
        // calls move the one test monitor. It is allocated for 0 outputs and so stands for no real
        // connector.
        monitor->name = name;
        monitor->primary = primary;
        monitor->automatic = False;
        monitor->x = x;
        monitor->y = y;
        monitor->width = width;
        monitor->height = height;
        // About 96 DPI.
        monitor->mwidth = width * 254 / 960;
        // Multiplying first keeps the integer division exact to a millimetre: 1080 pixels give
        // 274320 / 960 = 285.
        monitor->mheight = height * 254 / 960;
        XRRSetMonitor(d, DefaultRootWindow(d), monitor);
        XRRFreeMonitors(monitor);
    }
    XSync(d, False);
}

} // namespace X11TestInput

X11TestDragSource::X11TestDragSource() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return;
    display = d;
    // The window is not mapped; it serves as the drag's identity, owning the selection and
    // receiving the target's answers. An InputOnly window must have depth 0 and border 0, or the
    // server answers BadMatch.
    window =
        XCreateWindow(d, DefaultRootWindow(d), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, nullptr);
    XSync(d, False);
}

X11TestDragSource::~X11TestDragSource() {
    if (!display) return;
    Display* d = static_cast<Display*>(display);
    if (window) XDestroyWindow(d, window);
    XCloseDisplay(d);
}

// Needs an open display and a target set by Begin. The first data item is this source's window,
// which tells the target where to send its answers.
void X11TestDragSource::Send(const char* message, long l1, long l2, long l3, long l4) {
    Display* d = static_cast<Display*>(display);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.display = d;
    e.xclient.window = target;
    e.xclient.message_type = XInternAtom(d, message, False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(window);
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(d, target, False, NoEventMask, &e);
    XSync(d, False);
}

void X11TestDragSource::Begin(unsigned long targetWindow, int32_t rootX, int32_t rootY,
                              const std::string& uriList, bool offerUris) {
    if (!display) return;
    Display* d = static_cast<Display*>(display);
    target = targetWindow;
    data = uriList;
    uris = offerUris;
    // The selection is owned before the first message goes out, so a target that asks for the data
    // at once finds an owner.
    XSetSelectionOwner(d, XInternAtom(d, "XdndSelection", False), window, CurrentTime);
    const long type = long(XInternAtom(d, offerUris ? "text/uri-list" : "text/plain", False));
    // The protocol version sits in the top byte, 5 << 24 = 0x05000000. The low bit stays 0, which
    // says that the offered types all fit in this message.
    Send("XdndEnter", long(5) << 24, type, 0, 0);
    // The root point is packed as x in the high and y in the low 16 bits: (300, 200) gives
    // 0x012C00C8. The mask keeps a negative y from overwriting x.
    Send("XdndPosition", 0, (long(rootX) << 16) | (rootY & 0xFFFF), CurrentTime,
         long(XInternAtom(d, "XdndActionCopy", False)));
}

// Does not wait for the target's status; to drop on acceptance, run Pump and look at accepted
// first.
void X11TestDragSource::Drop() {
    if (display) Send("XdndDrop", 0, CurrentTime, 0, 0);
}

// Handles what has arrived and returns without waiting, so a test on one thread can alternate it
// with the GUI's pump until finished is set.
void X11TestDragSource::Pump() {
    if (!display) return;
    Display* d = static_cast<Display*>(display);
    while (XPending(d) > 0) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == SelectionRequest) {
            const XSelectionRequestEvent& r = e.xselectionrequest;
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = r.requestor;
            reply.xselection.selection = r.selection;
            reply.xselection.target = r.target;
            reply.xselection.time = r.time;
            // None is the refusal, and it stands unless the requested type is the one Begin
            // offered and a property was named. The reply goes out either way, since the requestor
            // waits for it.
            reply.xselection.property = None;
            const bool wanted = r.target == XInternAtom(d, uris ? "text/uri-list" : "text/plain", False);
            if (wanted && r.property != None) {
                XChangeProperty(d, r.requestor, r.property, r.target, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(data.data()), int(data.size()));
                reply.xselection.property = r.property;
            }
            XSendEvent(d, r.requestor, False, NoEventMask, &reply);
            XSync(d, False);
        } else if (e.type == ClientMessage) {
            // Bit 0 of the second item carries the yes or no in both answers: 3 means accepted, 2
            // does not.
            if (e.xclient.message_type == XInternAtom(d, "XdndStatus", False))
                accepted = e.xclient.data.l[1] & 1;
            if (e.xclient.message_type == XInternAtom(d, "XdndFinished", False)) {
                finished = true;
                succeeded = e.xclient.data.l[1] & 1;
            }
        }
    }
}

X11TestKeyListener::X11TestKeyListener(unsigned long window) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return;
    display = d;
    // Event masks are kept per client, so this selection leaves that of the window's owner as it
    // is.
    XSelectInput(d, window, KeyPressMask | KeyReleaseMask);
    XSync(d, False);
}

X11TestKeyListener::~X11TestKeyListener() {
    if (display) XCloseDisplay(static_cast<Display*>(display));
}

int32_t X11TestKeyListener::Presses() {
    if (!display) return 0;
    Display* d = static_cast<Display*>(display);
    // The round trip brings in events the server has already sent, so keys injected and synced
    // before this call are counted. The count is a running total.
    XSync(d, False);
    while (XPending(d) > 0) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == KeyPress) ++presses;
    }
    return presses;
}

X11TestResizeHolder::X11TestResizeHolder(unsigned long window) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return;
    display = d;
    // One client at a time may hold this redirection on a window; a second one gets BadAccess.
    // Children that are override-redirect escape it.
    XSelectInput(d, window, SubstructureRedirectMask);
    XSync(d, False);
}

X11TestResizeHolder::~X11TestResizeHolder() {
    if (!display) return;
    // Requests still held would be lost with the connection, leaving children unmapped or at their
    // old size.
    Grant();
    XCloseDisplay(static_cast<Display*>(display));
}

int32_t X11TestResizeHolder::Grant() {
    if (!display) return 0;
    Display* d = static_cast<Display*>(display);
    XSync(d, False);
    int32_t resizes = 0;
    while (XPending(d) > 0) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == ConfigureRequest) {
            const XConfigureRequestEvent& r = e.xconfigurerequest;
            XWindowChanges changes{};
            changes.x = r.x;
            changes.y = r.y;
            changes.width = r.width;
            changes.height = r.height;
            changes.border_width = r.border_width;
            changes.sibling = r.above;
            changes.stack_mode = r.detail;
            // The holder's own requests are not redirected back to it, so this reaches the window.
            // value_mask picks the fields the client really asked for; the others are ignored.
            XConfigureWindow(d, r.window, unsigned(r.value_mask), &changes);
            // A plain move (CWX and CWY) is carried out but not counted; a change of width and
            // height together counts once.
            if (r.value_mask & (CWWidth | CWHeight)) ++resizes;
        } else if (e.type == MapRequest) {
            XMapWindow(d, e.xmaprequest.window);
        }
    }
    XSync(d, False);
    return resizes;
}

X11TestMouse::X11TestMouse() {
    display = XOpenDisplay(nullptr);
}

X11TestMouse::~X11TestMouse() {
    if (display) XCloseDisplay(static_cast<Display*>(display));
}

void X11TestMouse::MoveBy(int32_t dx, int32_t dy) noexcept {
    if (!display) return;
    Display* d = static_cast<Display*>(display);
    XTestFakeRelativeMotionEvent(d, dx, dy, CurrentTime);
    XSync(d, False);
}
