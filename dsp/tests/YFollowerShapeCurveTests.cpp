#include "dsp/YFollowerShapeCurve.h"

#include <gtest/gtest.h>

#include <cmath>

#include "parameters/envelope/YEnvelope.h"

TEST(YFollowerShapeCurveTests, InterpolatesBetweenPointsInAnyOrderOfCalls) {
    YEnvelope envelope;
    envelope.SetXRange(0, 4);
    envelope.AddPoint(0, 1);
    envelope.AddPoint(1, 3);
    envelope.AddPoint(3, -1);
    envelope.AddPoint(4, 0);
    envelope.BumpChangeCounter();
    YFollowerShapeCurve curve;
    curve.Prepare(envelope);
    struct Case {
        double x, y;
    };
    // Jumps forward and back exercise the cached segment both ways.
    for (const Case& c : {Case{0.5, 2}, Case{3.5, -0.5}, Case{0.25, 1.5}, Case{2, 1}, Case{1, 3}, Case{-5, 1},
                          Case{9, 0}, Case{std::nan(""), 1}, Case{3.75, -0.25}})
        EXPECT_DOUBLE_EQ(curve.ValueAt(c.x), c.y) << c.x;

    // A change is picked up by the next Prepare, and only a change.
    envelope.GetPoint(1).y = 5;
    curve.Prepare(envelope);
    EXPECT_DOUBLE_EQ(curve.ValueAt(1), 3);
    envelope.BumpChangeCounter();
    curve.Prepare(envelope);
    EXPECT_DOUBLE_EQ(curve.ValueAt(1), 5);
}
