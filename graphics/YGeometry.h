#pragma once
#include <cstdint>

// The drawing coordinates. Rectangles are inclusive on all four sides, so a
// rectangle's width is x2 - x1 + 1; one with x2 < x1 or y2 < y1 is empty.
struct YPoint {
    int32_t x = 0, y = 0;
    constexpr bool operator==(const YPoint&) const noexcept = default;
};

struct YRect {
    int32_t x1 = 0, y1 = 0, x2 = -1, y2 = -1;
    constexpr bool IsEmpty() const noexcept { return x2 < x1 || y2 < y1; }
    // 64-bit, so far corners cannot wrap.
    constexpr int64_t Width() const noexcept { return int64_t(x2) - x1 + 1; }
    constexpr int64_t Height() const noexcept { return int64_t(y2) - y1 + 1; }
    constexpr bool operator==(const YRect&) const noexcept = default;
};

struct YPointF {
    double x = 0, y = 0;
    constexpr bool operator==(const YPointF&) const noexcept = default;
};

struct YRectF {
    double x1 = 0, y1 = 0, x2 = -1, y2 = -1;
    constexpr bool operator==(const YRectF&) const noexcept = default;
};
