/*
 * Turns lists of compressor and expander settings into envelope points and compares them with
 * curves worked out by hand in decibels. Level converts those decibels to the linear amplitudes
 * that the envelope holds, and two helpers fill the settings with a linear threshold. The later
 * tests cover the returned threshold, the extension above 0 dB, the knee and settings that are
 * zero, negative or not finite.
 */
#include "dsp/YGainCurveBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "parameters/envelope/YEnvelope.h"
#include "parameters/envelope/YEnvelopeEvaluator.h"

namespace YGainCurveBuilderTestsDetail {

using Nodes = std::vector<std::pair<double, double>>; // (input dB, output dB)

// Levels at or below -140 dB become exactly 0, so the node (-140, -140) is the origin of the
// linear curve; -20 dB becomes 0.1.
double Level(double db) {
    return db <= -140 ? 0 : std::pow(10, db / 20);
}

// The initializer goes by position: threshold, ratio, knee, range, then true for a compressor. The
// threshold is converted to linear, while the range stays in dB.
YGainCurveProcessor Compressor(double thresholdDb, double ratio, double range = 96) {
    return {std::pow(10, thresholdDb / 20), ratio, 0, range, true};
}

YGainCurveProcessor Expander(double thresholdDb, double ratio, double range = 96) {
    return {std::pow(10, thresholdDb / 20), ratio, 0, range, false};
}

} // namespace YGainCurveBuilderTestsDetail

TEST(YGainCurveBuilderTests, BuildsTheNodesOfEachProcessorMix) {
    using namespace YGainCurveBuilderTestsDetail;
    struct Case {
        const char* name;
        std::vector<YGainCurveProcessor> processors;
        Nodes nodes;
    };
    // Above its threshold a compressor divides the excess: from -20 dB at ratio 4, 0 dB gives -20
    // + 20 / 4 = -15. A range of 10 ends this after 10 dB of input, at (-10, -17.5), and the slope
    // returns to 1. An expander multiplies the distance below its threshold: -90 gives -40 - 50 *
    // 2 = -140. Ratio 20 counts as a flat limit, since plain division would give -19 at 0 dB.
    const Case cases[] = {
        {"compressor", {Compressor(-20, 4)}, {{-140, -140}, {-20, -20}, {0, -15}}},
        {"compressor with a 10 dB range",
         {Compressor(-20, 4, 10)},
         {{-140, -140}, {-20, -20}, {-10, -17.5}, {0, -7.5}}},
        {"expander", {Expander(-40, 2)}, {{-140, -140}, {-90, -140}, {-40, -40}, {0, 0}}},
        {"expander and compressor",
         {Expander(-40, 2, 20), Compressor(-20, 4)},
         {{-140, -140}, {-60, -80}, {-40, -40}, {-20, -20}, {0, -15}}},
        {"compressor of ratio 20 is flat", {Compressor(-20, 20)}, {{-140, -140}, {-20, -20}, {0, -20}}},
        {"no processors", {}, {{-140, -140}, {0, 0}}},
    };
    for (const Case& c : cases) {
        YEnvelope envelope;
        BuildGainCurveFromDb(c.processors.data(), int32_t(c.processors.size()), envelope, 0, false);
        // This has to stop the test, because the loop below indexes the envelope by the expected
        // node count.
        ASSERT_EQ(envelope.GetPointCount(), int32_t(c.nodes.size())) << c.name;
        for (size_t i = 0; i < c.nodes.size(); i++) {
            const YEnvelopePoint& point = envelope.GetPoint(int32_t(i));
            // The constant part of the tolerance serves the nodes at level 0, where the relative
            // part vanishes.
            EXPECT_NEAR(point.x, Level(c.nodes[i].first), 1e-9 * Level(c.nodes[i].first) + 1e-15)
                << c.name << " " << i;
            EXPECT_NEAR(point.y, Level(c.nodes[i].second), 1e-9 * Level(c.nodes[i].second) + 1e-15)
                << c.name << " " << i;
        }
        EXPECT_EQ(envelope.GetPoint(0).flags & 1u, 1u) << c.name;
        EXPECT_EQ(envelope.GetPoint(envelope.GetPointCount() - 1).flags & 1u, 1u) << c.name;
    }
}

