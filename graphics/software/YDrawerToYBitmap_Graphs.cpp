// The polylines and the horizontal graph painters of the software drawer.
// A polyline hands each segment to the line instance of the pen's mode and
// leaves the bitmap's pen position at its last point. The graph painters
// close the caller's curve into an outline and fill it through the drawer's
// own FillPolygonF (a graph whose colour source changes along or down it
// is filled column by column); the curve comes by const reference, so the
// outline is built in a list of the painter's own and the caller's list is
// never changed, whatever fails.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/YException.h"
#include "graphics/software/YDrawerModes.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "graphics/software/YLineInstances.h"

// Named: the library builds its sources in unity batches.
namespace GraphShapes {

using PointList = YAlignedArray<YPointF, 32>;

bool IsFinite(const YPointF& p) noexcept {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// 32-bit additions that wrap, as the integer points' offsets are given.
YPoint Moved(const YPoint& p, const YPoint& offset) noexcept {
    return {int32_t(uint32_t(p.x) + uint32_t(offset.x)), int32_t(uint32_t(p.y) + uint32_t(offset.y))};
}

} // namespace GraphShapes

void YDrawerToYBitmap::PolyLine(const YPoint* points, int32_t count, const YLinePen& pen,
                                const YPoint& origin) {
    GuardBorder("YDrawerToYBitmap::PolyLine", [&] {
        if (!IsDrawingMode(pen.mode) || !HasDrawablePixels(target) || !points || count < 2) return;
        const auto segment = YLineInstances::kInteger[size_t(pen.mode) - 1];
        const uint32_t colour = pen.colour;
        YPoint previous = GraphShapes::Moved(points[0], origin);
        target->penPosition = previous;
        for (int32_t i = 1; i < count; ++i) {
            const YPoint point = GraphShapes::Moved(points[i], origin);
            if (point == previous) continue;
            segment(*target, previous, point, &colour);
            target->penPosition = point;
            previous = point;
        }
    });
}

// Points that are not finite are passed over as if absent.
void YDrawerToYBitmap::PolyLineF(const YAlignedArray<YPointF, 32>& points, const YLinePen& pen,
                                 const YPoint& origin) {
    GuardBorder("YDrawerToYBitmap::PolyLine", [&] {
        const int32_t count = points.Count();
        if (!IsDrawingMode(pen.mode) || !HasDrawablePixels(target) || count < 2) return;
        const auto segment = YLineInstances::kReal[size_t(pen.mode) - 1];
        const uint32_t colour = pen.colour;
        const auto moved = [&](const YPointF& p) { return YPointF{p.x + origin.x, p.y + origin.y}; };
        int32_t i = 0;
        while (i < count && !GraphShapes::IsFinite(moved(points[i]))) ++i;
        if (i == count) return;
        YPointF previous = moved(points[i]);
        target->realPenPosition = previous;
        for (++i; i < count; ++i) {
            const YPointF point = moved(points[i]);
            if (!GraphShapes::IsFinite(point)) continue;
            if (std::fabs(previous.x - point.x) < 1e-10 && std::fabs(previous.y - point.y) < 1e-10) continue;
            segment(*target, previous, point, colour);
            target->realPenPosition = point;
            previous = point;
        }
    });
}

void YDrawerToYBitmap::PaintHorizontalPolyLine(const YAlignedArray<YPointF, 32>& points, const YLinePen& pen,
                                               const YPoint& origin) {
    PolyLineF(points, pen, origin);
}

// One colour for the whole graph: the curve, down to the baseline under its
// last point, back along the baseline under its first, closed by the
// polygon fill (the mode is the fill's to test). A source whose colour
// changes along the curve or towards the baseline is painted column by
// column instead, each column in the colour of its position (between the
// points' positions i / n, as the GL strip blends them), shaded to the base
// colour at the baseline where the source says so.
void YDrawerToYBitmap::PaintHorizontalGraph(const YAlignedArray<YPointF, 32>& curve, int32_t baseline,
                                            const YColorGradient* colours, YMixingMode mode,
                                            const YPoint& origin) {
    GuardBorder("YDrawerToYBitmap::PaintHorizontalGraph", [&] {
        const int32_t count = curve.Count();
        if (count < 2 || !colours) return;
        const float step = 1.0f / float(count);
        const uint32_t colour = colours->GetColorAt(0);
        bool plain = colours->IsVerticallyUniform();
        for (int32_t i = 1; plain && i < count; ++i) plain = colours->GetColorAt(float(i) * step) == colour;
        if (plain) {
            GraphShapes::PointList outline;
            outline.SetCapacity(count + 2);
            for (const YPointF& p : curve) outline.Add(p);
            outline.Add(YPointF{curve[count - 1].x, double(baseline)});
            outline.Add(YPointF{curve[0].x, double(baseline)});
            FillPolygonF(outline, colour, mode, origin);
            return;
        }
        PaintGraphColumns(curve, baseline, *colours, mode, origin);
    });
}

void YDrawerToYBitmap::PaintGraphColumns(const YAlignedArray<YPointF, 32>& curve, int32_t baseline,
                                         const YColorGradient& colours, YMixingMode mode,
                                         const YPoint& origin) {
    const int32_t count = curve.Count();
    const bool uniform = colours.IsVerticallyUniform();
    // A far origin saturates the coordinates instead of wrapping them round.
    const auto saturated = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    const int32_t base = saturated(int64_t(baseline) + origin.y);
    const YRect clip = GetClipRect();
    for (int32_t i = 0; i + 1 < count; ++i) {
        const YPointF a = curve[i], b = curve[i + 1];
        if (!std::isfinite(a.x) || !std::isfinite(b.x) || !(b.x > a.x)) continue;
        // Columns whose left edge lies in [a.x, b.x); the last point adds its own.
        const bool last = i + 2 == count;
        const double from = std::ceil(a.x), to = last ? std::floor(b.x) : std::ceil(b.x) - 1;
        // Only the columns inside the clip: a curve a billion pixels wide paints a few.
        const double left = std::max({from, -1e9, double(clip.x1) - origin.x});
        const double right = std::min({to, 1e9, double(clip.x2) - origin.x});
        for (double column = left; column <= right; column += 1) {
            const double t = (column - a.x) / (b.x - a.x);
            const double y = a.y + (b.y - a.y) * t;
            if (!std::isfinite(y)) continue;
            const float position = (float(i) + float(t)) / float(count);
            const uint32_t top = colours.GetColorAt(position);
            const int32_t x = saturated(int64_t(column) + origin.x);
            const int32_t row = saturated(std::lround(std::clamp(y, -1e9, 1e9)) + int64_t(origin.y));
            if (uniform) {
                FillRectangle(YRect{x, std::min(row, base), x, std::max(row, base)}, top, mode);
            } else {
                const uint32_t bottom = colours.GetBaseColor(position);
                // Down the column: the curve's colour at the curve, the base colour at the baseline.
                FillRectangleGradient(YRect{x, std::min(row, base), x, std::max(row, base)},
                                      row <= base ? top : bottom, row <= base ? bottom : top, 0, mode);
            }
        }
    }
}

// Along the first curve, back along the second; the fill closes the band.
void YDrawerToYBitmap::PaintHorizontalIntervalGraph(const YAlignedArray<YPointF, 32>& first,
                                                    const YAlignedArray<YPointF, 32>& second,
                                                    const uint32_t& colour, YMixingMode mode,
                                                    const YPoint& origin) {
    GuardBorder("YDrawerToYBitmap::PaintHorizontalIntervalGraph", [&] {
        if (first.Count() < 2) return;
        GraphShapes::PointList outline;
        outline.SetCapacity(first.Count() + second.Count());
        for (const YPointF& p : first) outline.Add(p);
        for (int32_t i = second.Count() - 1; i >= 0; --i) outline.Add(second[i]);
        const uint32_t copy = colour;
        FillPolygonF(outline, copy, mode, origin);
    });
}
