#pragma once
#include <atomic>
#include <cstdint>

class YAudioPlugin;

// The latency that the plug-in last computed and reported, and the delayed
// re-check after a change: the latency-changed event arms a countdown, the
// block entry counts it down and raises a request when it runs out, and the
// host interface's timer carries the request out on the UI thread.
// Threads: the countdown and the request on any thread (the audio thread
// counts down); the value on the UI thread.
class YLatencyTracker {
public:
    // Host samples.
    int32_t GetValue() const noexcept { return latency; }
    void SetValue(int32_t samples) noexcept { latency = samples; }

    // The plug-in's set-up again after an oversampling change, then a latency
    // report, a request for the re-check and, in a child, the latency-changed
    // event. UI thread.
    void UpdateLatency(YAudioPlugin& plugin);
    // Computes the plug-in's latency and reports a change to the host; with
    // check the latency compensation is rebuilt under both locks taken
    // exclusively. UI thread (the host interface's timer carries out the
    // block entry's latency requests).
    bool RecomputeLatency(YAudioPlugin& plugin, bool check, bool force);

    // Samples until the re-check; below 0 idle.
    int32_t GetCountdown() const noexcept { return countdown.load(); }
    void SetCountdown(int32_t samples) noexcept { countdown.store(samples); }
    void Stop() noexcept { countdown.store(-1, std::memory_order_relaxed); }
    // After a block of n samples; raises the request when the countdown runs
    // out. Audio thread; never waits.
    void CountDown(int32_t n) noexcept {
        const int32_t samples = countdown.load(std::memory_order_relaxed);
        if (samples >= 0) CountDownArmed(samples, n);
    }

    bool HasRequest() const noexcept { return request.load(); }
    // True once per raised request.
    bool TakeRequest() noexcept { return request.exchange(false); }
    void Request() noexcept { request.store(true); }

private:
    // The countdown stood at samples (0 or more) before the block.
    void CountDownArmed(int32_t samples, int32_t n) noexcept;

    int32_t latency = 0;
    std::atomic<int32_t> countdown{-1};
    std::atomic<bool> request{false};
};
