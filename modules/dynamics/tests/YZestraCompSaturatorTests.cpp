// The saturator stage of the dynamics engine, driven directly on its own
// buffers after a real set-up: waveshaper wiring (input gain, mix, engine
// dry/wet), harmonics, DC blocker, clipper, output gain ramp and the
// output ceiling the output saturator publishes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "dsp/YWaveshaper.h"
#include "modules/dynamics/YZestraComp.h"
#include "testing/YTestHostAdapter.h"

namespace YZestraCompSaturatorTestsDetail {

constexpr int32_t kBlock = 256;
constexpr double kRate = 48000.0;

// Decibels to linear amplitude: -6 gives 0.5012 and 6 gives 1.9953.
double Gain(double decibels) {
    return std::pow(10.0, decibels / 20.0);
}

// A value that takes effect for the next block without a ramp.
void Set(YRangedParameter& p, double plain) {
    // Calling SetCurrentValue alone moves the target and leaves the ramp start behind, which is
    // how the ramp tests below provoke a ramp. This helper brings both to the same value.
    p.Member().SetValue(plain);
    p.SyncCurrentValue();
    p.SyncRampStart();
}

// The engine started in stereo with one saturator switched on, its DC
// blocker off and everything else at its defaults.
struct Engine {
    YTestHostAdapter host;
    YZestraComp* engine = static_cast<YZestraComp*>(CreateYZestraComp(nullptr));
    std::vector<float> left = std::vector<float>(kBlock), right = std::vector<float>(kBlock);
    // These pointers are taken from the two vectors, which must be declared first and must keep
    // their size. A copied Engine would still point at the buffers of the original.
    float* channels[2] = {left.data(), right.data()};

    // Index 1 is the output saturator, the one that publishes the ceiling; index 0 is the input
    // saturator.
    explicit Engine(int32_t index = 1) : index(index) {
        EXPECT_TRUE(host.Start(engine, kRate, 2, 2, kBlock));
        Sat().section.SetOn(true);
        Sat().dcBlocker.SetOn(false);
    }
    SaturatorParameters& Sat() { return engine->Parameters().saturatorParameters[size_t(index)]; }
    void Fill(float (*signal)(int32_t)) {
        for (int32_t i = 0; i < kBlock; ++i) left[size_t(i)] = right[size_t(i)] = signal(i);
    }
    // Calls the saturator stage alone, so the result in the buffers holds no effect of compressor
    // or final gain. The block is processed in place.
    void Run(int32_t n = kBlock) { engine->ProcessSaturator(index, channels, n); }
    double Ceiling() { return engine->GetOversampledClipLevel(); }

    int32_t index;
};

float Sine(int32_t i) {
    return float(0.9 * std::sin(0.05 * i));
}

// The unit shape of a mode at full wet, as the saturator sets it up.
float Shape(int32_t mode, double threshold, float x) {
    // A new shaper with cleared channel state is made for each sample, so the result depends on x
    // alone and can be compared with any sample of a block.
    YWaveshaper reference;
    reference.SetShape(mode, threshold, true, false);
    reference.Mix() = 1.0f;
    reference.EvenHarmonics() = 0.0f;
    WaveshaperChannelState state{};
    return reference.ShapeSample(&state, x);
}

} // namespace YZestraCompSaturatorTestsDetail

