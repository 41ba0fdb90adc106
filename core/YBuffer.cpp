#include "core/YBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/YException.h"
#include "core/YLibraryGlobal.h"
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

// GetStringLength past its first two words, with its errors.
int64_t YBuffer::FindStringEnd(int64_t offset) const {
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
    for (std::byte* list : {reserve, offered}) {
        while (list) {
            std::byte* following = HeaderOf(list)->nextListed;
            FreeBlock(list);
            list = following;
        }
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

size_t YNodePool::GetReserveCount() noexcept {
    std::lock_guard<std::mutex> guard(lock);
    return reserveCount;
}

size_t YNodePool::GetOfferedCount() noexcept {
    std::lock_guard<std::mutex> guard(lock);
    return offeredCount;
}

void YNodePool::OfferReserve() noexcept {
    std::byte* toOffer = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock);
        while (reserve) {
            std::byte* block = reserve;
            RemoveListed(reserve, block);
            HeaderOf(block)->nextListed = toOffer;
            toOffer = block;
            offeredCount++;
        }
        residentCount = 0;
        lastGrowth = 0;
        grown = 0;
    }
    OfferBlocks(toOffer);
}

void YNodePool::AddListed(std::byte*& list, std::byte* block) noexcept {
    BlockHeader* header = HeaderOf(block);
    header->previousListed = nullptr;
    header->nextListed = list;
    if (list) HeaderOf(list)->previousListed = block;
    list = block;
}

void YNodePool::RemoveListed(std::byte*& list, std::byte* block) noexcept {
    BlockHeader* header = HeaderOf(block);
    if (header->previousListed)
        HeaderOf(header->previousListed)->nextListed = header->nextListed;
    else
        list = header->nextListed;
    if (header->nextListed) HeaderOf(header->nextListed)->previousListed = header->previousListed;
    header->nextListed = header->previousListed = nullptr;
}

bool YNodePool::StartCarvingLocked() {
    std::byte* block;
    bool fresh = false;
    if (emptyBlocks) {
        block = emptyBlocks;
        RemoveListed(emptyBlocks, block);
        emptyCount--;
    } else if (returnBlocks) {
        // A reserve block first, one that kept its pages before an offered
        // one (whose pages are mostly still present).
        void* reservation;
        if (reserve) {
            block = reserve;
            RemoveListed(reserve, block);
            reserveCount--;
            residentCount--;
            reservation = HeaderOf(block)->reservation;
        } else if (offered) {
            block = offered;
            RemoveListed(offered, block);
            reserveCount--;
            offeredCount--;
            reservation = HeaderOf(block)->reservation;
            fresh = true;
        } else {
            block = YBufferDetail::MapBlock(blockSize, reservation);
            fresh = true;
        }
        grown++;
        BlockHeader* header = HeaderOf(block);
        *header = BlockHeader{};
        header->reservation = reservation;
        header->previous = blocks;
        if (blocks) HeaderOf(blocks)->following = block;
        blocks = block;
    } else {
        block = new std::byte[blockSize];
        HeaderOf(block)->previous = blocks;
        blocks = block;
    }
    carving = block;
    next = block + firstNodeOffset;
    // A node may start only where the whole node still fits.
    end = block + blockSize - nodeSize + 1;
    return fresh;
}

void* YNodePool::TakeLocked() {
    if (returnBlocks && withFree) {
        BlockHeader* header = HeaderOf(withFree);
        void* node = header->freeList;
        header->freeList = YBufferDetail::LinkOf(node);
        if (--header->freeNodes == 0) {
            header->freeLast = nullptr;
            RemoveListed(withFree, withFree);
        }
        return node;
    }
    if (!returnBlocks && freeList) {
        void* node = freeList;
        freeList = YBufferDetail::LinkOf(node);
        return node;
    }
    if (next >= end) StartCarvingLocked();
    void* node = next;
    next += nodeSize;
    if (returnBlocks) HeaderOf(carving)->carvedNodes++;
    return node;
}

void YNodePool::GiveToBlockLocked(std::byte* block, void* first, void* last, size_t count,
                                  std::byte*& dropped) noexcept {
    BlockHeader* header = HeaderOf(block);
    const size_t before = header->freeNodes;
    header->freeNodes = before + count;
    if (header->freeNodes < header->carvedNodes) {
        if (!header->freeList) header->freeLast = last;
        YBufferDetail::LinkOf(last) = header->freeList;
        header->freeList = first;
        if (before == 0) AddListed(withFree, block);
        return;
    }
    // Every node carved from the block is free: it starts over as an empty
    // block, kept for the next nodes or unmapped.
    if (before > 0) RemoveListed(withFree, block);
    if (block == carving) carving = next = end = nullptr;
    header->freeList = header->freeLast = nullptr;
    header->freeNodes = header->carvedNodes = 0;
    if (emptyCount < kTrimBlocks) {
        AddListed(emptyBlocks, block);
        emptyCount++;
        return;
    }
    if (header->following)
        HeaderOf(header->following)->previous = header->previous;
    else
        blocks = header->previous;
    if (header->previous) HeaderOf(header->previous)->following = header->following;
    header->nextListed = dropped;
    dropped = block;
}

