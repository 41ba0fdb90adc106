#include "modules/dynamics/DynamicsMeterSource.h"

#include <algorithm>

#include "plugin/core/YMeters.h"
#include "plugin/core/YUnitLevelMeter.h"

void DynamicsMeterSource::Register(YMeters& meters, std::unique_ptr<YDSPUnit> newUnit, const YString& name,
                                   bool withSecondGraph) {
    if (GetUnit() || !newUnit) return;
    auto first = std::make_unique<YLevelDisplayStandIn>(name);
    std::unique_ptr<YLevelDisplayStandIn> second;
    if (withSecondGraph) second = std::make_unique<YLevelDisplayStandIn>(name);
    for (YLevelDisplayStandIn* display : {first.get(), second.get()})
        if (display) {
            display->source = newUnit.get();
            display->released.ConnectMethod(this, &DynamicsMeterSource::OnGraphReleased);
        }
    YDSPUnit* made = newUnit.release();
    meters.AddTimeGraph(made);
    // The editor's bars for the unit; they get their panel when it opens.
    auto bars = std::make_unique<YUnitLevelMeter>(name, *made);
    levelMeter.store(bars.get(), std::memory_order_release);
    meters.AddLevelMeter(std::move(bars));
    unit.store(made, std::memory_order_release);
    graph.store(first.get(), std::memory_order_release);
    meters.AddGraph(first.release());
    if (second) {
        secondGraph.store(second.get(), std::memory_order_release);
        meters.AddGraph(second.release());
    }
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
    if (meters.ShouldProcessShownGraph(GetLevelMeter()) || meters.ShouldProcessGraph(GetGraph()))
        Measure(GetUnit(), meters, blocks, n, channels);
}

void DynamicsMeterSource::FeedShown(const YMeters& meters, const float* const* blocks, int32_t n,
                                    int32_t channels) noexcept {
    if (!IsEnabled()) return;
    if (meters.ShouldProcessShownGraph(GetGraph()) || meters.ShouldProcessGraph(GetSecondGraph()) ||
        meters.ShouldProcessShownGraph(GetLevelMeter()))
        Measure(GetUnit(), meters, blocks, n, channels);
}

void DynamicsMeterSource::OnGraphReleased(YMeterDisplayEventRecord* record) {
    if (!record || (record->display != GetGraph() && record->display != GetSecondGraph())) return;
    // The meters delete the unit with its graphs.
    graph.store(nullptr, std::memory_order_release);
    secondGraph.store(nullptr, std::memory_order_release);
    levelMeter.store(nullptr, std::memory_order_release);
    unit.store(nullptr, std::memory_order_release);
}
