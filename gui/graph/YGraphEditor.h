#pragma once
#include <cstdint>
#include <vector>

#include "core/YString.h"
#include "gui/core/YControl.h"
#include "gui/graph/YGraph.h"

class YZoomer;

class YFont;
class YManualGenerator;
class YScaleMarks;
class YLock;

struct YGraphEditorRecord {
    YPendingEventQueue* postedTo = nullptr;
    YControl* control = nullptr;
};
struct YGraphManualRecord {
    YPendingEventQueue* postedTo = nullptr;
    YControl* control = nullptr;
    YManualGenerator* generator = nullptr;
};

// The control base of graph editors: announces its expansion and its manual hook.
class YGraphEditorBase : public YControl {
public:
    YGraphEditorBase(YControl* parent, const YString& id) : YControl(parent, id) {}
    void ExpandAndEnable() override;
    void AddManualSubPages(YManualGenerator& generator) override;

    YEvent<YGraphEditorRecord> expandedEvent;
    YEvent<YGraphManualRecord> manualEvent;
};

// One view fraction: its own value, or a value elsewhere (a stored view
// record) that every zoom writes straight into.
struct YLinkedView {
    double own = 0;
    double* target = &own;
    bool changed = false;

    double Get() const noexcept { return *target; }
    void Set(double value) noexcept {
        *target = value;
        changed = true;
    }
};

// The zoom of one axis (position and span over 0..1, lock); the axis's
// zoomer edits these values through its links.
struct YGraphZoomAxis {
    static constexpr double kSmallestSpan = 1e-8;
    double position = 0, span = 1;
    bool ownLock = false;
    bool* locked = &ownLock;
    bool visible = true;

    // Span at least kSmallestSpan and at most 1, position inside 0..1 - span;
    // non-finite values take the whole range.
    void Clamp() noexcept;
    // factor 0.8 zooms in around anchor, 1 / 0.8 out.
    void ZoomAround(double anchor, double factor) noexcept;
    // One step is a sixteenth of the span; positive steps go toward 0.
    void ScrollBy(int32_t steps) noexcept;
};

// The storable view of an owner that keeps its zoom in its settings.
struct YGraphViewRecord {
    double minX = 0, maxX = 1, minY = 0, maxY = 1;
    bool lockX = false, lockY = false;

    // "MinX", "MaxX", "MinY", "MaxY", "LX", "LY"; defaults are not written.
    // Whatever was stored, the record holds a valid view afterwards.
    void Store(YXMLItem& item, bool write);
};

// Shows graphs over one common value range: plot area, mapping between
// values and pixels, the visible part of the range (view fractions 0..1 of
// it), axis labels, grid, scale marks lent by owners, snapping, a readout and
// the zoom and scroll gestures. Graphs do the rest.
// Threads: the GUI thread; the owner's marks lock is held while marks paint.
class YGraphEditor : public YGraphEditorBase {
public:
    using LabelFunction = void (*)(YString& text, YGraphEditor& editor, double value);
    using ReadoutFunction = void (*)(YString& text, YGraphEditor& editor, double x, double y);

    // flags
    static constexpr uint8_t kZoomRectangle = 0x01, kScrollDrag = 0x02, kZoomX = 0x04, kZoomY = 0x08,
                             kLabelsX = 0x10, kLabelsY = 0x20, kLabelsY2 = 0x40, kLabelsYFollowView = 0x80;
    // flags2
    static constexpr uint8_t kY2FollowsView = 0x01, kGridX = 0x02, kGridY = 0x04, kAxisLines = 0x08,
                             kDiagonalUp = 0x10, kDiagonalDown = 0x20, kDefaultReadout = 0x40,
                             kCrossHairX = 0x80;
    // flags3
    static constexpr uint8_t kCrossHairY = 0x01;
    static constexpr int32_t kUnsetPosition = 0x7FFFFFFF;
    // The font index of the axis labels.
    static constexpr int32_t kLabelFont = 3;

    YGraphEditor(YControl* parent, const YString& id);
    ~YGraphEditor() override;

