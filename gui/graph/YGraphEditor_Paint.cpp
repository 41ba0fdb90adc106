/*
 * Paints a graph editor in layers: axis labels and grid first, then the graphs, then the
 * cross-hair, readout box and zoom rectangle on top. One paint call builds a short-lived painting
 * object around the editor and drawer and runs these three steps. Their order matters beyond
 * layering, because the graph step empties the readout text and refreshes the cursor position that
 * the overlay step reads. An axis comes from its scale marks when they give a layout, and
 * otherwise from evenly spaced default labels and lines. Rectangles include both edges, so a width
 * is x2 - x1 + 1.
 */
#include <algorithm>
#include <cmath>

#include "core/YException.h"
#include "graphics/YDrawer.h"
#include "graphics/YFont.h"
#include "graphics/YLabelContent.h"
#include "graphics/YOffsetDrawer.h"
#include "gui/graph/YGraphEditor.h"
#include "gui/scales/YScaleMarks.h"

namespace {

// Style metrics "GraphGridAlpha", "GraphGridSmallAlpha" and "GraphUnitsAlpha".
constexpr int32_t kGridAlphaMetric = 38, kGridSmallAlphaMetric = 39, kUnitsAlphaMetric = 40;
constexpr int32_t kLabelFont = YGraphEditor::kLabelFont;
constexpr YMixingMode kGraphEditorBlend = YMixingMode::AlphaBlend;

// Replaces the alpha byte and keeps the colour bits. Alpha is capped at 255 first, because a
// larger value would lose its high bits in the shift.
uint32_t WithAlpha(uint32_t colour, uint32_t alpha) {
    return (colour & 0x00FFFFFFu) | (std::min<uint32_t>(alpha, 255) << 24);
}

// Returns only the new alpha, about alpha * factor / 256. The + 1 lets an opaque colour yield the
// factor itself: 255 with factor 100 gives 256 * 100 >> 8 = 100. Alpha 0 stays 0 for every factor.
uint32_t ScaledAlpha(uint32_t colour, int32_t factor) {
    return (((colour >> 24) + 1) * uint32_t(std::clamp(factor, 0, 255))) >> 8;
}

// Callers pass equal x or equal y edges, which makes a line one pixel thick.
void FillLine(YDrawer& drawer, YRect r, uint32_t colour) {
    drawer.FillRectangle(r, colour, kGraphEditorBlend);
}

// Text through the drawer's helper, which moves the rectangle by the
// drawer's offset (the editor paints through one in its window).
void TextOut(YDrawer& drawer, YFont* font, YRect r, const YString& text, uint8_t alignment, uint32_t colour) {
    if (font) drawer.AlignedTextOut(*font, r, text, alignment, colour, kGraphEditorBlend);
}

} // namespace

// Picks a readable counterpart and keeps the alpha. A colour whose brightest channel is 128 or
// more becomes black. A darker one is scaled until that channel is 255, which keeps the hue:
// 0xFF402000 has m = 64 and gives 0xFFFF7F00. Pure black has no hue to scale and becomes white,
// which also avoids a division by zero.
uint32_t ContrastColour(uint32_t colour) {
    const uint32_t r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    const uint32_t m = std::max({r, g, b});
    const uint32_t target = m < 128 ? 255 : 0;
    auto channel = [&](uint32_t value) { return m == 0 ? target : value * target / m; };
    return (colour & 0xFF000000u) | channel(r) << 16 | channel(g) << 8 | channel(b);
}

// Puts the box to the lower right of the point and flips it to the other side on each axis where
// it would pass the plot's edge. With a plot from 100 to 499, a point at 480, width 60 and no
// offset, 480 + 60 passes 499, so the box spans 419 to 478. A box larger than the plot starts at
// the plot's left or top edge.
YRect YGraphEditor::PlaceBox(YPoint at, YPoint boxSize, bool offsetX, bool offsetY) const {
    const YRect& plot = plotRect;
    // The offset keeps the box clear of the cursor, and it is applied on whichever side the box
    // ends up.
    const int32_t dx = offsetX ? Scaled(20) : 0, dy = offsetY ? Scaled(20) : 0;
    YRect box;
    box.y1 = std::max(plot.y1, at.y) + dy;
    if (box.y1 + boxSize.y > plot.y2)
        box.y1 = std::max(plot.y1, std::min(at.y, plot.y2) - boxSize.y - 1 - dy);
    box.x1 = std::max(plot.x1, at.x) + dx;
    if (box.x1 + boxSize.x > plot.x2)
        box.x1 = std::max(plot.x1, std::min(at.x, plot.x2) - boxSize.x - 1 - dx);
    box.x2 = box.x1 + boxSize.x - 1;
    box.y2 = box.y1 + boxSize.y - 1;
    return box;
}

