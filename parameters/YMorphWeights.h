#pragma once
#include <cstdint>

// How much each of count morph points weighs at a position of the unit
// square: the mix of the banks that an XY pad shows and that a Banks
// multiparameter with its pad applies. Four points are the corners, weighted
// bilinearly; any other count sits on the circle inscribed in the square and
// is weighted by inverse distance raised to an exponent.
// Threads: any; pure functions that never allocate.

// The (x, y) of each point, 2 x count values: for 4 points the corners
// (0, 0), (1, 0), (0, 1), (1, 1); for 3 a triangle with a corner at the top
// centre; for other counts from the right centre round, y growing downwards.
void ComputeMorphPointPositions(int32_t count, double* positions) noexcept;

// count weights at (x, y) that sum to 1; positions, when not null, receives
// the points' positions. The exponent acts only away from 4 points.
void ComputeMorphWeights(int32_t count, double x, double y, double* weights, double* positions,
                         double exponent) noexcept;
