#include "plugin/core/YMeterDisplayHooks.h"

#include <algorithm>

void YDSPUnit::Setup(int32_t newChannelCount, double newTimeConstant) {
    channelCount = std::max(newChannelCount, int32_t(0));
    timeConstant = newTimeConstant;
}

void YMeterDisplay::Update() {
    if (source) value = source->GetCurrentValue();
}

void YGraphEditor::AddGraph(YGraph* graph, bool) {
    if (graph && std::find(graphs.begin(), graphs.end(), graph) == graphs.end()) graphs.push_back(graph);
}

void YMeters::AddUnit(YDSPUnit* unit) {
    if (unit) units.emplace_back(unit);
}

void YMeters::Adopt(std::vector<std::unique_ptr<YMeterDisplay>>& list, YMeterDisplay* display) {
    if (!display) return;
    list.emplace_back(display);
    display->meters.store(this, std::memory_order_release);
}

void YMeters::AddGraph(YMeterDisplay* display) {
    Adopt(graphs, display);
}

void YMeters::AddDisplay(YMeterDisplay* display) {
    Adopt(displays, display);
}

void YMeters::ReleaseAll() {
    for (auto* list : {&graphs, &displays})
        for (auto& display : *list) {
            YMeterDisplayEventRecord record{nullptr, display.get()};
            display->released.ExecuteImmediately(record);
        }
    // Displays refer to the units, so they go first.
    graphs.clear();
    displays.clear();
    units.clear();
}

bool YMeters::ShouldProcessGraph(const YMeterDisplay* display) noexcept {
    if (!display) return false;
    const YMeters* meters = display->GetMeters();
    if (!meters || !meters->active.load(std::memory_order_relaxed) ||
        !meters->enabled.load(std::memory_order_relaxed))
        return false;
    return meters->processHidden.load(std::memory_order_relaxed) ||
           (display->IsShown() && display->IsEnabled());
}

void YMeters::Tick() {
    for (auto* list : {&graphs, &displays})
        for (auto& display : *list)
            if (display->IsShown()) display->Update();
}
