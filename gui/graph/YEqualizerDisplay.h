#pragma once
#include <cstdint>

#include "dsp/YFilterBandGraph.h"
#include "graphics/YBitmap.h"
#include "gui/graph/EqListenGraph.h"
#include "gui/graph/EqShapeCurveGraph.h"
#include "gui/graph/YBandPointGraph.h"
#include "gui/graph/YFrequencyMarkerGraph.h"
#include "gui/graph/YGraphAreasGraph.h"
#include "gui/scales/YScaleMarks.h"
#include "runtime/YEvent.h"

class YGraphEditor;

// What the editor shows of one band equaliser: the labelled areas, the
// response of each channel, the listen graph, the two cut-frequency
// markers, the band point graph, the Hz and dB scales and the bands'
// marker images. The
// equaliser keeps the data; this object lives in the GUI beside it and
// repaints the bound editor on the GUI tick after each filter update.
// Threads: the GUI thread; the equaliser's updates may come from any
// thread, their notice arrives on the GUI tick.
class YEqualizerDisplay : public YEventReceiver {
public:
    static constexpr int32_t kMarkerImages = 32;

    explicit YEqualizerDisplay(YFilterBandGraph& equalizer);
    ~YEqualizerDisplay() override;
    YEqualizerDisplay(const YEqualizerDisplay&) = delete;
    YEqualizerDisplay& operator=(const YEqualizerDisplay&) = delete;

    // Shows the graphs in editor (null: none) with its axes set to the
    // frequency and dB ranges, and repaints it after filter updates.
    void Bind(YGraphEditor* editor);
    YGraphEditor* GetBoundControl() const noexcept { return boundControl; }
    // Points the cut markers at the cut-frequency parameters, once the
    // equaliser has created them.
    void AttachCutMarkers();

    YFilterBandGraph& equalizer;
    YFrequencyMarks frequencyMarks{20, 20000};
    YScaleMarks gainMarks{-24, 24, 6, YString(" dB")};
    YGraphAreasGraph areas;
    EqShapeCurveGraph responses[2];
    EqListenGraph listen;
    YFrequencyMarkerGraph highPassMarker, lowPassMarker;
    YBitmap markerImages[kMarkerImages];
    const YBitmap* markerImagePointers[kMarkerImages];
    YFilterBandPointGraph bands;

private:
    void OnDisplayChanged(YFilterBandGraphEvent* record);
    void OnControlDestroyed(YControlRecord* record);
    void Unbind();

    YGraphEditor* boundControl = nullptr;
};
