/*
 * Checks the morph weight arithmetic on plain arrays, then drives a pad with synthetic mouse
 * events and reads back the two values it edits. The fixture puts one pad into a recorded window;
 * Send delivers an event in window coordinates, and X and Y give the results from 0 to 1. The
 * pad's Y grows upwards while the arithmetic counts y downwards from the top, so a pad value Y
 * stands for 1 - Y there.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "gui/controls/YXYPad.h"
#include "parameters/YMorphWeights.h"
#include "parameters/YValue.h"
#include "testing/YRecordingWindowSystem.h"

namespace XYPadTests {

TEST(YXYPadArithmetic, MorphWeightsAndPointPositions) {
    double w[8];
    YPointF p[8];
    struct Corner {
        YPointF at;
        int32_t heavy;
    };
    // Four points are the corners in reading order, so at (1, 0), the top right, weight 1 is 1 and
    // the other three are 0.
    for (const Corner& c : {Corner{{0, 0}, 0}, Corner{{1, 0}, 1}, Corner{{0, 1}, 2}, Corner{{1, 1}, 3}}) {
        ComputeMorphWeights(4, c.at, w, p, 1);
        for (int32_t i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(w[i], i == c.heavy ? 1 : 0) << c.heavy;
    }
    ComputeMorphWeights(4, {0.5, 0.5}, w, nullptr, 1);
    for (int32_t i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(w[i], 0.25);
    // Three points: a triangle with a corner at the top centre; on a point
    // its weight is practically 1.
    ComputeMorphPointPositions(3, p);
    EXPECT_NEAR(p[0].x, 0.5, 1e-12);
    EXPECT_NEAR(p[0].y, 0, 1e-12);
    // The position just computed for point 1 is fed back in as the handle, so both functions have
    // to agree on where that point lies.
    ComputeMorphWeights(3, p[1], w, nullptr, 1);
    EXPECT_NEAR(w[1], 1, 1e-8);
    // Six points at the centre with exponent 2: all equal.
    for (double exponent : {2.0, 0.5, 1.7}) {
        ComputeMorphWeights(6, {0.5, 0.5}, w, nullptr, exponent);
        for (int32_t i = 0; i < 6; ++i) EXPECT_NEAR(w[i], 1.0 / 6, 1e-12) << exponent;
    }
    // The weights sum to 1 anywhere.
    for (int32_t n : {3, 5, 7}) {
        ComputeMorphWeights(n, {0.3, 0.8}, w, nullptr, 1);
        EXPECT_NEAR(std::accumulate(w, w + n, 0.0), 1, 1e-12) << n;
    }
}

// A pad of 150 by 150 at (20, 20) over X and Y from 0 to 1 at 0.25.
class YXYPadTests : public ::testing::Test {
protected:
    void SetUp() override {
        window = new YControl(gui.Context(), YString::Static("window"));
        gui.OpenWindow(window, {100, 100}, {400, 300});
        window->Clear(YControlFlag::AutoSaveState);
        pad = new YXYPad(window, YString::Static("pad"), YString::Static("Attack"),
                         new YValue(YValueCell<double>(0.25), 0, 1), YString::Static("Release"),
                         new YValue(YValueCell<double>(0.25), 0, 1), true, true, 4);
        pad->position = {20, 20};
        pad->size = {150, 150};
        // The rectangle includes its last pixel, so 150 pixels run from 0 to 149. The drag cases
        // depend on this size and on the position (20, 20).
        pad->clientRect = {0, 0, 149, 149};
        pad->Clear(YControlFlag::GrowToMinimal);
        window->ShowWindow();
    }
    // Runs before the fixture's members are destroyed, so gui is still alive while the window is
    // deleted.
    void TearDown() override { delete window; }
    void Send(int32_t type, YPoint at, uint8_t modifiers = 0) {
        YInputEvent e;
        e.Control = window;
        e.Type = type;
        e.X = at.x;
        e.Y = at.y;
        e.Modifiers = modifiers;
        // The recorded pointer moves before the dispatch, so that code asking the window system
        // for it finds the event's position.
        gui.system->pointer = at;
        window->DispatchEvent(e);
    }
    double X() const { return pad->GetValue()->GetNormalized(); }
    // The pad keeps Y in the slot called maximum, yet X is not bound to stay below it.
    double Y() const { return pad->GetMaximum()->GetNormalized(); }

    YRecordingGUIFixture gui;
    YControl* window = nullptr;
    YXYPad* pad = nullptr;
};

TEST_F(YXYPadTests, ADragMovesTheValuesByTheMotionOverAtLeast200Pixels) {
    struct Case {
        const char* what;
        uint8_t modifiers;
        YPoint press, to;
        double x, y;
    };
    // The pad is 150 wide: a full range takes 200 pixels.
    for (const Case& c : {Case{"right 100", 0, {60, 140}, {160, 140}, 0.75, 0.25},
                          Case{"right 100 with Ctrl", kModifierCtrl, {60, 140}, {160, 140}, 0.35, 0.25},
                          Case{"up 50", 0, {60, 140}, {60, 90}, 0.25, 0.5},
                          // Alt in the lower/right half: only X moves, also upwards.
                          Case{"Alt, lower right", kModifierAlt, {150, 150}, {170, 100}, 0.35, 0.25},
                          Case{"Alt, upper left", kModifierAlt, {30, 30}, {50, 10}, 0.25, 0.35}}) {
        // Drags add to the current values, so both start again at 0.25 in each case. Right 100
        // gives 0.25 + 100 / 200 = 0.75; with Ctrl the same motion counts a fifth, 0.25 + 0.1 =
        // 0.35.
        pad->GetValue()->SetNormalized(0.25);
        pad->GetMaximum()->SetNormalized(0.25);
        Send(kLeftDown, c.press, c.modifiers);
        Send(kMouseMove, c.to, c.modifiers);
        Send(kLeftUp, c.to, c.modifiers);
        EXPECT_NEAR(X(), c.x, 1e-9) << c.what;
        EXPECT_NEAR(Y(), c.y, 1e-9) << c.what;
    }
    // Ctrl + Alt + right click in the upper/left half resets only Y.
    pad->GetValue()->SetNormalized(0.9);
    pad->GetMaximum()->SetNormalized(0.9);
    Send(kRightDown, {30, 30}, kModifierCtrl | kModifierAlt);
    Send(kRightUp, {30, 30}, kModifierCtrl | kModifierAlt);
    EXPECT_NEAR(X(), 0.9, 1e-9);
    // Y returns to the 0.25 it was constructed with.
    EXPECT_NEAR(Y(), 0.25, 1e-9);
}

TEST_F(YXYPadTests, XAboveYStaysAsItIsFromTheConstruction) {
    auto* other = new YXYPad(window, YString::Static("other"), YString::Static("X"),
                             new YValue(YValueCell<double>(0.7), 0, 1), YString::Static("Y"),
                             new YValue(YValueCell<double>(0.6), 0, 1), true, true, 4);
    EXPECT_DOUBLE_EQ(other->GetValue()->GetNormalized(), 0.7);
    EXPECT_DOUBLE_EQ(other->GetMaximum()->GetNormalized(), 0.6);
    delete other;
}

TEST_F(YXYPadTests, ACircularPadKeepsTheHandleOnItsCircleAndTheExponentStartsAtOne) {
    pad->SetPointCount(5);
    EXPECT_TRUE(pad->modeFlags & YXYPad::kCircular);
    EXPECT_EQ(*pad->morphExponent, 1.0);
    pad->GetValue()->SetNormalized(0.5);
    pad->GetMaximum()->SetNormalized(0.5);
    Send(kLeftDown, {95, 95});
    // From the pad's centre this is 300 pixels right and 95 up, which unbounded would give 0.5 +
    // 1.5 = 2 and 0.5 + 0.475 = 0.975. The handle has to come back to the circle of radius 0.5
    // around (0.5, 0.5).
    Send(kMouseMove, {395, 0});
    Send(kLeftUp, {395, 0});
    const double dx = 2 * X() - 1, dy = 2 * Y() - 1;
    EXPECT_NEAR(dx * dx + dy * dy, 1, 1e-9);
    EXPECT_GT(X(), 0.5);
    EXPECT_GT(Y(), 0.5);
    // The pad's weights sum to 1 there.
    const std::vector<double> weights = pad->GetWeights();
    EXPECT_NEAR(std::accumulate(weights.begin(), weights.end(), 0.0), 1, 1e-9);
}

// What the pad shows is what a Banks multiparameter applies: the weights of
// parameters/YMorphWeights.h at X and 1 - Y (the pad's Y grows upwards).
TEST_F(YXYPadTests, ThePadShowsTheWeightsTheAudioApplies) {
    struct Case {
        int32_t points;
        double x, y, exponent;
    };
    for (const Case& c : {Case{4, 0.25, 0.25, 1}, Case{4, 0.9, 0.1, 3}, Case{3, 0.5, 0.6, 1},
                          Case{5, 0.3, 0.4, 2}, Case{8, 0.55, 0.45, 0.5}, Case{16, 0.6, 0.7, 1.7}}) {
        pad->ShowMorphPoints(c.points);
        *pad->morphExponent = c.exponent;
        pad->GetValue()->SetNormalized(c.x);
        pad->GetMaximum()->SetNormalized(c.y);
        std::vector<double> applied(size_t(c.points));
        ::ComputeMorphWeights(c.points, c.x, 1 - c.y, applied.data(), nullptr, c.exponent);
        const std::vector<double> shown = pad->GetWeights();
        // A differing size ends the test before the loop could index applied past its end. The
        // comparison in the loop is exact, so the pad has to work from the same doubles, such as
        // 0.9 and 1 - 0.1 in the second case.
        ASSERT_EQ(shown.size(), applied.size()) << c.points;
        for (size_t i = 0; i < shown.size(); ++i)
            EXPECT_EQ(shown[i], applied[i]) << c.points << " point " << i;
    }
}

} // namespace XYPadTests
