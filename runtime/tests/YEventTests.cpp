/*
 * Checks the event system's delivery rules: which handlers a call reaches, in what order, and what
 * happens when an event, a receiver or a queue goes away. A typical test connects a listener,
 * posts records to a pending queue, runs that queue and compares the values the listener saw.
 * Immediate calls skip the queue and run the handlers before returning. Tests with several threads
 * use atomic flags to hold a handler or start a race at a chosen point. Queues local to a test
 * keep its posts apart from the global queue.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/YException.h"
#include "runtime/YEvent.h"
#include "testing/YTestDeadline.h"

namespace YEventTestsDetail {

struct ValueRecord {
    YPendingEventQueue* postedTo;
    int value;
};

using ValueEvent = YEvent<ValueRecord>;

struct Listener : YEventReceiver {
    // A plain vector: the tests read it after the runs that fill it have ended.
    std::vector<int> seen;
    void OnValue(ValueRecord* r) { seen.push_back(r->value); }
    void OnValueTwice(ValueRecord* r) { seen.push_back(r->value * 2); }
    void Throw(ValueRecord*) { ThrowYException(YString("Index out of range.")); }
    void ThrowOther(ValueRecord*) { throw std::runtime_error("boom"); }
    void AddOne(ValueRecord* r) { ++r->value; }
};

} // namespace YEventTestsDetail

using namespace YEventTestsDetail;

TEST(YEventTests, PostsAreDeliveredOncePerPostOldestFirst) {
    YPendingEventQueue queue;
    ValueEvent event;
    Listener a, b;
    event.ConnectMethod(&a, &Listener::OnValue);
    event.ConnectMethod(&b, &Listener::OnValue);
    for (int v : {1, 2, 3}) EXPECT_TRUE(event.Post(queue, ValueRecord{nullptr, v}));
    // One entry per post, not per handler: 3 posts for 2 handlers count as 3.
    EXPECT_EQ(queue.Count(), 3);
    queue.ExecuteAll();
    EXPECT_EQ(a.seen, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(b.seen, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(queue.Count(), 0);
}

// A post that nobody would receive is refused, not kept for handlers connected later.
TEST(YEventTests, PostWithoutHandlersStoresNothing) {
    YPendingEventQueue queue;
    ValueEvent event;
    EXPECT_FALSE(event.Post(queue, ValueRecord{nullptr, 1}));
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_EQ(event.PendingCount(), 0);
}

TEST(YEventTests, ConnectMethodIsUniqueButAddMethodHandlerIsNot) {
    ValueEvent event;
    Listener a;
    event.ConnectMethod(&a, &Listener::OnValue);
    event.ConnectMethod(&a, &Listener::OnValue);
    EXPECT_EQ(event.HandlerCount(), 1);
    event.AddMethodHandler(&a, &Listener::OnValueTwice);
    event.AddMethodHandler(&a, &Listener::OnValueTwice);
    // 1 handler from the two ConnectMethod calls plus 2 from AddMethodHandler, which does not look
    // for duplicates. The receiver still lists the event once, and one Disconnect removes all 3.
    EXPECT_EQ(event.HandlerCount(), 3);
    EXPECT_EQ(a.ConnectedEvents().size(), 1u);
    event.Disconnect(&a);
    EXPECT_EQ(event.HandlerCount(), 0);
    EXPECT_TRUE(a.ConnectedEvents().empty());
}

TEST(YEventTests, CancelAndDestructionRemoveQueueEntries) {
    YPendingEventQueue queue;
    Listener a;
    ValueEvent kept;
    kept.ConnectMethod(&a, &Listener::OnValue);
    {
        ValueEvent event;
        event.ConnectMethod(&a, &Listener::OnValue);
        event.Post(queue, ValueRecord{nullptr, 1});
        event.Post(queue, ValueRecord{nullptr, 2});
        kept.Post(queue, ValueRecord{nullptr, 9});
        // Removes the event's own two entries and leaves the 9 posted by the other event.
        event.CancelPending();
        EXPECT_EQ(queue.Count(), 1);
        event.Post(queue, ValueRecord{nullptr, 3});
    }
    EXPECT_EQ(queue.Count(), 1);
    queue.ExecuteAll();
    EXPECT_EQ(a.seen, (std::vector<int>{9}));
    EXPECT_EQ(a.ConnectedEvents().size(), 1u);
}

TEST(YEventTests, DestroyedReceiverLeavesEveryEvent) {
    ValueEvent first, second;
    {
        Listener a;
        first.ConnectMethod(&a, &Listener::OnValue);
        second.ConnectMethod(&a, &Listener::OnValue);
    }
    // The receiver's destructor has to leave both events, or a later call would reach a dead
    // object.
    EXPECT_EQ(first.HandlerCount(), 0);
    EXPECT_EQ(second.HandlerCount(), 0);
    ValueRecord r{nullptr, 1};
    EXPECT_FALSE(first.ExecuteImmediately(r));
}

TEST(YEventTests, AReceiverOfManyEventsLosesThemInAnyOrder) {
    // More events than a receiver's first room, lost from the front, from
    // the back and from the middle; a second receiver shares some of them.
    struct Case {
        const char* name;
        std::vector<int> order;
    };
    for (const Case& c :
         {Case{"first first", {0, 1, 2, 3, 4, 5, 6}}, Case{"last first", {6, 5, 4, 3, 2, 1, 0}},
          Case{"middle first", {3, 1, 5, 0, 6, 2, 4}}}) {
        std::vector<std::unique_ptr<ValueEvent>> events;
        Listener a, b;
        for (int i = 0; i < 7; ++i) {
            events.push_back(std::make_unique<ValueEvent>());
            events.back()->ConnectMethod(&a, &Listener::OnValue);
            // b joins events 0, 2, 4 and 6, so removal is also tried on events with handlers of
            // two receivers.
            if (i % 2 == 0) events.back()->AddMethodHandler(&b, &Listener::OnValue);
            // A second handler of a on the same event lists the event once.
            if (i == 3) events.back()->AddMethodHandler(&a, &Listener::OnValueTwice);
        }
        ASSERT_EQ(a.ConnectedEvents().size(), 7u) << c.name;
        std::vector<bool> alive(7, true);
        for (int gone : c.order) {
            events[size_t(gone)].reset();
            alive[size_t(gone)] = false;
            // The events left have to keep the order in which they were connected: with 3 and 1
            // gone, the list is 0, 2, 4, 5, 6.
            std::vector<YEventBase*> expected;
            for (int i = 0; i < 7; ++i)
                if (alive[size_t(i)]) expected.push_back(events[size_t(i)].get());
            EXPECT_EQ(a.ConnectedEvents(), expected) << c.name << ", event " << gone << " gone";
        }
        EXPECT_TRUE(b.ConnectedEvents().empty()) << c.name;
    }
}

TEST(YEventTests, ADisconnectedReceiverLeavesTheOtherHandlersInPlace) {
    ValueEvent first, second;
    Listener kept;
    auto gone = std::make_unique<Listener>();
    first.ConnectMethod(&kept, &Listener::OnValue);
    first.AddMethodHandler(gone.get(), &Listener::OnValue);
    // The handler of gone sits between two of kept, so its removal must close the gap without
    // disturbing their order: 5, then 5 * 2 = 10.
    first.AddMethodHandler(&kept, &Listener::OnValueTwice);
    second.ConnectMethod(gone.get(), &Listener::OnValue);
    // Unlike destruction, this leaves the receiver alive and able to connect again.
    gone->DisconnectAll();
    EXPECT_TRUE(gone->ConnectedEvents().empty());
    EXPECT_EQ(second.HandlerCount(), 0);
    ValueRecord r{nullptr, 5};
    EXPECT_TRUE(first.ExecuteImmediately(r));
    EXPECT_TRUE(gone->seen.empty());
    EXPECT_EQ(kept.seen, (std::vector<int>{5, 10}));
    // Connecting again after a disconnect works as the first time.
    second.ConnectMethod(gone.get(), &Listener::OnValue);
    EXPECT_TRUE(second.ExecuteImmediately(r));
    EXPECT_EQ(gone->seen, (std::vector<int>{5}));
}

TEST(YEventTests, PostsMadeDuringARunWaitForTheNextRun) {
    YPendingEventQueue queue;
    ValueEvent event;
    struct Reposter : YEventReceiver {
        ValueEvent* event = nullptr;
        YPendingEventQueue* queue = nullptr;
        int calls = 0;
        void On(ValueRecord* r) {
            ++calls;
            // Posts again from inside the run. If a run also took new posts, ExecuteAll would
            // never return here.
            event->Post(*queue, ValueRecord{nullptr, r->value + 1});
        }
    } reposter;
    reposter.event = &event;
    reposter.queue = &queue;
    event.ConnectMethod(&reposter, &Reposter::On);
    event.Post(queue, ValueRecord{nullptr, 0});
    queue.ExecuteAll();
    EXPECT_EQ(reposter.calls, 1);
    queue.ExecuteAll();
    EXPECT_EQ(reposter.calls, 2);
    // The second run left one more post waiting, which is dropped here.
    event.CancelPending();
}

TEST(YEventTests, FailingHandlersDoNotStopTheOthers) {
    int reports = 0;
    // The hook's lambda captures nothing and reaches the test's local count through this static
    // pointer.
    static int* counter;
    counter = &reports;
    const auto previous = SetSystemExceptionHook([](const YString& text) {
        if (text == "SYSTEM EXCEPTION! YEvent::ExecuteImmediately") ++*counter;
    });
    ValueEvent event;
    Listener a;
    event.AddMethodHandler(&a, &Listener::Throw);
    event.AddMethodHandler(&a, &Listener::ThrowOther);
    event.AddMethodHandler(&a, &Listener::OnValue);
    ValueRecord r{nullptr, 5};
    EXPECT_TRUE(event.ExecuteImmediately(r));
    EXPECT_EQ(a.seen, (std::vector<int>{5}));
    // The runtime_error is reported through the hook with this text; the YException is not.
    EXPECT_EQ(reports, 1);

    ValueEvent onlyFailing;
    onlyFailing.AddMethodHandler(&a, &Listener::Throw);
    EXPECT_FALSE(onlyFailing.ExecuteImmediately(r));
    // Put back before reports goes out of scope, since the hook writes through a pointer to it.
    SetSystemExceptionHook(previous);
}

TEST(YEventTests, HandlersShareTheRecordOfOneCall) {
    ValueEvent event;
    Listener a;
    event.AddMethodHandler(&a, &Listener::AddOne);
    event.AddMethodHandler(&a, &Listener::OnValue);
    ValueRecord r{nullptr, 1};
    event.ExecuteImmediately(r);
    // Handlers get a pointer to the caller's record and run in the order they were added, so
    // AddOne's change from 1 to 2 reaches both OnValue and the caller.
    EXPECT_EQ(r.value, 2);
    EXPECT_EQ(a.seen, (std::vector<int>{2}));
}

TEST(YEventTests, ForwardedEventsKeepPostedOrImmediate) {
    YPendingEventQueue queue;
    ValueEvent child, parent;
    Listener a;
    parent.ConnectMethod(&a, &Listener::OnValue);
    child.ConnectEvent(&parent);
    ValueRecord r{nullptr, 7};
    // An immediate call of the child reaches the parent's handler before it returns.
    child.ExecuteImmediately(r);
    EXPECT_EQ(a.seen, (std::vector<int>{7}));
    child.Post(queue, ValueRecord{nullptr, 8});
    queue.ExecuteAll(); // the child's delivery posts to the parent
    // The 8 is now waiting as the parent's post; it takes one run per link of the chain.
    EXPECT_EQ(a.seen.size(), 1u);
    queue.ExecuteAll();
    EXPECT_EQ(a.seen, (std::vector<int>{7, 8}));
}

TEST(YEventTests, HandlerMayDisconnectOrDestroyDuringDispatch) {
    YPendingEventQueue queue;
    auto event = std::make_unique<ValueEvent>();
    struct Destroyer : YEventReceiver {
        std::unique_ptr<ValueEvent>* owner = nullptr;
        std::unique_ptr<Listener>* victim = nullptr;
        // Destroys a receiver whose handler comes next in the list of the running call.
        void DropListener(ValueRecord*) { victim->reset(); }
        void DropEvent(ValueRecord*) { owner->reset(); }
    } destroyer;
    auto listener = std::make_unique<Listener>();
    destroyer.owner = &event;
    destroyer.victim = &listener;
    event->AddMethodHandler(&destroyer, &Destroyer::DropListener);
    event->AddMethodHandler(listener.get(), &Listener::OnValue);
    event->AddMethodHandler(&destroyer, &Destroyer::DropEvent);
    // This handler is still to come when the one before it has destroyed the event.
    event->AddMethodHandler(&destroyer, &Destroyer::DropEvent);
    event->Post(queue, ValueRecord{nullptr, 1});
    event->Post(queue, ValueRecord{nullptr, 2});
    queue.ExecuteAll();
    EXPECT_EQ(listener, nullptr);
    EXPECT_EQ(event, nullptr);
    // The post of 2 went with the event, destroyed during delivery of 1.
    EXPECT_EQ(queue.Count(), 0);
}

TEST(YEventTests, ReceiverDestroyedOnAnotherThreadWaitsForItsCall) {
    YPendingEventQueue queue;
    ValueEvent event;
    struct Slow : YEventReceiver {
        std::atomic<bool> entered{false}, release{false};
        std::atomic<int> calls{0};
        void On(ValueRecord*) {
            entered = true;
            while (!release) std::this_thread::yield();
            // Touches the object after the wait, so its destruction must not have gone ahead.
            ++calls;
        }
    };
    auto slow = std::make_unique<Slow>();
    // The other thread resets slow, so the test reaches the object through this copy. It may be
    // used until release is set; after that the object can go at any time.
    Slow* raw = slow.get();
    event.ConnectMethod(raw, &Slow::On);
    event.Post(queue, ValueRecord{nullptr, 1});
    std::thread ui([&] { queue.ExecuteAll(); });
    while (!raw->entered) std::this_thread::yield();
    std::atomic<bool> destroyed{false};
    std::thread other([&] {
        slow.reset();
        destroyed = true;
    });
    // The destructor disconnects first, then waits; on a loaded machine the
    // other thread may take a while to get there.
    while (event.HandlerCount() != 0) std::this_thread::yield();
    // Gives a destructor that does not wait the time to finish and set destroyed; a correct one is
    // still blocked, whatever the delay.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(destroyed);
    raw->release = true;
    ui.join();
    other.join();
    EXPECT_TRUE(destroyed);
}

// An event that receives another's calls (ConnectEvent), made and destroyed
// again and again while another thread fires the source: a forwarded call
// that has begun ends before the target's records go.
TEST(YEventTests, AForwardingTargetDestroyedOnAnotherThreadWaitsForTheForwardedCall) {
    ValueEvent source;
    struct Counter : YEventReceiver {
        std::atomic<int> calls{0};
        void On(ValueRecord*) { ++calls; }
    } counter;
    std::atomic<bool> stop{false};
    std::atomic<bool> firingStarted{false};
    std::thread firing([&] {
        ValueRecord record{nullptr, 1};
        while (!stop) {
            source.ExecuteImmediately(record);
            // Set after a full call, so the rounds begin with a thread that is surely firing.
            firingStarted = true;
        }
    });
    // On a loaded machine the rounds can all end before the firing thread
    // runs at all: wait for it, and go on past the rounds until a call has
    // been forwarded.
    const YTestDeadline deadline{30.0};
    while (!firingStarted && !deadline.Passed()) std::this_thread::yield();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    const auto anotherRound = [&](int round) {
        // The deadline comes first, so the loop ends even if nothing is forwarded. Until the first
        // forwarded call the limits of 20000 rounds and 2 seconds do not count; after it,
        // whichever comes first ends the loop.
        if (deadline.Passed()) return false;
        if (counter.calls.load() == 0) return true;
        return round < 20000 && std::chrono::steady_clock::now() < end;
    };
    for (int round = 0; anotherRound(round); ++round) {
        auto target = std::make_unique<ValueEvent>();
        // Connected to the counter before the source knows the target, so any call forwarded to it
        // can be counted.
        target->ConnectMethod(&counter, &Counter::On);
        source.ConnectEvent(target.get());
        std::this_thread::yield();
        // Destroyed while the firing thread may be inside a call forwarded to it.
        target.reset();
    }
    stop = true;
    firing.join();
    EXPECT_GT(counter.calls.load(), 0) << "no call was forwarded";
}

TEST(YEventTests, PostsFromManyThreadsAreAllDelivered) {
    YPendingEventQueue queue;
    ValueEvent event;
    Listener a;
    event.ConnectMethod(&a, &Listener::OnValue);
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
        posters.emplace_back([&, t] {
            // The value carries poster and position: poster 2's record 17 is 2017, and 2017 / 1000
            // gives 2 back.
            for (int i = 0; i < 250; ++i) event.Post(queue, ValueRecord{nullptr, t * 1000 + i});
        });
    for (std::thread& t : posters) t.join();
    queue.ExecuteAll();
    ASSERT_EQ(a.seen.size(), 1000u);
    // Each poster's records arrive in its own order.
    for (int t = 0; t < 4; ++t) {
        int last = -1;
        for (int v : a.seen)
            if (v / 1000 == t) {
                EXPECT_GT(v, last);
                last = v;
            }
    }
}

// An instance's posts go to the queue its scope names, and only that queue's
// run delivers them: the global queue's run, or another instance's, does not.
TEST(YEventTests, PostsGoToTheScopesQueueAndOnlyItsRunDeliversThem) {
    YPendingEventQueue instance, other;
    ValueEvent posted, folded;
    Listener a;
    posted.ConnectMethod(&a, &Listener::OnValue);
    folded.ConnectMethod(&a, &Listener::OnValue);
    {
        YPendingEventScope scope(&instance);
        EXPECT_EQ(&YPendingEventQueue::Current(), &instance);
        {
            // A scope given null leaves the current queue as it is.
            YPendingEventScope keeps(nullptr);
            EXPECT_EQ(&YPendingEventQueue::Current(), &instance);
        }
        EXPECT_TRUE(posted.Post(ValueRecord{nullptr, 1}));
        EXPECT_TRUE(folded.PostUnlessPending(ValueRecord{nullptr, 2}));
        // Refused because the 2 is still waiting; the 3 is thrown away, not merged into it.
        EXPECT_FALSE(folded.PostUnlessPending(ValueRecord{nullptr, 3}));
    }
    EXPECT_EQ(&YPendingEventQueue::Current(), &YPendingEventQueue::Global());
    YPendingEventQueue::Global().ExecuteAll();
    other.ExecuteAll();
    EXPECT_TRUE(a.seen.empty());
    EXPECT_EQ(instance.Count(), 2);
    instance.ExecuteAll();
    EXPECT_EQ(a.seen, (std::vector<int>{1, 2}));
}

// An event's undelivered posts all wait in the queue of its latest post, a
// folded one too, so that one queue delivers them in order and nothing
// waits in a queue that its owner no longer runs.
TEST(YEventTests, WaitingPostsFollowTheLatestPostToItsQueue) {
    YPendingEventQueue first, second;
    ValueEvent event, folded;
    Listener a;
    event.ConnectMethod(&a, &Listener::OnValue);
    folded.ConnectMethod(&a, &Listener::OnValue);
    event.Post(first, ValueRecord{nullptr, 1});
    event.Post(first, ValueRecord{nullptr, 2});
    // Takes the waiting 1 and 2 along, so first keeps nothing of this event.
    event.Post(second, ValueRecord{nullptr, 3});
    folded.Post(first, ValueRecord{nullptr, 4});
    {
        YPendingEventScope scope(&second);
        // The 5 is not stored, yet the call moves the waiting 4 to second, the scope's queue: 3 +
        // 1 = 4 entries there.
        EXPECT_FALSE(folded.PostUnlessPending(ValueRecord{nullptr, 5}));
    }
    EXPECT_EQ(first.Count(), 0);
    EXPECT_EQ(second.Count(), 4);
    first.ExecuteAll();
    EXPECT_TRUE(a.seen.empty());
    second.ExecuteAll();
    EXPECT_EQ(a.seen, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(event.PendingCount(), 0);
}

// A queue that goes (its instance's) takes the posts waiting in it along:
// the events post anew afterwards, and nothing points at the queue.
TEST(YEventTests, AQueueThatGoesDropsThePostsWaitingInIt) {
    ValueEvent event;
    Listener a;
    event.ConnectMethod(&a, &Listener::OnValue);
    {
        YPendingEventQueue instance;
        event.Post(instance, ValueRecord{nullptr, 1});
        event.Post(instance, ValueRecord{nullptr, 2});
    }
    // The event's own count drops too, not just the queue's entries.
    EXPECT_EQ(event.PendingCount(), 0);
    YPendingEventQueue later;
    {
        YPendingEventScope scope(&later);
        // True shows that no trace of the two lost posts is left; a stale pending mark would make
        // this post fold.
        EXPECT_TRUE(event.PostUnlessPending(ValueRecord{nullptr, 3}));
    }
    later.ExecuteAll();
    EXPECT_EQ(a.seen, (std::vector<int>{3}));
}
