#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

#include "graphics/software/YShapePlot.h"

// The anti-aliased walk along four quarter circles of one radius that the
// circle outline and the rounded-rectangle outline share. The arcs' centres
// are (xR, yB) bottom right, (xR, yT) top right, (xL, yB) bottom left and
// (xL, yT) top left; a circle has all four on its centre. Each step k (the
// offset along the flatter half of an arc) puts an outer pixel just beyond
// the exact arc and the inner pixel next to it, coverages adding up to 255,
// at eight symmetric places. Steps whose sixteen pixels all lie outside the
// clip rectangle are skipped, so a huge radius crossing a small clip costs
// only the clip's extent, and each pixel is plotted at most once.
// Threads: the GUI thread that paints.
namespace YArcWalk {

struct Step {
    int64_t j;  // the row offset of the outer pixel
    uint32_t c; // its coverage; the inner pixel gets 255 - c
};

// Step k of an arc of radius r (1 <= k <= r <= 2^31), in single precision:
// s = sqrt((r - k)(r + k)), j = trunc(s + 1), c = trunc(255 - |j - s| x 255).
inline Step At(int64_t r, int64_t k) noexcept {
    const float s = std::sqrt(float((r - k) * (r + k)));
    const int64_t j = int64_t(s + 1.0f);
    const float e = std::fabs(float(j) - s);
    // Far beyond the supported radii s + 1 can round past s + 1; keep c a coverage.
    const int32_t c = std::clamp(int32_t(255.0f - e * 255.0f), 0, 255);
    return {j, uint32_t(c)};
}

// The first step with k + 1 >= j, where the walk closes. j never grows with
// k, so the test changes from false to true once; at k = r it holds.
inline int64_t LastStep(int64_t r) noexcept {
    int64_t lo = 1, hi = r;
    while (lo < hi) {
        const int64_t mid = lo + (hi - lo) / 2;
        if (mid + 1 >= At(r, mid).j)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

// Calls visit(k) once for every k in first..last that lies in one of the
// ranges (inclusive pairs), in ascending order.
template <typename Visit>
void ForEachOffset(int64_t first, int64_t last, std::array<std::pair<int64_t, int64_t>, 4> ranges,
                   Visit&& visit) {
    std::sort(ranges.begin(), ranges.end());
    int64_t next = first;
    for (const auto& [lo, hi] : ranges) {
        for (int64_t k = std::max(lo, next), end = std::min(hi, last); k <= end; ++k) visit(k);
        next = std::max(next, std::min(hi, last) + 1);
    }
}

// Walks the arcs of radius r >= 1. plot(x, y, coverage) is called only for
// pixels inside the clip. skipInnerAtFull leaves out inner pixels of a step
// whose outer pixel is at full coverage (the circle's rule).
template <typename PlotFn>
void Walk(int64_t r, int64_t xL, int64_t xR, int64_t yT, int64_t yB, const YShapePlot::Clip& clip,
          bool skipInnerAtFull, PlotFn&& plotInside) {
    const auto plot = [&](int64_t x, int64_t y, uint32_t coverage) {
        if (clip.Contains(x, y)) plotInside(x, y, coverage);
    };
    const auto outerFirst = [&](int64_t k, int64_t j, uint32_t c) {
        plot(xR + k, yB + j, c);
        plot(xR + k, yT - j, c);
        plot(xL - k, yB + j, c);
        plot(xL - k, yT - j, c);
    };
    const auto outerSecond = [&](int64_t k, int64_t j, uint32_t c) {
        plot(xR + j, yB + k, c);
        plot(xR + j, yT - k, c);
        plot(xL - j, yB + k, c);
        plot(xL - j, yT - k, c);
    };
    const auto innerFirst = [&](int64_t k, int64_t j, uint32_t c) {
        plot(xR + k, yB + j - 1, c);
        plot(xR + k, yT - j + 1, c);
        plot(xL - k, yB + j - 1, c);
        plot(xL - k, yT - j + 1, c);
    };
    const auto innerSecond = [&](int64_t k, int64_t j, uint32_t c) {
        plot(xR + j - 1, yB + k, c);
        plot(xR + j - 1, yT - k, c);
        plot(xL - j + 1, yB + k, c);
        plot(xL - j + 1, yT - k, c);
    };

    const int64_t last = LastStep(r);
    // A step's first four pixels lie in columns xR + k and xL - k, its last
    // four in rows yB + k and yT - k.
    ForEachOffset(1, last - 1,
                  {{{clip.x1 - xR, clip.x2 - xR},
                    {xL - clip.x2, xL - clip.x1},
                    {clip.y1 - yB, clip.y2 - yB},
                    {yT - clip.y2, yT - clip.y1}}},
                  [&](int64_t k) {
                      const Step step = At(r, k);
                      outerFirst(k, step.j, step.c);
                      outerSecond(k, step.j, step.c);
                      if (skipInnerAtFull && step.c == 255) return;
                      innerFirst(k, step.j, 255 - step.c);
                      innerSecond(k, step.j, 255 - step.c);
                  });

    // The closing step: next to the diagonal its other four inner pixels
    // would repeat the first four; on the diagonal only four pixels remain.
    const Step step = At(r, last);
    if (last < step.j) {
        outerFirst(last, step.j, step.c);
        outerSecond(last, step.j, step.c);
        if (!(skipInnerAtFull && step.c == 255)) innerFirst(last, step.j, 255 - step.c);
    } else {
        outerFirst(last, step.j, step.c);
    }
}

} // namespace YArcWalk
