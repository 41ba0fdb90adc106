#include "plugin/core/YMeterDisplayHooks.h"

#include <algorithm>

void YMeterDisplayStandIn::Update() {
    if (source) value = source->GetCurrent();
}

void YGraphEditorStandIn::AddGraph(YGraphStandIn* graph, bool) {
    if (graph && std::find(graphs.begin(), graphs.end(), graph) == graphs.end()) graphs.push_back(graph);
}

void YMetersStandIn::AddUnit(YDSPUnit* unit) {
    if (unit) units.emplace_back(unit);
}

void YMetersStandIn::Adopt(std::vector<std::unique_ptr<YMeterDisplayStandIn>>& list,
                           YMeterDisplayStandIn* display) {
    if (!display) return;
    list.emplace_back(display);
    display->meters.store(this, std::memory_order_release);
}

void YMetersStandIn::AddGraph(YMeterDisplayStandIn* display) {
    Adopt(graphs, display);
}

void YMetersStandIn::AddDisplay(YMeterDisplayStandIn* display) {
    Adopt(displays, display);
}

void YMetersStandIn::ReleaseAll() {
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

bool YMetersStandIn::ShouldProcessGraph(const YMeterDisplayStandIn* display) noexcept {
    if (!display) return false;
    const YMetersStandIn* meters = display->GetMeters();
    if (!meters || !meters->active.load(std::memory_order_relaxed) ||
        !meters->enabled.load(std::memory_order_relaxed))
        return false;
    return meters->processHidden.load(std::memory_order_relaxed) ||
           (display->IsShown() && display->IsEnabled());
}

void YMetersStandIn::Tick() {
    for (auto* list : {&graphs, &displays})
        for (auto& display : *list)
            if (display->IsShown()) display->Update();
}
