#pragma once
#include <cstdint>

#include "core/YArray.h"
#include "graphics/YGeometry.h"
#include "gui/graph/YValueGraph.h"
#include "modules/dynamics/EqBandDisplay.h"
#include "modules/dynamics/EqShapeGraph.h"

class DynamicsProcessorBase;
class EqBandItem;

// The dynamics equaliser's magnitude response as a filled curve over 20 Hz
// to 20 kHz (x = log10 of the frequency) and the dB range: of one channel's
// bands with the cut cascades, or of one band item alone. Each paint first
// runs an update the equaliser asked for, then copies its newest band design
// under its lock (EqShapeGraph::TakeSnapshot) and evaluates and draws the
// copy, one value per pixel column, without the lock.
// Threads: the GUI thread.
class EqShapeResponseGraph : public YValueGraph, public EqBandDisplay {
public:
    EqShapeResponseGraph() = default;

    // Brings the snapshot up to date; an owner without a sample rate leaves
    // it as it was. Failures end the copy (a YException quietly, others
    // reported) and keep what was copied.
    void TakeSnapshot();
    // The frequency axis and the dB range.
    void Refresh(YGraphEditor& editor);
    void OnViewChanged(YGraphEditor& editor) override { Refresh(editor); }
    void Paint(YGraphEditor& editor, YDrawer& drawer) override;

    DynamicsProcessorBase* owner = nullptr;
    // Even channels show the bands with L on, odd ones those with R on.
    int32_t channel = 0;
    // Set: only this band, without the cut cascades.
    const EqBandItem* singleBand = nullptr;
    EqShapeRange range{true, nullptr, -60, 20};
    float lineAlpha = 1.0f;
    int32_t lineWidth = 2;
    float fillAlpha = 0.3f;
    double baselineDb = 0.0;

    EqShapeGraph snapshot;
    YAlignedArray<YPointF, 32> curve;
};