TEST(YZestraCompSaturatorTests, SwitchedOffLeavesTheBlockAndItsRampsAlone) {
    using namespace YZestraCompSaturatorTestsDetail;
    Engine e;
    e.Sat().section.SetOn(false);
    e.Sat().clip.SetOn(true);
    // Only the current values move here. The ramp starts stay at 0 dB and 0.2, the default of 20
    // %, and must still be there after the skipped block.
    e.Sat().gainIn.SetCurrentValue(12.0);
    e.Sat().dryWet.SetCurrentValue(1.0);
    // The sine peaks at 2.7, so the clipper, which is on, would visibly change the block if the
    // section switch did not stop it.
    e.Fill([](int32_t i) { return 3.0f * Sine(i); });
    const std::vector<float> before = e.left;
    e.Run();
    EXPECT_EQ(e.left, before);
    EXPECT_EQ(e.Sat().gainIn.GetRampStart(), 0.0);
    EXPECT_EQ(e.Sat().dryWet.GetRampStart(), 0.2);
    // Back on, the first block ramps from where the last processed block ended.
    e.Sat().section.SetOn(true);
    // Now the block is processed, and at its end the ramp starts have moved up to the new values,
    // ready for the next block.
    e.Run();
    EXPECT_EQ(e.Sat().gainIn.GetRampStart(), 12.0);
    EXPECT_EQ(e.Sat().dryWet.GetRampStart(), 1.0);
}

TEST(YZestraCompSaturatorTests, WaveshaperBlendsInputGainAndShapeByTheEffectiveMix) {
    using namespace YZestraCompSaturatorTestsDetail;
    struct Case {
        int32_t mode;
        double dryWet, engineDryWet, gainInDb, threshold;
    };
    // The last two cases have an effective mix of zero, once through the saturator's own mix and
    // once through the engine's. Despite 12 dB of input gain they must return the input.
    for (const Case& c :
         {Case{0, 1.0, 1.0, 0.0, 1e-40}, Case{4, 0.5, 1.0, 6.0, 1e-40}, Case{6, 0.6, 0.5, -3.0, 0.7},
          Case{7, 1.0, 1.0, 12.0, 1e-40}, Case{2, 0.0, 1.0, 12.0, 1e-40}, Case{8, 1.0, 0.0, 12.0, 1e-40}}) {
        SCOPED_TRACE(testing::Message()
                     << "mode " << c.mode << " mix " << c.dryWet << " c " << c.engineDryWet);
        Engine e;
        e.engine->Equalizer().dryWet = c.engineDryWet;
        // Aims at the middle of the mode's ninth of the range, so rounding cannot pick a
        // neighbour. Mode 4 gives 4.5 / 9 = 0.5.
        e.Sat().mode.SetNormalizedChecked((c.mode + 0.5) / 9);
        Set(e.Sat().dryWet, c.dryWet);
        Set(e.Sat().gainIn, c.gainInDb);
        Set(e.Sat().threshold, c.threshold);
        Set(e.Sat().evenHarmonics, 0.0);
        e.Fill(Sine);
        const std::vector<float> input = e.left;
        e.Run();
        const double m = c.dryWet * c.engineDryWet;
        // The input gain fades with the mix too. For a mix of 0.6, an engine mix of 0.5 and -3 dB,
        // m is 0.3 and the gain is 0.7079 * 0.3 + 0.7 = 0.912.
        const double gain = Gain(c.gainInDb) * m + (1 - m);
        for (int32_t i = 0; i < kBlock; i += 17) {
            const float x = float(input[size_t(i)] * gain);
            // The threshold parameter holds a square root, so it is squared for the shape: 0.7
            // becomes 0.49.
            const float expected = float(x + m * (Shape(c.mode, c.threshold * c.threshold, x) - x));
            EXPECT_NEAR(e.left[size_t(i)], expected, 2e-6) << i;
        }
    }
}

