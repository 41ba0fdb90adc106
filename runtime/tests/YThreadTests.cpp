/*
 * Runs YThreadProc and YThreadPool through starting, priorities, queue order, rearming,
 * cancelling, failing and stopping. Small task types make the pool's behaviour visible: one writes
 * its id to a shared journal, one holds its worker until a flag is set, one always throws. A pool
 * without workers only collects tasks, so several tests fill or change the queues first and then
 * set the worker count to let them run. Tasks belong to the tests, which wait until they are idle
 * before they look at the results.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/YException.h"
#include "runtime/YThread.h"
#include "testing/YExpectThrows.h"

namespace YThreadTestsDetail {

// Records the order in which tasks ran.
struct Journal {
    // Guards order, since several workers may add to it at once.
    std::mutex mutex;
    std::vector<int> order;
    void Add(int id) {
        std::lock_guard hold(mutex);
        order.push_back(id);
    }
};

struct RecordingTask : YThreadPoolTask {
    RecordingTask(Journal& journal, int id) : journal(journal), id(id) {}
    void Run(YThreadPool&, YThreadPoolWorker&) override { journal.Add(id); }
    Journal& journal;
    int id;
};

// Blocks its worker until released.
struct GateTask : YThreadPoolTask {
    // Both flags stay set after the first run, so a later run passes straight through and just
    // adds to runs.
    std::atomic<bool> entered{false}, open{false};
    std::atomic<int> runs{0};
    void Run(YThreadPool&, YThreadPoolWorker&) override {
        entered = true;
        while (!open) std::this_thread::yield();
        ++runs;
    }
};

struct ThrowingTask : YThreadPoolTask {
    // The run number picks the failure: "A", then "B", then from the third run on an exception
    // that is no YException.
    int run = 0;
    void Run(YThreadPool&, YThreadPoolWorker&) override {
        ++run;
        if (run == 1) ThrowYException(YString("A"));
        if (run == 2) ThrowYException(YString("B"));
        throw std::runtime_error("not a YException");
    }
};

} // namespace YThreadTestsDetail

using namespace YThreadTestsDetail;

TEST(YThreadTests, ThreadProcRunsItsProcedureAndReportsTheResult) {
    YThreadProc thread([] { return 42; });
    struct Watcher : YEventReceiver {
        std::atomic<int> startedCalls{0};
        void OnStarted(YThreadRecord*) { ++startedCalls; }
    } watcher;
    thread.started.ConnectMethod(&watcher, &Watcher::OnStarted);
    YPendingEventQueue queue;
    // With a queue set, the finished handler is expected to run from ExecuteAll on this thread,
    // which is why it can write a plain pointer.
    thread.SetFinishedQueue(&queue);
    struct Finished : YEventReceiver {
        YThreadProc* from = nullptr;
        void On(YThreadRecord* r) { from = r->thread; }
    } finished;
    thread.finished.ConnectMethod(&finished, &Finished::On);

    thread.Start();
    thread.Join();
    // Join has returned, so the handler for the start must have been called, exactly once.
    EXPECT_EQ(watcher.startedCalls, 1);
    EXPECT_EQ(thread.GetStatus(), YThreadProc::kStatusNotRunning);
    queue.ExecuteAll();
    EXPECT_EQ(finished.from, &thread);
    // Joined threads may start again.
    thread.Start();
    thread.Join();
    EXPECT_EQ(watcher.startedCalls, 2);
}

TEST(YThreadTests, PriorityBeforeStartCreatesTheThreadSuspended) {
    std::atomic<int> runs{0};
    YThreadProc thread([&] { return ++runs; });
    thread.SetPriority(YThreadPriority::Low);
    // Gives a thread that was started too early the time to run its procedure and be noticed.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(runs, 0);
    thread.Start();
    thread.Join();
    EXPECT_EQ(runs, 1);
    EXPECT_NO_THROW(thread.SetPriority(YThreadPriority::Critical)); // a refused raise is not an error
    EXPECT_STREQ(GetThreadPriorityName(YThreadPriority::Critical), "Critical");
}

TEST(YThreadTests, ProcedureThatThrowsEndsTheThreadQuietly) {
    YThreadProc yexception([]() -> int32_t { ThrowYException(YString("x")); });
    // Throws an int, so the thread has to catch more than YException. The next one has no
    // procedure at all and must end just as quietly.
    YThreadProc other([]() -> int32_t { throw 5; });
    YThreadProc empty;
    for (YThreadProc* t : {&yexception, &other, &empty}) {
        t->Start();
        t->Join();
        EXPECT_EQ(t->GetStatus(), YThreadProc::kStatusNotRunning);
    }
}

TEST(YThreadTests, AutomaticWorkerCountIsAtLeastEight) {
    YThreadPool pool;
    pool.SetWorkerCount(-1);
    // With 4 hardware threads this gives 8, with 16 it gives 16.
    const int32_t expected = GetHardwareThreadCount() >= 9 ? GetHardwareThreadCount() : 8;
    EXPECT_EQ(pool.GetWorkerCount(), expected);
    // Asking for the automatic count again must not add more workers.
    pool.SetWorkerCount(-1);
    EXPECT_EQ(pool.GetWorkerCount(), expected);
    pool.SetWorkerCount(2);
    EXPECT_EQ(pool.GetWorkerCount(), 2);
}

TEST(YThreadTests, HigherQueuesRunFirstAndQueuesKeepTheirOrder) {
    YThreadPool pool;
    Journal journal;
    RecordingTask low1(journal, 1), low2(journal, 2), high(journal, 3);
    ASSERT_TRUE(pool.AddTask(&low1, 0, false));
    ASSERT_TRUE(pool.AddTask(&low2, 0, false));
    ASSERT_TRUE(pool.AddTask(&high, 4, false));
    // Asking for a rearm makes no difference here: the task is waiting and not running, and it
    // must not be queued twice.
    EXPECT_FALSE(pool.AddTask(&low1, 0, true)); // already queued
    EXPECT_EQ(pool.QueuedCount(0), 2);
    // The single worker comes after all three tasks are queued. With a worker there from the
    // start, the first low task could run before the high one was added.
    pool.SetWorkerCount(1);
    for (YThreadPoolTask* t : {&low1, &low2, &high}) t->WaitUntilIdle();
    EXPECT_EQ(journal.order, (std::vector<int>{3, 1, 2}));
}

TEST(YThreadTests, RearmedRunningTaskRunsOnceMore) {
    YThreadPool pool;
    pool.SetWorkerCount(1);
    GateTask gate;
    ASSERT_TRUE(pool.AddTask(&gate, 2, false));
    while (!gate.entered) std::this_thread::yield();
    // A running task is refused without the rearm argument and accepted with it.
    EXPECT_FALSE(pool.AddTask(&gate, 2, false));
    EXPECT_TRUE(pool.AddTask(&gate, 2, true));
    gate.open = true;
    while (gate.runs < 2) std::this_thread::yield();
    // The task is declared after the pool and so destroyed before it; it must be idle by then.
    gate.WaitUntilIdle();
    EXPECT_EQ(gate.runs, 2);
}

TEST(YThreadTests, RearmingATaskWithAnotherNextTaskThrows) {
    YThreadPool pool;
    pool.SetWorkerCount(1);
    GateTask gate, other;
    other.open = true;
    // With a next task already set, the rearm has no place left and must throw. The running task
    // then finishes once, and the next task still runs.
    gate.SetNextTask(&other);
    ASSERT_TRUE(pool.AddTask(&gate, 2, false));
    while (!gate.entered) std::this_thread::yield();
    ExpectThrows([&] { pool.AddTask(&gate, 2, true); }, "Next task already set.");
    gate.open = true;
    while (other.runs < 1) std::this_thread::yield();
    other.WaitUntilIdle();
    gate.WaitUntilIdle();
    EXPECT_EQ(gate.runs, 1);
}

TEST(YThreadTests, CancelledTaskDoesNotRunAndEndsIdle) {
    YThreadPool pool;
    Journal journal;
    RecordingTask task(journal, 1);
    pool.AddTask(&task, 1, false);
    // There is no worker yet, so the task is certainly still queued when it is cancelled.
    task.Cancel();
    pool.SetWorkerCount(1);
    task.WaitUntilIdle();
    EXPECT_TRUE(journal.order.empty());
}

TEST(YThreadTests, FailingRunsCollectTheirMessagesAndThePoolGoesOn) {
    // Replaces the hook with one that does nothing for the third failure, and keeps the old one to
    // put it back at the end.
    const auto previous = SetSystemExceptionHook([](const YString&) {});
    YThreadPool pool;
    pool.SetWorkerCount(1);
    ThrowingTask task;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(pool.AddTask(&task, 2, false));
        // The same task is added again in the next round, which is refused while it is still
        // queued or running.
        task.WaitUntilIdle();
    }
    // The messages of all runs add up, one per line. The last exception is no YException, so a
    // fixed text stands in for its own.
    EXPECT_EQ(task.GetErrorText(), "A\nB\nSYSTEM EXCEPTION! YThreadPoolTask::Run");
    Journal journal;
    RecordingTask after(journal, 7);
    pool.AddTask(&after, 2, false);
    after.WaitUntilIdle();
    EXPECT_EQ(journal.order, (std::vector<int>{7}));
    SetSystemExceptionHook(previous);
}

TEST(YThreadTests, StopWaitsForTheRunningTaskAndKeepsTheQueue) {
    YThreadPool pool;
    pool.SetWorkerCount(1);
    GateTask gate;
    pool.AddTask(&gate, 2, false);
    while (!gate.entered) std::this_thread::yield();
    Journal journal;
    RecordingTask queued(journal, 1);
    pool.AddTask(&queued, 0, false);
    // Stop waits for the running task, so another thread has to open the gate while this one is
    // inside Stop.
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gate.open = true;
    });
    pool.Stop();
    opener.join();
    EXPECT_EQ(gate.runs, 1);
    EXPECT_EQ(gate.GetState(), YThreadPoolTask::kIdle);
    EXPECT_EQ(queued.GetState(), YThreadPoolTask::kQueued);
    // A stopped pool can be given workers again, and the task left in the queue then runs.
    pool.SetWorkerCount(1);
    queued.WaitUntilIdle();
    EXPECT_EQ(journal.order, (std::vector<int>{1}));
}

TEST(YThreadTests, ManyTasksOnManyWorkersAllRun) {
    YThreadPool pool;
    pool.SetWorkerCount(4);
    Journal journal;
    // The pool is given plain pointers, so the tasks are allocated one by one and keep their
    // addresses when the vector grows.
    std::vector<std::unique_ptr<RecordingTask>> tasks;
    for (int i = 0; i < 200; ++i) {
        tasks.push_back(std::make_unique<RecordingTask>(journal, i));
        // Spreads the tasks over queues 0 to 4, 40 in each.
        pool.AddTask(tasks.back().get(), i % 5, false);
    }
    for (auto& t : tasks) t->WaitUntilIdle();
    // With four workers the order is open, so only the number of runs is checked.
    EXPECT_EQ(journal.order.size(), 200u);
    pool.Shutdown();
    EXPECT_EQ(pool.GetWorkerCount(), 0);
}
