#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "core/YString.h"

// A plain byte block: data, size and whether the bytes belong to someone
// else. Owned bytes come from the C heap and are freed with the buffer;
// external bytes are never freed or reallocated. Carries the bytes of binary
// values, the byte forms of texts and whole YBX documents while the reader
// walks them (GetStringLength and CheckRange test every read).
// Threads: one owner at a time.
class YBuffer {
public:
    YBuffer() noexcept = default;
    // The copy owns its bytes, also when the source refers to external memory.
    YBuffer(const YBuffer& other);
    YBuffer(YBuffer&& other) noexcept;
    YBuffer& operator=(const YBuffer&) = delete;
    ~YBuffer() { Free(); }

    uint8_t* GetData() const noexcept { return data; }
    int64_t GetSize() const noexcept { return size; }
    bool IsExternal() const noexcept { return external; }

    // Frees an owned block, forgets an external one; leaves the buffer empty.
    void Free() noexcept;
    // Frees an owned block first, then refers to memory that stays the caller's.
    void AttachExternal(void* externalData, int64_t externalSize) noexcept;
    // Reallocates to exactly newSize bytes, keeping the first min(old, new).
    // An external block is copied into an owned one instead (it is never
    // reallocated). Throws std::bad_alloc when the heap refuses, and
    // "Invalid buffer size." for a negative size.
    void Resize(int64_t newSize);

    // Length of the zero-terminated 8-bit text at offset, terminator not
    // counted. Throws "Invalid buffer GetStringLength call." unless
    // 0 <= offset < size, "Not a terminated string for GetStringLength." when
    // no zero byte lies between offset and the end.
    int64_t GetStringLength(int64_t offset) const {
        // Most texts of a document are short: their end is found in the first
        // two words without a branch on where it lies. A zero byte is the
        // lowest marked byte of its word (a borrow only runs upward from a
        // zero byte); a word without one counts 8.
        if (offset >= 0 && size - offset >= 16) {
            uint64_t low, high;
            std::memcpy(&low, data + offset, 8);
            std::memcpy(&high, data + offset + 8, 8);
            const int64_t lowLength = BytesBeforeZero(low);
            const int64_t length = lowLength + (BytesBeforeZero(high) & -(lowLength >> 3));
            if (length < 16) return length;
        }
        return FindStringEnd(offset);
    }
    // The count of bytes before the first zero byte of a little-endian word, 8 for none.
    static constexpr int64_t BytesBeforeZero(uint64_t word) noexcept {
        const uint64_t zeros = (word - 0x0101010101010101u) & ~word & 0x8080808080808080u;
        return (__builtin_ctzll((zeros >> 7) | (uint64_t(1) << 63)) + 1) / 8;
    }
    // Throws "Data range not available." unless offset >= 0, length >= 0 and
    // offset + length <= size.
    void CheckRange(int64_t offset, int64_t length) const;

private:
    int64_t FindStringEnd(int64_t offset) const;

    uint8_t* data = nullptr;
    int64_t size = 0;
    bool external = false;
};

// The text as UTF-16 bytes, with a zero unit when zeroTerminate is set. A
// UTF-16 text is referred to in place (valid while the string lives
// unchanged); a static 8-bit text is widened into owned bytes.
YBuffer ToWideBuffer(const YString& text, bool zeroTerminate);
// The text as 8-bit characters for interfaces that take 8-bit names. A static
// 8-bit text is referred to in place; a UTF-16 unit of 256 or more is folded
// to its base letter first and keeps only its low 8 bits.
YBuffer ToAnsiBuffer(const YString& text, bool zeroTerminate);

class YNodeSupply;

