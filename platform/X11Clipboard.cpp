#include "platform/X11Clipboard.h"

#include <X11/Xlib.h>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

constexpr int32_t kTransfers = 8;
// Once the manager has read the text, how long it may stay silent before the
// hand-over counts as done: one that asks for several forms asks for the
// next within a round trip.
constexpr int64_t kSettleMs = 100;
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

// Set once the library's static objects are gone: hand-overs then run in
// the caller.
constinit std::atomic<bool> handOversGone{false};

} // namespace

// Everything the clipboard's thread serves from. It outlives the clipboard
// while the thread hands the text over.
struct X11Clipboard::Service {
    struct Atoms {
        xcb_atom_t clipboard = 0, targets = 0, utf8 = 0, plain = 0, incr = 0, property = 0, manager = 0,
                   saveTargets = 0, saveProperty = 0;
    };
    // One incremental send to a requestor.
    struct Transfer {
        xcb_window_t requestor = 0;
        xcb_atom_t property = 0;
        xcb_atom_t type = 0;
        std::shared_ptr<const std::string> source;
        std::string data;
        size_t offset = 0;
        bool active = false;
    };

    xcb_connection_t* c = nullptr;
    Atoms a;
    xcb_window_t helper = XCB_WINDOW_NONE;
    // The bits of a resource id a client picks; the others name the client.
    uint32_t clientIdMask = 0;
    int wakeFd = -1;

    // Shared by the calls and the thread.
    std::mutex lock;
    std::condition_variable changed;
    std::shared_ptr<const std::string> text;
    bool owned = false;
    // The thread is to end; ended once it has.
    bool stopping = false, ended = false;
    size_t chunkSize = size_t(256) << 10;
    // The clients (their id bits) that have read the text in full, the last
    // few.
    std::array<uint32_t, 8> readers{};
    size_t readerCount = 0;
    // One read of another owner's text at a time.
    struct Read {
        bool requested = false, started = false, done = false, incremental = false;
        int32_t target = 0;
        int64_t deadline = 0;
        Result result = Result::NoText;
        std::string data;
    } read;
    // The hand-over to the manager, the owner of CLIPBOARD_MANAGER when it
    // began.
    struct Save {
        bool requested = false, started = false, answered = false;
        xcb_window_t manager = XCB_WINDOW_NONE;
        int64_t deadline = 0;
        // The manager's last request, or the start.
        int64_t lastAsked = 0;
    } save;

    // The thread's own.
    std::array<Transfer, kTransfers> transfers;

    ~Service() {
        if (c) xcb_disconnect(c);
        if (wakeFd >= 0) ::close(wakeFd);
    }
    // The connection, the atoms and the helper window; false when one
    // could not be made.
    bool Connect(X11Display& display);
    bool Broken() const noexcept { return !c || xcb_connection_has_error(c); }
    uint32_t ClientOf(xcb_window_t window) const noexcept { return window & ~clientIdMask; }
    void Wake() noexcept;
    // Called with the lock held.
    bool OwnerIsHelper(xcb_atom_t selection);

    void Run();
    void HandleEvent(const xcb_generic_event_t* event);
    void ServeRequest(const xcb_selection_request_event_t& request);
    void ContinueTransfers(const xcb_property_notify_event_t& event);
    // The rest are called with the lock held.
    void NoteAsked(xcb_window_t requestor);
    void NoteRead(xcb_window_t requestor, const std::shared_ptr<const std::string>& source);
    void StartSave();
    bool HandOverDone(int64_t now) const;
    void StartRead();
    void ContinueRead(const xcb_generic_event_t* event);
    void FinishRead(Result result);
    void CheckDeadlines();
};

// Hand-overs whose clipboards have gone, each thread with its service.
// Ended ones are joined as new ones come, the rest when the library's static
// objects go: no thread may run on in code that is unloaded, and at exit the
// manager is to have the text before the process ends.
struct X11Clipboard::HandOvers {
    struct Entry {
        std::thread thread;
        std::shared_ptr<Service> service;
    };
    std::mutex lock;
    std::vector<Entry> entries;
    // Set before the last Finish: an editor closed while exit() runs the
    // static destructors must not add a thread that nothing joins.
    bool closed = false;

