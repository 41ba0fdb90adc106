/*
 * Draws up to two curves of past values as lines across the whole plot, from arrays set elsewhere.
 * Refresh only counts and asks the owner to repaint; Paint does the drawing.
 */
#include "gui/displays/YMeterHistoryGraph.h"

#include <algorithm>
#include <cmath>

#include "graphics/YDrawer.h"
#include "gui/graph/YGraphEditor.h"

void YMeterHistoryGraph::Refresh() {
    ++refreshCount;
    if (owner) owner->InvalidateGraph(this);
}

void YMeterHistoryGraph::Paint(YGraphEditor& editor, YDrawer& drawer) {
    const YRect& plot = editor.GetPlotRect();
    // One value makes no line, and the x step below divides by drawCount - 1.
    if (plot.IsEmpty() || drawCount < 2) return;
    const uint32_t colour = GetColor(editor, drawer);
    const double width = plot.x2 - plot.x1, height = plot.y2 - plot.y1;
    // Counts down so that curve 0 is painted last, on top.
    for (int32_t curve = 1; curve >= 0; --curve) {
        const float* data = drawData[curve];
        if (!data) continue;
        points.RemoveAll();
        for (int32_t i = 0; i < drawCount; ++i) {
            double position = ValueToPosition(data[i]);
            // A value the mapping cannot place sits at the bottom.
            position = std::isfinite(position) ? std::clamp(position, 0.0, 1.0) : 0.0;
            // Five values over 400 pixels land at 0, 100, 200, 300 and 400.
            points.Add(YPointF{plot.x1 + width * i / (drawCount - 1), plot.y2 - height * position});
        }
        YLinePen pen;
        // The peak curve lies behind the level at half its strength.
        pen.colour = curve == 0 ? colour : (colour & 0x00FFFFFFu) | ((colour >> 25) << 24);
        drawer.PolyLineF(points, pen, YPoint{});
    }
}
