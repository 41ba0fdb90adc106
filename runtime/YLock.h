#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <semaphore>

// Acquisitions by the calling thread that found their lock taken and had to
// wait for it (attempts without waiting never count). Only the slow path adds
// to it; the real-time tests read it around the audio thread's work to prove
// that the thread never waits.
uint64_t YLockWaitCount() noexcept;

// The framework's locks. Most are reached through YLock so that YScopedLock
// can take any of them alike. Mode 0 asks for shared access, any other mode
// for exclusive access; a lock with one kind of access ignores the mode.
// Threads: every lock here may be used from any thread.
class YLock {
public:
    // True when the lock is now held. With wait false it is one attempt and
    // never blocks (the audio thread relies on that).
    virtual bool Acquire(bool wait, int32_t mode, bool spin) = 0;
    virtual void Release(int32_t mode) = 0;

protected:
    ~YLock() = default;
};

// Re-entrant mutual exclusion: the holder may acquire again; each
// acquisition needs its release.
class YCriticalSection final : public YLock {
public:
    YCriticalSection() = default;
    YCriticalSection(const YCriticalSection&) = delete;
    YCriticalSection& operator=(const YCriticalSection&) = delete;

    bool Acquire(bool wait, int32_t mode = 1, bool spin = false) override;
    void Release(int32_t mode = 1) override;

private:
    std::recursive_mutex mutex;
};

// Holds a lock for a scope. A failed attempt without waiting throws
// YException "Could not acquire lock." and holds nothing.
class YScopedLock {
public:
    explicit YScopedLock(YLock& lock, bool wait = true, int32_t mode = 1);
    // A null lock makes a guard that holds nothing.
    static YScopedLock IfAny(YLock* lock, bool wait = true, int32_t mode = 1);
    YScopedLock(const YScopedLock&) = delete;
    YScopedLock& operator=(const YScopedLock&) = delete;
    ~YScopedLock() { Unlock(); }

    void Unlock() noexcept;
    bool Holds() const noexcept { return lock != nullptr; }

private:
    YScopedLock(YLock* lockOrNull, bool wait, int32_t mode, bool) {
        if (lockOrNull) Take(*lockOrNull, wait, mode);
    }
    void Take(YLock& lockToTake, bool wait, int32_t mode);

    YLock* lock = nullptr;
    int32_t mode = 1;
};

// Reader/writer lock that its exclusive owner may re-enter (exclusively or
// shared) and that the only reader may upgrade. A reader's further shared
// holds are counted by its thread and cost no guard. A lock must not be
// destroyed while a thread holds it. A waiting caller spins with
// growing pauses before it yields, so short holds by another thread cost no
// system call. The processing and ramp locks of a plug-in are such locks.
class YRWLock final : public YLock {
public:
    static constexpr int32_t kInlineReaders = 32;

    YRWLock() = default;
    YRWLock(const YRWLock&) = delete;
    YRWLock& operator=(const YRWLock&) = delete;
    ~YRWLock();

    bool Acquire(bool wait, int32_t mode, bool spin = false) override;
    // A release by a thread that holds no such access is refused.
    void Release(int32_t mode) override;

    // While raised, shared requests do not defer to waiting writers. The
    // holder raises it just before one of its shared holds.
    void RaiseReaderPriority() noexcept { readerPriority.fetch_add(1); }
    void LowerReaderPriority() noexcept { readerPriority.fetch_sub(1); }

    // Introspection for tests and diagnostics.
    uint64_t Owner() const noexcept { return owner.load(); }
    int32_t ExclusiveCount() const noexcept { return exclusiveCount.load(); }
    int32_t WaitingWriters() const noexcept { return waitingWriters.load(); }
    int32_t ReaderCount();
    bool ReadersOnHeap();

private:
    struct Reader {
        uint64_t thread;
        int32_t count;
    };

