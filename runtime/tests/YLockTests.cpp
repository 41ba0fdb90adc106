/*
 * Exercises the locks, the semaphore, the message loop counter and the spin wait, with real
 * threads competing for them. In the calls to Acquire the first argument says whether to wait, and
 * mode 1 takes a lock exclusively while mode 0 shares it. The tests bring about a given state with
 * atomic flags and yield loops instead of sleeps, so they do not depend on timing. Refusals are
 * checked with calls that do not wait, because a waiting call would hang the test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "core/YException.h"
#include "platform/Threads.h"
#include "runtime/YLock.h"
#include "testing/YExpectThrows.h"

namespace YLockTestsDetail {

// Runs body on another thread and waits for it.
template <typename Body> void OnOtherThread(Body&& body) {
    // An exception that leaves body would end the process, so a test that expects one has to catch
    // it inside body.
    std::thread t(std::forward<Body>(body));
    // The join also makes writes by body visible here, which lets tests pass results out in a
    // plain bool.
    t.join();
}

// A thread that takes a lock, holds it until told, then releases it.
class Holder {
public:
    // Returns only when the other thread has the lock, so a test can count on it being held from
    // the next line on.
    Holder(YLock& lock, int32_t mode)
        : thread([this, &lock, mode] {
              lock.Acquire(true, mode, false);
              held = true;
              while (!letGo) std::this_thread::yield();
              lock.Release(mode);
          }) {
        while (!held) std::this_thread::yield();
    }
    // Lets the thread release the lock and waits for it, so the lock must outlive the Holder.
    ~Holder() {
        letGo = true;
        thread.join();
    }

private:
    // Must stay declared before the thread: members are set up in this order, and the thread uses
    // the flags as soon as it starts.
    std::atomic<bool> held{false}, letGo{false};
    std::thread thread;
};

} // namespace YLockTestsDetail

using namespace YLockTestsDetail;

TEST(YLockTests, ScopedLockIfAnyWithNullHoldsNothing) {
    YScopedLock none = YScopedLock::IfAny(nullptr, false, 1);
    EXPECT_FALSE(none.Holds());
    // Unlocking a guard that holds nothing must do nothing.
    none.Unlock();
}

TEST(YLockTests, ScopedLockThrowsWhenATryFails) {
    YCriticalSection section;
    // The lock has to be held by another thread, because the same thread could simply take it
    // again.
    Holder holder(section, 1);
    ExpectThrows([&] { YScopedLock guard(section, false); }, "Could not acquire lock.", 0);
}

TEST(YLockTests, CriticalSectionNeedsOneReleasePerAcquisition) {
    YCriticalSection section;
    ASSERT_TRUE(section.Acquire(true));
    ASSERT_TRUE(section.Acquire(false));
    section.Release();
    // Starts as true so that the check fails unless the other thread really was refused. One of
    // two acquisitions has been released at this point.
    bool other = true;
    OnOtherThread([&] { other = section.Acquire(false); });
    EXPECT_FALSE(other);
    section.Release();
    OnOtherThread([&] {
        other = section.Acquire(false);
        // The thread that took the section has to release it before it ends.
        if (other) section.Release();
    });
    EXPECT_TRUE(other);
}

TEST(YLockTests, RWLockOwnerReentersAtAnyDepth) {
    YRWLock lock;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(lock.Acquire(false, 1));
    EXPECT_EQ(lock.ExclusiveCount(), 3);
    // The owner may also read without waiting.
    ASSERT_TRUE(lock.Acquire(false, 0));
    lock.Release(1);
    lock.Release(1);
    EXPECT_EQ(lock.Owner(), CurrentThreadId());
    lock.Release(1);
    EXPECT_EQ(lock.Owner(), 0u);
    // The shared hold taken under the exclusive one outlives it: there is no owner any more, but
    // still one reader.
    EXPECT_EQ(lock.ReaderCount(), 1);
    lock.Release(0);
    EXPECT_EQ(lock.ReaderCount(), 0);
}

TEST(YLockTests, RWLockRefusesReleaseByANonOwner) {
    YRWLock lock;
    ASSERT_TRUE(lock.Acquire(true, 1));
    // Neither release may have any effect, since this thread holds nothing. The owner and the
    // count stay, and a shared try from outside is still refused.
    OnOtherThread([&] {
        lock.Release(1);
        lock.Release(0);
    });
    EXPECT_EQ(lock.Owner(), CurrentThreadId());
    EXPECT_EQ(lock.ExclusiveCount(), 1);
    bool other = true;
    OnOtherThread([&] { other = lock.Acquire(false, 0); });
    EXPECT_FALSE(other);
    lock.Release(1);
}

TEST(YLockTests, RWLockTryPathsDecideWithoutBlocking) {
    YRWLock lock;
    {
        Holder writer(lock, 1);
        EXPECT_FALSE(lock.Acquire(false, 0));
        EXPECT_FALSE(lock.Acquire(false, 1));
        // A refused try must not stay counted as a waiting writer, or later shared tries would
        // give way to a writer that does not exist.
        EXPECT_EQ(lock.WaitingWriters(), 0);
    }
    // The only reader may upgrade; with a second reader it may not.
    ASSERT_TRUE(lock.Acquire(false, 0));
    ASSERT_TRUE(lock.Acquire(false, 1));
    lock.Release(1);
    {
        Holder reader(lock, 0);
        // Two threads read now, so this thread cannot become the writer without waiting for the
        // other.
        EXPECT_FALSE(lock.Acquire(false, 1));
        EXPECT_EQ(lock.WaitingWriters(), 0);
    }
    lock.Release(0);
}

TEST(YLockTests, RWLockSharedTryDefersToWaitingWritersUnlessPriorityOrAlreadyReading) {
    YRWLock lock;
    std::atomic<bool> held{false}, letGo{false}, writerDone{false};
    std::thread reader([&] {
        lock.Acquire(true, 0);
        held = true;
        while (!letGo) std::this_thread::yield();
        lock.Release(0);
    });
    while (!held) std::this_thread::yield();
    std::thread writer([&] {
        lock.Acquire(true, 1);
        lock.Release(1);
        writerDone = true;
    });
    while (lock.WaitingWriters() == 0) std::this_thread::yield();

    // The lock is only shared at this point, so the refusal comes from the waiting writer alone.
    EXPECT_FALSE(lock.Acquire(false, 0));
    lock.RaiseReaderPriority();
    EXPECT_TRUE(lock.Acquire(false, 0));
    lock.LowerReaderPriority();
    // Already reading: a further shared hold is granted at once.
    EXPECT_TRUE(lock.Acquire(false, 0));
    lock.Release(0);
    lock.Release(0);
    // The first reader still holds the lock, so the writer cannot have got in yet.
    EXPECT_FALSE(writerDone);
    letGo = true;
    reader.join();
    writer.join();
    EXPECT_TRUE(writerDone);
}

TEST(YLockTests, RWLockReaderTableMovesToTheHeapAndBack) {
    YRWLock lock;
    // One more than the 32 readers for which the table is expected to leave the heap again.
    constexpr int kReaders = 33;
    std::atomic<int> holding{0};
    std::atomic<int> released{0};
    std::atomic<bool> releaseOne{false}, releaseAll{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < kReaders; ++i)
        threads.emplace_back([&, i] {
            lock.Acquire(true, 0);
            ++holding;
            // The last thread leaves first when told.
            while (i == kReaders - 1 ? !releaseOne.load() : !releaseAll.load()) std::this_thread::yield();
            lock.Release(0);
            // Counted after the release, so the main thread looks at the table only once this
            // reader is out of it.
            if (i == kReaders - 1) ++released;
        });
    while (holding < kReaders) std::this_thread::yield();
    EXPECT_EQ(lock.ReaderCount(), kReaders);
    EXPECT_TRUE(lock.ReadersOnHeap());
    releaseOne = true;
    while (released == 0) std::this_thread::yield();
    EXPECT_EQ(lock.ReaderCount(), 32);
    EXPECT_FALSE(lock.ReadersOnHeap());
    releaseAll = true;
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(lock.ReaderCount(), 0);
}

TEST(YLockTests, RWLockExcludesWritersFromEachOtherAndFromReaders) {
    YRWLock lock;
    // A plain int on purpose of the check: if two writers overlapped, increments could get lost
    // and the total would fall short.
    int shared = 0;
    std::atomic<int> readersInside{0};
    std::atomic<bool> overlap{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                if ((i + t) % 3 == 0) {
                    lock.Acquire(true, 1);
                    if (readersInside.load() != 0) overlap = true;
                    ++shared;
                    lock.Release(1);
                } else {
                    lock.Acquire(true, 0);
                    ++readersInside;
                    [[maybe_unused]] volatile int seen = shared;
                    --readersInside;
                    lock.Release(0);
                }
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_FALSE(overlap);
    // Counts the writing rounds by the same rule as the threads: 667, 666, 667 and 667 for the
    // four of them, 2667 in all.
    int expected = 0;
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 2000; ++i) expected += (i + t) % 3 == 0;
    EXPECT_EQ(shared, expected);
}

TEST(YLockTests, LightSemaphoreCountsReleasesAndBlocksAtZero) {
    YLightSemaphore semaphore;
    semaphore.Release();
    semaphore.Release();
    EXPECT_TRUE(semaphore.Wait(true));
    EXPECT_TRUE(semaphore.Wait(true));
    EXPECT_EQ(semaphore.Count(), 0);
    // A refused try must leave the count at 0 and not push it below.
    EXPECT_FALSE(semaphore.Wait(false));
    EXPECT_EQ(semaphore.Count(), 0);

    std::atomic<bool> woke{false};
    std::thread waiter([&] {
        semaphore.Wait(true);
        woke = true;
    });
    while (semaphore.Count() >= 0) std::this_thread::yield();
    // The count falls below zero once the thread waits. Nothing has been released since, so it
    // cannot have woken.
    EXPECT_FALSE(woke);
    semaphore.Release();
    waiter.join();
    EXPECT_TRUE(woke);
}

TEST(YLockTests, MessageLoopCounterChecksOtherThreadsOnly) {
    YMessageLoopCounterState state;
    {
        YMessageLoopCounter counting(state, false);
        // The count belongs to this thread, so its own check passes; the same check on another
        // thread must throw.
        EXPECT_NO_THROW(YMessageLoopCounter(state, true));
        bool threw = false;
        OnOtherThread([&] {
            try {
                YMessageLoopCounter check(state, true);
            } catch (const YException& e) {
                threw = e.GetMessage() == "MessageLoopCounter not available.";
            }
        });
        EXPECT_TRUE(threw);
    }
    EXPECT_EQ(state.nesting, 0);
    OnOtherThread([&] { EXPECT_NO_THROW(YMessageLoopCounter(state, true)); });
}

TEST(YLockTests, SpinWaitReturnsAtOnceWhenTheValueDiffers) {
    std::atomic<int32_t> value{5};
    EXPECT_TRUE(SpinWaitWhileEqual(value, 4, false));
    std::thread changer([&] { value = 6; });
    // The call may give up and return false while the value is still 5, so it is repeated until it
    // sees the change.
    while (!SpinWaitWhileEqual(value, 5, true)) {
    }
    changer.join();
    EXPECT_EQ(value.load(), 6);
}
