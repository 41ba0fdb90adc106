/*
 * Draws a draggable line with an optional label across a graph editor's plot and writes the
 * dragged position back into a variable owned elsewhere. A change of view recomputes the linear
 * mapping between axis positions and pixels, and painting, hit testing and dragging all use that
 * mapping, so it must be current before they run. Painting also stores the label's rectangle,
 * which later serves as a grab area. A press near the line or on the label starts a drag bound to
 * one pointer; each move then updates the value, requests a repaint and raises the change event.
 */
#include "gui/graph/YGraphMarker.h"

#include <algorithm>
#include <cmath>

#include "graphics/YDrawer.h"
#include "graphics/YFont.h"
#include "gui/core/YStyleBase.h"

namespace {

constexpr int32_t kGrabDistance = 8;
// Axis units per pixel in a Ctrl drag, independent of the zoom: 10 pixels move the position by
// 0.002.
constexpr double kFineStep = 0.0002;
constexpr int32_t kCursorArrowUpDown = 11, kCursorArrowLeftRight = 12, kCursorHollow = 13;

// Both edges count as inside. The empty label rectangle {0, 0, -1, -1} therefore contains no
// point.
bool Inside(const YRect& r, YPoint p) {
    return p.x >= r.x1 && p.x <= r.x2 && p.y >= r.y1 && p.y <= r.y2;
}

} // namespace

// Range 0 to 10 with view 0.2 to 0.6 on pixels 100 to 500 gives a visible start of 2, a span of 4
// and a scale of 100, so position 4 lands on pixel (4 - 2) * 100 + 100 = 300.
void YGraphMarker::UpdateTransform(const YRect& view, double startX, double endX, double startY,
                                   double endY) {
    double minX, maxX, minY, maxY;
    GetRange(minX, maxX, minY, maxY);
    const auto map = [](YGraphAxis& axis, double low, double high, double start, double end, bool follows,
                        double from, double to) {
        const double span = high - low;
        const double visibleStart = follows ? low + start * span : low;
        double visibleSpan = follows ? (end - start) * span : span;
        // An empty range maps onto one pixel line, never through a division by zero.
        if (!(std::abs(visibleSpan) > 1e-300)) visibleSpan = 1;
        axis.scale = (to - from) / visibleSpan;
        // A view without extent has scale 0. The inverse is then 0 too, and every pixel maps back
        // to the visible start.
        axis.inverseScale = std::abs(axis.scale) > 1e-300 ? 1 / axis.scale : 0;
        axis.offset = -visibleStart;
        axis.origin = from;
        // The full range is kept here, not the visible part, so a drag is limited by the range and
        // not by the zoom.
        axis.minimum = low;
        axis.maximum = high;
    };
    map(x, minX, maxX, startX, endX, flags & kFollowViewX, view.x1, view.x2);
    // The bottom edge is passed as the start, which makes the scale negative and puts low values
    // at the bottom.
    map(y, minY, maxY, startY, endY, flags & kFollowViewY, view.y2, view.y1);
}

void YGraphMarker::OnViewChanged(YGraphEditor& owner) {
    UpdateTransform(owner.GetPlotRect(), owner.ViewStartX(), owner.ViewEndX(), owner.ViewStartY(),
                    owner.ViewEndY());
}

// Dereferences value, so callers must have ruled out null.
double YGraphMarker::LinePixel() const {
    return Axis().ToPixel(ValueToAxis(*value));
}

void YGraphMarker::Paint(YGraphEditor& owner, YDrawer& drawer) {
    if (!value) return;
    const YRect saved = drawer.GetClipRect();
    const YRect& plot = owner.GetPlotRect();
    const YRect clip{std::max(saved.x1, plot.x1), std::max(saved.y1, plot.y1), std::min(saved.x2, plot.x2),
                     std::min(saved.y2, plot.y2)};
    // Leaves before the clip is changed, so there is nothing to restore.
    if (clip.x1 > clip.x2 || clip.y1 > clip.y2) return;
    drawer.SetClipRect(clip);
    const uint32_t color = GetColor(owner, drawer);
    const YLinePen pen{color, thick ? drawer.ScaleX(3) : 1, YMixingMode::AlphaBlend};
    const double at = LinePixel();
    if (vertical)
        drawer.LineF({at, double(plot.y1)}, {at, double(plot.y2)}, pen);
    else
        drawer.LineF({double(plot.x1), at}, {double(plot.x2), at}, pen);
    // Set during painting because the editor empties its readout before the graphs and draws it
    // after them.
    if (IsDragging() && readoutWhileDragging) owner.SetReadout(GetValueText(*value), 0);
    const int32_t line = int32_t(std::rint(at));
    PaintLabel(drawer, vertical ? YRect{line, plot.y1, line, plot.y2} : YRect{plot.x1, line, plot.x2, line},
               color);
    drawer.SetClipRect(saved);
}

