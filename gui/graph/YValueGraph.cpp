#include "gui/graph/YValueGraph.h"

#include <cmath>

#include "gui/graph/YGraphEditor.h"

namespace {

// A span of nothing (an empty range or a plot of one pixel) maps everything
// onto the origin instead of dividing by zero.
void MapAxis(double low, double high, double start, double end, bool follows, double from, double to,
             double& offset, double& scale, double& inverseScale, double& origin) {
    const double width = high - low;
    const double first = follows ? low + start * width : low;
    const double visible = follows ? (end - start) * width : width;
    offset = -first;
    scale = std::abs(visible) > 1e-300 ? (to - from) / visible : 0;
    inverseScale = std::abs(to - from) > 0 ? visible / (to - from) : 0;
    origin = from;
}

} // namespace

void YValueGraph::Refresh(YGraphEditor& editor) {
    const YRect& plot = editor.GetPlotRect();
    MapAxis(minimumX, maximumX, editor.ViewStartX(), editor.ViewEndX(), flags & kFollowViewX, plot.x1,
            plot.x2, offsetX, scaleX, inverseScaleX, leftPixel);
    MapAxis(minimumY, maximumY, editor.ViewStartY(), editor.ViewEndY(), flags & kFollowViewY, plot.y2,
            plot.y1, offsetY, scaleY, inverseScaleY, bottomPixel);
}
