// The counting allocation functions of the real-time test binary; the
// binary's other tests read the count through YAllocationCounter.h.
//
// Every heap allocation counts, whichever function makes it: operator new
// (the library's comes down to malloc), malloc, calloc, realloc,
// reallocarray, aligned_alloc, posix_memalign, memalign, valloc and pvalloc.
// On glibc the C functions are defined here and forward to glibc's own
// allocator, so free and malloc_usable_size stay paired with them. Under
// AddressSanitizer and ThreadSanitizer, which define the C functions
// themselves, the sanitizer's allocation hook counts instead (ThreadSanitizer's
// misses the aligned C functions: kCountsAlignedCAllocations).

#include "testing/YAllocationCounter.h"

#include <malloc.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define YLIB_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define YLIB_SANITIZER_ALLOCATOR 1
#endif
#endif

#if !defined(YLIB_SANITIZER_ALLOCATOR) && !defined(__GLIBC__)
// Outside glibc only operator new would count, and a real-time test would
// pass while an array grows on the audio thread.
#error "The allocation counter needs glibc or a sanitizer's allocation hook."
#endif

namespace YAllocationCounter {

thread_local bool gCounting = false;
std::atomic<int64_t> gAllocations{0};

inline void Count() {
    if (gCounting) gAllocations.fetch_add(1, std::memory_order_relaxed);
}

} // namespace YAllocationCounter

#if defined(YLIB_SANITIZER_ALLOCATOR)

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*,
                                                                            std::size_t),
                                                         void (*freeHook)(const volatile void*));

namespace YAllocationCounter {
// Called by the sanitizer's allocator on the allocating thread, for operator
// new as for the C functions.
void CountingHook(const volatile void*, std::size_t) {
    Count();
}
// Releasing never counts, but the sanitizer installs the pair or nothing.
void ReleasingHook(const volatile void*) {}
const int gHookInstalled = __sanitizer_install_malloc_and_free_hooks(CountingHook, ReleasingHook);
} // namespace YAllocationCounter

#else

// glibc's allocator under its own names.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);
void __libc_free(void* block);
}

namespace YAllocationCounter {
inline bool IsPowerOfTwo(std::size_t n) {
    return n != 0 && (n & (n - 1)) == 0;
}
} // namespace YAllocationCounter

extern "C" {

void* malloc(std::size_t size) noexcept {
    YAllocationCounter::Count();
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept {
    YAllocationCounter::Count();
    return __libc_calloc(count, size);
}

// Counted also when it shrinks or grows in place: the audio thread must not
// call it at all, and whether it moves depends on the heap.
void* realloc(void* block, std::size_t size) noexcept {
    YAllocationCounter::Count();
    return __libc_realloc(block, size);
}

void* reallocarray(void* block, std::size_t count, std::size_t size) noexcept {
    std::size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(block, bytes);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    YAllocationCounter::Count();
    if (!YAllocationCounter::IsPowerOfTwo(alignment)) {
        errno = EINVAL;
        return nullptr;
    }
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** result, std::size_t alignment, std::size_t size) noexcept {
    YAllocationCounter::Count();
    if (!YAllocationCounter::IsPowerOfTwo(alignment) || alignment % sizeof(void*) != 0) return EINVAL;
    void* block = __libc_memalign(alignment, size);
    if (block == nullptr) return ENOMEM;
    *result = block;
    return 0;
}

void* memalign(std::size_t alignment, std::size_t size) noexcept {
    YAllocationCounter::Count();
    return __libc_memalign(alignment, size);
}

void* valloc(std::size_t size) noexcept {
    YAllocationCounter::Count();
    return __libc_valloc(size);
}

void* pvalloc(std::size_t size) noexcept {
    YAllocationCounter::Count();
    return __libc_pvalloc(size);
}

void free(void* block) noexcept {
    __libc_free(block);
}

} // extern "C"

#endif
