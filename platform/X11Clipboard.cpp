#include "platform/X11Clipboard.h"

#include <X11/Xlib.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

constexpr int32_t kTransfers = 8;
// STRING and ATOM are predefined atoms of the core protocol.
constexpr xcb_atom_t kString = XCB_ATOM_STRING;
constexpr xcb_atom_t kAtom = XCB_ATOM_ATOM;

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

struct X11Clipboard::Connection {
    xcb_connection_t* c = nullptr;
    ~Connection() {
        if (c) xcb_disconnect(c);
    }
    bool Broken() const noexcept { return !c || xcb_connection_has_error(c); }
};

struct X11Clipboard::Atoms {
    xcb_atom_t clipboard = 0, targets = 0, utf8 = 0, plain = 0, incr = 0, property = 0, manager = 0,
               saveTargets = 0, saveProperty = 0;
};

// One incremental send to a requestor.
struct X11Clipboard::Transfer {
    xcb_window_t requestor = 0;
    xcb_atom_t property = 0;
    xcb_atom_t type = 0;
    std::string data;
    size_t offset = 0;
    bool active = false;
};

namespace {

xcb_atom_t Intern(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

xcb_window_t OwnerOf(xcb_connection_t* c, xcb_atom_t selection) {
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const xcb_window_t owner = reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
    std::free(reply);
    return owner;
}

} // namespace

X11Clipboard::X11Clipboard(X11Display& display)
    : connection(std::make_unique<Connection>()), atoms(std::make_unique<Atoms>()),
      transfers(new Transfer[kTransfers]) {
    const char* name = display.Handle() ? XDisplayString(static_cast<Display*>(display.Handle())) : nullptr;
    int screenNumber = 0;
    connection->c = xcb_connect(name, &screenNumber);
    if (connection->Broken()) return;
    xcb_connection_t* c = connection->c;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
    if (!screens.rem) return;
    Atoms& a = *atoms;
    a.clipboard = Intern(c, "CLIPBOARD");
    a.targets = Intern(c, "TARGETS");
    a.utf8 = Intern(c, "UTF8_STRING");
    a.plain = Intern(c, "text/plain;charset=utf-8");
    a.incr = Intern(c, "INCR");
    a.property = Intern(c, "YLIB_CLIPBOARD");
    a.manager = Intern(c, "CLIPBOARD_MANAGER");
    a.saveTargets = Intern(c, "SAVE_TARGETS");
    a.saveProperty = Intern(c, "YLIB_SAVE_TARGETS");
    wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd < 0 || connection->Broken()) return;
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, 0, window, screens.data->root, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    if (connection->Broken()) return;
    helper = window;
    thread = std::thread([this] { Run(); });
}

X11Clipboard::~X11Clipboard() {
    HandOver();
    if (wakeFd >= 0) ::close(wakeFd);
}

void X11Clipboard::Wake() noexcept {
    const uint64_t one = 1;
    if (wakeFd >= 0) (void)!::write(wakeFd, &one, sizeof one);
}

size_t X11Clipboard::ChunkSize() const noexcept {
    std::lock_guard<std::mutex> guard(lock);
    return chunkSize;
}

void X11Clipboard::SetChunkSize(size_t bytes) noexcept {
    std::lock_guard<std::mutex> guard(lock);
    chunkSize = bytes > 0 ? bytes : 1;
}

bool X11Clipboard::OwnerIsHelper(unsigned long selection) {
    const bool is = OwnerOf(connection->c, xcb_atom_t(selection)) == helper;
    // Events the reply's wait read stay queued: the thread looks again.
    Wake();
    return is;
}

bool X11Clipboard::SetText(const std::string& utf8) {
    if (!helper || utf8.size() > kMaxBytes || connection->Broken()) return false;
    auto copy = std::make_shared<const std::string>(utf8);
    std::lock_guard<std::mutex> guard(lock);
    text = std::move(copy);
    xcb_set_selection_owner(connection->c, xcb_window_t(helper), atoms->clipboard, XCB_CURRENT_TIME);
    owned = OwnerIsHelper(atoms->clipboard);
    return owned;
}

