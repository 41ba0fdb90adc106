/*
 * Checks the weights that blend several points on a unit square by the position of a cursor. Four
 * points sit in the corners and are weighted bilinearly; other counts lie on a circle and are
 * weighted by inverse distance raised to an exponent. Positions are x, y pairs, so their array
 * needs twice the point count.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "parameters/YMorphWeights.h"

TEST(YMorphWeightsTests, FourPointsAreTheCornersWeightedBilinearly) {
    struct Case {
        double x, y;
        double w[4];
    };
    // The corners run (0,0), (1,0), (0,1), (1,1). At x = 0.25, y = 0.5 the first weight is 0.75 *
    // 0.5 = 0.375 and the second 0.25 * 0.5 = 0.125.
    for (const Case& c : {Case{0, 0, {1, 0, 0, 0}}, Case{1, 1, {0, 0, 0, 1}},
                          Case{0.25, 0.5, {0.375, 0.125, 0.375, 0.125}}, Case{1, 0, {0, 1, 0, 0}}}) {
        double weights[4];
        double positions[8];
        // The exponent has no say with four points.
        ComputeMorphWeights(4, c.x, c.y, weights, positions, 7.5);
        for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(weights[i], c.w[i]) << c.x << "," << c.y << " " << i;
        const double corners[8] = {0, 0, 1, 0, 0, 1, 1, 1};
        for (int i = 0; i < 8; ++i) EXPECT_EQ(positions[i], corners[i]);
    }
}

TEST(YMorphWeightsTests, OtherCountsSitOnTheCircleAndWeighByInverseDistance) {
    double triangle[6];
    ComputeMorphPointPositions(3, triangle);
    EXPECT_NEAR(triangle[0], 0.5, 1e-12) << "a corner at the top centre";
    EXPECT_NEAR(triangle[1], 0.0, 1e-12);
    double five[10];
    ComputeMorphPointPositions(5, five);
    EXPECT_NEAR(five[0], 1.0, 1e-12) << "from the right centre";
    EXPECT_NEAR(five[1], 0.5, 1e-12);

    for (int32_t count : {3, 5, 8}) {
        for (double exponent : {0.5, 1.0, 3.0, 2.7}) {
            std::vector<double> weights(static_cast<size_t>(count)),
                positions(static_cast<size_t>(2 * count));
            ComputeMorphWeights(count, 0.3, 0.6, weights.data(), positions.data(), exponent);
            EXPECT_NEAR(std::accumulate(weights.begin(), weights.end(), 0.0), 1.0, 1e-12) << count;
            // Weights follow 1 / d^a.
            const double d0 = std::hypot(0.3 - positions[0], 0.6 - positions[1]);
            const double d1 = std::hypot(0.3 - positions[2], 0.6 - positions[3]);
            // The ratio of two weights is checked because the scaling to a sum of 1 cancels out in
            // it.
            EXPECT_NEAR(weights[0] / weights[1], std::pow(d1 / d0, exponent), 1e-9)
                << count << " " << exponent;
        }
        // On a point, that point takes (nearly) everything.
        std::vector<double> weights(static_cast<size_t>(count)), positions(static_cast<size_t>(2 * count));
        ComputeMorphPointPositions(count, positions.data());
        // The cursor lies on the second point, where the distance is 0 and 1 / d has no value; the
        // weight still has to come out finite and close to 1. The positions output may be null
        // when the caller does not need it.
        ComputeMorphWeights(count, positions[2], positions[3], weights.data(), nullptr, 3.0);
        EXPECT_GT(weights[1], 0.999999) << count;
    }
}
