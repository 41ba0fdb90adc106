/*
 * Keeps a graph editor's view and plot geometry and passes changes on to its graphs. The view
 * exists in two forms: start and end fractions for each axis, and zoom axes (position and span)
 * that the zoomers edit through links. Zooming and restoring change the zoom axes and then call
 * ViewFromZoomers, which writes the fractions; LayoutPlotArea goes the other way and reloads the
 * zoom axes from the fractions. The vertical zoom axis counts from the top while view fractions
 * count from the bottom, so each crossing between the two forms flips Y.
 */
#include "gui/graph/YGraphEditor.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/YException.h"
#include "core/YValueText.h"
#include "graphics/YFont.h"
#include "gui/controls/YZoomer.h"
#include "gui/core/YStyleBase.h"
#include "gui/core/YWindows.h"
#include "gui/layouts/YCornerLayout.h"
#include "gui/layouts/YObjectLayout.h"
#include "gui/manual/YManualGenerator.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"

namespace {

// Zooming in multiplies the span by this and zooming out divides by it, so one step each way at
// the same place cancels out unless a limit cuts in.
constexpr double kZoomStep = 0.8;
// Leaves room for the smallest view, 1e-10, below the upper end at 1.
constexpr double kLargestMin = 0.9999999999;

// present tells whether a usable number was stored, so it is false for a missing attribute too.
double ReadReal(YXMLItem& item, const char* key, double fallback, bool& present) {
    const YXMLAttribute* attribute = item.FindAttribute(YHashedString(key));
    present = attribute != nullptr;
    if (!attribute) return fallback;
    const double value = attribute->GetValue().GetDouble();
    // A stored NaN or infinity takes the default.
    if (!std::isfinite(value)) {
        present = false;
        return fallback;
    }
    return value;
}

// A default value removes the attribute, so an older stored value cannot survive; ReadReal's
// fallback then supplies the default.
void WriteReal(YXMLItem& item, const char* key, double value, bool isDefault) {
    if (isDefault) {
        item.RemoveAttribute(YHashedString(key));
        return;
    }
    YVariant v;
    v.SetDouble(value);
    item.SetAttribute(YHashedString(key), v);
}

// An unlocked axis is stored as no attribute, and a missing attribute reads back as unlocked.
void StoreLock(YXMLItem& item, bool write, const char* key, bool& value) {
    if (write) {
        if (!value) {
            item.RemoveAttribute(YHashedString(key));
        } else {
            YVariant v;
            v.SetInt(1);
            item.SetAttribute(YHashedString(key), v);
        }
        return;
    }
    const YXMLAttribute* attribute = item.FindAttribute(YHashedString(key));
    value = attribute && attribute->GetValue().GetBool();
}

// Min into 0..0.9999999999, Max into Min + 1e-10..1.
void LimitView(double& minimum, double& maximum) {
    // Must come before the clamping, since std::clamp would let a NaN through.
    if (!std::isfinite(minimum)) minimum = 0;
    if (!std::isfinite(maximum)) maximum = 1;
    minimum = std::clamp(minimum, 0.0, kLargestMin);
    // The minimum wins when the two are crossed: 0.7 and 0.3 become 0.7 and 0.7 + 1e-10, so the
    // span stays positive.
    maximum = std::max(std::min(maximum, 1.0), minimum + 1e-10);
}

} // namespace

// --- Zoom axis ---

void YGraphZoomAxis::Clamp() noexcept {
    // One non-finite member resets both, as the other has no meaning alone.
    if (!std::isfinite(span) || !std::isfinite(position)) {
        position = 0;
        span = 1;
    }
    // The span goes first because it sets the limit of the position: a span of 0.4 allows
    // positions up to 0.6.
    span = std::clamp(span, kSmallestSpan, 1.0);
    position = std::clamp(position, 0.0, 1.0 - span);
}

