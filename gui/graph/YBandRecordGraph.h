#pragma once
#include <bitset>
#include <cstdint>
#include <vector>

#include "graphics/YAlphaMask.h"
#include "graphics/YGeometry.h"
#include "gui/core/YInputEvent.h"
#include "gui/graph/YBandRecords.h"
#include "gui/graph/YValueGraph.h"
#include "runtime/YEvent.h"

class YBandRecordGraph;

struct YBandPointRecord {
    YPendingEventQueue* postedTo = nullptr;
    YBandRecordGraph* graph = nullptr;
    int32_t band = -1;
};

struct YBandPointPress {
    YPendingEventQueue* postedTo = nullptr;
    YBandRecordGraph* graph = nullptr;
    int32_t band = -1;
    YInputEvent event;
};

// Bands as points in a frequency and gain plane (x: log10 of the frequency,
// y: gain in dB) with their width and dynamic-gain handles: the mapping to
// the editor's pixels, the hit tests, the painting and the editing by mouse
// and touch pointers (per-pointer drag records, selection, rubber band,
// change notices), over the band records of an owner (YBandRecords). The
// band equaliser's YBandPointGraph and the dynamics processor's
// DynamicsProcessorGraph are two configurations of it (Behaviour). Band
// values change only under the owner's lock (exclusive), paints hold it
// shared, and the events are raised after it is released.
// Threads: the GUI thread.
class YBandRecordGraph : public YValueGraph {
public:
    static constexpr int32_t kMaxPointers = 16;
    // Handle options.
    static constexpr uint8_t kShowDynamicHandles = 0x01, kDynamicHandleUp = 0x02, kDynamicHandleDown = 0x04,
                             kShowWidthHandles = 0x08, kWidthHandleLeft = 0x10, kWidthHandleRight = 0x20,
                             kDynamicHandleBySign = 0x40, kWidthHandleBySide = 0x80;
    // Display options.
    static constexpr uint8_t kImmediateNotify = 0x01, kGuideLeft = 0x02, kGuideRight = 0x04, kGuideUp = 0x08,
                             kGuideDown = 0x10, kShowMarkers = 0x20, kRubberBandSelect = 0x40;

    // Where the two owners' graphs differ; the defaults are the equaliser's.
    struct Behaviour {
        // Pointer records in use: events of higher pointer indices are ignored.
        int32_t pointers = kMaxPointers;
        // Hit tests take a band's pixel rounded as it is painted; else
        // truncated toward zero.
        bool roundedHits = false;
        // A marker image sizes its own band's marker only; else the marker
        // radius takes the image's size for the bands painted after it and
        // for the next paint.
        bool imageRadiusPerBand = false;
        // Band colours at the level of the graph colour; else of the
        // drawer's colour 1.
        bool coloursFromGraph = false;
        // An Alt+Shift drag widens the band when moving up; else narrows it.
        bool altShiftUpWidens = true;
        // An Alt+Shift drag measures every move from the last pointer
        // position; else it keeps the column it started from (and a band
        // without a width keeps the whole position, the pointer put back
        // with Ctrl).
        bool altShiftFollowsPointer = false;
        // A right release forgets the pressed band, so that only the next
        // right press arms the menu and the resets again.
        bool rightReleaseEndsClick = false;
        // A right release that resets a width holds the points to the
        // ranges too, as a dynamic-gain reset always does.
        bool clampAfterWidthReset = false;
    };

    struct PointerRecord {
        int32_t draggedBand = -1;
        int32_t widthHandleBand = -1;
        int32_t dynamicHandleBand = -1;
        // Left (width) or upper (dynamic) handle; set by the handle tests.
        bool grabbedSide = false;
        bool rubberBand = false;
        YPoint lastPosition;
        // Bands changed during the drag, raised at release without kImmediateNotify.
        std::bitset<256> changed;
        bool IsDragging() const noexcept {
            return draggedBand >= 0 || widthHandleBand >= 0 || dynamicHandleBand >= 0;
        }
        bool IsIdle() const noexcept { return !IsDragging() && !rubberBand; }
    };

    // records null: an owner-less graph that shows and takes nothing.
    YBandRecordGraph(YBandRecords* records, const Behaviour& behaviour)
        : records(records), behaviour(behaviour) {}

    int32_t BandCount() const noexcept;
    YBandRecord Record(int32_t i) const { return records->Band(i); }
    const Behaviour& GetBehaviour() const noexcept { return behaviour; }

    // The x and y ranges from the owner's band list, then the mapping.
    void Refresh(YGraphEditor& editor);
    void OnViewChanged(YGraphEditor& editor) override { Refresh(editor); }

    // The band at the pixel (an enabled one first), or -1.
    int32_t HitPoint(int32_t x, int32_t y) const;
    // pointer -1 touches no record.
    int32_t HitWidthHandle(YGraphEditor& editor, int32_t pointer, int32_t x, int32_t y);
    int32_t HitDynamicHandle(YGraphEditor& editor, int32_t pointer, int32_t x, int32_t y);
    void ClampPoints();
    void NotifyChanged(PointerRecord& record, bool notify, int32_t band);
    // Raises the changes a drag collected and returns the record to idle.
    void FinishDrag(PointerRecord& record);