void YGraphMarker::PaintLabel(YDrawer& drawer, const YRect& line, uint32_t color) {
    // Reset first, so a label that is not drawn cannot be grabbed.
    labelRect = {0, 0, -1, -1};
    YFont* font = drawer.GetFont(0);
    if (label.IsEmpty() || !showLabel || !font) return;
    int32_t w = 0, h = 0;
    font->MeasureText(label, w, h);
    int32_t x1, x2, y1, y2;
    if (vertical) {
        const int32_t x = line.x1;
        // With the line at 200 and a text width of 40, the label spans 158 to 200 before the line,
        // 200 to 242 after it and 179 to 220 centred.
        x1 = labelSide == kBefore ? x - (w + 2) : labelSide == kAfter ? x : x - (w + 2) / 2;
        x2 = labelSide == kBefore ? x : labelSide == kAfter ? x + w + 2 : x1 + w + 1;
        if (labelPosition <= 0) {
            y1 = line.y1;
            y2 = y1 + h + 7;
        } else if (labelPosition >= 1) {
            y2 = line.y2;
            y1 = y2 - h - 7;
        } else {
            // Between the ends, labelPosition is the fraction along the line where the label's
            // middle sits. At 0.5 on rows 0 to 199 with text height 12, the label covers rows 90
            // to 109.
            y1 = line.y1 + int32_t(std::rint(labelPosition * (line.y2 - line.y1 + 1))) - (h + 8) / 2;
            y2 = y1 + h + 7;
        }
        drawer.FillRectangle({x1 - 2, y1 - 1, x2 + 2, y2 + 1}, color, YMixingMode::AlphaBlend);
    } else {
        const int32_t y = line.y1;
        // Before means below the line here, since smaller values lie lower on the screen.
        y1 = labelSide == kBefore ? y : labelSide == kAfter ? y - (h + 2) : y - (h + 2) / 2;
        y2 = labelSide == kBefore ? y + h + 2 : labelSide == kAfter ? y : y1 + h + 1;
        if (labelPosition <= 0) {
            x1 = line.x1;
            x2 = x1 + w + 7;
        } else if (labelPosition >= 1) {
            x2 = line.x2;
            x1 = x2 - w - 7;
        } else {
            x1 = line.x1 + int32_t(std::rint(labelPosition * (line.x2 - line.x1 + 1))) - (w + 8) / 2;
            x2 = x1 + w + 8;
        }
        // d is how far the slanted sides reach out and m the row of the tips of a centred label.
        // The side at an end of the line stays straight, and labels beside the line are widest
        // where they touch it. No case adds more than the six points the array holds.
        const int32_t d = (y2 - y1 + 1) / 2, m = (y1 + y2) / 2;
        YPoint shape[6];
        int32_t count = 0;
        const auto add = [&](int32_t px, int32_t py) { shape[count++] = {px, py}; };
        const int32_t place = labelPosition <= 0 ? 0 : labelPosition >= 1 ? 2 : 1;
        if (labelSide == kBefore) {
            if (place == 0) add(x1, y1), add(x1, y2), add(x2, y2), add(x2 + d, y1);
            if (place == 1) add(x1, y2), add(x2, y2), add(x2 + d, y1), add(x1 - d, y1);
            if (place == 2) add(x2, y1), add(x2, y2), add(x1, y2), add(x1 - d, y1);
        } else if (labelSide == kAfter) {
            if (place == 0) add(x1, y1), add(x1, y2), add(x2 + d, y2), add(x2, y1);
            if (place == 1) add(x1, y1), add(x2, y1), add(x2 + d, y2), add(x1 - d, y2);
            if (place == 2) add(x2, y1), add(x2, y2), add(x1 - d, y2), add(x1, y1);
        } else {
            if (place == 0) add(x1, y1), add(x1, y2), add(x2, y2), add(x2 + d, m), add(x2, y1);
            if (place == 1)
                add(x1, y2), add(x2, y2), add(x2 + d, m), add(x2, y1), add(x1, y1), add(x1 - d, m);
            if (place == 2) add(x2, y1), add(x2, y2), add(x1, y2), add(x1 - d, m), add(x1, y1);
        }
        drawer.FillPolygon(shape, count, color, YMixingMode::AlphaBlend, {});
    }
    labelRect = {x1, y1, x2, y2};
    const uint32_t r = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, b = color & 0xFF;
    // The shift by 23 tests for a brightness below 128. Pure blue gives 255 * 7471, which is below
    // 2^23, so it counts as dark and gets white text.
    const bool dark = ((r * 19595 + g * 38469 + b * 7471) >> 23) == 0;
    const uint32_t ink = (dark ? 0x00FFFFFFu : 0u) | (color & 0xFF000000u);
    drawer.AlignedTextOut(*font, labelRect, label, 25, ink, YMixingMode::AlphaBlend);
}