TEST(YZestraCompSaturatorTests, MixOrEvenHarmonicsChangeRampsPerSampleAcrossTheBlock) {
    using namespace YZestraCompSaturatorTestsDetail;
    // From (mix, even) to (mix, even) within one block.
    struct Case {
        double mixFrom, mixTo, evenFrom, evenTo;
    };
    // The first case moves the mix with no even harmonics, the second moves the even harmonics at
    // full mix, so each ramp is seen on its own.
    for (const Case& c : {Case{0.0, 1.0, 0.0, 0.0}, Case{1.0, 1.0, 0.0, 2.0}}) {
        Engine e;
        Set(e.Sat().dryWet, c.mixFrom);
        Set(e.Sat().evenHarmonics, c.evenFrom);
        // With a constant input, a difference between samples can come from the ramps alone.
        e.Fill([](int32_t) { return 0.8f; });
        e.Sat().dryWet.SetCurrentValue(c.mixTo);
        e.Sat().evenHarmonics.SetCurrentValue(c.evenTo);
        e.Run();
        const double x = 0.8, s = Shape(0, 0.0, 0.8f);
        // The even part is the square of the smaller of two distances: the shaped value from zero
        // and the shaped value from the input.
        const double bend = std::pow(std::min(std::fabs(s), std::fabs(s - x)), 2.0);
        for (int32_t i : {0, 64, 128, 255}) {
            // The ramp divides by the block length, so sample 128 is exactly halfway and sample
            // 255 is at 255/256. The target itself is reached with the first sample of the next
            // block.
            const double mix = c.mixFrom + (c.mixTo - c.mixFrom) * i / kBlock;
            const double even = c.evenFrom + (c.evenTo - c.evenFrom) * i / kBlock;
            EXPECT_NEAR(e.left[size_t(i)], x + mix * ((s - x) + even * bend), 1e-6) << c.evenTo << " " << i;
        }
        EXPECT_EQ(e.Sat().dryWet.GetRampStart(), c.mixTo);
        EXPECT_EQ(e.Sat().evenHarmonics.GetRampStart(), c.evenTo);
    }
}

TEST(YZestraCompSaturatorTests, HarmonicsAddTheirPolynomialsScaledByTheMix) {
    using namespace YZestraCompSaturatorTestsDetail;
    struct Case {
        int32_t order;
        double level;
    };
    for (const Case& c : {Case{2, 0.5}, Case{3, -0.4}, Case{4, 1.0}, Case{5, 0.3}}) {
        SCOPED_TRACE(c.order);
        // Two engines get the same mix and signal and differ only in the harmonics, so the
        // difference of their outputs is what the harmonics added.
        Engine plain, shaped;
        for (Engine* e : {&plain, &shaped}) {
            Set(e->Sat().dryWet, 0.5);
            e->Fill(Sine);
        }
        shaped.Sat().harmonicsSection.SetOn(true);
        YPercentParameter* levels[] = {&shaped.Sat().harmonic2, &shaped.Sat().harmonic3,
                                       &shaped.Sat().harmonic4, &shaped.Sat().harmonic5};
        Set(*levels[c.order - 2], c.level);
        plain.Run();
        shaped.Run();
        for (int32_t i = 0; i < kBlock; i += 13) {
            // The polynomials work on the waveshaper's output, not on the input, and limited to -1
            // to 1, where they stay bounded.
            const double y = std::clamp(double(plain.left[size_t(i)]), -1.0, 1.0);
            // These are the Chebyshev polynomials, with the constant left out of the even orders
            // so that silence adds no offset. For order 3, y = 0.5 gives -1; at level -0.4 and mix
            // 0.5 that adds 0.2.
            const double polynomial[] = {2 * y * y, 4 * y * y * y - 3 * y, 8 * std::pow(y, 4) - 8 * y * y,
                                         16 * std::pow(y, 5) - 20 * y * y * y + 5 * y};
            EXPECT_NEAR(shaped.left[size_t(i)],
                        plain.left[size_t(i)] + 0.5 * c.level * polynomial[c.order - 2], 2e-6)
                << i;
        }
    }
}

