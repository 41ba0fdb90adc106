#include "plugin/core/YMeterDisplayHooks.h"

#include <algorithm>

void YMeterDisplayStandIn::Update() {
    if (source) value = source->GetCurrent();
}

void YGraphEditorStandIn::AddGraph(YGraphStandIn* graph, bool) {
    if (graph && std::find(graphs.begin(), graphs.end(), graph) == graphs.end()) graphs.push_back(graph);
}
