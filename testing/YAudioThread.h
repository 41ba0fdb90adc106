#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <thread>

// A test's audio thread: from construction it calls block with the running
// block number (0, 1, ...) until Stop, at least minimumBlocks and at most
// maximumBlocks times, so that the test's own thread can edit, save and load
// while blocks run: until it is done with its edits (then Stop), or for as
// long as a fixed number of blocks takes (IsDone).
// Threads: made, waited on and stopped on the test's own thread; block runs
// on the audio thread.
class YAudioThread {
public:
    explicit YAudioThread(std::function<void(int32_t block)> block, int32_t minimumBlocks = 0,
                          int32_t maximumBlocks = std::numeric_limits<int32_t>::max());
    // Stops the loop as Stop does.
    ~YAudioThread();
    YAudioThread(const YAudioThread&) = delete;
    YAudioThread& operator=(const YAudioThread&) = delete;

    // The blocks that have run so far.
    int32_t GetBlockCount() const noexcept { return blocks.load(); }
    // Whether the loop ended (maximumBlocks ran, or Stop).
    bool IsDone() const noexcept { return done.load(); }
    // Returns once count more blocks ran than had when it was called; only
    // while the loop runs.
    void WaitForBlocks(int32_t count) const;
    // Ends the loop once minimumBlocks ran and joins the thread; returns the
    // number of blocks that ran.
    int32_t Stop();

private:
    std::atomic<bool> stopping{false};
    std::atomic<int32_t> blocks{0};
    std::atomic<bool> done{false};
    std::thread thread;
};
