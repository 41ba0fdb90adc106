/*
 * Wraps one system thread in a restartable object and builds a pool of such threads on top of it.
 * A new thread parks on a condition variable until Start or a join sets the resume flag, so
 * SetPriority can create it beforehand. Pool tasks pass from idle to queued to running and back
 * under the pool's lock, while a semaphore wakes the workers. A finished task may queue itself
 * again or hand over to a follow-up task.
 */
#include "runtime/YThread.h"

#include <algorithm>
#include <exception>

#include "core/YException.h"
#include "platform/Threads.h"

namespace {

// Indexed by the enum's value, as is the niceness table, so the order of all three must agree:
// High is 4 and gets -5.
constexpr const char* kPriorityNames[] = {"Idle", "Lowest", "Low", "Normal", "High", "Highest", "Critical"};

// Niceness standing in for the seven system priority levels.
constexpr int kNiceness[] = {19, 10, 5, 0, -5, -10, -20};

} // namespace

const char* GetThreadPriorityName(YThreadPriority priority) {
    const int index = int(priority);
    return index >= 0 && index < 7 ? kPriorityNames[index] : "";
}

int32_t GetHardwareThreadCount() {
    return HardwareThreadCount();
}

YThreadProc::~YThreadProc() {
    YScopedLock hold(lock);
    if (thread.joinable()) {
        stopRequests.fetch_add(1);
        JoinLocked();
    }
}

void YThreadProc::Create() {
    if (thread.joinable()) return;
    resumed = false;
    ended = false;
    try {
        thread = std::thread([this] {
            {
                std::unique_lock wait(resumeMutex);
                resumeSignal.wait(wait, [this] { return resumed; });
            }
            ThreadMain();
        });
    } catch (const std::system_error&) {
        ThrowYException(YString("Could not create system thread."));
    }
}

void YThreadProc::Start() {
    YScopedLock hold(lock);
    // An ended thread stays joinable, and Create does nothing while one is; without this join a
    // second Start would run nothing.
    if (thread.joinable() && ended.load()) JoinLocked();
    status = kStatusRunning;
    stopRequests.exchange(0);
    Create();
    status = kStatusRunning;
    {
        // Set under the mutex, so the change cannot fall between the new thread's test of the flag
        // and its sleep, where the notification would be lost.
        std::lock_guard resume(resumeMutex);
        resumed = true;
    }
    resumeSignal.notify_one();
}

void YThreadProc::SetPriority(YThreadPriority level) {
    const int index = int(level);
    if (index < 0 || index > 6) ThrowYException(YString("Could not set thread priority."));
    YScopedLock hold(lock);
    Create();
    priority = index;
    // A thread not yet running applies its priority when it starts.
    const uint64_t id = systemId.load();
    if (id != 0 && !ended.load() && !SetThreadNiceness(id, kNiceness[index]))
        ThrowYException(YString("Could not set thread priority."));
}

void YThreadProc::Join() {
    YScopedLock hold(lock);
    JoinLocked();
}

void YThreadProc::JoinLocked() {
    if (!thread.joinable()) return;
    if (!resumed) {
        // A thread created for SetPriority but never started: let it see the
        // stop request and end at once.
        stopRequests.fetch_add(1);
        std::lock_guard resume(resumeMutex);
        resumed = true;
    }
    resumeSignal.notify_one();
    thread.join();
    systemId = 0;
    // This replaces the procedure's result, so GetStatus has to be read before the join.
    status = kStatusNotRunning;
    stopRequests.exchange(0);
}

int32_t YThreadProc::Run() {
    if (!procedure) throw std::bad_function_call();
    return procedure();
}

void YThreadProc::ThreadMain() {
    // The id is published before the priority is read, and SetPriority stores the level before it
    // reads the id, so at least one of the two sides applies a level set during start-up.
    systemId = CurrentThreadId();
    // A stop requested by now skips the procedure, AfterRun and both events.
    if (stopRequests.load() > 0) {
        ended = true;
        return;
    }
    SetThreadNiceness(systemId, kNiceness[priority.load()]);
    GuardBorder("YThreadProc", [this] {
        try {
            YThreadRecord record{nullptr, this};
            started.ExecuteImmediately(record);
            // A YException ends the procedure without a report; AfterRun and the finished post
            // still follow.
            status = Run();
        } catch (const YException&) {
        }
        AfterRun();
        if (finishedQueue) finished.Post(*finishedQueue, YThreadRecord{nullptr, this});
    });
    ended = true;
}