TEST(YZestraCompSaturatorTests, DCBlockerRemovesAnOffsetWithinASecond) {
    using namespace YZestraCompSaturatorTestsDetail;
    // Each channel its own offset, the right one under a tone that passes:
    // the channels keep their own histories.
    for (bool on : {false, true}) {
        Engine e;
        // At zero mix the waveshaper passes the signal unchanged, so the offset can be removed
        // only by the blocker.
        Set(e.Sat().dryWet, 0.0);
        e.Sat().dcBlocker.SetOn(on);
        // The division gives 187 whole blocks, or 47872 samples, just under one second.
        for (int32_t block = 0; block < int32_t(kRate) / kBlock; ++block) {
            for (int32_t i = 0; i < kBlock; ++i) {
                e.left[size_t(i)] = 0.25f;
                // The sine restarts with each block. Its 256 steps of 0.05 make 12.8 radians,
                // slightly over two turns, so its mean stays near zero and the -0.5 is practically
                // the whole offset.
                e.right[size_t(i)] = Sine(i) - 0.5f;
            }
            e.Run();
        }
        const float tone = Sine(kBlock - 1);
        if (on) {
            EXPECT_LT(std::fabs(e.left[kBlock - 1]), 1e-3f);
            EXPECT_NEAR(e.right[kBlock - 1], tone, 0.05f);
        } else {
            EXPECT_EQ(e.left[kBlock - 1], 0.25f);
            EXPECT_EQ(e.right[kBlock - 1], tone - 0.5f);
        }
    }
}

TEST(YZestraCompSaturatorTests, ClipperAndOutputGainSetThePeakAndTheCeilingFollowsTheChain) {
    using namespace YZestraCompSaturatorTestsDetail;
    struct Case {
        double engineDryWet, gainOutDb, postSatDb, finalDb;
    };
    for (const Case& c : {Case{1.0, -6.0, 0.0, 0.0}, Case{1.0, -6.0, 3.0, -2.0}, Case{0.5, -12.0, 6.0, 1.5},
                          Case{0.0, -12.0, 6.0, 1.5}}) {
        SCOPED_TRACE(testing::Message() << c.engineDryWet << " " << c.gainOutDb);
        Engine e;
        e.engine->Equalizer().dryWet = c.engineDryWet;
        Set(e.Sat().dryWet, 0.0);
        Set(e.Sat().gainOut, c.gainOutDb);
        Set(e.engine->Parameters().postSatGain, c.postSatDb);
        Set(e.engine->Parameters().finalGain, c.finalDb);
        e.Sat().clip.SetOn(true);
        // Both levels lie beyond full scale, on either side, so the clipper brings every sample to
        // -1 or 1 and the output gain alone sets the peak.
        e.Fill([](int32_t i) { return i % 2 ? 3.0f : -5.0f; });
        e.Run();
        const double peak = std::pow(Gain(c.gainOutDb), c.engineDryWet);
        EXPECT_NEAR(e.left[0], -peak, 1e-6);
        EXPECT_NEAR(e.left[1], peak, 1e-6);
        // The engine's dry/wet scales the output and post-saturator gains as an exponent, but not
        // the final gain. For 0.5, -12, 6 and 1.5 dB the ceiling is 0.5012 * 1.4125 * 1.1885 =
        // 0.841.
        EXPECT_NEAR(e.Ceiling(), peak * std::pow(Gain(c.postSatDb), c.engineDryWet) * Gain(c.finalDb), 1e-9);
    }
}

TEST(YZestraCompSaturatorTests, CeilingIsOffUnlessTheOutputSaturatorClips) {
    using namespace YZestraCompSaturatorTestsDetail;
    Engine output;
    output.Sat().clip.SetOn(true);
    // The buffers are still silent here: the ceiling comes from the gains and not from the level
    // of the signal.
    output.Run();
    EXPECT_NEAR(output.Ceiling(), 1.0, 1e-12);
    output.Sat().clip.SetOn(false);
    output.Run();
    // A value of -1 means that there is no ceiling. It has to replace the 1.0 of the run before,
    // or a later reader would go on limiting to an old level.
    EXPECT_EQ(output.Ceiling(), -1.0);
    // The clipper is switched on again first, so that the section switch is the one reason for the
    // missing ceiling.
    output.Sat().clip.SetOn(true);
    output.Sat().section.SetOn(false);
    output.Run();
    EXPECT_EQ(output.Ceiling(), -1.0);

    Engine input(0);
    input.Sat().clip.SetOn(true);
    input.Run();
    EXPECT_EQ(input.Ceiling(), -1.0);
}

