#pragma once
#include <atomic>
#include <cmath>
#include <cstdint>

#include "plugin/core/YProcessingConfiguration.h"

class YBlockRoadHooks;

// Sleep on silence: whether the plug-in sleeps (the block entry then skips
// silent blocks), the countdown of silent samples before it may, the tail
// phase, and the countdown after a refused permission.
// Threads: the block entry on the audio thread; set-up and the sleep
// permission on the UI thread with the processing lock held exclusively.
// IsAsleep on any thread.
class YSleepTracker {
public:
    // The countdown's mark: the plug-in may sleep now.
    static constexpr int32_t kSleepMark = -100000000;
    // The bits of sleepFlags.
    struct SleepFlags {
        // Set once the silence countdown ran out and the silence tail was
        // fetched; cleared at wake-up.
        static constexpr uint8_t kTailPhase = 0x01;
    };

    bool IsAsleep() const noexcept { return asleep.load(std::memory_order_relaxed); }
    // A new plug-in object sleeps until its first set-up.
    void FallAsleep() noexcept { asleep.store(true); }
    int32_t GetSleepCountdown() const noexcept { return sleepCountdown; }
    bool InTailPhase() const noexcept { return (sleepFlags & SleepFlags::kTailPhase) != 0; }
    int32_t GetWakeCountdown() const noexcept { return wakeCountdown; }

    // Set-up: awake, and free to sleep at the first silent block.
    void Restart() noexcept;
    // Sound, or a block that is not a sleeping one: awake, with two seconds
    // of silence to count before the tail.
    void WakeUp(double sampleRate) noexcept {
        asleep.store(false, std::memory_order_relaxed);
        sleepCountdown = YProcessingConfiguration::ToSampleCount(2 * std::rint(sampleRate));
        sleepFlags &= uint8_t(~SleepFlags::kTailPhase);
    }
    // A silent block of n samples: when the countdown runs out the tail
    // phase starts with the module's silence tail; when that runs out too
    // and the module is idle, the plug-in sleeps (its control-rate work goes
    // on through the sleep). True when it sleeps now; false leaves it awake.
    bool CountSilence(int32_t n, YBlockRoadHooks& module);
    // The silence tracker after a processed block of n samples, told whether
    // the block's inputs or outputs held sound: sound wakes the plug-in,
    // silence counts down. True when the plug-in is asleep after the call.
    bool UpdateSleepState(bool sound, double sampleRate, int32_t n, YBlockRoadHooks& module) {
        if (!sound) return CountSilence(n, module);
        WakeUp(sampleRate);
        return false;
    }
    // Sleep is no longer allowed: awake, and kept awake for two seconds.
    void KeepAwake(double sampleRate) noexcept;

    // A change that only a processed block carries out (a crossover switch
    // left for the block) asks the sleeping plug-in for one block; the block
    // entry takes the request. Any thread; never allocates or waits.
    void RequestBlock() noexcept { blockRequested.store(true, std::memory_order_release); }
    bool TakeBlockRequest() noexcept {
        return blockRequested.load(std::memory_order_relaxed) &&
               blockRequested.exchange(false, std::memory_order_acquire);
    }

    // The window system's "PluginSleepOnSilence" (default on).
    static bool GlobalSleepOnSilence() noexcept;
    static void SetGlobalSleepOnSilence(bool on) noexcept;

private:
    std::atomic<bool> asleep{false};
    std::atomic<bool> blockRequested{false};
    int32_t sleepCountdown = 0;
    uint8_t sleepFlags = 0;
    int32_t wakeCountdown = 0;
};