void YNodePool::FreeDropped(std::byte* dropped) noexcept {
    if (!dropped) return;
    // The reserve's free places are claimed first, so that a block is offered
    // only when it will be kept; no other thread sees it before it is listed.
    std::byte* toOffer = nullptr;
    size_t offering = 0;
    if (reserveLimit > 0) {
        std::lock_guard<std::mutex> guard(lock);
        if (grown > 0) {
            lastGrowth = grown;
            grown = 0;
        }
        while (dropped && reserveCount < reserveLimit) {
            std::byte* following = HeaderOf(dropped)->nextListed;
            if (residentCount < lastGrowth) {
                AddListed(reserve, dropped);
                residentCount++;
            } else {
                HeaderOf(dropped)->nextListed = toOffer;
                toOffer = dropped;
                offering++;
            }
            reserveCount++;
            dropped = following;
        }
        // A smaller tree than the one before: the surplus gives its pages up.
        while (residentCount > lastGrowth) {
            std::byte* block = reserve;
            RemoveListed(reserve, block);
            residentCount--;
            HeaderOf(block)->nextListed = toOffer;
            toOffer = block;
            offering++;
        }
        // Counted as offered from here, so that the counts add up while
        // the pages are offered outside the lock.
        offeredCount += offering;
    }
    while (dropped) {
        std::byte* following = HeaderOf(dropped)->nextListed;
        FreeBlock(dropped);
        dropped = following;
    }
    OfferBlocks(toOffer);
}

void YNodePool::OfferBlocks(std::byte* toOffer) noexcept {
    if (!toOffer) return;
    // The header's page stays, so that the block keeps its links and its reservation.
    const size_t kept = PageSize() < blockSize ? PageSize() : blockSize;
    for (std::byte* block = toOffer; block; block = HeaderOf(block)->nextListed)
        OfferPages(block + kept, blockSize - kept);
    std::lock_guard<std::mutex> guard(lock);
    while (toOffer) {
        std::byte* following = HeaderOf(toOffer)->nextListed;
        AddListed(offered, toOffer);
        toOffer = following;
    }
}

void YNodePool::GiveBackLocked(void* first, void* last, size_t count, std::byte*& dropped) noexcept {
    if (!returnBlocks) {
        YBufferDetail::LinkOf(last) = freeList;
        freeList = first;
        return;
    }
    // Each run of neighbours in the chain that share a block goes in at once.
    void* node = first;
    while (count > 0) {
        std::byte* block = BlockOf(node);
        void* runLast = node;
        size_t runCount = 1;
        while (runCount < count && BlockOf(YBufferDetail::LinkOf(runLast)) == block) {
            runLast = YBufferDetail::LinkOf(runLast);
            runCount++;
        }
        void* following = runCount < count ? YBufferDetail::LinkOf(runLast) : nullptr;
        GiveToBlockLocked(block, node, runLast, runCount, dropped);
        count -= runCount;
        node = following;
    }
}

void YNodePool::GiveBack(void* first, void* last, size_t count) noexcept {
    std::byte* dropped = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock);
        GiveBackLocked(first, last, count, dropped);
    }
    FreeDropped(dropped);
}

void YNodePool::GiveBackGathered(const Gathered* groups, size_t count) noexcept {
    std::byte* dropped = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock);
        for (size_t i = 0; i < count; ++i) {
            const Gathered& group = groups[i];
            if (!group.first) continue;
            if (returnBlocks)
                GiveToBlockLocked(group.block, group.first, group.last, group.count, dropped);
            else
                GiveBackLocked(group.first, group.last, group.count, dropped);
        }
    }
    FreeDropped(dropped);
}

void* YNodePool::TakeBatch(uint32_t wanted, void*& last, uint32_t& count) {
    std::lock_guard<std::mutex> guard(lock);
    // Only the first node may need a new block; the rest come from what is
    // free or already carved, in the order single allocations would give them.
    void* first = TakeLocked();
    last = first;
    count = 1;
    while (count < wanted && ((returnBlocks ? withFree != nullptr : freeList != nullptr) || next < end)) {
        void* node = TakeLocked();
        YBufferDetail::LinkOf(last) = node;
        last = node;
        count++;
    }
    YBufferDetail::LinkOf(last) = nullptr;
    return first;
}

void YNodePool::FillSupply(YNodeSupply& supply) {
    // A block mapped or taken from the offered reserve for a supply is about
    // to be filled by a reader: its pages are made present in one request,
    // outside the lock, rather than by a fault each (of an offered block,
    // only those the system took back). The run just handed out keeps the block mapped.
    if (std::byte* mapped = FillSupplyLocked(supply)) PrefaultPages(mapped, blockSize);
}

