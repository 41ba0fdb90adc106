#include "runtime/YEvent.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>

#include "core/YException.h"
#include "core/YLibraryGlobal.h"
#include "platform/Threads.h"

YCriticalSection& YEventLock() {
    static YCriticalSection lock;
    return lock;
}

namespace YEventDetail {

// A call made on a real-time thread that could not be made there, and the
// queue whose run makes it.
struct DeferredCall {
    YEventBase* event = nullptr;
    YEventBase::Replay replay = nullptr;
    YPendingEventQueue* runBy = nullptr;
    bool posted = false;
    uint64_t firstId = 0;
    uint64_t lastId = 0;
    alignas(16) unsigned char record[YEventBase::kDeferredRecordSize] = {};
};

} // namespace YEventDetail

using namespace YEventDetail;

namespace {

// Every handler call in progress is registered here, so that a receiver or an
// event destroyed on another thread waits for the call to end instead of
// leaving it with freed memory, and a dispatch whose event is destroyed by one
// of its own handlers stops touching the event. The slots are claimed and
// released without a lock so that the audio thread can dispatch; only the
// threads that destroy something wait.
struct ActiveDispatch {
    std::atomic<bool> used{false};
    std::atomic<const YEventBase*> event{nullptr};
    // The receiver being called, or null between calls.
    std::atomic<const YEventReceiver*> receiver{nullptr};
    std::atomic<uint64_t> thread{0};
    std::atomic<bool> eventGone{false};
};

class DispatchRegistry {
public:
    static DispatchRegistry& Get() {
        static DispatchRegistry registry;
        return registry;
    }

    // Null when every slot is taken: a real-time caller then defers, any
    // other waits for a slot.
    ActiveDispatch* Begin(const YEventBase* event, bool realtime) {
        const uint64_t self = CurrentThreadId();
        // Counted before a slot is taken and until it is given back, so that
        // a count of 0 means no slot is in use.
        active.fetch_add(1);
        for (;;) {
            for (ActiveDispatch& slot : slots) {
                bool expected = false;
                if (slot.used.load(std::memory_order_relaxed) ||
                    !slot.used.compare_exchange_strong(expected, true))
                    continue;
                slot.event.store(event);
                slot.receiver.store(nullptr);
                slot.thread.store(self);
                slot.eventGone.store(false);
                return &slot;
            }
            if (realtime) {
                active.fetch_sub(1);
                return nullptr;
            }
            const uint32_t seen = generation.load();
            generation.wait(seen);
        }
    }

    void End(ActiveDispatch* dispatch) {
        dispatch->event.store(nullptr);
        dispatch->receiver.store(nullptr);
        dispatch->used.store(false);
        active.fetch_sub(1);
        Changed();
    }

    void SetReceiver(ActiveDispatch* dispatch, const YEventReceiver* receiver) {
        dispatch->receiver.store(receiver);
        if (!receiver) Changed();
    }

    // Waits until no other thread is calling a handler of receiver.
    void WaitForReceiver(const YEventReceiver* receiver) {
        const uint64_t self = CurrentThreadId();
        WaitWhile([&](const ActiveDispatch& d) {
            return d.receiver.load() == receiver && d.thread.load() != self;
        });
    }

    // Marks this thread's dispatches of event as orphaned and waits for other
    // threads' dispatches of it to end.
    void EventDestroyed(const YEventBase* event) {
        if (active.load() == 0) return;
        const uint64_t self = CurrentThreadId();
        for (ActiveDispatch& d : slots)
            if (d.used.load() && d.event.load() == event && d.thread.load() == self) d.eventGone.store(true);
        WaitWhile(
            [&](const ActiveDispatch& d) { return d.event.load() == event && d.thread.load() != self; });
    }

    bool EventGone(const ActiveDispatch* dispatch) { return dispatch->eventGone.load(); }

private:
    static constexpr size_t kSlots = 256;

