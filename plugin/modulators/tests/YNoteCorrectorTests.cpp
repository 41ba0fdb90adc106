#include <gtest/gtest.h>

#include <cmath>

#include "plugin/modulators/YNoteCorrector.h"

namespace YNoteCorrectorTestsDetail {

YNoteCorrector Make(double speed, double depth, double rate = 48000) {
    YNoteCorrector corrector;
    corrector.speed = speed;
    corrector.depth = depth;
    corrector.scale = rate;
    corrector.UpdateCoefficients();
    return corrector;
}

TEST(YNoteCorrectorTests, CoefficientsFollowSpeedAndDepth) {
    struct Case {
        double speed, depth, rate, smoothing;
    };
    for (const Case& c :
         {Case{1, 1, 1, 0}, Case{0, 0, 1.0 / 48001, 48000}, Case{0.5, 0.5, 1.0 / 3001, 3000}}) {
        YNoteCorrector corrector = Make(c.speed, c.depth);
        EXPECT_NEAR(corrector.progressRate, c.rate, 1e-12) << c.speed;
        EXPECT_NEAR(corrector.smoothingTime, c.smoothing, 1e-9) << c.depth;
    }
}

TEST(YNoteCorrectorTests, QuantizeSnapsToTheNearestAllowedNote) {
    YNoteCorrector corrector;
    struct Case {
        double x;
        int32_t note;
    };
    for (const Case& c : {Case{60.4, 60}, Case{60.5, 60}, Case{61.5, 62}, Case{-0.6, -1}, Case{-0.4, 0},
                          Case{NAN, -1}, Case{INFINITY, -1}, Case{1e30, -1}})
        EXPECT_EQ(corrector.Quantize(c.x), c.note) << c.x;

    // Only C and E allowed: the side of x is tried first at each distance.
    for (bool& on : corrector.allowed) on = false;
    corrector.allowed[0] = corrector.allowed[4] = true;
    for (const Case& c : {Case{62.2, 64}, Case{61.8, 60}, Case{62.0, 60}, Case{66.0, 64}, Case{3.0, 4}})
        EXPECT_EQ(corrector.Quantize(c.x), c.note) << c.x;
    for (bool& on : corrector.allowed) on = false;
    EXPECT_EQ(corrector.Quantize(60.0), -1);
}

TEST(YNoteCorrectorTests, TheCorrectionFadesInAfterEachNewTarget) {
    // Full speed and depth: the first block passes the input, the next lands on the note.
    YNoteCorrector fast = Make(1, 1);
    fast.Process(60.3, 256);
    EXPECT_EQ(fast.outputNote, 60.3);
    EXPECT_EQ(fast.targetNote, 60);
    fast.Process(60.3, 256);
    EXPECT_NEAR(fast.outputNote, 60.0, 1e-12);
    // A new target starts over.
    fast.Process(64.2, 256);
    EXPECT_EQ(fast.outputNote, 64.2);
    fast.Process(64.2, 256);
    EXPECT_NEAR(fast.outputNote, 64.0, 1e-12);

    // Below the lowest note the input passes and no target is kept.
    fast.Process(-0.6, 256);
    EXPECT_EQ(fast.outputNote, -0.6);
    EXPECT_EQ(fast.targetNote, -1);
    fast.Process(NAN, 256);
    EXPECT_EQ(fast.targetNote, -1);

    // Depth below 1: the deviation lags the input by one pole of the smoothing time.
    YNoteCorrector slow = Make(1, 0.5, 4800);
    const double e = std::exp(-256.0 / slow.smoothingTime);
    slow.Process(60.2, 256);
    EXPECT_NEAR(slow.deviation, 0.2 * (1 - e), 1e-12);
    slow.Process(60.2, 256);
    const double deviation = (0.2 * (1 - e) - 0.2) * e + 0.2;
    EXPECT_NEAR(slow.deviation, deviation, 1e-12);
    EXPECT_NEAR(slow.outputNote, 60.2 - deviation, 1e-12);
}

} // namespace YNoteCorrectorTestsDetail
