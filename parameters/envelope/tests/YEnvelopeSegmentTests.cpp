/*
 * Checks segment shapes against hand-worked values, then holds the block fills and slopes to the
 * same shapes. A segment is filled by one Make call and afterwards only read, so the tests build
 * tables of finished segments and loop over them. Value is the reference: the first test ties it
 * to known numbers, and the second compares the four fill methods with it. Float fills are allowed
 * an error of 1e-5, double fills 1e-9.
 */
#include "parameters/envelope/YEnvelopeSegment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "parameters/envelope/YEnvelope.h"

namespace YEnvelopeSegmentTestsDetail {

constexpr uint32_t kWhole = YEnvelopePointFlags::kIntegralCurvature;

// The Make methods fill an existing segment, which a table initializer cannot do in place. Running
// the callback on a local segment and returning it by value turns the call into an expression.
YEnvelopeSegment Made(const std::function<void(YEnvelopeSegment&)>& make) {
    YEnvelopeSegment segment;
    make(segment);
    return segment;
}

} // namespace YEnvelopeSegmentTestsDetail

TEST(YEnvelopeSegmentTests, ShapesGiveTheirDocumentedValues) {
    using namespace YEnvelopeSegmentTestsDetail;
    struct Case {
        const char* name;
        YEnvelopeSegment segment;
        std::vector<std::pair<double, double>> xy;
    };
    // The row order matters, because two rows are picked by index after the loop. Four stairs from
    // 0 to 1 stand at 0, 0.25, 0.5 and 0.75, so y1 itself is not a step. Quadratic c = 1 gives
    // 0.5^2 = 0.25, and c = -1 mirrors it to 0.75. The double quartic runs one quartic per half,
    // so x = 1.5 gives 2 - 0.5^4 = 1.9375. The second bezier has x = t and y = 2t(1 - t), hence
    // 0.375 at 0.25.
    const Case cases[] = {
        {"stairs of 4",
         Made([](auto& s) { s.MakeStairs(0, 0, 1, 1, 0.25, kWhole); }),
         {{0.1, 0}, {0.3, 0.25}, {0.6, 0.5}, {0.9, 0.75}}},
        {"one stair is constant",
         Made([](auto& s) { s.MakeStairs(0, 0, 1, 1, 0.1, kWhole); }),
         {{0.2, 0}, {0.9, 0}}},
        {"pulses with c > 0 start high",
         Made([](auto& s) { s.MakePulses(0, 0, 1, 1, 0.25, kWhole); }),
         {{0.05, 1}, {0.15, 0}}},
        {"pulses with c < 0 start low",
         Made([](auto& s) { s.MakePulses(0, 0, 1, 1, -0.25, kWhole); }),
         {{0.05, 0}, {0.15, 1}}},
        {"saw with c < 0 falls from y1",
         Made([](auto& s) { s.MakeSaw(0, 0, 1, 1, -0.25, kWhole); }),
         {{0, 1}, {0.125, 0.5}, {0.25, 1}}},
        {"triangles", Made([](auto& s) { s.MakeTriangles(0, 0, 1, 1, 0.125, kWhole); }), {{0, 0}, {1, 1}}},
        {"one sine",
         Made([](auto& s) { s.MakeSines(0, 0, 1, 1, 0.125, kWhole); }),
         {{0, 0}, {0.5, 0.5}, {1, 1}}},
        {"quadratic c = 1", Made([](auto& s) { s.MakeQuadratic(0, 0, 1, 1, 1); }), {{0.5, 0.25}}},
        {"quadratic c = -1", Made([](auto& s) { s.MakeQuadratic(0, 0, 1, 1, -1); }), {{0.5, 0.75}}},
        {"quartic c = 1", Made([](auto& s) { s.MakeQuartic(0, 0, 1, 1, 1); }), {{0.5, 0.0625}}},
        {"quartic c = -1", Made([](auto& s) { s.MakeQuartic(0, 0, 1, 1, -1); }), {{0.5, 0.9375}}},
        {"double quartic meets the middle",
         Made([](auto& s) { s.MakeDoubleQuartic(0, 0, 2, 2, 1); }),
         {{0.5, 0.0625}, {1, 1}, {1.5, 1.9375}}},
        {"double power c = 0 is straight",
         Made([](auto& s) { s.MakeDoublePower(0, 0, 1, 1, 0); }),
         {{0.3, 0.3}, {0.7, 0.7}}},
        {"power c = 0 is straight", Made([](auto& s) { s.MakePower(2, 1, 4, 3, 0); }), {{3, 2}}},
        {"bezier on the line",
         Made([](auto& s) { s.MakeBezier(0, 0, 0.2, 0.2, 1, 1); }),
         {{0.3, 0.3}, {0.9, 0.9}}},
        {"bezier half-way in x",
         Made([](auto& s) { s.MakeBezier(0, 0, 0.5, 1, 1, 0); }),
         {{0.5, 0.5}, {0.25, 0.375}}},
        {"cubic with secant slopes is straight",
         Made([](auto& s) { s.MakeCubic(1, 1, 2, 2, 3, 2); }),
         {{1.5, 2}, {1.9, 2.8}}},
        {"linear", Made([](auto& s) { s.MakeLinear(1, 2, 3, 0); }), {{2, 1}}},
    };
    for (const Case& c : cases)
        for (auto [x, y] : c.xy) EXPECT_NEAR(c.segment.Value(x), y, 1e-9) << c.name << " at " << x;
    // Row 15 has its control point half-way in x, so x is linear in the curve parameter and plain
    // is 1. Row 14 has it at 0.2 of the width, so plain is 0 although the drawn curve is a
    // straight line. A row added above them shifts both indexes.
    EXPECT_EQ(cases[15].segment.bezier.curve.plain, 1);
    EXPECT_EQ(cases[14].segment.bezier.curve.plain, 0);
}

