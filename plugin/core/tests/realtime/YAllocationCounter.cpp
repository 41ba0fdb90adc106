// The counting allocation functions of the real-time test binary; the
// binary's other tests read the count through YAllocationCounter.h.

#include "plugin/core/tests/realtime/YAllocationCounter.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace YAllocationCounter {

// Replaces the global operator new and operator delete of this binary, so that heap use by chosen
// threads can be counted. The new forms go through Allocate, which takes memory from the C library
// and adds one to the shared count if the calling thread's flag is set; the delete forms go
// through Free. The flag starts false in each thread, so a thread counts nothing until it sets its
// own.
thread_local bool gCounting = false;
std::atomic<int64_t> gAllocations{0};

// Alignment 0 means the caller asked for none, as the plain operators do. With nothrow a failure
// comes back as null, which the noexcept operators need, since an exception leaving them would end
// the program.
void* Allocate(std::size_t size, std::size_t alignment, bool nothrow) {
    // Counted before the memory is requested, so a failed request counts too. Relaxed order is
    // enough because no other data is published through the count.
    if (gCounting) gAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be taken for a failure below.
    if (size == 0) size = 1;
    void* block = nullptr;
    if (alignment <= alignof(std::max_align_t)) {
        block = std::malloc(size);
    } else {
        // Rounds up to a multiple of the alignment, as aligned_alloc asks: 65 bytes at alignment
        // 64 become 128.
        size = (size + alignment - 1) / alignment * alignment;
        block = std::aligned_alloc(alignment, size);
    }
    if (!block && !nothrow) throw std::bad_alloc();
    return block;
}

// Out of line, so that the compiler does not pair the replaced operators
// with malloc and free and warn about a mismatch.
[[gnu::noinline]] void Free(void* block) noexcept {
    // free takes blocks from malloc and aligned_alloc alike and ignores null, so the delete
    // operators can drop their size and alignment arguments.
    std::free(block);
}

} // namespace YAllocationCounter

void* operator new(std::size_t size) {
    return YAllocationCounter::Allocate(size, 0, false);
}
void* operator new[](std::size_t size) {
    return YAllocationCounter::Allocate(size, 0, false);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return YAllocationCounter::Allocate(size, 0, true);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return YAllocationCounter::Allocate(size, 0, true);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return YAllocationCounter::Allocate(size, std::size_t(alignment), false);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return YAllocationCounter::Allocate(size, std::size_t(alignment), false);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return YAllocationCounter::Allocate(size, std::size_t(alignment), true);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return YAllocationCounter::Allocate(size, std::size_t(alignment), true);
}
void operator delete(void* block) noexcept {
    YAllocationCounter::Free(block);
}
void operator delete[](void* block) noexcept {
    YAllocationCounter::Free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    YAllocationCounter::Free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    YAllocationCounter::Free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    YAllocationCounter::Free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    YAllocationCounter::Free(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
    YAllocationCounter::Free(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
    YAllocationCounter::Free(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    YAllocationCounter::Free(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    YAllocationCounter::Free(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    YAllocationCounter::Free(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    YAllocationCounter::Free(block);
}
