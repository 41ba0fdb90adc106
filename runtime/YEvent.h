#pragma once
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

protected:
    // Adds a handler; with unique, not when one with the same receiver and
    // method exists already.
    void AddHandler(YEventReceiver* receiver, const void* method, size_t methodSize,
                    YEventHandler::Invoker invoker, bool unique);
    // Calls every handler with the record; a YException is dropped, any other
    // exception reported with the context; true when one call returned normally.
    bool CallHandlers(void* record, const char* context);
    // Removes the event from its queue and its receivers, and waits until no
    // other thread is delivering it; safe to call more than once.
    void Detach();
    // Under the event lock.
    void Enqueue(YPendingEventQueue* to);
    void Dequeue();
    bool HasHandlersLocked() const { return !handlers.empty(); }

private:
    friend class YPendingEventQueue;
    std::vector<YEventHandler> handlers;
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
    YEvent() { pending.reserve(1); } // the first post then needs no allocation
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

    // False, and nothing stored, when the event has no handler.
    bool Post(YPendingEventQueue& to, const Record& record) {
        YScopedLock hold(YEventLock());
        if (!HasHandlersLocked()) return false;
        Record copy = record;
        copy.postedTo = &to;
        pending.push_back(copy);
        Enqueue(&to);
        return true;
    }
    bool Post(const Record& record) { return Post(YPendingEventQueue::Global(), record); }

    bool ExecuteImmediately(Record& record) { return CallHandlers(&record, "YEvent::ExecuteImmediately"); }

    void ExecutePendingEvent() override {
        Record record;
        {
            YScopedLock hold(YEventLock());
            if (pending.empty()) return;
            record = pending.front();
            pending.erase(pending.begin());
        }
        CallHandlers(&record, "YEvent::ExecutePendingEvent");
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

private:
    template <typename R>
    static void Invoke(YEventReceiver* receiver, const unsigned char* method, void* record) {
        void (R::*m)(Record*);
        std::memcpy(&m, method, sizeof m);
        (static_cast<R*>(receiver)->*m)(static_cast<Record*>(record));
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