void DrawTextBox(YDrawer& drawer, const YString& text, uint32_t textColour, uint32_t boxColour, YFont* font,
                 YRect r) {
    // Alpha 0 means that no text colour was given, so one is derived from the drawer's colour 1
    // and takes over its alpha.
    if ((textColour >> 24) == 0)
        textColour = WithAlpha(ContrastColour(drawer.GetColor(1)), drawer.GetColor(1) >> 24);
    drawer.Rectangle(r, boxColour, kGraphEditorBlend);
    r = {r.x1 + 1, r.y1 + 1, r.x2 - 1, r.y2 - 1};
    // The frame takes one pixel on each side and the padding another, which is why DrawReadout
    // adds 4 to the measured text size. An opaque box colour fills with alpha 100, so the curves
    // stay visible behind the text.
    drawer.FillRectangle(r, WithAlpha(boxColour, ScaledAlpha(boxColour, 100)), kGraphEditorBlend);
    r = {r.x1 + 1, r.y1 + 1, r.x2 - 1, r.y2 - 1};
    TextOut(drawer, font, r, text, 0, textColour);
}

void PaintSelectionRect(YDrawer& drawer, YRect r, int32_t n) {
    // The corners may come in any order, for instance from a drag to the upper left, so they are
    // sorted before drawing.
    r = {std::min(r.x1, r.x2), std::min(r.y1, r.y2), std::max(r.x1, r.x2), std::max(r.y1, r.y2)};
    const uint32_t fill = drawer.GetColor(n);
    drawer.FillRectangle(r, WithAlpha(fill, ScaledAlpha(fill, 50)), kGraphEditorBlend);
    const uint32_t outline = 0xFF000000u | (uint32_t(n) & 0xFF) << 16 | ((uint32_t(n) >> 8) & 0xFF) << 8 |
                             ((uint32_t(n) >> 16) & 0xFF);
    drawer.Rectangle(r, outline, kGraphEditorBlend);
}

// The editor's paint, step by step.
class YGraphEditorPainting {
public:
    YGraphEditorPainting(YGraphEditor& editor, YDrawer& drawer) : e(editor), drawer(drawer) {}

    // Axes fills the colours, font, spacings and label area below, which PaintMarks, DefaultX and
    // DefaultY read. Graphs and Overlays use none of them, so they can still run after Axes has
    // failed.
    void Axes();
    void Graphs();
    void PaintGraphs();
    void Overlays();

private:
    // One axis as PaintMarks needs it: band is where the scale lays out its labels, while clip
    // also covers the part of the plot that its grid lines cross. The view bounds are fractions of
    // the full range, 0 to 1 when the axis does not follow the view.
    struct Axis {
        YScaleMarks* marks;
        YRect band, clip;
        int32_t orientation;
        double viewStart, viewEnd;
        bool showLabels, grid;
    };
    // True when a mark was visible (the default labels and grid then stay out).
    bool PaintMarks(const Axis& axis, std::vector<double>* snap, bool gridAcross, bool skipEnds,
                    int32_t subdivisions);
    void DefaultX();
    void DefaultY(bool right);

    YGraphEditor& e;
    YDrawer& drawer;
    uint32_t units = 0, major = 0, minor = 0;
    YFont* font = nullptr;
    int32_t spacingX = 60, spacingY = 30;
    YRect control;
};

