#pragma once
#include "runtime/YEvent.h"
#include "runtime/YLock.h"

// Holds a reader/writer lock exclusively for a scope: the UI thread waits
// for it, the audio thread only tries it and goes on without it when busy.
class YExclusiveHold {
public:
    explicit YExclusiveHold(YSRWLock& lock) noexcept : lock(lock) {
        if (YIsRealtimeEventThread()) {
            held = lock.TryAcquireExclusive();
        } else {
            lock.AcquireExclusive();
            held = true;
        }
    }
    YExclusiveHold(const YExclusiveHold&) = delete;
    YExclusiveHold& operator=(const YExclusiveHold&) = delete;
    ~YExclusiveHold() {
        if (held) lock.ReleaseExclusive();
    }
    bool Holds() const noexcept { return held; }

private:
    YSRWLock& lock;
    bool held = false;
};
