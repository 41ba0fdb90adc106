#include "gui/graph/YGraph.h"

#include <algorithm>
#include <cmath>

#include "graphics/YDrawer.h"

YGraph::~YGraph() {
    if (editor) editor->RemoveGraph(*this);
}

uint32_t YGraph::GetColor(YDrawer& drawer) const {
    const uint32_t style = drawer.GetColor(colorNumber);
    uint32_t alpha = 0;
    uint32_t rgb = style & 0x00FFFFFFu;
    if (ownColor >> 24) {
        rgb = ownColor & 0x00FFFFFFu;
        const uint32_t own = uint32_t(std::min(double(ownColor >> 24) * alphaFactor, 255.0));
        alpha = (own + 1) * (style >> 24) / 256;
    } else {
        alpha = uint32_t(std::min(double(style >> 24) * alphaFactor, 255.0));
    }
    return rgb | std::max(alpha, 1u) << 24;
}

void YGraph::GetRange(double& minX, double& maxX, double& minY, double& maxY) const {
    minX = minY = 0;
    maxX = maxY = 1;
}

void YGraph::UpdateTransform(const YRect& view, double startX, double endX, double startY, double endY) {
    double minX, maxX, minY, maxY;
    GetRange(minX, maxX, minY, maxY);
    const auto map = [](YGraphAxis& axis, double low, double high, double start, double end, bool follows,
                        double from, double to) {
        const double span = high - low;
        const double visibleStart = follows ? low + start * span : low;
        double visibleSpan = follows ? (end - start) * span : span;
        // An empty range maps onto one pixel line, never through a division by zero.
        if (!(std::abs(visibleSpan) > 1e-300)) visibleSpan = 1;
        axis.scale = (to - from) / visibleSpan;
        axis.inverseScale = std::abs(axis.scale) > 1e-300 ? 1 / axis.scale : 0;
        axis.offset = -visibleStart;
        axis.origin = from;
        axis.minimum = low;
        axis.maximum = high;
    };
    map(x, minX, maxX, startX, endX, graphFlags & kFollowsViewX, view.x1, view.x2);
    map(y, minY, maxY, startY, endY, graphFlags & kFollowsViewY, view.y2, view.y1);
}

YGraphEditor::YGraphEditor(YControl* parent, const YString& controlId) : YControl(parent, controlId) {
    controlType = 6;
}

YGraphEditor::~YGraphEditor() {
    for (YGraph* graph : graphs) graph->editor = nullptr;
}

void YGraphEditor::AddGraph(YGraph& graph) {
    if (graph.editor == this) return;
    if (graph.editor) graph.editor->RemoveGraph(graph);
    graphs.push_back(&graph);
    graph.editor = this;
    InvalidateControl();
}

void YGraphEditor::RemoveGraph(YGraph& graph) noexcept {
    std::erase(graphs, &graph);
    if (graph.editor == this) graph.editor = nullptr;
}

void YGraphEditor::Paint(YDrawer& drawer) {
    for (YGraph* graph : graphs) graph->Paint(*this, drawer);
}

int32_t YGraphEditor::OnEvent(YInputEvent& event) {
    // The graph painted last lies on top and sees the input first.
    for (auto it = graphs.rbegin(); it != graphs.rend(); ++it)
        if ((*it)->OnEvent(*this, event)) return 1;
    return YControl::OnEvent(event);
}

int32_t YGraphEditor::GetMouseCursor(YPoint at, const YBitmap*& custom) {
    for (auto it = graphs.rbegin(); it != graphs.rend(); ++it)
        if (const int32_t kind = (*it)->GetMouseCursor(*this, at); kind >= 0) return kind;
    return YControl::GetMouseCursor(at, custom);
}
