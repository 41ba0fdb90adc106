/*
 * Sizes and clears the filter memories of the analog crossover, which stay in the built-in array
 * until a layout outgrows it and then live on the heap until Reset.
 */
#include "plugin/multiband/YCrossoverState.h"

#include <algorithm>
#include <cstring>

void YCrossoverState::SetBandCount(int32_t n) {
    n = std::max(n, int32_t(0));
    if (n == bandCount && recordCount == 4 * n * n) return;
    // Six bands need 4 * 36 = 144 records and still fit the built-in array; seven need 196 and
    // allocate.
    const int32_t needed = 4 * n * n;
    if (needed > recordCapacity) {
        heap = std::make_unique<YCrossoverSectionStates[]>(std::size_t(needed));
        records = heap.get();
        recordCapacity = needed;
    }
    recordCount = needed;
    bandCount = n;
    Silence();
}

void YCrossoverState::Silence() noexcept {
    for (int32_t i = 0; i < recordCount; ++i) records[i] = YCrossoverSectionStates{};
    scratch.Zero();
}

void YCrossoverState::Reset() noexcept {
    heap.reset();
    records = inside;
    recordCapacity = kInsideRecords;
    recordCount = kInsideRecords;
    // Runs while the count still covers the whole built-in array; after the count drops to 0 it
    // would clear nothing.
    Silence();
    recordCount = 0;
    bandCount = 0;
    scratch.Free();
}

void YCrossoverState::ReserveScratch(int32_t count) {
    if (count > scratch.Count()) scratch.SetCountZeroed(count);
}

void YCrossoverStateList::SetCount(int32_t count, bool truncate) {
    count = std::max(count, int32_t(0));
    if (truncate && Count() > count) states.resize(std::size_t(count));
    while (Count() < count) states.push_back(std::make_unique<YCrossoverState>());
}

void YCrossoverStateList::Clear(bool freeStorage) {
    states.clear();
    if (freeStorage) states.shrink_to_fit();
}
