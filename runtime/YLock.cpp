/*
 * Implements mutual exclusion, a reader/writer lock, semaphores and the message loop check. The
 * reader/writer lock keeps a reader table behind a spinning guard: an attempt tests and takes
 * under the guard, and a failed one that may wait backs off outside it until a probe looks
 * promising. A thread's repeated shared holds go to thread-local counts instead, so a hold must be
 * released by the thread that took it and with the same kind of mode. Contended blocking acquires
 * add to the thread's wait count; semaphore waits do not.
 */
#include "runtime/YLock.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/YException.h"
#include "platform/Threads.h"

namespace {

thread_local uint64_t waitCount = 0;

// The shared holds a thread takes again on a reader/writer lock it already
// reads: counted here, off the lock's guard and table, which keep the
// thread's first hold (so writers see the thread as one reader, as before).
// A lock is listed only while the thread's table entry for it exists; when
// the list is full, further locks count in their tables alone.
constexpr int32_t kRepeatedLocks = 16;
thread_local const YRWLock* repeatedLocks[kRepeatedLocks];
// Counts the holds beyond the first, so 0 means that only the hold in the lock's table is left.
thread_local int32_t repeatedHolds[kRepeatedLocks];
thread_local int32_t repeatedCount = 0;

// The thread's id beside the table it reads with it: blocks take and give
// back two such locks each, and the id's own lookup costs a call.
thread_local uint64_t threadId = 0;

// 0 marks an id not yet fetched, and owner uses 0 for nobody, so thread ids must never be 0.
uint64_t Self() noexcept {
    if (threadId == 0) threadId = CurrentThreadId();
    return threadId;
}

int32_t FindRepeated(const YRWLock* lock) noexcept {
    for (int32_t i = 0; i < repeatedCount; ++i)
        if (repeatedLocks[i] == lock) return i;
    return -1;
}

} // namespace

uint64_t YLockWaitCount() noexcept {
    return waitCount;
}

bool YCriticalSection::Acquire(bool wait, int32_t, bool) {
    if (mutex.try_lock()) return true;
    if (!wait) return false;
    ++waitCount;
    mutex.lock();
    return true;
}

void YCriticalSection::Release(int32_t) {
    mutex.unlock();
}

YScopedLock::YScopedLock(YLock& lockToTake, bool wait, int32_t mode) {
    Take(lockToTake, wait, mode);
}

YScopedLock YScopedLock::IfAny(YLock* lockToTake, bool wait, int32_t mode) {
    return YScopedLock(lockToTake, wait, mode, true);
}

void YScopedLock::Take(YLock& lockToTake, bool wait, int32_t lockMode) {
    if (!lockToTake.Acquire(wait, lockMode, false)) ThrowYException(YString("Could not acquire lock."));
    lock = &lockToTake;
    mode = lockMode;
}

void YScopedLock::Unlock() noexcept {
    if (lock) {
        lock->Release(mode);
        lock = nullptr;
    }
}

void YRWLock::Guard::lock() noexcept {
    int32_t spins = 0;
    while (taken.exchange(true, std::memory_order_acquire)) {
        // A holder that lost its processor keeps the guard for a time slice: give way.
        while (taken.load(std::memory_order_relaxed)) {
            if (++spins < 256)
                PauseProcessor();
            else
                SwitchToThread();
        }
    }
}

YRWLock::~YRWLock() {
    std::free(heapReaders);
}

int32_t YRWLock::ReaderCount() {
    std::lock_guard hold(guard);
    return readerCount;
}

bool YRWLock::ReadersOnHeap() {
    std::lock_guard hold(guard);
    return heapReaders != nullptr;
}

int32_t YRWLock::FindReader(uint64_t self) const {
    const Reader* readers = Readers();
    for (int32_t i = 0; i < readerCount; ++i)
        if (readers[i].thread == self) return i;
    return -1;
}

// The only reader may become the writer; its table entry then stays beside owner. With two
// readers, neither can upgrade until the other has left.
bool YRWLock::FreeForWriter(uint64_t self) const {
    if (owner.load() != 0) return false;
    return readerCount == 0 || (readerCount == 1 && Readers()[0].thread == self);
}

// While writers wait, new readers hold back on probes 0 to 7 of each 16 and may enter on 8 to 15.
// A thread already in the table enters regardless: the writer waits for it to leave, so holding it
// back would block both for good.
bool YRWLock::ReaderMayEnter(uint64_t self, uint32_t probe) const {
    if (probe % 16 >= 8 || readerPriority.load() != 0 || waitingWriters.load() <= 0) return true;
    const int32_t index = FindReader(self);
    return index >= 0 && Readers()[index].count > 0;
}

