#pragma once
#include <atomic>
#include <cstdint>

// Thread services the framework needs from the operating system.

// A process-unique, never-zero id of the calling thread (the kernel's thread id).
uint64_t CurrentThreadId() noexcept;

// Sets the scheduling niceness (-20 highest to 19 lowest) of a thread given
// by its CurrentThreadId. A raise the system refuses (no privilege) is not an
// error: the thread keeps its niceness and the call returns true; false only
// when the thread does not exist.
bool SetThreadNiceness(uint64_t threadId, int niceness) noexcept;

// Number of processors online.
int32_t HardwareThreadCount() noexcept;

// One processor pause instruction, for spin loops.
inline void PauseProcessor() noexcept {
    __builtin_ia32_pause();
}

// Gives the rest of the time slice to another ready thread.
void SwitchToThread() noexcept;

// Waits until watched differs from expected, spinning with growing pauses and
// then yielding once; with longSpin a phase of longer pauses takes the place
// of the yield. Returns true when a change was seen; callers check
// the value again after every return.
bool SpinWaitWhileEqual(const std::atomic<int32_t>& watched, int32_t expected, bool longSpin) noexcept;
