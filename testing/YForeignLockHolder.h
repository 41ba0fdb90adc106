#pragma once
#include <atomic>
#include <thread>

#include "runtime/YLock.h"

// Holds a lock exclusively on a thread of its own from construction (which
// returns once the lock is held) until destruction, so a test can show what
// the code under test does while another thread owns the lock.
// Threads: made and destroyed on the test's own thread.
class YForeignLockHolder {
public:
    explicit YForeignLockHolder(YLock& lock);
    ~YForeignLockHolder();
    YForeignLockHolder(const YForeignLockHolder&) = delete;
    YForeignLockHolder& operator=(const YForeignLockHolder&) = delete;

private:
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::thread thread;
};