bool X11Clipboard::Owns() noexcept {
    if (!helper || connection->Broken()) return false;
    std::lock_guard<std::mutex> guard(lock);
    owned = owned && OwnerIsHelper(atoms->clipboard);
    return owned;
}

X11Clipboard::Result X11Clipboard::GetText(std::string& utf8, int32_t timeoutMs) {
    if (!helper || connection->Broken()) return Result::NoOwner;
    if (Owns()) {
        std::lock_guard<std::mutex> guard(lock);
        utf8 = text ? *text : std::string();
        return Result::Text;
    }
    if (OwnerOf(connection->c, atoms->clipboard) == XCB_WINDOW_NONE) {
        Wake();
        return Result::NoOwner;
    }
    std::unique_lock<std::mutex> guard(lock);
    read = Read{};
    read.requested = true;
    read.deadline = NowMilliseconds() + timeoutMs;
    Wake();
    // The thread ends the read by its deadline; the margin covers a thread
    // that cannot run.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs + 1000);
    if (!changed.wait_until(guard, until, [&] { return read.done || stopping; })) {
        read = Read{};
        return Result::TimedOut;
    }
    if (!read.done) return Result::NoOwner;
    const Result result = read.result;
    if (result == Result::Text) utf8 = read.target == 1 ? Utf8FromLatin1(read.data) : std::move(read.data);
    read = Read{};
    return result;
}

X11Clipboard::HandOverResult X11Clipboard::HandOver(int32_t timeoutMs) {
    HandOverResult result = HandOverResult::NotOwned;
    if (thread.joinable()) {
        if (Owns()) {
            result = HandOverResult::NoManager;
            if (OwnerOf(connection->c, atoms->manager) != XCB_WINDOW_NONE) {
                std::unique_lock<std::mutex> guard(lock);
                save = Save{};
                save.requested = true;
                save.deadline = NowMilliseconds() + timeoutMs;
                Wake();
                const auto until =
                    std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs + 1000);
                changed.wait_until(guard, until, [&] { return save.done; });
                result = save.done && save.saved ? HandOverResult::Manager : HandOverResult::ManagerRefused;
            }
        }
        {
            std::lock_guard<std::mutex> guard(lock);
            stopping = true;
        }
        Wake();
        thread.join();
    }
    // The helper window goes with the connection, and the ownership with it.
    connection.reset(new Connection);
    helper = 0;
    return result;
}

void X11Clipboard::Run() {
    xcb_connection_t* c = connection->c;
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            HandleEvent(event);
            std::free(event);
        }
        {
            std::lock_guard<std::mutex> guard(lock);
            if (stopping) break;
            if (read.requested && !read.started) StartRead();
            if (save.requested && !save.started) {
                save.started = true;
                // The forms worth keeping; without the property a manager
                // would ask for TARGETS and take those as well.
                const xcb_atom_t kept[3] = {atoms->utf8, atoms->plain, kString};
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(helper), atoms->saveProperty,
                                    kAtom, 32, 3, kept);
                xcb_convert_selection(c, xcb_window_t(helper), atoms->manager, atoms->saveTargets,
                                      atoms->saveProperty, XCB_CURRENT_TIME);
            }
            CheckDeadlines();
            if (xcb_connection_has_error(c)) {
                owned = false;
                stopping = true;
                changed.notify_all();
                break;
            }
        }
        xcb_flush(c);
        // Events queued while this thread served are read before it sleeps.
        if (xcb_generic_event_t* event = xcb_poll_for_queued_event(c)) {
            HandleEvent(event);
            std::free(event);
            continue;
        }
        pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {wakeFd, POLLIN, 0}};
        // Deadlines are looked at every 20 ms while a read or a save runs.
        bool timed = false;
        {
            std::lock_guard<std::mutex> guard(lock);
            timed = (read.started && !read.done) || (save.started && !save.done);
        }
        ::poll(fds, 2, timed ? 20 : -1);
        uint64_t count = 0;
        if (fds[1].revents & POLLIN) (void)!::read(wakeFd, &count, sizeof count);
    }
}

