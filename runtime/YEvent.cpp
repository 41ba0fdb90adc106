#include "runtime/YEvent.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "core/YException.h"
#include "platform/Threads.h"

YCriticalSection& YEventLock() {
    static YCriticalSection lock;
    return lock;
}

namespace {

// Every handler call in progress is registered here, so that a receiver or an
// event destroyed on another thread waits for the call to end instead of
// leaving it with freed memory, and a dispatch whose event is destroyed by one
// of its own handlers stops touching the event.
struct ActiveDispatch {
    const YEventBase* event;
    const YEventReceiver* receiver; // the receiver being called, or null between calls
    uint64_t thread;
    bool eventGone;
};

class DispatchRegistry {
public:
    static DispatchRegistry& Get() {
        static DispatchRegistry registry;
        return registry;
    }

    void Begin(ActiveDispatch* dispatch) {
        std::lock_guard hold(mutex);
        active.push_back(dispatch);
    }

    void End(ActiveDispatch* dispatch) {
        std::lock_guard hold(mutex);
        active.erase(std::find(active.begin(), active.end(), dispatch));
        changed.notify_all();
    }

    void SetReceiver(ActiveDispatch* dispatch, const YEventReceiver* receiver) {
        std::lock_guard hold(mutex);
        dispatch->receiver = receiver;
        if (!receiver) changed.notify_all();
    }

    // Waits until no other thread is calling a handler of receiver.
    void WaitForReceiver(const YEventReceiver* receiver) {
        const uint64_t self = CurrentThreadId();
        std::unique_lock hold(mutex);
        changed.wait(hold, [&] {
            return std::none_of(active.begin(), active.end(), [&](const ActiveDispatch* d) {
                return d->receiver == receiver && d->thread != self;
            });
        });
    }

    // Marks this thread's dispatches of event as orphaned and waits for other
    // threads' dispatches of it to end.
    void EventDestroyed(const YEventBase* event) {
        const uint64_t self = CurrentThreadId();
        std::unique_lock hold(mutex);
        for (ActiveDispatch* d : active)
            if (d->event == event && d->thread == self) d->eventGone = true;
        changed.wait(hold, [&] {
            return std::none_of(active.begin(), active.end(), [&](const ActiveDispatch* d) {
                return d->event == event && d->thread != self;
            });
        });
    }