// Lays the marks out first and draws only if that succeeds, so a false result leaves the axis free
// for the default painting. Labels, grid lines and snap positions then come from the same layout
// and agree with each other. A null snap suppresses the grid as well.
bool YGraphEditorPainting::PaintMarks(const Axis& axis, std::vector<double>* snap, bool vertical,
                                      bool skipEnds, int32_t subdivisions) {
    YScaleLayout layout;
    YScaleLayoutOptions options;
    options.gap = 4;
    options.showLabels = axis.showLabels;
    // Zoomed in so far that too few marks remain to read the axis by, the
    // default labels take over (the first and last marks are always placed,
    // far outside the view).
    if (!axis.marks->Paint(drawer, axis.band, axis.orientation, layout, options, axis.viewStart, axis.viewEnd,
                           kLabelFont))
        return false;
    // One clip serves labels and grid, since marks may be placed outside the view. The caller's
    // clip is put back before returning.
    const YRect savedClip = drawer.GetClipRect();
    drawer.SetClipRect(axis.clip);
    if (axis.showLabels) {
        for (const YScaleMark& mark : layout.labels) {
            // The units colour is set on a local label object just before it is painted.
            YLabelContent copy(YLabelContent::Of(mark.label));
            copy.colour = units;
            copy.Paint(drawer, YRect{mark.boxLeft, mark.boxTop, mark.boxRight, mark.boxBottom}, nullptr, 255);
        }
    }
    if (axis.grid && snap) {
        const YRect& p = e.plotRect;
        auto line = [&](double pixel, uint32_t colour) {
            // The integer pixel of a mark is its truncation, as the scale's boxes.
            const int32_t at = int32_t(pixel);
            FillLine(drawer, vertical ? YRect{p.x1, at, p.x2, at} : YRect{at, p.y1, at, p.y2}, colour);
        };
        // Major lines at the placed marks; minor lines at the positions the
        // scale gave, or, when it gave none, between consecutive marks.
        const std::vector<YScaleMark>& placed = layout.labels;
        for (size_t i = 0; i < placed.size(); ++i) {
            // With axis lines shown, the first and last marks get neither a major line nor a snap
            // position. The intervals next to them still receive minor lines below.
            if (skipEnds && (i == 0 || i + 1 == placed.size())) continue;
            line(placed[i].pixel, major);
            snap->push_back(placed[i].position);
        }
        for (const YScaleGridLine& g : layout.grid) {
            line(g.pixel, minor);
            snap->push_back(g.position);
        }
        if (layout.grid.empty() && subdivisions > 1) {
            for (size_t i = 0; i + 1 < placed.size(); ++i) {
                // Lines use whole pixels while snap positions keep their fractions. Marks at
                // pixels 100 and 150 with 5 subdivisions give lines at 110, 120, 130 and 140; if
                // their positions are 0.2 and 0.3, the snap list gets 0.22, 0.24, 0.26 and 0.28.
                const int32_t p0 = int32_t(placed[i].pixel), p1 = int32_t(placed[i + 1].pixel);
                const double f0 = placed[i].position, f1 = placed[i + 1].position;
                for (int32_t k = 1; k < subdivisions; ++k) {
                    line(p0 + k * (p1 - p0) / subdivisions, minor);
                    snap->push_back(f0 + k * (f1 - f0) / subdivisions);
                }
            }
        }
    }
    drawer.SetClipRect(savedClip);
    return true;
}

