#pragma once
#include <atomic>
#include <cstdint>

#include "runtime/YLock.h"

// The allocation counter of the real-time test binary: YAllocationCounter.cpp
// replaces the global allocation functions so that every allocation made by
// a thread that has counting switched on adds one to the count.
namespace YAllocationCounter {

// Set on the thread whose allocations count.
extern thread_local bool gCounting;
// Allocations made by counting threads since the binary started.
extern std::atomic<int64_t> gAllocations;

// Counts the allocations and lock waits of the calling thread while alive.
class Watch {
public:
    Watch() : allocations(gAllocations.load()), waits(YLockWaitCount()) { gCounting = true; }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
    ~Watch() { gCounting = false; }
    int64_t Allocations() const { return gAllocations.load() - allocations; }
    uint64_t Waits() const { return YLockWaitCount() - waits; }

private:
    int64_t allocations;
    uint64_t waits;
};

} // namespace YAllocationCounter
