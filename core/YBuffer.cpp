#include "core/YBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/YException.h"
#include "platform/Memory.h"

YBuffer::YBuffer(const YBuffer& other) {
    Resize(other.size);
    if (size > 0) std::memcpy(data, other.data, size_t(size));
}

YBuffer::YBuffer(YBuffer&& other) noexcept : data(other.data), size(other.size), external(other.external) {
    other.data = nullptr;
    other.size = 0;
    other.external = false;
}

void YBuffer::Free() noexcept {
    if (!external) std::free(data);
    data = nullptr;
    size = 0;
    external = false;
}

void YBuffer::AttachExternal(void* externalData, int64_t externalSize) noexcept {
    Free();
    data = static_cast<uint8_t*>(externalData);
    size = externalSize;
    external = true;
}

void YBuffer::Resize(int64_t newSize) {
    if (newSize < 0) ThrowYException("Invalid buffer size.");
    if (newSize == 0) {
        Free();
        return;
    }
    if (external) {
        auto* copy = static_cast<uint8_t*>(std::malloc(size_t(newSize)));
        if (!copy) throw std::bad_alloc();
        if (size > 0) std::memcpy(copy, data, size_t(std::min(size, newSize)));
        data = copy;
        external = false;
    } else {
        auto* grown = static_cast<uint8_t*>(std::realloc(data, size_t(newSize)));
        if (!grown) throw std::bad_alloc();
        data = grown;
    }
    size = newSize;
}

int64_t YBuffer::GetStringLength(int64_t offset) const {
    if (offset < 0 || offset >= size) ThrowYException("Invalid buffer GetStringLength call.");
    const void* zero = std::memchr(data + offset, 0, size_t(size - offset));
    if (!zero) ThrowYException("Not a terminated string for GetStringLength.");
    return static_cast<const uint8_t*>(zero) - (data + offset);
}

void YBuffer::CheckRange(int64_t offset, int64_t length) const {
    // Written so that no sum can overflow.
    if (offset < 0 || length < 0 || offset > size || length > size - offset)
        ThrowYException("Data range not available.");
}

YBuffer ToWideBuffer(const YString& text, bool zeroTerminate) {
    const int64_t units = int64_t(text.Length()) + (zeroTerminate ? 1 : 0);
    YBuffer result;
    if (const char16_t* own = text.Units()) {
        // Inline and block texts keep their terminator, so the zero unit is there.
        result.AttachExternal(const_cast<char16_t*>(own), units * 2);
        return result;
    }
    result.Resize(units * 2);
    const char* bytes = text.StaticText();
    auto* wide = reinterpret_cast<char16_t*>(result.GetData());
    for (int32_t i = 0; i < text.Length(); ++i) wide[i] = char16_t(uint8_t(bytes[i]));
    if (zeroTerminate) wide[text.Length()] = 0;
    return result;
}

YBuffer ToAnsiBuffer(const YString& text, bool zeroTerminate) {
    const int64_t count = int64_t(text.Length()) + (zeroTerminate ? 1 : 0);
    YBuffer result;
    if (const char* bytes = text.StaticText()) {
        // A static text ends with its own zero byte.
        result.AttachExternal(const_cast<char*>(bytes), count);
        return result;
    }
    result.Resize(count);
    uint8_t* out = result.GetData();
    const char16_t* units = text.Units();
    for (int32_t i = 0; i < text.Length(); ++i) {
        const char16_t c = units[i];
        out[i] = uint8_t(c < 256 ? c : FoldAccent(c));
    }
    if (zeroTerminate) out[text.Length()] = 0;
    return result;
}