// Used when the X axis has no marks or its marks gave no layout. Labels run linearly between the
// values at the two view edges, whatever the axis shows between them. No snap positions are added
// here.
void YGraphEditorPainting::DefaultX() {
    const YRect& p = e.plotRect;
    const int32_t width = p.x2 - p.x1 + 1;
    if (e.flags & YGraphEditor::kLabelsX) {
        const YRect band{p.x1, p.y2 + 1, p.x2, control.y2};
        const double left = e.ValueX(e.ViewStartX()), right = e.ValueX(e.ViewEndX());
        YString text;
        e.GetXText(text, left);
        TextOut(drawer, font, band, text, YLabelContentInterface::kVerticallyCentred, units);
        e.GetXText(text, right);
        TextOut(drawer, font, band, text,
                YLabelContentInterface::kRightAligned | YLabelContentInterface::kVerticallyCentred, units);
        // The two edge labels are already drawn, so only the inner ones follow. A width of 400
        // with spacing 60 gives n = 6 and columns 66, 133, 200, 266 and 333 from the left edge. A
        // plot narrower than the spacing gives n = 0 and no inner labels.
        const int32_t n = width / spacingX;
        for (int32_t k = 1; k < n; ++k) {
            const int32_t column = p.x1 + k * width / n;
            e.GetXText(text, left + k * (right - left) / n);
            TextOut(drawer, font, YRect{column - e.labelSpacingX, band.y1, column + e.labelSpacingX, band.y2},
                    text, YLabelContentInterface::kCentred | YLabelContentInterface::kVerticallyCentred,
                    units);
        }
    }
    if (e.flags2 & YGraphEditor::kGridX) {
        const int32_t subdivisions = std::max(0, e.subdivisionsX);
        // The count is a multiple of the label count, so labels fall on major lines. Width 400,
        // spacings 60 and 30 and 2 subdivisions give 6 * 2 * 2 = 24 steps; every second line is
        // major and every fourth carries a label. With 0 subdivisions the count is 0, so the loop
        // never reaches the modulo by zero.
        const int32_t count = (width / spacingX) * subdivisions * std::max(1, spacingX / spacingY);
        for (int32_t l = 1; l < count; ++l) {
            const int32_t column = p.x1 + l * width / count;
            const bool isMajor = l % subdivisions == 0;
            FillLine(drawer, YRect{column, p.y1, column, p.y2}, isMajor ? major : minor);
        }
    }
}

// Draws the default labels of the left or right axis. Rows are counted upwards from the bottom
// edge, because values grow upwards while pixel rows grow downwards.
void YGraphEditorPainting::DefaultY(bool right) {
    const YRect& p = e.plotRect;
    const int32_t height = p.y2 - p.y1 + 1;
    const bool follow =
        right ? (e.flags2 & YGraphEditor::kY2FollowsView) : (e.flags & YGraphEditor::kLabelsYFollowView);
    // An axis that does not follow the view keeps labelling its full range, 0 to 1, when the user
    // zooms.
    const double v0 = follow ? e.ViewStartY() : 0, v1 = follow ? e.ViewEndY() : 1;
    const bool labels = right ? (e.flags & YGraphEditor::kLabelsY2) : (e.flags & YGraphEditor::kLabelsY);
    if (labels) {
        const double bottom = right ? e.ValueY2(v0) : e.ValueY(v0),
                     top = right ? e.ValueY2(v1) : e.ValueY(v1);
        const YRect band =
            right ? YRect{p.x2 + 4, p.y1, control.x2, p.y2} : YRect{control.x1, p.y1, p.x1 - 4, p.y2};
        const uint8_t side = right ? 0 : YLabelContentInterface::kRightAligned;
        YString text;
        auto label = [&](double value) {
            if (right) {
                e.GetY2Text(text, value);
            } else {
                e.GetYText(text, value);
            }
        };
        // The lowest and highest labels are aligned to the inside of the band's ends, so they stay
        // within the plot's height. The inner labels are centred on their rows instead.
        label(bottom);
        TextOut(drawer, font, band, text, uint8_t(side | YLabelContentInterface::kBottom), units);
        label(top);
        TextOut(drawer, font, band, text, side, units);
        const int32_t n = height / spacingY;
        for (int32_t k = 1; k < n; ++k) {
            const int32_t row = p.y2 - k * height / n;
            label(bottom + k * (top - bottom) / n);
            TextOut(drawer, font, YRect{band.x1, row - 10, band.x2, row + 10}, text,
                    uint8_t(side | YLabelContentInterface::kVerticallyCentred), units);
        }
    }
    // Only the left axis draws the horizontal grid, so a right axis does not blend the same lines
    // a second time. As in DefaultX, 0 subdivisions give an empty loop.
    if (!right && (e.flags2 & YGraphEditor::kGridY)) {
        const int32_t subdivisions = std::max(0, e.subdivisionsY);
        const int32_t count = (height / spacingY) * subdivisions * std::max(1, spacingY / spacingX);
        for (int32_t l = 1; l < count; ++l) {
            const int32_t row = p.y2 - l * height / count;
            FillLine(drawer, YRect{p.x1, row, p.x2, row}, l % subdivisions == 0 ? major : minor);
        }
    }
}

