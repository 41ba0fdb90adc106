#pragma once
#include <cstdint>

#include "core/YString.h"

// Large buffers that are reserved once at their largest size and then
// committed and decommitted page by page, so growing never moves the data.
// A block belongs to one owner; no lock.

// Null for a size of 0 or less, or when the reservation fails.
void* VirtualReserveBlock(int64_t size);
// Commits or decommits the pages between the two sizes (each raised to whole
// pages). Throws YException "Error reallocating virtual memory: <reason>";
// the block then keeps its current size.
void VirtualResizeBlock(void* base, int64_t currentSize, int64_t newSize);
// Releases the whole reservation; null does nothing.
void VirtualFreeBlock(void* base);

// The calling thread's last system error as text.
YString GetSystemErrorText();