// Hands out fixed-size nodes carved from large blocks, so that the many
// small objects of XML trees and binary values cost no heap call each.
// Nodes are raw memory: callers construct and destroy what they keep in
// them. A released node keeps its contents apart from its first word (the
// free-list link) and is reused last in, first out. Blocks come from the
// heap and return to it only when the pool is destroyed, which invalidates
// every node.
// A pool made with returnBlocks instead maps each block from the system's
// pages, aligned to the block size (a power of two and a whole number of
// pages), and keeps the free nodes of each block in a list of the block's
// own, with their count. A block whose nodes are all free again is kept for
// the next nodes while fewer than kTrimBlocks such blocks wait, and unmapped
// otherwise, so that a large tree that was read and freed does not keep its
// memory for the rest of the process while building and freeing trees of
// usual sizes never maps or unmaps. Nodes of blocks that still hold others
// in use are taken before new ones are carved.
// A pool that returns its blocks may also keep a reserve of up to
// reserveBlocks blocks past the kept ones, taken again before a new block is
// mapped. As many reserve blocks as the last growth of the pool took (blocks
// taken from the reserve or mapped since blocks were last dropped) keep their
// pages, so that a tree as large as the last one is built again without
// touching a page the system must fault in or mark dirty again (which costs
// more than building the tree where pages are handed out by a hypervisor).
// The pages of the others (all but the header's) are offered to the system
// (OfferPages), which takes them when it needs memory; a smaller tree's cycle
// offers the surplus of a larger one's. Reserve blocks are not counted by
// GetBlockCount.
// A pool made with threadCache set lets each thread keep a few free nodes of
// its own (up to 2 * kCacheBatch), taken from and given back to the pool
// kCacheBatch at a time under one lock, so that building or freeing a tree
// does not lock once per node. The process-wide pools use it; such a pool
// must outlive every thread that used it, and the cached nodes of a thread
// go back to the pool when the thread ends.
// YNodeSupply and YNodeReleaseBatch take and give back the nodes of a whole
// tree a few hundred at a time under one lock, past the thread's cache.
// Threads: any; the lock guards only the pointer moves and the counts.
class YNodePool {
public:
    static constexpr uint32_t kCacheBatch = 32;
    static constexpr size_t kTrimBlocks = 4;
    static constexpr size_t kCacheLine = 64;

    // nodeAlignment is at most 16 (what the heap's array allocation gives).
    constexpr YNodePool(size_t nodeSize, size_t nodeAlignment, size_t blockSize, bool threadCache = false,
                        bool returnBlocks = false, size_t reserveBlocks = 0) noexcept
        : nodeSize(RoundUp(nodeSize < sizeof(void*) ? sizeof(void*) : nodeSize, nodeAlignment)),
          // Mapped blocks start on a page: their nodes start on a cache
          // line, so that a node of a line's size takes one line.
          firstNodeOffset(returnBlocks ? RoundUp(sizeof(BlockHeader), kCacheLine)
                                       : RoundUp(sizeof(void*), nodeAlignment)),
          blockSize(blockSize), reserveLimit(returnBlocks ? reserveBlocks : 0), threadCache(threadCache),
          returnBlocks(returnBlocks) {}
    YNodePool(const YNodePool&) = delete;
    YNodePool& operator=(const YNodePool&) = delete;
    ~YNodePool();

    // A node of NodeSize() bytes: the last released one, else the next one of
    // the newest block, else the first of a new block. A failing block
    // allocation throws std::bad_alloc and leaves the pool unchanged.
    void* Allocate();
    void Release(void* node) noexcept;

    // Distance between neighbouring nodes of a block.
    size_t NodeSize() const noexcept { return nodeSize; }
    // Blocks the pool holds now, and blocks in its reserve; for tests of their return.
    size_t GetBlockCount() noexcept;
    size_t GetReserveCount() noexcept;
    // Reserve blocks whose pages were offered to the system.
    size_t GetOfferedCount() noexcept;
    // Offers the pages of every reserve block to the system, as for blocks
    // past the last growth: after a load that was refused for its size, the
    // next tree is not expected to be as large.
    void OfferReserve() noexcept;

    // Gives the calling thread's cached nodes of every pool back to their
    // pools and stops caching on this thread; runs when a thread ends.
    static void CloseThreadCache() noexcept;

private:
    friend class YNodeSupply;
    friend class YNodeReleaseBatch;

    // The start of each block: the block made before it. A pool that
    // returns its blocks also keeps the block made after it (so that any
    // block can leave the list), the reservation to unmap, the block's own
    // free list with its length, the count of nodes carved from it, and the
    // links of the list of blocks with free nodes (or of the empty blocks
    // that wait).
    struct BlockHeader {
        std::byte* previous;
        std::byte* following;
        void* reservation;
        void* freeList;
        void* freeLast;
        size_t freeNodes;
        size_t carvedNodes;
        std::byte* nextListed;
        std::byte* previousListed;
    };

    // Nodes that one YNodeReleaseBatch gathered in one block, first to last.
    struct Gathered {
        std::byte* block;
        void* first;
        void* last;
        size_t count;
    };

    static constexpr size_t RoundUp(size_t value, size_t alignment) noexcept {
        return (value + alignment - 1) / alignment * alignment;
    }
    static BlockHeader* HeaderOf(std::byte* block) noexcept { return reinterpret_cast<BlockHeader*>(block); }
    std::byte* BlockOf(void* node) const noexcept {
        return reinterpret_cast<std::byte*>(reinterpret_cast<uintptr_t>(node) & ~uintptr_t(blockSize - 1));
    }

