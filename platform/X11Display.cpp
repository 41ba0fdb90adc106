/*
 * Keeps one counted connection to the X server and turns its events into X11Event values. Open
 * connects on the first call and Close disconnects on the last; in between, a caller waits in
 * WaitForEvents and drains NextEvent, which hands events of windows with a record to Translate,
 * where the drop target looks first. Positions queued before a pointer warp are corrected on the
 * way. The error trap and the loss scope swap Xlib's process-wide handlers while they live. After
 * a loss, a flag makes later calls skip their requests.
 */
#include "platform/X11Display.h"
#include "platform/X11DropTarget.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// Set only once Connect has succeeded, so it stays null while a connection is being set up. No
// lock guards it.
X11Display* current = nullptr;

Display* D(void* handle) {
    return static_cast<Display*>(handle);
}

// The error trap's state: nested traps share one handler.
thread_local int trapDepth = 0;
// Cleared only when an outermost trap opens, so an error inside a nested trap still shows in the
// outer one.
thread_local bool trapFailed = false;
XErrorHandler trapPrevious = nullptr;

// Errors of other connections go to the handler that was there before the trap. Xlib ignores the
// return value.
int TrapHandler(Display* display, XErrorEvent* error) {
    if (current && display == current->Handle()) {
        trapFailed = true;
        return 0;
    }
    return trapPrevious ? trapPrevious(display, error) : 0;
}

// The loss scope's state: nested scopes share one handler. ours is the
// connection's Display* from its opening on, so that a loss while it is
// still being set up is ours as well.
Display* ours = nullptr;
int lossScopeDepth = 0;
XIOErrorHandler lossPrevious = nullptr;

int LossHandler(Display* display) {
    // Returning lets Xlib go on to the connection's exit handler, which
    // marks it lost and returns instead of exiting.
    if (display == ours) return 0;
    return lossPrevious ? lossPrevious(display) : 0;
}

// Lock keys and the other modifier bits are dropped. With ControlMask and Button1Mask set the
// result is 0x10 | 0x01 = 0x11.
uint8_t ModifiersFromState(unsigned int state) {
    uint8_t m = 0;
    if (state & Button1Mask) m |= 0x01;
    if (state & Button2Mask) m |= 0x02;
    if (state & Button3Mask) m |= 0x04;
    if (state & ControlMask) m |= 0x10;
    if (state & Mod1Mask) m |= 0x20;
    if (state & ShiftMask) m |= 0x40;
    return m;
}

// Buttons from 4 up have no bit: the 0 leaves the modifiers unchanged both when it is or-ed in and
// when its complement masks them.
uint8_t ButtonBit(unsigned int button) {
    return button == 1 ? 0x01 : button == 2 ? 0x02 : button == 3 ? 0x04 : 0;
}

} // namespace

