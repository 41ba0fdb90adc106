/*
 * Grows and shrinks a reserved block in place by committing or decommitting whole pages at its
 * end.
 */
#include "runtime/YVirtualMemory.h"

#include <cerrno>

#include "core/YException.h"
#include "platform/Memory.h"

namespace {

int64_t WholePages(int64_t size) {
    const auto page = int64_t(PageSize());
    return size <= 0 ? 0 : (size + page - 1) / page * page;
}

} // namespace

void* VirtualReserveBlock(int64_t size) {
    if (size <= 0) return nullptr;
    return ReservePages(size_t(size));
}

void VirtualResizeBlock(void* base, int64_t currentSize, int64_t newSize) {
    // With 4096-byte pages, 5000 to 9000 bytes is 8192 to 12288 and commits one page; 5000 to 8000
    // stays at 8192 and returns at once.
    const int64_t c = WholePages(currentSize), n = WholePages(newSize);
    if (c == n) return;
    char* bytes = static_cast<char*>(base);
    const bool done = n > c ? CommitPages(bytes + c, size_t(n - c)) : DecommitPages(bytes + n, size_t(c - n));
    if (!done) {
        YString message("Error reallocating virtual memory: ");
        message.Append(GetSystemErrorText());
        ThrowYException(message);
    }
}

void VirtualFreeBlock(void* base) {
    ReleasePages(base);
}

YString GetSystemErrorText() {
    return YString::FromUtf8(LastSystemErrorText());
}