// The whole label is a grab area, however far it reaches from the line.
bool YGraphMarker::NearLine(YGraphEditor& owner, YPoint p) {
    if (Inside(labelRect, p)) return true;
    const int32_t reach = vertical ? owner.GetStyleInstance().ScaleX(kGrabDistance)
                                   : owner.GetStyleInstance().ScaleY(kGrabDistance);
    return std::abs(LinePixel() - (vertical ? p.x : p.y)) < reach;
}

int32_t YGraphMarker::OnEvent(YGraphEditor& owner, YInputEvent& event) {
    if (!value) return 0;
    // Event positions are converted to the editor's coordinates, in which the line and label
    // rectangle are kept.
    const YPoint p{event.X - owner.totalPosition.x, event.Y - owner.totalPosition.y};
    switch (event.Type) {
    case kLeftDown:
        if (!NearLine(owner, p)) return 0;
        dragPoint = p;
        // Remembers the distance from pointer to line so the line does not jump on the first move:
        // a line at 300 pressed at 304 gives -4, and a move to 310 puts it at 306.
        dragOffset = int32_t(std::rint(LinePixel())) - (vertical ? p.x : p.y);
        dragPointer = event.TouchPoint;
        return 1;
    case kLeftUp:
        // The release of another touch point does not end the drag.
        if (dragPointer != event.TouchPoint) return 0;
        dragPointer = -1;
        return 1;
    case kMouseMove: {
        if (dragPointer < 0 || dragPointer != event.TouchPoint) return 0;
        const YGraphAxis& axis = Axis();
        // Both ways keep to the axis's own range, so a fine drag on an axis
        // that is not 0..1 never jumps.
        const double low = std::min(axis.minimum, axis.maximum), high = std::max(axis.minimum, axis.maximum);
        double a;
        if (event.Modifiers & kModifierCtrl) {
            // A fine drag adds the movement since the last point to the current value. Rows grow
            // downwards, so the vertical difference is reversed to make upward movement increase
            // it.
            const int32_t moved = vertical ? p.x - dragPoint.x : dragPoint.y - p.y;
            a = std::clamp(ValueToAxis(*value) + moved * kFineStep, low, high);
            if (p != dragPoint) dragPoint = owner.SetCursorPosition(dragPoint, p, event.TouchPoint != 0);
        } else {
            a = std::clamp(axis.ToPosition((vertical ? p.x : p.y) + dragOffset), low, high);
            dragPoint = p;
        }
        *value = AxisToValue(a);
        // The value is already stored at this point, so change handlers read the new one.
        owner.InvalidateControl();
        YControlRecord record{nullptr, &owner, this};
        changeEvent.ExecuteImmediately(record);
        return 1;
    }
    default:
        return 0;
    }
}

int32_t YGraphMarker::GetMouseCursor(YGraphEditor& owner, YPoint at, void*) {
    // Tested before the distance, so the drag cursor stays while the pointer is away from the
    // line.
    if (IsDragging()) {
        if (owner.GetModifierKeys() & kModifierCtrl) return kCursorHollow;
        return vertical ? kCursorArrowLeftRight : kCursorArrowUpDown;
    }
    if (!value) return -1;
    if (NearLine(owner, at)) return vertical ? kCursorArrowLeftRight : kCursorArrowUpDown;
    return -1;
}