    ~HandOvers() {
        {
            std::lock_guard<std::mutex> guard(lock);
            closed = true;
        }
        Finish(nullptr);
        handOversGone.store(true);
    }
    static bool Ended(Service& service) {
        std::lock_guard<std::mutex> guard(service.lock);
        return service.ended;
    }
    // False once closed: the caller joins the thread itself.
    bool Add(std::thread& thread, const std::shared_ptr<Service>& service) {
        std::lock_guard<std::mutex> guard(lock);
        if (closed) return false;
        entries.reserve(entries.size() + 1);
        std::erase_if(entries, [](Entry& e) {
            if (!Ended(*e.service)) return false;
            e.thread.join();
            return true;
        });
        entries.push_back({std::move(thread), service});
        return true;
    }
    // Joins every hand-over that ends by until (without one: all); whether
    // none is left.
    bool Finish(const std::chrono::steady_clock::time_point* until) {
        std::vector<Entry> taken;
        {
            std::lock_guard<std::mutex> guard(lock);
            taken.swap(entries);
        }
        std::vector<Entry> left;
        for (Entry& e : taken) {
            Service& s = *e.service;
            std::unique_lock<std::mutex> guard(s.lock);
            const auto ended = [&] { return s.ended; };
            if (until && !s.changed.wait_until(guard, *until, ended)) {
                left.push_back(std::move(e));
                continue;
            }
            s.changed.wait(guard, ended);
            guard.unlock();
            e.thread.join();
        }
        std::lock_guard<std::mutex> guard(lock);
        for (Entry& e : left) entries.push_back(std::move(e));
        return entries.empty();
    }
};

X11Clipboard::HandOvers X11Clipboard::handOvers;

X11Clipboard::X11Clipboard(X11Display& display) : service(std::make_shared<Service>()) {
    if (!service->Connect(display)) {
        service.reset();
        return;
    }
    thread = std::thread([kept = service] { kept->Run(); });
}

bool X11Clipboard::Service::Connect(X11Display& display) {
    const char* name = display.Handle() ? XDisplayString(static_cast<Display*>(display.Handle())) : nullptr;
    int screenNumber = 0;
    c = xcb_connect(name, &screenNumber);
    if (Broken()) return false;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
    if (!screens.rem) return false;
    clientIdMask = xcb_get_setup(c)->resource_id_mask;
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
    if (wakeFd < 0 || Broken()) return false;
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, 0, window, screens.data->root, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    if (Broken()) return false;
    helper = window;
    return true;
}

X11Clipboard::~X11Clipboard() {
    HandOver();
}

void X11Clipboard::Service::Wake() noexcept {
    const uint64_t one = 1;
    if (wakeFd >= 0) (void)!::write(wakeFd, &one, sizeof one);
}

size_t X11Clipboard::ChunkSize() const noexcept {
    if (!service) return 0;
    std::lock_guard<std::mutex> guard(service->lock);
    return service->chunkSize;
}

void X11Clipboard::SetChunkSize(size_t bytes) noexcept {
    if (!service) return;
    std::lock_guard<std::mutex> guard(service->lock);
    service->chunkSize = bytes > 0 ? bytes : 1;
}

bool X11Clipboard::Service::OwnerIsHelper(xcb_atom_t selection) {
    const bool is = OwnerOf(c, selection) == helper;
    // Events the reply's wait read stay queued: the thread looks again.
    Wake();
    return is;
}

bool X11Clipboard::SetText(const std::string& utf8) {
    if (!service || utf8.size() > kMaxBytes || service->Broken()) return false;
    Service& s = *service;
    auto copy = std::make_shared<const std::string>(utf8);
    std::lock_guard<std::mutex> guard(s.lock);
    s.text = std::move(copy);
    s.readerCount = 0;
    xcb_set_selection_owner(s.c, s.helper, s.a.clipboard, XCB_CURRENT_TIME);
    s.owned = s.OwnerIsHelper(s.a.clipboard);
    return s.owned;
}

bool X11Clipboard::Owns() noexcept {
    if (!service || service->Broken()) return false;
    Service& s = *service;
    std::lock_guard<std::mutex> guard(s.lock);
    s.owned = s.owned && s.OwnerIsHelper(s.a.clipboard);
    return s.owned;
}

X11Clipboard::Result X11Clipboard::GetText(std::string& utf8, int32_t timeoutMs) {
    if (!service || service->Broken()) return Result::NoOwner;
    Service& s = *service;
    if (Owns()) {
        std::lock_guard<std::mutex> guard(s.lock);
        utf8 = s.text ? *s.text : std::string();
        return Result::Text;
    }
    if (OwnerOf(s.c, s.a.clipboard) == XCB_WINDOW_NONE) {
        s.Wake();
        return Result::NoOwner;
    }
    std::unique_lock<std::mutex> guard(s.lock);
    s.read = Service::Read{};
    s.read.requested = true;
    s.read.deadline = NowMilliseconds() + timeoutMs;
    s.Wake();
    // The thread ends the read by its deadline; the margin covers a thread
    // that cannot run.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs + 1000);
    if (!s.changed.wait_until(guard, until, [&] { return s.read.done || s.stopping; })) {
        s.read = Service::Read{};
        return Result::TimedOut;
    }
    if (!s.read.done) return Result::NoOwner;
    const Result result = s.read.result;
    if (result == Result::Text)
        utf8 = s.read.target == 1 ? Utf8FromLatin1(s.read.data) : std::move(s.read.data);
    s.read = Service::Read{};
    return result;
}

