#include "platform/X11Clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

constexpr int32_t kTransfers = 8;

int64_t NowMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string Latin1FromUtf8(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        uint32_t code = c;
        size_t length = 1;
        if (c >= 0xF0) {
            length = 4;
        } else if (c >= 0xE0) {
            length = 3;
        } else if (c >= 0xC0) {
            length = 2;
            if (i + 1 < utf8.size())
                code = uint32_t(c & 0x1F) << 6 | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F);
        }
        out.push_back(length == 1 || (length == 2 && code <= 0xFF) ? char(code) : '?');
        i += length;
    }
    return out;
}

std::string Utf8FromLatin1(const std::string& latin1) {
    std::string out;
    out.reserve(latin1.size());
    for (char ch : latin1) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out.push_back(char(c));
        } else {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

} // namespace

// One incremental send to a requestor.
struct X11Clipboard::Transfer {
    unsigned long requestor = 0;
    unsigned long property = 0;
    unsigned long type = 0;
    std::string data;
    size_t offset = 0;
    bool active = false;
};

bool X11Clipboard::IsTransferRequestor(unsigned long window) const noexcept {
    for (int32_t i = 0; i < kTransfers; ++i)
        if (transfers[i].active && transfers[i].requestor == window) return true;
    return false;
}

namespace {
// A property change of a window that an incremental send waits on.
Bool IsTransferEvent(Display*, XEvent* e, XPointer clipboard) {
    return e->type == PropertyNotify &&
           reinterpret_cast<const X11Clipboard*>(clipboard)->IsTransferRequestor(e->xproperty.window);
}
} // namespace

X11Clipboard::X11Clipboard(X11Display& connection)
    : display(connection), transfers(new Transfer[kTransfers]) {
    Display* d = static_cast<Display*>(display.Handle());
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    helper = XCreateWindow(d, display.Root(), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask,
                           &attributes);
    display.SetSelectionHandler(&OnSelectionEvent, this);
}

X11Clipboard::~X11Clipboard() {
    display.SetSelectionHandler(nullptr, nullptr);
    if (helper) {
        X11ErrorTrap trap;
        XDestroyWindow(static_cast<Display*>(display.Handle()), helper);
    }
}

bool X11Clipboard::OnSelectionEvent(void* context, void* xEvent) {
    return static_cast<X11Clipboard*>(context)->Handle(xEvent);
}

bool X11Clipboard::SetText(const std::string& utf8) {
    if (!helper || utf8.size() > kMaxBytes) return false;
    Display* d = static_cast<Display*>(display.Handle());
    text = utf8;
    XSetSelectionOwner(d, display.AtomOf("CLIPBOARD"), helper, CurrentTime);
    owned = XGetSelectionOwner(d, display.AtomOf("CLIPBOARD")) == helper;
    return owned;
}

bool X11Clipboard::Owns() noexcept {
    if (!helper) return false;
    owned = owned && XGetSelectionOwner(static_cast<Display*>(display.Handle()),
                                        display.AtomOf("CLIPBOARD")) == helper;
    return owned;
}

bool X11Clipboard::Handle(void* xEvent) {
    XEvent& e = *static_cast<XEvent*>(xEvent);
    switch (e.type) {
    case SelectionRequest:
        if (e.xselectionrequest.owner != helper) return false;
        ServeRequest(&e.xselectionrequest);
        return true;
    case SelectionClear:
        if (e.xselectionclear.window != helper) return false;
        if (e.xselectionclear.selection == display.AtomOf("CLIPBOARD")) owned = false;
        return true;
    case SelectionNotify:
        if (e.xselection.requestor != helper) return false;
        if (waiting) {
            answered = true;
            answerProperty = e.xselection.property;
        }
        return true;
    case PropertyNotify:
        if (e.xproperty.window == helper) return true;
        ContinueTransfers(&e.xproperty);
        for (int32_t i = 0; i < kTransfers; ++i)
            if (transfers[i].requestor == e.xproperty.window) return true;
        return false;
    default:
        return false;
    }
}

void X11Clipboard::ServeRequest(void* requestEvent) {
    const XSelectionRequestEvent& r = *static_cast<XSelectionRequestEvent*>(requestEvent);
    Display* d = static_cast<Display*>(display.Handle());
    const Atom utf8 = display.AtomOf("UTF8_STRING"), plain = display.AtomOf("text/plain;charset=utf-8");
    const Atom targets = display.AtomOf("TARGETS");
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = d;
    reply.requestor = r.requestor;
    reply.selection = r.selection;
    reply.target = r.target;
    reply.time = r.time;
    // Obsolete clients name no property: the target serves as one.
    const Atom property = r.property != None ? r.property : r.target;
    reply.property = None;
    X11ErrorTrap trap;
    if (owned && r.selection == display.AtomOf("CLIPBOARD")) {
        if (r.target == targets) {
            const Atom offered[4] = {targets, utf8, plain, XA_STRING};
            XChangeProperty(d, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered), 4);
            reply.property = property;
        } else if (r.target == utf8 || r.target == plain || r.target == XA_STRING) {
            std::string data = r.target == XA_STRING ? Latin1FromUtf8(text) : text;
            if (data.size() > chunkSize) {
                Transfer* slot = nullptr;
                for (int32_t i = 0; i < kTransfers && !slot; ++i)
                    if (!transfers[i].active) slot = &transfers[i];
                if (slot) {
                    *slot = Transfer{r.requestor, property, r.target, std::move(data), 0, true};
                    XSelectInput(d, r.requestor, PropertyChangeMask);
                    const long size = long(slot->data.size());
                    XChangeProperty(d, r.requestor, property, display.AtomOf("INCR"), 32, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(&size), 1);
                    reply.property = property;
                }
            } else {
                XChangeProperty(d, r.requestor, property, r.target, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(data.data()), int(data.size()));
                reply.property = property;
            }
        }
    }
    XSendEvent(d, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
}

