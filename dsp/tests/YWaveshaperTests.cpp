/*
 * Runs single samples and short blocks through a waveshaper and compares them with known curve
 * values, with its per-sample routine or with a second shaper. SetShape picks the type, threshold
 * and antialiasing; Process then applies gain, mix and even harmonics, while ProcessRamped takes
 * only a mix and its step. Each channel has a state object that antialiased shapes carry from
 * sample to sample, so tests that compare two runs give each its own. Mix and even harmonics stay
 * in the shaper after a call, which matters when routines are used in turn.
 */
#include "dsp/YWaveshaper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace YWaveshaperTestsDetail {

// One sample through the block routine (no ramp, gain 1).
float Block(YWaveshaper& w, float x, double mix = 1.0, double even = 0.0) {
    // A zeroed state for each call keeps earlier samples out of the result. Antialiased shapes
    // depend on the sample before, so they are tested with longer blocks instead.
    WaveshaperChannelState state{};
    const float* in = &x;
    float out = 0.0f;
    float* outs = &out;
    // Process takes arrays of channel pointers, so the address of one pointer serves as a
    // one-channel array. The numbers after the ramp flag are mix, gain and even harmonics, each
    // followed by its step per sample.
    w.Process(&state, &in, &outs, 1, 1, false, mix, 0.0, 1.0, 0.0, even, 0.0);
    return out;
}

// Restores the global antialiasing switch when a test ends.
struct AntialiasingSwitch {
    // The switch is global to all shapers, so a changed value would leak into later tests. The
    // destructor also runs when a failed ASSERT leaves the test early, and it sets the switch to
    // on, not to its previous value.
    explicit AntialiasingSwitch(bool on) { YWaveshaper::SetAntialiasingAllowed(on); }
    ~AntialiasingSwitch() { YWaveshaper::SetAntialiasingAllowed(true); }
};

} // namespace YWaveshaperTestsDetail

using namespace YWaveshaperTestsDetail;

TEST(YWaveshaperTests, NormalisedSoft1ReachesExactlyOneAtFullScale) {
    YWaveshaper w;
    struct Case {
        float in, out;
    };
    // Inputs beyond full scale must hold at 1 or -1 rather than come back down the curve.
    for (const Case& c : {Case{1.0f, 1.0f}, Case{0.5f, 0.70710678f}, Case{-0.5f, -0.70710678f},
                          Case{0.0f, 0.0f}, Case{1.5f, 1.0f}, Case{-3.0f, -1.0f}, Case{1e30f, 1.0f}}) {
        WaveshaperChannelState state{};
        EXPECT_NEAR(Block(w, c.in), c.out, 2e-6) << c.in;
        EXPECT_NEAR(w.ShapeSample(&state, c.in), c.out, 2e-6) << c.in;
    }
    EXPECT_EQ(Block(w, 2.0f), 1.0f);
}

TEST(YWaveshaperTests, EveryShapeWithAThresholdIsLinearBelowItContinuousAtItAndOneAtFullScale) {
    for (int32_t type = 0; type <= 6; type++) {
        YWaveshaper w;
        w.SetShape(type, 0.5, true, true);
        // A threshold above 0 rules antialiasing out, even though the last argument of SetShape
        // asks for it.
        EXPECT_FALSE(w.IsAntialiased()) << type;
        // Full scale leaves the curve at threshold plus Height(), so dividing by that sum brings
        // it to 1. The linear part below the threshold gets the same factor: with a height of 0.25
        // it would be 1 / 0.75, and 0.25 would come out as 0.333.
        const float gain = 1.0f / (0.5f + w.Height());
        EXPECT_NEAR(Block(w, 0.25f), 0.25f * gain, 1e-6) << type;
        EXPECT_NEAR(Block(w, -0.25f), -0.25f * gain, 1e-6) << type;
        // These two inputs lie just either side of the threshold, so a step between the linear
        // part and the curve would show.
        EXPECT_NEAR(Block(w, 0.4999f), Block(w, 0.5001f), 1e-3) << type;
        EXPECT_NEAR(Block(w, 1.0f), 1.0f, 1e-5) << type;
        EXPECT_NEAR(Block(w, 0.99999f), 1.0f, 1e-4) << type;
    }
}

