// The filled triangles and polygons of the software drawer: each builds the
// edge list of its closed outline and hands it to the scan fill of its mode.
// An outline with a point the fill cannot hold (x beyond the 16.16 range, y
// beyond 32 bits, a real coordinate that is not finite) draws nothing.
#include <cstdint>

#include "core/YException.h"
#include "graphics/software/YDrawerModes.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "graphics/software/YPolygonFill.h"

// Named: the library builds its sources in unity batches.
namespace PolygonShapes {

template <typename P>
void FillOutline(YBitmap& bitmap, const P* points, int32_t count, const YPoint& offset,
                 const uint32_t& colour, YMixingMode mode) {
    YPolygonEdgeList edges;
    if (YPolygonFill::BuildOutline(points, count, offset, edges))
        YPolygonFill::ScanFill(bitmap, edges, colour, mode);
}

} // namespace PolygonShapes

// The sides third to first, first to second, second to third: the closed
// outline through the three corners in the order given.
void YDrawerToYBitmap::FillTriangle(YPoint a, YPoint b, YPoint c, const uint32_t& colour, YMixingMode mode) {
    GuardBorder("YDrawerToYBitmap::FillTriangle", [&] {
        if (!IsDrawingMode(mode) || !HasDrawablePixels(target)) return;
        const YPoint corners[3] = {a, b, c};
        const uint32_t copy = colour;
        PolygonShapes::FillOutline(*target, corners, 3, YPoint{}, copy, mode);
    });
}

void YDrawerToYBitmap::FillPolygon(const YPoint* points, int32_t count, const uint32_t& colour,
                                   YMixingMode mode, const YPoint& origin) {
    GuardBorder("YDrawerToYBitmap::FillPolygon", [&] {
        if (!IsDrawingMode(mode) || !HasDrawablePixels(target)) return;
        const uint32_t copy = colour;
        PolygonShapes::FillOutline(*target, points, count, origin, copy, mode);
    });
}

void YDrawerToYBitmap::FillPolygonF(const YAlignedArray<YPointF, 32>& points, const uint32_t& colour,
                                    YMixingMode mode, const YPoint& origin) {
    GuardBorder("YDrawerToYBitmap::FillPolygon", [&] {
        if (!IsDrawingMode(mode) || !HasDrawablePixels(target)) return;
        const uint32_t copy = colour;
        PolygonShapes::FillOutline(*target, points.Data(), points.Count(), origin, copy, mode);
    });
}
