#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "plugin/midi/YExclusiveHold.h"
#include "runtime/YLock.h"

// The multiparameters (by index) that are applied again after one is:
// those whose link expressions read it or whose links target its row.
// Threads: built on the UI thread after a load; read on any thread, where
// the audio thread only tries the lock.
class YMultiParameterDependents {
public:
    YMultiParameterDependents() { indexes.reserve(16); }

    // Adds index unless present; true when it was added.
    bool Add(int32_t index);
    void Clear();
    // A copy of the indexes, in the order they were added.
    std::vector<int32_t> Get();
    bool IsEmpty() const noexcept { return count.load(std::memory_order_relaxed) == 0; }
    // Calls visit(index) for each one; nothing when there are none or the
    // lock is busy. Any thread.
    template <typename Visit> void TryForEach(Visit&& visit) {
        if (IsEmpty()) return;
        YExclusiveHold hold(lock);
        if (!hold.Holds()) return;
        for (int32_t index : indexes) visit(index);
    }

private:
    std::vector<int32_t> indexes;
    // indexes.size(), readable without the lock: most multiparameters have
    // none and skip the lock on the audio thread.
    std::atomic<int32_t> count{0};
    YSRWLock lock;
};