YString YThreadPoolTask::GetName() const {
    return YString::FromInteger(int64_t(reinterpret_cast<uintptr_t>(this)), 16, 16, u'0');
}

void YThreadPoolTask::SetNextTask(YThreadPoolTask* task) {
    // Setting the same task twice is allowed; null does not clear a task already set but throws.
    if (nextTask == task) return;
    if (nextTask) ThrowYException(YString("Next task already set."));
    nextTask = task;
    nextPriority = 2;
}

void YThreadPoolTask::SetState(State value) {
    state.exchange(value);
    if (value == kIdle) state.notify_all();
}

void YThreadPoolTask::WaitUntilIdle() const {
    // Only the change to idle wakes waiters, so one that went to sleep on kQueued may sleep
    // through kRunning; the loop tests again after each return.
    for (int32_t current = state.load(); current != kIdle; current = state.load()) state.wait(current);
}

YThreadPoolWorker::~YThreadPoolWorker() {
    RequestStop();
    Join();
}

int32_t YThreadPoolWorker::Run() {
    while (!StopRequested()) {
        if (!pool.wakeup.Wait(true)) continue;
        // The wake-up may come from Stop, which must not start another queued task.
        if (StopRequested()) return 1;
        try {
            if (YThreadPoolTask* task = pool.TakeNextTask(*this)) pool.RunTask(*task, *this);
        } catch (const YException&) {
        }
    }
    return 1;
}

YThreadPool::~YThreadPool() {
    Shutdown();
}

void YThreadPool::SetWorkerCount(int32_t count) {
    if (count < 0) {
        const int32_t hardware = GetHardwareThreadCount();
        // With a negative count, 16 processors give 16 workers and 4 give 8.
        count = hardware >= 9 ? hardware : 8;
    }
    if (count == GetWorkerCount()) return;
    Stop();
    std::vector<std::unique_ptr<YThreadPoolWorker>> started;
    for (int32_t i = 0; i < count; ++i) {
        started.push_back(std::make_unique<YThreadPoolWorker>(*this));
        started.back()->Start();
    }
    {
        YScopedLock hold(lock);
        workers = std::move(started);
    }
    for (auto& worker : workers) worker->SetPriority(GetPriority());
}

int32_t YThreadPool::GetWorkerCount() const {
    YScopedLock hold(lock);
    return int32_t(workers.size());
}

void YThreadPool::SetPriority(YThreadPriority level) {
    priority = int32_t(level);
    YScopedLock hold(lock);
    for (auto& worker : workers) worker->SetPriority(level);
}

bool YThreadPool::AddTask(YThreadPoolTask* task, int32_t queueIndex, bool rearm) {
    if (!task) return false;
    if (queueIndex < 0) queueIndex = 0;
    if (queueIndex >= kQueueCount) queueIndex = kQueueCount - 1;
    {
        YScopedLock hold(lock);
        // Workers change the state under this same lock, so the task cannot be taken or finish
        // between the test and the enqueue.
        switch (task->state.load()) {
        case YThreadPoolTask::kQueued:
            return false;
        case YThreadPoolTask::kRunning:
            if (!rearm) return false;
            // The queue index is not used here; repeated re-arming during one run still gives one
            // extra run.
            task->SetNextTask(task);
            return true;
        default:
            break;
        }
        EnqueueLocked(*task, queueIndex);
    }
    // Released after the task is linked, so that the woken worker finds it.
    wakeup.Release();
    return true;
}

void YThreadPool::EnqueueLocked(YThreadPoolTask& task, int32_t queueIndex) {
    // A Cancel made before queuing is lost; it has to come while the task waits.
    task.cancelled.exchange(0);
    task.SetState(YThreadPoolTask::kQueued);
    Queue& queue = queues[queueIndex];
    task.queuePrev = queue.tail;
    task.queueNext = nullptr;
    (queue.tail ? queue.tail->queueNext : queue.head) = &task;
    queue.tail = &task;
    ++queue.count;
}