// Resolves the colours, font and spacings first, then paints X, Y and Y2 in turn, each from its
// marks or its defaults, and the diagonals last.
void YGraphEditorPainting::Axes() {
    const YRect& p = e.plotRect;
    // The label bands end where the zoomers begin.
    control = e.axesArea;
    const uint32_t style = e.GetStyleColor(1);
    // A colour with alpha 0 counts as not set; the units and the grid then fall back to style
    // colour 1 and the metrics.
    units = (e.unitsColour >> 24) ? e.unitsColour
                                  : WithAlpha(style, ScaledAlpha(style, drawer.GetMetric(kUnitsAlphaMetric)));
    if (e.gridColour >> 24) {
        major = e.gridColour;
        // Minor lines get half the alpha of the major ones: 255 becomes 128.
        minor = WithAlpha(e.gridColour, ((e.gridColour >> 24) + 1) >> 1);
    } else {
        const uint32_t contrast = ContrastColour(style);
        major = WithAlpha(contrast, ScaledAlpha(style, drawer.GetMetric(kGridAlphaMetric)));
        minor = WithAlpha(contrast, ScaledAlpha(style, drawer.GetMetric(kGridSmallAlphaMetric)));
    }
    font = drawer.GetFont(kLabelFont);
    // Spacings of at least 1 pixel: they divide.
    spacingX = std::max(1, drawer.ScaleX(std::max(1, e.labelSpacingX)));
    spacingY = std::max(1, drawer.ScaleY(std::max(1, e.labelSpacingY)));

    if (e.flags2 & YGraphEditor::kAxisLines) {
        FillLine(drawer, YRect{p.x1, p.y2, p.x2, p.y2}, units);
        FillLine(drawer, YRect{p.x1, p.y1, p.x1, p.y2}, units);
    }
    // The snap lists are rebuilt on each pass. PaintMarks fills them when the marks gave a layout
    // and the grid is on; otherwise they stay empty.
    e.snapX.clear();
    e.snapY.clear();
    e.snapXReady = e.snapYReady = false;
    // Held from before the marks pointers are read until the Y2 axis is done. The label functions
    // called by DefaultX and DefaultY therefore also run under this lock.
    YScopedLock holdMarks = YScopedLock::IfAny(e.marksLock);
    const bool skipEnds = e.flags2 & YGraphEditor::kAxisLines;

    // An override takes precedence over the editor's own marks. Without either, the null test
    // below skips PaintMarks, which dereferences the pointer.
    YScaleMarks* x = e.marksXOverride ? e.marksXOverride : e.marksX;
    const Axis axisX{x,
                     {p.x1, p.y2 + 1, p.x2, control.y2},
                     {p.x1, p.y1, p.x2, control.y2},
                     YScaleMarks::kHorizontal,
                     e.ViewStartX(),
                     e.ViewEndX(),
                     (e.flags & YGraphEditor::kLabelsX) != 0,
                     (e.flags2 & YGraphEditor::kGridX) != 0};
    if (!x || !PaintMarks(axisX, &e.snapX, false, skipEnds, e.subdivisionsX)) DefaultX();

    const bool followY = e.flags & YGraphEditor::kLabelsYFollowView;
    YScaleMarks* y = e.marksYOverride ? e.marksYOverride : e.marksY;
    const Axis axisY{y,
                     {control.x1, p.y1, p.x1 - 4, p.y2},
                     {control.x1, p.y1, p.x2, p.y2},
                     2,
                     followY ? e.ViewStartY() : 0,
                     followY ? e.ViewEndY() : 1,
                     (e.flags & YGraphEditor::kLabelsY) != 0,
                     (e.flags2 & YGraphEditor::kGridY) != 0};
    if (!y || !PaintMarks(axisY, &e.snapY, true, skipEnds, e.subdivisionsY)) DefaultY(false);

    const bool followY2 = e.flags2 & YGraphEditor::kY2FollowsView;
    YScaleMarks* y2 = e.marksY2Override ? e.marksY2Override : e.marksY2;
    // This axis adds no grid and no snap positions. Its marks show their labels whenever they are
    // set; kLabelsY2 is consulted only in DefaultY.
    const Axis axisY2{y2,
                      {p.x2 + 4, p.y1, control.x2, p.y2},
                      {p.x2, p.y1, control.x2, p.y2},
                      2,
                      followY2 ? e.ViewStartY() : 0,
                      followY2 ? e.ViewEndY() : 1,
                      true,
                      false};
    if (!y2 || !PaintMarks(axisY2, nullptr, true, false, 0)) DefaultY(true);
    holdMarks.Unlock();

    // Diagonals over the full range's corners, clipped to the plot.
    if (e.flags2 & (YGraphEditor::kDiagonalUp | YGraphEditor::kDiagonalDown)) {
        const YRect savedClip = drawer.GetClipRect();
        drawer.SetClipRect(p);
        const YLinePen pen{major, 1, kGraphEditorBlend};
        auto at = [&](double u, double v) {
            return YPoint{int32_t(std::lround(e.ColumnOfFraction(u))),
                          int32_t(std::lround(e.RowOfFraction(v)))};
        };
        if (e.flags2 & YGraphEditor::kDiagonalUp) drawer.Line(at(0, 0), at(1, 1), pen);
        if (e.flags2 & YGraphEditor::kDiagonalDown) drawer.Line(at(0, 1), at(1, 0), pen);
        drawer.SetClipRect(savedClip);
    }
}

