#pragma once
#include <cstdint>

#include "gui/graph/YGraph.h"
#include "runtime/YEvent.h"

class YMarkerLineGraph;

struct YMarkerLineRecord {
    YPendingEventQueue* postedTo = nullptr;
    YMarkerLineGraph* graph = nullptr;
};

// A passive vertical line across a graph editor at a position of the
// horizontal axis (in the editor's x values), with fading side lines, for
// example where a signal stands on a transfer curve. Takes no input.
// Threads: the GUI thread.
class YMarkerLineGraph : public YGraph {
public:
    YMarkerLineGraph() { alphaFactor = 0.5f; }

    // Raises BeforePaint, then draws Count lines at the position.
    void Paint(YGraphEditor& editor, YDrawer& drawer) override;

    double Position = 0;
    // When set, read in place of Position at every paint.
    const double* PositionSource = nullptr;
    // n draws n - 1 side lines, the k-th at the alpha divided by k + 1.
    int32_t LeftGlow = 0, RightGlow = 0;
    int32_t Count = 0;
    // Raised at the start of every paint, so that an owner can move the line in time.
    YEvent<YMarkerLineRecord> BeforePaint;
    bool SnapToPixels = false;
    // The main line 3 scaled pixels wide instead of 1.
    bool Thick = false;
};