    // Wakes the waiters; never blocks.
    void Changed() {
        generation.fetch_add(1);
        generation.notify_all();
    }

    template <typename Busy> void WaitWhile(Busy busy) {
        // Most objects go while nothing is being delivered: no slot to look at.
        if (active.load() == 0) return;
        for (;;) {
            const uint32_t seen = generation.load();
            bool any = false;
            for (const ActiveDispatch& d : slots)
                if (d.used.load() && busy(d)) {
                    any = true;
                    break;
                }
            if (!any) return;
            generation.wait(seen);
        }
    }

    ActiveDispatch slots[kSlots];
    std::atomic<uint32_t> generation{0};
    std::atomic<int32_t> active{0};
};

// The deferred calls: a bounded ring with many producers (the real-time
// threads) and one consumer at a time (a queue's run, under the event lock),
// which hands each call to the list of the queue that makes it.
class DeferredRing {
public:
    static DeferredRing& Get() {
        static DeferredRing ring;
        return ring;
    }

    DeferredRing() {
        for (uint64_t i = 0; i < kCapacity; ++i) cells[i].sequence.store(i, std::memory_order_relaxed);
    }

    bool Push(const DeferredCall& call, const void* record, size_t size) noexcept {
        if (size > YEventBase::kDeferredRecordSize) return Drop();
        uint64_t position = writePosition.load(std::memory_order_relaxed);
        for (;;) {
            Cell& cell = cells[position % kCapacity];
            const uint64_t sequence = cell.sequence.load(std::memory_order_acquire);
            if (sequence == position) {
                if (writePosition.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) {
                    cell.event = call.event;
                    cell.replay = call.replay;
                    cell.runBy = call.runBy;
                    cell.posted = call.posted;
                    cell.firstId = call.firstId;
                    cell.lastId = call.lastId;
                    std::memcpy(cell.record, record, size);
                    cell.sequence.store(position + 1, std::memory_order_release);
                    waiting.fetch_add(1, std::memory_order_relaxed);
                    return true;
                }
            } else if (sequence < position) {
                return Drop();
            } else {
                position = writePosition.load(std::memory_order_relaxed);
            }
        }
    }

    // Under the event lock: the oldest call, or false when none is ready.
    bool Pop(DeferredCall& out) noexcept {
        Cell& cell = cells[readPosition % kCapacity];
        if (cell.sequence.load(std::memory_order_acquire) != readPosition + 1) return false;
        out.event = cell.event;
        out.replay = cell.replay;
        out.runBy = cell.runBy;
        out.posted = cell.posted;
        out.firstId = cell.firstId;
        out.lastId = cell.lastId;
        std::memcpy(out.record, cell.record, sizeof out.record);
        cell.sequence.store(readPosition + kCapacity, std::memory_order_release);
        ++readPosition;
        return true;
    }

    // Under the event lock, never on a real-time thread: forgets the calls
    // of an event that goes, or that a queue that goes would make. A cell
    // claimed but not yet written is waited for (a writer is a few stores
    // from done): the cells after it may already hold such calls.
    template <typename Gone> void Forget(Gone gone) noexcept {
        const uint64_t end = writePosition.load(std::memory_order_acquire);
        for (uint64_t p = readPosition; p < end; ++p) {
            Cell& cell = cells[p % kCapacity];
            while (cell.sequence.load(std::memory_order_acquire) != p + 1) std::this_thread::yield();
            if (gone(cell)) cell.event = nullptr;
        }
    }

    // A call made, dropped or forgotten in a queue's list.
    void Done(int32_t calls = 1) noexcept { waiting.fetch_sub(calls, std::memory_order_relaxed); }
    int32_t Waiting() const noexcept { return waiting.load(std::memory_order_relaxed); }
    uint64_t Dropped() const noexcept { return dropped.load(std::memory_order_relaxed); }

private:
    static constexpr uint64_t kCapacity = 1024;

    struct Cell : DeferredCall {
        std::atomic<uint64_t> sequence{0};
    };

