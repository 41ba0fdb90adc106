#include "modules/dynamics/DynamicsMeterSource.h"

#include <algorithm>

#include "plugin/core/YMeters.h"
#include "plugin/core/YUnitLevelMeter.h"

void DynamicsMeterSource::Register(YMeters& meters, std::unique_ptr<YDSPUnit> newUnit, const YString& name) {
    if (GetUnit() || !newUnit) return;
    YDSPUnit* made = newUnit.release();
    // Measure hands it whole blocks: no per-channel copies for FeedChannel.
    made->SetMaximumBlock(0);
    meters.AddTimeGraph(made);
    // The editor's bars for the unit; they get their panel when it opens.
    auto bars = std::make_unique<YUnitLevelMeter>(name, *made);
    bars->released.ConnectMethod(this, &DynamicsMeterSource::OnLevelMeterReleased);
    levelMeter.store(bars.get(), std::memory_order_release);
    meters.AddLevelMeter(std::move(bars));
    unit.store(made, std::memory_order_release);
}

void DynamicsMeterSource::Setup(int32_t channelCount, double time) {
    if (YDSPUnit* target = GetUnit()) target->Setup(channelCount, time);
}

void DynamicsMeterSource::Measure(YDSPUnit* target, const YMeters& meters, const float* const* blocks,
                                  int32_t n, int32_t channels) noexcept {
    // The meters show no more channels than they were set up for.
    channels = std::min(channels, meters.GetChannelCount());
    if (target && n > 0 && channels > 0) target->Process(blocks, n, channels);
}

void DynamicsMeterSource::Feed(const YMeters& meters, const float* const* blocks, int32_t n,
                               int32_t channels) noexcept {
    if (!IsEnabled()) return;
    const YMeterFeedTarget* bars = GetLevelMeter();
    if (meters.ShouldProcessShownGraph(bars) || meters.ShouldProcessGraph(bars))
        Measure(GetUnit(), meters, blocks, n, channels);
}

void DynamicsMeterSource::OnLevelMeterReleased(YMeterGraphEventRecord* record) {
    if (!record || record->graph != GetLevelMeter()) return;
    // The meters delete the unit with its level meter.
    levelMeter.store(nullptr, std::memory_order_release);
    unit.store(nullptr, std::memory_order_release);
}
