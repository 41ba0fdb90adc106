#include "gui/graph/YEqualizerDisplay.h"

#include "gui/graph/YGraphEditor.h"
#include "parameters/YParameterKinds.h"

YEqualizerDisplay::YEqualizerDisplay(YFilterBandGraph& eq)
    : equalizer(eq), areas(&eq.AreasGraph()), bands(&eq) {
    for (int32_t i = 0; i < kMarkerImages; ++i) markerImagePointers[i] = &markerImages[i];
    bands.markerImages = markerImagePointers;
    bands.markerImageCount = kMarkerImages;
    // No dynamic-gain handles, one dynamic handle by the gain's sign, width
    // handles on both sides.
    bands.handleOptions = 0x7E;
    bands.listenTarget = &eq.listenedBand;
    bands.temporaryListenTarget = &eq.temporaryListen;
    listen.BandGraph = &bands;
    for (int32_t channel = 0; channel < 2; ++channel) {
        responses[channel].Owner = &eq;
        responses[channel].Channel = channel;
        responses[channel].FillOpacity = 0.4f;
    }
    listen.Owner = &eq;
    AttachCutMarkers();
    eq.onDisplayChanged.ConnectMethod(this, &YEqualizerDisplay::OnDisplayChanged);
}

YEqualizerDisplay::~YEqualizerDisplay() {
    Unbind();
}

void YEqualizerDisplay::AttachCutMarkers() {
    YEqCutFilters& cuts = equalizer.CutFilters();
    highPassMarker.value =
        cuts.HighPassFrequency() ? cuts.HighPassFrequency()->Member().GetValuePointer() : nullptr;
    lowPassMarker.value =
        cuts.LowPassFrequency() ? cuts.LowPassFrequency()->Member().GetValuePointer() : nullptr;
}

void YEqualizerDisplay::Unbind() {
    if (!boundControl) return;
    for (YGraph* graph : std::initializer_list<YGraph*>{&areas, &responses[0], &responses[1], &listen,
                                                        &highPassMarker, &lowPassMarker, &bands}) {
        boundControl->ForgetGraph(graph);
        graph->owner = nullptr;
    }
    if (boundControl->marksX == &frequencyMarks) boundControl->marksX = nullptr;
    if (boundControl->marksY == &gainMarks) boundControl->marksY = nullptr;
    boundControl = nullptr;
}

void YEqualizerDisplay::Bind(YGraphEditor* editor) {
    Unbind();
    boundControl = editor;
    if (!editor) return;
    editor->controlEvents[YControl::kDestroyedEvent].ConnectMethod(this,
                                                                   &YEqualizerDisplay::OnControlDestroyed);
    editor->minX = EqShapeCurveGraph::kMinFrequencyLog;
    editor->maxX = EqShapeCurveGraph::kMaxFrequencyLog;
    editor->minY = -24;
    editor->maxY = 24;
    editor->marksX = &frequencyMarks;
    editor->marksY = &gainMarks;
    // Painted and asked for input in this order: the bands take a press on
    // a marker (a Shift-click selects), the listen graph a Shift-press on
    // empty space, the cut markers what is left near their lines.
    for (YGraph* graph : std::initializer_list<YGraph*>{&areas, &responses[0], &responses[1], &bands, &listen,
                                                        &highPassMarker, &lowPassMarker})
        editor->AddGraph(graph, false);
}

void YEqualizerDisplay::OnControlDestroyed(YControlRecord* record) {
    if (record && record->control == boundControl) boundControl = nullptr;
}

void YEqualizerDisplay::OnDisplayChanged(YFilterBandGraphEvent*) {
    // The flag makes one repaint of any number of notices of one update.
    if (equalizer.RefreshDisplay() && boundControl) boundControl->InvalidateControl();
}