    bool Drop() noexcept {
        dropped.fetch_add(1, std::memory_order_relaxed);
        return false;
    }

    Cell cells[kCapacity];
    std::atomic<uint64_t> writePosition{0};
    uint64_t readPosition = 0;
    // In the ring or in a queue's list.
    std::atomic<int32_t> waiting{0};
    std::atomic<uint64_t> dropped{0};
};

// Under the event lock: the first of every queue.
YPendingEventQueue* firstQueue = nullptr;

// The queue that the thread's posts go to; null for the global queue.
thread_local YPendingEventQueue* currentQueue = nullptr;

thread_local bool realtimeThread = false;

// Under the event lock.
uint64_t nextHandlerId = 1;

// Handlers copied on the stack for one call; more go to the heap, except on
// a real-time thread, which defers them.
constexpr size_t kInlineHandlers = 8;

// Holds an event's handler list alone for a change (under the event lock).
class ChangingHandlers {
public:
    explicit ChangingHandlers(YEventHandlerLock& lock) noexcept : lock(lock) { lock.AcquireExclusive(); }
    ChangingHandlers(const ChangingHandlers&) = delete;
    ChangingHandlers& operator=(const ChangingHandlers&) = delete;
    ~ChangingHandlers() { lock.ReleaseExclusive(); }

private:
    YEventHandlerLock& lock;
};

} // namespace

bool YEventHandlerLock::AcquireShared(bool wait) noexcept {
    uint32_t seen = word.load(std::memory_order_relaxed);
    for (;;) {
        if (seen & kChanging) {
            if (!wait) return false;
            // A change is a few stores and at most one allocation.
            std::this_thread::yield();
            seen = word.load(std::memory_order_relaxed);
            continue;
        }
        if (word.compare_exchange_weak(seen, seen + 1, std::memory_order_acquire, std::memory_order_relaxed))
            return true;
    }
}

void YEventHandlerLock::AcquireExclusive() noexcept {
    // Calls hold the list only while they copy or look up an entry.
    for (uint32_t idle = 0;
         !word.compare_exchange_weak(idle, kChanging, std::memory_order_acquire, std::memory_order_relaxed);
         idle = 0)
        std::this_thread::yield();
}

YRealtimeEventScope::YRealtimeEventScope() noexcept : previous(realtimeThread) {
    realtimeThread = true;
}

YRealtimeEventScope::~YRealtimeEventScope() {
    realtimeThread = previous;
}

bool YIsRealtimeEventThread() noexcept {
    return realtimeThread;
}

int32_t YDeferredEventCallCount() noexcept {
    return DeferredRing::Get().Waiting();
}

uint64_t YDroppedEventCallCount() noexcept {
    return DeferredRing::Get().Dropped();
}

// The events of a receiver: a count, a capacity and the pointers, in one
// block.
struct YEventReceiver::EventList {
    uint32_t count;
    uint32_t capacity;
    YEventBase* items[1];

    static EventList* Make(uint32_t capacity) {
        void* block = ::operator new(offsetof(EventList, items) + sizeof(YEventBase*) * capacity);
        auto* list = static_cast<EventList*>(block);
        list->count = 0;
        list->capacity = capacity;
        return list;
    }
    static void Free(EventList* list) noexcept { ::operator delete(list); }
};

YEventReceiver::~YEventReceiver() {
    DisconnectAllAndWait();
}

void YEventReceiver::DisconnectAllAndWait() {
    DisconnectAll();
    DispatchRegistry::Get().WaitForReceiver(this);
}

void YEventReceiver::AppendEventLocked(YEventBase* event) {
    // A host table entry listens to one event of its parameter; two take
    // the allocator's smallest block as one does.
    constexpr uint32_t kFirstCapacity = 2;
    EventList* list = events.load(std::memory_order_relaxed);
    if (!list) {
        list = EventList::Make(kFirstCapacity);
    } else if (list->count == list->capacity) {
        EventList* grown = EventList::Make(list->capacity * 2);
        std::memcpy(grown->items, list->items, sizeof(YEventBase*) * list->count);
        grown->count = list->count;
        EventList::Free(list);
        list = grown;
    }
    list->items[list->count++] = event;
    events.store(list, std::memory_order_release);
}

