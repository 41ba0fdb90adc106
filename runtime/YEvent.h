#pragma once
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "runtime/YLock.h"

class YEventBase;
class YPendingEventQueue;

// The process-wide lock of every connection list and of the pending-event
// queues. Handlers never run while it is held, and a call of an event's
// handlers never takes it: it reads the handler list under the event's own
// lock (YEventHandlerLock), so that instances on their audio threads never
// meet there, nor meet the UI thread's work on other events.
YCriticalSection& YEventLock();

// Marks the calling thread as a real-time thread while alive (the block entry
// holds one on the audio thread). Event calls there never allocate and never
// wait: a call that finds its handlers being changed or more of them than
// fit on the stack, and a post that finds the event lock busy or a full
// pending list, are deferred to the next run of the queue posted to, or of
// the thread's current queue (YPendingEventScope), and made there. Nests.
class YRealtimeEventScope {
public:
    YRealtimeEventScope() noexcept;
    YRealtimeEventScope(const YRealtimeEventScope&) = delete;
    YRealtimeEventScope& operator=(const YRealtimeEventScope&) = delete;
    ~YRealtimeEventScope();

private:
    bool previous;
};
bool YIsRealtimeEventThread() noexcept;
// Deferred calls not yet made; calls dropped because the deferral ring was
// full or their record too large. Any thread.
int32_t YDeferredEventCallCount() noexcept;
uint64_t YDroppedEventCallCount() noexcept;

// A small array of plain records whose first element lives inside it:
// the lists of an event (its handlers, its pending records) hold one entry
// nearly always, and take it without a heap block. Not movable: the array
// may point at its own first element.
template <typename T> class YInlineRecordArray {
    static_assert(std::is_trivially_copyable_v<T>, "only plain records");

public:
    YInlineRecordArray() = default;
    YInlineRecordArray(const YInlineRecordArray&) = delete;
    YInlineRecordArray& operator=(const YInlineRecordArray&) = delete;
    ~YInlineRecordArray() {
        if (items != &first) ::operator delete(items);
    }

    uint32_t Size() const noexcept { return count; }
    bool IsEmpty() const noexcept { return count == 0; }
    bool HasRoom() const noexcept { return count < capacity; }
    T* begin() noexcept { return items; }
    T* end() noexcept { return items + count; }
    const T* begin() const noexcept { return items; }
    const T* end() const noexcept { return items + count; }
    T& Front() noexcept { return items[0]; }

    // Doubles the room when full (never on a real-time thread: callers check
    // HasRoom there first).
    void PushBack(const T& item) {
        if (count == capacity) {
            T* grown = static_cast<T*>(::operator new(sizeof(T) * capacity * 2));
            std::memcpy(static_cast<void*>(grown), items, sizeof(T) * count);
            if (items != &first) ::operator delete(items);
            items = grown;
            capacity *= 2;
        }
        items[count++] = item;
    }
    void EraseFront() noexcept {
        if (count == 0) return;
        std::memmove(static_cast<void*>(items), items + 1, sizeof(T) * (count - 1));
        --count;
    }
    // Keeps the room.
    void Clear() noexcept { count = 0; }
    // Removes the entries for which remove is true, keeping the order; the
    // number removed.
    template <typename Predicate> uint32_t RemoveIf(Predicate remove) noexcept {
        uint32_t kept = 0;
        for (uint32_t i = 0; i < count; ++i)
            if (!remove(items[i])) items[kept++] = items[i];
        const uint32_t removed = count - kept;
        count = kept;
        return removed;
    }

private:
    T* items = &first;
    uint32_t count = 0;
    uint32_t capacity = 1;
    T first{};
};

// The lock of one event's handler list: calls of the event read the list
// sharing it; a change of the list, made under the event lock too, holds it
// alone for the change. One word: a call never waits for another call, and
// a real-time call that finds a change under way only tries.
// Threads: any.
class YEventHandlerLock {
public:
    YEventHandlerLock() = default;
    YEventHandlerLock(const YEventHandlerLock&) = delete;
    YEventHandlerLock& operator=(const YEventHandlerLock&) = delete;

