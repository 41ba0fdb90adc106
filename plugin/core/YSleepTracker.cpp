/*
 * Decides from the count of silent samples when a plug-in may sleep. CountSilence runs in two
 * stages, first the silence set by WakeUp and then the module's own tail, with kTailPhase telling
 * which one sleepCountdown is measuring.
 */
#include "plugin/core/YSleepTracker.h"

#include <cmath>

#include "io/module/YProcessSettings.h"
#include "plugin/core/YBlockRoadHooks.h"

namespace YSleepTrackerDetail {

// The process setting, bound when the library loads, so that the audio
// thread never meets the settings' first use.
std::atomic<bool>& gSleepOnSilence = YProcessSettings::Get().pluginSleepOnSilence;

} // namespace YSleepTrackerDetail

bool YSleepTracker::GlobalSleepOnSilence() noexcept {
    return YSleepTrackerDetail::gSleepOnSilence.load(std::memory_order_relaxed);
}

void YSleepTracker::SetGlobalSleepOnSilence(bool on) noexcept {
    YSleepTrackerDetail::gSleepOnSilence.store(on, std::memory_order_relaxed);
}

void YSleepTracker::Restart() noexcept {
    sleepCountdown = kSleepMark;
    sleepFlags |= SleepFlags::kTailPhase;
    asleep.store(false);
}

bool YSleepTracker::CountSilence(int32_t n, YBlockRoadHooks& module) {
    if (sleepCountdown > 0) sleepCountdown -= n;
    // At 48000 Hz WakeUp asks for 96000 samples; with blocks of 512 the 188th silent one gets here
    // and loads the tail. A tail of 0 lets an idle module sleep in this same call.
    if (!(sleepFlags & SleepFlags::kTailPhase) && sleepCountdown <= 0) {
        sleepFlags |= SleepFlags::kTailPhase;
        sleepCountdown = module.GetSilenceTail();
    }
    const bool sleeps = (sleepFlags & SleepFlags::kTailPhase) && sleepCountdown <= 0 && module.IsIdle();
    if (sleeps) sleepCountdown = kSleepMark;
    asleep.store(sleeps, std::memory_order_relaxed);
    return sleeps;
}

void YSleepTracker::KeepAwake(double sampleRate) noexcept {
    asleep.store(false, std::memory_order_relaxed);
    wakeCountdown = YProcessingConfiguration::ToSampleCount(2 * std::rint(sampleRate));
    sleepFlags &= uint8_t(~SleepFlags::kTailPhase);
}