void YRWLock::AddSharedCount(uint64_t self) {
    const int32_t index = FindReader(self);
    if (index >= 0) {
        ++Readers()[index].count;
        return;
    }
    // Both growth paths throw before they change any member, so a failed allocation leaves the
    // table intact. The 33rd reader brings a capacity of 64, the 65th one of 128.
    if (readerCount == kInlineReaders && !heapReaders) {
        // The 33rd reader moves the table to the heap.
        const int32_t capacity = int32_t(std::bit_ceil(uint32_t(readerCount + 1)));
        auto* block = static_cast<Reader*>(std::malloc(sizeof(Reader) * size_t(capacity)));
        if (!block) throw std::bad_alloc();
        std::memcpy(block, inlineReaders, sizeof(Reader) * size_t(readerCount));
        heapReaders = block;
        heapCapacity = capacity;
    } else if (heapReaders && readerCount == heapCapacity) {
        const int32_t capacity = heapCapacity * 2;
        auto* block = static_cast<Reader*>(std::realloc(heapReaders, sizeof(Reader) * size_t(capacity)));
        if (!block) throw std::bad_alloc();
        heapReaders = block;
        heapCapacity = capacity;
    }
    Readers()[readerCount++] = Reader{self, 1};
}

void YRWLock::RemoveReaderAt(int32_t index) {
    Reader* readers = Readers();
    // Most often the only reader goes: nothing to move.
    if (index < readerCount - 1)
        std::memmove(readers + index, readers + index + 1, sizeof(Reader) * size_t(readerCount - index - 1));
    --readerCount;
    // The heap is in use only above 32 readers: going from 33 to 32 copies the rest back and frees
    // the block.
    if (heapReaders && readerCount <= kInlineReaders) {
        std::memcpy(inlineReaders, heapReaders, sizeof(Reader) * size_t(readerCount));
        std::free(heapReaders);
        heapReaders = nullptr;
        heapCapacity = 0;
    }
}

bool YRWLock::Acquire(bool wait, int32_t mode, bool spin) {
    if (mode != 0) return AcquireExclusive(wait, spin, Self());
    // Reading already: always granted, whatever waits.
    if (const int32_t slot = FindRepeated(this); slot >= 0) {
        ++repeatedHolds[slot];
        return true;
    }
    if (!AcquireShared(wait, spin, Self())) return false;
    // A lock first taken while the list was full can be listed at a later hold. Its table count
    // then covers the earlier holds, and the releases still add up.
    if (repeatedCount < kRepeatedLocks) {
        repeatedLocks[repeatedCount] = this;
        repeatedHolds[repeatedCount] = 0;
        ++repeatedCount;
    }
    return true;
}

void YSRWLock::AcquireExclusive() {
    if (mutex.try_lock()) return;
    ++waitCount;
    mutex.lock();
}

bool YRWLock::AcquireExclusive(bool wait, bool spin, uint64_t self) {
    // Only this thread ever stores its own id in owner, so a match needs no guard.
    if (owner.load() == self) {
        exclusiveCount.fetch_add(1);
        return true;
    }
    waitingWriters.fetch_add(1);
    uint32_t probe = 0;
    for (;;) {
        {
            std::lock_guard hold(guard);
            if (FreeForWriter(self)) {
                waitingWriters.fetch_sub(1);
                exclusiveCount.store(1);
                owner.store(self);
                return true;
            }
            if (!wait) {
                waitingWriters.fetch_sub(1);
                return false;
            }
        }
        if (probe == 0) ++waitCount;
        BackOff(spin, true, self, probe);
    }
}

bool YRWLock::AcquireShared(bool wait, bool spin, uint64_t self) {
    // The owner may read as well. Its table entry outlives the exclusive release, which turns the
    // hold into a shared one.
    if (owner.load() == self) {
        std::lock_guard hold(guard);
        AddSharedCount(self);
        return true;
    }
    uint32_t probe = 0;
    for (;;) {
        {
            std::lock_guard hold(guard);
            // A non-waiting request does not get the half of the probes in
            // which waiting readers go ahead of writers.
            const uint32_t asked = wait ? probe : 0;
            if (owner.load() == 0 && ReaderMayEnter(self, asked)) {
                AddSharedCount(self);
                return true;
            }
            if (!wait) return false;
        }
        if (probe == 0) ++waitCount;
        BackOff(spin, false, self, probe);
    }
}