    // With wait false, one attempt that fails while a change is under way.
    bool AcquireShared(bool wait) noexcept;
    void ReleaseShared() noexcept { word.fetch_sub(1, std::memory_order_release); }
    // Waits until no call reads the list. Changes come one at a time, under
    // the event lock.
    void AcquireExclusive() noexcept;
    void ReleaseExclusive() noexcept { word.store(0, std::memory_order_release); }

private:
    static constexpr uint32_t kChanging = 0x80000000u;
    // kChanging, or the number of calls reading the list.
    std::atomic<uint32_t> word{0};
};

// Base of every object that receives events: it remembers the events that
// hold one of its handlers, and its destructor disconnects from all of them
// and waits until no other thread is inside one of its handlers. That comes
// after a derived class's members are gone: a class whose handlers may run
// on another thread than the one that destroys it calls DisconnectAllAndWait
// first in its own destructor. A receiver that nothing connects costs one
// pointer.
// Threads: any.
class YEventReceiver {
public:
    YEventReceiver() = default;
    YEventReceiver(const YEventReceiver&) = delete;
    YEventReceiver& operator=(const YEventReceiver&) = delete;
    virtual ~YEventReceiver();

    // Appends the event unless it is listed already.
    void AddEvent(YEventBase* event);
    void RemoveEvent(YEventBase* event);
    void DisconnectAll();
    // DisconnectAll, then waits until no other thread is inside one of the
    // receiver's handlers: for an owner whose other members go before the
    // receiver does, while a handler may still be reading them. Called from
    // inside a handler, it does not wait for the calling thread's own calls.
    void DisconnectAllAndWait();
    // Events that hold a handler of this receiver, in order of first connection.
    std::vector<YEventBase*> ConnectedEvents() const;

private:
    friend class YEventBase;
    struct EventList;
    // Under the event lock.
    void AppendEventLocked(YEventBase* event);
    void RemoveEventLocked(YEventBase* event) noexcept;

    // Made with the first connection; changed under the event lock, read
    // without it only to see that it is empty.
    std::atomic<EventList*> events{nullptr};
};

// A handler: a member function of a receiver, called with a pointer to the
// argument record through an invoker that knows the receiver's class.
struct YEventHandler {
    using Invoker = void (*)(YEventReceiver* receiver, const unsigned char* method, void* record);
    static constexpr size_t kMethodSize = 16;

    YEventReceiver* receiver = nullptr;
    unsigned char method[kMethodSize] = {};
    Invoker invoker = nullptr;
    // Tells this connection from a later one at the same place.
    uint64_t id = 0;
};

// The part of an event that does not depend on its argument record. An
// event that never had a handler holds nothing but a null pointer: its
// handlers, queue and pending records live in a state made when the first
// handler joins, which stays until the event goes.
// Threads: post, connect, disconnect and cancel from any thread; delivery runs
// on the thread that drains the queue (the GUI tick for the global queue, an
// instance's own calls for its queue).
class YEventBase : public YEventReceiver {
public:
    YEventBase() = default;
    ~YEventBase() override;

    virtual void ExecutePendingEvent() = 0;
    virtual void CancelPending() = 0;
    virtual void Disconnect(YEventReceiver* receiver);

    // Adds the entry unchanged.
    void Connect(const YEventHandler& handler);
    int32_t HandlerCount() const noexcept {
        const State* s = state.load(std::memory_order_acquire);
        return s ? int32_t(s->handlerCount.load(std::memory_order_acquire)) : 0;
    }