void YEventReceiver::RemoveEventLocked(YEventBase* event) noexcept {
    EventList* list = events.load(std::memory_order_relaxed);
    if (!list) return;
    // Looked for from the end: events mostly go in the reverse order of
    // their connection (members die last first), and a receiver of
    // thousands of events (a plug-in) loses them one by one.
    YEventBase** items = list->items;
    for (uint32_t at = list->count; at-- > 0;) {
        if (items[at] != event) continue;
        std::memmove(items + at, items + at + 1, sizeof(YEventBase*) * (list->count - at - 1));
        if (--list->count == 0) {
            EventList::Free(list);
            events.store(nullptr, std::memory_order_release);
        }
        return;
    }
}

void YEventReceiver::AddEvent(YEventBase* event) {
    YScopedLock hold(YEventLock());
    const EventList* list = events.load(std::memory_order_relaxed);
    if (list && std::find(list->items, list->items + list->count, event) != list->items + list->count) return;
    AppendEventLocked(event);
}

void YEventReceiver::RemoveEvent(YEventBase* event) {
    YScopedLock hold(YEventLock());
    RemoveEventLocked(event);
}

std::vector<YEventBase*> YEventReceiver::ConnectedEvents() const {
    YScopedLock hold(YEventLock());
    const EventList* list = events.load(std::memory_order_relaxed);
    if (!list) return {};
    return std::vector<YEventBase*>(list->items, list->items + list->count);
}

void YEventReceiver::DisconnectAll() {
    // Most receivers never had a handler: they take no lock.
    if (!events.load(std::memory_order_acquire)) return;
    YScopedLock hold(YEventLock());
    // The whole list goes at once: each event only drops our handlers.
    EventList* list = events.exchange(nullptr, std::memory_order_relaxed);
    if (!list) return;
    for (uint32_t i = 0; i < list->count; ++i) list->items[i]->RemoveHandlersOfLocked(this);
    EventList::Free(list);
}

YEventBase::~YEventBase() {
    Detach();
}

void YEventBase::Detach() {
    // An event that never had a handler has nothing to leave.
    if (!state.load(std::memory_order_acquire)) return;
    State* s = nullptr;
    {
        YScopedLock hold(YEventLock());
        s = state.load(std::memory_order_relaxed);
        if (!s) return;
        if (s->queue) s->queue->Remove(this);
        s->queue = nullptr;
        YPendingEventQueue::ForgetDeferredLocked(this);
        // Each receiver once, however many of its handlers the event held.
        const YEventHandler* begin = s->handlers.begin();
        for (const YEventHandler* h = begin; h != s->handlers.end(); ++h) {
            bool seen = false;
            for (const YEventHandler* earlier = begin; earlier != h && !seen; ++earlier)
                seen = earlier->receiver == h->receiver;
            if (!seen) h->receiver->RemoveEventLocked(this);
        }
        {
            ChangingHandlers change(s->handlerLock);
            s->handlers.Clear();
        }
        s->handlerCount.store(0, std::memory_order_release);
        state.store(nullptr, std::memory_order_release);
    }
    // Deliveries on other threads still read the state until they end.
    DispatchRegistry::Get().EventDestroyed(this);
    delete s;
}

void YEventBase::AddHandler(YEventReceiver* receiver, const void* method, size_t methodSize,
                            YEventHandler::Invoker invoker, bool unique) {
    YEventHandler handler;
    handler.receiver = receiver;
    if (method) std::memcpy(handler.method, method, std::min(methodSize, YEventHandler::kMethodSize));
    handler.invoker = invoker;
    // Only the check for a twin needs the lock held across the connection.
    if (!unique) {
        Connect(handler);
        return;
    }
    YScopedLock hold(YEventLock());
    if (const State* s = GetState())
        for (const YEventHandler& h : s->handlers)
            if (h.receiver == receiver && std::memcmp(h.method, handler.method, sizeof handler.method) == 0)
                return;
    Connect(handler);
}