void YGraphZoomAxis::ZoomAround(double anchor, double factor) noexcept {
    // With position 0.2, span 0.5, anchor 0.4 and factor 0.8, the new span is 0.4 and the position
    // 0.4 - 0.2 * 0.8 = 0.24, so the anchor stays at 40% of the view. The position is scaled by
    // the ratio of the limited span, not by factor, so a zoom stopped by a limit does not make the
    // view drift. The old span must not be 0, which Clamp ensures.
    const double newSpan = std::clamp(span * factor, kSmallestSpan, 1.0);
    // The anchor stays where it is on screen.
    position = anchor + (position - anchor) * (newSpan / span);
    span = newSpan;
    Clamp();
}

void YGraphZoomAxis::ScrollBy(int32_t steps) noexcept {
    // One step is a sixteenth of the visible span, and positive steps move towards 0: with span
    // 0.5, two steps take off 0.0625.
    position -= double(steps) * span / 16;
    Clamp();
}

// --- Stored view ---

void YGraphViewRecord::Store(YXMLItem& item, bool write) {
    if (write) {
        // Limits the record's own members, so after a write the record holds the same values as
        // the item, apart from near-defaults that are left out.
        LimitView(minX, maxX);
        LimitView(minY, maxY);
        WriteReal(item, "MinX", minX, std::fabs(minX) < 1e-10);
        WriteReal(item, "MaxX", maxX, std::fabs(maxX - 1) < 1e-10);
        WriteReal(item, "MinY", minY, std::fabs(minY) < 1e-10);
        WriteReal(item, "MaxY", maxY, std::fabs(maxY - 1) < 1e-10);
    } else {
        bool present = false;
        minX = ReadReal(item, "MinX", 0, present);
        maxX = ReadReal(item, "MaxX", 1, present);
        minY = ReadReal(item, "MinY", 0, present);
        maxY = ReadReal(item, "MaxY", 1, present);
        LimitView(minX, maxX);
        LimitView(minY, maxY);
    }
    StoreLock(item, write, "LX", lockX);
    StoreLock(item, write, "LY", lockY);
}

// --- Base ---

void YGraphEditorBase::ExpandAndEnable() {
    YControl::ExpandAndEnable();
    YGraphEditorRecord record{nullptr, this};
    expandedEvent.ExecuteImmediately(record);
}

void YGraphEditorBase::AddManualSubPages(YManualGenerator& generator) {
    YGraphManualRecord record{nullptr, this, &generator};
    manualEvent.ExecuteImmediately(record);
}

// --- Editor ---

void FormatPercentLabel(YString& text, YGraphEditor&, double value) {
    text = FormatPercent(value);
}

void FormatTimeLabel(YString& text, YGraphEditor&, double value) {
    text = FormatTimeValue(value);
}

YGraphEditor::YGraphEditor(YControl* parent, const YString& id)
    : YGraphEditorBase(parent, id), xLabel(FormatPercentLabel), yLabel(FormatPercentLabel),
      y2Label(FormatPercentLabel), readout(DefaultReadoutText) {
    controlType = 5;
    CreateZoomers();
}

void YGraphEditor::CreateZoomers() {
    zoomerX = new YZoomer(this, YString::Static("ZoomerX"), 1, 0, 1, YZoomer::kAllButtons,
                          YGraphZoomAxis::kSmallestSpan);
    zoomerY = new YZoomer(this, YString::Static("ZoomerY"), 2, 0, 1, YZoomer::kAllButtons,
                          YGraphZoomAxis::kSmallestSpan);
    // The links lead straight into this editor's zoom axes, so the zoomers change them in place
    // and the change event only has to carry the result into the view. The lock link differs:
    // locked is itself a pointer that LinkView redirects, so LinkView must set that link again.
    for (auto [zoomer, axis] : {std::pair{zoomerX, &zoomX}, std::pair{zoomerY, &zoomY}}) {
        zoomer->SetPositionLink(YValueLink<double>::To(&axis->position), false);
        zoomer->SetSpanLink(YValueLink<double>::To(&axis->span), false);
        zoomer->SetLockLink(YValueLink<bool>::To(axis->locked), false);
        zoomer->controlEvents[kChangeEvent].ConnectHandler(this, &YGraphEditor::OnZoomerChanged);
    }
    (new YSideLayout(this, 3))->Add(*zoomerX);
    (new YSideLayout(this, 1))->Add(*zoomerY);
}