void YGraphEditorPainting::Graphs() {
    // Emptied before the graphs paint, because a graph may set a readout while painting, as a
    // dragged marker does. Overlays then shows this pass's text and not an old one.
    e.readoutText = YString();
    e.cursorPosition = e.GetCursorPosition();
    // Graphs stay inside the frame (the plot and 2 pixels for markers on
    // its edges), whatever the view cuts off their curves.
    const YRect savedClip = drawer.GetClipRect();
    const YRect& frame = e.frameRect;
    // The frame is intersected with the current clip, so painting never reaches beyond what the
    // caller allowed.
    drawer.SetClipRect(YRect{std::max(frame.x1, savedClip.x1), std::max(frame.y1, savedClip.y1),
                             std::min(frame.x2, savedClip.x2), std::min(frame.y2, savedClip.y2)});
    PaintGraphs();
    drawer.SetClipRect(savedClip);
}

// Walks a copy of the list, so a graph that adds or removes others while painting does not
// invalidate the iterators. The owner test skips a graph that no longer belongs to this editor,
// but the object must still exist, since its fields are read.
void YGraphEditorPainting::PaintGraphs() {
    // Last added first; graphs flagged for it in a second pass over the others.
    const std::vector<YGraph*> painted = e.graphs;
    bool second = false;
    for (auto it = painted.rbegin(); it != painted.rend(); ++it) {
        YGraph* graph = *it;
        // A graph with a child control is painted by YGraphChildControl::Paint and would otherwise
        // appear twice.
        if (graph->owner != &e || !(graph->flags & YGraph::kVisible) || graph->childControl) continue;
        if (graph->flags & YGraph::kSecondPass) {
            second = true;
            continue;
        }
        graph->Paint(e, drawer);
    }
    if (!second) return;
    for (auto it = painted.rbegin(); it != painted.rend(); ++it) {
        YGraph* graph = *it;
        if (graph->owner == &e && graph->Has(YGraph::kVisible | YGraph::kSecondPass) &&
            !graph->childControl) {
            graph->Paint(e, drawer);
        }
    }
}