// Works by offset within runs of consecutive keysyms: XK_b gives 'B' (66), XK_F5 gives 112 + 4 =
// 116, XK_KP_3 gives 96 + 3 = 99. Both letter cases share a code; 0 means the key has none.
int32_t X11KeyCodeFromKeySym(unsigned long keySym) noexcept {
    if (keySym >= XK_a && keySym <= XK_z) return int32_t('A' + (keySym - XK_a));
    if (keySym >= XK_A && keySym <= XK_Z) return int32_t('A' + (keySym - XK_A));
    if (keySym >= XK_0 && keySym <= XK_9) return int32_t('0' + (keySym - XK_0));
    if (keySym >= XK_F1 && keySym <= XK_F24) return int32_t(112 + (keySym - XK_F1));
    if (keySym >= XK_KP_0 && keySym <= XK_KP_9) return int32_t(96 + (keySym - XK_KP_0));
    struct Entry {
        unsigned long keySym;
        int32_t code;
    };
    // Several keysyms may share a code: the keypad sends its own symbols for navigation, and
    // Shift+Tab usually arrives as XK_ISO_Left_Tab.
    static constexpr Entry table[] = {
        {XK_BackSpace, 8},     {XK_Tab, 9},           {XK_ISO_Left_Tab, 9},
        {XK_Return, 13},       {XK_KP_Enter, 13},     {XK_Escape, 27},
        {XK_space, 32},        {XK_Prior, 33},        {XK_KP_Prior, 33},
        {XK_Next, 34},         {XK_KP_Next, 34},      {XK_End, 35},
        {XK_KP_End, 35},       {XK_Home, 36},         {XK_KP_Home, 36},
        {XK_Left, 37},         {XK_KP_Left, 37},      {XK_Up, 38},
        {XK_KP_Up, 38},        {XK_Right, 39},        {XK_KP_Right, 39},
        {XK_Down, 40},         {XK_KP_Down, 40},      {XK_Print, 42},
        {XK_Insert, 45},       {XK_KP_Insert, 45},    {XK_Delete, 46},
        {XK_KP_Delete, 46},    {XK_Help, 47},         {XK_Shift_L, 16},
        {XK_Shift_R, 16},      {XK_Control_L, 17},    {XK_Control_R, 17},
        {XK_Alt_L, 18},        {XK_Alt_R, 18},        {XK_Pause, 19},
        {XK_Caps_Lock, 20},    {XK_KP_Multiply, 106}, {XK_KP_Add, 107},
        {XK_KP_Subtract, 109}, {XK_KP_Decimal, 110},  {XK_KP_Divide, 111},
        {XK_Num_Lock, 144},    {XK_Scroll_Lock, 145}, {XK_semicolon, 186},
        {XK_equal, 187},       {XK_comma, 188},       {XK_minus, 189},
        {XK_period, 190},      {XK_slash, 191},       {XK_grave, 192},
        {XK_bracketleft, 219}, {XK_backslash, 220},   {XK_bracketright, 221},
        {XK_apostrophe, 222},
    };
    for (const Entry& e : table)
        if (e.keySym == keySym) return e.code;
    return 0;
}

// Each successful call needs one Close. A failed connection leaves current null, so a later call
// tries again.
X11Display* X11Display::Open() {
    if (!current) {
        auto* connection = new X11Display;
        if (!connection->Connect()) {
            delete connection;
            return nullptr;
        }
        current = connection;
    }
    ++current->references;
    return current;
}

X11Display* X11Display::Current() noexcept {
    return current;
}

// After two Opens the first Close only lowers the count to 1; the second deletes the connection.
// current is cleared after the delete, so Current still finds the object while its destructor
// runs.
void X11Display::Close() noexcept {
    if (!current || --current->references > 0) return;
    delete current;
    current = nullptr;
}

// May fail at any step: Open then deletes the object, and the destructor copes with whatever has
// been made so far.
bool X11Display::Connect() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return false;
    display = XOpenDisplay(name);
    if (!display) return false;
    ours = D(display);
    // Xlib would otherwise end the process after an I/O error. The handler keeps the address of
    // this object, which therefore must not move while the connection is open.
    XSetIOErrorExitHandler(
        D(display), [](Display*, void* self) { static_cast<X11Display*>(self)->MarkLost(); }, this);
    // Non-blocking, so that TakeWake returns at once when nobody has called Wake. A failure leaves
    // a negative descriptor, which the users of wakeFd test for.
    wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Two keys, so that one window can have a record and an input context without one entry
    // replacing the other.
    context = int(XUniqueContext());
    inputContextKey = int(XUniqueContext());
    // Held keys then repeat as presses only, without a release between.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(D(display), True, &supported);
    // May be null; key presses then get their text from XLookupString.
    inputMethod = XOpenIM(D(display), nullptr, nullptr, nullptr);
    // Interned at once: embedders look the XEmbed atoms up only if they exist.
    for (const char* name : {"_XEMBED_INFO", "_XEMBED", "WM_DELETE_WINDOW", "UTF8_STRING"}) AtomOf(name);
    // The server may have gone during the setup, which MarkLost has noted by now.
    return !lost;
}

X11Display::~X11Display() {
    // Goes first, while the connection it was given a reference to is still open.
    delete dropTarget;
    {
        // Closing talks to the server and may be what discovers the loss. That is also why lost is
        // tested again after XCloseIM.
        X11ServerLossScope scope;
        if (inputMethod && !lost) XCloseIM(static_cast<XIM>(inputMethod));
        // A lost connection is left open: the close hooks of its extensions
        // (GLX among them) would work on a server that is gone.
        if (display && !lost) XCloseDisplay(D(display));
    }
    if (ours == display) ours = nullptr;
    if (wakeFd >= 0) ::close(wakeFd);
}

