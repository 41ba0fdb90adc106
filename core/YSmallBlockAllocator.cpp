/*
 * Recycles work buffers through free lists, one for each size class and one for larger blocks,
 * each guarded by its own mutex. A request within the classes takes the head of its list, or makes
 * a new block when the list is empty; a larger one searches the large list. A release puts the
 * block at the head of the list named by its classIndex, so the buffer used last is reused first.
 * A block handed out is in no list and belongs to the caller.
 */
#include "core/YSmallBlockAllocator.h"
#include "core/YLibraryGlobal.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace YSmallBlockPools {

constexpr std::size_t kBlockAlignment = 32;

// A doubly linked free list with its lock; the head is the block given back last.
struct BlockList {
    YSmallBlock* first = nullptr;
    YSmallBlock* last = nullptr;
    int32_t count = 0;
    std::mutex lock;

    constexpr BlockList() noexcept = default;
    BlockList(const BlockList&) = delete;
    BlockList& operator=(const BlockList&) = delete;
    ~BlockList() { Release(); }

    void PushFront(YSmallBlock* block) noexcept {
        block->previous = nullptr;
        block->next = first;
        if (first != nullptr)
            first->previous = block;
        else
            last = block;
        first = block;
        count++;
    }

    void Unlink(YSmallBlock* block) noexcept {
        if (block->previous != nullptr)
            block->previous->next = block->next;
        else
            first = block->next;
        if (block->next != nullptr)
            block->next->previous = block->previous;
        else
            last = block->previous;
        block->previous = nullptr;
        block->next = nullptr;
        count--;
    }

    // Frees every record and buffer in the list; the caller holds the lock or is the last user.
    void Release() noexcept {
        YSmallBlock* block = first;
        while (block != nullptr) {
            YSmallBlock* next = block->next;
            std::free(block->buffer);
            delete block;
            block = next;
        }
        first = nullptr;
        last = nullptr;
        count = 0;
    }
};

// Made on first use, so that every static object holding blocks is
// destroyed before them.
using ClassLists = BlockList[kSmallBlockClassCount];
ClassLists& ClassListsOf() noexcept {
    static YLibraryGlobal<ClassLists> lists;
    return lists.Get();
}
BlockList& LargeList() noexcept {
    static YLibraryGlobal<BlockList> list;
    return list.Get();
}

void* AllocateBuffer(std::size_t bytes) {
    // aligned_alloc wants a multiple of the alignment: 100 bytes become 128, 128 stay 128, and 0
    // becomes 32 below. The mask works because the alignment is a power of two.
    std::size_t rounded = (bytes + kBlockAlignment - 1) & ~(kBlockAlignment - 1);
    void* buffer = std::aligned_alloc(kBlockAlignment, rounded == 0 ? kBlockAlignment : rounded);
    if (buffer == nullptr) throw std::bad_alloc();
    return buffer;
}

// A class block gets the full size of its class, not the size requested, so that any later request
// of the class can reuse it.
YSmallBlock* NewBlock(int32_t size, int32_t classIndex) {
    void* buffer = AllocateBuffer(std::size_t(size));
    return new YSmallBlock{nullptr, nullptr, buffer, classIndex, size};
}

// 1 to 256 bytes give class 0, 257 to 1024 class 1, and so on up to 65536 bytes in class 4.
int32_t ClassOf(int32_t size) noexcept {
    // k is the exponent of the size rounded up to a power of two, and each class spans two
    // exponents. For 257 bytes the rounded size is 512, k is 9 and the class (9 - 7) / 2 = 1; for
    // 1025 bytes k is 11 and the class 2. Small sizes can give a negative result, which becomes 0.
    int32_t k = std::bit_width(std::bit_ceil(uint32_t(size > 0 ? size : 1))) - 1;
    int32_t c = (k - 7) / 2;
    return c < 0 ? 0 : c;
}

int32_t ClassSize(int32_t classIndex) noexcept {
    return 256 << (2 * classIndex);
}

YSmallBlock* AllocateLarge(int32_t size) {
    std::lock_guard<std::mutex> guard(LargeList().lock);
    YSmallBlock* block = LargeList().first;
    if (block == nullptr) return NewBlock(size, -1);
    YSmallBlock* largest = block;
    // Takes the first block that fits, not the tightest one, and remembers the largest on the way
    // in case none fits.
    for (; block != nullptr; block = block->next) {
        if (block->size >= size) {
            LargeList().Unlink(block);
            return block;
        }
        if (block->size > largest->size) largest = block;
    }
    // No block is big enough: enlarge the biggest, keeping its content.
    void* buffer = AllocateBuffer(std::size_t(size));
    // The old size is below the new one here, since the loop found no block that fits. The new
    // buffer was allocated before the list is touched, so a failed allocation leaves the block
    // pooled and whole.
    std::memcpy(buffer, largest->buffer, std::size_t(largest->size));
    LargeList().Unlink(largest);
    std::free(largest->buffer);
    largest->buffer = buffer;
    largest->size = size;
    return largest;
}

} // namespace YSmallBlockPools

YSmallBlock* AllocateSmallBlock(int32_t size) {
    if (size > kSmallBlockLargest) return YSmallBlockPools::AllocateLarge(size);
    int32_t classIndex = YSmallBlockPools::ClassOf(size);
    YSmallBlockPools::BlockList& list = YSmallBlockPools::ClassListsOf()[classIndex];
    std::lock_guard<std::mutex> guard(list.lock);
    if (YSmallBlock* block = list.first) {
        list.Unlink(block);
        return block;
    }
    return YSmallBlockPools::NewBlock(YSmallBlockPools::ClassSize(classIndex), classIndex);
}

void FreeSmallBlock(YSmallBlock* block) noexcept {
    if (block == nullptr) return;
    YSmallBlockPools::BlockList& list = block->classIndex < 0
                                            ? YSmallBlockPools::LargeList()
                                            : YSmallBlockPools::ClassListsOf()[block->classIndex];
    std::lock_guard<std::mutex> guard(list.lock);
    list.PushFront(block);
}

void ReleaseSmallBlockPools() noexcept {
    // The locks are taken one after another, never two at once, so this cannot deadlock with
    // requests and releases on other threads.
    for (YSmallBlockPools::BlockList& list : YSmallBlockPools::ClassListsOf()) {
        std::lock_guard<std::mutex> guard(list.lock);
        list.Release();
    }
    std::lock_guard<std::mutex> guard(YSmallBlockPools::LargeList().lock);
    YSmallBlockPools::LargeList().Release();
}