X11Clipboard::HandOverResult X11Clipboard::HandOver() noexcept {
    if (!service) return HandOverResult::NotOwned;
    const std::shared_ptr<Service> s = std::move(service);
    HandOverResult result = HandOverResult::NotOwned;
    {
        std::lock_guard<std::mutex> guard(s->lock);
        if (!s->Broken() && s->owned && s->OwnerIsHelper(s->a.clipboard)) {
            const xcb_window_t manager = OwnerOf(s->c, s->a.manager);
            if (manager != XCB_WINDOW_NONE) {
                result = HandOverResult::Started;
                s->save.requested = true;
                s->save.manager = manager;
                s->save.deadline = NowMilliseconds() + kHandOverMs;
            } else {
                result = HandOverResult::NoManager;
            }
        }
        if (result != HandOverResult::Started) s->stopping = true;
    }
    s->Wake();
    if (result == HandOverResult::Started && !handOversGone.load()) {
        try {
            if (handOvers.Add(thread, s)) return result;
            // The list is closing at exit: the hand-over runs here.
        } catch (...) {
            // No room to keep it: the hand-over runs here.
        }
    }
    // Without a hand-over the thread ends at once. The helper window goes
    // with the service's connection, and the ownership with it.
    thread.join();
    return result;
}

bool X11Clipboard::FinishHandOvers(int32_t timeoutMs) noexcept {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    try {
        return handOvers.Finish(&until);
    } catch (...) {
        return false;
    }
}

void X11Clipboard::Service::Run() {
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            HandleEvent(event);
            std::free(event);
        }
        {
            std::lock_guard<std::mutex> guard(lock);
            if (read.requested && !read.started) StartRead();
            if (save.requested && !save.started) StartSave();
            CheckDeadlines();
            if (xcb_connection_has_error(c)) {
                owned = false;
                stopping = true;
            }
            if (save.started && HandOverDone(NowMilliseconds())) stopping = true;
            if (stopping) break;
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
            timed = (read.started && !read.done) || save.started;
        }
        ::poll(fds, 2, timed ? 20 : -1);
        uint64_t count = 0;
        if (fds[1].revents & POLLIN) (void)!::read(wakeFd, &count, sizeof count);
    }
    std::lock_guard<std::mutex> guard(lock);
    // Nobody calls in once a hand-over began: the helper window goes now,
    // and the ownership with it, not when the service is freed.
    if (save.started) {
        xcb_disconnect(c);
        c = nullptr;
    }
    ended = true;
    changed.notify_all();
}

void X11Clipboard::Service::HandleEvent(const xcb_generic_event_t* event) {
    switch (event->response_type & 0x7F) {
    case XCB_SELECTION_REQUEST: {
        const auto* r = reinterpret_cast<const xcb_selection_request_event_t*>(event);
        if (r->owner == helper) ServeRequest(*r);
        break;
    }
    case XCB_SELECTION_CLEAR: {
        const auto* e = reinterpret_cast<const xcb_selection_clear_event_t*>(event);
        if (e->owner != helper || e->selection != a.clipboard) break;
        // A clear of an earlier ownership may come after SetText took it
        // again: the server is asked.
        std::lock_guard<std::mutex> guard(lock);
        owned = owned && OwnerOf(c, a.clipboard) == helper;
        break;
    }
    case XCB_SELECTION_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
        if (e->requestor != helper) break;
        std::lock_guard<std::mutex> guard(lock);
        if (e->selection == a.manager && e->target == a.saveTargets) {
            // Kept or refused, the manager is done with us.
            if (save.started) save.answered = true;
        } else if (e->selection == a.clipboard) {
            ContinueRead(event);
        }
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (e->window == helper) {
            std::lock_guard<std::mutex> guard(lock);
            ContinueRead(event);
        } else {
            ContinueTransfers(*e);
        }
        break;
    }
    default:
        // Errors (a requestor that went away) come as events: nothing to do.
        break;
    }
}

void X11Clipboard::Service::ServeRequest(const xcb_selection_request_event_t& r) {
    std::shared_ptr<const std::string> offered;
    size_t chunk = 0;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (owned) offered = text;
        chunk = chunkSize;
        NoteAsked(r.requestor);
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
    bool whole = false;
    if (offered && r.selection == a.clipboard) {
        if (r.target == a.targets) {
            const xcb_atom_t forms[5] = {a.targets, a.saveTargets, a.utf8, a.plain, kString};
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, r.requestor, property, kAtom, 32, 5, forms);
            reply.property = property;
        } else if (r.target == a.utf8 || r.target == a.plain || r.target == kString) {
            std::string data = r.target == kString ? Latin1FromUtf8(*offered) : *offered;
            if (data.size() > chunk) {
                auto slot = std::find_if(transfers.begin(), transfers.end(),
                                         [](const Transfer& t) { return !t.active; });
                if (slot != transfers.end()) {
                    *slot = Transfer{r.requestor, property, r.target, offered, std::move(data), 0, true};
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
                whole = true;
            }
        }
    }
    xcb_send_event(c, 0, r.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&reply));
    xcb_flush(c);
    if (whole) {
        std::lock_guard<std::mutex> guard(lock);
        NoteRead(r.requestor, offered);
    }
}

