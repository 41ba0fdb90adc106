#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "core/YString.h"
#include "dsp/YDSPUnit.h"
#include "dsp/YMeterGraphBase.h"
#include "plugin/core/YMeters.h"
#include "runtime/YEvent.h"

// The feed of one meter of the dynamics engine (input, side-chain, output or
// gain reduction): the time-graph unit it feeds and the level meter the
// editor makes to show it, both owned by the engine's meters once made.
// Feeding asks the meters whether the level meter is to be processed now, so
// nothing is measured while no display shows it, nor before the editor made
// the level meter.
// Threads: Register and Setup on the UI thread while no block runs; the
// level meter is made on the UI thread (it is published atomically); Feed on
// the audio thread with the plug-in's editor lock held (tried), where it never
// allocates, waits or throws. The meters' release of the level meter (the
// editor lock held exclusively) clears the pointers, so a later block feeds
// nothing.
// The editor reads the unit's values holding the editor lock.
class DynamicsMeterFeed : public YEventReceiver, public YLevelMeterClient {
public:
    DynamicsMeterFeed() = default;
    DynamicsMeterFeed(const DynamicsMeterFeed&) = delete;
    DynamicsMeterFeed& operator=(const DynamicsMeterFeed&) = delete;

    // Hands the unit to the meters and asks them for a level meter named
    // name. Once only; a second call changes nothing.
    void Register(YMeters& meters, std::unique_ptr<YDSPUnit> newUnit, const YString& name);
    // Sizes the unit for the channels; time in samples (YDSPUnit).
    void Setup(int32_t channelCount, double time);

    // Audio thread: the unit measures the blocks when the source is enabled
    // and its level meter shows (ShouldProcessShownGraph) or is to be
    // processed however shown (ShouldProcessGraph).
    void Feed(const YMeters& meters, const float* const* blocks, int32_t n, int32_t channels) noexcept;

    void SetEnabled(bool on) noexcept { enabled.store(on, std::memory_order_relaxed); }
    bool IsEnabled() const noexcept { return enabled.load(std::memory_order_relaxed); }
    YDSPUnit* GetUnit() const noexcept { return unit.load(std::memory_order_acquire); }
    // The editor's bars of the unit, owned by the meters.
    YMeterFeedTarget* GetLevelMeter() const noexcept { return levelMeter.load(std::memory_order_acquire); }

    void OnLevelMeterMade(YMeterGraphBase& meter) override;

private:
    void Measure(YDSPUnit* target, const YMeters& meters, const float* const* blocks, int32_t n,
                 int32_t channels) noexcept;
    void OnLevelMeterReleased(YMeterGraphEventRecord* record);

    std::atomic<bool> enabled{true};
    std::atomic<YDSPUnit*> unit{nullptr};
    std::atomic<YMeterFeedTarget*> levelMeter{nullptr};
};
