/*
 * Provides the heap blocks behind the small-buffer arrays, the shared index error, and the list of
 * key and value texts with its sorted insertion. The templates of the header call the block
 * functions whenever a capacity outgrows the inline places. AddSorted keeps the pairs in
 * CompareKeys order, while Add and InsertAt put a pair where they are told, so using them on a
 * sorted list can break the order that FindInsertPosition relies on.
 */
#include "core/YArray.h"

#include "core/YException.h"

#include <cstdlib>

namespace YArrayMemory {

namespace YArrayMemoryDetail {
// Rounds up to a multiple of 32, as aligned_alloc expects: 33 bytes become 64, and 0 counts as 1
// and becomes 32.
std::size_t AlignedSize(std::size_t bytes) {
    return (std::max<std::size_t>(bytes, 1) + kAlignment - 1) & ~(kAlignment - 1);
}
} // namespace YArrayMemoryDetail

void* Allocate(std::size_t bytes, bool aligned) {
    void* block = aligned ? std::aligned_alloc(kAlignment, YArrayMemoryDetail::AlignedSize(bytes))
                          : std::malloc(std::max<std::size_t>(bytes, 1));
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

void* Reallocate(void* block, std::size_t oldBytes, std::size_t newBytes, bool aligned) {
    if (block == nullptr) return Allocate(newBytes, aligned);
    if (!aligned) {
        void* moved = std::realloc(block, std::max<std::size_t>(newBytes, 1));
        // A failed realloc leaves the old block valid, so the array still owns its elements when
        // this throws.
        if (moved == nullptr) throw std::bad_alloc();
        return moved;
    }
    // The standard library has no aligned realloc. Allocating first keeps the old block intact if
    // that throws.
    void* moved = Allocate(newBytes, true);
    std::memcpy(moved, block, std::min(oldBytes, newBytes));
    std::free(block);
    return moved;
}

void Free(void* block, bool) noexcept {
    std::free(block);
}

void ThrowIndexOutOfRange() {
    ThrowYException("Index out of range.", YException::kGeneral);
}

} // namespace YArrayMemory

template class YSmallBufferArray<YString, 0, false>;
template class YSmallBufferArray<YStringPair, 4, false>;

const YString& YStringArray::Add(const YString& text) {
    return YSmallBufferArray::Add(text);
}

namespace YArrayDetail {
// Whole-text order of the pair keys: accents and ASCII case folded.
int32_t CompareKeys(const YString& a, const YString& b) {
    return a.CompareNoCase(0, b, 0, INT32_MAX);
}
} // namespace YArrayDetail

int32_t YStringPairArray::Add(const YStringPair& pair) {
    EmplaceAt(Count(), GrowthTarget(Count()), pair);
    return Count() - 1;
}

int32_t YStringPairArray::InsertAt(int32_t index, const YStringPair& pair) {
    return YSmallBufferArray::InsertAt(index, pair);
}

int32_t YStringPairArray::AddSorted(const YStringPair& pair) {
    int32_t n = Count();
    if (n > 7) {
        // A key at or above the last one is simply appended, so filling in ascending order needs
        // one comparison per pair.
        if (YArrayDetail::CompareKeys((*this)[n - 1].key, pair.key) > 0)
            return InsertAt(FindInsertPosition(0, n - 1, pair.key, true), pair);
        return Add(pair);
    }
    // The pair may be an element of this array: take it before anything moves.
    YStringPair copy(pair);
    int32_t index = 0;
    while (index < n && YArrayDetail::CompareKeys((*this)[index].key, copy.key) < 0) index++;
    return YSmallBufferArray::InsertAt(index, std::move(copy));
}

int32_t YStringPairArray::FindInsertPosition(int32_t low, int32_t high, const YString& key,
                                             bool upper) const {
    low = std::max(low, int32_t(0));
    high = std::min(high, Count() - 1);
    if (high < low) return -1;
    if (high == low) return low;
    if (YArrayDetail::CompareKeys(key, (*this)[low].key) <= 0) return low;
    // Gives high itself, not the place after it; AddSorted has already appended such keys.
    if (YArrayDetail::CompareKeys(key, (*this)[high].key) >= 0) return high;
    for (;;) {
        // With keys a, c, e, g and the key d, the range 0..3 narrows to 1..3, then 1..2, and upper
        // gives 2, the place before e.
        if (high == low + 1) return upper ? high : low;
        int32_t mid = low + (high - low) / 2;
        int32_t order = YArrayDetail::CompareKeys((*this)[mid].key, key);
        if (order == 0) return mid;
        if (order < 0)
            low = mid;
        else
            high = mid;
    }
}

void YStringPairArray::Clear(bool, bool freeStorage) noexcept {
    RemoveAll();
    if (freeStorage) Free();
}
