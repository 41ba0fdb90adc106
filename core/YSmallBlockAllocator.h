#pragma once
#include <cstdint>

// One recycled work buffer. The record stays with its buffer for life: the
// caller keeps the record it was given and hands it back whole.
struct YSmallBlock {
    YSmallBlock* previous;
    YSmallBlock* next;
    void* buffer;       // 32-byte aligned
    int32_t classIndex; // 0 to 4 for the size classes, -1 for a large block
    int32_t size;       // bytes usable at buffer
};

// Number of size classes; class c holds buffers of 256 * 4^c bytes.
constexpr int32_t kSmallBlockClassCount = 5;
// Largest request served from the size classes; larger ones use the large-block list.
constexpr int32_t kSmallBlockLargest = 65536;

// Scratch buffers for DSP code on any thread, the audio thread included:
// once the free lists hold enough blocks, a request or a release is one lock,
// a few pointer updates and an unlock, and no heap call. Memory goes back to
// the system only through ReleaseSmallBlockPools or when the library unloads.
// Threads: any; each size class and the large-block list have their own lock,
// and every call takes exactly one of them.

// A block whose buffer holds at least size bytes (0 to 2147483647): the last
// returned block of its size class, a large block reused or enlarged, or a
// new one. Give it back with FreeSmallBlock.
YSmallBlock* AllocateSmallBlock(int32_t size);
// Puts block at the head of its class's free list; null does nothing.
void FreeSmallBlock(YSmallBlock* block) noexcept;
// Frees every pooled block and record of every class and of the large-block
// list; blocks handed out stay valid. Called when the module is destroyed.
void ReleaseSmallBlockPools() noexcept;