std::byte* YNodePool::FillSupplyLocked(YNodeSupply& supply) {
    std::lock_guard<std::mutex> guard(lock);
    if (returnBlocks && withFree) {
        // A block's whole list at once, without touching its nodes.
        BlockHeader* header = HeaderOf(withFree);
        supply.chain = header->freeList;
        supply.chainLast = header->freeLast;
        supply.chainCount = header->freeNodes;
        header->freeList = header->freeLast = nullptr;
        header->freeNodes = 0;
        RemoveListed(withFree, withFree);
        return nullptr;
    }
    if (!returnBlocks && freeList) {
        void* first = freeList;
        void* last = first;
        size_t count = 1;
        for (; count < YNodeSupply::kSupplyBatch && YBufferDetail::LinkOf(last); ++count)
            last = YBufferDetail::LinkOf(last);
        freeList = YBufferDetail::LinkOf(last);
        YBufferDetail::LinkOf(last) = nullptr;
        supply.chain = first;
        supply.chainLast = last;
        supply.chainCount = count;
        return nullptr;
    }
    std::byte* mapped = nullptr;
    if (next >= end && StartCarvingLocked()) mapped = carving;
    const size_t room = size_t(end - next + std::ptrdiff_t(nodeSize) - 1) / nodeSize;
    const size_t count = room < YNodeSupply::kSupplyBatch ? room : YNodeSupply::kSupplyBatch;
    supply.runStart = supply.run = next;
    next += count * nodeSize;
    supply.runEnd = next;
    if (returnBlocks) HeaderOf(carving)->carvedNodes += count;
    return mapped;
}

void YNodePool::ReturnSupply(YNodeSupply& supply) noexcept {
    std::byte* dropped = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (supply.chainCount > 0) {
            // A supply's chain comes from one block, or from the single list of a pool that keeps its blocks.
            if (returnBlocks)
                GiveToBlockLocked(BlockOf(supply.chain), supply.chain, supply.chainLast, supply.chainCount,
                                  dropped);
            else
                GiveBackLocked(supply.chain, supply.chainLast, supply.chainCount, dropped);
        }
        std::byte* run = supply.run;
        std::byte* runEnd = supply.runEnd;
        if (run != runEnd) {
            if (runEnd == next && carving && run >= carving && run < carving + blockSize) {
                // Nothing was carved after the run: the carving block takes it back.
                if (returnBlocks) HeaderOf(carving)->carvedNodes -= size_t(runEnd - run) / nodeSize;
                next = run;
            } else {
                for (std::byte* node = run; node + nodeSize < runEnd; node += nodeSize)
                    YBufferDetail::LinkOf(node) = node + nodeSize;
                const size_t count = size_t(runEnd - run) / nodeSize;
                if (returnBlocks)
                    GiveToBlockLocked(BlockOf(run), run, runEnd - nodeSize, count, dropped);
                else
                    GiveBackLocked(run, runEnd - nodeSize, count, dropped);
            }
        }
    }
    supply.chain = supply.chainLast = nullptr;
    supply.chainCount = 0;
    supply.runStart = supply.run = supply.runEnd = nullptr;
    FreeDropped(dropped);
}

void* YNodePool::Allocate() {
    if (threadCache) {
        if (YBufferDetail::CachedNodes* cache = YBufferDetail::CacheOf(this)) {
            if (!cache->first) cache->first = TakeBatch(kCacheBatch, cache->last, cache->count);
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
    GiveBack(node, node, 1);
}

void YNodePool::CloseThreadCache() noexcept {
    YBufferDetail::ThreadNodeCache& cache = YBufferDetail::threadNodes;
    cache.closed = true;
    for (YBufferDetail::CachedNodes& list : cache.lists) {
        if (list.first) list.pool->GiveBack(list.first, list.last, list.count);
        list = YBufferDetail::CachedNodes{};
    }
}

// ---------------------------------------------------------------------------
// Supply and release batch

void* YNodeSupply::Refill() {
    if (chainCount > 0 || run != runEnd) pool.ReturnSupply(*this);
    pool.FillSupply(*this);
    return Take();
}

YNodeSupply::~YNodeSupply() {
    if (chainCount > 0 || run != runEnd) pool.ReturnSupply(*this);
}

YNodePool::Gathered* YNodeReleaseBatch::GroupFor(std::byte* block) noexcept {
    for (size_t i = 0; i < used; ++i)
        if (groups[i].block == block) return current = &groups[i];
    if (used == kGroups) Flush();
    current = &groups[used++];
    *current = YNodePool::Gathered{block, nullptr, nullptr, 0};
    return current;
}

void YNodeReleaseBatch::Flush() noexcept {
    if (used == 0) return;
    pool.GiveBackGathered(groups, used);
    used = 0;
    current = nullptr;
}

namespace YBufferDetail {

// Made on first use, so that every static object holding buffers is
// destroyed before it.
YBufferPool& BufferPool() noexcept {
    static YLibraryGlobal<YBufferPool> pool;
    return pool.Get();
}

} // namespace YBufferDetail

YBufferPool& GetBufferPool() noexcept {
    return YBufferDetail::BufferPool();
}

YBuffer* AllocateBuffer() {
    return new (YBufferDetail::BufferPool().Allocate()) YBuffer();
}

void ReleaseBuffer(YBuffer* header) noexcept {
    if (!header) return;
    header->~YBuffer();
    YBufferDetail::BufferPool().Release(header);
}
