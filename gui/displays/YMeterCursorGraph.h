#pragma once
#include <cstdint>

#include "gui/graph/YGraph.h"

// The cursor of a scrolling time graph: a strip five pixels wide that fades
// in from the left up to the cursor column, over the plot's full height.
// The meters own one and set the column.
// Threads: the GUI thread.
class YMeterCursorGraph : public YGraph {
public:
    YMeterCursorGraph();

    void Paint(YGraphEditor& editor, YDrawer& drawer) override;
    // The strip's opaque end: the graph's colour at ((a + 1) 120 / 256) &
    // 0x7F, a being its alpha (at least 1).
    static uint32_t StripColour(uint32_t colour) noexcept;

    // Pixels from the left of the plot.
    int32_t cursorColumn = 0;
};
