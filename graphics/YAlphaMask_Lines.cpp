/*
 * Adds anti-aliased lines and discs to a mask, saturating each pixel at 255. AddLine orders the
 * end points by x, lets ClipSegment shorten the segment, then walks it in steps of about one pixel
 * and spreads each position over four neighbouring pixels. AddCircle goes row by row, with
 * distance coverage at the two ends and one constant amount between them. Both raise the changed
 * flag once they have drawn.
 */
#include <algorithm>
#include <cmath>

#include "graphics/YAlphaMask.h"
#include "graphics/YGeometry.h"

namespace {

// Cuts the segment to [x1, x2] x [y1, y2] (Liang and Barsky); false when
// nothing is left.
bool ClipSegment(YPointF& a, YPointF& b, double x1, double y1, double x2, double y2) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    // The distances from the start to the left, right, top and bottom sides; a negative one means
    // that the start lies outside that side.
    const double q[4] = {a.x - x1, x2 - a.x, a.y - y1, y2 - a.y};
    for (int32_t i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        // A negative p enters through the side and raises t0, a positive one leaves and lowers t1.
        // From (-10, 0) to (10, 0) with x held to 0..4, t0 becomes 10/20 and t1 14/20, which
        // leaves x = 0 to 4.
        if (p[i] < 0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
        if (t0 > t1) return false;
    }
    // Kept aside because the new b is still computed from the old a.
    const YPointF start{a.x + t0 * dx, a.y + t0 * dy};
    b = {a.x + t1 * dx, a.y + t1 * dy};
    a = start;
    return true;
}

} // namespace

void YAlphaMask::AddLine(YPointF from, YPointF to, uint8_t intensity) noexcept {
    if (!GetBytes()) return;
    const YRect& c = GetClipRect();
    if (!(double(c.x2) - c.x1 > 1e-10) || !(double(c.y2) - c.y1 > 1e-10)) return;
    if (!std::isfinite(from.x) || !std::isfinite(from.y) || !std::isfinite(to.x) || !std::isfinite(to.y))
        return;
    // The walk below runs while x <= to.x, so x must not fall from start to end.
    if (from.x > to.x) std::swap(from, to);
    if (!ClipSegment(from, to, c.x1, c.y1, c.x2, c.y2)) return;

    auto add = [&](int32_t x, int32_t y, int32_t weight) {
        // The bounds test is needed even after clipping, since plot also touches the pixels one to
        // the right and one below.
        if ((weight >> 8) == 0 || x < c.x1 || x > c.x2 || y < c.y1 || y > c.y2) return;
        uint8_t& coverage = At(x, y);
        coverage = uint8_t(std::min(255, coverage + (((weight >> 8) * (intensity + 1)) >> 8)));
    };
    auto plot = [&](double x, double y) {
        const int32_t ix = int32_t(x), iy = int32_t(y);
        // The fractions become weights: at (3.5, 2.25) fx is 127 and fy 63, so both upper pixels
        // get 96 and both lower ones 31, before scaling by intensity.
        const int32_t fx = int32_t((x - std::trunc(x)) * 255), fy = int32_t((y - std::trunc(y)) * 255);
        add(ix + 1, iy + 1, (fx + 1) * fy);
        add(ix + 1, iy, (fx + 1) * (255 - fy));
        add(ix, iy + 1, (256 - fx) * fy);
        add(ix, iy, (256 - fx) * (255 - fy));
    };
    const double dx = to.x - from.x, dy = to.y - from.y;
    const double length = std::hypot(dx, dy);
    // A segment of no length gets stepX = 1, so the loop plots its single point once and ends.
    const double stepX = length > 0 ? dx / length : 1, stepY = length > 0 ? dy / length : dy;
    double x = from.x, y = from.y;
    // A vertical line has stepX = 0, and the loop on x would never end.
    if (std::fabs(stepX) >= 0.001) {
        for (; x <= to.x; x += stepX, y += stepY) plot(x, y);
    } else {
        // Nearly vertical: walk the height.
        const double low = std::min(from.y, to.y), high = std::max(from.y, to.y);
        x = from.y <= to.y ? from.x : to.x;
        const double step = std::max(std::fabs(stepY), 1e-3);
        for (y = low; y <= high; y += step, x += stepX) plot(x, y);
    }
    SetChanged();
}

void YAlphaMask::AddCircle(YPoint centre, int32_t r, uint8_t value) noexcept {
    const int64_t cx = centre.x, cy = centre.y;
    // A radius of 0 would take the root of a negative number in the end pixels.
    if (!GetBytes() || r < 1 || clip.x2 < cx - r || cx + r < clip.x1 || clip.y2 < cy - r || cy + r < clip.y1)
        return;
    const int32_t k = value + 1;
    // Equals value, as 255 * (value + 1) / 256 rounds down to it.
    const int32_t inner = (k * 255) / 256;
    auto add = [](uint8_t& pixel, int32_t amount) { pixel = uint8_t(std::min(255, pixel + amount)); };
    const int64_t firstRow = std::max<int64_t>(-r, clip.y1 - cy),
                  lastRow = std::min<int64_t>(r, clip.y2 - cy);
    for (int64_t dy = firstRow; dy <= lastRow; ++dy) {
        const float off = float(std::llabs(dy)) - 0.5f;
        const float square = float(r) * float(r) - off * off;
        if (square < 0) continue;
        const int64_t h = int64_t(std::sqrt(square) + 0.5f);
        const int64_t xs = std::max<int64_t>(-h, clip.x1 - cx), xe = std::min<int64_t>(h, clip.x2 - cx);
        if (xe < xs) continue;
        uint8_t* row = &At(0, int32_t(cy + dy));
        auto edge = [&](int64_t dx) {
            const double a =
                std::max(0.0, std::min(double(r) - std::sqrt(double(dx * dx + dy * dy)) + 1, 1.0));
            return int32_t(std::lround(a * 255)) * k / 256;
        };
        add(row[cx + xs], edge(xs));
        // A row cut to one pixel has both ends in the same place and must be added only once.
        if (xe != xs) add(row[cx + xe], edge(xe));
        for (int64_t dx = xs + 1; dx < xe; ++dx) add(row[cx + dx], inner);
    }
    SetChanged();
}