TEST(YGainCurveBuilderTests, ReturnsTheSmallestThresholdAndExtendsTo64Db) {
    using namespace YGainCurveBuilderTestsDetail;
    const YGainCurveProcessor processors[] = {Compressor(-10, 2), Compressor(-30, 2)};
    YEnvelope envelope;
    // The smallest threshold comes second in the list, so returning the first one would fail.
    EXPECT_NEAR(BuildGainCurveFromDb(processors, 2, envelope, 0, true), Level(-30), 1e-12);
    const YEnvelopePoint& last = envelope.GetPoint(envelope.GetPointCount() - 1);
    // This is 10^(64 / 20). The last argument, true here, asks for the extension; with false the
    // curves above end at 0 dB.
    EXPECT_DOUBLE_EQ(last.x, 1584.893192461113);
    // At -10 dB the lower compressor has already brought the output to -30 + 20 / 2 = -20. From
    // there the slope is 1/2, not 1/4: the ratios of the two compressors do not multiply.
    EXPECT_NEAR(20 * std::log10(last.y), -20 + 74.0 / 2, 1e-9); // the last ratio, 2, from -10 dB on
    YEnvelope none;
    // A null list is accepted with a count of 0, and the result is a number far above usable
    // thresholds.
    EXPECT_EQ(BuildGainCurveFromDb(nullptr, 0, none, 0, false), 1.7e308);
}

TEST(YGainCurveBuilderTests, KneeBecomesThePointsSmoothing) {
    using namespace YGainCurveBuilderTestsDetail;
    YGainCurveProcessor processor = Compressor(-20, 4);
    processor.knee = 0.6;
    YEnvelope envelope;
    BuildGainCurveFromDb(&processor, 1, envelope, 0, false);
    // Point 0 is the origin, so point 1 is the node at the threshold, where the curve bends.
    EXPECT_EQ(envelope.GetPoint(1).smoothX1, 0.6);
    EXPECT_EQ(envelope.GetPoint(1).smoothX2, 0.6);
}

TEST(YGainCurveBuilderTests, HostileSettingsGiveFiniteCurves) {
    using namespace YGainCurveBuilderTestsDetail;
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        YGainCurveProcessor processor;
    };
    const Case cases[] = {
        {"zero threshold", {0, 4, 0, 96, true}},
        {"negative threshold", {-1, 4, 0, 96, false}},
        {"NaN threshold", {kNaN, 4, 0, 96, true}},
        {"infinite threshold", {kInf, 4, 0, 96, true}},
        {"ratio 0, compressor", {0.1, 0, 0, 96, true}},
        {"ratio 1e-300, expander", {0.1, 1e-300, 0, 96, false}},
        {"ratio -1e-12", {0.1, -1e-12, 0, 96, true}},
        {"NaN ratio", {0.1, kNaN, 0, 96, false}},
        {"ratio 20, expander", {0.1, 20, 0, 96, false}},
        {"NaN range and knee", {0.1, 3, kNaN, kNaN, true}},
        {"negative range", {0.1, 3, 5, -50, false}},
    };
    for (const Case& c : cases) {
        YEnvelope envelope;
        const double threshold = BuildGainCurveFromDb(&c.processor, 1, envelope, 0, true);
        // An infinite threshold would still pass here; NaN is what must not come back.
        EXPECT_FALSE(std::isnan(threshold)) << c.name;
        for (int32_t i = 0; i < envelope.GetPointCount(); i++) {
            const YEnvelopePoint& point = envelope.GetPoint(i);
            EXPECT_TRUE(std::isfinite(point.x) && std::isfinite(point.y)) << c.name << " point " << i;
            // Comparisons with NaN are false, so this also rejects a NaN knee. The knee of 5 in
            // the last case must come back as 1 or less.
            EXPECT_TRUE(point.smoothX1 >= 0 && point.smoothX1 <= 1) << c.name;
        }
        // The ranges are widened before Prepare takes the envelope, as the extended curve runs to
        // an x of about 1584.9.
        envelope.SetXRange(0, 2000);
        envelope.SetYRange(0, 1e30);
        YEnvelopeEvaluator evaluator;
        evaluator.Prepare(envelope);
        for (double x : {0.0, 1e-6, 0.01, 0.1, 1.0, 100.0})
            EXPECT_TRUE(std::isfinite(evaluator.GetValue(x))) << c.name << " at " << x;
    }
}
