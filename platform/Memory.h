#pragma once
#include <cstddef>
#include <string>

// Virtual memory pages and system error texts of the operating system.

// The system's page size, cached after the first call.
size_t PageSize() noexcept;

// Reserves address space for size bytes (whole pages, nothing committed);
// null on failure. Release with ReleasePages.
void* ReservePages(size_t size) noexcept;
// Makes [address, address + size) readable and writable (zero-filled when new).
bool CommitPages(void* address, size_t size) noexcept;
// Gives the pages back to the system and makes them inaccessible again.
bool DecommitPages(void* address, size_t size) noexcept;
// Makes committed pages present at once, with one request instead of a fault
// per page; for memory about to be filled. Pages that are present stay as
// they are; where the system cannot do it, the pages fault in as they are
// touched.
void PrefaultPages(void* address, size_t size) noexcept;
// Lets the system take committed pages back whenever it needs memory, without
// unmapping them: until it does, they stay present and touching them again
// costs no fault. Their contents become undefined (the old bytes or zeros).
// Where the system cannot defer it, the pages are given back at once.
void OfferPages(void* address, size_t size) noexcept;
void ReleasePages(void* address) noexcept;
// Gives the free memory that the heap holds back to the system, as after a
// large job that failed (the heap keeps freed large blocks for
// reuse otherwise).
void TrimHeap() noexcept;

// The text of the calling thread's last system error (errno).
std::string LastSystemErrorText();
