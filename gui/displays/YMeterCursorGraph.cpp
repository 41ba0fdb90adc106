/*
 * Paints a scrolling graph's cursor as a narrow gradient strip whose right edge lies on the cursor
 * column; an empty plot paints nothing.
 */
#include "gui/displays/YMeterCursorGraph.h"

#include <algorithm>

#include "graphics/YDrawer.h"
#include "gui/graph/YGraphEditor.h"

YMeterCursorGraph::YMeterCursorGraph() {
    colourIndex = 1;
    ownColour = 0x00FFFFFFu;
    alphaFactor = 1.0f;
    flags = kDefaultFlags;
}

uint32_t YMeterCursorGraph::StripColour(uint32_t colour) noexcept {
    const uint32_t a = std::max<uint32_t>(colour >> 24, 1);
    // Alpha 255 gives 120 and 128 gives 60, so even an opaque colour stays translucent.
    return (colour & 0x00FFFFFFu) | ((((a + 1) * 120 / 256) & 0x7F) << 24);
}

void YMeterCursorGraph::Paint(YGraphEditor& editor, YDrawer& drawer) {
    const YRect& plot = editor.GetPlotRect();
    if (plot.IsEmpty()) return;
    const uint32_t colour = GetColor(editor, drawer);
    const int32_t right = plot.x1 + cursorColumn;
    const YRect strip{right - drawer.ScaleX(5), plot.y1, right, plot.y2};
    // Both ends share one RGB value and the left has alpha 0, so only the opacity changes.
    drawer.FillRectangleGradient(strip, colour & 0x00FFFFFFu, StripColour(colour), 1,
                                 YMixingMode::AlphaBlend);
}
