/*
 * Checks the segment builders against curves worked out by hand: the cubic by its end values and
 * slopes, the quadratic in both of its modes, the quartic by its fit to a normal and a zero-width
 * span.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "parameters/envelope/YCurveSegments.h"

TEST(YCurveSegmentsTests, CubicSegmentPassesThroughItsPointsWithItsSlopes) {
    YCubicCoefficients c;
    // Level ends from (0, 0) to (1, 1) give 3x^2 - 2x^3.
    EXPECT_EQ(ComputeCubicSegment({0, 0}, 0, {1, 1}, 0, c), 0.0);
    EXPECT_DOUBLE_EQ(c.c3, -2.0);
    EXPECT_DOUBLE_EQ(c.c2, 3.0);
    EXPECT_DOUBLE_EQ(c.c1, 0.0);
    EXPECT_DOUBLE_EQ(c.c0, 0.0);

    const YCurvePoint p0{2, -1}, p1{5, 4};
    EXPECT_EQ(ComputeCubicSegment(p0, 0.5, p1, -2, c), 2.0);
    auto y = [&](double x) { return ((c.c3 * x + c.c2) * x + c.c1) * x + c.c0; };
    auto slope = [&](double x) { return (3 * c.c3 * x + 2 * c.c2) * x + c.c1; };
    // The coefficients take x itself, not the distance from p0.
    EXPECT_NEAR(y(2), -1, 1e-12);
    EXPECT_NEAR(y(5), 4, 1e-12);
    EXPECT_NEAR(slope(2), 0.5, 1e-12);
    EXPECT_NEAR(slope(5), -2, 1e-12);
}

TEST(YCurveSegmentsTests, QuadraticSegmentIsLinearInXForEvenlySpacedPoints) {
    YQuadraticSegment s;
    ComputeQuadraticSegment(s, {0, 0}, {0.5, 1}, {1, 0});
    EXPECT_EQ(s.mode, 1);
    // The Bezier curve at x = t is 2t(1 - t).
    for (double x : {0.0, 0.25, 0.5, 1.0})
        EXPECT_NEAR(s.a * x * x + s.b * x + s.c, 2 * x * (1 - x), 1e-12) << x;

    // The control x of 4 is midway between 2 and 6, so x = 2 + 4t.
    ComputeQuadraticSegment(s, {2, 1}, {4, 5}, {6, 3});
    EXPECT_EQ(s.mode, 1);
    for (double t : {0.0, 0.3, 1.0}) {
        const double x = 2 + 4 * t, y = (1 - t) * (1 - t) * 1 + 2 * t * (1 - t) * 5 + t * t * 3;
        EXPECT_NEAR(s.a * x * x + s.b * x + s.c, y, 1e-12) << t;
    }

    // Off the midpoint, x = 1.8t - 0.8t^2 has to be solved for t, and a and b now belong to y = 2t
    // - 2t^2.
    ComputeQuadraticSegment(s, {0, 0}, {0.9, 1}, {1, 0});
    EXPECT_EQ(s.mode, 0);
    EXPECT_DOUBLE_EQ(s.solve[2], -0.8);
    EXPECT_DOUBLE_EQ(s.solve[3], 1 / -0.8);
    EXPECT_DOUBLE_EQ(s.a, -2.0);
    EXPECT_DOUBLE_EQ(s.b, 2.0);
}

TEST(YCurveSegmentsTests, QuarticShapeFitsItsSpanAndSurvivesAZeroWidth) {
    YQuarticSegment s;
    s.k[0] = 1; // q(u) = u^4
    YCurvePoint p0{2, 1}, p1{4, 3};
    FitQuarticShape(s, p0, p1);
    EXPECT_EQ(s.xOffset, -2.0);
    EXPECT_EQ(p0.x, 0.0);
    EXPECT_EQ(p1.x, 2.0);
    auto y = [&](double x) { return (((s.k[0] * x + s.k[1]) * x + s.k[2]) * x + s.k[3]) * x + s.k[4]; };
    EXPECT_NEAR(y(0), 1, 1e-12);
    EXPECT_NEAR(y(2), 3, 1e-12);
    // Halfway, u^4 is 0.0625, scaled by the height 2 and raised by 1.
    EXPECT_NEAR(y(1), 1 + 2 * 0.0625, 1e-12);

    YQuarticSegment flat;
    flat.k[3] = 1; // q(u) = u
    YCurvePoint a{1, 0}, b{1, 1};
    FitQuarticShape(flat, a, b);
    EXPECT_TRUE(std::isfinite(flat.k[3]));
    // A height of 1 over a width of 1e-5, not over zero.
    EXPECT_NEAR(flat.k[3], 1e5, 1e-6);
}
