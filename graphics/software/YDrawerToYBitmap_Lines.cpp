// Lines: between integer points (a main pixel per step along the longer
// axis, shared with the next pixel across by the error term), between real
// points (a bilinear splat every pixel of length), and the connected lines
// of LineTo and LineToF. Every plot blends the colour with the effective
// alpha ((colour alpha + 1) x coverage) >> 8, only inside the clip rectangle.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "core/YException.h"
#include "graphics/YLineClipping.h"
#include "graphics/software/YDrawerModes.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "graphics/software/YLineInstances.h"

namespace {

using YPixelBlend::Blend;
using YPixelBlend::EffectiveAlpha;

// The closing note of the real walks: the float 1.2e-38, widened.
constexpr double kWalkTolerance = double(1.2e-38f);

bool IsFinite(const YPointF& p) noexcept {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

bool Inside(const YRect& clip, int64_t x, int64_t y) noexcept {
    return x >= clip.x1 && x <= clip.x2 && y >= clip.y1 && y <= clip.y2;
}

template <int Mode>
inline void Plot(YBitmap& bitmap, int32_t x, int32_t y, uint32_t colour, uint32_t coverage) noexcept {
    Blend<Mode>(bitmap.At(x, y), colour, EffectiveAlpha(colour >> 24, coverage));
}

constexpr const auto& kLine = YLineInstances::kInteger;
constexpr const auto& kLineF = YLineInstances::kReal;

void Count(int32_t& counter) noexcept {
    if (counter < INT32_MAX) ++counter;
}

} // namespace

// Drawn from the left end after the clip, so both directions give the same
// pixels; both end pixels at full coverage, no pixel twice.
template <int Mode>
void YDrawerToYBitmap::Line(YBitmap& bitmap, YPoint from, YPoint to, const uint32_t* colour) noexcept {
    if (!HasDrawablePixels(&bitmap)) return;
    const YRect clip = bitmap.GetClipRect();
    if (!ClipLineToRect(clip, from, to)) return;
    const uint32_t c = *colour;
    const int64_t dx = int64_t(to.x) - from.x, dy = int64_t(to.y) - from.y;
    const int64_t sy = dy > 0 ? 1 : dy < 0 ? -1 : 0;
    const bool xMajor = dx > std::llabs(dy);
    const int64_t d = xMajor ? dx : std::llabs(dy), m = xMajor ? std::llabs(dy) : dx;
    const int64_t majorStep = xMajor ? 1 : sy, minorStep = xMajor ? (sy != 0 ? sy : 1) : 1;
    int64_t major = xMajor ? from.x : from.y, minor = xMajor ? from.y : from.x, e = -d;
    const auto plot = [&](int64_t along, int64_t across, uint32_t coverage) {
        const int64_t x = xMajor ? along : across, y = xMajor ? across : along;
        if (Inside(clip, x, y)) Plot<Mode>(bitmap, int32_t(x), int32_t(y), c, coverage);
    };
    for (int64_t i = 0; i < d; ++i) {
        // The ideal line's offset across, in 1/256 pixel: -128 to 127.
        const int64_t v = (e + d) * 256 / (2 * d);
        plot(major, minor, uint32_t(255 - std::llabs(v)));
        if (v != 0) plot(major, v > 0 ? minor + minorStep : minor - minorStep, uint32_t(std::llabs(v)));
        e += 2 * m;
        major += majorStep;
        if (e >= 0) {
            minor += minorStep;
            e -= 2 * d;
        }
    }
    plot(major, minor, 255);
}

// Splats every step of one pixel of length on the 2 x 2 pixels around the
// point; pixel (i, j) is centred on the point (i, j).
template <int Mode>
void YDrawerToYBitmap::LineF(YBitmap& bitmap, YPointF from, YPointF to, const uint32_t& colour) noexcept {
    if (!HasDrawablePixels(&bitmap) || !IsFinite(from) || !IsFinite(to)) return;
    const YRect clip = bitmap.GetClipRect();
    const YRectF edges{double(clip.x1), double(clip.y1), double(clip.x2), double(clip.y2)};
    // Far points can leave products that are not finite; such a walk would
    // never end.
    if (!ClipLineToRectD(edges, from, to) || !IsFinite(from) || !IsFinite(to)) return;
    const uint32_t c = colour;
    const auto splat = [&](double x, double y) {
        const double ix = std::trunc(x), iy = std::trunc(y);
        // 0 to 254; the points lie in the clip rectangle, so x and y are not negative.
        const uint32_t fx = uint32_t(int32_t((x - ix) * 255.0)) & 255,
                       fy = uint32_t(int32_t((y - iy) * 255.0)) & 255;
        const int64_t px = int64_t(ix), py = int64_t(iy);
        const struct {
            int64_t x, y;
            uint32_t weight;
        } corners[4] = {{px + 1, py + 1, (fx + 1) * fy},
                        {px + 1, py, (fx + 1) * (255 - fy)},
                        {px, py + 1, (256 - fx) * fy},
                        {px, py, (256 - fx) * (255 - fy)}};
        for (const auto& k : corners)
            if (k.weight >= 256 && Inside(clip, k.x, k.y))
                Plot<Mode>(bitmap, int32_t(k.x), int32_t(k.y), c, k.weight >> 8);
    };
    const double dx = to.x - from.x, dy = to.y - from.y, length = std::sqrt(dx * dx + dy * dy);
    double sx = 1, sy = dy;
    if (length != 0) {
        const double r = 1 / length;
        sx = r * dx;
        sy = dy * r;
    }
    if (std::fabs(sx) >= 0.001) {
        for (double x = from.x, y = from.y; x <= to.x + kWalkTolerance; x += sx, y += sy) splat(x, y);
    } else {
        // Within 0.001 of vertical: walked from the end with the smaller y.
        const bool down = to.y >= from.y;
        const YPointF start = down ? from : to;
        const double end = down ? to.y : from.y, stepX = down ? sx : -sx, stepY = down ? sy : -sy;
        for (double x = start.x, y = start.y; y <= end + kWalkTolerance; x += stepX, y += stepY) splat(x, y);
    }
}

#define YDRAWER_LINES(M)                                                                                     \
    template void YDrawerToYBitmap::Line<M>(YBitmap&, YPoint, YPoint, const uint32_t*) noexcept;             \
    template void YDrawerToYBitmap::LineF<M>(YBitmap&, YPointF, YPointF, const uint32_t&) noexcept;
YDRAWER_EACH_MODE(YDRAWER_LINES)
#undef YDRAWER_LINES

void YDrawerToYBitmap::LineTo(const YPoint& point, const YLinePen& pen) {
    GuardBorder("YDrawerToYBitmap::LineTo", [&] {
        if (!target) return;
        const YPoint to = point;
        if (lineCounter <= 0) {
            target->penPosition = to;
        } else if (IsDrawingMode(pen.mode) && !(to == target->penPosition)) {
            const uint32_t colour = pen.colour;
            kLine[size_t(pen.mode) - 1](*target, target->penPosition, to, &colour);
            target->penPosition = to;
        }
        Count(lineCounter);
    });
}

void YDrawerToYBitmap::Line(const YPoint& from, const YPoint& to, const YLinePen& pen) {
    GuardBorder("YDrawerToYBitmap::Line", [&] {
        if (!target || !IsDrawingMode(pen.mode)) return;
        const uint32_t colour = pen.colour;
        kLine[size_t(pen.mode) - 1](*target, from, to, &colour);
    });
}

// A point that is not finite is ignored whole: nothing is drawn and neither
// the pen nor the counter moves, so a run of such points cannot leave the
// pen somewhere no later line can start from.
void YDrawerToYBitmap::LineToF(const YPointF& point, const YLinePen& pen) {
    GuardBorder("YDrawerToYBitmap::LineToF", [&] {
        const YPointF to = point;
        if (!target || !IsFinite(to)) return;
        YPointF& pen0 = target->realPenPosition;
        if (lineCounter <= 0) {
            pen0 = to;
        } else if (IsDrawingMode(pen.mode) &&
                   (std::fabs(pen0.x - to.x) >= 1e-10 || std::fabs(pen0.y - to.y) >= 1e-10)) {
            kLineF[size_t(pen.mode) - 1](*target, pen0, to, pen.colour);
            pen0 = to;
        }
        Count(lineCounter);
    });
}

void YDrawerToYBitmap::LineF(const YPointF& from, const YPointF& to, const YLinePen& pen) {
    GuardBorder("YDrawerToYBitmap::Line", [&] {
        if (!target || !IsDrawingMode(pen.mode)) return;
        const uint32_t colour = pen.colour;
        kLineF[size_t(pen.mode) - 1](*target, from, to, colour);
    });
}