    bool AcquireExclusive(bool wait, bool spin, uint64_t self);
    bool AcquireShared(bool wait, bool spin, uint64_t self);
    // Under guard.
    bool FreeForWriter(uint64_t self) const;
    bool ReaderMayEnter(uint64_t self, uint32_t probe) const;
    int32_t FindReader(uint64_t self) const;
    void AddSharedCount(uint64_t self);
    void RemoveReaderAt(int32_t index);
    Reader* Readers() { return heapReaders ? heapReaders : inlineReaders; }
    const Reader* Readers() const { return heapReaders ? heapReaders : inlineReaders; }
    // Backs off until a probe says the next attempt may succeed.
    void BackOff(bool spin, bool writer, uint64_t self, uint32_t& probe);
    bool Probe(bool writer, uint64_t self, uint32_t probe);

    // Guards the table and the counts: held only for the short checks, never
    // while waiting, so a taker spins on it rather than sleep in the kernel
    // (an uncontended take is one exchange, where a mutex cost two calls).
    class Guard {
    public:
        void lock() noexcept;
        void unlock() noexcept { taken.store(false, std::memory_order_release); }

    private:
        std::atomic<bool> taken{false};
    };
    Guard guard;
    Reader inlineReaders[kInlineReaders];
    Reader* heapReaders = nullptr;
    int32_t readerCount = 0;
    int32_t heapCapacity = 0;
    std::atomic<int32_t> exclusiveCount{0};
    std::atomic<int32_t> waitingWriters{0};
    std::atomic<int32_t> readerPriority{0};
    std::atomic<uint64_t> owner{0};
};

// Light exclusive lock that is not re-entrant.
class YSRWLock {
public:
    void AcquireExclusive();
    bool TryAcquireExclusive() { return mutex.try_lock(); }
    void ReleaseExclusive() { mutex.unlock(); }

private:
    std::mutex mutex;
};

class YSRWLockExclusiveGuard {
public:
    explicit YSRWLockExclusiveGuard(YSRWLock& lock) : held(&lock) { lock.AcquireExclusive(); }
    YSRWLockExclusiveGuard(const YSRWLockExclusiveGuard&) = delete;
    YSRWLockExclusiveGuard& operator=(const YSRWLockExclusiveGuard&) = delete;
    ~YSRWLockExclusiveGuard() {
        if (held) held->ReleaseExclusive();
        held = nullptr;
    }

private:
    YSRWLock* held;
};

// Counting semaphore starting at 0 (at most 65535 pending releases).
class YSemaphore {
public:
    YSemaphore() = default;
    YSemaphore(const YSemaphore&) = delete;
    YSemaphore& operator=(const YSemaphore&) = delete;
    virtual ~YSemaphore() = default;

    // Blocks until released when wait is true; otherwise one attempt.
    virtual bool Wait(bool wait);
    virtual void Release();

private:
    std::counting_semaphore<65535> handle{0};
};

// Semaphore that makes a system call only when a waiter must block or a
// blocked waiter must be woken.
class YLightSemaphore final : public YSemaphore {
public:
    bool Wait(bool wait) override;
    void Release() override;
    int32_t Count() const noexcept { return count.load(); }

private:
    // Releases not yet consumed minus the threads blocked or about to block.
    std::atomic<int32_t> count{0};
};

// What the window system holds for YMessageLoopCounter.
struct YMessageLoopCounterState {
    int32_t nesting = 0;
    uint64_t thread = 0;
    YCriticalSection lock;
};

// Keeps the window system from serving one thread's messages while another
// thread is inside one of its native-window operations: a counting instance
// wraps each such operation; a checking instance in the window procedure
// throws YException "MessageLoopCounter not available." while another thread
// is inside one.
class YMessageLoopCounter {
public:
    YMessageLoopCounter(YMessageLoopCounterState& state, bool check);
    YMessageLoopCounter(const YMessageLoopCounter&) = delete;
    YMessageLoopCounter& operator=(const YMessageLoopCounter&) = delete;
    ~YMessageLoopCounter();

private:
    YMessageLoopCounterState& state;
    bool check;
};