TEST(YWaveshaperTests, FoldersFoldTheInputBeforeShaping) {
    for (int32_t type : {YWaveshaper::kFolder1, YWaveshaper::kFolder2}) {
        YWaveshaper w;
        w.SetShape(type, 0.0, true, true);
        EXPECT_FALSE(w.IsAntialiased()) << type;
        // The magnitude bounces between 0 and 1 with a period of 2, and the sign is put back
        // afterwards: 1.25 becomes 2 - 1.25 = 0.75, 2.25 becomes 0.25, and -3.5 becomes -(4 - 3.5)
        // = -0.5.
        EXPECT_NEAR(Block(w, 1.25f), Block(w, 0.75f), 1e-6) << type;
        EXPECT_NEAR(Block(w, 2.25f), Block(w, 0.25f), 1e-6) << type;
        EXPECT_NEAR(Block(w, -3.5f), -Block(w, 0.5f), 1e-6) << type;
    }
}

TEST(YWaveshaperTests, FoldingHugeInputsStaysFiniteAndBounded) {
    // The excess over the threshold is scaled by up to 100000 before it
    // folds; an integer truncation of it would overflow.
    for (int32_t type : {YWaveshaper::kFolder1, YWaveshaper::kFolder2}) {
        // At 0.99999 the scale is 1 / (1 - 0.99999) = 100000, so even 3e4 grows to 3e9, past the
        // 32-bit limit of about 2.147e9. At threshold 0 the input 2.2e9 passes it unaided.
        for (double threshold : {0.0, 0.5, 0.99999}) {
            YWaveshaper w;
            w.SetShape(type, threshold, true, false);
            for (float x : {3e4f, 2.2e9f, 1e20f, -1e30f, 3.4e38f}) {
                const float y = Block(w, x);
                EXPECT_TRUE(std::isfinite(y) && std::fabs(y) <= 1.5f) << type << " " << threshold << " " << x;
            }
        }
    }
}

TEST(YWaveshaperTests, ThresholdsOutsideTheUnitRangeAreHeldToIt) {
    struct Case {
        double threshold, heldTo;
    };
    // A NaN fails every ordered comparison, so a plain range check can let it through; here it has
    // to count as 0.
    for (const Case& c : {Case{std::nan(""), 0.0}, Case{-0.5, 0.0}, Case{1.5, 1.0}, Case{1e300, 1.0}}) {
        YWaveshaper w, expected;
        w.SetShape(YWaveshaper::kClip1, c.threshold, true, false);
        expected.SetShape(YWaveshaper::kClip1, c.heldTo, true, false);
        for (float x : {0.3f, -0.9f, 2.0f})
            EXPECT_EQ(Block(w, x), Block(expected, x)) << c.threshold << " " << x;
    }
    // At 1 the shape is a hard clip.
    YWaveshaper w;
    w.SetShape(YWaveshaper::kClip1, 1.0, true, false);
    // With the threshold at full scale no room is left for a curve: 0.6 passes unchanged and -3
    // stops at -1.
    EXPECT_FLOAT_EQ(Block(w, 0.6f), 0.6f);
    EXPECT_FLOAT_EQ(Block(w, -3.0f), -1.0f);
}

TEST(YWaveshaperTests, EvenHarmonicsAddTheSameSignedTermOnBothHalves) {
    YWaveshaper w;
    // The added term is even * (y - x)^2, and the square gives it the same sign on both halves.
    // With d = 0.2071 it is 0.5 * 0.0429 = 0.0214, so the outputs are about 0.7286 and -0.6857.
    const float y = 0.70710678f, d = y - 0.5f;
    EXPECT_NEAR(Block(w, 0.5f, 1.0, 0.5), y + 0.5f * d * d, 1e-5);
    EXPECT_NEAR(Block(w, -0.5f, 1.0, 0.5), -y + 0.5f * d * d, 1e-5);
    // A mix of 0 returns the dry input and drops the even term as well, although its amount is
    // still 0.5.
    EXPECT_NEAR(Block(w, 0.5f, 0.0, 0.5), 0.5f, 1e-7);
    EXPECT_NEAR(Block(w, 0.5f, 0.5, 0.0), 0.5f * (0.5f + y), 1e-6);
}