    // Makes a deferred call again on the UI thread: a post (posted) or the
    // handlers whose connection ids lie in firstId .. lastId.
    using Replay = void (*)(YEventBase* event, void* record, bool posted, uint64_t firstId, uint64_t lastId);
    // The largest record a deferred call can carry.
    static constexpr size_t kDeferredRecordSize = 64;

protected:
    // What an event holds once a handler joined. The records' part is the
    // typed event's (it comes with room for one post, so that an event with
    // handlers takes its first post without allocating).
    struct State {
        virtual ~State() = default;
        // Changed under the event lock and handlerLock held alone; read
        // under either.
        YInlineRecordArray<YEventHandler> handlers;
        mutable YEventHandlerLock handlerLock;
        // handlers.Size(), readable without the lock: an event nobody listens
        // to is fired on the audio thread for every sub-block of a ramp, and
        // must cost no lock there.
        std::atomic<uint32_t> handlerCount{0};
        // The queue of the latest post, and the entries the event has there:
        // every undelivered post of the event waits in that one queue.
        YPendingEventQueue* queue = nullptr;
        uint32_t queued = 0;
        // Under the event lock: the pending records moved to the queue to;
        // the pending records are dropped.
        virtual void RedirectPending(YPendingEventQueue* to) noexcept = 0;
        virtual void DropPending() noexcept = 0;
    };
    // A new state of the event's own type.
    virtual State* MakeState() const = 0;
    // Under the event lock, or while a handler count above 0 was seen: the
    // state stays from its first handler until the event goes.
    State* GetState() const noexcept { return state.load(std::memory_order_acquire); }

    // Adds a handler; with unique, not when one with the same receiver and
    // method exists already.
    void AddHandler(YEventReceiver* receiver, const void* method, size_t methodSize,
                    YEventHandler::Invoker invoker, bool unique);
    // Calls every handler with the record; a YException is dropped, any other
    // exception reported with the context; true when one call returned normally
    // (or, on a real-time thread, when the call was deferred). Only handlers
    // whose ids lie in firstId .. lastId are called.
    bool CallHandlers(void* record, const char* context, Replay replay, size_t recordSize,
                      uint64_t firstId = 0, uint64_t lastId = UINT64_MAX);
    // Queues a call for the next run of runBy without allocating or
    // waiting; false when it had to be dropped. Any thread.
    bool Defer(Replay replay, const void* record, size_t recordSize, bool posted, uint64_t firstId,
               uint64_t lastId, YPendingEventQueue& runBy) noexcept;
    // Under the event lock: entering to with added more entries (and the
    // entries that move there with them) needs no allocation.
    bool HasPostRoomLocked(const YPendingEventQueue& to, uint32_t added) const noexcept;
    // Removes the event from its queue and its receivers, waits until no
    // other thread is delivering it, and frees its state; safe to call more
    // than once.
    void Detach();
    // Under the event lock: the event's waiting entries move to to, and with
    // added one more is appended there.
    void Enqueue(YPendingEventQueue* to, bool added);
    void Dequeue();
    bool HasHandlersLocked() const noexcept {
        const State* s = GetState();
        return s && !s->handlers.IsEmpty();
    }

private:
    friend class YPendingEventQueue;
    friend class YEventReceiver;
    // Under the event lock: removes the receiver's handlers, without telling
    // the receiver; true when there were any.
    bool RemoveHandlersOfLocked(const YEventReceiver* receiver) noexcept;

    std::atomic<State*> state{nullptr};
};

// Ordered list of events with undelivered posts; an event is listed once per
// post. The global queue serves the GUI (controls, windows) and is drained by
// the GUI tick; each host instance has a queue of its own, drained by its own
// calls under its own locks, so that one instance's work never runs for
// another. An event's undelivered posts all wait in the queue of its latest
// post. Destroying a queue drops the posts and deferred calls that wait in it.
class YPendingEventQueue {
public:
    YPendingEventQueue();
    YPendingEventQueue(const YPendingEventQueue&) = delete;
    YPendingEventQueue& operator=(const YPendingEventQueue&) = delete;
    ~YPendingEventQueue();

    // Under the event lock: count more entries fit without allocation.
    bool HasRoomLocked(size_t count = 1) const noexcept {
        return entries.capacity() - entries.size() >= count;
    }
    // Makes the calls that real-time threads deferred for this queue, then
    // delivers at most the entries present when it starts; posts made by the
    // handlers wait for the next run.
    void ExecuteAll();
    int32_t Count() const;

