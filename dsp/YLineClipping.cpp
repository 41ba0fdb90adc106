#include "dsp/YLineClipping.h"

#include <utility>

namespace {

int OutCode(const YClipRect& r, const YClipPoint& p) {
    return (p.x < r.left ? 1 : 0) | (p.x > r.right ? 2 : 0) | (p.y < r.top ? 4 : 0) |
           (p.y > r.bottom ? 8 : 0);
}

// base + a * b / c, truncating. The result lies between the segment's ends,
// but differences of 32-bit coordinates need 33 bits and their product 65,
// so it is formed in 128 bits. c is never 0 where it is called (the segment
// spans the edge it meets).
int32_t Moved(int32_t base, int64_t a, int64_t b, int64_t c) {
    return int32_t(base + int64_t(__int128(a) * b / c));
}

} // namespace

bool ClipLineToRect(const YClipRect& r, YClipPoint& p0, YClipPoint& p1) noexcept {
    if (r.right < r.left || r.bottom < r.top) return false;
    if (p1.x < p0.x) std::swap(p0, p1);
    if (OutCode(r, p0) & OutCode(r, p1)) return false;

    if (p0.x < r.left) {
        p0.y = Moved(p0.y, int64_t(p1.y) - p0.y, int64_t(r.left) - p0.x, int64_t(p1.x) - p0.x);
        p0.x = r.left;
    }
    if (p1.x > r.right) {
        p1.y = Moved(p1.y, int64_t(p0.y) - p1.y, int64_t(p1.x) - r.right, int64_t(p1.x) - p0.x);
        p1.x = r.right;
    }
    if (OutCode(r, p0) & OutCode(r, p1)) return false;

    const bool belowBottom = p0.y > r.bottom || p1.y > r.bottom;
    if (p0.y < r.top || p1.y < r.top) {
        if (p0.y >= r.top) {
            p1.x = Moved(p1.x, int64_t(p1.x) - p0.x, int64_t(r.top) - p1.y, int64_t(p1.y) - p0.y);
            p1.y = r.top;
        } else {
            p0.x = Moved(p0.x, int64_t(r.top) - p0.y, int64_t(p1.x) - p0.x, int64_t(p1.y) - p0.y);
            p0.y = r.top;
        }
    }
    if (belowBottom) {
        if (p0.y > r.bottom) {
            p0.x = Moved(p0.x, int64_t(p0.x) - p1.x, int64_t(p0.y) - r.bottom, int64_t(p1.y) - p0.y);
            p0.y = r.bottom;
        } else {
            p1.x = Moved(p1.x, int64_t(p0.x) - p1.x, int64_t(p1.y) - r.bottom, int64_t(p1.y) - p0.y);
            p1.y = r.bottom;
        }
    }
    return true;
}
