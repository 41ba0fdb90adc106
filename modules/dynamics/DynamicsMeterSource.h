#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "core/YString.h"
#include "dsp/YDSPUnit.h"
#include "dsp/YMeterFeedTarget.h"
#include "gui/displays/YLevelMeter.h"
#include "runtime/YEvent.h"

class YMeters;

// One meter of the dynamics engine (input, side-chain, output or gain
// reduction): the time-graph unit it feeds and the level meter that shows
// it, both owned by the engine's meters once registered. Feeding asks the
// meters whether the level meter is to be processed now, so nothing is
// measured while no display shows it.
// Threads: Register and Setup on the UI thread while no block runs; Feed on
// the audio thread with the plug-in's editor lock held (tried), where it never
// allocates, waits or throws. The meters' release of the level meter (the
// editor lock held exclusively) clears the pointers, so a later block feeds
// nothing.
// The editor reads the unit's values holding the editor lock.
class DynamicsMeterSource : public YEventReceiver {
public:
    DynamicsMeterSource() = default;
    DynamicsMeterSource(const DynamicsMeterSource&) = delete;
    DynamicsMeterSource& operator=(const DynamicsMeterSource&) = delete;

    // Hands the unit and a level meter named name to the meters. Once only;
    // a second call changes nothing.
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

private:
    void Measure(YDSPUnit* target, const YMeters& meters, const float* const* blocks, int32_t n,
                 int32_t channels) noexcept;
    void OnLevelMeterReleased(YMeterGraphEventRecord* record);

    std::atomic<bool> enabled{true};
    std::atomic<YDSPUnit*> unit{nullptr};
    std::atomic<YMeterFeedTarget*> levelMeter{nullptr};
};
