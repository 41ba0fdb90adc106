/*
 * Wraps the Xlib calls for creating, placing, embedding, finding and reading windows as free
 * functions whose state lives in the server, apart from the cursor cache of SetStandardCursor.
 * Create makes an unmapped window and writes the hints a window manager reads once Map shows it;
 * SetRole, Move and SetSizeLimits later rewrite parts of them. Many calls hold an X11ErrorTrap,
 * since a window may be gone or belong to another client and Xlib's default error handler would
 * end the process. The searches climb through parents or go down through children, taking WM_STATE
 * as the mark of a managed window.
 */
#include "platform/X11Window.h"

#include <X11/Xatom.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <algorithm>
#include <cstring>
#include <new>
#include <unistd.h>
#include <vector>

namespace {

Display* D(X11Display& display) {
    return static_cast<Display*>(display.Handle());
}

// Given to the server with the creation request itself, so no event falls between creating the
// window and selecting its events.
constexpr long kEventMask = ExposureMask | StructureNotifyMask | FocusChangeMask | KeyPressMask |
                            KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            LeaveWindowMask | EnterWindowMask;

} // namespace

namespace X11Window {

unsigned long Create(X11Display& display, int32_t x, int32_t y, int32_t width, int32_t height, Type type,
                     unsigned long owner, const char* title, const Visual* visual) {
    Display* d = D(display);
    XSetWindowAttributes attributes{};
    attributes.event_mask = kEventMask;
    // Without a background the server does not fill exposed areas, so no flash of colour comes
    // before the window's own painting. The bit gravity keeps the old picture at the top left when
    // the size changes instead of discarding it.
    attributes.background_pixmap = None;
    attributes.bit_gravity = NorthWestGravity;
    unsigned long mask = CWEventMask | CWBackPixmap | CWBitGravity;
    // A visual other than the parent's needs a colormap and a border pixel of
    // its own, or the server answers BadMatch.
    if (visual && visual->visual) {
        attributes.colormap = visual->colormap ? visual->colormap : DefaultColormap(d, DefaultScreen(d));
        attributes.border_pixel = 0;
        mask |= CWColormap | CWBorderPixel;
    }
    // A size of 0 is a BadValue error, and a negative one would turn into a huge unsigned number,
    // so 0 by -5 becomes 1 by 1.
    Window window = XCreateWindow(
        d, display.Root(), x, y, unsigned(std::max(width, 1)), unsigned(std::max(height, 1)), 0,
        visual && visual->visual ? visual->depth : CopyFromParent, InputOutput,
        visual && visual->visual ? static_cast<::Visual*>(visual->visual) : nullptr, mask, &attributes);
    if (!window) return 0;
    // Taking part in this protocol makes a close request arrive as a message; without it a window
    // manager usually cuts the client's connection.
    Atom protocols[] = {display.AtomOf("WM_DELETE_WINDOW")};
    XSetWMProtocols(d, window, protocols, 1);
    // Motif hints: flags = decorations, decorations = none.
    const long motif[5] = {2, 0, 0, 0, 0};
    const Atom motifAtom = display.AtomOf("_MOTIF_WM_HINTS");
    XChangeProperty(d, window, motifAtom, motifAtom, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(motif), 5);
    SetRole(display, window, type, owner);
    // Whose window it is, as EWMH asks: the process and its machine.
    const long pid = long(getpid());
    // Format 32 data is handed to Xlib as long, whatever the size of long, hence the widened pid.
    // ProcessIdOf reads this property back.
    XChangeProperty(d, window, display.AtomOf("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    // The array is zeroed and one byte held back, so a host name that is cut short still ends in a
    // zero for strlen.
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0)
        XChangeProperty(d, window, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(host), int(std::strlen(host)));
    XSizeHints hints{};
    // Static gravity: a position asked for is that of the window itself, not
    // of a frame a window manager puts around it, so a window moved to the
    // place it reports stays there.
    hints.flags = PPosition | PWinGravity;
    // Move looks for the PPosition flag set here and then keeps these coordinates up to date.
    hints.x = x;
    hints.y = y;
    hints.win_gravity = StaticGravity;
    XSetWMNormalHints(d, window, &hints);
    SetTitle(display, window, title ? title : "");
    return window;
}

// Writes the override-redirect flag, the type and the owner each time, so a window that changes
// its role keeps nothing of the earlier one. An owner of 0 removes the transient hint.
void SetRole(X11Display& display, unsigned long window, Type type, unsigned long transientFor) noexcept {
    Display* d = D(display);
    X11ErrorTrap trap;
    XSetWindowAttributes attributes{};
    // The server passes an override-redirect window's map and configure requests by the window
    // manager, so a menu appears at once and where it was put. The flag counts when such a request
    // is made, so a change on a mapped window shows its full effect at the next mapping.
    attributes.override_redirect = type == Type::PopupMenu ? True : False;
    XChangeWindowAttributes(d, window, CWOverrideRedirect, &attributes);
    const char* typeName = type == Type::Utility     ? "_NET_WM_WINDOW_TYPE_UTILITY"
                           : type == Type::PopupMenu ? "_NET_WM_WINDOW_TYPE_POPUP_MENU"
                                                     : "_NET_WM_WINDOW_TYPE_NORMAL";
    const Atom windowType = display.AtomOf(typeName);
    XChangeProperty(d, window, display.AtomOf("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&windowType), 1);
    if (transientFor)
        XSetTransientForHint(d, window, transientFor);
    else
        XDeleteProperty(d, window, XA_WM_TRANSIENT_FOR);
}

// The server destroys the window's children along with it. An id of 0 is ignored.
void Destroy(X11Display& display, unsigned long window) noexcept {
    if (!window) return;
    X11ErrorTrap trap;
    XDestroyWindow(D(display), window);
}

// A parent of 0 takes the window back to the root. The embedding property is changed before the
// move, so an embedder that reacts to the new child already finds it.
bool Reparent(X11Display& display, unsigned long window, unsigned long parent) noexcept {
    Display* d = D(display);
    X11ErrorTrap trap;
    // _XEMBED_INFO: version 0, flags 0 (mapped by us, not by the embedder).
    const long info[2] = {0, 0};
    const Atom infoAtom = display.AtomOf("_XEMBED_INFO");
    if (parent)
        XChangeProperty(d, window, infoAtom, infoAtom, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(info), 2);
    else
        XDeleteProperty(d, window, infoAtom);
    // The server unmaps a mapped window for the move and maps it again afterwards, so the events
    // of both arrive. A parent that is gone, or that is the window itself or lies inside it, is an
    // X error and gives false.
    XReparentWindow(d, window, parent ? parent : display.Root(), 0, 0);
    return !trap.Failed();
}

void Map(X11Display& display, unsigned long window) noexcept {
    X11ErrorTrap trap;
    XMapRaised(D(display), window);
}

void Unmap(X11Display& display, unsigned long window) noexcept {
    X11ErrorTrap trap;
    XUnmapWindow(D(display), window);
}

bool IsMapped(X11Display& display, unsigned long window) noexcept {
    X11ErrorTrap trap;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(D(display), window, &attributes)) return false;
    // A window that is mapped inside an unmapped parent has the state IsUnviewable: it counts as
    // mapped here, while IsMappedWithAncestors says false.
    return attributes.map_state != IsUnmapped;
}

bool IsMappedWithAncestors(X11Display& display, unsigned long window) noexcept {
    X11ErrorTrap trap;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(D(display), window, &attributes)) return false;
    return attributes.map_state == IsViewable;
}

// The title is stored twice, as WM_NAME for older programs and as UTF-8 for those that follow
// EWMH. It must not be null, which is why Create passes an empty string instead.
void SetTitle(X11Display& display, unsigned long window, const char* title) noexcept {
    Display* d = D(display);
    XStoreName(d, window, title);
    XChangeProperty(d, window, display.AtomOf("_NET_WM_NAME"), display.AtomOf("UTF8_STRING"), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(title), int(std::strlen(title)));
}

void Move(X11Display& display, unsigned long window, int32_t x, int32_t y) noexcept {
    X11ErrorTrap trap;
    Display* d = D(display);
    // Window managers that place a window by its hints find the new place
    // there as well.
    XSizeHints hints{};
    long supplied = 0;
    // Setting the hints replaces the whole property, so they are read first to keep the gravity
    // and size limits. They are written before the move, so a window manager handling the move
    // request reads the new place.
    if (XGetWMNormalHints(d, window, &hints, &supplied) && (hints.flags & PPosition)) {
        hints.x = x;
        hints.y = y;
        XSetWMNormalHints(d, window, &hints);
    }
    XMoveWindow(d, window, x, y);
}

void Resize(X11Display& display, unsigned long window, int32_t width, int32_t height) noexcept {
    X11ErrorTrap trap;
    XResizeWindow(D(display), window, unsigned(std::max(width, 1)), unsigned(std::max(height, 1)));
}

// A window of another client can vanish at any time, so this reports an error that Resize lets
// pass.
bool ResizeForeign(X11Display& display, unsigned long window, int32_t width, int32_t height) noexcept {
    X11ErrorTrap trap;
    XResizeWindow(D(display), window, unsigned(std::max(width, 1)), unsigned(std::max(height, 1)));
    return !trap.Failed();
}

bool GetGeometry(X11Display& display, unsigned long window, Geometry& geometry) noexcept {
    Display* d = D(display);
    X11ErrorTrap trap;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(d, window, &attributes)) return false;
    Window child = None;
    int rootX = 0, rootY = 0;
    // The attributes give a position relative to the parent, which may be a window manager's
    // frame, so the window's origin is translated to the root: at (4, 24) in a frame at (100, 100)
    // it is (104, 124). When a query fails, geometry keeps its old values.
    if (!XTranslateCoordinates(d, window, display.Root(), 0, 0, &rootX, &rootY, &child)) return false;
    geometry = {rootX, rootY, attributes.width, attributes.height};
    return !trap.Failed();
}

void SetSizeLimits(X11Display& display, unsigned long window, int32_t minWidth, int32_t minHeight,
                   int32_t maxWidth, int32_t maxHeight) noexcept {
    XSizeHints hints{};
    long supplied = 0;
    // Keeps the position and gravity hints already there; without any, the zeroed structure serves
    // as the start.
    XGetWMNormalHints(D(display), window, &hints, &supplied);
    hints.flags &= ~(PMinSize | PMaxSize);
    hints.flags |= PMinSize;
    hints.min_width = std::max(minWidth, 1);
    hints.min_height = std::max(minHeight, 1);
    // A maximum applies when both its sides are positive; otherwise an earlier one is removed. It
    // is never below the minimum: a minimum of 300 by 200 with a maximum of 250 by 400 gives a
    // maximum of 300 by 400.
    if (maxWidth > 0 && maxHeight > 0) {
        hints.flags |= PMaxSize;
        hints.max_width = std::max(maxWidth, hints.min_width);
        hints.max_height = std::max(maxHeight, hints.min_height);
    }
    XSetWMNormalHints(D(display), window, &hints);
}

void Raise(X11Display& display, unsigned long window) noexcept {
    X11ErrorTrap trap;
    XRaiseWindow(D(display), window);
}

void SetBackgroundColour(X11Display& display, unsigned long window, uint32_t rgb) noexcept {
    X11ErrorTrap trap;
    // The colour is used as the pixel value as it is, which fits visuals laid out as 0xRRGGBB.
    // Setting a background changes nothing on the screen, so the window is cleared to show it.
    XSetWindowBackground(D(display), window, rgb);
    XClearWindow(D(display), window);
}

unsigned long FocusedWindow(X11Display& display) noexcept {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(D(display), &focus, &revert);
    // PointerRoot and None are special values and not window ids, so both are reported as no
    // window.
    return focus == PointerRoot || focus == None ? 0 : focus;
}

bool Focus(X11Display& display, unsigned long window) noexcept {
    X11ErrorTrap trap;
    XWindowAttributes attributes{};
    // Focusing a window that is not viewable is a BadMatch error, so the state is checked first.
    // It can still change before the request arrives, which the trap covers.
    if (!XGetWindowAttributes(D(display), window, &attributes) || attributes.map_state != IsViewable)
        return false;
    XSetInputFocus(D(display), window, RevertToParent, CurrentTime);
    return !trap.Failed();
}

namespace {

bool HasWMState(X11Display& display, Window window) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // A length of 0 asks whether the property exists without fetching its contents. A missing
    // property is also a Success, with the type None, so the type decides. Xlib may allocate data
    // even for an empty result, hence the XFree. Errors fall to the caller's trap.
    const bool found =
        XGetWindowProperty(D(display), window, display.AtomOf("WM_STATE"), 0, 0, False, AnyPropertyType,
                           &type, &format, &count, &after, &data) == Success &&
        type != None;
    if (data) XFree(data);
    return found;
}

// The child of the root that holds the window, or with managed the nearest
// window on the way that a window manager manages (WM_STATE) when there is
// one; 0 when the window is gone.
Window WalkUp(X11Display& display, Window window, bool managed) noexcept {
    Display* d = D(display);
    X11ErrorTrap trap;
    Window current = window;
    // Each step asks the server anew while windows may move in the tree, so the climb is bounded;
    // after 64 levels it gives 0.
    for (int depth = 0; depth < 64; ++depth) {
        // The starting window is tested too. With root, frame, client with WM_STATE and a plugin
        // inside it, the climb from the plugin ends at the client when managed is set and at the
        // frame when it is not.
        if (managed && HasWMState(display, current)) return current;
        Window root = None, parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(d, current, &root, &parent, &children, &count)) return 0;
        if (children) XFree(children);
        // The parent is None when the climb began at the root, which is then returned itself.
        if (parent == root || parent == None) return current;
        current = parent;
    }
    return 0;
}

} // namespace

