/*
 * Tests how a slot exposes a curve as 128 parameters, four for each of 32 points: parameter 4 *
 * point + 0 is x, + 1 is y, + 2 is curvature and + 3 is smoothness. SetNormalized takes the ramp
 * path into the curve's cached points, while SetNormalizedChecked edits the live points and leaves
 * the cache until RefreshCache. The fixture's curve has three points, so parameters 0 to 11 have a
 * point behind them and 12 to 127 have none. The last test covers when parameters exist and how a
 * write marks the generator for rendering.
 */
#include <gtest/gtest.h>

#include "plugin/generator/YSignalGenerator.h"
#include "plugin/modulators/YModulatorSlot.h"

namespace YModulatorSlotTestsDetail {

// A curve of three points over x 0..10 and y -1..1 with a slot over it.
struct Fixture {
    Fixture() {
        curve.SetXRange(0, 10);
        curve.SetYRange(-1, 1);
        curve.AddPoint(0, 0);
        curve.AddPoint(5, 0.5);
        curve.AddPoint(10, -1);
        curve.RefreshCache();
        slot.Setup(curve, YString("Curve"), false);
    }
    YEnvelope curve;
    YModulatorSlot slot;
};

} // namespace YModulatorSlotTestsDetail

TEST(YModulatorSlotTests, TheRampPathWritesTheCacheAndTheEditPathTheLivePoints) {
    using namespace YModulatorSlotTestsDetail;
    Fixture f;
    ASSERT_EQ(f.slot.GetParameterCount(), 128);
    struct Case {
        const char* what;
        int32_t k;
        double v;
        // Values map onto the curve's ranges: x 0.3 gives 0 + 0.3 * 10 = 3, and y 0.25 gives -1 +
        // 0.25 * 2 = -0.5. At the ends x stops 1e-10 short of the neighbour, so points never share
        // an x.
        double cachedX, cachedY, cachedC, cachedS;
    };
    // Point 1 sits between x 0 and x 10.
    const Case cases[] = {
        {"X inside", 4, 0.3, 3, 0.5, 0, 0},
        {"X held below the next point", 4, 1, 10 - 1e-10, 0.5, 0, 0},
        {"X held above the previous point", 4, 0, 1e-10, 0.5, 0, 0},
        {"Y", 5, 0.25, 5, -0.5, 0, 0},
        {"curvature", 6, 1, 5, 0.5, 1, 0},
        {"smoothness", 7, 0.4, 5, 0.5, 0, 0.4},
    };
    for (const Case& c : cases) {
        // Copies the live points back over the previous case's ramp. The counter is read after
        // this, so a change in it can come only from SetNormalized.
        f.curve.RefreshCache();
        const uint32_t counter = f.curve.GetChangeCounter();
        f.slot.GetParameter(c.k).SetNormalized(c.v);
        const YEnvelopePoint& cached = f.curve.GetCachedPoint(1);
        EXPECT_NEAR(cached.x, c.cachedX, 1e-12) << c.what;
        EXPECT_DOUBLE_EQ(cached.y, c.cachedY) << c.what;
        EXPECT_DOUBLE_EQ(cached.c, c.cachedC) << c.what;
        EXPECT_DOUBLE_EQ(cached.smoothX1, c.cachedS) << c.what;
        EXPECT_NE(f.curve.GetChangeCounter(), counter) << c.what;
        EXPECT_EQ(f.curve.GetPoint(1).x, 5) << c.what << ": the live point stays";
    }

    EXPECT_TRUE(f.slot.GetParameter(5).SetNormalizedChecked(1));
    EXPECT_EQ(f.curve.GetPoint(1).y, 1);
    EXPECT_EQ(f.curve.GetCachedPoint(1).y, 0.5) << "the cache refresh is deferred";
    EXPECT_DOUBLE_EQ(f.slot.GetParameter(5).GetValueNormalized(), 1);
    EXPECT_FALSE(f.slot.GetParameter(13).SetNormalizedChecked(1)) << "point 4 does not exist";
    EXPECT_EQ(f.slot.GetParameter(13).GetValueNormalized(), 0);
    // Parameter 12 is the x of index 3, one past the last point; a write would have left 5 there.
    f.slot.GetParameter(12).SetNormalized(0.5);
    EXPECT_EQ(f.curve.GetCachedPoint(3).x, 0) << "a missing point is not written";

    // The flag is set on the live point, so the cache must be refreshed before the ramp path can
    // see it.
    f.curve.GetPoint(2).flags |= YEnvelopePointFlags::kLocked;
    f.curve.RefreshCache();
    f.slot.GetParameter(9).SetNormalized(1);
    EXPECT_EQ(f.curve.GetCachedPoint(2).y, -1) << "a locked point stays";
}

TEST(YModulatorSlotTests, NamesAndTextsFollowThePointAndItsAttribute) {
    using namespace YModulatorSlotTestsDetail;
    Fixture f;
    struct Case {
        int32_t k;
        const char* name;
        const char* text;
        double x;
        const char* xText;
        const char* typed;
        double typedX;
    };
    // Curvature spans -1 to 1, so 0.25 reads as 2 * 0.25 - 1 = -50%, and typing -50 gives 0.25
    // back.
    const Case cases[] = {
        {4, "Point 2 X", "50.0%", 0.25, "25.0%", "40", 0.4},
        {9, "Point 3 Y", "0.00%", 1, "100.0%", "50", 0.5},
        {2, "Point 1 curvature", "0.00%", 0.25, "-50.0%", "-50", 0.25},
        {127, "Point 32 smoothness", "", 0.5, "50.0%", "10", 0.1},
    };
    for (const Case& c : cases) {
        YModulatorSlotParameter& p = f.slot.GetParameter(c.k);
        EXPECT_EQ(p.GetNameText(false).ToUtf8(), c.name);
        EXPECT_EQ(p.GetText().ToUtf8(), c.text) << c.name;
        EXPECT_EQ(p.NormalizedToText(c.x).ToUtf8(), c.xText) << c.name;
        EXPECT_DOUBLE_EQ(p.TextToNormalized(YString::ConstructAnsi(c.typed)), c.typedX) << c.name;
    }
}

TEST(YModulatorSlotTests, ParametersExistWhileTheCurveIsAssignableAndTheGeneratorIsMarked) {
    using namespace YModulatorSlotTestsDetail;
    Fixture f;
    f.curve.assignable = false;
    EXPECT_TRUE(f.slot.UpdateParameters(true)) << "ACM keeps them";
    EXPECT_EQ(f.slot.GetParameterCount(), 128);
    EXPECT_TRUE(f.slot.UpdateParameters(false));
    EXPECT_EQ(f.slot.GetParameterCount(), 0);
    EXPECT_FALSE(f.slot.UpdateParameters(false));

    YSignalGenerator generator;
    // Of the 32 points the first 5 are automatable, which makes 5 * 4 = 20 parameters, 0 to 19.
    YGeneratorModulatorSlot slot(32, 5);
    slot.generator = &generator;
    slot.automatable = true;
    slot.Setup(generator.customShape, YString(), false);
    for (int32_t k : {0, 19, 20, 127})
        EXPECT_EQ(slot.GetParameter(k).HasOption(YParameterFlags::kAutomatable), k < 20) << k;
    // Cleared after Setup, so the mark checked below must come from the write to parameter 127,
    // whose point 32 the test does not add.
    generator.renderNeeded.store(0);
    slot.GetParameter(127).SetNormalized(0.5);
    EXPECT_NE(generator.renderNeeded.load(), 0) << "marked whether or not the point exists";
}