void X11Clipboard::ContinueTransfers(void* propertyEvent) {
    const XPropertyEvent& p = *static_cast<XPropertyEvent*>(propertyEvent);
    if (p.state != PropertyDelete) return;
    Display* d = static_cast<Display*>(display.Handle());
    for (int32_t i = 0; i < kTransfers; ++i) {
        Transfer& t = transfers[i];
        if (!t.active || t.requestor != p.window || t.property != p.atom) continue;
        X11ErrorTrap trap;
        const size_t n = std::min(chunkSize, t.data.size() - t.offset);
        XChangeProperty(d, t.requestor, t.property, t.type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(t.data.data() + t.offset), int(n));
        t.offset += n;
        // The piece of length 0 ends the transfer.
        if (n == 0) {
            XSelectInput(d, t.requestor, NoEventMask);
            t = Transfer{};
        }
        return;
    }
}

X11Clipboard::Result X11Clipboard::ReadProperty(std::string& out, int64_t deadline) {
    Display* d = static_cast<Display*>(display.Handle());
    const Atom property = answerProperty;
    const long longs = long(kMaxBytes / 4 + 1);
    auto read = [&](std::string& into, Atom& type, bool& tooLarge) {
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        type = None;
        tooLarge = false;
        if (XGetWindowProperty(d, helper, property, 0, longs, True, AnyPropertyType, &type, &format, &count,
                               &after, &data) != Success)
            return false;
        if (after > 0) tooLarge = true;
        if (data && format == 8) into.assign(reinterpret_cast<const char*>(data), count);
        if (data) XFree(data);
        return true;
    };
    Atom type = None;
    bool tooLarge = false;
    std::string first;
    if (!read(first, type, tooLarge)) return Result::NoText;
    if (tooLarge) return Result::TooLarge;
    if (type != display.AtomOf("INCR")) {
        out = std::move(first);
        return Result::Text;
    }
    // Incremental: each deletion of the property asks for the next piece.
    // Changes queued before our deletion of the marker are not pieces.
    out.clear();
    bool deleted = false;
    for (;;) {
        XEvent e;
        bool got = false;
        while (!got && NowMilliseconds() < deadline) {
            if (XCheckTypedWindowEvent(d, helper, PropertyNotify, &e)) {
                if (e.xproperty.atom != property) continue;
                if (e.xproperty.state == PropertyDelete)
                    deleted = true;
                else if (deleted)
                    got = true;
                continue;
            }
            XEvent other;
            while (XCheckTypedEvent(d, SelectionRequest, &other)) Handle(&other);
            while (XCheckIfEvent(d, &other, &IsTransferEvent, reinterpret_cast<XPointer>(this)))
                Handle(&other);
            display.WaitForEvents(
                int32_t(std::max<int64_t>(1, std::min<int64_t>(10, deadline - NowMilliseconds()))));
        }
        if (!got) return Result::TimedOut;
        std::string piece;
        if (!read(piece, type, tooLarge)) return Result::NoText;
        if (type == None) continue;
        if (piece.empty()) return Result::Text;
        if (out.size() + piece.size() > kMaxBytes || tooLarge) return Result::TooLarge;
        out += piece;
    }
}

X11Clipboard::Result X11Clipboard::GetText(std::string& utf8, int32_t timeoutMs) {
    if (!helper) return Result::NoOwner;
    if (Owns()) {
        utf8 = text;
        return Result::Text;
    }
    Display* d = static_cast<Display*>(display.Handle());
    const Atom clipboard = display.AtomOf("CLIPBOARD");
    if (XGetSelectionOwner(d, clipboard) == None) return Result::NoOwner;
    const int64_t deadline = NowMilliseconds() + timeoutMs;
    // Property changes of an earlier read are no part of this one.
    XEvent stale;
    while (XCheckTypedWindowEvent(d, helper, PropertyNotify, &stale)) {
    }
    for (const Atom target : {Atom(display.AtomOf("UTF8_STRING")), Atom(XA_STRING)}) {
        waiting = true;
        answered = false;
        answerProperty = None;
        XConvertSelection(d, clipboard, target, display.AtomOf("YLIB_CLIPBOARD"), helper, CurrentTime);
        XFlush(d);
        while (!answered && NowMilliseconds() < deadline) {
            // Requests of others (this process's other windows included) are
            // served meanwhile; every other event stays queued.
            XEvent e;
            if (XCheckTypedWindowEvent(d, helper, SelectionNotify, &e)) {
                Handle(&e);
                continue;
            }
            while (XCheckTypedEvent(d, SelectionRequest, &e)) Handle(&e);
            while (XCheckIfEvent(d, &e, &IsTransferEvent, reinterpret_cast<XPointer>(this))) Handle(&e);
            if (!answered)
                display.WaitForEvents(
                    int32_t(std::max<int64_t>(1, std::min<int64_t>(10, deadline - NowMilliseconds()))));
        }
        waiting = false;
        if (!answered) return Result::TimedOut;
        if (answerProperty == None) continue;
        std::string read;
        const Result result = ReadProperty(read, deadline);
        if (result != Result::Text) return result;
        utf8 = target == XA_STRING ? Utf8FromLatin1(read) : std::move(read);
        return Result::Text;
    }
    return Result::NoText;
}