    // Allocate's step on the shared lists; the caller holds the lock.
    void* TakeLocked();
    // Makes the next carved nodes come from a waiting empty block or a new
    // one; true when the block's pages may not be present (a mapped or
    // offered one).
    bool StartCarvingLocked();
    // Puts count nodes, linked from first to last, back into block; blocks
    // that this leaves without nodes in use and that are not kept are
    // unlinked and chained onto dropped for FreeDropped.
    void GiveToBlockLocked(std::byte* block, void* first, void* last, size_t count,
                           std::byte*& dropped) noexcept;
    // The chain of count nodes from first to last (linked through their first
    // words) back to the pool.
    void GiveBack(void* first, void* last, size_t count) noexcept;
    void GiveBackLocked(void* first, void* last, size_t count, std::byte*& dropped) noexcept;
    void GiveBackGathered(const Gathered* groups, size_t count) noexcept;
    // Puts blocks chained by GiveToBlockLocked in the reserve while it has
    // room, keeping the pages of as many as the last growth took and offering
    // those of the others (and of resident ones past that count) outside the
    // lock; unmaps the rest.
    void FreeDropped(std::byte* dropped) noexcept;
    void AddListed(std::byte*& list, std::byte* block) noexcept;
    void RemoveListed(std::byte*& list, std::byte* block) noexcept;
    // Offers the pages of the blocks chained through nextListed, outside the
    // lock, then lists them as offered.
    void OfferBlocks(std::byte* toOffer) noexcept;
    void FreeBlock(std::byte* block) noexcept;
    // A chain of up to wanted nodes, first taken first.
    void* TakeBatch(uint32_t wanted, void*& last, uint32_t& count);
    // Fills an empty supply: a block's whole free list (or up to
    // kSupplyBatch nodes of the single list of a pool that keeps its
    // blocks) when there are free nodes, else up to kSupplyBatch fresh
    // nodes of the carving block as one run of addresses.
    void FillSupply(YNodeSupply& supply);
    // FillSupply's part under the lock; the block it mapped, if any.
    std::byte* FillSupplyLocked(YNodeSupply& supply);
    // What a supply did not hand out: its chain back to its block; its run
    // back to the carving block when nothing was carved after it, else into
    // its block's list.
    void ReturnSupply(YNodeSupply& supply) noexcept;

    // The newest block; each block's first word links to the one before it.
    std::byte* blocks = nullptr;
    // The next never-used node of the carving block; carved only while below end.
    std::byte* next = nullptr;
    std::byte* end = nullptr;
    std::byte* carving = nullptr;
    // Pools that keep their blocks: the free nodes of every block.
    void* freeList = nullptr;
    // Pools that return their blocks: the blocks with free nodes, newest
    // first, and the empty blocks kept for the next nodes.
    std::byte* withFree = nullptr;
    std::byte* emptyBlocks = nullptr;
    size_t emptyCount = 0;
    // Reserve blocks, linked through their headers (outside the list of
    // blocks): those that keep their pages, those whose pages were offered,
    // and the count of both.
    std::byte* reserve = nullptr;
    std::byte* offered = nullptr;
    size_t reserveCount = 0;
    size_t residentCount = 0;
    size_t offeredCount = 0;
    // Blocks taken from the reserve or mapped since blocks were last dropped,
    // and that count at the last drop: how many reserve blocks keep their pages.
    size_t grown = 0;
    size_t lastGrowth = 0;
    // A plain mutex (the pool may not depend on the runtime's locks); it is
    // held only for the pointer moves and the counts, never while calling out.
    std::mutex lock;
    size_t nodeSize;
    size_t firstNodeOffset;
    size_t blockSize;
    size_t reserveLimit;
    bool threadCache;
    bool returnBlocks;
};

// Hands nodes of one pool to one thread's burst of allocations (a reader
// building a tree): fresh nodes as runs of addresses, free ones as the whole
// list of a block, each under one lock. The nodes it did not hand out go
// back when it ends.
// Threads: the thread that made it.
class YNodeSupply {
public:
    static constexpr size_t kSupplyBatch = 256;

    explicit YNodeSupply(YNodePool& pool) noexcept : pool(pool), nodeSize(pool.NodeSize()) {}
    YNodeSupply(const YNodeSupply&) = delete;
    YNodeSupply& operator=(const YNodeSupply&) = delete;
    ~YNodeSupply();