    bool EventGone(const ActiveDispatch* dispatch) {
        std::lock_guard hold(mutex);
        return dispatch->eventGone;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<ActiveDispatch*> active;
};

std::atomic<uint64_t> nextHandlerId{1};

} // namespace

YEventReceiver::~YEventReceiver() {
    DisconnectAll();
    DispatchRegistry::Get().WaitForReceiver(this);
}

void YEventReceiver::AddEvent(YEventBase* event) {
    YScopedLock hold(YEventLock());
    for (YEventBase* e : ConnectedEvents())
        if (e == event) return;
    if (eventCount < 5)
        inlineEvents[eventCount] = event;
    else
        moreEvents.push_back(event);
    ++eventCount;
}

void YEventReceiver::RemoveEvent(YEventBase* event) {
    YScopedLock hold(YEventLock());
    std::vector<YEventBase*> events = ConnectedEvents();
    const auto at = std::find(events.begin(), events.end(), event);
    if (at == events.end()) return;
    events.erase(at);
    std::fill(std::begin(inlineEvents), std::end(inlineEvents), nullptr);
    moreEvents.clear();
    eventCount = 0;
    for (YEventBase* e : events) {
        if (eventCount < 5)
            inlineEvents[eventCount] = e;
        else
            moreEvents.push_back(e);
        ++eventCount;
    }
}

std::vector<YEventBase*> YEventReceiver::ConnectedEvents() const {
    YScopedLock hold(YEventLock());
    std::vector<YEventBase*> events(inlineEvents, inlineEvents + std::min(eventCount, 5));
    events.insert(events.end(), moreEvents.begin(), moreEvents.end());
    return events;
}

void YEventReceiver::DisconnectAll() {
    YScopedLock hold(YEventLock());
    while (eventCount > 0) {
        YEventBase* first = inlineEvents[0];
        first->Disconnect(this);
        // An event that held no handler of ours any more must not stall the loop.
        if (eventCount > 0 && inlineEvents[0] == first) RemoveEvent(first);
    }
}

YEventBase::~YEventBase() {
    Detach();
}

void YEventBase::Detach() {
    {
        YScopedLock hold(YEventLock());
        if (queue) queue->Remove(this);
        queue = nullptr;
        std::vector<YEventHandler> held;
        held.swap(handlers);
        for (const YEventHandler& h : held) h.receiver->RemoveEvent(this);
    }
    DispatchRegistry::Get().EventDestroyed(this);
}

void YEventBase::AddHandler(YEventReceiver* receiver, const void* method, size_t methodSize,
                            YEventHandler::Invoker invoker, bool unique) {
    YEventHandler handler;
    handler.receiver = receiver;
    if (method) std::memcpy(handler.method, method, std::min(methodSize, YEventHandler::kMethodSize));
    handler.invoker = invoker;
    YScopedLock hold(YEventLock());
    if (unique) {
        for (const YEventHandler& h : handlers)
            if (h.receiver == receiver && std::memcmp(h.method, handler.method, sizeof handler.method) == 0)
                return;
    }
    Connect(handler);
}

void YEventBase::Connect(const YEventHandler& handler) {
    YScopedLock hold(YEventLock());
    YEventHandler entry = handler;
    entry.id = nextHandlerId.fetch_add(1);
    handlers.push_back(entry);
    entry.receiver->AddEvent(this);
}

int32_t YEventBase::HandlerCount() const {
    YScopedLock hold(YEventLock());
    return int32_t(handlers.size());
}

void YEventBase::Disconnect(YEventReceiver* receiver) {
    YScopedLock hold(YEventLock());
    const auto from = std::remove_if(handlers.begin(), handlers.end(),
                                     [&](const YEventHandler& h) { return h.receiver == receiver; });
    if (from == handlers.end()) return;
    handlers.erase(from, handlers.end());
    receiver->RemoveEvent(this);
}

bool YEventBase::CallHandlers(void* record, const char* context) {
    // Calls the handlers connected when the dispatch starts; one removed
    // meanwhile is skipped, one added meanwhile waits for the next call.
    std::vector<YEventHandler> snapshot;
    {
        YScopedLock hold(YEventLock());
        snapshot = handlers;
    }
    if (snapshot.empty()) return false;
    ActiveDispatch dispatch{this, nullptr, CurrentThreadId(), false};
    DispatchRegistry& registry = DispatchRegistry::Get();
    registry.Begin(&dispatch);
    bool anyReturned = false;
    for (const YEventHandler& handler : snapshot) {
        {
            YScopedLock hold(YEventLock());
            if (registry.EventGone(&dispatch)) break;
            const bool stillConnected = std::any_of(
                handlers.begin(), handlers.end(), [&](const YEventHandler& h) { return h.id == handler.id; });
            if (!stillConnected) continue;
            // Registered before the lock goes, so a receiver destroyed on
            // another thread from now on waits for this call.
            registry.SetReceiver(&dispatch, handler.receiver);
        }
        GuardBorder(context, [&] {
            handler.invoker(handler.receiver, handler.method, record);
            anyReturned = true;
        });
        registry.SetReceiver(&dispatch, nullptr);
    }
    registry.End(&dispatch);
    return anyReturned;
}

void YEventBase::Enqueue(YPendingEventQueue* to) {
    queue = to;
    to->Add(this);
}

void YEventBase::Dequeue() {
    if (queue) queue->Remove(this);
}

YPendingEventQueue::YPendingEventQueue() {
    entries.reserve(32);
}

YPendingEventQueue::~YPendingEventQueue() {
    YScopedLock hold(YEventLock());
    entries.clear();
}

YPendingEventQueue& YPendingEventQueue::Global() {
    static YPendingEventQueue queue;
    return queue;
}

void YPendingEventQueue::Add(YEventBase* event) {
    YScopedLock hold(YEventLock());
    entries.push_back(event);
}

void YPendingEventQueue::Remove(YEventBase* event) {
    YScopedLock hold(YEventLock());
    entries.erase(std::remove(entries.begin(), entries.end(), event), entries.end());
}

int32_t YPendingEventQueue::Count() const {
    YScopedLock hold(YEventLock());
    return int32_t(entries.size());
}

void YPendingEventQueue::ExecuteAll() {
    DispatchRegistry& registry = DispatchRegistry::Get();
    int32_t n = Count();
    while (n-- > 0) {
        ActiveDispatch delivery{nullptr, nullptr, CurrentThreadId(), false};
        {
            YScopedLock hold(YEventLock());
            if (entries.empty()) return;
            delivery.event = entries.front();
            entries.erase(entries.begin());
            // Registered before the lock goes: an event destroyed on another
            // thread from now on waits for this delivery.
            registry.Begin(&delivery);
        }
        auto* event = const_cast<YEventBase*>(delivery.event);
        GuardBorder("YEvent::ExecutePendingEvent", [&] { event->ExecutePendingEvent(); });
        registry.End(&delivery);
    }
}
