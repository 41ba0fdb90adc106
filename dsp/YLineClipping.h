#pragma once
#include <cstdint>

// Clips an integer line segment to an inclusive rectangle before the
// software renderer draws it. Coordinates anywhere in the 32-bit range clip
// without overflow.
// Threads: any; a pure function.

struct YClipRect {
    int32_t left, top, right, bottom; // all four edges inclusive
};

struct YClipPoint {
    int32_t x, y;
};

// True when part of the segment lies in the rectangle: both points are then
// on the clipped segment inside it. False leaves the points ordered by x and
// possibly partly clipped.
bool ClipLineToRect(const YClipRect& rect, YClipPoint& p0, YClipPoint& p1) noexcept;