    // Throws std::bad_alloc when the pool needs a block and cannot map it.
    void* Take() {
        if (run != runEnd) {
            void* node = run;
            run += nodeSize;
            // The caller fills the node at once; the ones after it are on their way.
            __builtin_prefetch(run + 2 * nodeSize, 1);
            return node;
        }
        if (chainCount > 0) {
            void* node = chain;
            chain = *static_cast<void**>(node);
            chainCount--;
            __builtin_prefetch(chain, 1);
            return node;
        }
        return Refill();
    }
    // The node that Take gave last, not used after all (its constructor threw).
    void Give(void* node) noexcept {
        if (static_cast<std::byte*>(node) >= runStart && static_cast<std::byte*>(node) < runEnd) {
            run = static_cast<std::byte*>(node);
            return;
        }
        if (chainCount == 0) chainLast = node;
        *static_cast<void**>(node) = chain;
        chain = node;
        chainCount++;
    }

private:
    friend class YNodePool;

    void* Refill();

    YNodePool& pool;
    size_t nodeSize;
    // The run of fresh nodes from runStart to runEnd; run is the next one.
    std::byte* runStart = nullptr;
    std::byte* run = nullptr;
    std::byte* runEnd = nullptr;
    // A chain of chainCount free nodes of one block.
    void* chain = nullptr;
    void* chainLast = nullptr;
    size_t chainCount = 0;
};

// Gathers nodes that are freed together (the nodes of a whole tree), by
// block, and gives them back to their pool under one lock per few blocks
// instead of one call per node. Added nodes must not be touched again.
// Threads: the thread that made it.
class YNodeReleaseBatch {
public:
    explicit YNodeReleaseBatch(YNodePool& pool) noexcept
        : pool(pool), blockMask(pool.returnBlocks ? ~uintptr_t(pool.blockSize - 1) : 0) {}
    YNodeReleaseBatch(const YNodeReleaseBatch&) = delete;
    YNodeReleaseBatch& operator=(const YNodeReleaseBatch&) = delete;
    ~YNodeReleaseBatch() { Flush(); }

    void Add(void* node) noexcept { AddChain(node, node, 1); }
    // Nodes that are already linked through their first words, from first
    // to last, added together. They must lie in one block: spread, the
    // bits in which any of their addresses differs from first's, tells it.
    static uintptr_t Spread(const void* node, const void* first) noexcept {
        return reinterpret_cast<uintptr_t>(node) ^ reinterpret_cast<uintptr_t>(first);
    }
    bool InOneBlock(uintptr_t spread) const noexcept { return (spread & blockMask) == 0; }
    void AddChain(void* first, void* last, size_t count) noexcept {
        // Neighbours in a tree mostly share a block: the group of the last
        // node is tried first. A pool that keeps its blocks has one group.
        const uintptr_t block = reinterpret_cast<uintptr_t>(first) & blockMask;
        YNodePool::Gathered* group = current;
        if (!group || reinterpret_cast<uintptr_t>(group->block) != block)
            group = GroupFor(reinterpret_cast<std::byte*>(block));
        if (group->first)
            *static_cast<void**>(group->last) = first;
        else
            group->first = first;
        group->last = last;
        group->count += count;
    }
    void Flush() noexcept;

private:
    static constexpr size_t kGroups = 8;

    YNodePool::Gathered* GroupFor(std::byte* block) noexcept;

    YNodePool& pool;
    uintptr_t blockMask;
    YNodePool::Gathered groups[kGroups] = {};
    size_t used = 0;
    YNodePool::Gathered* current = nullptr;
};

// The pool of YBuffer headers of binary variant values, 4096-byte blocks,
// with per-thread caches of free nodes (it serves the process-wide pool).
class YBufferPool : public YNodePool {
public:
    static constexpr size_t kBlockSize = 4096;
    constexpr YBufferPool() noexcept : YNodePool(sizeof(YBuffer), alignof(YBuffer), kBlockSize, true) {}
};

// Block size of the XML item and attribute pools, which return their blocks.
constexpr size_t kXMLNodePoolBlockSize = 1048576;

// The process-wide buffer-header pool (constant-initialised, so usable from
// any static initialiser, and freed at unload).
YBufferPool& GetBufferPool() noexcept;
// An empty header (no data, size 0, not external) from the global pool.
YBuffer* AllocateBuffer();
// Frees the header's owned bytes and returns it to the global pool; null does nothing.
void ReleaseBuffer(YBuffer* header) noexcept;