TEST(YWaveshaperTests, DisabledTypesPassTheInputTimesTheGain) {
    // Type 12 is no known shape and must behave like the disabled one.
    for (int32_t type : {YWaveshaper::kDisabled, 12}) {
        YWaveshaper w;
        w.SetShape(type, 0.3, true, true);
        const std::vector<float> input{0.5f, -2.0f, 0.1f, 3.0f};
        std::vector<float> out(4);
        WaveshaperChannelState state{};
        w.ProcessRamped(&state, input.data(), out.data(), 4, 0.2, 0.1);
        EXPECT_EQ(out, input) << type;
        for (const bool ramp : {false, true}) {
            const float* in = input.data();
            float* o = out.data();
            w.Process(&state, &in, &o, 4, 1, ramp, 0.3, 0.0, 2.0, 0.0, 0.7, 0.0);
            // Only the gain acts. Mix and even harmonics are ignored and nothing is limited, so 3
            // comes out as 6.
            for (size_t i = 0; i < 4; i++) EXPECT_FLOAT_EQ(out[i], 2.0f * input[i]) << type << " " << ramp;
        }
    }
}

TEST(YWaveshaperTests, AntialiasingIsChosenOnlyWhereItApplies) {
    struct Case {
        int32_t type;
        double threshold;
        bool requested, allowed, expected;
    };
    // Antialiasing needs four things at once: a type from 0 to 6, a threshold of 0, the request
    // and the global switch. The first two cases meet them all; each of the others breaks exactly
    // one.
    for (const Case& c :
         {Case{0, 0.0, true, true, true}, Case{6, 0.0, true, true, true}, Case{7, 0.0, true, true, false},
          Case{8, 0.0, true, true, false}, Case{4, 0.2, true, true, false}, Case{4, 0.0, false, true, false},
          Case{4, 0.0, true, false, false}}) {
        // Built before the shaper and destroyed at the end of each pass, so the next case starts
        // with the switch on.
        AntialiasingSwitch setting(c.allowed);
        YWaveshaper w;
        w.SetShape(c.type, c.threshold, true, c.requested);
        EXPECT_EQ(w.IsAntialiased(), c.expected) << c.type << " " << c.threshold << " " << c.allowed;
    }
}

TEST(YWaveshaperTests, AntialiasedShapesSettleOnTheCurveForAConstantInput) {
    for (int32_t type = 0; type <= 6; type++) {
        YWaveshaper plain, smooth;
        plain.SetShape(type, 0.0, true, false);
        smooth.SetShape(type, 0.0, true, true);
        ASSERT_TRUE(smooth.IsAntialiased());
        WaveshaperChannelState state{};
        std::vector<float> block(64, 0.4f);
        smooth.ProcessRamped(&state, block.data(), block.data(), 64, 1.0, 0.0);
        // The first output still depends on the zeroed state, so the comparison starts at index 1.
        // From there the input equals its predecessor and the output must not move at all.
        for (size_t i = 1; i < 64; i++) EXPECT_EQ(block[i], block[1]) << type;
        EXPECT_NEAR(block[63], Block(plain, 0.4f), 2e-4) << type;
        // Full scale reaches 1 in the mean too.
        std::vector<float> full(8, 1.0f);
        // The state still holds 0.4 from the block before, so only the last sample is checked,
        // once the step to 1 has passed.
        smooth.ProcessRamped(&state, full.data(), full.data(), 8, 1.0, 0.0);
        EXPECT_NEAR(full[7], 1.0f, 1e-5) << type;
    }
}

TEST(YWaveshaperTests, RepeatingTheSameShapeKeepsItsConstants) {
    YWaveshaper w;
    w.SetShape(4, 0.25, true, false);
    const WaveshaperBlockFunction routine = w.BlockFunction();
    const float gain = w.OutputGain(), a = w.InputScale();
    // Setting the same shape again must give back identical values, hence the exact comparisons.
    // Only the changed threshold below may move the constants.
    w.SetShape(4, 0.25, true, false);
    EXPECT_EQ(w.BlockFunction(), routine);
    EXPECT_EQ(w.OutputGain(), gain);
    EXPECT_EQ(w.InputScale(), a);
    w.SetShape(4, 0.5, true, false);
    EXPECT_NE(w.InputScale(), a);
    // 1 / (1 - 0.5) = 2.
    EXPECT_EQ(w.FoldScale(), 2.0f);
}

