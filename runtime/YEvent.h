#pragma once
#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "runtime/YLock.h"

class YEventBase;
class YPendingEventQueue;

// The process-wide lock of every connection list and of the pending-event
// queue. Handlers never run while it is held.
YCriticalSection& YEventLock();

// Marks the calling thread as a real-time thread while alive (the block entry
// holds one on the audio thread). Event calls there never allocate and never
// wait: a call that finds the event lock busy, more handlers than fit on the
// stack or a full pending list is deferred to the next run of the global
// queue (the UI tick) and made there. Nests.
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
// Calls waiting in the deferral ring; calls dropped because the ring was full
// or their record too large. Any thread.
int32_t YDeferredEventCallCount() noexcept;
uint64_t YDroppedEventCallCount() noexcept;

// Base of every object that receives events: it remembers the events that
// hold one of its handlers, and its destructor disconnects from all of them
// and waits until no other thread is inside one of its handlers.
// Threads: any.
class YEventReceiver {
public:
    YEventReceiver() = default;
    YEventReceiver(const YEventReceiver&) = delete;
    YEventReceiver& operator=(const YEventReceiver&) = delete;
    virtual ~YEventReceiver();

    void AddEvent(YEventBase* event);
    void RemoveEvent(YEventBase* event);
    void DisconnectAll();
    // Events that hold a handler of this receiver, in order of first connection.
    std::vector<YEventBase*> ConnectedEvents() const;

private:
    // Room for five events without heap use.
    YEventBase* inlineEvents[5] = {};
    std::vector<YEventBase*> moreEvents;
    int32_t eventCount = 0;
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

// The part of an event that does not depend on its argument record.
// Threads: post, connect, disconnect and cancel from any thread; delivery runs
// on the thread that drains the queue (the UI thread's GUI tick).
class YEventBase : public YEventReceiver {
public:
    YEventBase() = default;
    ~YEventBase() override;

    virtual void ExecutePendingEvent() = 0;
    virtual void CancelPending() = 0;
    virtual void Disconnect(YEventReceiver* receiver);

    // Adds the entry unchanged.
    void Connect(const YEventHandler& handler);
    int32_t HandlerCount() const;

    // Makes a deferred call again on the UI thread: a post (posted) or the
    // handlers whose connection ids lie in firstId .. lastId.
    using Replay = void (*)(YEventBase* event, void* record, bool posted, uint64_t firstId, uint64_t lastId);
    // The largest record a deferred call can carry.
    static constexpr size_t kDeferredRecordSize = 64;

protected:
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
    // Queues a call for the UI tick without allocating or waiting; false
    // when it had to be dropped. Any thread.
    bool Defer(Replay replay, const void* record, size_t recordSize, bool posted, uint64_t firstId,
               uint64_t lastId) noexcept;
    // Under the event lock: a post to the queue needs no allocation.
    bool HasPostRoomLocked(const YPendingEventQueue& to) const noexcept;
    // Removes the event from its queue and its receivers, and waits until no
    // other thread is delivering it; safe to call more than once.
    void Detach();
    // Under the event lock, before a handler joins: room for one post, so
    // that an event with handlers takes its first post without allocating.
    virtual void ReservePostRoomLocked() {}
    // Under the event lock.
    void Enqueue(YPendingEventQueue* to);
    void Dequeue();
    bool HasHandlersLocked() const { return !handlers.empty(); }

private:
    friend class YPendingEventQueue;
    std::vector<YEventHandler> handlers;
    // handlers.size(), readable without the lock: an event nobody listens to
    // is fired on the audio thread for every sub-block of a ramp, and must
    // cost no lock there.
    std::atomic<uint32_t> handlerCount{0};
    YPendingEventQueue* queue = nullptr;
};

// Ordered list of events with undelivered posts; an event is listed once per post.
class YPendingEventQueue {
public:
    YPendingEventQueue();
    YPendingEventQueue(const YPendingEventQueue&) = delete;
    YPendingEventQueue& operator=(const YPendingEventQueue&) = delete;
    ~YPendingEventQueue();

