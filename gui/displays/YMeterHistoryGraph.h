#pragma once
#include <cstdint>

#include "core/YArray.h"
#include "core/YString.h"
#include "graphics/YGeometry.h"
#include "gui/graph/YGraph.h"

// A meter's history in a graph editor: two curves (level, then peak) over
// the plot's width, one point per entry of the draw data, the oldest at the
// left. Values reach the plot through ValueToPosition (0 at the bottom, 1 at
// the top), which derived graphs replace along with its inverse and the
// value text. The draw data belong to the display that fills them.
// Threads: the GUI thread.
class YMeterHistoryGraph : public YGraph {
public:
    virtual double ValueToPosition(double value) const { return value; }
    virtual double PositionToValue(double position) const { return position; }
    // The shared value text of graphs: the value with one decimal.
    virtual YString ValueText(double value) const { return YString::FromReal(value, 1); }

    void Paint(YGraphEditor& editor, YDrawer& drawer) override;
    // New draw data: the editor repaints the graph.
    void Refresh();

    const float* drawData[2] = {nullptr, nullptr};
    int32_t drawCount = 0;
    int32_t refreshCount = 0;

private:
    YAlignedArray<YPointF, 32> points;
};
