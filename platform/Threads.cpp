/*
 * Wraps Linux thread services and a bounded spin wait. SpinWaitWhileEqual runs SpinPhase with
 * growing pauses and can return false with the value unchanged, so the caller decides whether to
 * wait on.
 */
#include "platform/Threads.h"

#include <errno.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

uint64_t CurrentThreadId() noexcept {
    thread_local const uint64_t id = uint64_t(syscall(SYS_gettid));
    return id;
}

void SwitchToThread() noexcept {
    sched_yield();
}

bool SetThreadNiceness(uint64_t threadId, int niceness) noexcept {
    // Linux applies PRIO_PROCESS to a single thread when given its thread id.
    if (setpriority(PRIO_PROCESS, id_t(threadId), niceness) == 0) return true;
    return errno == EACCES || errno == EPERM;
}

int32_t HardwareThreadCount() noexcept {
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? int32_t(count) : 1;
}

namespace {

// Acquire makes what the changing thread wrote before a release store visible here.
bool Changed(const std::atomic<int32_t>& watched, int32_t expected) noexcept {
    return watched.load(std::memory_order_acquire) != expected;
}

bool SpinPhase(const std::atomic<int32_t>& watched, int32_t expected, int probes, int pauses) noexcept {
    for (int i = 0; i < probes; ++i) {
        for (int p = 0; p < pauses; ++p) PauseProcessor();
        if (Changed(watched, expected)) return true;
    }
    return false;
}

} // namespace

bool SpinWaitWhileEqual(const std::atomic<int32_t>& watched, int32_t expected, bool longSpin) noexcept {
    // Up to 576 probes with 1280 pauses; longSpin adds up to 256 probes with 4096 pauses.
    if (SpinPhase(watched, expected, 64, 0) || SpinPhase(watched, expected, 256, 1) ||
        SpinPhase(watched, expected, 256, 4))
        return true;
    if (longSpin) return SpinPhase(watched, expected, 256, 16);
    SwitchToThread();
    return Changed(watched, expected);
}