    void Add(YEventBase* event);
    void Remove(YEventBase* event);
    // Under the event lock: one more entry fits without allocation.
    bool HasRoomLocked() const noexcept { return entries.size() < entries.capacity(); }
    // Delivers at most the entries present when it starts; posts made by the
    // handlers wait for the next run.
    void ExecuteAll();
    int32_t Count() const;

    // The queue every post of the system goes to, drained by the GUI tick.
    static YPendingEventQueue& Global();

private:
    std::vector<YEventBase*> entries;
};

// An event with argument record Record, whose first field is
// `YPendingEventQueue* postedTo`. Posting copies the record and queues the
// event; ExecuteImmediately runs the handlers at once on the calling thread.
template <typename Record> class YEvent : public YEventBase {
    static_assert(std::is_trivially_copyable_v<Record>, "event records are plain records");

public:
    YEvent() = default;
    // Leaves every queue and receiver, and waits for deliveries on other
    // threads, before the records go.
    ~YEvent() override { Detach(); }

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
    // counts as made).
    bool Post(YPendingEventQueue& to, const Record& record) {
        // An event nobody listens to is posted on the audio thread for every
        // block of a meter: it costs no lock there.
        if (HandlerCount() == 0) return false;
        Record copy = record;
        copy.postedTo = &to;
        if (YIsRealtimeEventThread()) {
            if (!YEventLock().Acquire(false)) return Defer(&Replay, &copy, sizeof copy, true, 0, 0);
            const bool handlers = HasHandlersLocked();
            const bool room = handlers && pending.size() < pending.capacity() && HasPostRoomLocked(to);
            if (room) {
                pending.push_back(copy);
                Enqueue(&to);
            }
            YEventLock().Release();
            if (!handlers) return false;
            return room || Defer(&Replay, &copy, sizeof copy, true, 0, 0);
        }
        YScopedLock hold(YEventLock());
        if (!HasHandlersLocked()) return false;
        pending.push_back(copy);
        Enqueue(&to);
        return true;
    }
    bool Post(const Record& record) { return Post(YPendingEventQueue::Global(), record); }

    // Posts to the global queue unless a call is still pending, so that
    // changes before the next GUI tick fold into one; false when there is no
    // handler or a call was pending already. On a real-time thread it never
    // waits: a busy event lock defers the post instead.
    bool PostUnlessPending(const Record& record) {
        if (HandlerCount() == 0) return false;
        Record copy = record;
        copy.postedTo = &YPendingEventQueue::Global();
        if (YIsRealtimeEventThread()) {
            if (!YEventLock().Acquire(false)) return Defer(&Replay, &copy, sizeof copy, true, 0, 0);
            const bool post = HasHandlersLocked() && pending.empty();
            const bool room =
                post && pending.size() < pending.capacity() && HasPostRoomLocked(*copy.postedTo);
            if (room) {
                pending.push_back(copy);
                Enqueue(copy.postedTo);
            }
            YEventLock().Release();
            if (!post) return false;
            return room || Defer(&Replay, &copy, sizeof copy, true, 0, 0);
        }
        YScopedLock hold(YEventLock());
        if (!HasHandlersLocked() || !pending.empty()) return false;
        pending.push_back(copy);
        Enqueue(copy.postedTo);
        return true;
    }

    bool ExecuteImmediately(Record& record) {
        return CallHandlers(&record, "YEvent::ExecuteImmediately", &Replay, sizeof record);
    }

    void ExecutePendingEvent() override {
        Record record;
        {
            YScopedLock hold(YEventLock());
            if (pending.empty()) return;
            record = pending.front();
            pending.erase(pending.begin());
        }
        CallHandlers(&record, "YEvent::ExecutePendingEvent", &Replay, sizeof record);
    }

    void CancelPending() override {
        YScopedLock hold(YEventLock());
        if (pending.empty()) return;
        Dequeue();
        pending.clear();
    }

    int32_t PendingCount() const {
        YScopedLock hold(YEventLock());
        return int32_t(pending.size());
    }

protected:
    // Most events never get a handler (a parameter has six): the room for
    // their first post comes with the first one.
    void ReservePostRoomLocked() override {
        if (pending.capacity() == 0) pending.reserve(1);
    }

private:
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

    std::vector<Record> pending;
};