void X11Clipboard::Service::ContinueTransfers(const xcb_property_notify_event_t& p) {
    if (p.state != XCB_PROPERTY_DELETE) return;
    size_t chunk = 0;
    {
        std::lock_guard<std::mutex> guard(lock);
        chunk = chunkSize;
    }
    for (Transfer& t : transfers) {
        if (!t.active || t.requestor != p.window || t.property != p.atom) continue;
        const size_t n = std::min(chunk, t.data.size() - t.offset);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, t.requestor, t.property, t.type, 8, uint32_t(n),
                            t.data.data() + t.offset);
        t.offset += n;
        xcb_flush(c);
        std::lock_guard<std::mutex> guard(lock);
        NoteAsked(t.requestor);
        // The chunk of length 0 ends the transfer.
        if (n == 0) {
            const uint32_t mask = XCB_EVENT_MASK_NO_EVENT;
            xcb_change_window_attributes(c, t.requestor, XCB_CW_EVENT_MASK, &mask);
            xcb_flush(c);
            NoteRead(t.requestor, t.source);
            t = Transfer{};
        }
        return;
    }
}

void X11Clipboard::Service::NoteAsked(xcb_window_t requestor) {
    if (save.started && ClientOf(requestor) == ClientOf(save.manager)) save.lastAsked = NowMilliseconds();
}

void X11Clipboard::Service::NoteRead(xcb_window_t requestor,
                                     const std::shared_ptr<const std::string>& source) {
    // A text replaced meanwhile was not this one.
    if (source != text) return;
    const uint32_t client = ClientOf(requestor);
    const size_t known = std::min(readerCount, readers.size());
    if (std::find(readers.begin(), readers.begin() + known, client) != readers.begin() + known) return;
    readers[readerCount++ % readers.size()] = client;
}

void X11Clipboard::Service::StartSave() {
    save.started = true;
    save.lastAsked = NowMilliseconds();
    // The forms worth keeping; without the property a manager would ask for
    // TARGETS and take those as well.
    const xcb_atom_t kept[3] = {a.utf8, a.plain, kString};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, helper, a.saveProperty, kAtom, 32, 3, kept);
    xcb_convert_selection(c, helper, a.manager, a.saveTargets, a.saveProperty, XCB_CURRENT_TIME);
}

// Done once the manager has answered, or has read the text (now or before)
// and asked for nothing more a while, or once someone else owns the
// clipboard; at the latest by the deadline. Managers that take the text when
// the owner changes never answer SAVE_TARGETS at all.
bool X11Clipboard::Service::HandOverDone(int64_t now) const {
    if (save.answered || !owned || now >= save.deadline) return true;
    const uint32_t manager = ClientOf(save.manager);
    const size_t known = std::min(readerCount, readers.size());
    if (std::find(readers.begin(), readers.begin() + known, manager) == readers.begin() + known) return false;
    for (const Transfer& t : transfers)
        if (t.active && ClientOf(t.requestor) == manager) return false;
    return now >= save.lastAsked + kSettleMs;
}

void X11Clipboard::Service::StartRead() {
    read.started = true;
    xcb_convert_selection(c, helper, a.clipboard, read.target == 0 ? a.utf8 : kString, a.property,
                          XCB_CURRENT_TIME);
}

void X11Clipboard::Service::FinishRead(Result result) {
    read.done = true;
    read.result = result;
    if (result != Result::Text) read.data.clear();
    changed.notify_all();
}

// For the answer to a conversion and for the chunks of an incremental one.
void X11Clipboard::Service::ContinueRead(const xcb_generic_event_t* event) {
    if (!read.started || read.done) return;
    if ((event->response_type & 0x7F) == XCB_SELECTION_NOTIFY) {
        if (read.incremental) return;
        const auto* e = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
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
        const auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (!read.incremental || e->atom != a.property || e->state != XCB_PROPERTY_NEW_VALUE) return;
    }
    const uint32_t longs = uint32_t(kMaxBytes / 4 + 1);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 1, helper, a.property, XCB_GET_PROPERTY_TYPE_ANY, 0, longs), nullptr);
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
        if (type == a.incr) {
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

void X11Clipboard::Service::CheckDeadlines() {
    if (read.started && !read.done && NowMilliseconds() >= read.deadline) FinishRead(Result::TimedOut);
}