    // Markers, handles, guide lines, selection rings, the rubber band and
    // the readout of a running drag, under the owner's lock (shared).
    void Paint(YGraphEditor& editor, YDrawer& drawer) override;
    virtual void PaintGuideLines(YGraphEditor& editor, YDrawer& drawer, int32_t band, const YRect& r,
                                 int32_t column, int32_t row, uint32_t graphColour, uint32_t bandColour);
    // Band i's colour from the table of ten (i mod 10) at the level of the
    // given colour; alpha 0 when the entry has none.
    static uint32_t BandColour(int32_t band, uint32_t level) noexcept;
    // "Q 0.71" of a width.
    static YString FormatBandQ(double width);
    static YString DynamicGainLine(double gain);

    // Presses, drags, double clicks, the wheel and the right button: band
    // edits under the owner's lock (exclusive), events after it.
    int32_t OnEvent(YGraphEditor& editor, YInputEvent& event) override;
    int32_t GetMouseCursor(YGraphEditor& editor, YPoint at, void*) override;
    // The left button's, double click's, selection's and wheel's help.
    void GetHelp(YXMLItem& list) override;
    // The right button's filter type menu, for owners that offer it.
    static void AddRightButtonHelp(YXMLItem& list);

    // The bands as "point" items. A load fills the owner's bands in place
    // under its lock, holds them to the ranges and tells the owner.
    bool SaveToXML(YXMLItem& item) override;
    void LoadFromXML(YXMLItem& item) override;

    PointerRecord pointers[kMaxPointers];
    double rubberX1 = 0, rubberY1 = 0, rubberX2 = 0, rubberY2 = 0;
    int32_t rightClickBand = -1;
    int32_t markerRadius = 8;
    // The marker radius of the last paint, in pixels, for the hit tests.
    int32_t scaledMarkerRadius = 8;
    // The owner's listened band (the pressed one, -1 at release) and its
    // temporary listen (an Alt+Shift width drag).
    int32_t* listenTarget = nullptr;
    bool* temporaryListenTarget = nullptr;
    uint8_t handleOptions = 0x3F;
    uint8_t displayOptions = 0x7B;

    YEvent<YBandPointRecord> OnPointSelected;
    YEvent<YBandPointRecord> OnPointClicked;
    YEvent<YBandPointRecord> OnPointMenu;
    YEvent<YBandPointRecord> OnPointChanged;
    YEvent<YBandPointRecord> OnPointEnabled;
    YEvent<YBandPointPress> OnPointPressed;
    YEvent<YBandPointPress> OnWidthHandlePressed;
    YEvent<YBandPointPress> OnDynamicHandlePressed;

protected:
    // The first readout line of a dragged band: the editor's coordinate text.
    virtual YString PointReadout(YGraphEditor& editor, int32_t band);

private:
    // One input event as the steps of OnEvent see it.
    struct Input {
        YGraphEditor& editor;
        YInputEvent& event;
        PointerRecord& record;
        int32_t pointer;
        // Relative to the editor.
        YPoint at;
        bool inside;
        // Two or more bands selected: an edit of one applies to all.
        bool group;
    };
    // What a paint holds for every band.
    struct PaintState;

    int32_t HitColumn(const YBandRecord& band) const noexcept;
    int32_t HitRow(const YBandRecord& band) const noexcept;
    int32_t HandleReach(YGraphEditor& editor) const;
    int32_t SelectedCount() const;
    // Every other selected band of a group edit.
    std::vector<int32_t> OthersSelected(const Input& in, int32_t band) const;
    void SelectOnly(int32_t band);
    void RaiseChanged(int32_t band);
    void WarpCursor(const Input& in);

    int32_t OnLeftDown(const Input& in);
    int32_t OnRightDown(const Input& in);
    int32_t OnRightUp(const Input& in);
    int32_t OnLeftUp(const Input& in);
    int32_t OnDoubleClick(const Input& in);
    int32_t PlaceNearestDisabledBand(const Input& in);
    int32_t OnWheel(const Input& in);
    int32_t OnMove(const Input& in);
    void DragDynamicGain(const Input& in, int32_t band, const std::vector<int32_t>& others, double step);
    void DragWidth(const Input& in, int32_t band, const std::vector<int32_t>& others, double step);
    // Answers whether the pointer is put back.
    bool DragPoint(const Input& in, int32_t band, const std::vector<int32_t>& others, double step);
    int32_t DragRubberBand(const Input& in);

    void PaintBand(PaintState& state, int32_t i);
    void PaintWidthHandles(YDrawer& drawer, const YBandRecord& band, int32_t px, int32_t py, uint32_t colour,
                           int32_t dNear, int32_t dFar, int32_t s, int32_t t);
    void PaintDynamicHandles(YDrawer& drawer, const YBandRecord& band, int32_t px, int32_t py,
                             uint32_t colour, int32_t dNear, int32_t dFar, int32_t s, int32_t t);
    void PaintRubberBand(YDrawer& drawer);
    // The readout text of pointer record 0's drag; false without a drag.
    bool ReadoutText(YGraphEditor& editor, YString& text);

    YBandRecords* records;
    Behaviour behaviour;
    YAlphaMask ringCache;
};
