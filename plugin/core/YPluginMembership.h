#pragma once
#include <atomic>
#include <cstdint>

#include "plugin/core/YPluginEvents.h"

class YAudioPluginBase;
class YProcessorTriggers;

// What a plug-in keeps for an owner that holds it as a member of an FX chain
// or a modular grid: its position in the owner's list, the member option
// byte (embedded, and which meters the module reports), the busy counter of
// structural changes with the events around them, the name-change
// notification, the triggers of the processor that owns the module, and the
// try-lock behind which the detector meter is handed to the owner.
// Threads: the index and the option byte are written at set-up and
// attachment on the UI thread (the owner's processing lock held) and read on
// the audio thread; the busy counter and the notification on any thread.
class YPluginMembership {
public:
    // The bits of the member option byte.
    struct Options {
        // The module calls PublishGainReduction after each block.
        static constexpr uint8_t kGainReductionOutput = 0x20;
        // The module calls PublishLevelDetector after each block.
        static constexpr uint8_t kLevelDetectorOutput = 0x40;
        // Inside a plug-in that is itself embedded in another; a child
        // attached to a plug-in with it gets it too.
        static constexpr uint8_t kEmbedded = 0x80;
    };

    // Position in the owner's list, -1 until the owner's first set-up.
    int32_t GetFxIndex() const noexcept { return fxIndex.load(std::memory_order_relaxed); }
    void SetFxIndex(int32_t index) noexcept { fxIndex.store(index, std::memory_order_relaxed); }

    uint8_t GetOptions() const noexcept { return options.load(std::memory_order_relaxed); }
    bool HasOption(uint8_t mask) const noexcept { return (GetOptions() & mask) != 0; }
    void SetOption(uint8_t mask, bool on) noexcept {
        if (on)
            options.fetch_or(mask, std::memory_order_relaxed);
        else
            options.fetch_and(uint8_t(~mask), std::memory_order_relaxed);
    }
    bool IsEmbedded() const noexcept { return HasOption(Options::kEmbedded); }

    // Raised while a structural change of the plug-in runs; lowering never
    // takes it below 0.
    void RaiseBusy() noexcept { busy.fetch_add(1); }
    void LowerBusy() noexcept;
    int32_t GetBusy() const noexcept { return busy.load(); }
    // Fired on the top-level plug-in around a structural change (a processor
    // created or replaced), with its locks held. UI thread.
    YEvent<YPluginEventRecord> beforeChange;
    YEvent<YPluginEventRecord> afterChange;

    // The triggers of the processor that owns this module; null when none.
    // Set on the UI thread before blocks run; read on the audio thread.
    YProcessorTriggers* GetTriggers() const noexcept { return triggers.load(std::memory_order_acquire); }
    void SetTriggers(YProcessorTriggers* owner) noexcept { triggers.store(owner, std::memory_order_release); }

    // The plug-in's name changed: runs the handlers at once (the FX entry
    // that owns the plug-in marks itself renamed). UI thread.
    void ReportNameChanged(YAudioPluginBase& plugin);
    YEvent<YPluginEventRecord> nameChanged;

    // The lock a module holds while it hands its detector levels to its
    // owner; only ever tried. Audio thread.
    bool TryLockPublishing() noexcept { return !publishing.test_and_set(std::memory_order_acquire); }
    void UnlockPublishing() noexcept { publishing.clear(std::memory_order_release); }

    // The phase-synchronisation index that a modular engine stores for this
    // plug-in as one of its modules ("SynchronizePhaseIndex"); -1 for none.
    // UI thread.
    int32_t GetSynchronizePhaseIndex() const noexcept { return synchronizePhaseIndex; }
    void SetSynchronizePhaseIndex(int32_t index) noexcept { synchronizePhaseIndex = index; }

private:
    std::atomic<int32_t> fxIndex{-1};
    std::atomic<uint8_t> options{0};
    std::atomic<int32_t> busy{0};
    std::atomic<YProcessorTriggers*> triggers{nullptr};
    std::atomic_flag publishing = ATOMIC_FLAG_INIT;
    int32_t synchronizePhaseIndex = -1;
};
