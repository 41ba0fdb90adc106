/*
 * Draws a vertical line with fading side lines at one x position of a graph editor. Paint raises
 * BeforePaint ahead of reading the colour, the view and the position, so a handler's changes still
 * count for the same paint.
 */
#include "gui/graph/YMarkerLineGraph.h"

#include <cmath>

#include "graphics/YDrawer.h"
#include "gui/graph/YGraphEditor.h"

void YMarkerLineGraph::Paint(YGraphEditor& editor, YDrawer& drawer) {
    YMarkerLineRecord record{nullptr, this};
    BeforePaint.ExecuteImmediately(record);
    const uint32_t colour = GetColor(editor, drawer);
    const YRect& plot = editor.GetPlotRect();
    const double x0 = editor.ValueX(editor.ViewStartX()), x1 = editor.ValueX(editor.ViewEndX());
    // An empty view range has no place for the line (and would divide by zero).
    if (!(x1 > x0)) return;
    const int32_t width = Thick ? drawer.ScaleX(3) : 1;
    // The fade is a plain division: from an alpha of 128 the first side line gets 64 and the third
    // 32.
    auto faded = [&](int32_t k) { return (colour & 0x00FFFFFFu) | ((colour >> 24) / uint32_t(k + 1)) << 24; };
    for (int32_t line = 0; line < Count; ++line) {
        // Each pass draws at the same place, so a higher Count blends the line over itself and
        // makes it denser.
        const double v = PositionSource ? *PositionSource : Position;
        // The negated test skips a NaN position too.
        if (!(v >= x0 && v <= x1)) continue;
        // With a view of 0..1 and a plot from column 100 to 300, position 0.25 lands on column
        // 150.
        const double px = (v - x0) * (plot.x2 - plot.x1) * (1 / (x1 - x0)) + plot.x1;
        if (SnapToPixels) {
            const int32_t ix = int32_t(std::rint(px));
            drawer.Line(YPoint{ix, plot.y2}, YPoint{ix, plot.y1},
                        YLinePen{colour, width, YMixingMode::AlphaBlend});
            for (int32_t k = 1; k < LeftGlow; ++k) {
                drawer.Line(YPoint{ix - k, plot.y2}, YPoint{ix - k, plot.y1},
                            YLinePen{faded(k), 1, YMixingMode::AlphaBlend});
            }
            for (int32_t k = 1; k < RightGlow; ++k) {
                drawer.Line(YPoint{ix + k, plot.y2}, YPoint{ix + k, plot.y1},
                            YLinePen{faded(k), 1, YMixingMode::AlphaBlend});
            }
        } else {
            // Here the fraction of the column is kept, and the side lines stand whole pixels away
            // from it.
            const double top = plot.y1, bottom = plot.y2;
            drawer.LineF(YPointF{px, bottom}, YPointF{px, top},
                         YLinePen{colour, width, YMixingMode::AlphaBlend});
            for (int32_t k = 1; k < LeftGlow; ++k) {
                drawer.LineF(YPointF{px - k, bottom}, YPointF{px - k, top},
                             YLinePen{faded(k), 1, YMixingMode::AlphaBlend});
            }
            for (int32_t k = 1; k < RightGlow; ++k) {
                drawer.LineF(YPointF{px + k, bottom}, YPointF{px + k, top},
                             YLinePen{faded(k), 1, YMixingMode::AlphaBlend});
            }
        }
    }
}
