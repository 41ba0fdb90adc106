#include "core/YBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/YException.h"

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

} // namespace YBufferDetail

YNodePool::~YNodePool() {
    // The destroying thread's cached nodes lie in the blocks freed here.
    for (YBufferDetail::CachedNodes& list : YBufferDetail::threadNodes.lists)
        if (list.pool == this) list = YBufferDetail::CachedNodes{};
    while (blocks) {
        std::byte* previous = *reinterpret_cast<std::byte**>(blocks);
        delete[] blocks;
        blocks = previous;
    }
}

void* YNodePool::TakeLocked() {
    if (freeList) {
        void* node = freeList;
        freeList = YBufferDetail::LinkOf(node);
        return node;
    }
    if (next >= end) {
        auto* block = new std::byte[blockSize];
        *reinterpret_cast<std::byte**>(block) = blocks;
        blocks = block;
        next = block + firstNodeOffset;
        // A node may start only where the whole node still fits.
        end = block + blockSize - nodeSize + 1;
    }
    void* node = next;
    next += nodeSize;
    return node;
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

void YNodePool::GiveBack(void* first, void* last) noexcept {
    std::lock_guard<std::mutex> guard(lock);
    YBufferDetail::LinkOf(last) = freeList;
    freeList = first;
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
            GiveBack(older, cache->last);
            cache->last = kept;
            cache->count = kCacheBatch;
            return;
        }
    }
    std::lock_guard<std::mutex> guard(lock);
    YBufferDetail::LinkOf(node) = freeList;
    freeList = node;
}

void YNodePool::CloseThreadCache() noexcept {
    YBufferDetail::ThreadNodeCache& cache = YBufferDetail::threadNodes;
    cache.closed = true;
    for (YBufferDetail::CachedNodes& list : cache.lists) {
        if (list.first) list.pool->GiveBack(list.first, list.last);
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