// Runs after Graphs, since it needs the cursor position and readout text from there.
void YGraphEditorPainting::Overlays() {
    const YRect& p = e.plotRect;
    const YPoint c = e.cursorPosition;
    const bool inside = e.IsInPlot(c.x, c.y);
    if (inside && ((e.flags2 & YGraphEditor::kCrossHairX) || (e.flags3 & YGraphEditor::kCrossHairY))) {
        const uint32_t base = drawer.GetColor(1);
        const uint32_t colour = WithAlpha(base, ScaledAlpha(base, 80));
        if (e.flags3 & YGraphEditor::kCrossHairY) FillLine(drawer, YRect{p.x1, c.y, p.x2, c.y}, colour);
        if (e.flags2 & YGraphEditor::kCrossHairX) FillLine(drawer, YRect{c.x, p.y1, c.x, p.y2}, colour);
    }
    // A readout set by a graph wins over the default one, which shows the values under the cursor
    // and needs the cursor inside the plot.
    if (!e.readoutText.IsEmpty()) {
        e.DrawReadout(drawer, e.readoutText, e.readoutColour, e.readoutPosition);
    } else if ((e.flags2 & YGraphEditor::kDefaultReadout) && inside) {
        YString text;
        e.readout(text, e, e.ValueX(e.FractionOfColumn(c.x)), e.ValueY(e.FractionOfRow(c.y)));
        e.DrawReadout(drawer, text, 0, {YGraphEditor::kUnsetPosition, YGraphEditor::kUnsetPosition});
    }
    if (e.flags & YGraphEditor::kZoomRectangle) {
        // The zoom corners are stored as fractions and turned into pixels here. They follow the
        // drag's direction, so they are sorted before filling.
        YRect r{int32_t(std::lround(e.ColumnOfFraction(e.zoomX1))),
                int32_t(std::lround(e.RowOfFraction(e.zoomY1))),
                int32_t(std::lround(e.ColumnOfFraction(e.zoomX2))),
                int32_t(std::lround(e.RowOfFraction(e.zoomY2)))};
        r = {std::min(r.x1, r.x2), std::min(r.y1, r.y2), std::max(r.x1, r.x2), std::max(r.y1, r.y2)};
        const uint32_t fill = drawer.GetColor(4);
        drawer.FillRectangle(r, WithAlpha(fill, ScaledAlpha(fill, 50)), kGraphEditorBlend);
        drawer.Rectangle(r, 0xFF040000u, kGraphEditorBlend);
    }
}

// Draws the text in a box at the given point, or beside the cursor when at.x is kUnsetPosition.
// Only the unset case uses the offset in PlaceBox. A colour with alpha 0 selects the default text
// colour.
void YGraphEditor::DrawReadout(YDrawer& drawer, const YString& text, uint32_t colour, YPoint at) {
    YFont* font = drawer.GetFont(fontIndex);
    int32_t width = 0, height = 0;
    if (font) font->MeasureText(text, width, height);
    const YPoint boxSize{width + 4, height + 4};
    const bool unset = at.x == kUnsetPosition;
    const YRect box = PlaceBox(unset ? cursorPosition : at, boxSize, unset, unset);
    if ((colour >> 24) == 0) {
        const uint32_t base = drawer.GetColor(1);
        colour = WithAlpha(ContrastColour(base), base >> 24);
    }
    // A light text gets a dark box, a dark text a light one.
    const uint32_t contrast = ContrastColour(colour);
    // Weighted brightness of the contrast colour; the weights add up to 65535, so white gives 254.
    // Black text has white as its contrast and gets the box 0xFFFEFEFE, while white text gets a
    // black box.
    const uint32_t level =
        (((contrast >> 16) & 0xFF) * 19595 + ((contrast >> 8) & 0xFF) * 38469 + (contrast & 0xFF) * 7471) >>
        16;
    const uint32_t boxColour = (colour & 0xFF000000u) | level << 16 | level << 8 | level;
    DrawTextBox(drawer, text, colour, boxColour, font, box);
}

void YGraphEditor::Paint(YDrawer& drawer) {
    if (plotRect.IsEmpty()) return;
    // Handlers run before anything is read for painting, so changes they make to the editor's
    // colours or flags show in this pass.
    YGraphEditorRecord record{nullptr, this};
    beforePaintEvent.ExecuteImmediately(record);
    YGraphEditorPainting painting(*this, drawer);
    // A failing label function or scale loses the axes, not the graphs.
    GuardBorder("YGraphEditor::Paint axes", [&] { painting.Axes(); });
    painting.Graphs();
    painting.Overlays();
}

// The graph paints in the editor's coordinates, and the negative offset moves them into this
// control's own. With childArea starting at x = 50, editor pixel 60 lands on pixel 10 here.
void YGraphChildControl::Paint(YDrawer& drawer) {
    const YRect& area = editor.childArea;
    YOffsetDrawer moved(&drawer, YPoint{-area.x1, -area.y1});
    graph.Paint(editor, moved);
}