unsigned long TopLevelOf(X11Display& display, unsigned long window) noexcept {
    return WalkUp(display, window, false);
}

namespace {

long ProcessIdOf(X11Display& display, Window window) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Stays -1, which no process has as its id, when the property is missing or has another type
    // or format.
    long pid = -1;
    if (XGetWindowProperty(D(display), window, display.AtomOf("_NET_WM_PID"), 0, 1, False, XA_CARDINAL, &type,
                           &format, &count, &after, &data) == Success &&
        data && format == 32 && count == 1)
        pid = *reinterpret_cast<const long*>(data);
    if (data) XFree(data);
    return pid;
}

// The children come in stacking order, the bottom one first; a window that is gone gives an empty
// list. Filling the list can throw std::bad_alloc, which TallestProcessWindow catches.
std::vector<Window> ChildrenOf(Display* d, Window window) {
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> list;
    if (XQueryTree(d, window, &root, &parent, &children, &count) && children)
        list.assign(children, children + count);
    if (children) XFree(children);
    return list;
}

// The managed window inside a child of the root: itself when the window
// manager put WM_STATE on it, else the first below it that has it, else
// the child itself (no window manager).
Window ClientInside(X11Display& display, Window top) {
    if (HasWMState(display, top)) return top;
    // The search goes level by level, so a managed window nearer to the frame wins over a deeper
    // one. It looks at children, grandchildren and great-grandchildren and then settles for top.
    std::vector<Window> level = ChildrenOf(D(display), top);
    // Frames hold their client a level or two down.
    for (int depth = 0; depth < 3 && !level.empty(); ++depth) {
        std::vector<Window> next;
        for (Window w : level) {
            if (HasWMState(display, w)) return w;
            for (Window c : ChildrenOf(D(display), w)) next.push_back(c);
        }
        level.swap(next);
    }
    return top;
}

} // namespace

