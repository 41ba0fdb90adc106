/*
 * Embeds a graph editor for one envelope in a control and passes its changes on. SetEnvelope keeps
 * the graph and the change listener on the same envelope, whether it is the caller's or one that
 * the graph owns. A point change arrives at OnEnvelopeRedraw, which repaints first and then lets
 * OnEnvelopeChanged decide whether the control's own change event is raised.
 */
#include "gui/graph/YEnvelopeEditorGraph.h"

#include <cmath>

#include "gui/core/YExecuteOnChange.h"
#include "gui/graph/YEnvelopePresets.h"
#include "gui/graph/YGraphEditor.h"

namespace {

constexpr int32_t kCaptionSmall = 1;
constexpr int32_t kControlTypeDisplay = 5, kControlTypeNoBackground = 1;

// Whole percent for the scale marks: 0.5 gives 50. NaN and values beyond a billion give 0, so the
// cast stays in range.
int32_t Percent(double value) {
    const double scaled = std::rint(100 * value);
    if (!(scaled > -1e9 && scaled < 1e9)) return 0;
    return int32_t(scaled);
}

} // namespace

YEnvelopeEditorGraph::YEnvelopeEditorGraph(YControl* parent, const YString& controlId, YEnvelope* envelope,
                                           const YString& caption, int32_t size, int32_t presetsBarMode)
    : YControl(parent, controlId) {
    controlType = kControlTypeDisplay;
    if (envelope) {
        MarksX.SetIntegerRange(Percent(envelope->GetMinX()), Percent(envelope->GetMaxX()), 20);
        MarksY.SetIntegerRange(Percent(envelope->GetMinY()), Percent(envelope->GetMaxY()), 20);
    } else {
        MarksX.SetIntegerRange(0, 100, 20);
        MarksY.SetIntegerRange(0, 100, 20);
    }
    if (!caption.IsEmpty()) SetCaption(caption, kCaptionSmall);
    GraphEditor = new YGraphEditor(this, YString::Static("EnvelopeEditorGraph"));
    GraphEditor->controlType = kControlTypeNoBackground;
    if (size > 0) GraphEditor->minimalClientSize = {size, size};
    // Without an envelope the editor gets no percent scales, although their range is set to 0 to
    // 100.
    if (envelope) {
        GraphEditor->marksX = &MarksX;
        GraphEditor->marksY = &MarksY;
    }
    SetClientLayoutControl(GraphEditor);
    SetEnvelope(envelope);
    // Set after SetEnvelope, so nothing raises the change event while the control is attaching its
    // first envelope.
    raisesChange = envelope != nullptr;
    GraphEditor->AddGraph(&graph, true);
    if (YEnvelopePresetService* presets = YEnvelopePresetService::Installed())
        presets->AttachPresets(*this, graph, presetsBarMode, false);
}

YEnvelopeEditorGraph::~YEnvelopeEditorGraph() {
    if (YEnvelopePresetService* presets = YEnvelopePresetService::Installed()) presets->DetachPresets(*this);
    if (listened) listened->OnPointChanged.Disconnect(this);
    // The editor is a child: it goes with the control tree, before the graph.
    if (GraphEditor) {
        // Only pointers that still lead to this control's scales are cleared; scales set by
        // someone else stay.
        if (GraphEditor->marksX == &MarksX) GraphEditor->marksX = nullptr;
        if (GraphEditor->marksY == &MarksY) GraphEditor->marksY = nullptr;
    }
}

void YEnvelopeEditorGraph::SetEnvelope(YEnvelope* envelope) {
    // Already shown and listened to: returning here keeps the handler from being connected twice.
    if (envelope && envelope == graph.GetEnvelope() && listened == envelope) return;
    // Must come before the graph switches, since the graph deletes an envelope it owns and the
    // listener would then be removed from a dead object.
    if (listened) listened->OnPointChanged.Disconnect(this);
    listened = nullptr;
    if (envelope) {
        graph.SetEnvelope(envelope, false);
        SetEnabled(true);
    } else {
        graph.CreateOwnEnvelope();
        SetEnabled(false);
    }
    listened = graph.GetEnvelope();
    listened->OnPointChanged.ConnectMethod(this, &YEnvelopeEditorGraph::OnEnvelopeRedraw);
    // The new envelope may have other ranges and unit counts, so the pixel mapping and the unit
    // marks are computed again.
    if (GraphEditor && graph.owner == GraphEditor) graph.OnViewChanged(*GraphEditor);
}

void YEnvelopeEditorGraph::OnEnvelopeRedraw(YEnvelopePointChangeRecord* record) {
    if (GraphEditor) GraphEditor->Refresh();
    OnEnvelopeChanged(record);
}

void YEnvelopeEditorGraph::OnEnvelopeChanged(YEnvelopePointChangeRecord*) {
    if (raisesChange) ExecuteOnChange(*this);
}