void YGraphEditor::OnZoomerChanged(YControlRecord*) {
    ViewFromZoomers();
}

void YGraphEditor::SyncZoomers() {
    if (zoomerX) zoomerX->Recompute(false);
    if (zoomerY) zoomerY->Recompute(false);
}

YGraphEditor::~YGraphEditor() {
    for (YGraph* graph : graphs) {
        // A graph that has since been added to another editor names that one as owner and must
        // keep it.
        if (graph->owner != this) continue;
        graph->owner = nullptr;
        // The child control dies with the control tree.
        graph->childControl = nullptr;
    }
    graphs.clear();
}

void YGraphEditor::AddGraph(YGraph* graph, bool takeRange) {
    graphs.push_back(graph);
    graph->owner = this;
    // Only the first graph can set the value ranges; later ones are shown in the ranges already in
    // place.
    if (takeRange && graphs.size() == 1) graph->GetRange(minX, maxX, minY, maxY);
    if (YWindows::GetGlobalSettings().enable == 0 && (graph->flags & YGraph::kOwnChildControl) &&
        !graph->childControl) {
        graph->childControl = new YGraphChildControl(*this, *graph);
    }
    graph->OnViewChanged(*this);
    InvalidateControl();
}

// Called from the graph's destructor, which has already cleared owner and deleted the child
// control, so only the list entry is left to remove. A graph that is not listed is ignored.
void YGraphEditor::ForgetGraph(YGraph* graph) noexcept {
    auto found = std::find(graphs.begin(), graphs.end(), graph);
    if (found != graphs.end()) graphs.erase(found);
}

void YGraphEditor::InvalidateGraph(YGraph* graph) {
    // A graph with its own child control repaints alone; without one, or for null, the whole
    // editor repaints.
    if (graph && graph->childControl) {
        graph->childControl->InvalidateControl();
    } else {
        InvalidateControl();
    }
}

double YGraphEditor::FractionOfColumn(double x) const noexcept {
    const double width = double(plotRect.x2) - plotRect.x1;
    if (!(width > 0)) return ViewStartX();
    // With a plot from 100 to 300 and a view of 0.25..0.75, column 200 gives 0.5. The result is
    // not held to the view: a column left of the plot gives less than the view's start.
    return ViewStartX() + (ViewEndX() - ViewStartX()) * (x - plotRect.x1) / width;
}

// Rows grow downwards and fractions upwards, so the distance is measured from the plot's bottom
// edge. A plot without height gives the view's start.
double YGraphEditor::FractionOfRow(double y) const noexcept {
    const double height = double(plotRect.y2) - plotRect.y1;
    if (!(height > 0)) return ViewStartY();
    return ViewStartY() + (ViewEndY() - ViewStartY()) * (plotRect.y2 - y) / height;
}

// Inverse of FractionOfColumn, unrounded; fractions outside the view give columns outside the
// plot.
double YGraphEditor::ColumnOfFraction(double u) const noexcept {
    const double span = ViewEndX() - ViewStartX();
    if (!(span > 0)) return plotRect.x1;
    return plotRect.x1 + (u - ViewStartX()) * (double(plotRect.x2) - plotRect.x1) / span;
}

double YGraphEditor::RowOfFraction(double v) const noexcept {
    const double span = ViewEndY() - ViewStartY();
    if (!(span > 0)) return plotRect.y2;
    return plotRect.y2 - (v - ViewStartY()) * (double(plotRect.y2) - plotRect.y1) / span;
}

