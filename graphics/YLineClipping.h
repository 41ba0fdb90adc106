#pragma once
#include "graphics/YGeometry.h"

// Clipping of a segment to a rectangle (Cohen and Sutherland's outcodes: an
// x stage, then a y stage) before the software renderer walks it. Both
// rewrite the points in place: afterwards the first point never lies right
// of the second (equal x keeps the order), so a line drawn from P to Q and
// one drawn from Q to P are the same line.
// Threads: any; pure functions.

// The integer form on an inclusive rectangle. Products are formed in 128
// bits, so end points anywhere in the 32-bit range clip without overflow;
// divisions truncate toward zero. False when nothing of the segment lies in
// the rectangle (the points may already be reordered then).
bool ClipLineToRect(const YRect& r, YPoint& p, YPoint& q) noexcept;

// The real form; the rectangle's edges are x1, y1, x2, y2, and one no wider
// or higher than 1e-10 holds nothing. Each move forms its product, then
// divides, then adds, in 64-bit reals.
bool ClipLineToRectD(const YRectF& r, YPointF& p, YPointF& q) noexcept;
