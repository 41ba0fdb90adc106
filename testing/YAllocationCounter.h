#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "runtime/YLock.h"

// The allocation counter of the real-time test binary: YAllocationCounter.cpp
// counts every heap allocation (operator new and the C allocation functions)
// made by a thread that has counting switched on.
namespace YAllocationCounter {

// Set on the thread whose allocations count.
extern thread_local bool gCounting;
// Allocations made by counting threads since the binary started.
extern std::atomic<int64_t> gAllocations;

// False under ThreadSanitizer: its allocation hook misses the aligned C
// functions (aligned_alloc, posix_memalign, memalign, valloc, pvalloc), so a
// run there does not see an aligned array grow; the release run does.
#if defined(__SANITIZE_THREAD__)
inline constexpr bool kCountsAlignedCAllocations = false;
#elif defined(__has_feature)
inline constexpr bool kCountsAlignedCAllocations = !__has_feature(thread_sanitizer);
#else
inline constexpr bool kCountsAlignedCAllocations = true;
#endif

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

// Every block size from 1 to 64 and a sparse set up to 4096: the sizes the
// real-time tests of composite plug-ins run (all of them would take too long).
inline std::vector<int32_t> SparseBlockSizes() {
    std::vector<int32_t> sizes;
    for (int32_t n = 1; n <= 64; ++n) sizes.push_back(n);
    for (int32_t n : {65, 127, 128, 255, 512, 1000, 1024, 2048, 3001, 4095, 4096}) sizes.push_back(n);
    return sizes;
}

} // namespace YAllocationCounter
