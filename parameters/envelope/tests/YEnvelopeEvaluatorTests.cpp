/*
 * Builds small envelopes, prepares evaluators from them and compares lookups, ramps and mapped
 * blocks with values worked out by hand or with single lookups. The usual order is to fill the
 * points, call Update, call Prepare and then read. Between two Prepare calls an evaluator goes on
 * serving the curve it built last, which several tests rely on when they edit the envelope in
 * between.
 */
#include "parameters/envelope/YEnvelopeEvaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "parameters/envelope/YEnvelope.h"
#include "testing/YExpectThrows.h"

namespace YEnvelopeEvaluatorTestsDetail {

// Braces fill x, y, type and curvature in this order; with the last two left off, the point starts
// a straight line.
struct ShapedPoint {
    double x, y;
    int32_t type = 1;
    double c = 0;
};

// Type and curvature are set on the point after it has been added, so Update has to come last.
void FillShaped(YEnvelope& envelope, std::initializer_list<ShapedPoint> shapedPoints) {
    for (const ShapedPoint& shaped : shapedPoints) {
        YEnvelopePoint& point = envelope.AddPoint(shaped.x, shaped.y);
        point.type = shaped.type;
        point.c = shaped.c;
    }
    envelope.Update();
}

} // namespace YEnvelopeEvaluatorTestsDetail

TEST(YEnvelopeEvaluatorTests, LookupsFollowThePointsAndTheEnds) {
    using namespace YEnvelopeEvaluatorTestsDetail;
    struct Case {
        const char* name;
        std::initializer_list<ShapedPoint> points;
        std::vector<std::pair<double, double>> xy;
    };
    // In the step case x = 0.5 already reads 0.8, because a segment does not include its own end.
    // In the last case 0.75 is halfway through a rise of 0.5, and full curvature yields a quarter
    // of it: 0.5 + 0.125 = 0.625.
    const Case cases[] = {
        {"no points: middle of the y range", {}, {{-5, 0.5}, {0.3, 0.5}, {9, 0.5}}},
        {"one point: its y", {{0.4, 0.7}}, {{-5, 0.7}, {0.3, 0.7}, {9, 0.7}}},
        {"a line", {{0, 0}, {1, 1}}, {{-1, 0}, {0.25, 0.25}, {0.75, 0.75}, {1, 1}, {3, 1}}},
        {"a vertical step",
         {{0, 0.2}, {0.5, 0.2}, {0.5, 0.8}, {1, 0.8}},
         {{0.49999, 0.2}, {0.5, 0.8}, {0.7, 0.8}}},
        {"flat and curved intervals",
         {{0, 0.5, 0, 1}, {0.5, 0.5, 0, 1}, {1, 1}},
         {{0.25, 0.5}, {0.75, 0.5 + 0.0625 * 2}}},
    };
    for (const Case& c : cases) {
        YEnvelope envelope;
        FillShaped(envelope, c.points);
        YEnvelopeEvaluator evaluator;
        // A new evaluator reports a rebuild even for an envelope without points.
        EXPECT_TRUE(evaluator.Prepare(envelope));
        for (auto [x, y] : c.xy) {
            EXPECT_NEAR(evaluator.GetValue(x), y, 1e-12) << c.name << " at " << x;
            EXPECT_NEAR(envelope.GetValueAt(x), y, 1e-12) << c.name << " at " << x;
        }
        // Backwards too: the cached index must find earlier segments.
        for (auto it = c.xy.rbegin(); it != c.xy.rend(); ++it)
            EXPECT_NEAR(evaluator.GetValue(it->first), it->second, 1e-12)
                << c.name << " back at " << it->first;
    }
}

