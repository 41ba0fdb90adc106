#pragma once
#include <cstdint>

#include "core/YArray.h"
#include "core/YString.h"
#include "editor/meters/YMeterValueDisplay.h"
#include "gui/displays/YMeterHistoryGraph.h"

class YGraphEditor;
class YLevelHistory;

// The display of a level history: a meter value with two aligned buffers that
// receive the level and peak histories on each update, and the graph through
// which a graph editor draws them.
// Threads: UI (the GUI tick).
class YHistoryDisplay : public YMeterValueDisplay {
public:
    YHistoryDisplay(const YString& name, YLevelHistory* history);

    // Points the graph's draw data at the two buffers and registers the graph
    // with the editor.
    void AttachToEditor(YGraphEditor& editor);
    // Takes the detector's current value, copies both histories into the
    // buffers, then refreshes the graph.
    void Update() override;

    bool IsAttached() const noexcept { return attached; }
    YMeterHistoryGraph& GetGraph() noexcept { return graph; }
    const float* GetLevelBuffer() const noexcept { return levelBuffer.Data(); }
    const float* GetPeakBuffer() const noexcept { return peakBuffer.Data(); }
    int32_t GetBufferSize() const noexcept { return levelBuffer.Count(); }
    int32_t GetLevelPosition() const noexcept { return levelPosition; }
    int32_t GetPeakPosition() const noexcept { return peakPosition; }

private:
    YLevelHistory* history;
    YAlignedVector<float> levelBuffer;
    YAlignedVector<float> peakBuffer;
    int32_t levelPosition = 0;
    int32_t peakPosition = 0;
    bool attached = false;
    YMeterHistoryGraph graph;
};

// The modulators' level graph: decibels -80..0 at positions 0..1.
class YLevelGraph : public YMeterHistoryGraph {
public:
    double ValueToPosition(double value) const override { return value * 0.0125 + 1; }
    double PositionToValue(double position) const override { return position * 80 - 80; }
};
