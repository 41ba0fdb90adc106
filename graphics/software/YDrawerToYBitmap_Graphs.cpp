// The polylines and the horizontal graph painters of the software drawer.
// A polyline hands each segment to the line instance of the pen's mode and
// leaves the bitmap's pen position at its last point. The graph painters
// close the caller's curve into an outline and fill it through the drawer's
// own FillPolygonF; the curve comes by const reference, so the outline is
// built in a list of the painter's own and the caller's list is never
// changed, whatever fails.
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

// The curve, down to the baseline under its last point, back along the
// baseline under its first; the fill closes it. The mode is the fill's to test.
void YDrawerToYBitmap::PaintHorizontalGraph(const YAlignedArray<YPointF, 32>& curve, int32_t baseline,
                                            YGraphColorSource* colours, YMixingMode mode,
                                            const YPoint& origin) {
    GuardBorder("YDrawerToYBitmap::PaintHorizontalGraph", [&] {
        const int32_t count = curve.Count();
        if (count < 2 || !colours) return;
        GraphShapes::PointList outline;
        outline.SetCapacity(count + 2);
        for (const YPointF& p : curve) outline.Add(p);
        outline.Add(YPointF{curve[count - 1].x, double(baseline)});
        outline.Add(YPointF{curve[0].x, double(baseline)});
        // The software drawer fills with one colour: the source's at the curve's start.
        const uint32_t colour = colours->GetColorAt(0);
        FillPolygonF(outline, colour, mode, origin);
    });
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
