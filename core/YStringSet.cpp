/*
 * Packs 8-bit copies of texts end to end into heap pages and returns pointers into them. Add
 * writes only to the last page, so used describes that page alone; Clear restores the initial
 * state, after which Add can start again.
 */
#include "core/YStringSet.h"

#include <bit>
#include <cstdlib>
#include <new>

#include "core/YException.h"

const char* YStringSet::Add(const YString& text) {
    if (const char* bytes = text.StaticText()) return bytes;
    const int32_t length = text.Length();
    if (length >= kPageSize) ThrowYException("YStringSet failure");
    // With no page open, used is kPageSize, so this also opens the first page. A length of 8191
    // exactly fills an empty page with its terminator.
    if (used + length + 1 > kPageSize) {
        char* page = static_cast<char*>(std::malloc(kPageSize));
        if (page == nullptr) throw std::bad_alloc();
        if (pageCount >= pageCapacity) {
            // Capacity grows 1, 2, 4, 8.
            const int32_t capacity =
                pageCount < 2 ? pageCount + 1 : int32_t(std::bit_ceil(uint32_t(pageCount) + 1));
            char** grown = static_cast<char**>(std::realloc(pages, sizeof(char*) * size_t(capacity)));
            if (grown == nullptr) {
                std::free(page);
                throw std::bad_alloc();
            }
            pages = grown;
            pageCapacity = capacity;
        }
        pages[pageCount++] = page;
        used = 0;
    }
    char* copy = pages[pageCount - 1] + used;
    const char16_t* units = text.Units();
    for (int32_t i = 0; i < length; ++i) {
        const char16_t c = units[i];
        copy[i] = char(uint8_t(c < 0x100 ? c : FoldAccent(c)));
    }
    copy[length] = 0;
    used += length + 1;
    return copy;
}

void YStringSet::Clear() noexcept {
    for (int32_t i = 0; i < pageCount; ++i) std::free(pages[i]);
    std::free(pages);
    pages = nullptr;
    pageCapacity = 0;
    pageCount = 0;
    used = kPageSize;
}