TEST(YZestraCompSaturatorTests, CeilingCoversAFallingGainRamp) {
    using namespace YZestraCompSaturatorTestsDetail;
    Engine e;
    Set(e.Sat().dryWet, 0.0);
    e.Sat().clip.SetOn(true);
    Set(e.engine->Parameters().finalGain, 6.0);
    // The final gain now falls from 6 dB to 0 dB within the block. Its first samples still leave
    // at almost twice full scale, so the ceiling must use the larger end, 1.995, and not the
    // target of 1.
    e.engine->Parameters().finalGain.SetCurrentValue(0.0);
    e.Run();
    EXPECT_NEAR(e.Ceiling(), Gain(6.0), 1e-9);
}

TEST(YZestraCompSaturatorTests, OutputGainRampsLinearlyToItsPowerOfTheEngineDryWet) {
    using namespace YZestraCompSaturatorTestsDetail;
    for (double c : {1.0, 0.5}) {
        Engine e;
        e.engine->Equalizer().dryWet = c;
        Set(e.Sat().dryWet, 0.0);
        e.Fill([](int32_t) { return 0.5f; });
        e.Sat().gainOut.SetCurrentValue(-6.0);
        e.Run();
        // The ramp is linear in amplitude, not in decibels. At full engine mix it runs from 1 to
        // 0.5012, so sample 100 of the 0.5 input is about 0.4026; at half mix the end is 0.7079.
        const double end = std::pow(Gain(-6.0), c);
        for (int32_t i : {0, 100, 255})
            EXPECT_NEAR(e.left[size_t(i)], 0.5 * (1 + (end - 1) * i / kBlock), 1e-6) << c << " " << i;
        // The second block has no ramp left and must hold the final gain from its early samples
        // on.
        e.Fill([](int32_t) { return 0.5f; });
        e.Run();
        EXPECT_NEAR(e.left[10], 0.5 * end, 1e-6);
    }
}

TEST(YZestraCompSaturatorTests, BadSamplesLeaveNoStateBehind) {
    using namespace YZestraCompSaturatorTestsDetail;
    // Besides NaN and the infinities, 1e30 is finite but enormous, and 1e-40 lies below the
    // smallest normal float, where values are subnormal.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity(), 1e30f, 1e-40f}) {
        SCOPED_TRACE(bad);
        // Both engines are set up alike, and clean gets silence where hit gets bad samples, so a
        // later difference can come only from state that the bad samples left. The DC blocker,
        // which the constructor switches off, is on here because it keeps a history.
        Engine hit, clean;
        for (Engine* e : {&hit, &clean}) {
            e->Sat().dcBlocker.SetOn(true);
            e->Sat().harmonicsSection.SetOn(true);
            Set(e->Sat().harmonic3, 0.5);
        }
        hit.Fill([](int32_t) { return 0.0f; });
        for (int32_t i = 0; i < kBlock; i += 3) hit.left[size_t(i)] = bad;
        hit.Run();
        for (int32_t i = 0; i < kBlock; ++i) EXPECT_TRUE(std::isfinite(hit.left[size_t(i)])) << i;
        clean.Fill([](int32_t) { return 0.0f; });
        clean.Run();
        // A second of sane signal later both give the same output.
        for (int32_t block = 0; block < int32_t(kRate) / kBlock; ++block) {
            hit.Fill(Sine);
            clean.Fill(Sine);
            hit.Run();
            clean.Run();
        }
        for (int32_t i = 0; i < kBlock; ++i)
            EXPECT_NEAR(hit.left[size_t(i)], clean.left[size_t(i)], 1e-3) << i;
    }
}