    // The queue of the GUI, drained by the GUI tick.
    static YPendingEventQueue& Global();
    // The queue that the calling thread's posts go to: the one a
    // YPendingEventScope names, else the global queue.
    static YPendingEventQueue& Current() noexcept;

private:
    friend class YEventBase;
    struct DeferredCalls;
    // Under the event lock.
    void Add(YEventBase* event);
    void Remove(YEventBase* event);
    // Under the event lock: moves the calls that wait in the deferral ring
    // to the lists of the queues that make them; forgets the deferred calls
    // of an event that goes.
    static void SortDeferredLocked();
    static void ForgetDeferredLocked(const YEventBase* event);
    void RunDeferred();

    std::vector<YEventBase*> entries;
    // Calls deferred for this queue's run; made when the first one comes.
    std::unique_ptr<DeferredCalls> deferred;
    // Every queue, so that an event that goes forgets its deferred calls.
    YPendingEventQueue* previousQueue = nullptr;
    YPendingEventQueue* nextQueue = nullptr;
};

// Names the queue that the calling thread's posts go to while alive: a host
// interface holds one across each call into its instance, and the block and
// the plug-ins' worker across their work for it, so that what the instance
// posts waits for its own runs. Nests; a null queue keeps the current one.
// Threads: any; never allocates or waits.
class YPendingEventScope {
public:
    explicit YPendingEventScope(YPendingEventQueue* queue) noexcept;
    YPendingEventScope(const YPendingEventScope&) = delete;
    YPendingEventScope& operator=(const YPendingEventScope&) = delete;
    ~YPendingEventScope();

private:
    YPendingEventQueue* previous;
};

