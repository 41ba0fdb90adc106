#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/YString.h"
#include "runtime/YEvent.h"
#include "runtime/YLock.h"

// Priority levels of the framework's threads; the names are the texts of the
// thread-priority choice.
enum class YThreadPriority : int32_t { Idle, Lowest, Low, Normal, High, Highest, Critical };
const char* GetThreadPriorityName(YThreadPriority priority);

int32_t GetHardwareThreadCount();

class YThreadProc;

struct YThreadRecord {
    YPendingEventQueue* postedTo;
    YThreadProc* thread;
};

// One system thread running a virtual procedure. Stopping is cooperative: a
// stop request is a counter the procedure tests, and the owner joins; a
// thread is never killed.
// Threads: Start, SetPriority, RequestStop and Join from any thread but one at
// a time per object; Run on the object's own thread.
class YThreadProc {
public:
    static constexpr int32_t kStatusNotRunning = -2147483647;
    static constexpr int32_t kStatusRunning = INT32_MIN;

    YThreadProc() = default;
    explicit YThreadProc(std::function<int32_t()> procedure) : procedure(std::move(procedure)) {}
    YThreadProc(const YThreadProc&) = delete;
    YThreadProc& operator=(const YThreadProc&) = delete;
    // Asks the thread to stop and joins it, waiting without limit.
    virtual ~YThreadProc();

    // Creates the thread when there is none (a thread that ended is joined
    // first) and lets it run.
    void Start();
    // Throws "Could not set thread priority." when the system refuses; a
    // refused raise of priority is not a refusal.
    void SetPriority(YThreadPriority priority);
    void RequestStop() { stopRequests.fetch_add(1); }
    bool StopRequested() const { return stopRequests.load() > 0; }
    // Waits for the thread to end; the object may then be started again.
    void Join();

    // kStatusNotRunning, kStatusRunning, or the result the procedure returned.
    int32_t GetStatus() const { return status.load(); }
    void SetFinishedQueue(YPendingEventQueue* queue) { finishedQueue = queue; }

    // Executed on the new thread before the procedure runs.
    YEvent<YThreadRecord> started;
    // Posted to the finished queue when the procedure has ended.
    YEvent<YThreadRecord> finished;

protected:
    virtual int32_t Run();
    virtual void AfterRun() {}

    std::atomic<int32_t> stopRequests{0};

private:
    void Create(); // under lock
    void JoinLocked();
    void ThreadMain();

    YCriticalSection lock;
    std::thread thread;
    std::mutex resumeMutex;
    std::condition_variable resumeSignal;
    bool resumed = false;
    std::atomic<bool> ended{false};
    std::atomic<int32_t> status{kStatusNotRunning};
    std::atomic<int32_t> priority{int32_t(YThreadPriority::Normal)};
    std::atomic<uint64_t> systemId{0};
    std::function<int32_t()> procedure;
    YPendingEventQueue* finishedQueue = nullptr;
};

class YThreadPool;
class YThreadPoolWorker;

// Work for a pool. The creator owns the task and frees it only when it is
// idle again. A failed run records its message in GetErrorText.
class YThreadPoolTask {
public:
    enum State : int32_t { kIdle = 0, kQueued = 1, kRunning = 2 };

    YThreadPoolTask() = default;
    YThreadPoolTask(const YThreadPoolTask&) = delete;
    YThreadPoolTask& operator=(const YThreadPoolTask&) = delete;
    virtual ~YThreadPoolTask() = default;

    virtual void Run(YThreadPool& pool, YThreadPoolWorker& worker) = 0;
    virtual bool IsReady() { return true; }
    // The task's address as 16 upper-case hexadecimal digits.
    virtual YString GetName() const;

    // Throws "Next task already set." when another task is set already.
    void SetNextTask(YThreadPoolTask* task);
    void Cancel() { cancelled.store(1); }
    // Blocks (without spinning) until the task is idle.
    void WaitUntilIdle() const;
    State GetState() const { return State(state.load()); }
    const YString& GetErrorText() const { return errorText; }

private:
    friend class YThreadPool;
    void SetState(State value);

    YThreadPoolTask* queuePrev = nullptr;
    YThreadPoolTask* queueNext = nullptr;
    std::atomic<int32_t> cancelled{0};
    std::atomic<int32_t> state{kIdle};
    YThreadPoolTask* nextTask = nullptr;
    int32_t nextPriority = 2;
    YString errorText;
};

class YThreadPoolWorker final : public YThreadProc {
public:
    explicit YThreadPoolWorker(YThreadPool& pool) : pool(pool) {}
    ~YThreadPoolWorker() override;
    YThreadPoolTask* GetCurrentTask() const { return currentTask; }

private:
    friend class YThreadPool;
    int32_t Run() override;

    YThreadPool& pool;
    YThreadPoolTask* currentTask = nullptr;
};

// Worker threads that run tasks from five queues, highest index first, and
// sleep while there is no work.
// Threads: SetWorkerCount, AddTask, Stop and Shutdown from any thread.
class YThreadPool {
public:
    static constexpr int32_t kQueueCount = 5;

    YThreadPool() = default;
    YThreadPool(const YThreadPool&) = delete;
    YThreadPool& operator=(const YThreadPool&) = delete;
    ~YThreadPool();

    // A negative count means the processor count, but at least 8.
    void SetWorkerCount(int32_t count);
    int32_t GetWorkerCount() const;
    void SetPriority(YThreadPriority level);
    YThreadPriority GetPriority() const { return YThreadPriority(priority.load()); }

    // Queues an idle task; re-arms a running one (it runs once more from
    // queue 2) when rearm is set. False when nothing was done.
    bool AddTask(YThreadPoolTask* task, int32_t queueIndex, bool rearm);
    // Stops and joins every worker; a running task is finished first, queued
    // tasks stay queued.
    void Stop();
    // Stop, then empties the queues without running the tasks.
    void Shutdown();
    int32_t QueuedCount(int32_t queueIndex) const;

private:
    friend class YThreadPoolWorker;
    struct Queue {
        YThreadPoolTask* head = nullptr;
        YThreadPoolTask* tail = nullptr;
        int32_t count = 0;
    };

    YThreadPoolTask* TakeNextTask(YThreadPoolWorker& worker);
    void RunTask(YThreadPoolTask& task, YThreadPoolWorker& worker);
    void Unlink(YThreadPoolTask& task, Queue& queue);
    void EnqueueLocked(YThreadPoolTask& task, int32_t queueIndex);

    Queue queues[kQueueCount];
    mutable YCriticalSection lock;
    YLightSemaphore wakeup;
    std::vector<std::unique_ptr<YThreadPoolWorker>> workers;
    std::atomic<int32_t> priority{int32_t(YThreadPriority::Normal)};
};