void YThreadPool::Unlink(YThreadPoolTask& task, Queue& queue) {
    (task.queuePrev ? task.queuePrev->queueNext : queue.head) = task.queueNext;
    (task.queueNext ? task.queueNext->queuePrev : queue.tail) = task.queuePrev;
    task.queuePrev = task.queueNext = nullptr;
    --queue.count;
}

YThreadPoolTask* YThreadPool::TakeNextTask(YThreadPoolWorker& worker) {
    YScopedLock hold(lock);
    for (int32_t index = kQueueCount - 1; index >= 0; --index) {
        for (YThreadPoolTask* task = queues[index].head; task; task = task->queueNext) {
            if (!task->IsReady()) continue;
            Unlink(*task, queues[index]);
            worker.currentTask = task;
            task->SetState(YThreadPoolTask::kRunning);
            return task;
        }
    }
    return nullptr;
}

void YThreadPool::RunTask(YThreadPoolTask& task, YThreadPoolWorker& worker) {
    auto record = [&task](const YString& message) {
        if (!task.errorText.IsEmpty()) task.errorText.Append(u'\n');
        task.errorText.Append(message);
    };
    // Tested once, before the run: a later Cancel does not interrupt the task. A cancelled task
    // drops its follow-up too.
    if (task.cancelled.load() != 0) {
        task.nextTask = nullptr;
    } else {
        // Whatever the task throws, it ends idle with its error text and the
        // worker goes on.
        try {
            task.Run(*this, worker);
        } catch (const YException& e) {
            // After a YException the follow-up task is kept, unlike after other exceptions.
            record(e.GetMessage());
        } catch (...) {
            ReportSystemException("YThreadPoolTask::Run");
            task.nextTask = nullptr;
            record(YString("SYSTEM EXCEPTION! YThreadPoolTask::Run"));
        }
    }
    bool requeued = false;
    {
        YScopedLock hold(lock);
        worker.currentTask = nullptr;
        // Read before the task turns idle, since its owner may free it from then on.
        YThreadPoolTask* next = task.nextTask;
        const int32_t nextIndex = std::clamp(task.nextPriority, 0, kQueueCount - 1);
        task.nextTask = nullptr;
        if (next == &task) {
            // A re-armed task goes straight back to its queue; waiters never
            // see it idle in between.
            EnqueueLocked(task, nextIndex);
            requeued = true;
        } else {
            task.SetState(YThreadPoolTask::kIdle);
            // Enters the lock a second time on this thread, so the lock must be re-entrant.
            if (next) AddTask(next, nextIndex, true);
        }
    }
    if (requeued) wakeup.Release();
}

void YThreadPool::Stop() {
    std::vector<std::unique_ptr<YThreadPoolWorker>> stopping;
    {
        YScopedLock hold(lock);
        // Taken out under the lock but joined outside it: a worker finishing its task needs the
        // lock in RunTask.
        stopping.swap(workers);
    }
    for (auto& worker : stopping) worker->RequestStop();
    // A request alone does not wake a sleeping worker, so 3 workers get 3 releases. They follow
    // the requests, as a wake-up released earlier could be used up before the request was seen.
    for (size_t i = 0; i < stopping.size(); ++i) wakeup.Release();
    for (auto& worker : stopping) worker->Join();
    // Wake-ups the stopped workers did not consume would let the next workers
    // run past an empty queue; that is harmless, they find no task and wait.
}

void YThreadPool::Shutdown() {
    Stop();
    YScopedLock hold(lock);
    for (Queue& queue : queues) {
        while (queue.head) Unlink(*queue.head, queue);
        queue.count = 0;
    }
}

int32_t YThreadPool::QueuedCount(int32_t queueIndex) const {
    YScopedLock hold(lock);
    return queueIndex >= 0 && queueIndex < kQueueCount ? queues[queueIndex].count : 0;
}
