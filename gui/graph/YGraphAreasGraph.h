#pragma once

#include "gui/graph/YGraph.h"

class YGraphAreas;

// Shows the labelled areas of a YGraphAreas in a graph editor: each enabled
// area a translucent bar over its stretch of the horizontal axis and its
// rows, bordered and named. The areas and their row settings belong to the
// YGraphAreas (the equaliser's data); this graph only paints them, holding
// their lock meanwhile.
// Threads: the GUI thread.
class YGraphAreasGraph : public YGraph {
public:
    explicit YGraphAreasGraph(YGraphAreas* areas = nullptr) : areas(areas) {}

    void Paint(YGraphEditor& editor, YDrawer& drawer) override;

    YGraphAreas* areas;
};
