#pragma once

#include "gui/graph/YGraph.h"

class YBandPointGraph;
class YFilterBandGraph;

// Listening to a narrow band of the side-chain signal: a press in the
// equaliser editor (Shift held, or any press with auto-listen) turns the
// equaliser's sections into one band-pass whose centre follows the
// pointer's x (20 Hz to 20 kHz) and whose width follows its y, until the
// release; meanwhile the readout shows the frequency and its note. Draws
// nothing of its own.
// Threads: the GUI thread.
class EqListenGraph : public YGraph {
public:
    int32_t OnEvent(YGraphEditor& editor, YInputEvent& event) override;
    void Paint(YGraphEditor& editor, YDrawer& drawer) override;

    YFilterBandGraph* Owner = nullptr;
    // Its rubber-band option is kept off while auto-listen takes the presses
    // on empty space; null without a band point graph.
    YBandPointGraph* BandGraph = nullptr;
};