double YGraphEditor::ValueY2(double fraction) const noexcept {
    return minY2 + (maxY2 - minY2) * fraction;
}

bool YGraphEditor::IsInPlot(int32_t x, int32_t y) const noexcept {
    // All four edges count as inside.
    return x >= plotRect.x1 && x <= plotRect.x2 && y >= plotRect.y1 && y <= plotRect.y2;
}

void YGraphEditor::TellGraphsViewChanged() {
    for (YGraph* graph : graphs) graph->OnViewChanged(*this);
}

void YGraphEditor::ViewFromZoomers() {
    // The axes are limited before SyncZoomers, so the zoomers show the same values that the view
    // gets.
    zoomX.Clamp();
    zoomY.Clamp();
    SyncZoomers();
    viewStartX.Set(zoomX.position);
    viewEndX.Set(zoomX.position + zoomX.span);
    // Flips Y: a zoom position of 0.1 with span 0.3, counted from the top, becomes the view
    // 0.6..0.9.
    viewStartY.Set(1 - (zoomY.position + zoomY.span));
    viewEndY.Set(1 - zoomY.position);
    Refresh();
    TellGraphsViewChanged();
}

void YGraphEditor::Zoom(YPoint at, int32_t axes, double factor) {
    const double u = FractionOfColumn(at.x), v = FractionOfRow(at.y);
    // The place decides first: left of the plot only Y zooms, below it only X. Elsewhere axes
    // chooses, 1 for X and 2 for Y, and each axis also needs its zoom flag set and its lock open.
    // Y anchors are passed as 1 - v because that axis counts from the top.
    if (at.x < plotRect.x1) {
        zoomY.ZoomAround(1 - v, factor);
    } else if (at.y > plotRect.y2) {
        zoomX.ZoomAround(u, factor);
    } else {
        if ((axes & 1) && (flags & kZoomX) && !*zoomX.locked) zoomX.ZoomAround(u, factor);
        if ((axes & 2) && (flags & kZoomY) && !*zoomY.locked) zoomY.ZoomAround(1 - v, factor);
    }
    ViewFromZoomers();
}

void YGraphEditor::ZoomInAt(YPoint at, int32_t axes) {
    Zoom(at, axes, kZoomStep);
}

void YGraphEditor::ZoomOutAt(YPoint at, int32_t axes) {
    Zoom(at, axes, 1 / kZoomStep);
}

void YGraphEditor::LinkView(YGraphViewRecord& record) {
    // A hostile or stale record still gives a valid view.
    LimitView(record.minX, record.maxX);
    LimitView(record.minY, record.maxY);
    // From here on the view reads and writes the record's own fields, and the locks do too, so the
    // record must outlive its use by this editor.
    viewStartX.target = &record.minX;
    viewEndX.target = &record.maxX;
    viewStartY.target = &record.minY;
    viewEndY.target = &record.maxY;
    viewStartX.changed = viewEndX.changed = viewStartY.changed = viewEndY.changed = true;
    zoomX.locked = &record.lockX;
    zoomY.locked = &record.lockY;
    zoomerX->SetLockLink(YValueLink<bool>::To(zoomX.locked), false);
    zoomerY->SetLockLink(YValueLink<bool>::To(zoomY.locked), false);
    // Leads to LayoutPlotArea, which loads the new view into the zoom axes and the zoomers.
    Arrange();
}

