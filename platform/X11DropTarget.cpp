/*
 * Takes file drops from other X clients by answering the XDND messages sent to our windows. Handle
 * runs the exchange one X event at a time: an enter message notes the source, the window and
 * whether URIs are offered, each position message gets a status reply, and a drop asks for the
 * data, which arrives later as a SelectionNotify. That answer is parsed into paths and leaves as
 * one FilesDropped event. The state in between is a single drag's source, target and two flags, so
 * a message is judged against the last enter, and Reset ends the drag.
 */
#include "platform/X11DropTarget.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

Display* DropDisplay(X11Display& display) {
    return static_cast<Display*>(display.Handle());
}

int HexValue(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The path of one URI, or the empty text when it is not a local file.
std::string LocalPath(const std::string& uri) {
    static const std::string scheme = "file://";
    if (uri.size() < scheme.size() || uri.compare(0, scheme.size(), scheme) != 0) return {};
    const size_t pathStart = uri.find('/', scheme.size());
    if (pathStart == std::string::npos) return {};
    const std::string host = uri.substr(scheme.size(), pathStart - scheme.size());
    if (!host.empty() && host != "localhost") return {};
    std::string path;
    for (size_t i = pathStart; i < uri.size(); ++i) {
        const char c = uri[i];
        if (c != '%') {
            path.push_back(c);
            continue;
        }
        // An escape needs two characters after the percent sign; one cut off at the end rejects
        // the whole URI instead of giving a wrong path.
        if (i + 2 >= uri.size()) return {};
        const int high = HexValue(uri[i + 1]), low = HexValue(uri[i + 2]);
        if (high < 0 || low < 0) return {};
        // Each escape gives one byte, not one character: "%C3%A9" becomes the bytes 0xC3 and 0xA9,
        // which together are one UTF-8 letter.
        const char decoded = char(high * 16 + low);
        // A NUL would cut the name short on its way to the file system.
        if (decoded == 0) return {};
        path.push_back(decoded);
        i += 2;
    }
    return path;
}

} // namespace

void X11DropTarget::SetAware(X11Display& display, unsigned long window, bool aware) noexcept {
    X11ErrorTrap trap;
    const Atom property = display.AtomOf("XdndAware");
    if (!aware) {
        XDeleteProperty(DropDisplay(display), window, property);
        return;
    }
    // Xlib reads format 32 data as an array of C longs, even where a long has 64 bits, so the
    // value must be an Atom and not a 32-bit integer.
    const Atom version = kVersion;
    XChangeProperty(DropDisplay(display), window, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&version), 1);
}

std::vector<std::string> X11DropTarget::ParseUriList(const std::string& text) {
    std::vector<std::string> paths;
    size_t start = 0;
    // Only accepted paths count towards the limit; comments, empty lines and URIs that are not
    // local files do not.
    while (start < text.size() && paths.size() < kMaxFiles) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // Without a final newline, end is the text's size and start goes one past it, which ends
        // the loop.
        start = end + 1;
        // The lines of a URI list end in CR LF; a CR left on would become part of the file name.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::string path = LocalPath(line);
        if (!path.empty()) paths.push_back(std::move(path));
    }
    return paths;
}

void X11DropTarget::Reset() noexcept {
    source = target = 0;
    offersUris = waitingForData = false;
}

// The window passed in is ours and tells the source who answers; the message itself goes to the
// source's window. That belongs to another client and may vanish at any moment, hence the trap.
void X11DropTarget::SendToSource(const char* message, unsigned long window, long l1, long l2,
                                 long l4) noexcept {
    X11ErrorTrap trap;
    XEvent reply{};
    reply.xclient.type = ClientMessage;
    reply.xclient.display = DropDisplay(display);
    reply.xclient.window = source;
    reply.xclient.message_type = display.AtomOf(message);
    reply.xclient.format = 32;
    reply.xclient.data.l[0] = long(window);
    reply.xclient.data.l[1] = l1;
    reply.xclient.data.l[2] = l2;
    reply.xclient.data.l[4] = l4;
    XSendEvent(DropDisplay(display), source, False, NoEventMask, &reply);
}

void X11DropTarget::SendStatus(unsigned long window, bool accept) noexcept {
    // Bit 1: positions are wanted everywhere (the empty rectangle).
    const long copy = long(display.AtomOf("XdndActionCopy"));
    // The flags are 3 when accepting and 2 when refusing, so the source keeps sending positions
    // either way.
    SendToSource("XdndStatus", window, (accept ? 1 : 0) | 2, 0, accept ? copy : long(None));
}

void X11DropTarget::SendFinished(unsigned long window, bool accepted) noexcept {
    const long copy = long(display.AtomOf("XdndActionCopy"));
    SendToSource("XdndFinished", window, accepted ? 1 : 0, accepted ? copy : long(None), 0);
}