TEST(YEnvelopeEvaluatorTests, PrepareRebuildsOnlyOnChange) {
    using namespace YEnvelopeEvaluatorTestsDetail;
    YEnvelope envelope, other;
    FillShaped(envelope, {{0, 0}, {1, 1}});
    FillShaped(other, {{0, 1}, {1, 1}});
    YEnvelopeEvaluator evaluator;
    EXPECT_TRUE(evaluator.Prepare(envelope));
    EXPECT_FALSE(evaluator.Prepare(envelope));
    // The third argument forces a rebuild although nothing has changed.
    EXPECT_TRUE(evaluator.Prepare(envelope, false, true));
    envelope.GetPoint(1).y = 0.5;
    envelope.Update();
    EXPECT_TRUE(evaluator.Prepare(envelope));
    EXPECT_DOUBLE_EQ(evaluator.GetValue(1), 0.5);
    // An evaluator remembers one envelope, so switching to another and back rebuilds both times.
    EXPECT_TRUE(evaluator.Prepare(other));
    EXPECT_TRUE(evaluator.Prepare(envelope));
    // With a change counter of 0 the envelope never counts as unchanged: both calls that follow
    // rebuild.
    envelope.SetChangeCounter(0);
    EXPECT_TRUE(evaluator.Prepare(envelope));
    EXPECT_TRUE(evaluator.Prepare(envelope));
}

TEST(YEnvelopeEvaluatorTests, ClearForgetsTheEnvelopeAndEmptyReadsZero) {
    using namespace YEnvelopeEvaluatorTestsDetail;
    YEnvelope envelope;
    FillShaped(envelope, {{0, 0.5}, {1, 0.5}});
    YEnvelopeEvaluator evaluator;
    // Starts as ones so that the zeros checked below prove that the block was written.
    float block[4] = {1, 1, 1, 1};
    const float x[4] = {0, 0.5f, 1, 2};
    EXPECT_EQ(evaluator.GetValue(0.5), 0);
    evaluator.FillRamp(block, 0, 0.1, 4);
    EXPECT_EQ(block[3], 0);
    EXPECT_TRUE(evaluator.Prepare(envelope));
    evaluator.Clear();
    EXPECT_EQ(evaluator.GetValue(0.5), 0);
    evaluator.MapBlock(block, x, 4);
    EXPECT_EQ(block[1], 0);
    // The envelope has not changed, so only the forgetting done by Clear can make this a rebuild.
    EXPECT_TRUE(evaluator.Prepare(envelope));
    EXPECT_DOUBLE_EQ(evaluator.GetValue(0.5), 0.5);
}

TEST(YEnvelopeEvaluatorTests, SmoothTypesTakeTheirSlopes) {
    using namespace YEnvelopeEvaluatorTestsDetail;
    struct Case {
        std::initializer_list<ShapedPoint> points;
        // In the second case this is the slope between the outer points, (0.5 - 0) / (1 - 0) =
        // 0.5. In the first that slope would be -0.5, but the curve is expected to be level at the
        // middle point.
        double slopeAtMiddle;
    };
    for (const Case& c :
         {Case{{{0, 1, 7}, {0.5, 0, 7}, {1, 0.5, 7}}, 0}, Case{{{0, 0, 7}, {0.5, 1, 7}, {1, 0.5, 7}}, 0.5}}) {
        YEnvelope envelope;
        FillShaped(envelope, c.points);
        YEnvelopeEvaluator evaluator;
        evaluator.Prepare(envelope);
        // Three points make four segments: the lead-in before the first point, two intervals and
        // the tail. Segments 1 and 2 are therefore the intervals that meet at x = 0.5.
        ASSERT_EQ(evaluator.GetSegmentCount(), 4);
        EXPECT_NEAR(evaluator.GetSegment(1).SlopeLeft(0.5), c.slopeAtMiddle, 1e-9);
        EXPECT_NEAR(evaluator.GetSegment(2).SlopeRight(0.5), c.slopeAtMiddle, 1e-9);
        EXPECT_NEAR(evaluator.GetSegment(1).SlopeRight(0), 0, 1e-9);
        EXPECT_NEAR(evaluator.GetSegment(2).SlopeLeft(1), 0, 1e-9);
    }
    // Type 6 continues its neighbours' slopes: a line of slope 2 before it.
    YEnvelope envelope;
    FillShaped(envelope, {{0, 0, 1}, {0.25, 0.5, 6}, {0.5, 0.5, 1}});
    YEnvelopeEvaluator evaluator;
    evaluator.Prepare(envelope);
    EXPECT_NEAR(evaluator.GetSegment(2).SlopeRight(0.25), 2, 1e-6);
}