// Runs from within Xlib's I/O error handling. The flag is set first, so it holds even if no
// eventfd can be made.
void X11Display::MarkLost() noexcept {
    lost = true;
    // Run loops watch the descriptor, and a broken socket stays readable
    // for ever: an eventfd that nobody writes takes its number, neither
    // readable nor free for reuse while Xlib still holds it.
    const int parked = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // dup3 closes the socket and puts the eventfd under its number in one step; closing parked
    // then drops only the spare number.
    if (parked < 0) return;
    ::dup3(parked, ConnectionNumber(D(display)), O_CLOEXEC);
    ::close(parked);
}

// The number stays the same after a loss, so a run loop that has registered it needs no change.
int X11Display::ConnectionFd() const noexcept {
    return ConnectionNumber(D(display));
}

unsigned long X11Display::Root() const noexcept {
    return DefaultRootWindow(D(display));
}

// Adds 1 to the eventfd's counter, which makes it readable and ends a poll in WaitForEvents. No
// Xlib call is involved. A write that fails because the counter is full can be ignored, as the
// descriptor is readable then anyway.
void X11Display::Wake() noexcept {
    const uint64_t one = 1;
    if (wakeFd >= 0) (void)!::write(wakeFd, &one, sizeof one);
}

// The read resets the counter, so three Wakes before it give one true and then false.
bool X11Display::TakeWake() noexcept {
    uint64_t count = 0;
    return wakeFd >= 0 && ::read(wakeFd, &count, sizeof count) == ssize_t(sizeof count) && count > 0;
}

// XPending also flushes the output buffer and reads what has arrived, without blocking.
bool X11Display::Pending() noexcept {
    return !lost && XPending(D(display)) > 0;
}

// True means an event or a wake-up, without telling which; false means a timeout or a failed poll.
// Requests are flushed first, as their answers would otherwise never come. Events already in
// Xlib's queue are checked before the poll, because they no longer make the socket readable. A
// negative timeout waits without limit.
bool X11Display::WaitForEvents(int32_t timeoutMs) noexcept {
    if (!lost) XFlush(D(display));
    if (!lost && XPending(D(display)) > 0) return true;
    // A lost connection still waits, for wake-ups only: loops that wait
    // here do not spin.
    pollfd fds[2] = {{ConnectionFd(), POLLIN, 0}, {wakeFd, POLLIN, 0}};
    for (;;) {
        const int n = ::poll(fds, wakeFd >= 0 ? 2 : 1, timeoutMs);
        // A signal starts the wait again with the full timeout, so it can last longer than
        // timeoutMs.
        if (n < 0 && errno == EINTR) continue;
        return n > 0;
    }
}

void X11Display::Flush() noexcept {
    if (!lost) XFlush(D(display));
}

// A round trip: on return the server has processed every earlier request and its errors have been
// delivered. False keeps the queued events.
void X11Display::Sync() noexcept {
    if (!lost) XSync(D(display), False);
}

// Stores the bare pointer, and null removes it. The record must be removed before it is freed, or
// FindRecord would return a dangling pointer. The table is on the client's side, so this works
// after a loss too.
void X11Display::SetRecord(unsigned long window, void* record) noexcept {
    if (record)
        XSaveContext(D(display), window, XContext(context), static_cast<XPointer>(record));
    else
        XDeleteContext(D(display), window, XContext(context));
}

void* X11Display::FindRecord(unsigned long window) const noexcept {
    XPointer found = nullptr;
    if (XFindContext(D(display), window, XContext(context), &found) != 0) return nullptr;
    return found;
}

// Creates the atom if the server does not have it yet, so 0 stands for a lost connection. Xlib
// caches atoms, which keeps repeated lookups during event handling cheap.
unsigned long X11Display::AtomOf(const char* name) const noexcept {
    if (lost) return 0;
    return XInternAtom(D(display), name, False);
}

