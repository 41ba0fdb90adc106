#pragma once
#include <vector>

class YControl;
class YManualGenerator;

// What the manual generator asks of a graph shown in a graph editor: to
// open the sub-windows it documents (its context menu, for one) with
// YManualGenerator::OpenSubWindow. The graphs of the graph editor
// implement it.
// Threads: the GUI thread.
class YManualGraph {
public:
    virtual ~YManualGraph() = default;
    virtual void AddManualSubPages(YControl& editor, YManualGenerator& generator) = 0;
};

// The graph editor's manual hook: unless the mode is 2, the graphs' hooks
// run one heading level deeper, in order; the editor then raises its own
// manual event.
void AddGraphManualSubPages(YControl& editor, const std::vector<YManualGraph*>& graphs,
                            YManualGenerator& generator);