namespace YBufferDetail {

// Free nodes that one thread keeps for one pool, linked through their first
// words; last is the oldest, so that surplus nodes go back without a walk.
struct CachedNodes {
    YNodePool* pool;
    void* first;
    void* last;
    uint32_t count;
};

// A thread's caches; trivially destructible, so they stay usable after the
// thread's closing hook has run (closed then sends every call to the pool).
constexpr int kCachedPools = 4;
struct ThreadNodeCache {
    CachedNodes lists[kCachedPools];
    bool closed;
};
constinit thread_local ThreadNodeCache threadNodes{};

// Its destructor gives a thread's cached nodes back when the thread ends; it
// is registered by the first use of a cache on the thread.
struct ThreadNodeCacheCloser {
    ~ThreadNodeCacheCloser() { YNodePool::CloseThreadCache(); }
};
thread_local ThreadNodeCacheCloser threadNodesCloser;

// The calling thread's cache for pool, null when the thread has closed its
// caches or every entry serves another pool.
CachedNodes* CacheOf(YNodePool* pool) noexcept {
    ThreadNodeCache& cache = threadNodes;
    if (cache.closed) return nullptr;
    for (CachedNodes& list : cache.lists)
        if (list.pool == pool) return &list;
    for (CachedNodes& list : cache.lists) {
        if (!list.pool) {
            (void)&threadNodesCloser;
            list.pool = pool;
            return &list;
        }
    }
    return nullptr;
}

void*& LinkOf(void* node) noexcept {
    return *static_cast<void**>(node);
}

// A block of a pool that returns its blocks: twice its size of address
// space is reserved and the part aligned to the size committed, so that a
// node finds its block by masking its address.
std::byte* MapBlock(size_t blockSize, void*& reservation) {
    reservation = ReservePages(2 * blockSize);
    if (!reservation) throw std::bad_alloc();
    const uintptr_t start =
        (reinterpret_cast<uintptr_t>(reservation) + blockSize - 1) & ~uintptr_t(blockSize - 1);
    auto* block = reinterpret_cast<std::byte*>(start);
    if (!CommitPages(block, blockSize)) {
        ReleasePages(reservation);
        throw std::bad_alloc();
    }
    return block;
}

// A trim's mark of a block whose carved nodes are all free.
constexpr size_t kFreeBlock = SIZE_MAX;

} // namespace YBufferDetail

YNodePool::~YNodePool() {
    // The destroying thread's cached nodes lie in the blocks freed here.
    for (YBufferDetail::CachedNodes& list : YBufferDetail::threadNodes.lists)
        if (list.pool == this) list = YBufferDetail::CachedNodes{};
    while (blocks) {
        std::byte* previous = HeaderOf(blocks)->previous;
        FreeBlock(blocks);
        blocks = previous;
    }
}

void YNodePool::FreeBlock(std::byte* block) noexcept {
    if (returnBlocks)
        ReleasePages(HeaderOf(block)->reservation);
    else
        delete[] block;
}

size_t YNodePool::GetBlockCount() noexcept {
    std::lock_guard<std::mutex> guard(lock);
    size_t count = 0;
    for (std::byte* block = blocks; block; block = HeaderOf(block)->previous) count++;
    return count;
}

void* YNodePool::TakeLocked() {
    if (freeList) {
        void* node = freeList;
        freeList = YBufferDetail::LinkOf(node);
        // The next trim waits for twice the least length since the last one.
        if (returnBlocks && --freeCount * 2 < trimAt) trimAt = std::max(leastTrim, freeCount * 2);
        return node;
    }
    if (next >= end) {
        std::byte* block;
        if (returnBlocks) {
            void* reservation;
            block = YBufferDetail::MapBlock(blockSize, reservation);
            HeaderOf(block)->reservation = reservation;
        } else {
            block = new std::byte[blockSize];
        }
        HeaderOf(block)->previous = blocks;
        blocks = block;
        next = block + firstNodeOffset;
        // A node may start only where the whole node still fits.
        end = block + blockSize - nodeSize + 1;
    }
    void* node = next;
    next += nodeSize;
    return node;
}

void YNodePool::AddFreeLocked(size_t count) noexcept {
    if (!returnBlocks) return;
    freeCount += count;
    if (freeCount >= trimAt) TrimLocked();
}

