// Proves that firing events on a real-time thread (what a ramped parameter's
// changed and a posted host value do on the audio thread) neither allocates
// nor waits, even while another thread holds the event lock; the deferred
// calls arrive at the next UI tick.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "runtime/YEvent.h"
#include "testing/YAllocationCounter.h"

namespace YEventRealtimeTestsDetail {

struct Record {
    YPendingEventQueue* postedTo;
    int value;
};

struct Receiver : YEventReceiver {
    std::atomic<int> calls{0};
    void On(Record*) { calls.fetch_add(1); }
};

} // namespace YEventRealtimeTestsDetail

TEST(YEventRealtimeTests, FiringOnTheAudioThreadNeitherAllocatesNorWaits) {
    using namespace YEventRealtimeTestsDetail;
    constexpr int kCalls = 500;
    for (const bool busy : {false, true}) {
        Receiver first, second;
        YEvent<Record> changed, changePosted;
        changed.ConnectMethod(&first, &Receiver::On);
        changed.ConnectMethod(&second, &Receiver::On);
        changePosted.ConnectMethod(&first, &Receiver::On);
        YPendingEventQueue::Global().ExecuteAll();

        std::atomic<bool> held{false}, release{false};
        std::thread holder([&] {
            if (!busy) return;
            YEventLock().Acquire(true);
            held.store(true);
            while (!release.load()) std::this_thread::yield();
            YEventLock().Release();
        });
        while (busy && !held.load()) std::this_thread::yield();

        int64_t allocations = -1;
        uint64_t waits = 1;
        std::thread audio([&] {
            YRealtimeEventScope realtime;
            YAllocationCounter::Watch watch;
            for (int i = 0; i < kCalls; ++i) {
                Record record{nullptr, i};
                changed.ExecuteImmediately(record);
                // Only the first post of a round fits the pending list; the
                // others are deferred.
                if (i % 50 == 0) changePosted.Post(Record{nullptr, i});
            }
            allocations = watch.Allocations();
            waits = watch.Waits();
        });
        audio.join();
        release.store(true);
        holder.join();
        EXPECT_EQ(allocations, 0) << busy;
        EXPECT_EQ(waits, 0u) << busy;
        YPendingEventQueue::Global().ExecuteAll();
        EXPECT_EQ(second.calls.load(), kCalls) << busy;
        EXPECT_EQ(first.calls.load(), kCalls + kCalls / 50) << busy;
    }
}
