/*
 * Reserves, commits and returns page ranges through mmap, mprotect and madvise. ReservePages hides
 * a header page just below the address it returns, and ReleasePages reads the mapping's length
 * from there. In between, the other calls work on parts of the range.
 */
#include "platform/Memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

// A reservation begins with one committed page that remembers its length,
// because the system needs it to release the mapping.
struct ReservationHeader {
    size_t mappedLength;
};

} // namespace

size_t PageSize() noexcept {
    static std::atomic<size_t> cached{0};
    size_t size = cached.load(std::memory_order_relaxed);
    if (size == 0) {
        const long reported = sysconf(_SC_PAGESIZE);
        size = reported > 0 ? size_t(reported) : 4096;
        // Threads racing here store the same value, so relaxed order is enough.
        cached.store(size, std::memory_order_relaxed);
    }
    return size;
}

void* ReservePages(size_t size) noexcept {
    const size_t page = PageSize();
    if (size == 0 || size > (SIZE_MAX / 2)) return nullptr;
    // Rounds up to whole pages and adds the header page: with 4096-byte pages, 5000 becomes 8192 +
    // 4096 = 12288. The limit above keeps this sum from overflowing.
    const size_t length = (size + page - 1) / page * page + page;
    void* mapping = mmap(nullptr, length, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapping == MAP_FAILED) return nullptr;
    if (mprotect(mapping, page, PROT_READ | PROT_WRITE) != 0) {
        munmap(mapping, length);
        return nullptr;
    }
    static_cast<ReservationHeader*>(mapping)->mappedLength = length;
    return static_cast<char*>(mapping) + page;
}

bool CommitPages(void* address, size_t size) noexcept {
    return size == 0 || mprotect(address, size, PROT_READ | PROT_WRITE) == 0;
}

bool DecommitPages(void* address, size_t size) noexcept {
    if (size == 0) return true;
    // Dropping the contents first means that a later commit of this private mapping reads zeros.
    return madvise(address, size, MADV_DONTNEED) == 0 && mprotect(address, size, PROT_NONE) == 0;
}

void PrefaultPages(void* address, size_t size) noexcept {
    if (size > 0) madvise(address, size, MADV_POPULATE_WRITE);
}

void OfferPages(void* address, size_t size) noexcept {
    if (size == 0) return;
    if (madvise(address, size, MADV_FREE) != 0) madvise(address, size, MADV_DONTNEED);
}

void ReleasePages(void* address) noexcept {
    if (!address) return;
    // Needs exactly the address ReservePages returned; any other would read a wrong length.
    void* mapping = static_cast<char*>(address) - PageSize();
    munmap(mapping, static_cast<ReservationHeader*>(mapping)->mappedLength);
}

std::string LastSystemErrorText() {
    // Taken first, before another call can change errno.
    const int error = errno;
    char buffer[256];
    // The GNU strerror_r returns the text, which need not be in the buffer.
    const char* text = strerror_r(error, buffer, sizeof buffer);
    return text && *text ? std::string(text) : std::string("No error description available.");
}

void TrimHeap() noexcept {
    malloc_trim(0);
}