TEST(YEnvelopeEvaluatorTests, SmoothingReplacesAPeakByAnArc) {
    using namespace YEnvelopeEvaluatorTestsDetail;
    for (int32_t smoothingType : {0, 1}) {
        YEnvelope envelope;
        FillShaped(envelope, {{0, 0}, {0.5, 1}, {1, 0}});
        YEnvelopePoint& peak = envelope.GetPoint(1);
        // Full smoothing on both sides reaches halfway into each neighbouring interval, so the arc
        // runs from 0.25 to 0.75.
        peak.smoothX1 = peak.smoothX2 = 1;
        peak.smoothingType = smoothingType;
        envelope.Update();
        YEnvelopeEvaluator evaluator;
        evaluator.Prepare(envelope);
        // Lead-in, rising line, arc, falling line and tail.
        ASSERT_EQ(evaluator.GetSegmentCount(), 5) << smoothingType;
        EXPECT_DOUBLE_EQ(evaluator.GetSegment(1).end, 0.25);
        EXPECT_DOUBLE_EQ(evaluator.GetSegment(2).end, 0.75);
        EXPECT_EQ(evaluator.GetSegment(2).kind,
                  smoothingType == 0 ? YEnvelopeSegmentKind::kBezier : YEnvelopeSegmentKind::kCubic);
        EXPECT_NEAR(evaluator.GetValue(0.25), 0.5, 1e-12);
        // The peak itself is cut off. A Bezier arc with the peak as its control point has its
        // middle at 0.25 * 0.5 + 0.5 * 1 + 0.25 * 0.5 = 0.75.
        EXPECT_LT(evaluator.GetValue(0.5), 0.99);
        EXPECT_NEAR(evaluator.GetValue(0.75), 0.5, 1e-9);
    }
}

TEST(YEnvelopeEvaluatorTests, ZeroFromXMarksTheSilentTail) {
    using namespace YEnvelopeEvaluatorTestsDetail;
    struct Case {
        double lastY, zeroFrom;
    };
    // The curve falls to 0 at 0.5 and, in the first case, stays there. In the second it rises
    // again, and 1.7e308 is the answer for a curve without a silent tail.
    for (const Case& c : {Case{0, 0.5}, Case{0.1, 1.7e308}}) {
        YEnvelope envelope;
        FillShaped(envelope, {{0, 1}, {0.5, 0}, {1, c.lastY}});
        YEnvelopeEvaluator evaluator;
        evaluator.Prepare(envelope);
        EXPECT_EQ(evaluator.GetZeroFromX(), c.zeroFrom) << c.lastY;
    }
}

TEST(YEnvelopeEvaluatorTests, ValueOverXGuardsZero) {
    using namespace YEnvelopeEvaluatorTestsDetail;
    YEnvelope first, second;
    first.SetXRange(0, 4);
    second.SetXRange(0, 4);
    FillShaped(first, {{0, 1}, {4, 1}});
    FillShaped(second, {{0, 0}, {4, 0.8}});
    YEnvelopeEvaluator pair[2];
    pair[0].Prepare(first);
    pair[1].Prepare(second);
    // The first curve is 1 everywhere, so 1 / 2 = 0.5. The second reads 0.4 at x = 2, and 0.4 / 2
    // = 0.2.
    EXPECT_DOUBLE_EQ(GetValueOverX(pair, 2), 0.5);
    EXPECT_DOUBLE_EQ(GetValueOverXSecond(pair, 2), 0.2);
    // Closer to zero than 1e-12, the division uses 1e-12 instead: 1 / 1e-12 = 1e12. The result is
    // positive for tiny negative x too.
    for (double x : {0.0, -0.0, 1e-13, -1e-13}) {
        EXPECT_DOUBLE_EQ(GetValueOverX(pair, x), 1e12) << x;
        EXPECT_TRUE(std::isfinite(GetValueOverXSecond(pair, x))) << x;
    }
}