// If no context can be made, nothing is saved for the window, and Translate finds none and falls
// back to XLookupString.
void X11Display::CreateInputContext(unsigned long window) noexcept {
    if (!inputMethod || lost) return;
    XIC ic = XCreateIC(static_cast<XIM>(inputMethod), XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                       XNClientWindow, window, XNFocusWindow, window, nullptr);
    if (ic) XSaveContext(D(display), window, XContext(inputContextKey), reinterpret_cast<XPointer>(ic));
}

void X11Display::DestroyInputContext(unsigned long window) noexcept {
    XPointer found = nullptr;
    if (XFindContext(D(display), window, XContext(inputContextKey), &found) != 0) return;
    // The input method of a lost connection may wait for its server.
    if (!lost) XDestroyIC(reinterpret_cast<XIC>(found));
    // The entry goes even when the connection is lost, as it is kept on the client's side.
    XDeleteContext(D(display), window, XContext(inputContextKey));
}

// Skips events that mean nothing to the caller until one translates; false once the queue is empty
// or the connection lost. XNextEvent does not block here, because XPending has just found an
// event.
bool X11Display::NextEvent(X11Event& event) {
    XEvent x;
    // XNextEvent on a lost connection reads from a socket that is gone.
    while (!lost && XPending(D(display)) > 0) {
        XNextEvent(D(display), &x);
        // Handled before the record lookup, since it concerns no particular window. Without the
        // refresh, Xlib would go on translating keys with the old layout.
        if (x.type == MappingNotify) {
            XRefreshKeyboardMapping(&x.xmapping);
            continue;
        }
        // Also drops events still queued for a window whose record has been removed.
        if (!FindRecord(x.xany.window)) continue;
        if (Translate(&x, event)) return true;
    }
    return false;
}