void YEventBase::Connect(const YEventHandler& handler) {
    YScopedLock hold(YEventLock());
    State* s = GetState();
    if (!s) {
        s = MakeState();
        state.store(s, std::memory_order_release);
    }
    // The receiver lists the event once: only its first handler here adds it.
    bool listed = false;
    for (const YEventHandler& h : s->handlers)
        if (h.receiver == handler.receiver) {
            listed = true;
            break;
        }
    YEventHandler entry = handler;
    entry.id = nextHandlerId++;
    {
        ChangingHandlers change(s->handlerLock);
        s->handlers.PushBack(entry);
    }
    s->handlerCount.store(s->handlers.Size(), std::memory_order_release);
    if (!listed) entry.receiver->AppendEventLocked(this);
}

bool YEventBase::RemoveHandlersOfLocked(const YEventReceiver* receiver) noexcept {
    State* s = GetState();
    if (!s) return false;
    uint32_t removed = 0;
    {
        ChangingHandlers change(s->handlerLock);
        removed = s->handlers.RemoveIf([&](const YEventHandler& h) { return h.receiver == receiver; });
    }
    if (removed == 0) return false;
    s->handlerCount.store(s->handlers.Size(), std::memory_order_release);
    return true;
}

void YEventBase::Disconnect(YEventReceiver* receiver) {
    YScopedLock hold(YEventLock());
    if (RemoveHandlersOfLocked(receiver)) receiver->RemoveEventLocked(this);
}

bool YEventBase::Defer(Replay replay, const void* record, size_t recordSize, bool posted, uint64_t firstId,
                       uint64_t lastId, YPendingEventQueue& runBy) noexcept {
    DeferredCall call;
    call.event = this;
    call.replay = replay;
    call.runBy = &runBy;
    call.posted = posted;
    call.firstId = firstId;
    call.lastId = lastId;
    return DeferredRing::Get().Push(call, record, recordSize);
}

bool YEventBase::HasPostRoomLocked(const YPendingEventQueue& to, uint32_t added) const noexcept {
    const State* s = GetState();
    const uint32_t moving = s && s->queue != &to ? s->queued : 0;
    return to.HasRoomLocked(moving + added);
}

