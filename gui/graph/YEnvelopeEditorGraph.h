#pragma once
#include <cstdint>

#include "gui/core/YControl.h"
#include "gui/graph/YEnvelopeGraph.h"
#include "gui/scales/YScaleMarks.h"

class YGraphEditor;

// The control that edits one envelope in place: a graph editor with an
// envelope graph, percent scales on both axes and, where the preset library
// is installed, a "yenvelope" presets bar. It edits the caller's envelope
// (which must outlive it) and is enabled then, or an envelope of its own and
// is disabled until its owner enables it. Every edit of a caller's envelope
// raises the control's change event.
// Threads: the GUI thread.
class YEnvelopeEditorGraph : public YControl {
public:
    // size > 0: the editor's minimal client size is size x size.
    YEnvelopeEditorGraph(YControl* parent, const YString& id, YEnvelope* envelope, const YString& caption,
                         int32_t size, int32_t presetsBarMode);
    ~YEnvelopeEditorGraph() override;

    // Null: an envelope of the control's own.
    void SetEnvelope(YEnvelope* envelope);
    YEnvelope* GetEnvelope() { return graph.GetEnvelope(); }

    YEnvelopeGraph graph;
    YGraphEditor* GraphEditor = nullptr;
    YScaleMarks MarksX, MarksY;

private:
    void OnEnvelopeChanged(YEnvelopePointChangeRecord* record);
    void OnEnvelopeRedraw(YEnvelopePointChangeRecord* record);

    YEnvelope* listened = nullptr;
    bool raisesChange = false;
};
