/*
 * A second X client runs on its own thread, alternating between a look at who owns the clipboard
 * and the answering of queued requests. Text read from an owner goes into kept, under the lock,
 * and is served from there once this client owns the clipboard. The test's thread sees the results
 * through atomics and locked copies. The connection is opened on the test's thread and then handed
 * over whole, so the two threads never use it at the same time.
 */
#include "testing/YTestClipboardManager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <chrono>
#include <memory>
#include <poll.h>

#include "testing/YTestDeadline.h"

// The connection with its window and atoms. A null display means that no server was reached, and
// nothing else is set up then.
struct YTestClipboardManager::Client {
    Display* d = nullptr;
    Window window = 0;
    Window lastOwner = 0;
    Atom clipboard = 0, manager = 0, saveTargets = 0, targets = 0, utf8 = 0, property = 0;

    Client() : d(XOpenDisplay(nullptr)) {
        if (!d) return;
        window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
        clipboard = XInternAtom(d, "CLIPBOARD", False);
        manager = XInternAtom(d, "CLIPBOARD_MANAGER", False);
        saveTargets = XInternAtom(d, "SAVE_TARGETS", False);
        targets = XInternAtom(d, "TARGETS", False);
        utf8 = XInternAtom(d, "UTF8_STRING", False);
        property = XInternAtom(d, "YLIB_TEST_MANAGER", False);
        XSetSelectionOwner(d, manager, window, CurrentTime);
        // An owner from before the start is taken as known, so ReadsOnChange does not read it as a
        // change.
        lastOwner = XGetSelectionOwner(d, clipboard);
        // Waits until the server has handled the claim, so that a test can rely on the manager
        // being there once the constructor returns.
        XSync(d, False);
    }
    ~Client() {
        if (!d) return;
        XDestroyWindow(d, window);
        XCloseDisplay(d);
    }
    // The clipboard's data in the target's form, empty when refused or when
    // no answer came. Requests to this client wait meanwhile.
    std::string Read(Atom target) {
        // The owner puts the data into this window's property and then sends SelectionNotify, with
        // a property of None for a refusal.
        XConvertSelection(d, clipboard, target, property, window, CurrentTime);
        XFlush(d);
        XEvent e;
        for (const YTestDeadline deadline(5); !deadline.Passed();) {
            if (!XCheckTypedWindowEvent(d, window, SelectionNotify, &e)) {
                pollfd fd{ConnectionNumber(d), POLLIN, 0};
                ::poll(&fd, 1, 1);
                continue;
            }
            if (e.xselection.property == None) return {};
            Atom type;
            int format;
            unsigned long count, after;
            unsigned char* data = nullptr;
            // The length counts 32-bit units, so up to 4 MiB are read in one go; True deletes the
            // property once it is read completely.
            XGetWindowProperty(d, window, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count,
                               &after, &data);
            std::string bytes;
            // Only 8-bit data is kept. A TARGETS answer, being a list of 32-bit atoms, therefore
            // comes back as an empty string: that read is made for the request it sends, not for
            // its result.
            if (data && format == 8) bytes.assign(reinterpret_cast<char*>(data), count);
            if (data) XFree(data);
            return bytes;
        }
        return {};
    }
    // The names of the atoms in a window's property, each followed by a space.
    std::string AtomNames(Window owner, Atom list) {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        std::string names;
        if (XGetWindowProperty(d, owner, list, 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                               &data) != Success ||
            !data)
            return names;
        for (unsigned long k = 0; k < count; ++k) {
            // Xlib hands 32-bit items over as longs, the size of Atom, so the data can be indexed
            // as atoms.
            char* name = XGetAtomName(d, reinterpret_cast<Atom*>(data)[k]);
            names += std::string(name) + " ";
            XFree(name);
        }
        XFree(data);
        return names;
    }
    // Tells the requestor that its conversion is over. Data must be in the property before this is
    // sent; None as the property means refused.
    void Reply(const XSelectionRequestEvent& r, Atom property) {
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.display = d;
        reply.requestor = r.requestor;
        reply.selection = r.selection;
        reply.target = r.target;
        reply.time = r.time;
        reply.property = property;
        XSendEvent(d, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XFlush(d);
    }
};

YTestClipboardManager::YTestClipboardManager(Kind kind, int32_t delayMs) : kind(kind), delayMs(delayMs) {
    auto client = std::make_unique<Client>();
    // Without a display no thread starts, which is what IsReady reports.
    if (!client->d) return;
    thread = std::thread([this, client = std::move(client)] {
        while (!stop.load()) {
            if (!XPending(client->d)) {
                // The short timeout bounds how long an idle thread takes to notice the stop flag
                // or a change of clipboard owner, neither of which wakes the poll.
                pollfd fd{ConnectionNumber(client->d), POLLIN, 0};
                ::poll(&fd, 1, 5);
            }
            Serve(*client);
        }
    });
}

YTestClipboardManager::~YTestClipboardManager() {
    stop.store(true);
    if (thread.joinable()) thread.join();
}

std::string YTestClipboardManager::Kept() const {
    std::lock_guard<std::mutex> guard(lock);
    return kept;
}

std::string YTestClipboardManager::Forms() const {
    std::lock_guard<std::mutex> guard(lock);
    return forms;
}

void YTestClipboardManager::Serve(Client& c) {
    // Reads the owner's text, and the named forms when there is a list, and returns whether there
    // was text. The lock is taken after the reads, which may last 5 seconds each, so Kept and
    // Forms do not block on a slow owner. An empty read replaces the earlier text too.
    const auto keep = [&](Window owner, Atom list) {
        if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        const std::string named = list != None ? c.AtomNames(owner, list) : std::string();
        if (list == None) c.Read(c.targets);
        const std::string text = c.Read(c.utf8);
        std::lock_guard<std::mutex> guard(lock);
        forms = named;
        kept = text;
        return !text.empty();
    };
    const Window owner = XGetSelectionOwner(c.d, c.clipboard);
    if (kind == Kind::ReadsOnChange && owner != None && owner != c.window && owner != c.lastOwner)
        keep(owner, None);
    // Recorded also when nobody owns the clipboard, so the same window claiming it again later
    // counts as a new owner.
    c.lastOwner = owner;
    holds.store(owner == c.window);
    // Takes over only a clipboard without an owner, and only with text to serve.
    if ((kind == Kind::ReadsWhenAsked || kind == Kind::ReadsOnChange) && owner == None && !Kept().empty()) {
        XSetSelectionOwner(c.d, c.clipboard, c.window, CurrentTime);
        XFlush(c.d);
    }
    XEvent e;
    while (XPending(c.d)) {
        XNextEvent(c.d, &e);
        // Drops other events, among them a SelectionNotify that came after Read had given up.
        if (e.type != SelectionRequest) continue;
        const XSelectionRequestEvent& r = e.xselectionrequest;
        if (r.selection == c.manager && r.target == c.saveTargets) {
            asked.store(true);
            if (kind == Kind::Answers) {
                const bool saved = keep(r.requestor, r.property);
                // Ownership is taken before the answer goes out, so the old owner can exit on
                // receiving it without the clipboard falling empty.
                if (saved) XSetSelectionOwner(c.d, c.clipboard, c.window, CurrentTime);
                c.Reply(r, saved ? r.property : None);
            } else if (kind == Kind::ReadsWhenAsked) {
                keep(r.requestor, None);
            }
            continue;
        }
        // One copy serves both the check and the write.
        const std::string text = Kept();
        if (r.selection == c.clipboard && r.target == c.utf8 && !text.empty()) {
            XChangeProperty(c.d, r.requestor, r.property, r.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
            c.Reply(r, r.property);
        } else if (r.selection == c.clipboard && r.target == c.targets && !text.empty()) {
            // Format 32 data is passed to Xlib as an array of longs, which Atom matches.
            const Atom offered[2] = {c.targets, c.utf8};
            XChangeProperty(c.d, r.requestor, r.property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered), 2);
            c.Reply(r, r.property);
        } else {
            c.Reply(r, None);
        }
    }
}