bool YEventBase::CallHandlers(void* record, const char* context, Replay replay, size_t recordSize,
                              uint64_t firstId, uint64_t lastId) {
    // Calls the handlers connected when the dispatch starts; one removed
    // meanwhile is skipped, one added meanwhile waits for the next call.
    const State* s = GetState();
    if (!s || s->handlerCount.load(std::memory_order_acquire) == 0) return false;
    const bool realtime = realtimeThread;
    YEventHandler inlineSnapshot[kInlineHandlers];
    std::vector<YEventHandler> heapSnapshot;
    const YEventHandler* snapshot = inlineSnapshot;
    size_t count = 0;
    // The first handler left out on a real-time thread, whose call and the
    // later ones are deferred.
    uint64_t deferFrom = 0;
    uint64_t lastSeen = 0;
    {
        // Only a change of this event's handlers under way keeps a real-time
        // call from reading them.
        if (!s->handlerLock.AcquireShared(!realtime))
            return Defer(replay, record, recordSize, false, firstId, lastId, YPendingEventQueue::Current());
        for (const YEventHandler& h : s->handlers) {
            if (h.id < firstId || h.id > lastId) continue;
            lastSeen = h.id;
            if (deferFrom != 0) continue;
            if (count < kInlineHandlers) {
                inlineSnapshot[count++] = h;
            } else if (realtime) {
                deferFrom = h.id;
            } else {
                if (heapSnapshot.empty()) heapSnapshot.assign(inlineSnapshot, inlineSnapshot + count);
                heapSnapshot.push_back(h);
                ++count;
            }
        }
        s->handlerLock.ReleaseShared();
    }
    if (!heapSnapshot.empty()) snapshot = heapSnapshot.data();
    if (count == 0) return false;
    // A deferred rest calls no handler connected after this call began.
    lastId = lastSeen;
    DispatchRegistry& registry = DispatchRegistry::Get();
    ActiveDispatch* dispatch = registry.Begin(this, realtime);
    if (!dispatch)
        return Defer(replay, record, recordSize, false, snapshot[0].id, lastId,
                     YPendingEventQueue::Current());
    bool anyReturned = false;
    for (size_t i = 0; i < count; ++i) {
        const YEventHandler& handler = snapshot[i];
        // Only a handler of this thread's call destroys the event under it
        // (another thread's destruction waits for the call): then its state
        // is gone too.
        if (registry.EventGone(dispatch)) {
            deferFrom = 0;
            break;
        }
        if (!s->handlerLock.AcquireShared(!realtime)) {
            // A change under way on a real-time thread: the rest of the call
            // waits for the queue's next run.
            deferFrom = handler.id;
            break;
        }
        const bool stillConnected = std::any_of(s->handlers.begin(), s->handlers.end(),
                                                [&](const YEventHandler& h) { return h.id == handler.id; });
        // Registered before the lock goes, so a receiver destroyed on
        // another thread from now on waits for this call.
        if (stillConnected) registry.SetReceiver(dispatch, handler.receiver);
        s->handlerLock.ReleaseShared();
        if (!stillConnected) continue;
        GuardBorder(context, [&] {
            handler.invoker(handler.receiver, handler.method, record);
            anyReturned = true;
        });
        registry.SetReceiver(dispatch, nullptr);
    }
    const bool gone = registry.EventGone(dispatch);
    registry.End(dispatch);
    if (deferFrom != 0 && !gone)
        anyReturned =
            Defer(replay, record, recordSize, false, deferFrom, lastId, YPendingEventQueue::Current()) ||
            anyReturned;
    return anyReturned;
}

void YEventBase::Enqueue(YPendingEventQueue* to, bool added) {
    State* s = GetState();
    if (s->queue != to && s->queued > 0) {
        // What waits elsewhere follows the latest post, so that one queue
        // lists the event and delivers its calls in order.
        const uint32_t moving = s->queued;
        s->queue->Remove(this);
        for (uint32_t i = 0; i < moving; ++i) to->Add(this);
        s->queued = moving;
        s->RedirectPending(to);
    }
    s->queue = to;
    if (!added) return;
    to->Add(this);
    ++s->queued;
}

void YEventBase::Dequeue() {
    if (State* s = GetState(); s && s->queue) s->queue->Remove(this);
}

// The calls of one queue's runs that real-time threads deferred, oldest first.
struct YPendingEventQueue::DeferredCalls {
    std::deque<DeferredCall> calls;
};

YPendingEventQueue::YPendingEventQueue() {
    entries.reserve(32);
    // Made first, so that a static queue goes before the ring its
    // destructor scrubs.
    DeferredRing::Get();
    YScopedLock hold(YEventLock());
    nextQueue = firstQueue;
    if (firstQueue) firstQueue->previousQueue = this;
    firstQueue = this;
}

YPendingEventQueue::~YPendingEventQueue() {
    YScopedLock hold(YEventLock());
    if (previousQueue) previousQueue->nextQueue = nextQueue;
    if (nextQueue) nextQueue->previousQueue = previousQueue;
    if (firstQueue == this) firstQueue = nextQueue;
    DeferredRing& ring = DeferredRing::Get();
    ring.Forget([this](const DeferredCall& call) { return call.runBy == this; });
    if (deferred) ring.Done(int32_t(deferred->calls.size()));
    deferred.reset();
    // The posts that wait here go with the queue: each event forgets them,
    // so that a later post of it starts anew elsewhere.
    for (YEventBase* event : entries)
        if (YEventBase::State* s = event->GetState(); s && s->queue == this) {
            s->DropPending();
            s->queue = nullptr;
            s->queued = 0;
        }
    entries.clear();
}