void X11Clipboard::HandleEvent(const void* raw) {
    const auto* event = static_cast<const xcb_generic_event_t*>(raw);
    switch (event->response_type & 0x7F) {
    case XCB_SELECTION_REQUEST: {
        const auto* r = static_cast<const xcb_selection_request_event_t*>(raw);
        if (r->owner == helper) ServeRequest(r);
        break;
    }
    case XCB_SELECTION_CLEAR: {
        const auto* e = static_cast<const xcb_selection_clear_event_t*>(raw);
        if (e->owner != helper || e->selection != atoms->clipboard) break;
        // A clear of an earlier ownership may come after SetText took it
        // again: the server is asked.
        std::lock_guard<std::mutex> guard(lock);
        owned = owned && OwnerOf(connection->c, atoms->clipboard) == helper;
        break;
    }
    case XCB_SELECTION_NOTIFY: {
        const auto* e = static_cast<const xcb_selection_notify_event_t*>(raw);
        if (e->requestor != helper) break;
        std::lock_guard<std::mutex> guard(lock);
        if (e->selection == atoms->manager && e->target == atoms->saveTargets) {
            if (save.started && !save.done) {
                save.done = true;
                save.saved = e->property != XCB_ATOM_NONE;
                changed.notify_all();
            }
        } else if (e->selection == atoms->clipboard) {
            ContinueRead(e);
        }
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto* e = static_cast<const xcb_property_notify_event_t*>(raw);
        if (e->window == helper) {
            std::lock_guard<std::mutex> guard(lock);
            ContinueRead(e);
        } else {
            ContinueTransfers(e);
        }
        break;
    }
    default:
        // Errors (a requestor that went away) come as events: nothing to do.
        break;
    }
}

void X11Clipboard::ServeRequest(const void* requestEvent) {
    const auto& r = *static_cast<const xcb_selection_request_event_t*>(requestEvent);
    xcb_connection_t* c = connection->c;
    const Atoms& a = *atoms;
    std::shared_ptr<const std::string> offered;
    size_t chunk = 0;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (owned) offered = text;
        chunk = chunkSize;
    }
    xcb_selection_notify_event_t reply{};
    reply.response_type = XCB_SELECTION_NOTIFY;
    reply.time = r.time;
    reply.requestor = r.requestor;
    reply.selection = r.selection;
    reply.target = r.target;
    reply.property = XCB_ATOM_NONE;
    // Obsolete clients name no property: the target serves as one.
    const xcb_atom_t property = r.property != XCB_ATOM_NONE ? r.property : r.target;
    if (offered && r.selection == a.clipboard) {
        if (r.target == a.targets) {
            const xcb_atom_t forms[5] = {a.targets, a.saveTargets, a.utf8, a.plain, kString};
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, r.requestor, property, kAtom, 32, 5, forms);
            reply.property = property;
        } else if (r.target == a.utf8 || r.target == a.plain || r.target == kString) {
            std::string data = r.target == kString ? Latin1FromUtf8(*offered) : *offered;
            if (data.size() > chunk) {
                Transfer* slot = nullptr;
                for (int32_t i = 0; i < kTransfers && !slot; ++i)
                    if (!transfers[i].active) slot = &transfers[i];
                if (slot) {
                    *slot = Transfer{r.requestor, property, r.target, std::move(data), 0, true};
                    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
                    xcb_change_window_attributes(c, r.requestor, XCB_CW_EVENT_MASK, &mask);
                    const uint32_t size = uint32_t(slot->data.size());
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, r.requestor, property, a.incr, 32, 1,
                                        &size);
                    reply.property = property;
                }
            } else {
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, r.requestor, property, r.target, 8,
                                    uint32_t(data.size()), data.data());
                reply.property = property;
            }
        }
    }
    xcb_send_event(c, 0, r.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&reply));
    xcb_flush(c);
}

