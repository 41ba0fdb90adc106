#pragma once
#include <algorithm>
#include <chrono>
#include <cstdint>

// The deadline of a wait in a test, in seconds: a loop that waits for
// something to arrive goes on until it arrives or the time is up, however
// busy the machine and however quickly the waits inside return, instead of
// counting rounds.
// Threads: any; one object per wait.
class YTestDeadline {
public:
    explicit YTestDeadline(double seconds)
        : end(std::chrono::steady_clock::now() +
              std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                  std::chrono::duration<double>(seconds))) {}

    bool Passed() const noexcept { return std::chrono::steady_clock::now() >= end; }
    // The time left in milliseconds, at most cap: the timeout of one wait
    // inside the loop.
    int32_t MillisecondsLeft(int32_t cap) const noexcept {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now())
                .count();
        return int32_t(std::clamp<int64_t>(left, 0, cap));
    }

private:
    std::chrono::steady_clock::time_point end;
};
