#pragma once
#include <bitset>
#include <cstdint>
#include <functional>

#include "graphics/YAlphaMask.h"
#include "graphics/YGeometry.h"
#include "gui/core/YInputEvent.h"
#include "gui/graph/YValueGraph.h"
#include "runtime/YEvent.h"

class YBandPointGraph;
class YBitmap;
class YFilterBandGraph;
class YHarmonics;
class YLock;

struct YBandPointRecord {
    YPendingEventQueue* postedTo = nullptr;
    YBandPointGraph* graph = nullptr;
    int32_t band = -1;
};

struct YBandPointPress {
    YPendingEventQueue* postedTo = nullptr;
    int32_t band = -1;
    YInputEvent event;
};

// The bands of a band equaliser as points in its frequency and gain plane
// (x: log10 of the frequency, y: gain in dB): the mapping between graph
// units and the editor's pixels, the hit tests of markers and handles, the
// per-pointer drag records and the change notices. The bands belong to the
// equaliser; band values change only under its lock (exclusive), and the
// events are raised after the lock is released.
// Threads: the GUI thread.
class YBandPointGraph : public YValueGraph {
public:
    static constexpr int32_t kPointers = 16;
    // Handle options.
    static constexpr uint8_t kShowDynamicHandles = 0x01, kDynamicHandleUp = 0x02, kDynamicHandleDown = 0x04,
                             kShowWidthHandles = 0x08, kWidthHandleLeft = 0x10, kWidthHandleRight = 0x20,
                             kDynamicHandleBySign = 0x40, kWidthHandleBySide = 0x80;
    // Display options.
    static constexpr uint8_t kImmediateNotify = 0x01, kGuideLeft = 0x02, kGuideRight = 0x04, kGuideUp = 0x08,
                             kGuideDown = 0x10, kShowMarkers = 0x20, kRubberBandSelect = 0x40;

    struct PointerRecord {
        int32_t draggedBand = -1;
        int32_t widthHandleBand = -1;
        int32_t dynamicHandleBand = -1;
        // Left (width) or upper (dynamic) handle; set by the handle tests.
        bool grabbedSide = false;
        bool rubberBand = false;
        YPoint lastPosition;
        // Bands changed during the drag, raised at release without ImmediateNotify.
        std::bitset<256> changed;
        bool IsIdle() const noexcept {
            return draggedBand < 0 && widthHandleBand < 0 && dynamicHandleBand < 0 && !rubberBand;
        }
    };

    explicit YBandPointGraph(YFilterBandGraph* owner = nullptr);

    YFilterBandGraph* GetOwner() const noexcept { return owner; }
    int32_t BandCount() const noexcept;
    YHarmonics& Band(int32_t i) const;

    // Widths and gains do not apply to every filter type.
    static bool HasWidth(int32_t type) noexcept { return type < 0 || type > 11 || !((0x8C0 >> type) & 1); }
    static bool HasGain(int32_t type) noexcept { return type >= 0 && type <= 3; }

    // The x and y ranges from the equaliser's band list, then the mapping.
    void Refresh(YGraphEditor& editor);
    void OnViewChanged(YGraphEditor& editor) override { Refresh(editor); }

    // Pixel position of a band, truncated toward zero as the hit tests take it.
    int32_t ColumnOfBand(const YHarmonics& band) const noexcept;
    int32_t RowOfBand(const YHarmonics& band) const noexcept;
    // The band at the pixel (an enabled one first), or -1.
    int32_t HitPoint(int32_t x, int32_t y) const;
    // pointer -1 touches no record.
    int32_t HitWidthHandle(YGraphEditor& editor, int32_t pointer, int32_t x, int32_t y);
    int32_t HitDynamicHandle(YGraphEditor& editor, int32_t pointer, int32_t x, int32_t y);
    void ClampPoints();
    void NotifyChanged(PointerRecord& record, bool notify, int32_t band);
    // Raises the changes a drag collected and returns the record to idle.
    void FinishDrag(PointerRecord& record);
    // The default shape of a band that a double click activates.
    static void ResetBandParameters(YHarmonics& band);

    // Markers, handles, guide lines, selection rings, the rubber band and
    // the readout of a running drag, under the equaliser's lock (shared).
    void Paint(YGraphEditor& editor, YDrawer& drawer) override;
    virtual void PaintGuideLines(YGraphEditor& editor, YDrawer& drawer, int32_t band, const YRect& r,
                                 int32_t column, int32_t row, uint32_t graphColour, uint32_t bandColour);
    // Band i's colour from the table of ten (i mod 10) at the level of the
    // drawer's colour 1; alpha 0 when the entry has none.
    static uint32_t BandColour(int32_t band, uint32_t colour1) noexcept;
    static YString FormatBandQ(double width);
    static YString BandQText(const YHarmonics& band);
    static YString FormatDynamicGain(const YHarmonics& band);

    // Presses, drags, double clicks, the wheel and the right button: band
    // edits under the equaliser's lock (exclusive), events after it.
    int32_t OnEvent(YGraphEditor& editor, YInputEvent& event) override;
    int32_t GetMouseCursor(YGraphEditor& editor, YPoint at, void*) override;
    void GetHelp(YXMLItem& list) override;

    // The bands as "point" items. A load fills the equaliser's bands in
    // place under its lock and rebuilds its filters.
    bool SaveToXML(YXMLItem& item) override;
    void LoadFromXML(YXMLItem& item) override;

    PointerRecord pointers[kPointers];
    double rubberX1 = 0, rubberY1 = 0, rubberX2 = 0, rubberY2 = 0;
    int32_t rightClickBand = -1;
    int32_t markerRadius = 8;
    int32_t scaledMarkerRadius = 8;
    // The text of a dragged band's readout, when the owner installs one;
    // otherwise the editor's coordinate text of the band's point.
    std::function<YString(const YBandPointGraph& graph, int32_t band)> readoutFormatter;
    int32_t* listenTarget = nullptr;
    bool* temporaryListenTarget = nullptr;
    // Band i's marker image (not owned), null or empty for a disc.
    const YBitmap* const* markerImages = nullptr;
    int32_t markerImageCount = 0;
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

private:
    void PaintWidthHandles(YDrawer& drawer, const YHarmonics& band, int32_t px, int32_t py, uint32_t colour,
                           int32_t dNear, int32_t dFar, int32_t s, int32_t t);
    void PaintDynamicHandles(YDrawer& drawer, const YHarmonics& band, int32_t px, int32_t py, uint32_t colour,
                             int32_t dNear, int32_t dFar, int32_t s, int32_t t);

    int32_t SelectedCount() const;
    void WarpCursor(YGraphEditor& editor, PointerRecord& record, YPoint at, int32_t pointer);
    int32_t OnMove(YGraphEditor& editor, PointerRecord& record, YInputEvent& event, YPoint at,
                   int32_t pointer);

    YFilterBandGraph* owner;
    YAlphaMask ringCache;
};

// The band point graph of the band equaliser: its help adds the right
// button's filter type menu.
class YFilterBandPointGraph : public YBandPointGraph {
public:
    using YBandPointGraph::YBandPointGraph;
    void GetHelp(YXMLItem& list) override;
};