TEST(YEnvelopeEvaluatorTests, InvalidTypeThrowsAndKeepsTheOldCurve) {
    using namespace YEnvelopeEvaluatorTestsDetail;
    YEnvelope envelope;
    FillShaped(envelope, {{0, 0.25}, {1, 0.25}});
    YEnvelopeEvaluator evaluator;
    evaluator.Prepare(envelope);
    envelope.GetPoint(0).type = 13;
    envelope.Update();
    ExpectThrows([&] { evaluator.Prepare(envelope); }, "Invalid control point type.");
    // The failed Prepare must leave the previous curve in place.
    EXPECT_DOUBLE_EQ(evaluator.GetValue(0.5), 0.25);
    // A failure must not mark the envelope as prepared, or this second call would return quietly
    // as if nothing had changed.
    ExpectThrows([&] { evaluator.Prepare(envelope); }, "Invalid control point type.");
}

TEST(YEnvelopeEvaluatorTests, AutomationCacheFeedsThePreparedCurveUnlessLive) {
    using namespace YEnvelopeEvaluatorTestsDetail;
    YEnvelope envelope;
    FillShaped(envelope, {{0, 0}, {0.5, 0.5}, {1, 1}});
    envelope.options |= YEnvelope::kAutomatedPoints;
    envelope.GetCachedPoint(1).y = 0.9;
    envelope.GetCachedPoint(1).x = 1.5; // past the next point: the copies are sorted
    YEnvelopeEvaluator evaluator, live;
    evaluator.Prepare(envelope);
    live.Prepare(envelope, true);
    // Sorted, the cached copies are (0, 0), (1, 1) and (1.5, 0.9), so 0.5 still lies on the first
    // line and the tail holds 0.9. The live evaluator takes the points themselves and ends at 1.
    EXPECT_NEAR(evaluator.GetValue(0.5), 0.5, 1e-12);
    EXPECT_NEAR(evaluator.GetValue(2), 0.9, 1e-12);
    EXPECT_NEAR(live.GetValue(2), 1, 1e-12);
}