// The event is reset first, so fields a case does not set keep their defaults. When the result is
// false its contents mean nothing.
bool X11Display::Translate(void* xEvent, X11Event& event) {
    XEvent& x = *static_cast<XEvent*>(xEvent);
    event = X11Event{};
    event.window = x.xany.window;
    if (!dropTarget) dropTarget = new X11DropTarget(*this);
    // The drop target may consume an event without any outcome for the caller; the kind is then
    // Nothing and NextEvent moves on.
    if (dropTarget->Handle(xEvent, event)) return event.kind != X11Event::Nothing;
    switch (x.type) {
    case Expose:
        event.kind = X11Event::Exposed;
        event.x = x.xexpose.x;
        event.y = x.xexpose.y;
        event.width = x.xexpose.width;
        event.height = x.xexpose.height;
        return true;
    case ConfigureNotify:
        // With differing windows the event reports a child of the window that receives it, not the
        // window itself.
        if (x.xconfigure.window != x.xconfigure.event) return false;
        event.kind = X11Event::Configured;
        // Window managers send synthetic events with a position relative to the root, while the
        // server's own are relative to the parent. The receiver needs the flag to tell them apart.
        event.synthetic = x.xconfigure.send_event;
        event.x = x.xconfigure.x;
        event.y = x.xconfigure.y;
        event.width = x.xconfigure.width;
        event.height = x.xconfigure.height;
        return true;
    case FocusIn:
    case FocusOut:
        // Focus moving between our window and its children, or following the
        // pointer or a grab, is no change of the window's focus.
        if (x.xfocus.detail == NotifyInferior || x.xfocus.detail == NotifyPointer ||
            x.xfocus.mode == NotifyGrab || x.xfocus.mode == NotifyUngrab)
            return false;
        event.kind = x.type == FocusIn ? X11Event::FocusGained : X11Event::FocusLost;
        return true;
    case ClientMessage:
        if (x.xclient.message_type == AtomOf("WM_PROTOCOLS") &&
            static_cast<unsigned long>(x.xclient.data.l[0]) == AtomOf("WM_DELETE_WINDOW")) {
            event.kind = X11Event::CloseRequest;
            return true;
        }
        return false;
    case KeyPress:
    case KeyRelease: {
        event.kind = x.type == KeyPress ? X11Event::KeyDown : X11Event::KeyUp;
        event.synthetic = x.xkey.send_event;
        event.modifiers = ModifiersFromState(x.xkey.state);
        event.serverKeyCode = x.xkey.keycode;
        event.serverState = x.xkey.state;
        event.x = x.xkey.x;
        event.y = x.xkey.y;
        event.time = uint32_t(x.xkey.time);
        KeySym keySym = NoSymbol;
        // Only a press produces text; a release gets its code from the unshifted key alone.
        if (x.type == KeyPress) {
            XPointer found = nullptr;
            char buffer[sizeof event.text] = {};
            int length = 0;
            if (XFindContext(D(display), x.xkey.window, XContext(inputContextKey), &found) == 0) {
                Status status = 0;
                length = Xutf8LookupString(reinterpret_cast<XIC>(found), &x.xkey, buffer, sizeof buffer - 1,
                                           &keySym, &status);
                // On a buffer overflow the length is the size needed, not bytes written, so text
                // that does not fit is dropped whole.
                if (status != XLookupChars && status != XLookupBoth) length = 0;
                // The input method delivered text without a key symbol, so the unshifted one
                // stands in.
                if (status == XLookupChars) keySym = XLookupKeysym(&x.xkey, 0);
            } else {
                length = XLookupString(&x.xkey, buffer, sizeof buffer - 1, &keySym, nullptr);
            }
            // Delete is a command key, not text: X gives it DEL (127), while
            // the virtual-key translation gives it no character.
            if (keySym == XK_Delete || keySym == XK_KP_Delete) length = 0;
            if (length > 0 && length < int(sizeof buffer)) std::memcpy(event.text, buffer, size_t(length));
        }
        // The code follows the unshifted key, as virtual keys do.
        const KeySym base = XLookupKeysym(&x.xkey, 0);
        event.keyCode = X11KeyCodeFromKeySym(base != NoSymbol ? base : keySym);
        // Shift+1 on a US layout has the base XK_1 and gives 49 at once. On a French layout the
        // base is an ampersand, which has no code, and the shifted XK_1 gives 49 here.
        if (!event.keyCode && keySym != NoSymbol) event.keyCode = X11KeyCodeFromKeySym(keySym);
        return true;
    }
    case ButtonPress:
    case ButtonRelease:
        event.kind = x.type == ButtonPress ? X11Event::ButtonDown : X11Event::ButtonUp;
        event.button = int32_t(x.xbutton.button);
        event.x = x.xbutton.x;
        event.y = x.xbutton.y;
        ShiftForWarps(x.xany.serial, event.x, event.y);
        event.time = uint32_t(x.xbutton.time);
        event.modifiers = ModifiersFromState(x.xbutton.state);
        // X reports the buttons as they were just before the event. A left press arrives without
        // Button1Mask and must gain 0x01; its release arrives with it and must lose it.
        if (x.type == ButtonPress)
            event.modifiers |= ButtonBit(x.xbutton.button);
        else
            event.modifiers &= uint8_t(~ButtonBit(x.xbutton.button));
        return true;
    case MotionNotify:
        event.kind = X11Event::Motion;
        event.x = x.xmotion.x;
        event.y = x.xmotion.y;
        ShiftForWarps(x.xany.serial, event.x, event.y);
        event.time = uint32_t(x.xmotion.time);
        event.modifiers = ModifiersFromState(x.xmotion.state);
        return true;
    case LeaveNotify:
        // A grab, or the pointer entering a child window, does not count as leaving.
        if (x.xcrossing.mode != NotifyNormal || x.xcrossing.detail == NotifyInferior) return false;
        event.kind = X11Event::PointerLeft;
        event.x = x.xcrossing.x;
        event.y = x.xcrossing.y;
        event.modifiers = ModifiersFromState(x.xcrossing.state);
        return true;
    case MapNotify:
        event.kind = X11Event::Mapped;
        return true;
    case UnmapNotify:
        event.kind = X11Event::Unmapped;
        return true;
    default:
        return false;
    }
}

