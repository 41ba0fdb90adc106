/*
 * Checks how events behave on threads marked as real-time, where a call or post that finds a lock
 * busy is deferred instead of waiting for it. The tests make a lock busy on purpose, fire the
 * event on a fresh marked thread and join that thread. They then count the deferred calls and run
 * a pending queue on the test's thread to see which handlers are reached. The deferred count is
 * shared, so calls left behind by one test would upset the next.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "runtime/YEvent.h"

namespace YEventRealtimeTestsDetail {

struct CountRecord {
    YPendingEventQueue* postedTo;
    int value;
};

using CountEvent = YEvent<CountRecord>;

struct Counter : YEventReceiver {
    std::atomic<int> calls{0};
    std::atomic<int> sum{0};
    void OnCount(CountRecord* r) {
        calls.fetch_add(1);
        sum.fetch_add(r->value);
    }
};

// Holds the event lock on a thread of its own until released.
class LockHolder {
public:
    // Returns only once the new thread has the lock, so a test can rely on it being busy from the
    // next statement on.
    LockHolder()
        : thread([this] {
              YEventLock().Acquire(true);
              held.store(true);
              while (!release.load()) std::this_thread::yield();
              YEventLock().Release();
          }) {
        while (!held.load()) std::this_thread::yield();
    }
    ~LockHolder() {
        // The lock is released by the thread that acquired it; joining makes sure this has
        // happened.
        release.store(true);
        thread.join();
    }

private:
    // Declared before the thread, because members are built in this order and the thread uses both
    // flags at once.
    std::atomic<bool> held{false}, release{false};
    std::thread thread;
};

// An event whose handler list a test holds as a change of the list does.
struct HoldableEvent : CountEvent {
    // Called on the test's thread, so a call from the real-time thread meets the list in use.
    void HoldHandlers() { GetState()->handlerLock.AcquireExclusive(); }
    void ReleaseHandlers() { GetState()->handlerLock.ReleaseExclusive(); }
};

// Runs body on a fresh thread marked as real-time.
template <typename Body> void OnRealtimeThread(Body body) {
    std::thread audio([&] {
        YRealtimeEventScope realtime;
        body();
    });
    // Joined before returning, so the body's captured locals stay valid and its results can be
    // read.
    audio.join();
}

} // namespace YEventRealtimeTestsDetail

using namespace YEventRealtimeTestsDetail;

// The end of the inner scope must leave the outer mark in place.
TEST(YEventRealtimeTests, ScopeMarksOnlyItsThreadAndNests) {
    EXPECT_FALSE(YIsRealtimeEventThread());
    OnRealtimeThread([] {
        EXPECT_TRUE(YIsRealtimeEventThread());
        { YRealtimeEventScope inner; }
        EXPECT_TRUE(YIsRealtimeEventThread());
    });
    EXPECT_FALSE(YIsRealtimeEventThread());
}

// A call reads its handlers under the event's own lock: another thread's
// hold of the event lock (its work on other events, another instance's
// posts) leaves it alone and defers only a post.
TEST(YEventRealtimeTests, BusyEventLockDefersPostsButNotImmediateCalls) {
    Counter counter;
    CountEvent immediate, posted;
    immediate.ConnectMethod(&counter, &Counter::OnCount);
    posted.ConnectMethod(&counter, &Counter::OnCount);
    {
        LockHolder busy;
        OnRealtimeThread([&] {
            CountRecord record{nullptr, 5};
            EXPECT_TRUE(immediate.ExecuteImmediately(record));
            EXPECT_TRUE(posted.Post(CountRecord{nullptr, 7}));
        });
        // The immediate call added 5 under the busy lock; the 7 waits, though its post returned
        // true.
        EXPECT_EQ(counter.calls.load(), 1);
        EXPECT_EQ(counter.sum.load(), 5);
    }
    EXPECT_EQ(YDeferredEventCallCount(), 1);
    YPendingEventQueue::Global().ExecuteAll();
    // The deferred post joins the same run.
    EXPECT_EQ(counter.calls.load(), 2);
    EXPECT_EQ(counter.sum.load(), 12);
    EXPECT_EQ(YDeferredEventCallCount(), 0);
    // A second run delivers nothing, so the deferred post was not kept.
    YPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(counter.calls.load(), 2);
}

TEST(YEventRealtimeTests, AChangeOfTheHandlersUnderWayDefersACallToTheUITick) {
    Counter counter;
    HoldableEvent event;
    event.ConnectMethod(&counter, &Counter::OnCount);
    event.HoldHandlers();
    OnRealtimeThread([&] {
        CountRecord record{nullptr, 5};
        // True here means accepted, not yet run: the handler sees nothing until the queue runs.
        EXPECT_TRUE(event.ExecuteImmediately(record));
    });
    EXPECT_EQ(counter.calls.load(), 0);
    event.ReleaseHandlers();
    EXPECT_EQ(YDeferredEventCallCount(), 1);
    YPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(counter.calls.load(), 1);
    EXPECT_EQ(counter.sum.load(), 5);
    EXPECT_EQ(YDeferredEventCallCount(), 0);
}

TEST(YEventRealtimeTests, HandlersBeyondTheStackCopyRunOnceAtTheUITick) {
    std::vector<std::unique_ptr<Counter>> counters;
    CountEvent event;
    for (int i = 0; i < 12; ++i) {
        counters.push_back(std::make_unique<Counter>());
        event.ConnectMethod(counters.back().get(), &Counter::OnCount);
    }
    OnRealtimeThread([&] {
        CountRecord record{nullptr, 1};
        EXPECT_TRUE(event.ExecuteImmediately(record));
    });
    int called = 0;
    for (const auto& c : counters) called += c->calls.load();
    // 8 of the 12 handlers run at once, the other 4 at the next run of the queue.
    EXPECT_EQ(called, 8);
    // A handler connected after the call began is not part of it.
    Counter late;
    event.ConnectMethod(&late, &Counter::OnCount);
    YPendingEventQueue::Global().ExecuteAll();
    for (const auto& c : counters) EXPECT_EQ(c->calls.load(), 1);
    EXPECT_EQ(late.calls.load(), 0);
}

TEST(YEventRealtimeTests, PostsBeyondThePendingRoomAreKeptInOrder) {
    struct Recorder : YEventReceiver {
        // A plain vector is enough, as the handler runs in ExecuteAll on the test's own thread.
        std::vector<int> seen;
        void OnCount(CountRecord* r) { seen.push_back(r->value); }
    } recorder;
    CountEvent event;
    event.ConnectMethod(&recorder, &Recorder::OnCount);
    OnRealtimeThread([&] {
        for (int i = 1; i <= 5; ++i) EXPECT_TRUE(event.Post(CountRecord{nullptr, i}));
    });
    YPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(recorder.seen, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(YEventRealtimeTests, DeferredCallsOfADestroyedEventAreForgotten) {
    Counter counter;
    {
        HoldableEvent event;
        event.ConnectMethod(&counter, &Counter::OnCount);
        event.HoldHandlers();
        OnRealtimeThread([&] {
            CountRecord record{nullptr, 1};
            event.ExecuteImmediately(record);
        });
        // The deferred call is still waiting when the event goes at the end of this block.
        event.ReleaseHandlers();
    }
    YPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(counter.calls.load(), 0);
    EXPECT_EQ(YDeferredEventCallCount(), 0);
}

TEST(YEventRealtimeTests, EventWithoutHandlersPostsNothingOnARealtimeThread) {
    CountEvent event;
    OnRealtimeThread([&] { EXPECT_FALSE(event.Post(CountRecord{nullptr, 1})); });
    EXPECT_EQ(YDeferredEventCallCount(), 0);
}

// The calls a block defers run with the instance's own queue: the global
// queue's run (the GUI tick, another instance's) leaves them alone; and the
// deferred calls of a queue that goes are forgotten.
TEST(YEventRealtimeTests, DeferredCallsRunWithTheQueueOfTheirInstance) {
    Counter counter;
    HoldableEvent immediate;
    CountEvent posted;
    immediate.ConnectMethod(&counter, &Counter::OnCount);
    posted.ConnectMethod(&counter, &Counter::OnCount);
    YPendingEventQueue instance;
    auto gone = std::make_unique<YPendingEventQueue>();
    {
        LockHolder busy;
        // Both ways are blocked: the held event lock defers the post, the held handler list the
        // immediate call.
        immediate.HoldHandlers();
        for (YPendingEventQueue* queue : {&instance, gone.get()})
            OnRealtimeThread([&] {
                YPendingEventScope scope(queue);
                CountRecord record{nullptr, 5};
                EXPECT_TRUE(immediate.ExecuteImmediately(record));
                EXPECT_TRUE(posted.Post(CountRecord{nullptr, 7}));
            });
        immediate.ReleaseHandlers();
    }
    // 2 queues with 2 calls each make 4. Dropping one queue forgets 2, and the other's run adds 5
    // + 7 = 12.
    EXPECT_EQ(YDeferredEventCallCount(), 4);
    YPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(counter.calls.load(), 0);
    gone.reset();
    EXPECT_EQ(YDeferredEventCallCount(), 2);
    instance.ExecuteAll();
    EXPECT_EQ(counter.calls.load(), 2);
    EXPECT_EQ(counter.sum.load(), 12);
    EXPECT_EQ(YDeferredEventCallCount(), 0);
}