double YGraphEditor::Snap(std::vector<double>& list, bool& ready, double f) {
    // No snap positions means no snapping, not snapping to the ends 0 and 1.
    if (list.empty()) return f;
    // The ends and the sorting are added once, on first use. Whoever changes the list afterwards
    // must reset ready, since the search below needs sorted entries.
    if (!ready) {
        list.push_back(0);
        list.push_back(1);
        std::sort(list.begin(), list.end());
        ready = true;
    }
    // The interval of consecutive entries that holds f; outside, the end ones.
    size_t upper = std::upper_bound(list.begin(), list.end(), f + 1e-10) - list.begin();
    // Keeps both neighbours inside the list when f lies outside it: -0.1 gives upper 0, raised to
    // 1.
    upper = std::clamp<size_t>(upper, 1, list.size() - 1);
    const double low = list[upper - 1], high = list[upper];
    // With entries 0, 0.25 and 1, f = 0.5 lies between 0.25 and 1 and snaps to 0.25. An exact tie
    // goes to the higher entry.
    return f - low < high - f ? low : high;
}

double YGraphEditor::SnapX(double f) {
    return Snap(snapX, snapXReady, f);
}

double YGraphEditor::SnapY(double f) {
    return Snap(snapY, snapYReady, f);
}

// Goes from pixel to view fraction to axis value, then lets the readout function write the text. A
// plot without width or height gives the view's start on that axis.
YString YGraphEditor::FormatPixelPosition(double px, double py) {
    const double width = double(plotRect.x2) - plotRect.x1, height = double(plotRect.y2) - plotRect.y1;
    const double nx =
        ViewStartX() + (width > 0 ? (ViewEndX() - ViewStartX()) * (px - plotRect.x1) / width : 0);
    const double ny =
        ViewStartY() + (height > 0 ? (ViewEndY() - ViewStartY()) * (plotRect.y2 - py) / height : 0);
    YString text;
    readout(text, *this, ValueX(nx), ValueY(ny));
    return text;
}

void YGraphEditor::SetReadout(const YString& text, uint32_t colour) {
    readoutText = text;
    readoutColour = colour;
    readoutPosition = {kUnsetPosition, kUnsetPosition};
}

void YGraphEditor::SetXLabelFunction(LabelFunction function) {
    // Null restores the default, so the function pointer can be called without a check.
    xLabel = function ? function : FormatPercentLabel;
}

void YGraphEditor::SetYLabelFunction(LabelFunction function) {
    yLabel = function ? function : FormatPercentLabel;
}

void YGraphEditor::SetY2LabelFunction(LabelFunction function) {
    y2Label = function ? function : FormatPercentLabel;
}

void YGraphEditor::SetReadoutFunction(ReadoutFunction function) {
    readout = function ? function : DefaultReadoutText;
}

void YGraphEditor::DefaultReadoutText(YString& text, YGraphEditor& editor, double x, double y) {
    YString second;
    editor.GetXText(text, x);
    editor.GetYText(second, y);
    text.Append(u'\n');
    text.Append(second);
}

void YGraphEditor::SetPlain() {
    flags &= uint8_t(~(kZoomX | kZoomY | kLabelsX | kLabelsY | kLabelsY2));
    // With the axis lines and all labels off, Margins returns zero and the plot fills the whole
    // area.
    flags2 &= uint8_t(~kAxisLines);
    LayoutPlotArea();
}

int32_t YGraphEditor::Scaled(int32_t length) const {
    const YStyleBase* style = GetStyle();
    return style ? style->ScaleX(length) : length;
}

YRect YGraphEditor::Margins() const {
    if (!(flags2 & kAxisLines) && !(flags & (kLabelsX | kLabelsY | kLabelsY2))) return {0, 0, 0, 0};
    YRect margins{5, 5, 5, 5};
    if (flags & kLabelsX) margins.y2 += Scaled(12);
    // Room for the labels, wider when a label needs it so that none wraps
    // onto a second line: a band runs from the edge to 4 pixels off the
    // plot, 2 pixels wider than its margin.
    if (flags & kLabelsY) margins.x1 += std::max(Scaled(36), WidestYLabel(false) - 2);
    if (flags & kLabelsY2) margins.x2 += std::max(Scaled(36), WidestYLabel(true) - 2);
    return margins;
}