YPendingEventQueue& YPendingEventQueue::Global() {
    static YLibraryGlobal<YPendingEventQueue> queue;
    return queue.Get();
}

YPendingEventQueue& YPendingEventQueue::Current() noexcept {
    return currentQueue ? *currentQueue : Global();
}

void YPendingEventQueue::Add(YEventBase* event) {
    entries.push_back(event);
}

void YPendingEventQueue::Remove(YEventBase* event) {
    entries.erase(std::remove(entries.begin(), entries.end(), event), entries.end());
    if (YEventBase::State* s = event->GetState(); s && s->queue == this) s->queued = 0;
}

int32_t YPendingEventQueue::Count() const {
    YScopedLock hold(YEventLock());
    return int32_t(entries.size());
}

void YPendingEventQueue::ForgetDeferredLocked(const YEventBase* event) {
    DeferredRing::Get().Forget([event](const DeferredCall& call) { return call.event == event; });
    for (YPendingEventQueue* q = firstQueue; q; q = q->nextQueue)
        if (q->deferred)
            for (DeferredCall& call : q->deferred->calls)
                if (call.event == event) call.event = nullptr;
}

void YPendingEventQueue::SortDeferredLocked() {
    DeferredRing& ring = DeferredRing::Get();
    DeferredCall call;
    while (ring.Pop(call)) {
        if (!call.event) {
            ring.Done();
            continue;
        }
        YPendingEventQueue& to = *call.runBy;
        if (!to.deferred) to.deferred = std::make_unique<DeferredCalls>();
        to.deferred->calls.push_back(call);
    }
}

void YPendingEventQueue::RunDeferred() {
    DispatchRegistry& registry = DispatchRegistry::Get();
    DeferredRing& ring = DeferredRing::Get();
    size_t n = 0;
    {
        YScopedLock hold(YEventLock());
        SortDeferredLocked();
        n = deferred ? deferred->calls.size() : 0;
    }
    // Posts that the calls make join this run.
    DeferredCall call;
    while (n-- > 0) {
        ActiveDispatch* delivery = nullptr;
        {
            YScopedLock hold(YEventLock());
            if (!deferred || deferred->calls.empty()) break;
            call = deferred->calls.front();
            deferred->calls.pop_front();
            ring.Done();
            if (!call.event) continue;
            delivery = registry.Begin(call.event, false);
        }
        GuardBorder("YEvent::ExecuteDeferredCall",
                    [&] { call.replay(call.event, call.record, call.posted, call.firstId, call.lastId); });
        registry.End(delivery);
    }
}

void YPendingEventQueue::ExecuteAll() {
    RunDeferred();
    DispatchRegistry& registry = DispatchRegistry::Get();
    int32_t n = Count();
    while (n-- > 0) {
        ActiveDispatch* delivery = nullptr;
        YEventBase* event = nullptr;
        {
            YScopedLock hold(YEventLock());
            if (entries.empty()) return;
            event = entries.front();
            entries.erase(entries.begin());
            if (YEventBase::State* s = event->GetState(); s && s->queue == this && s->queued > 0) --s->queued;
            // Registered before the lock goes: an event destroyed on another
            // thread from now on waits for this delivery.
            delivery = registry.Begin(event, false);
        }
        GuardBorder("YEvent::ExecutePendingEvent", [&] { event->ExecutePendingEvent(); });
        registry.End(delivery);
    }
}

YPendingEventScope::YPendingEventScope(YPendingEventQueue* queue) noexcept : previous(currentQueue) {
    if (queue) currentQueue = queue;
}

YPendingEventScope::~YPendingEventScope() {
    currentQueue = previous;
}