// Every block form must agree with single lookups over a curve of every point type.
TEST(YEnvelopeEvaluatorTests, BlockFormsAgreeWithLookups) {
    using namespace YEnvelopeEvaluatorTestsDetail;
    YEnvelope envelope;
    envelope.SetXRange(0, 13);
    envelope.SetYRange(-1, 2);
    // Each type gets an interval one wide that starts at x = type, so a failure at x = 4.3 points
    // to type 4.
    for (int32_t type = 0; type < kEnvelopePointTypeCount; type++) {
        YEnvelopePoint& point = envelope.AddPoint(type, (type % 3) * 0.5);
        point.type = type;
        // Curvatures of both signs are covered, alternating from type to type.
        point.c = type % 2 ? 0.3 : -0.4;
        point.cx = 0.2;
        point.smoothX1 = type == 5 ? 0.5 : 0;
    }
    envelope.AddPoint(13, 1);
    envelope.Update();
    YEnvelopeEvaluator evaluator, reference;
    evaluator.Prepare(envelope);
    // Single lookups go to an evaluator of their own, so they do not disturb the state that the
    // block calls keep.
    reference.Prepare(envelope);

    constexpr int32_t kCount = 1500;
    std::vector<float> ramp(kCount), mapped(kCount), xs(kCount);
    // The ramp runs from -0.5 to 13.5 and so also covers the stretches before the first point and
    // after the last.
    const double x0 = -0.5, dx = 14.0 / kCount;
    evaluator.FillRamp(ramp.data(), x0, dx, kCount);
    for (int32_t i = 0; i < kCount; i++) xs[size_t(i)] = float(13.5 - i * dx); // falling: runs walk down
    evaluator.MapBlock(mapped.data(), xs.data(), kCount);
    for (int32_t i = 0; i < kCount; i++) {
        const double x = x0 + i * dx;
        // Stairs, pulses and saw teeth jump; an x on an edge may land on either side.
        const bool edgy = x > 8 && x < 11;
        if (!edgy) {
            EXPECT_NEAR(ramp[size_t(i)], reference.GetValue(x), 2e-5) << "ramp at " << x;
        }
        const double y = reference.GetValue(xs[size_t(i)]);
        const bool edgyMapped = xs[size_t(i)] > 8 && xs[size_t(i)] < 11;
        if (!edgyMapped) {
            EXPECT_NEAR(mapped[size_t(i)], y, 2e-5) << "map at " << xs[size_t(i)];
        }
    }
    // The ramp leaves this at the x where a following block would start, -0.5 + 14 = 13.5, and the
    // MapBlock call since then must not have moved it.
    EXPECT_NEAR(evaluator.GetLastX(), x0 + kCount * dx, 1e-9);

    // A step that is not positive looks the values up one by one.
    float backwards[5];
    evaluator.FillRamp(backwards, 6.5, -0.5, 5);
    for (int32_t i = 0; i < 5; i++) EXPECT_NEAR(backwards[i], reference.GetValue(6.5 - 0.5 * i), 1e-6) << i;
    // With a step of zero all outputs are the value at the start x.
    evaluator.FillRamp(backwards, 6.5, 0, 5);
    EXPECT_NEAR(backwards[4], reference.GetValue(6.5), 1e-6);
}

TEST(YEnvelopeEvaluatorTests, CopyFromTakesTheCurveAndRebuildsOnNextPrepare) {
    using namespace YEnvelopeEvaluatorTestsDetail;
    YEnvelope envelope;
    FillShaped(envelope, {{0, 0}, {1, 1}});
    YEnvelopeEvaluator evaluator, copy;
    evaluator.Prepare(envelope);
    copy.CopyFrom(evaluator);
    EXPECT_DOUBLE_EQ(copy.GetValue(0.25), 0.25);
    // The copy takes over the curve but not the knowledge of where it came from, so even an
    // unchanged envelope is built anew.
    EXPECT_TRUE(copy.Prepare(envelope));
}

TEST(YEnvelopeEvaluatorTests, NonFiniteInputsStayInTheEndSegments) {
    using namespace YEnvelopeEvaluatorTestsDetail;
    YEnvelope envelope;
    FillShaped(envelope, {{0, 0.25}, {1, 0.75}});
    YEnvelopeEvaluator evaluator;
    evaluator.Prepare(envelope);
    // Infinity ends up in the tail and minus infinity in the lead-in. The output for NaN is not
    // checked here, but the single lookup below expects the first value for it.
    const float values[4] = {INFINITY, -INFINITY, NAN, 0.5f};
    float out[4];
    evaluator.MapBlock(out, values, 4);
    EXPECT_EQ(out[0], 0.75f);
    EXPECT_EQ(out[1], 0.25f);
    EXPECT_EQ(out[3], 0.5f);
    EXPECT_EQ(evaluator.GetValue(INFINITY), 0.75);
    EXPECT_EQ(evaluator.GetValue(NAN), 0.25);
    EXPECT_EQ(evaluator.GetValue(0.5), 0.5);
    // No value of this ramp is checked; a start that is not a number only has to let the call
    // return.
    evaluator.FillRamp(out, NAN, 0.1, 4);
    evaluator.FillRamp(out, 0, INFINITY, 4);
    // The first x would be 0 * infinity, a NaN, if computed as x0 + i * dx; whether it is that or
    // plain 0, the expected value is 0.25.
    EXPECT_EQ(out[0], 0.25f);
}
