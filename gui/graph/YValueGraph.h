#pragma once
#include <cstdint>

#include "gui/graph/YGraph.h"

// The common base of graphs that map their own value ranges into the plot
// of their editor: per axis an offset (minus the first visible value), a
// scale in pixels per unit, its inverse and an origin pixel (left column,
// bottom row). A value v is drawn at (v + offset) * scale + origin. The axes
// follow the editor's view fractions where the flags kFollowViewX and
// kFollowViewY say so.
// Threads: the GUI thread.
class YValueGraph : public YGraph {
public:
    // Recomputes the mapping from the editor's plot rectangle and view.
    void Refresh(YGraphEditor& editor);
    void OnViewChanged(YGraphEditor& editor) override { Refresh(editor); }
    void GetRange(double& minX, double& maxX, double& minY, double& maxY) override {
        minX = minimumX, maxX = maximumX, minY = minimumY, maxY = maximumY;
    }

    // Pixel positions relative to the editor control, and back.
    double ColumnOf(double x) const noexcept { return (x + offsetX) * scaleX + leftPixel; }
    double RowOf(double y) const noexcept { return (y + offsetY) * scaleY + bottomPixel; }
    double XOf(double column) const noexcept { return (column - leftPixel) * inverseScaleX - offsetX; }
    double YOf(double row) const noexcept { return (row - bottomPixel) * inverseScaleY - offsetY; }

    double minimumX = 0, maximumX = 1, minimumY = 0, maximumY = 1;
    double offsetX = 0, scaleX = 1, inverseScaleX = 1, leftPixel = 0;
    double offsetY = 0, scaleY = -1, inverseScaleY = -1, bottomPixel = 0;
};
