/*
 * Cuts a segment to a rectangle in place, once in integers and once in reals. Both forms put the
 * end points in x order, reject a segment whose ends lie beyond one common edge, move the ends to
 * the left and right edges, test again, and then do the same for the top and bottom edges. The
 * second test relies on the points the x stage has already moved.
 */
#include "graphics/YLineClipping.h"

#include <utility>

namespace {

// Bits 1, 2, 4 and 8 mean x below x1, x above x2, y below y1 and y above y2. A point on an edge
// has code 0, so edges count as inside; in a rectangle from 0 to 10, the point (-5, 12) has code 1
// | 8 = 9.
template <typename Rect, typename Point> int OutCode(const Rect& r, const Point& p) noexcept {
    return (p.x < r.x1 ? 1 : 0) | (p.x > r.x2 ? 2 : 0) | (p.y < r.y1 ? 4 : 0) | (p.y > r.y2 ? 8 : 0);
}

// base + a * b / c. Differences of 32-bit coordinates need 33 bits and
// their product 66; the result lies between the segment's ends. c is never 0
// where it is called: the segment crosses the edge it meets.
int32_t Moved(int32_t base, int64_t a, int64_t b, int64_t c) noexcept {
    return int32_t(base + int64_t(__int128(a) * b / c));
}

} // namespace

bool ClipLineToRect(const YRect& r, YPoint& p, YPoint& q) noexcept {
    if (r.x2 < r.x1 || r.y2 < r.y1) return false;
    // With p leftmost, and both ends not beyond the same side, only p can need the left edge and
    // only q the right, so the x stage has one branch per edge.
    if (p.x > q.x) std::swap(p, q);
    int codes = OutCode(r, p) | OutCode(r, q);
    if (OutCode(r, p) & OutCode(r, q)) return false;
    // For edges 0 to 10, p (-10, 5) and q (2, -19) give p.y = 5 + (-24 * 10) / 12 = -15. Both ends
    // are then above the rectangle, which the first test could not tell.
    if (codes & 1) {
        p.y = Moved(p.y, int64_t(q.y) - p.y, int64_t(r.x1) - p.x, int64_t(q.x) - p.x);
        p.x = r.x1;
    }
    if (codes & 2) {
        q.y = Moved(q.y, int64_t(p.y) - q.y, int64_t(q.x) - r.x2, int64_t(q.x) - p.x);
        q.x = r.x2;
    }
    if (OutCode(r, p) & OutCode(r, q)) return false;
    // The x stage changes y values, so the earlier codes no longer hold for the y stage.
    codes = OutCode(r, p) | OutCode(r, q);
    if (codes & 4) {
        // The order by x says nothing about y, so either end may be the one outside.
        if (p.y < r.y1) {
            p.x = Moved(p.x, int64_t(r.y1) - p.y, int64_t(q.x) - p.x, int64_t(q.y) - p.y);
            p.y = r.y1;
        } else {
            q.x = Moved(q.x, int64_t(q.x) - p.x, int64_t(r.y1) - q.y, int64_t(q.y) - p.y);
            q.y = r.y1;
        }
    }
    if (codes & 8) {
        if (p.y > r.y2) {
            p.x = Moved(p.x, int64_t(p.x) - q.x, int64_t(p.y) - r.y2, int64_t(q.y) - p.y);
            p.y = r.y2;
        } else {
            q.x = Moved(q.x, int64_t(p.x) - q.x, int64_t(q.y) - r.y2, int64_t(q.y) - p.y);
            q.y = r.y2;
        }
    }
    return true;
}

bool ClipLineToRectD(const YRectF& r, YPointF& p, YPointF& q) noexcept {
    // An empty or very thin rectangle is refused before the points are touched.
    if (r.x1 + 1e-10 >= r.x2 || r.y1 + 1e-10 >= r.y2) return false;
    if (p.x > q.x) std::swap(p, q);
    if (OutCode(r, p) & OutCode(r, q)) return false;
    int codes = OutCode(r, p) | OutCode(r, q);
    if (codes & 1) {
        p.y = p.y + ((q.y - p.y) * (r.x1 - p.x)) / (q.x - p.x);
        p.x = r.x1;
    }
    if (codes & 2) {
        q.y = q.y + ((p.y - q.y) * (q.x - r.x2)) / (q.x - p.x);
        q.x = r.x2;
    }
    if (OutCode(r, p) & OutCode(r, q)) return false;
    codes = OutCode(r, p) | OutCode(r, q);
    // Rejection above ensures that at most one end is beyond this edge, so the two y values differ
    // and the division is by a nonzero number.
    if (codes & 4) {
        if (p.y >= r.y1) {
            q.x = q.x + ((q.x - p.x) * (r.y1 - q.y)) / (q.y - p.y);
            q.y = r.y1;
        } else {
            p.x = p.x + ((r.y1 - p.y) * (q.x - p.x)) / (q.y - p.y);
            p.y = r.y1;
        }
    }
    if (codes & 8) {
        if (p.y <= r.y2) {
            q.x = q.x + ((q.x - p.x) * (q.y - r.y2)) / (p.y - q.y);
            q.y = r.y2;
        } else {
            p.x = p.x + ((q.x - p.x) * (p.y - r.y2)) / (p.y - q.y);
            p.y = r.y2;
        }
    }
    return true;
}
