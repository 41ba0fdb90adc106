#pragma once
#include <cstddef>
#include <cstdint>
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
    int64_t GetStringLength(int64_t offset) const;
    // Throws "Data range not available." unless offset >= 0, length >= 0 and
    // offset + length <= size.
    void CheckRange(int64_t offset, int64_t length) const;

private:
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

// Hands out fixed-size nodes carved from large blocks, so that the many
// small objects of XML trees and binary values cost no heap call each.
// Nodes are raw memory: callers construct and destroy what they keep in
// them. A released node keeps its contents apart from its first word (the
// free-list link) and is reused last in, first out. Blocks come from the
// heap and return to it only when the pool is destroyed, which invalidates
// every node.
// A pool made with returnBlocks instead maps each block from the system's
// pages, aligned to the block size (a power of two and a whole number of
// pages), and unmaps the blocks whose nodes are all free, so that a large
// tree that was read and freed does not keep its memory for the rest of the
// process. It does so in trims, which walk the shared free list: one comes
// when the list holds kTrimBlocks blocks' worth of nodes and either twice its
// least length since the last trim or every node of the blocks that the last
// trim kept. So the releases before a trim pay for its walk, building and
// freeing trees of usual sizes never trims, and once all nodes are back
// (thread caches aside) less than kTrimBlocks blocks' worth stays.
// A pool made with threadCache set lets each thread keep a few free nodes of
// its own (up to 2 * kCacheBatch), taken from and given back to the pool
// kCacheBatch at a time under one lock, so that building or freeing a tree
// does not lock once per node. The process-wide pools use it; such a pool
// must outlive every thread that used it, and the cached nodes of a thread
// go back to the pool when the thread ends.
// Threads: any; the lock guards only the pointer moves and the trims.
class YNodePool {
public:
    static constexpr uint32_t kCacheBatch = 32;
    static constexpr size_t kTrimBlocks = 4;

    // nodeAlignment is at most 16 (what the heap's array allocation gives).
    constexpr YNodePool(size_t nodeSize, size_t nodeAlignment, size_t blockSize, bool threadCache = false,
                        bool returnBlocks = false) noexcept
        : nodeSize(RoundUp(nodeSize < sizeof(void*) ? sizeof(void*) : nodeSize, nodeAlignment)),
          firstNodeOffset(RoundUp(returnBlocks ? sizeof(BlockHeader) : sizeof(void*), nodeAlignment)),
          blockSize(blockSize), threadCache(threadCache), returnBlocks(returnBlocks),
          leastTrim(kTrimBlocks * ((blockSize - firstNodeOffset) / this->nodeSize)), trimAt(leastTrim) {}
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
    // Blocks the pool holds now; for tests of their return.
    size_t GetBlockCount() noexcept;

    // Gives the calling thread's cached nodes of every pool back to their
    // pools and stops caching on this thread; runs when a thread ends.
    static void CloseThreadCache() noexcept;

private:
    // The start of each block: the block made before it, and for a pool
    // that returns its blocks the reservation to unmap and a trim's count of
    // the block's free nodes.
    struct BlockHeader {
        std::byte* previous;
        void* reservation;
        size_t freeNodes;
    };

    static constexpr size_t RoundUp(size_t value, size_t alignment) noexcept {
        return (value + alignment - 1) / alignment * alignment;
    }
    static BlockHeader* HeaderOf(std::byte* block) noexcept { return reinterpret_cast<BlockHeader*>(block); }

    // Allocate's step on the shared lists; the caller holds the lock.
    void* TakeLocked();
    // The chain of count nodes from first to last (linked through their first
    // words) back onto the free list.
    void GiveBack(void* first, void* last, size_t count) noexcept;
    // Counts nodes that came onto the free list and trims it when it has
    // grown enough; the caller holds the lock.
    void AddFreeLocked(size_t count) noexcept;
    void TrimLocked() noexcept;
    void FreeBlock(std::byte* block) noexcept;
    // A chain of up to kCacheBatch nodes for a thread's cache, first taken first.
    void* TakeBatch(void*& last, uint32_t& count);

    // The newest block; each block's first word links to the one before it.
    std::byte* blocks = nullptr;
    // The next never-used node of the newest block; carved only while below end.
    std::byte* next = nullptr;
    std::byte* end = nullptr;
    void* freeList = nullptr;
    // A plain mutex (the pool may not depend on the runtime's locks); it is
    // held only for the pointer moves and the trims, never while calling out.
    std::mutex lock;
    size_t nodeSize;
    size_t firstNodeOffset;
    size_t blockSize;
    bool threadCache;
    bool returnBlocks;
    // Pools that return blocks: the nodes on the free list, the length at
    // which it is trimmed next, and the least such length.
    size_t freeCount = 0;
    size_t leastTrim;
    size_t trimAt;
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