    // Appends the graph; with takeRange the first graph gives the full range.
    void AddGraph(YGraph* graph, bool takeRange);
    // The list without the graph (the graph's destructor calls it).
    void ForgetGraph(YGraph* graph) noexcept;
    int32_t GetGraphCount() const noexcept { return int32_t(graphs.size()); }
    YGraph* GetGraph(int32_t index) const { return graphs[size_t(index)]; }
    void InvalidateGraph(YGraph* graph);

    // --- Mapping (control pixels, view fractions, values) ---
    // A plot of one pixel or an empty view maps everything to its start.
    double FractionOfColumn(double x) const noexcept;
    double FractionOfRow(double y) const noexcept;
    double ColumnOfFraction(double u) const noexcept;
    double RowOfFraction(double v) const noexcept;
    double ValueX(double fraction) const noexcept { return minX + (maxX - minX) * fraction; }
    double ValueY(double fraction) const noexcept { return minY + (maxY - minY) * fraction; }
    double ValueY2(double fraction) const noexcept;
    double ViewStartX() const noexcept { return viewStartX.Get(); }
    double ViewEndX() const noexcept { return viewEndX.Get(); }
    double ViewStartY() const noexcept { return viewStartY.Get(); }
    double ViewEndY() const noexcept { return viewEndY.Get(); }
    const YRect& GetPlotRect() const noexcept { return plotRect; }
    // The plot grown by 2 pixels on every side.
    const YRect& GetFrameRect() const noexcept { return frameRect; }
    // From 2 pixels left of the plot to the right edge, from the top to 2 pixels below the plot.
    const YRect& GetChildArea() const noexcept { return childArea; }
    // The control less its shown zoomers: the plot and its label bands.
    const YRect& GetAxesArea() const noexcept { return axesArea; }
    bool IsPlotEmpty() const noexcept { return plotRect.IsEmpty(); }
    bool IsInPlot(int32_t x, int32_t y) const noexcept;

    // --- View and zoom ---
    // axes: 1 horizontal, 2 vertical; a point over the axis labels zooms
    // only that axis, also when its zoom is off or locked.
    void ZoomInAt(YPoint at, int32_t axes);
    void ZoomOutAt(YPoint at, int32_t axes);
    // The view from the zoomers, then refresh and tell every graph.
    void ViewFromZoomers();
    // Every later zoom is written straight into record.
    void LinkView(YGraphViewRecord& record);
    // The nearest grid line of the last paint (view fractions), or f.
    double SnapX(double f);
    double SnapY(double f);

    // --- Programming interface ---
    void SetReadout(const YString& text, uint32_t colour);
    // Null restores the default (FormatPercent).
    void SetXLabelFunction(LabelFunction function);
    void SetYLabelFunction(LabelFunction function);
    void SetY2LabelFunction(LabelFunction function);
    void SetReadoutFunction(ReadoutFunction function);
    // The readout text of a pixel position of the plot, in the full range's values.
    YString FormatPixelPosition(double px, double py);
    static void DefaultReadoutText(YString& text, YGraphEditor& editor, double x, double y);
    void GetXText(YString& text, double value) { xLabel(text, *this, value); }
    void GetYText(YString& text, double value) { yLabel(text, *this, value); }
    void GetY2Text(YString& text, double value) { y2Label(text, *this, value); }
    // The readout box at a point, or next to the cursor (kUnsetPosition);
    // a colour of alpha 0 is derived from the drawer's colour 1.
    void DrawReadout(YDrawer& drawer, const YString& text, uint32_t colour, YPoint at);
    // A box of that size at the point inside the plot, flipped above or left
    // of it when it does not fit; the offsets add the scaled 20 pixels.
    YRect PlaceBox(YPoint at, YPoint boxSize, bool offsetX, bool offsetY) const;
    // No zoom, no axis lines, no labels, no margins.
    void SetPlain();
    // Lays out the plot area, the zoom axes and the graphs' child controls.
    void LayoutPlotArea();

    // --- Control overrides ---
    YPoint GetPreferredSize() override;
    void Arrange() override;
    void Refresh() override;
    void ExpandAndEnable() override;
    void AddManualSubPages(YManualGenerator& generator) override;
    int32_t OnEvent(YInputEvent& event) override;
    int32_t GetMouseCursor(YPoint at, const YBitmap*& custom) override;
    void GetHelpEntry(YXMLItem& item) override;
    void Paint(YDrawer& drawer) override;
    bool WriteWindowState(YXMLItem& element) override;
    void RestoreWindowState(YXMLItem& element) override;

