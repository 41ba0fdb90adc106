#include "modules/dynamics/DynamicsMeterFeed.h"

#include <algorithm>

#include "plugin/core/YMeters.h"

void DynamicsMeterFeed::Register(YMeters& meters, std::unique_ptr<YDSPUnit> newUnit, const YString& name) {
    if (GetUnit() || !newUnit) return;
    YDSPUnit* made = newUnit.release();
    // Measure hands it whole blocks: no per-channel copies for FeedChannel.
    made->SetMaximumBlock(0);
    meters.AddTimeGraph(made);
    unit.store(made, std::memory_order_release);
    // The editor's bars for the unit; they get their panel when it opens.
    meters.RequestLevelMeter(name, *made, *this);
}

void DynamicsMeterFeed::OnLevelMeterMade(YMeterGraphBase& meter) {
    meter.released.ConnectMethod(this, &DynamicsMeterFeed::OnLevelMeterReleased);
    levelMeter.store(&meter, std::memory_order_release);
}

void DynamicsMeterFeed::Setup(int32_t channelCount, double time) {
    if (YDSPUnit* target = GetUnit()) target->Setup(channelCount, time);
}

void DynamicsMeterFeed::Measure(YDSPUnit* target, const YMeters& meters, const float* const* blocks,
                                int32_t n, int32_t channels) noexcept {
    // The meters show no more channels than they were set up for.
    channels = std::min(channels, meters.GetChannelCount());
    if (target && n > 0 && channels > 0) target->Process(blocks, n, channels);
}

void DynamicsMeterFeed::Feed(const YMeters& meters, const float* const* blocks, int32_t n,
                             int32_t channels) noexcept {
    if (!IsEnabled()) return;
    const YMeterFeedTarget* bars = GetLevelMeter();
    if (meters.ShouldProcessShownGraph(bars) || meters.ShouldProcessGraph(bars))
        Measure(GetUnit(), meters, blocks, n, channels);
}

void DynamicsMeterFeed::OnLevelMeterReleased(YMeterGraphEventRecord* record) {
    if (!record || record->graph != GetLevelMeter()) return;
    // The meters delete the unit with its level meter.
    levelMeter.store(nullptr, std::memory_order_release);
    unit.store(nullptr, std::memory_order_release);
}