// An event with argument record Record, whose first field is
// `YPendingEventQueue* postedTo`. Posting copies the record and queues the
// event; ExecuteImmediately runs the handlers at once on the calling thread.
template <typename Record> class YEvent : public YEventBase {
    static_assert(std::is_trivially_copyable_v<Record>, "event records are plain records");

public:
    YEvent() = default;
    // Leaves every queue and receiver, and waits for deliveries on other
    // threads, before the records go. As the target of another event's
    // forwarded calls it first stops taking them and waits for one that
    // another thread is making: that call reads these records.
    ~YEvent() override {
        DisconnectAllAndWait();
        Detach();
    }

    template <typename R> void ConnectMethod(R* receiver, void (R::*method)(Record*)) {
        AddHandler(receiver, &method, sizeof method, &Invoke<R>, true);
    }
    template <typename R> void ConnectHandler(R* receiver, void (R::*method)(Record*)) {
        AddHandler(receiver, &method, sizeof method, &Invoke<R>, false);
    }
    template <typename R> void AddMethodHandler(R* receiver, void (R::*method)(Record*)) {
        ConnectHandler(receiver, method);
    }
    // Forwards every call of this event to target: a posted call stays
    // posted (on the same queue), an immediate call stays immediate.
    void ConnectEvent(YEvent* target) { AddHandler(target, nullptr, 0, &DispatchEventCall, false); }

    // False, and nothing stored, when the event has no handler. On a
    // real-time thread a post that would wait or allocate is deferred (and
    // counts as made). Without a queue the post goes to the calling thread's
    // current one.
    bool Post(YPendingEventQueue& to, const Record& record) { return PostTo(to, record, false); }
    bool Post(const Record& record) { return Post(YPendingEventQueue::Current(), record); }

    // Posts to the calling thread's current queue unless a call is still
    // pending, so that changes before the queue's next run fold into one (a
    // pending call moves to that queue); false when there is no handler or a
    // call was pending already. On a real-time thread it never waits: a busy
    // event lock defers the post instead.
    bool PostUnlessPending(const Record& record) {
        return PostTo(YPendingEventQueue::Current(), record, true);
    }

    bool ExecuteImmediately(Record& record) {
        return CallHandlers(&record, "YEvent::ExecuteImmediately", &Replay, sizeof record);
    }
    // The same, a handler's exception reported with the caller's context.
    bool ExecuteImmediately(Record& record, const char* context) {
        return CallHandlers(&record, context, &Replay, sizeof record);
    }

    void ExecutePendingEvent() override {
        Record record;
        {
            YScopedLock hold(YEventLock());
            Records* s = Typed();
            if (!s || s->pending.IsEmpty()) return;
            record = s->pending.Front();
            s->pending.EraseFront();
        }
        CallHandlers(&record, "YEvent::ExecutePendingEvent", &Replay, sizeof record);
    }

    void CancelPending() override {
        YScopedLock hold(YEventLock());
        Records* s = Typed();
        if (!s || s->pending.IsEmpty()) return;
        Dequeue();
        s->pending.Clear();
    }

    int32_t PendingCount() const {
        YScopedLock hold(YEventLock());
        const Records* s = Typed();
        return s ? int32_t(s->pending.Size()) : 0;
    }

protected:
    State* MakeState() const override { return new Records; }

private:
    struct Records : State {
        YInlineRecordArray<Record> pending;
        void RedirectPending(YPendingEventQueue* to) noexcept override {
            for (Record& r : pending) r.postedTo = to;
        }
        void DropPending() noexcept override { pending.Clear(); }
    };
    Records* Typed() const noexcept { return static_cast<Records*>(GetState()); }

    // The body of both posts; with unlessPending nothing is posted while a
    // call is pending, and the pending call moves to the queue named.
    bool PostTo(YPendingEventQueue& to, const Record& record, bool unlessPending) {
        // An event nobody listens to is posted on the audio thread for every
        // block of a meter: it costs no lock there.
        if (HandlerCount() == 0) return false;
        Record copy = record;
        copy.postedTo = &to;
        if (YIsRealtimeEventThread()) {
            if (!YEventLock().Acquire(false)) return Defer(&Replay, &copy, sizeof copy, true, 0, 0, to);
            Records* s = Typed();
            const bool handled = HasHandlersLocked();
            const bool post = handled && (!unlessPending || s->pending.IsEmpty());
            // Without room a folded call stays where it waits.
            const bool room = handled && (!post || s->pending.HasRoom()) && HasPostRoomLocked(to, post);
            if (room) {
                if (post) s->pending.PushBack(copy);
                Enqueue(&to, post);
            }
            YEventLock().Release();
            if (!post) return false;
            return room || Defer(&Replay, &copy, sizeof copy, true, 0, 0, to);
        }
        YScopedLock hold(YEventLock());
        Records* s = Typed();
        if (!HasHandlersLocked()) return false;
        const bool post = !unlessPending || s->pending.IsEmpty();
        if (post) s->pending.PushBack(copy);
        Enqueue(&to, post);
        return post;
    }

    template <typename R>
    static void Invoke(YEventReceiver* receiver, const unsigned char* method, void* record) {
        void (R::*m)(Record*);
        std::memcpy(&m, method, sizeof m);
        (static_cast<R*>(receiver)->*m)(static_cast<Record*>(record));
    }

    static void Replay(YEventBase* event, void* record, bool posted, uint64_t firstId, uint64_t lastId) {
        auto* self = static_cast<YEvent*>(event);
        Record copy;
        std::memcpy(&copy, record, sizeof copy);
        if (posted)
            self->Post(*copy.postedTo, copy);
        else
            self->CallHandlers(&copy, "YEvent::ExecuteImmediately", &Replay, sizeof copy, firstId, lastId);
    }

    static void DispatchEventCall(YEventReceiver* receiver, const unsigned char*, void* record) {
        auto* target = static_cast<YEvent*>(receiver);
        Record copy = *static_cast<Record*>(record);
        if (copy.postedTo)
            target->Post(*copy.postedTo, copy);
        else
            target->ExecuteImmediately(copy);
    }
};