TEST(YEnvelopeSegmentTests, BlockFillsMatchSingleValuesForEveryKind) {
    using namespace YEnvelopeSegmentTestsDetail;
    const YEnvelopeSegment segments[] = {
        Made([](auto& s) { s.MakeConstant(0.3, 1); }),
        Made([](auto& s) { s.MakeStairs(0, 0.1, 1, 0.9, 0.3, 0); }),
        Made([](auto& s) { s.MakePulses(0, 0.1, 1, 0.9, 0.3, 0); }),
        Made([](auto& s) { s.MakeSaw(0, 0.1, 1, 0.9, 0.3, 0); }),
        Made([](auto& s) { s.MakeTriangles(0, 0.1, 1, 0.9, -0.3, 0); }),
        Made([](auto& s) { s.MakeSines(0, 0.1, 1, 0.9, 0.3, 0); }),
        Made([](auto& s) { s.MakeLinear(0, 0.1, 1, 0.9); }),
        Made([](auto& s) { s.MakeQuadratic(0, 0.1, 1, 0.9, 0.4); }),
        Made([](auto& s) { s.MakeQuartic(0, 0.1, 1, 0.9, -0.6); }),
        Made([](auto& s) { s.MakeDoubleQuartic(0, 0.1, 1, 0.9, 0.7); }),
        Made([](auto& s) { s.MakeDoublePower(0, 0.1, 1, 0.9, -0.5); }),
        Made([](auto& s) { s.MakePower(0, 0.1, 1, 0.9, 0.5); }),
        Made([](auto& s) { s.MakeBezier(0, 0.1, 0.8, 0.2, 1, 0.9); }),
        Made([](auto& s) { s.MakeCubic(0, 0.1, 2, 1, 0.9, -1); }),
    };
    constexpr int32_t kCount = 37; // not a multiple of any vector width
    // The last position is 0.013 + 36 * 0.026 = 0.949, so all samples stay inside the segments'
    // 0..1 span.
    const double x0 = 0.013, dx = 0.026;
    for (const YEnvelopeSegment& segment : segments) {
        float rampF[kCount], arrayF[kCount], xF[kCount];
        double rampD[kCount], arrayD[kCount], xD[kCount];
        for (int32_t i = 0; i < kCount; i++) {
            xD[i] = x0 + i * dx;
            xF[i] = float(xD[i]);
        }
        segment.FillRamp(rampF, x0, dx, kCount);
        segment.FillRampDouble(rampD, x0, dx, kCount);
        segment.FillArrayDouble(arrayD, xD, kCount);
        // The positions are copied first because the next call overwrites its own input; xF must
        // survive for the comparison below.
        std::copy(xF, xF + kCount, arrayF);
        segment.FillArray(arrayF, arrayF, kCount); // in place
        for (int32_t i = 0; i < kCount; i++) {
            const double expected = segment.Value(xD[i]);
            const int kind = int(segment.kind);
            // Stairs and pulses jump: a float position may land on the other side of an edge.
            if (kind == 1 || kind == 2) continue;
            EXPECT_NEAR(rampF[i], expected, 1e-5) << "kind " << kind << " ramp at " << i;
            EXPECT_NEAR(rampD[i], expected, 1e-9) << "kind " << kind << " double ramp at " << i;
            EXPECT_NEAR(arrayD[i], expected, 1e-9) << "kind " << kind << " double array at " << i;
            // The reference is taken at the rounded float position, not at xD, so the error
            // measured is that of the fill and not of the conversion.
            EXPECT_NEAR(arrayF[i], segment.Value(xF[i]), 1e-5) << "kind " << kind << " array at " << i;
        }
        // The double ramp steps through unrounded positions, so the jumping kinds that the loop
        // above skips can still be compared here.
        if (segment.kind == YEnvelopeSegmentKind::kStairs || segment.kind == YEnvelopeSegmentKind::kPulses) {
            for (int32_t i = 0; i < kCount; i++) EXPECT_NEAR(rampD[i], segment.Value(xD[i]), 1e-9) << i;
        }
    }
}