void X11Clipboard::ContinueTransfers(const void* propertyEvent) {
    const auto& p = *static_cast<const xcb_property_notify_event_t*>(propertyEvent);
    if (p.state != XCB_PROPERTY_DELETE) return;
    xcb_connection_t* c = connection->c;
    size_t chunk = 0;
    {
        std::lock_guard<std::mutex> guard(lock);
        chunk = chunkSize;
    }
    for (int32_t i = 0; i < kTransfers; ++i) {
        Transfer& t = transfers[i];
        if (!t.active || t.requestor != p.window || t.property != p.atom) continue;
        const size_t n = std::min(chunk, t.data.size() - t.offset);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, t.requestor, t.property, t.type, 8, uint32_t(n),
                            t.data.data() + t.offset);
        t.offset += n;
        // The chunk of length 0 ends the transfer.
        if (n == 0) {
            const uint32_t mask = XCB_EVENT_MASK_NO_EVENT;
            xcb_change_window_attributes(c, t.requestor, XCB_CW_EVENT_MASK, &mask);
            t = Transfer{};
        }
        xcb_flush(c);
        return;
    }
}

// Called with the lock held.
void X11Clipboard::StartRead() {
    read.started = true;
    xcb_convert_selection(connection->c, xcb_window_t(helper), atoms->clipboard,
                          read.target == 0 ? atoms->utf8 : kString, atoms->property, XCB_CURRENT_TIME);
}

// Called with the lock held.
void X11Clipboard::FinishRead(Result result) {
    read.done = true;
    read.result = result;
    if (result != Result::Text) read.data.clear();
    changed.notify_all();
}

// Called with the lock held, for the answer to a conversion and for the
// chunks of an incremental one.
void X11Clipboard::ContinueRead(const void* raw) {
    if (!read.started || read.done) return;
    xcb_connection_t* c = connection->c;
    const auto* event = static_cast<const xcb_generic_event_t*>(raw);
    if ((event->response_type & 0x7F) == XCB_SELECTION_NOTIFY) {
        if (read.incremental) return;
        const auto* e = static_cast<const xcb_selection_notify_event_t*>(raw);
        if (e->property == XCB_ATOM_NONE) {
            // No UTF-8 form: Latin-1 is asked next.
            if (read.target == 0) {
                read.target = 1;
                StartRead();
            } else {
                FinishRead(Result::NoText);
            }
            return;
        }
    } else {
        // Only a new chunk of an incremental read matters; the property's
        // earlier changes (the answer itself, our deletions) do not.
        const auto* e = static_cast<const xcb_property_notify_event_t*>(raw);
        if (!read.incremental || e->atom != atoms->property || e->state != XCB_PROPERTY_NEW_VALUE) return;
    }
    const uint32_t longs = uint32_t(kMaxBytes / 4 + 1);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 1, xcb_window_t(helper), atoms->property, XCB_GET_PROPERTY_TYPE_ANY, 0, longs),
        nullptr);
    if (!reply) {
        FinishRead(Result::NoText);
        return;
    }
    const bool tooLarge = reply->bytes_after > 0;
    const xcb_atom_t type = reply->type;
    std::string chunk;
    if (reply->format == 8)
        chunk.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                     size_t(xcb_get_property_value_length(reply)));
    std::free(reply);
    xcb_flush(c);
    if (tooLarge) return FinishRead(Result::TooLarge);
    if (!read.incremental) {
        if (type == atoms->incr) {
            // Each deletion of the property asks for the next chunk.
            read.incremental = true;
            read.data.clear();
            return;
        }
        read.data = std::move(chunk);
        return FinishRead(Result::Text);
    }
    if (type == XCB_ATOM_NONE) return;
    if (chunk.empty()) return FinishRead(Result::Text);
    if (read.data.size() + chunk.size() > kMaxBytes) return FinishRead(Result::TooLarge);
    read.data += chunk;
}

// Called with the lock held.
void X11Clipboard::CheckDeadlines() {
    const int64_t now = NowMilliseconds();
    if (read.started && !read.done && now >= read.deadline) FinishRead(Result::TimedOut);
    if (save.started && !save.done && now >= save.deadline) {
        save.done = true;
        changed.notify_all();
    }
}