unsigned long ClientTopLevelOf(X11Display& display, unsigned long window) noexcept {
    return WalkUp(display, window, true);
}

unsigned long TallestProcessWindow(X11Display& display) noexcept {
    Display* d = D(display);
    X11ErrorTrap trap;
    const long self = long(getpid());
    Window best = 0;
    int bestHeight = -1;
    // The function is noexcept, so a std::bad_alloc from the window lists would end the process if
    // it left here.
    try {
        for (Window top : ChildrenOf(d, display.Root())) {
            XWindowAttributes frame{};
            // Override-redirect windows are mostly menus and tooltips, which do not count as a
            // main window.
            if (!XGetWindowAttributes(d, top, &frame) || frame.map_state != IsViewable ||
                frame.override_redirect)
                continue;
            const Window client = ClientInside(display, top);
            // The record may be kept for the client while the root's child is a window manager's
            // frame, so both are looked up. The process id is read from the client, as a frame
            // belongs to the window manager.
            if (display.FindRecord(top) || display.FindRecord(client) || ProcessIdOf(display, client) != self)
                continue;
            XWindowAttributes shown{};
            // The frame can be viewable while its client is not, so the client is checked as well.
            if (!XGetWindowAttributes(d, client, &shown) || shown.map_state != IsViewable) continue;
            // Compares the client's height without the frame. Of equal heights the first stays,
            // the lower one in the stacking order: with 400, 600 and 600 the second window wins.
            if (shown.height > bestHeight) {
                best = client;
                bestHeight = shown.height;
            }
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return best;
}

void SendKey(X11Display& display, unsigned long target, uint32_t keyCode, uint32_t state,
             bool press) noexcept {
    Display* d = D(display);
    X11ErrorTrap trap;
    XEvent e{};
    e.xkey.type = press ? KeyPress : KeyRelease;
    e.xkey.display = d;
    e.xkey.window = target;
    e.xkey.root = display.Root();
    e.xkey.subwindow = None;
    e.xkey.time = CurrentTime;
    e.xkey.same_screen = True;
    e.xkey.keycode = keyCode;
    e.xkey.state = state;
    // With propagation on, an event that no client selected on the target climbs to the nearest
    // ancestor where one did. Receivers see it marked as sent by a client, and some toolkits
    // ignore such keys.
    XSendEvent(d, target, True, press ? KeyPressMask : KeyReleaseMask, &e);
}

bool GrabPointer(X11Display& display, unsigned long window, bool grab) noexcept {
    Display* d = D(display);
    if (!grab) {
        XUngrabPointer(d, CurrentTime);
        return true;
    }
    // With owner_events False, pointer events are reported relative to this window wherever the
    // pointer is, also over the program's other windows. The grab fails, giving false, when the
    // window is not viewable or another client holds the pointer. Releasing ignores the window.
    return XGrabPointer(d, window, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                        GrabModeAsync, GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
}

bool QueryPointer(X11Display& display, unsigned long window, int32_t& rootX, int32_t& rootY, int32_t& x,
                  int32_t& y, uint8_t& modifiers) noexcept {
    X11ErrorTrap trap;
    Window root = None, child = None;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    // Gives False also when the pointer is on another screen; the results then keep their old
    // values.
    if (!XQueryPointer(D(display), window, &root, &child, &rx, &ry, &wx, &wy, &mask)) return false;
    rootX = rx;
    rootY = ry;
    x = wx;
    y = wy;
    // Buttons take the low bits and keys start at 0x10, so button 1 with Shift gives 0x41.
    modifiers = 0;
    if (mask & Button1Mask) modifiers |= 0x01;
    if (mask & Button2Mask) modifiers |= 0x02;
    if (mask & Button3Mask) modifiers |= 0x04;
    if (mask & ControlMask) modifiers |= 0x10;
    if (mask & Mod1Mask) modifiers |= 0x20;
    if (mask & ShiftMask) modifiers |= 0x40;
    return true;
}

void SetStandardCursor(X11Display& display, unsigned long window, int32_t kind) noexcept {
    // The cursor font's shapes of kinds 0 to 15; 13 is the hidden pointer.
    static constexpr unsigned int shapes[16] = {
        XC_left_ptr,
        XC_watch,
        XC_crosshair,
        XC_xterm,
        XC_hand2,
        XC_circle,
        XC_left_ptr,
        XC_left_ptr,
        XC_left_ptr,
        XC_fleur,
        XC_bottom_right_corner,
        XC_sb_v_double_arrow,
        XC_sb_h_double_arrow,
        XC_left_ptr,
        XC_center_ptr,
        XC_hand2,
    };
    static unsigned long cursors[16] = {};
    static void* cursorDisplay = nullptr;
    Display* d = D(display);
    // Cursor ids belong to the connection that made them, so the cache starts anew with another
    // one. Both statics are unguarded, so the calls must come from one thread.
    if (cursorDisplay != display.Handle()) {
        std::fill(std::begin(cursors), std::end(cursors), 0ul);
        cursorDisplay = display.Handle();
    }
    // A kind outside the table falls back to the arrow: -1 and 16 both become 0.
    const int32_t k = kind >= 0 && kind < 16 ? kind : 0;
    if (!cursors[k]) {
        if (k == 13) {
            // One transparent pixel.
            static const char empty[1] = {0};
            // The bitmap serves as its own mask, and a mask bit of 0 leaves the screen as it is,
            // so nothing is drawn. The cursor does not need the pixmap once it is made.
            Pixmap blank = XCreateBitmapFromData(d, window, empty, 1, 1);
            XColor black{};
            cursors[k] = XCreatePixmapCursor(d, blank, blank, &black, &black, 0, 0);
            XFreePixmap(d, blank);
        } else {
            cursors[k] = XCreateFontCursor(d, shapes[k]);
        }
    }
    X11ErrorTrap trap;
    XDefineCursor(d, window, cursors[k]);
}

unsigned long CreateImageCursor(X11Display& display, const uint32_t* pixels, int32_t width, int32_t height,
                                int32_t hotX, int32_t hotY, uint8_t threshold) noexcept {
    if (!pixels || width <= 0 || height <= 0) return 0;
    XcursorImage* image = XcursorImageCreate(width, height);
    if (!image) return 0;
    // The hot spot must lie inside the image: 40 in a cursor 32 wide becomes 31.
    image->xhot = unsigned(std::clamp(hotX, 0, width - 1));
    image->yhot = unsigned(std::clamp(hotY, 0, height - 1));
    for (int64_t i = 0; i < int64_t(width) * height; ++i) {
        // With a threshold of 128, 0x7FFF0000 becomes 0 and 0x80FF0000 becomes 0xFFFF0000. At full
        // alpha the premultiplied colour equals the plain one, so no scaling is needed.
        const uint32_t p = pixels[i];
        // Xcursor takes premultiplied ARGB; opaque or nothing, by the threshold.
        image->pixels[i] = (p >> 24) < threshold ? 0u : (p | 0xFF000000u);
    }
    // The cursor lives on in the server after the image is destroyed; the caller owns it and gives
    // it back through FreeCursor.
    const Cursor cursor = XcursorImageLoadCursor(D(display), image);
    XcursorImageDestroy(image);
    return cursor;
}

// A cursor of 0 makes the window show its parent's.
void SetCursor(X11Display& display, unsigned long window, unsigned long cursor) noexcept {
    X11ErrorTrap trap;
    XDefineCursor(D(display), window, cursor);
}

// The server keeps a freed cursor until no window uses it, so it may still be set on one.
void FreeCursor(X11Display& display, unsigned long cursor) noexcept {
    if (cursor) XFreeCursor(D(display), cursor);
}

void InvertFrame(X11Display& display, int32_t x, int32_t y, int32_t width, int32_t height) noexcept {
    Display* d = D(display);
    XGCValues values{};
    // Inverting is its own reverse: the same call a second time restores the screen.
    // IncludeInferiors lets the frame cross the windows on the root, which would otherwise clip
    // it.
    values.function = GXinvert;
    values.subwindow_mode = IncludeInferiors;
    values.plane_mask = 0x00FFFFFF;
    GC gc = XCreateGC(d, display.Root(), GCFunction | GCSubwindowMode | GCPlaneMask, &values);
    // Four nested outlines make a frame four pixels thick. XDrawRectangle covers one pixel more
    // than the width, so at x = 10 and width 100 the first spans 10 to 110 and the next 11 to 109;
    // none overlap, which would undo the inversion. Small frames get fewer outlines.
    for (int32_t i = 0; i < 4; ++i)
        if (width - 2 * i > 0 && height - 2 * i > 0)
            XDrawRectangle(d, display.Root(), gc, x + i, y + i, unsigned(width - 2 * i),
                           unsigned(height - 2 * i));
    XFreeGC(d, gc);
    // Sends the drawing off at once; it would otherwise wait in Xlib's buffer until a later call
    // flushes it.
    XFlush(d);
}

// The buffer must hold width times height pixels, filled row by row from the top: with a width of
// 10, row 2 and column 3 go to index 23. An area outside the window, or a window that is not
// viewable, is a BadMatch error and gives false. The alpha byte is set because a visual of depth
// 24 does not define it.
bool ReadPixels(X11Display& display, unsigned long window, int32_t x, int32_t y, int32_t width,
                int32_t height, uint32_t* pixels) noexcept {
    X11ErrorTrap trap;
    XImage* image =
        XGetImage(D(display), window, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image) return false;
    for (int32_t row = 0; row < height; ++row)
        for (int32_t column = 0; column < width; ++column)
            pixels[int64_t(row) * width + column] = uint32_t(XGetPixel(image, column, row)) | 0xFF000000u;
    XDestroyImage(image);
    return !trap.Failed();
}

} // namespace X11Window
