/*
 * Two atomic flags pair the test's thread with a second one, so Acquire and Release run on the
 * same thread and each side yields until the other's flag is set.
 */
#include "testing/YForeignLockHolder.h"

YForeignLockHolder::YForeignLockHolder(YLock& lock)
    : thread([this, &lock] {
          lock.Acquire(true, 1, false);
          held.store(true);
          while (!release.load()) std::this_thread::yield();
          lock.Release(1);
      }) {
    while (!held.load()) std::this_thread::yield();
}

YForeignLockHolder::~YForeignLockHolder() {
    release.store(true);
    thread.join();
}