TEST(YEnvelopeSegmentTests, SlopesAreExactOrNumericAndZeroForSteps) {
    using namespace YEnvelopeSegmentTestsDetail;
    const YEnvelopeSegment stairs = Made([](auto& s) { s.MakeStairs(0, 0, 1, 1, 0.5, kWhole); });
    const YEnvelopeSegment pulses = Made([](auto& s) { s.MakePulses(0, 0, 1, 1, 0.5, kWhole); });
    // With c = 0.5 there are two steps, so 0.5 lies right on a jump; the slope is expected to be 0
    // even there.
    for (double x : {0.0, 0.25, 0.5}) {
        EXPECT_EQ(stairs.SlopeLeft(x), 0);
        EXPECT_EQ(pulses.SlopeRight(x), 0);
    }
    const YEnvelopeSegment quadratic = Made([](auto& s) { s.MakeQuadratic(0, 0, 1, 1, 1); });
    EXPECT_DOUBLE_EQ(quadratic.SlopeLeft(0.5), 1);
    // With c = 0 the curve is the straight line y = 2x, so the slope is 2; the wide tolerance
    // leaves room for a numeric derivative.
    const YEnvelopeSegment power = Made([](auto& s) { s.MakePower(0, 0, 1, 2, 0); });
    EXPECT_NEAR(power.SlopeRight(0.5), 2, 1e-4);
    // The third and last arguments are the slopes at the start and the end, so both must come back
    // unchanged at x = 0 and x = 1.
    const YEnvelopeSegment cubic = Made([](auto& s) { s.MakeCubic(0, 0, 3, 1, 1, -1); });
    EXPECT_NEAR(cubic.SlopeRight(0), 3, 1e-9);
    EXPECT_NEAR(cubic.SlopeLeft(1), -1, 1e-9);
}
