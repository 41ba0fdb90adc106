// Proves that the counter of this binary sees every way of taking heap
// memory: a real-time test must fail when audio-thread code grows one of the
// framework's arrays, whose blocks come from the C allocation functions.

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <new>

#include "core/YArray.h"
#include "dsp/YFloatArray.h"
#include "testing/YAllocationCounter.h"

namespace YAllocationCounterTestsDetail {

// Keeps the compiler from pairing an allocation with its release and
// dropping both.
void Keep(void* block) {
    asm volatile("" : : "r"(block) : "memory");
}

// Frees a block of the C functions inside the watch: releasing never counts.
void Release(void* block) {
    Keep(block);
    std::free(block);
}

// Memory made before counting starts, for the cases that grow it.
struct Grown {
    void* block = std::malloc(16);
    YFloatArray floats;
    YArray<int32_t> numbers;
    Grown() {
        floats.SetCountZeroed(2);
        numbers.Add(1);
        numbers.Add(2);
    }
    ~Grown() { std::free(block); }
};

struct Case {
    const char* name;
    bool alignedC; // through one of the aligned C functions
    void (*run)(Grown&);
};

const Case kCases[] = {
    {"malloc", false, [](Grown&) { Release(std::malloc(24)); }},
    {"calloc", false, [](Grown&) { Release(std::calloc(3, 8)); }},
    {"realloc of nothing", false, [](Grown&) { Release(std::realloc(nullptr, 24)); }},
    {"realloc growing a block", false, [](Grown& g) { Keep(g.block = std::realloc(g.block, 4096)); }},
    {"aligned_alloc", true, [](Grown&) { Release(std::aligned_alloc(32, 64)); }},
    {"posix_memalign", true,
     [](Grown&) {
         void* block = nullptr;
         EXPECT_EQ(posix_memalign(&block, 64, 64), 0);
         Release(block);
     }},
    {"memalign", true, [](Grown&) { Release(memalign(32, 64)); }},
    {"valloc", true, [](Grown&) { Release(valloc(64)); }},
    {"pvalloc", true, [](Grown&) { Release(pvalloc(64)); }},
    {"operator new", false,
     [](Grown&) {
         int32_t* number = new int32_t(1);
         Keep(number);
         delete number;
     }},
    {"aligned operator new", false,
     [](Grown&) {
         void* block = ::operator new(64, std::align_val_t(64));
         Keep(block);
         ::operator delete(block, std::align_val_t(64));
     }},
    {"YFloatArray growing", true, [](Grown& g) { g.floats.SetCountZeroed(3); }},
    {"YArray growing", false, [](Grown& g) { g.numbers.Add(3); }},
};

} // namespace YAllocationCounterTestsDetail

TEST(YAllocationCounterTests, EveryHeapAllocationOfACountingThreadCountsOnce) {
    using namespace YAllocationCounterTestsDetail;
    for (const Case& c : kCases) {
        if (c.alignedC && !YAllocationCounter::kCountsAlignedCAllocations) continue;
        SCOPED_TRACE(c.name);
        Grown grown;
        int64_t allocations = 0;
        {
            YAllocationCounter::Watch watch;
            c.run(grown);
            allocations = watch.Allocations();
        }
        EXPECT_EQ(allocations, 1);
    }
}