    // The zoom of both axes and their zoomers, "ZoomerX" below the plot and
    // "ZoomerY" right of it.
    YGraphZoomAxis zoomX, zoomY;
    YZoomer* zoomerX = nullptr;
    YZoomer* zoomerY = nullptr;

    // Full range: the values the view fractions 0 and 1 stand for.
    double minX = 0, maxX = 1, minY = 0, maxY = 1, minY2 = 0, maxY2 = 1;
    uint8_t flags = 0xBC, flags2 = 0x0F, flags3 = 0;
    // Mouse position relative to the control, recorded by every paint.
    YPoint cursorPosition;
    // Scales lent by owners; the overrides win when set.
    YScaleMarks* marksX = nullptr;
    YScaleMarks* marksY = nullptr;
    YScaleMarks* marksY2 = nullptr;
    YScaleMarks* marksXOverride = nullptr;
    YScaleMarks* marksYOverride = nullptr;
    YScaleMarks* marksY2Override = nullptr;
    YLock* marksLock = nullptr;
    int32_t labelSpacingX = 60, labelSpacingY = 30;
    int32_t subdivisionsX = 4, subdivisionsY = 4;
    // Alpha 0: from the style.
    uint32_t unitsColour = 0;
    uint32_t gridColour = 0;
    YString readoutText;
    uint32_t readoutColour = 0xFFFFFFFFu;
    YPoint readoutPosition{kUnsetPosition, kUnsetPosition};
    // Zoom rectangle corners, or the grab point of a scroll drag.
    double zoomX1 = 0, zoomY1 = 0, zoomX2 = 0, zoomY2 = 0;
    YEvent<YGraphEditorRecord> beforePaintEvent;

    static constexpr uint32_t kGraphTag = 0x47525048u; // 'GRPH'

private:
    friend class YGraphEditorPainting;
    friend class YGraphChildControl;
    void Zoom(YPoint at, int32_t axes, double factor);
    void CreateZoomers();
    void OnZoomerChanged(YControlRecord*);
    // Brings the zoomers' bars and buttons in line with the zoom values.
    void SyncZoomers();
    double Snap(std::vector<double>& list, bool& ready, double f);
    void TellGraphsViewChanged();
    int32_t Scaled(int32_t length) const;
    YRect Margins() const;
    // The width of the widest end label of the y axis (right: the second
    // one) in the labels' font; 0 without a font or with scale marks.
    int32_t WidestYLabel(bool right) const;

    std::vector<YGraph*> graphs;
    YRect plotRect;
    YRect frameRect;
    YRect childArea;
    YRect axesArea;
    // The size at which the client rectangle was last arranged.
    YPoint arrangedSize{-1, -1};
    YLinkedView viewStartX, viewEndX{1}, viewStartY, viewEndY{1};
    LabelFunction xLabel, yLabel, y2Label;
    ReadoutFunction readout;
    std::vector<double> snapX, snapY;
    bool snapXReady = false, snapYReady = false;
};

// The child control that paints one graph when the GUI draws without the
// GPU; it takes no input, the editor gets the mouse over the plot.
class YGraphChildControl : public YControl {
public:
    YGraphChildControl(YGraphEditor& editor, YGraph& graph);
    void Paint(YDrawer& drawer) override;

    YGraphEditor& editor;
    YGraph& graph;
};

// Its brightest version for a dark colour, black for a bright one; alpha kept.
uint32_t ContrastColour(uint32_t colour);
// Outlined, filled box with the text aligned left and top inside.
void DrawTextBox(YDrawer& drawer, const YString& text, uint32_t textColour, uint32_t boxColour, YFont* font,
                 YRect r);
// A selection rectangle in drawer colour n (ordered corners), outlined in
// the near-black opaque colour of n's bytes.
void PaintSelectionRect(YDrawer& drawer, YRect r, int32_t n);

// The default label text: FormatPercent of the value.
void FormatPercentLabel(YString& text, YGraphEditor& editor, double value);
// A time label (FormatTimeValue).
void FormatTimeLabel(YString& text, YGraphEditor& editor, double value);