int32_t YGraphEditor::WidestYLabel(bool right) const {
    // Scale marks lay their own labels out in the band.
    const YScaleMarks* marks =
        right ? (marksY2Override ? marksY2Override : marksY2) : (marksYOverride ? marksYOverride : marksY);
    // Zero lets the scaled minimum width in Margins stand; the same holds below when there is no
    // usable font.
    if (marks) return 0;
    // The font lookup and the label functions take a non-const editor, although this measurement
    // is part of the const Margins.
    auto& self = const_cast<YGraphEditor&>(*this);
    YFont* font = GetStyleInstance().GetControlFont(kLabelFont, self, self.GetEffectiveEnabled());
    if (!font || !font->HasFace()) return 0;
    int32_t widest = 0;
    YString text;
    // The labels at the ends: the range's, or the view's when they follow it.
    for (const double at : {0.0, 1.0, ViewStartY(), ViewEndY()}) {
        // A label that fails is not painted either: it needs no room.
        try {
            if (right)
                self.GetY2Text(text, ValueY2(at));
            else
                self.GetYText(text, ValueY(at));
        } catch (const YException&) {
            continue;
        }
        widest = std::max(widest, font->GetTextWidth(text));
    }
    return widest;
}

void YGraphEditor::LayoutPlotArea() {
    const YRect margins = Margins();
    // The zoomers (and whatever else an owner docks at the sides) take their
    // sides of the control first: the area the last arrangement left, while
    // the control still has the size it was arranged at.
    const bool arranged = !clientRect.IsEmpty() && arrangedSize.x == size.x && arrangedSize.y == size.y;
    // Rectangles include their last pixel, so a control 200 wide spans 0 to 199.
    const YRect area = arranged ? clientRect : YRect{0, 0, size.x - 1, size.y - 1};
    axesArea = area;
    plotRect = {area.x1 + margins.x1, area.y1 + margins.y1, area.x2 - margins.x2, area.y2 - margins.y2};
    frameRect = {plotRect.x1 - 2, plotRect.y1 - 2, plotRect.x2 + 2, plotRect.y2 + 2};
    // The area for the graphs' child controls: it reaches beyond the plot up to the area's top and
    // right edges, and 2 pixels out at the left and bottom.
    childArea = {plotRect.x1 - 2, area.y1, area.x2, plotRect.y2 + 2};
    zoomX.visible = (flags & kZoomX) != 0;
    zoomY.visible = (flags & kZoomY) != 0;
    if (zoomerX && zoomerX->Has(YControlFlag::Visible) != zoomX.visible) zoomerX->SetVisible(zoomX.visible);
    if (zoomerY && zoomerY->Has(YControlFlag::Visible) != zoomY.visible) zoomerY->SetVisible(zoomY.visible);
    // Brings a view that was set without the zoomers, as by LinkView, into the zoom axis. An axis
    // whose zoom is switched off keeps its old position and span.
    if (flags & kZoomX) {
        zoomX.position = ViewStartX();
        zoomX.span = ViewEndX() - ViewStartX();
        zoomX.Clamp();
    }
    if (flags & kZoomY) {
        // The flip of ViewFromZoomers in reverse: a view ending at 0.9 starts 0.1 from the top.
        zoomY.position = 1 - ViewEndY();
        zoomY.span = ViewEndY() - ViewStartY();
        zoomY.Clamp();
    }
    SyncZoomers();
    for (YGraph* graph : graphs) {
        graph->OnViewChanged(*this);
        if (graph->childControl) {
            graph->childControl->position = {childArea.x1, childArea.y1};
            graph->childControl->SetSize(int32_t(childArea.Width()), int32_t(childArea.Height()));
        }
    }
}

