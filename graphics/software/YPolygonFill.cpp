#include "graphics/software/YPolygonFill.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "graphics/software/YDrawerModes.h"
#include "graphics/software/YShapePlot.h"

// Named: the library builds its sources in unity batches.
namespace PolygonScan {

struct EdgePoint {
    int32_t x, y;
};

bool Convert(const YPoint& p, const YPoint& offset, EdgePoint& out) noexcept {
    const int64_t x = int64_t(p.x) + offset.x, y = int64_t(p.y) + offset.y;
    if (x < YPolygonFill::kMinX || x > YPolygonFill::kMaxX) return false;
    if (y < std::numeric_limits<int32_t>::min() || y > std::numeric_limits<int32_t>::max()) return false;
    out = {int32_t(x), int32_t(y)};
    return true;
}

// The offset is added before truncating; a NaN fails every comparison.
bool Convert(const YPointF& p, const YPoint& offset, EdgePoint& out) noexcept {
    const double x = double(offset.x) + p.x, y = double(offset.y) + p.y;
    if (!(x > YPolygonFill::kMinX - 1.0 && x < YPolygonFill::kMaxX + 1.0)) return false;
    if (!(y > -2147483649.0 && y < 2147483648.0)) return false;
    out = {int32_t(x), int32_t(y)};
    return true;
}

void AddEdge(YPolygonEdgeList& edges, const EdgePoint& from, const EdgePoint& to) {
    if (from.y == to.y) return;
    const bool down = from.y < to.y;
    const EdgePoint& upper = down ? from : to;
    const EdgePoint& lower = down ? to : from;
    edges.Add(YPolygonEdge{upper.x * 65536, upper.x, upper.y, lower.x, lower.y, down ? 1 : -1});
}

template <typename P>
bool Build(const P* points, int32_t count, const YPoint& offset, YPolygonEdgeList& edges) {
    if (!points || count <= 0) return true;
    if (count > edges.Capacity()) edges.SetCapacity(count);
    EdgePoint previous;
    if (!Convert(points[count - 1], offset, previous)) return false;
    for (int32_t i = 0; i < count; ++i) {
        EdgePoint current;
        if (!Convert(points[i], offset, current)) {
            edges.RemoveAll();
            return false;
        }
        AddEdge(edges, previous, current);
        previous = current;
    }
    return true;
}

// The 16.16 x of an edge on row y, afresh from its end points so no error
// accumulates. The product fits 64 bits while the edge is shorter than 2^31
// rows; a taller one needs 128.
int32_t XAt(const YPolygonEdge& e, int64_t y) noexcept {
    const int64_t t = y - e.topY, dy = int64_t(e.bottomY) - e.topY;
    const int64_t run = (int64_t(e.bottomX) - e.topX) * 65536;
    int64_t q;
    if (dy <= std::numeric_limits<int32_t>::max())
        q = run * t / dy;
    else
        q = int64_t(__int128(run) * t / dy);
    return int32_t(int64_t(e.topX) * 65536 + q);
}

// An edge crossing the row being filled: its x there and its place in the
// sorted edge list, which orders edges of equal x.
struct Active {
    int32_t x;
    int32_t rank;
    bool operator<(const Active& other) const noexcept {
        return x != other.x ? x < other.x : rank < other.rank;
    }
};
using ActiveList = YAlignedArray<Active, 32>;

// An edge counts half on the rows of its own end points, so where one edge
// ends and the next begins the two make one crossing, and at a peak or a
// valley they cancel.
int32_t Weight(const YPolygonEdge& e, int64_t y) noexcept {
    return y == e.topY || y == e.bottomY ? e.winding : 2 * e.winding;
}

template <int Mode> struct ScanInstance {
    static void Run(YBitmap& bitmap, const YPolygonEdge* edges, int32_t count, const uint32_t& colour) {
        const YShapePlot::Clip clip(bitmap.GetClipRect());
        if (clip.IsEmpty()) return;
        int64_t bottom = edges[0].bottomY;
        for (int32_t i = 1; i < count; ++i) bottom = std::max<int64_t>(bottom, edges[i].bottomY);
        const int64_t last = std::min(bottom, clip.y2);

        ActiveList active;
        int32_t next = 0;
        int64_t y = std::max<int64_t>(edges[0].topY, clip.y1);
        while (y <= last) {
            for (; next < count && edges[next].topY <= y; ++next)
                if (edges[next].bottomY >= y) active.Add(Active{0, next});
            if (active.IsEmpty()) {
                if (next >= count) break;
                y = edges[next].topY;
                continue;
            }
            // Last row's order is nearly this row's: an insertion sort.
            Active* list = active.Data();
            const int32_t n = active.Count();
            for (int32_t i = 0; i < n; ++i) {
                Active a{XAt(edges[list[i].rank], y), list[i].rank};
                int32_t k = i;
                for (; k > 0 && a < list[k - 1]; --k) list[k] = list[k - 1];
                list[k] = a;
            }
            FillRow(bitmap, clip, edges, list, n, y, colour);
            int32_t kept = 0;
            for (int32_t i = 0; i < n; ++i)
                if (edges[list[i].rank].bottomY > y) list[kept++] = list[i];
            while (active.Count() > kept) active.RemoveAt(active.Count() - 1, false);
            ++y;
        }
    }

    // The spans of row y by the non-zero rule. Each span is found on the
    // whole row first and then cut to the clip, so the clip never moves one.
    static void FillRow(YBitmap& bitmap, const YShapePlot::Clip& clip, const YPolygonEdge* edges,
                        const Active* list, int32_t n, int64_t y, const uint32_t& colour) {
        int64_t limit = std::numeric_limits<int64_t>::min();
        for (int32_t k = 0; k < n;) {
            const int64_t start = std::max(limit, (int64_t(list[k].x) + 65535) >> 16);
            if (start > clip.x2) return;
            int32_t sum = Weight(edges[list[k].rank], y), m = k + 1;
            for (; m < n; ++m) {
                sum += Weight(edges[list[m].rank], y);
                if (sum == 0) break;
            }
            if (m >= n) return;
            const int64_t end = std::max(start, int64_t(list[m].x) >> 16);
            YShapePlot::Run<Mode>(clip, colour, bitmap, y, start, end);
            limit = end + 1;
            k = m + 1;
        }
    }
};

constexpr auto kScan = MakeModeTable<ScanInstance>();

bool SortsBefore(const YPolygonEdge& a, const YPolygonEdge& b) noexcept {
    if (a.topY != b.topY) return a.topY < b.topY;
    if (a.x != b.x) return a.x < b.x;
    if (a.bottomX != b.bottomX) return a.bottomX < b.bottomX;
    return a.topX < b.topX;
}

} // namespace PolygonScan

bool YPolygonFill::BuildOutline(const YPoint* points, int32_t count, const YPoint& offset,
                                YPolygonEdgeList& edges) {
    return PolygonScan::Build(points, count, offset, edges);
}

bool YPolygonFill::BuildOutline(const YPointF* points, int32_t count, const YPoint& offset,
                                YPolygonEdgeList& edges) {
    return PolygonScan::Build(points, count, offset, edges);
}

void YPolygonFill::ScanFill(YBitmap& bitmap, YPolygonEdgeList& edges, const uint32_t& colour,
                            YMixingMode mode) {
    if (edges.IsEmpty() || !IsDrawingMode(mode) || !HasDrawablePixels(&bitmap)) return;
    // The standard library's stable sort keeps its work buffer on the heap.
    std::stable_sort(edges.begin(), edges.end(), PolygonScan::SortsBefore);
    PolygonScan::kScan[size_t(mode) - 1](bitmap, edges.Data(), edges.Count(), colour);
}
