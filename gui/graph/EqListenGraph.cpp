/*
 * Turns a pointer gesture in the plot into a listening frequency and width on the equaliser, and
 * puts the frequency into the readout. A press starts the gesture, moves count only while
 * frequencyListen is set, and the release ends it. Press and move merely raise needsUpdate,
 * whereas the release calls UpdateFilters at once.
 */
#include "gui/graph/EqListenGraph.h"

#include <algorithm>
#include <cmath>

#include "core/YValueText.h"
#include "dsp/YFilterBandGraph.h"
#include "gui/core/YInputEvent.h"
#include "gui/graph/YBandPointGraph.h"
#include "gui/graph/YGraphEditor.h"

int32_t EqListenGraph::OnEvent(YGraphEditor& editor, YInputEvent& event) {
    if (!Owner) return 0;
    YFilterBandGraph& eq = *Owner;
    const YPoint p{event.X - editor.totalPosition.x, event.Y - editor.totalPosition.y};
    switch (event.Type) {
    case kLeftDown:
        // Only the plot listens: the axis labels and the margins take
        // their own gestures.
        if (!editor.IsInPlot(p.x, p.y)) return 0;
        if (!eq.autoListen && !(event.Modifiers & kModifierShift)) return 0;
        break;
    case kMouseMove:
        if (!eq.frequencyListen) return 0;
        break;
    case kLeftUp:
        if (!eq.frequencyListen) return 0;
        eq.frequencyListen = false;
        eq.UpdateFilters();
        editor.InvalidateControl();
        return 1;
    default:
        return 0;
    }
    eq.frequencyListen = true;
    const YRect& plot = editor.GetPlotRect();
    const double width = plot.x2 - plot.x1, height = plot.y2 - plot.y1;
    // Maps the pointer through the visible part of the axis: 100 pixels into a 400 pixel plot with
    // a view of 0.25 to 0.75 gives 100 * 0.5 / 400 + 0.25 = 0.375. A plot without width gives 0
    // instead of a division by zero.
    const double u = width > 0
                         ? std::clamp((p.x - plot.x1) * (editor.ViewEndX() - editor.ViewStartX()) / width +
                                          editor.ViewStartX(),
                                      0.0, 1.0)
                         : 0.0;
    const double v = height > 0
                         ? std::clamp((plot.y2 - p.y) * (editor.ViewEndY() - editor.ViewStartY()) / height +
                                          editor.ViewStartY(),
                                      0.0, 1.0)
                         : 0.0;
    // The constants are ln 1000 and ln 20, so u = 0 gives 20 Hz, 0.5 about 632 Hz and 1 gives 20
    // kHz.
    eq.listenFrequency = std::exp(u * 6.907755278982137 + 2.995732273553991);
    eq.listenWidth = v;
    eq.needsUpdate = true;
    editor.InvalidateControl();
    return 1;
}

void EqListenGraph::Paint(YGraphEditor& editor, YDrawer&) {
    if (!Owner) return;
    if (BandGraph) {
        if (Owner->autoListen)
            BandGraph->displayOptions &= uint8_t(~YBandPointGraph::kRubberBandSelect);
        else
            BandGraph->displayOptions |= YBandPointGraph::kRubberBandSelect;
    }
    if (!Owner->frequencyListen) return;
    YString text = FormatFrequency(Owner->listenFrequency);
    text.Append(YString("\n"));
    text.Append(FormatFrequencyAsNoteCents(Owner->listenFrequency));
    editor.SetReadout(text, 0);
}
