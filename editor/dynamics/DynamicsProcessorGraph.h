#pragma once
#include <bitset>
#include <cstdint>

#include "core/YString.h"
#include "graphics/YAlphaMask.h"
#include "graphics/YGeometry.h"
#include "gui/core/YInputEvent.h"
#include "gui/graph/YValueGraph.h"
#include "runtime/YEvent.h"

class DynamicsProcessorBase;
class DynamicsProcessorGraph;
class EqBandItem;

struct DynamicsGraphRecord {
    YPendingEventQueue* postedTo = nullptr;
    DynamicsProcessorGraph* graph = nullptr;
    int32_t band = -1;
};

struct DynamicsGraphPress {
    YPendingEventQueue* postedTo = nullptr;
    DynamicsProcessorGraph* graph = nullptr;
    int32_t band = -1;
    YInputEvent event;
};

// The dynamics equaliser's bands as points to drag (x: log10 of the
// frequency, y: gain in dB) with their width handles (q) and dynamic-gain
// handles (the band dynamics' Depth), the selection, the rubber band and the
// readout of a running drag. The bands are the processor's; they change only
// under its ramp lock (exclusive), paints hold it shared, and the events are
// raised after it is released.
// Threads: the GUI thread.
class DynamicsProcessorGraph : public YValueGraph {
public:
    // One record per pointer the editor reports; other pointer numbers are ignored.
    static constexpr int32_t kPointers = 15;
    static constexpr int32_t kBaseRadius = 8;
    // Handle flags.
    static constexpr uint8_t kShowDynamicHandles = 0x01, kDynamicHandleUp = 0x02, kDynamicHandleDown = 0x04,
                             kShowWidthHandles = 0x08, kWidthHandleLeft = 0x10, kWidthHandleRight = 0x20,
                             kDynamicHandleBySign = 0x40, kWidthHandleBySide = 0x80;
    // Behaviour flags.
    static constexpr uint8_t kImmediateNotify = 0x01, kGuideLeft = 0x02, kGuideRight = 0x04, kGuideUp = 0x08,
                             kGuideDown = 0x10, kShowMarkers = 0x20, kRubberBandSelect = 0x40;

    struct PointerRecord {
        int32_t draggedBand = -1;
        int32_t widthHandleBand = -1;
        int32_t dynamicHandleBand = -1;
        // Set by the handle tests: which way a drag moves the value.
        bool direction = false;
        bool rubberBand = false;
        YPoint lastPosition;
        // Bands changed during the drag, reported at release without kImmediateNotify.
        std::bitset<256> changed;
        bool IsDragging() const noexcept {
            return draggedBand >= 0 || widthHandleBand >= 0 || dynamicHandleBand >= 0;
        }
    };

    explicit DynamicsProcessorGraph(DynamicsProcessorBase* processor = nullptr);

    DynamicsProcessorBase* GetProcessor() const noexcept { return processor; }
    int32_t BandCount() const noexcept;
    EqBandItem& Band(int32_t i) const;

    // LowSlope and HighSlope have no width; the pass, notch and all-pass
    // types no dynamic gain.
    static bool HasWidth(int32_t type) noexcept;
    static bool HasDynamicGain(int32_t type) noexcept;

    // The ranges of the processor's band list, then the mapping.
    void Refresh(YGraphEditor& editor);
    void OnViewChanged(YGraphEditor& editor) override { Refresh(editor); }

    // Pixel position of a band as the paint and the hit tests take it.
    int32_t ColumnOfBand(const EqBandItem& band) const noexcept;
    int32_t RowOfBand(const EqBandItem& band) const noexcept;
    // The bands within the hit radius (an enabled one first), or -1.
    int32_t HitPoint(int32_t x, int32_t y) const;
    // pointer -1 touches no record; forDrag false sets the direction as a
    // right button or double click would.
    int32_t HitWidthHandle(YGraphEditor& editor, int32_t pointer, int32_t x, int32_t y, bool forDrag);
    int32_t HitDynamicHandle(YGraphEditor& editor, int32_t pointer, int32_t x, int32_t y, bool forDrag);
    void ClampPoints();

    // The near and far handle distances (Dmin, Dmax) of the editor's style.
    static void HandleDistances(YGraphEditor& editor, int32_t& near, int32_t& far);
    // Band i's colour: entry i mod 10 of the palette at the graph colour's level.
    static uint32_t BandColour(int32_t band, uint32_t graphColour) noexcept;
    // "Q 0.71", or the width as a percentage for the higher-order shelves.
    static YString BandWidthText(const EqBandItem& band);
    static YString DynamicGainText(const EqBandItem& band);

    void Paint(YGraphEditor& editor, YDrawer& drawer) override;
    virtual void PaintGuideLines(YGraphEditor& editor, YDrawer& drawer, const YRect& plot, int32_t column,
                                 int32_t row, uint32_t guideColour, uint32_t bandColour);
    int32_t OnEvent(YGraphEditor& editor, YInputEvent& event) override;
    int32_t GetMouseCursor(YGraphEditor& editor, YPoint at, void*) override;
    void GetHelp(YXMLItem& list) override;

    // The bands as "point" items; a load fills the processor's bands in
    // place (never more than it has) under its lock and marks an update.
    bool SaveToXML(YXMLItem& item) override;
    void LoadFromXML(YXMLItem& item) override;

    PointerRecord pointers[kPointers];
    double rubberX1 = 0, rubberY1 = 0, rubberX2 = 0, rubberY2 = 0;
    int32_t rightClickBand = -1;
    // The handle radius of the last paint, in pixels.
    int32_t handleRadius = kBaseRadius;
    uint8_t handleFlags = 0x3F;
    uint8_t behaviourFlags = 0x7B;

    YEvent<DynamicsGraphRecord> SelectionChanged;
    YEvent<DynamicsGraphRecord> PointClicked;
    YEvent<DynamicsGraphRecord> PointRightClicked;
    YEvent<DynamicsGraphRecord> BandChanged;
    YEvent<DynamicsGraphRecord> BandEnabled;
    YEvent<DynamicsGraphPress> PointDragStarted;
    YEvent<DynamicsGraphPress> WidthDragStarted;
    YEvent<DynamicsGraphPress> DepthDragStarted;

private:
    void PaintWidthHandles(YDrawer& drawer, const EqBandItem& band, int32_t px, int32_t py, uint32_t colour,
                           int32_t near, int32_t far, int32_t s, int32_t t);
    void PaintDynamicHandles(YDrawer& drawer, const EqBandItem& band, int32_t px, int32_t py, uint32_t colour,
                             int32_t near, int32_t far, int32_t s, int32_t t);
    int32_t SelectedCount() const;
    void Report(PointerRecord& record, int32_t band);
    void RaiseChanged(int32_t band);
    int32_t OnMove(YGraphEditor& editor, PointerRecord& record, const YInputEvent& event, YPoint at,
                   int32_t pointer);
    // Puts the hidden cursor back where the drag last was.
    void WarpBack(YGraphEditor& editor, PointerRecord& record, YPoint at, int32_t pointer);

    DynamicsProcessorBase* processor;
    YAlphaMask ringMask;
};