TEST(YWaveshaperTests, ProcessShapesCopiesOrInPlaceAndFollowsRamps) {
    YWaveshaper w;
    const std::vector<float> input{0.1f, -0.5f, 0.9f, 1.2f};
    std::vector<float> output(4), expected(4);
    WaveshaperChannelState state{};
    for (size_t i = 0; i < 4; i++) expected[i] = w.ShapeSample(&state, input[i]);

    std::vector<float> copy = input;
    const float* in = copy.data();
    float* out = output.data();
    w.Process(&state, &in, &out, 4, 1, false, 1.0, 0.0, 1.0, 0.0, 0.0, 0.0);
    EXPECT_EQ(copy, input);
    for (size_t i = 0; i < 4; i++) EXPECT_NEAR(output[i], expected[i], 1e-6) << i;
    float* inPlace = copy.data();
    // Here in still points at the copy, so input and output are the same buffer.
    w.Process(&state, &in, &inPlace, 4, 1, false, 1.0, 0.0, 1.0, 0.0, 0.0, 0.0);
    for (size_t i = 0; i < 4; i++) EXPECT_NEAR(copy[i], expected[i], 1e-6) << i;

    // Gain 0.5 -> 1.25 and mix 0 -> 0.75 in steps of 0.25 per sample.
    in = input.data();
    for (const bool ramp : {true, false}) {
        w.Process(&state, &in, &out, 4, 1, ramp, 0.0, 0.25, 0.5, 0.25, 0.0, 0.0);
        for (size_t i = 0; i < 4; i++) {
            // The gain steps whether or not ramp is set, while the mix step counts only with it.
            // At the last sample the gain is 0.5 + 3 * 0.25 = 1.25, so 1.2 enters as 1.5, with a
            // mix of 0.75 when ramping and 0 when not.
            const float x = input[i] * float(0.5 + 0.25 * double(i));
            // ShapeSample uses the mix stored in the shaper, so the ramp's value for this sample
            // has to be written there first.
            w.Mix() = ramp ? float(0.25 * double(i)) : 0.0f;
            EXPECT_NEAR(output[i], w.ShapeSample(&state, x), 1e-6) << ramp << " " << i;
        }
    }
    // ProcessRamped with the mix ramping.
    w.ProcessRamped(&state, input.data(), output.data(), 4, 1.0, -0.25);
    for (size_t i = 0; i < 4; i++) {
        w.Mix() = float(1.0 - 0.25 * double(i));
        EXPECT_NEAR(output[i], w.ShapeSample(&state, input[i]), 1e-6) << i;
    }
}

