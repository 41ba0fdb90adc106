#pragma once
#include <cstdint>

#include "core/YString.h"

// Append-only store of zero-terminated 8-bit copies of texts (the plug-in's
// parameter id names), packed into 8192-byte pages. A copy never moves: pages
// are never reallocated, only the page-pointer array grows. Every copy stays
// valid until Clear or the set's destruction.
// Threads: none; the owner serialises Add and Clear.
class YStringSet {
public:
    static constexpr int32_t kPageSize = 8192;

    YStringSet() noexcept = default;
    YStringSet(const YStringSet&) = delete;
    YStringSet& operator=(const YStringSet&) = delete;
    ~YStringSet() { Clear(); }

    // A stable 8-bit copy of text: units below 256 as they are, larger ones
    // folded to their base letter where there is one, else cut to 8 bits. A
    // static 8-bit text is answered with its own pointer. Throws YException
    // "YStringSet failure" for a text of kPageSize characters or more; the set
    // is then unchanged.
    const char* Add(const YString& text);
    // Frees every page; every pointer handed out before becomes invalid.
    void Clear() noexcept;

    int32_t GetPageCount() const noexcept { return pageCount; }
    // Bytes taken in the last page (kPageSize while no page is open).
    int32_t GetUsed() const noexcept { return used; }

private:
    char** pages = nullptr;
    int32_t pageCapacity = 0;
    int32_t pageCount = 0;
    int32_t used = kPageSize;
};