// Moves the pointer relative to where it is and notes the shift, so that ShiftForWarps can correct
// events from before it. A zero shift succeeds without a request.
bool X11Display::WarpPointerBy(int32_t dx, int32_t dy) noexcept {
    if (lost) return false;
    if (dx == 0 && dy == 0) return true;
    Display* d = D(display);
    Window root = None, child = None;
    int before[2] = {}, after[2] = {}, wx = 0, wy = 0;
    unsigned int mask = 0;
    XQueryPointer(d, Root(), &root, &child, &before[0], &before[1], &wx, &wy, &mask);
    // The serial number the warp request is about to get; no other request may come between this
    // line and XWarpPointer.
    const unsigned long serial = NextRequest(d);
    XWarpPointer(d, None, None, 0, 0, 0, 0, dx, dy);
    // The reply comes after the warp has been carried out, and events made before it arrive before
    // it, so MotionQueuedAt can find the warp's motion.
    XQueryPointer(d, Root(), &root, &child, &after[0], &after[1], &wx, &wy, &mask);
    // A pointer that stood still was refused, or went through while the
    // user moved it back by as much between the two queries (a fast mouse
    // moving one pixel at a time does so often): the warp's own motion,
    // made while the server had just carried it out, tells the two apart.
    if (after[0] == before[0] && after[1] == before[1] && !MotionQueuedAt(serial)) return false;
    try {
        warps.push_back({serial, dx, dy});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// An event carries the serial of the last request the server had processed when it was made, so
// motion caused by the warp itself has exactly the warp's serial.
bool X11Display::MotionQueuedAt(unsigned long serial) noexcept {
    if (lost) return false;
    struct Search {
        unsigned long serial;
        bool found;
    } search{serial, false};
    // The predicate keeps every event where it is: the queue is only read.
    XEvent unused;
    // The call never reports a match, so the answer travels through arg.
    XCheckIfEvent(
        D(display), &unused,
        [](Display*, XEvent* x, XPointer arg) -> Bool {
            auto* s = reinterpret_cast<Search*>(arg);
            if (x->type == MotionNotify && x->xany.serial == s->serial) s->found = true;
            return False;
        },
        reinterpret_cast<XPointer>(&search));
    return search.found;
}

// Restates a position from before a warp as if the warp had already happened. After a warp by
// -100, 0 with serial 500, an event with serial 498 at x = 320 becomes 220; one with serial 500
// removes the entry and stays as it is. Shifts of several outstanding warps add up.
void X11Display::ShiftForWarps(unsigned long serial, int32_t& x, int32_t& y) noexcept {
    // Serials grow: once an event comes from after a warp, every later one does.
    std::erase_if(warps, [serial](const PendingWarp& w) { return serial >= w.serial; });
    for (const PendingWarp& w : warps) {
        x += w.dx;
        y += w.dy;
    }
}

// The resource string dates from the opening of the connection, so a later change of the setting
// is not seen.
double X11Display::GetDPI() const noexcept {
    const char* resources = XResourceManagerString(D(display));
    if (!resources) return 96.0;
    const char* at = std::strstr(resources, "Xft.dpi:");
    if (!at) return 96.0;
    // 8 is the length of "Xft.dpi:", and strtod skips the blanks after it. A value that is no
    // number gives 0 and so 96.
    const double dpi = std::strtod(at + 8, nullptr);
    return dpi > 0 ? dpi : 96.0;
}

// Never empty, with the primary monitor first if there is one; GetWorkArea and GetPrimaryWorkArea
// rely on both. Right and bottom are inclusive: 1920 pixels from x = 0 end at 1919.
std::vector<X11Rect> X11Display::GetMonitors() const {
    std::vector<X11Rect> monitors;
    int eventBase = 0, errorBase = 0;
    if (!lost && XRRQueryExtension(D(display), &eventBase, &errorBase)) {
        int count = 0;
        XRRMonitorInfo* info = XRRGetMonitors(D(display), Root(), True, &count);
        for (int i = 0; info && i < count; ++i) {
            const X11Rect r{info[i].x, info[i].y, info[i].x + info[i].width - 1,
                            info[i].y + info[i].height - 1};
            if (info[i].primary)
                monitors.insert(monitors.begin(), r);
            else
                monitors.push_back(r);
        }
        if (info) XRRFreeMonitors(info);
    }
    // Without RandR, or after a loss, the whole screen counts as one monitor. Its size comes from
    // data Xlib holds, so no request is needed.
    if (monitors.empty()) {
        Screen* screen = DefaultScreenOfDisplay(D(display));
        monitors.push_back({0, 0, WidthOfScreen(screen) - 1, HeightOfScreen(screen) - 1});
    }
    return monitors;
}

namespace {

// _NET_WORKAREA of the first desktop, or an empty rectangle.
X11Rect NetWorkArea(Display* display, Window root, unsigned long atom) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    X11Rect area;
    if (XGetWindowProperty(display, root, atom, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data && format == 32 && count >= 4) {
        // Xlib delivers format 32 as an array of long, even where long has 64 bits. The values are
        // x, y, width and height: 0, 27, 1920, 1053 becomes 0, 27, 1919, 1079.
        const long* v = reinterpret_cast<const long*>(data);
        area = {int32_t(v[0]), int32_t(v[1]), int32_t(v[0] + v[2] - 1), int32_t(v[1] + v[3] - 1)};
    }
    if (data) XFree(data);
    return area;
}

// Rectangles that do not meet give right < left or bottom < top, which the caller has to test.
X11Rect Intersect(const X11Rect& a, const X11Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// 0 for a point inside, otherwise measured to the nearest edge or corner: 10 pixels right of the
// rectangle gives 100. 64 bits, as the square of 50000 already exceeds 32.
int64_t DistanceSquared(const X11Rect& r, int32_t x, int32_t y) {
    const int64_t dx = x < r.left ? r.left - x : x > r.right ? x - r.right : 0;
    const int64_t dy = y < r.top ? r.top - y : y > r.bottom ? y - r.bottom : 0;
    return dx * dx + dy * dy;
}

} // namespace

// The desktop's work area is one rectangle across all monitors, so it is cut to the monitor
// nearest the point. With two 1920x1080 monitors side by side and the area 0, 27, 3839, 1079, the
// point 2000, 10 gives 1920, 27, 3839, 1079. On a tie the earlier monitor wins.
X11Rect X11Display::GetWorkArea(int32_t x, int32_t y) const {
    const std::vector<X11Rect> monitors = GetMonitors();
    const X11Rect* nearest = &monitors.front();
    for (const X11Rect& m : monitors)
        if (DistanceSquared(m, x, y) < DistanceSquared(*nearest, x, y)) nearest = &m;
    const X11Rect area = lost ? X11Rect{} : NetWorkArea(D(display), Root(), AtomOf("_NET_WORKAREA"));
    if (area.right < area.left) return *nearest;
    const X11Rect cut = Intersect(*nearest, area);
    // An area that misses this monitor altogether leaves the whole monitor.
    return cut.right < cut.left || cut.bottom < cut.top ? *nearest : cut;
}

X11Rect X11Display::GetPrimaryWorkArea() const {
    const X11Rect primary = GetMonitors().front();
    // The corner has distance 0 to its own monitor, and being first in the list that monitor also
    // wins against one mirroring it.
    return GetWorkArea(primary.left, primary.top);
}

// Only the outermost trap installs the handler. The Sync before that delivers errors of earlier
// requests to the previous handler, so they are not blamed on the trapped code.
X11ErrorTrap::X11ErrorTrap() noexcept : previous(nullptr), outer(trapDepth == 0) {
    if (outer) {
        trapFailed = false;
        if (current) current->Sync();
        trapPrevious = XSetErrorHandler(TrapHandler);
        previous = reinterpret_cast<void*>(trapPrevious);
    }
    ++trapDepth;
}

X11ErrorTrap::~X11ErrorTrap() {
    // Errors of the trapped requests must arrive while TrapHandler is still installed.
    if (current) current->Sync();
    if (--trapDepth == 0 && outer) {
        XSetErrorHandler(reinterpret_cast<XErrorHandler>(previous));
        trapPrevious = nullptr;
    }
}

// Errors arrive asynchronously, hence the round trip before the flag is read. A lost connection
// counts as a failure, since its requests can no longer report one.
bool X11ErrorTrap::Failed() noexcept {
    if (!current) return trapFailed;
    current->Sync();
    return trapFailed || current->IsLost();
}

// Only the outermost scope installs the handler and remembers the previous one; a nested scope
// would otherwise save LossHandler itself, which would then call itself for other connections.
X11ServerLossScope::X11ServerLossScope() noexcept {
    if (lossScopeDepth++ == 0) lossPrevious = XSetIOErrorHandler(LossHandler);
}

X11ServerLossScope::~X11ServerLossScope() {
    if (--lossScopeDepth > 0) return;
    XSetIOErrorHandler(lossPrevious);
    lossPrevious = nullptr;
}