// Takes nothing: it hints that an attempt is worthwhile, and the caller tests again under the
// guard. The guard is skipped where the atomics alone decide.
bool YRWLock::Probe(bool writer, uint64_t self, uint32_t probe) {
    if (owner.load() != 0) return false;
    if (writer) {
        std::lock_guard hold(guard);
        return FreeForWriter(self);
    }
    if (probe % 16 >= 8 || readerPriority.load() != 0 || waitingWriters.load() <= 0) return true;
    std::lock_guard hold(guard);
    const int32_t index = FindReader(self);
    return index >= 0 && Readers()[index].count > 0;
}

void YRWLock::BackOff(bool spin, bool writer, uint64_t self, uint32_t& probe) {
    struct Phase {
        int probes, pauses;
    };
    // These make 576 probes with 1280 pauses in all before the thread yields. With spin, 256 more
    // probes with 16 pauses each replace the yield.
    static constexpr Phase kPhases[] = {{64, 0}, {256, 1}, {256, 4}};
    for (const Phase& phase : kPhases) {
        for (int i = 0; i < phase.probes; ++i) {
            for (int p = 0; p < phase.pauses; ++p) PauseProcessor();
            // The next attempt uses the same probe number. A new reader held back by a waiting
            // writer passes here at probe 8 if there is no owner, and ReaderMayEnter then grants
            // it with that 8 too.
            if (Probe(writer, self, ++probe)) return;
        }
    }
    if (spin) {
        for (int i = 0; i < 256; ++i) {
            for (int p = 0; p < 16; ++p) PauseProcessor();
            if (Probe(writer, self, ++probe)) return;
        }
        return;
    }
    SwitchToThread();
}

void YRWLock::Release(int32_t mode) {
    if (mode == 0) {
        if (const int32_t slot = FindRepeated(this); slot >= 0) {
            if (repeatedHolds[slot] > 0) {
                --repeatedHolds[slot];
                return;
            }
            // The first hold goes: the table entry with it.
            --repeatedCount;
            repeatedLocks[slot] = repeatedLocks[repeatedCount];
            repeatedHolds[slot] = repeatedHolds[repeatedCount];
        }
    }
    const uint64_t self = Self();
    std::lock_guard hold(guard);
    if (mode != 0) {
        if (owner.load() != self) return;
        // The lock becomes free only when the last nested hold goes: from a count of 2, the first
        // release leaves 1 and keeps owner.
        if (exclusiveCount.fetch_sub(1) - 1 <= 0) {
            exclusiveCount.store(0);
            owner.store(0);
        }
        return;
    }
    const int32_t index = FindReader(self);
    if (index < 0) return;
    if (--Readers()[index].count <= 0) RemoveReaderAt(index);
}

bool YSemaphore::Wait(bool wait) {
    if (wait) {
        handle.acquire();
        return true;
    }
    return handle.try_acquire();
}

void YSemaphore::Release() {
    handle.release();
}

bool YLightSemaphore::Wait(bool wait) {
    if (!wait) {
        // One attempt that never blocks and never leaves a debt on the count.
        int32_t current = count.load();
        while (current > 0)
            if (count.compare_exchange_weak(current, current - 1)) return true;
        return false;
    }
    // A positive count is consumed without the handle. From 0 the count drops to -1 and the thread
    // blocks; a Release that comes before it sleeps is kept by the handle, so the wake-up is not
    // lost.
    if (count.fetch_sub(1) - 1 >= 0) return true;
    return YSemaphore::Wait(true);
}

void YLightSemaphore::Release() {
    // A negative old value means a waiter is owed a wake-up: -1 becomes 0 and one release goes to
    // the handle.
    if (count.fetch_add(1) < 0) YSemaphore::Release();
}

YMessageLoopCounter::YMessageLoopCounter(YMessageLoopCounterState& counterState, bool checkOnly)
    : state(counterState), check(checkOnly) {
    const uint64_t self = CurrentThreadId();
    YScopedLock hold(state.lock, true, 1);
    // The thread field keeps its id after an operation ends, so the check needs nesting above 0 as
    // well. A thread passes its own check while it is inside an operation.
    if (!check) {
        ++state.nesting;
        state.thread = self;
    } else if (state.thread != self && state.nesting > 0) {
        ThrowYException(YString("MessageLoopCounter not available."));
    }
}

YMessageLoopCounter::~YMessageLoopCounter() {
    // A checking instance never raised nesting, so it must not lower it.
    if (check) return;
    YScopedLock hold(state.lock, true, 1);
    --state.nesting;
}