TEST(YWaveshaperTests, HostileSamplesGiveFiniteBoundedOutputAndTheShapeRecovers) {
    const float kNan = std::numeric_limits<float>::quiet_NaN(), kInf = std::numeric_limits<float>::infinity();
    // Besides NaN and infinities, the list has two subnormal values, and ordinary samples next to
    // the bad ones, which must stay bounded too.
    const std::vector<float> hostile{kNan, kInf, -kInf, 1e-42f, -1e-40f, kNan, 0.3f, kInf, 0.2f};
    std::vector<float> clean(64);
    for (size_t i = 0; i < clean.size(); i++) clean[i] = 0.9f * float(std::sin(0.2 * double(i)));
    for (int32_t type = 0; type <= 8; type++) {
        for (const bool antialiased : {false, true}) {
            for (const double threshold : {0.0, 0.4}) {
                // The first shaper goes through the hostile blocks, the second never does. Any
                // trace left in the state then shows as a difference on the clean signal.
                YWaveshaper w, fresh;
                w.SetShape(type, threshold, true, antialiased);
                fresh.SetShape(type, threshold, true, antialiased);
                WaveshaperChannelState state{}, freshState{};
                for (const bool ramp : {false, true}) {
                    std::vector<float> block = hostile;
                    const float* in = block.data();
                    float* out = block.data();
                    w.Process(&state, &in, &out, int32_t(block.size()), 1, ramp, 0.7, ramp ? 0.01 : 0.0, 1.0,
                              0.0, 0.5, 0.0);
                    for (float y : block)
                        EXPECT_TRUE(std::isfinite(y) && std::fabs(y) <= 2.0f)
                            << type << " " << antialiased << " " << threshold << " " << ramp;
                }
                // Process left 0.5 here, and ProcessRamped has no argument that would replace it.
                // Without the reset the two shapers would differ for a reason other than the
                // hostile input.
                w.EvenHarmonics() = 0.0f;
                std::vector<float> a = clean, b = clean;
                w.ProcessRamped(&state, a.data(), a.data(), 64, 1.0, 0.0);
                fresh.ProcessRamped(&freshState, b.data(), b.data(), 64, 1.0, 0.0);
                // The antiderivative state needs one sample to forget.
                for (size_t i = 1; i < 64; i++)
                    EXPECT_NEAR(a[i], b[i], 1e-6)
                        << type << " " << antialiased << " " << threshold << " " << i;
            }
        }
    }
}

TEST(YWaveshaperTests, ShapingIntoAnotherBufferGivesTheBitsOfShapingInPlace) {
    // A finite block is shaped straight into the output; one with a NaN or an
    // infinity takes the copy that is made finite first.
    const float kNan = std::numeric_limits<float>::quiet_NaN(), kInf = std::numeric_limits<float>::infinity();
    // 37 is no multiple of 4 or 8, so a loop that takes several samples at a time has some left
    // over. The amplitude of 1.3 drives the shape beyond full scale.
    std::vector<float> finite(37);
    for (size_t i = 0; i < finite.size(); i++) finite[i] = 1.3f * float(std::sin(0.37 * double(i)));
    std::vector<float> hostile = finite;
    hostile[3] = kNan;
    hostile[20] = -kInf;
    for (int32_t type = 0; type <= 8; type++)
        for (const bool antialiased : {false, true})
            for (const std::vector<float>* input : {&finite, &hostile})
                for (const bool ramped : {false, true}) {
                    YWaveshaper w;
                    w.SetShape(type, 0.2, true, antialiased);
                    WaveshaperChannelState copyState{}, inPlaceState{};
                    const int32_t n = int32_t(input->size());
                    std::vector<float> source = *input, copied(input->size()), inPlace = *input;
                    // The second round starts from the states the first one left, so a state that
                    // differs between the two paths shows up even where the first outputs agree.
                    for (int32_t round = 0; round < 2; round++) {
                        const float* in = source.data();
                        float* out = copied.data();
                        float* same = inPlace.data();
                        if (ramped) {
                            w.ProcessRamped(&copyState, in, out, n, 0.8, 0.0);
                            w.ProcessRamped(&inPlaceState, same, same, n, 0.8, 0.0);
                        } else {
                            w.Process(&copyState, &in, &out, n, 1, false, 0.8, 0.0, 1.0, 0.0, 0.3, 0.0);
                            const float* sameIn = same;
                            w.Process(&inPlaceState, &sameIn, &same, n, 1, false, 0.8, 0.0, 1.0, 0.0, 0.3,
                                      0.0);
                        }
                        for (size_t i = 0; i < input->size(); i++) {
                            // Bits are compared because == would treat 0 and -0 as equal and a NaN
                            // as different from itself.
                            ASSERT_EQ(std::memcmp(&copied[i], &inPlace[i], sizeof(float)), 0)
                                << type << " " << antialiased << " " << ramped << " " << round << " " << i;
                            // The source has to survive untouched, its NaN included: making a
                            // block finite must happen in a copy, not in the caller's input.
                            ASSERT_EQ(std::memcmp(&source[i], &(*input)[i], sizeof(float)), 0) << i;
                        }
                        // The in-place buffer now holds output, so it is refilled to give both
                        // paths the same input again.
                        inPlace = *input;
                    }
                }
}
