/*
 * Keeps a list of distinct indexes behind an exclusive lock and mirrors its size in an atomic
 * count, updated before the lock is released, so that emptiness can be tested without locking.
 */
#include "plugin/midi/YMultiParameterDependents.h"

#include <algorithm>

bool YMultiParameterDependents::Add(int32_t index) {
    YSRWLockExclusiveGuard hold(lock);
    if (std::find(indexes.begin(), indexes.end(), index) != indexes.end()) return false;
    indexes.push_back(index);
    count.store(int32_t(indexes.size()), std::memory_order_relaxed);
    return true;
}

void YMultiParameterDependents::Clear() {
    YSRWLockExclusiveGuard hold(lock);
    indexes.clear();
    count.store(0, std::memory_order_relaxed);
}

std::vector<int32_t> YMultiParameterDependents::Get() {
    YSRWLockExclusiveGuard hold(lock);
    return indexes;
}
