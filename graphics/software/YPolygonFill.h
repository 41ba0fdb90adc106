#pragma once
#include <cstdint>

#include "core/YArray.h"
#include "graphics/YBitmap.h"
#include "graphics/YGeometry.h"
#include "graphics/YMixingMode.h"

// One edge of a polygon outline as the scan fill takes it: whole-pixel end
// points, the upper one first, and the direction the outline runs along it.
// Horizontal edges are never recorded.
struct YPolygonEdge {
    int32_t x;    // 16.16 x of the upper end (topX << 16), as the builders set it
    int32_t topX; // the upper end point: the first row the edge covers
    int32_t topY;
    int32_t bottomX; // the lower end point: the last row it covers
    int32_t bottomY;
    int32_t winding; // +1 when the outline runs downward along the edge, -1 upward
    constexpr bool operator==(const YPolygonEdge&) const noexcept = default;
};

// Room for small outlines without touching the heap.
using YPolygonEdgeList = YAlignedArray<YPolygonEdge, 16>;

// The scanline fill behind the software drawer's triangles and polygons:
// non-zero winding, whole-pixel spans from the ceiling of the left x to the
// floor of the right x with at least one pixel, each pixel blended once,
// no anti-aliasing. Threads: the GUI thread that paints.
namespace YPolygonFill {

// The x range that the 16.16 edge x can hold.
constexpr int32_t kMinX = -32768;
constexpr int32_t kMaxX = 32767;

// Fills an empty list with the records of the closed outline through count
// points (each moved by offset; real points truncated toward zero): the
// closing edge from the last point to the first comes first, then the edges
// in list order. A count of 0 or less gives no records. Returns false, the
// list left empty, when
// a point lies outside what the fill can hold: x outside kMinX..kMaxX, y
// outside 32 bits, or a real coordinate that is not finite.
bool BuildOutline(const YPoint* points, int32_t count, const YPoint& offset, YPolygonEdgeList& edges);
bool BuildOutline(const YPointF* points, int32_t count, const YPoint& offset, YPolygonEdgeList& edges);

// Fills the inside of the outline in a mode 1 to 26, cut to the bitmap's
// clip rectangle; sorts the list in place (by top row, x, bottom x, top x,
// equal records in list order). Rows start at the clip's top and each row's
// spans depend on that row alone, so a clipped fill equals the whole one
// inside the clip. An edge list that does not close (a winding sum that
// never returns to 0) leaves the rest of such a row empty.
void ScanFill(YBitmap& bitmap, YPolygonEdgeList& edges, const uint32_t& colour, YMixingMode mode);

} // namespace YPolygonFill