void YNodePool::TrimLocked() noexcept {
    using YBufferDetail::kFreeBlock;
    using YBufferDetail::LinkOf;
    const uintptr_t blockMask = ~uintptr_t(blockSize - 1);
    const auto headerOf = [blockMask](void* node) {
        return HeaderOf(reinterpret_cast<std::byte*>(reinterpret_cast<uintptr_t>(node) & blockMask));
    };
    for (std::byte* block = blocks; block; block = HeaderOf(block)->previous) HeaderOf(block)->freeNodes = 0;
    for (void* node = freeList; node; node = LinkOf(node)) headerOf(node)->freeNodes++;
    // A block whose carved nodes are all free goes; the block that next lies
    // in is carved up to it, the others to their end.
    const size_t perBlock = (blockSize - firstNodeOffset) / nodeSize;
    size_t carvedInUse = 0;
    for (std::byte* block = blocks; block; block = HeaderOf(block)->previous) {
        const bool carving = next > block && next <= block + blockSize;
        const size_t carved = carving ? size_t(next - (block + firstNodeOffset)) / nodeSize : perBlock;
        if (HeaderOf(block)->freeNodes == carved)
            HeaderOf(block)->freeNodes = kFreeBlock;
        else
            carvedInUse += carved;
    }
    // The free list keeps the nodes of the other blocks, in its order.
    void** link = &freeList;
    size_t kept = 0;
    for (void* node = freeList; node;) {
        void* following = LinkOf(node);
        if (headerOf(node)->freeNodes != kFreeBlock) {
            *link = node;
            link = &LinkOf(node);
            kept++;
        }
        node = following;
    }
    *link = nullptr;
    // Without the block being carved, the next node takes a new block.
    if (next && headerOf(next - 1)->freeNodes == kFreeBlock) next = end = nullptr;
    for (std::byte** slot = &blocks; *slot;) {
        std::byte* block = *slot;
        if (HeaderOf(block)->freeNodes == kFreeBlock) {
            *slot = HeaderOf(block)->previous;
            FreeBlock(block);
        } else {
            slot = &HeaderOf(block)->previous;
        }
    }
    // The next trim comes when the list has doubled, or when every node in
    // use now (in a thread's cache or not) has come back, which frees all.
    freeCount = kept;
    trimAt = std::max(leastTrim, std::min(kept * 2, carvedInUse));
}

void* YNodePool::TakeBatch(void*& last, uint32_t& count) {
    std::lock_guard<std::mutex> guard(lock);
    // Only the first node may need a new block; the rest come from what is
    // free or already carved, in the order single allocations would give them.
    void* first = TakeLocked();
    last = first;
    count = 1;
    while (count < kCacheBatch && (freeList || next < end)) {
        void* node = TakeLocked();
        YBufferDetail::LinkOf(last) = node;
        last = node;
        count++;
    }
    YBufferDetail::LinkOf(last) = nullptr;
    return first;
}

void YNodePool::GiveBack(void* first, void* last, size_t count) noexcept {
    std::lock_guard<std::mutex> guard(lock);
    YBufferDetail::LinkOf(last) = freeList;
    freeList = first;
    AddFreeLocked(count);
}

void* YNodePool::Allocate() {
    if (threadCache) {
        if (YBufferDetail::CachedNodes* cache = YBufferDetail::CacheOf(this)) {
            if (!cache->first) cache->first = TakeBatch(cache->last, cache->count);
            void* node = cache->first;
            cache->first = YBufferDetail::LinkOf(node);
            cache->count--;
            return node;
        }
    }
    std::lock_guard<std::mutex> guard(lock);
    return TakeLocked();
}

void YNodePool::Release(void* node) noexcept {
    if (threadCache) {
        if (YBufferDetail::CachedNodes* cache = YBufferDetail::CacheOf(this)) {
            if (!cache->first) cache->last = node;
            YBufferDetail::LinkOf(node) = cache->first;
            cache->first = node;
            if (++cache->count < 2 * kCacheBatch) return;
            // Keeps the newest kCacheBatch nodes; the older ones go back.
            void* kept = node;
            for (uint32_t i = 1; i < kCacheBatch; ++i) kept = YBufferDetail::LinkOf(kept);
            void* older = YBufferDetail::LinkOf(kept);
            YBufferDetail::LinkOf(kept) = nullptr;
            GiveBack(older, cache->last, cache->count - kCacheBatch);
            cache->last = kept;
            cache->count = kCacheBatch;
            return;
        }
    }
    std::lock_guard<std::mutex> guard(lock);
    YBufferDetail::LinkOf(node) = freeList;
    freeList = node;
    AddFreeLocked(1);
}

void YNodePool::CloseThreadCache() noexcept {
    YBufferDetail::ThreadNodeCache& cache = YBufferDetail::threadNodes;
    cache.closed = true;
    for (YBufferDetail::CachedNodes& list : cache.lists) {
        if (list.first) list.pool->GiveBack(list.first, list.last, list.count);
        list = YBufferDetail::CachedNodes{};
    }
}

namespace YBufferDetail {

constinit YBufferPool bufferPool;

} // namespace YBufferDetail

YBufferPool& GetBufferPool() noexcept {
    return YBufferDetail::bufferPool;
}

YBuffer* AllocateBuffer() {
    return new (YBufferDetail::bufferPool.Allocate()) YBuffer();
}

void ReleaseBuffer(YBuffer* header) noexcept {
    if (!header) return;
    header->~YBuffer();
    YBufferDetail::bufferPool.Release(header);
}