// True means the event belonged to the drag protocol and is used up; the output event is filled
// only when a drop delivered at least one path. False leaves the X event to the caller.
bool X11DropTarget::Handle(void* xEvent, X11Event& event) {
    XEvent& x = *static_cast<XEvent*>(xEvent);
    Display* d = DropDisplay(display);
    const Atom uriList = display.AtomOf("text/uri-list");
    if (x.type == SelectionNotify) {
        // Answers to other selection requests, or one arriving after the drag was reset, are not
        // ours to consume.
        if (!waitingForData || x.xselection.requestor != target ||
            x.xselection.selection != display.AtomOf("XdndSelection"))
            return false;
        waitingForData = false;
        std::vector<std::string> files;
        if (x.xselection.property != None) {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, remaining = 0;
            unsigned char* data = nullptr;
            // The length is counted in 32-bit units, hence the division by 4. True deletes the
            // property once it has been read to its end.
            if (XGetWindowProperty(d, target, x.xselection.property, 0, kMaxBytes / 4, True, AnyPropertyType,
                                   &type, &format, &count, &remaining, &data) == Success &&
                data) {
                // An incremental transfer or a cut list is not taken.
                if (format == 8 && type != display.AtomOf("INCR") && remaining == 0)
                    files = ParseUriList(std::string(reinterpret_cast<const char*>(data), count));
                XFree(data);
            }
        }
        // Reset clears the target, which the event still needs, and the source, which SendFinished
        // needs, so the copy and the reply come first.
        const unsigned long window = target;
        // The source is told in every case, also when the conversion failed or no usable path was
        // found, since it waits for this message to end the drag.
        SendFinished(window, !files.empty());
        Reset();
        if (files.empty()) return true;
        event = X11Event{};
        event.kind = X11Event::FilesDropped;
        event.window = window;
        event.files = std::move(files);
        return true;
    }
    if (x.type != ClientMessage || x.xclient.format != 32) return false;
    const Atom kind = x.xclient.message_type;
    const unsigned long from = static_cast<unsigned long>(x.xclient.data.l[0]);
    if (kind == display.AtomOf("XdndEnter")) {
        // A new enter drops whatever an earlier drag left behind, even a wait for its data.
        Reset();
        source = from;
        target = x.xclient.window;
        // The top byte holds the protocol version and bit 0 tells of a longer type list:
        // 0x05000001 is version 5 with a list. For versions below 3, offersUris stays false, so
        // later positions and the drop are refused.
        const long version = (x.xclient.data.l[1] >> 24) & 0xFF;
        if (version < 3) return true;
        if (x.xclient.data.l[1] & 1) {
            // More than three types: the source's type list.
            X11ErrorTrap trap;
            Atom type = None;
            int format = 0;
            unsigned long count = 0, remaining = 0;
            unsigned char* data = nullptr;
            // Reads at most 256 atoms and leaves the property in place, as it belongs to the
            // source.
            if (XGetWindowProperty(d, source, display.AtomOf("XdndTypeList"), 0, 256, False, XA_ATOM, &type,
                                   &format, &count, &remaining, &data) == Success &&
                data) {
                // Format 32 items come back as longs, the size of an Atom, so the cast holds on
                // 64-bit systems too; the loop's format check keeps other layouts from being read
                // this way.
                const auto* types = reinterpret_cast<const Atom*>(data);
                for (unsigned long i = 0; i < count && format == 32; ++i)
                    offersUris = offersUris || types[i] == uriList;
                XFree(data);
            }
        } else {
            // Up to three types travel in the message itself; unused slots hold None, which
            // matches no type.
            for (int i = 2; i <= 4; ++i)
                offersUris = offersUris || static_cast<Atom>(x.xclient.data.l[i]) == uriList;
        }
        return true;
    }
    if (kind == display.AtomOf("XdndPosition")) {
        // A position from a window other than the one that entered last is consumed without a
        // reply.
        if (from != source) return true;
        SendStatus(x.xclient.window, offersUris);
        return true;
    }
    if (kind == display.AtomOf("XdndLeave")) {
        if (from == source) Reset();
        return true;
    }
    if (kind == display.AtomOf("XdndDrop")) {
        if (from != source) return true;
        if (!offersUris) {
            SendFinished(x.xclient.window, false);
            Reset();
            return true;
        }
        target = x.xclient.window;
        waitingForData = true;
        // This only sends the request; the source's answer comes back through Handle as a
        // SelectionNotify, so source and target must stay set until then. The drop's own time
        // stamp is passed on, so that the request refers to the selection as it was owned at the
        // drop.
        XConvertSelection(d, display.AtomOf("XdndSelection"), uriList, display.AtomOf("YLIB_DROPPED_FILES"),
                          target, Time(x.xclient.data.l[2]));
        return true;
    }
    return false;
}