YPoint YGraphEditor::GetPreferredSize() {
    YPoint largest;
    for (YGraph* graph : graphs) {
        const YPoint wanted = graph->GetMinimalSize(*this);
        // Width and height are taken separately: wishes of 100 x 50 and 60 x 80 give 100 x 80. The
        // margins are added, and the plot gets at least labelSpacingX by 30.
        largest.x = std::max(largest.x, wanted.x);
        largest.y = std::max(largest.y, wanted.y);
    }
    const YRect margins = Margins();
    return {margins.x1 + margins.x2 + std::max(largest.x, labelSpacingX),
            margins.y1 + margins.y2 + std::max(largest.y, 30)};
}

void YGraphEditor::Arrange() {
    YControl::Arrange();
    // Set between the two calls: LayoutPlotArea uses clientRect only while this size still matches
    // the control's.
    arrangedSize = size;
    LayoutPlotArea();
}

void YGraphEditor::Refresh() {
    InvalidateControl();
    LayoutPlotArea();
}

void YGraphEditor::ExpandAndEnable() {
    YGraphEditorBase::ExpandAndEnable();
    for (YGraph* graph : graphs) graph->OnEditorExpanded(*this);
}

void YGraphEditor::AddManualSubPages(YManualGenerator& generator) {
    if (YManualGenerator::Mode() != 2) {
        // Puts the graphs' pages one heading level below the editor's; the level is back in place
        // before the base class raises its manual event.
        ++generator.headingLevel;
        for (YGraph* graph : graphs) graph->AddManualSubPages(*this, generator);
        --generator.headingLevel;
    }
    YGraphEditorBase::AddManualSubPages(generator);
}

bool YGraphEditor::WriteWindowState(YXMLItem& element) {
    bool wrote = YControl::WriteWindowState(element);
    // The view the zoomers show, with their locks.
    YGraphViewRecord view{ViewStartX(), ViewEndX(), ViewStartY(), ViewEndY(), *zoomX.locked, *zoomY.locked};
    view.Store(element.GetOrAddSubItem(YString::FromUtf8("view")), true);
    for (size_t i = 0; i < graphs.size(); ++i) {
        // Graphs are identified by their position in the list, so they must be added in the same
        // order before a restore for each to find its own state.
        YXMLItem& item = element.GetOrAddSubItem(YString::FromUtf8("graph" + std::to_string(i)));
        // SaveToXML stands on the left so that it runs for every graph; the other way round, the
        // first true would skip the rest.
        wrote = graphs[i]->SaveToXML(item) || wrote;
    }
    return wrote;
}

void YGraphEditor::RestoreWindowState(YXMLItem& element) {
    YControl::RestoreWindowState(element);
    for (size_t i = 0; i < graphs.size(); ++i) {
        // A graph without a stored item is not called and keeps its present state.
        if (YXMLItem* item = element.FindSubItem(YString::FromUtf8("graph" + std::to_string(i)))) {
            graphs[i]->LoadFromXML(*item);
        }
    }
    if (YXMLItem* item = element.FindSubItem(YString::FromUtf8("view"))) {
        YGraphViewRecord view;
        // Reading also limits the values, so the spans computed below are at least about 1e-10 and
        // missing attributes give the full range.
        view.Store(*item, false);
        zoomX.position = view.minX;
        zoomX.span = view.maxX - view.minX;
        // Flips Y back to counting from the top: a stored view of 0.6..0.9 gives position 0.1 and
        // span 0.3.
        zoomY.position = 1 - view.maxY;
        zoomY.span = view.maxY - view.minY;
        *zoomX.locked = view.lockX;
        *zoomY.locked = view.lockY;
    }
    // Carries the restored zoom axes into the view fractions; without a stored view it applies the
    // axes as they stand.
    ViewFromZoomers();
}

// --- Child control ---

YGraphChildControl::YGraphChildControl(YGraphEditor& editor, YGraph& graph)
    : YControl(&editor, YString::FromUtf8("GraphChild")), editor(editor), graph(graph) {
    controlType = 1;
    // The child only paints: mouse input passes through it to the editor, which offers events to
    // the graphs itself.
    Set(YControlFlag::MouseTransparent);
    Clear(YControlFlag::HitTestable);
}
