/*
 * Runs the gain control on 1 kHz tones of known level and checks the gain it reaches, its limits,
 * and its behaviour at the start, with a delay and on bad samples. Rig::Run plays the host: it
 * writes fresh input and output tones, has the input measured or the reference used, and then lets
 * ApplyGain scale the output in place. The expected gain is the root of the ratio of input to
 * output mean square.
 */
#include "dsp/YAutomaticGainControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace YAutomaticGainControlTestsDetail {

constexpr double kRate = 48000.0;

// A stereo plug-in around the AGC: each block is a 1 kHz tone at inLevel on
// the inputs and at outLevel on the outputs (what the processing made of it).
struct Rig {
    explicit Rig(int32_t delay = 0) {
        agc.delayLength = delay;
        agc.Setup(2, kRate);
    }
    void Run(double seconds, float inLevel, float outLevel, int32_t n = 1024, bool withInputs = true) {
        in.resize(size_t(n));
        for (std::vector<float>& o : out) o.resize(size_t(n));
        // Runs whole blocks until the time is covered: 1 s in blocks of 1024 takes 47 blocks, or
        // 48128 samples.
        for (int64_t done = 0; done < int64_t(seconds * kRate); done += n) {
            for (int32_t i = 0; i < n; i++) {
                const float s = float(std::sin(2 * 3.141592653589793 * 1000.0 * double(phase + i) / kRate));
                in[size_t(i)] = inLevel * s;
                out[0][size_t(i)] = out[1][size_t(i)] = outLevel * s;
            }
            phase += n;
            const float* inputs[2] = {in.data(), in.data()};
            float* outputs[2] = {out[0].data(), out[1].data()};
            if (withInputs)
                agc.MeasureInput(inputs, n, 2);
            else
                agc.UseInputReference();
            agc.ApplyGain(outputs, n, 2);
        }
    }
    YAutomaticGainControl agc;
    std::vector<float> in;
    std::vector<float> out[2];
    // Carries over between blocks and between Run calls, so the tone continues without a jump at
    // their borders.
    int64_t phase = 0;
};

} // namespace YAutomaticGainControlTestsDetail

using namespace YAutomaticGainControlTestsDetail;

TEST(YAutomaticGainControlTests, MatchesTheOutputLoudnessToTheInputWithinItsLimits) {
    struct Case {
        const char* name;
        float inLevel, outLevel;
        double holdGain, settledGain;
    };
    // The gain aims at inLevel / outLevel: 0.5 / 0.25 = 2 waits at 1 until the boost hold has run
    // out, while 0.25 / 0.5 = 0.5 acts during the hold. The last case asks for 1000 and stops at
    // 100, silent input stops at 0.01, and silent output keeps 1.
    for (const Case& c : {
             Case{"6 dB quieter", 0.5f, 0.25f, 1.0, 2.0},
             Case{"6 dB louder, attenuated during the hold too", 0.25f, 0.5f, 0.5, 0.5},
             Case{"silent output", 0.5f, 0.0f, 1.0, 1.0},
             Case{"silent input", 0.0f, 0.5f, 0.01, 0.01},
             Case{"60 dB louder input", 0.5f, 0.0005f, 1.0, 100.0},
         }) {
        Rig rig;
        rig.Run(1.0, c.inLevel, c.outLevel);
        EXPECT_GT(rig.agc.GetBoostHold(), 0) << c.name;
        EXPECT_NEAR(rig.agc.GetGain(), c.holdGain, 0.01 * c.holdGain) << c.name;
        rig.Run(1.5, c.inLevel, c.outLevel);
        EXPECT_EQ(rig.agc.GetBoostHold(), 0) << c.name;
        EXPECT_NEAR(rig.agc.GetGain(), c.settledGain, 0.01 * c.settledGain) << c.name;
        EXPECT_NEAR(rig.out[1].back(), rig.out[0].back(), 1e-7) << c.name;
    }
}

TEST(YAutomaticGainControlTests, TheFirstBlockRampsUpFromSilence) {
    Rig rig;
    rig.Run(0.5, 0.5f, 0.25f);
    // Setup has to drop the gain and the windows of the run before; leftovers would move the
    // target from 1 or let the first sample through above 0.
    rig.agc.Setup(2, kRate);
    std::vector<float> block(480, 0.25f), untouched = block;
    const float* inputs[2] = {block.data(), block.data()};
    rig.agc.MeasureInput(inputs, 480, 2);
    std::vector<float> second = block;
    float* outputs[2] = {block.data(), second.data()};
    rig.agc.ApplyGain(outputs, 480, 2);
    // The windows start empty: the target is 1, reached from gain 0.
    EXPECT_EQ(rig.agc.GetGain(), 1.0);
    EXPECT_EQ(block[0], 0.0f);
    for (size_t i = 1; i < block.size(); i++) EXPECT_NEAR(block[i], 0.25f * float(i) / 480.0f, 1e-6) << i;
}

TEST(YAutomaticGainControlTests, WithoutInputsTheOutputAimsAtTheReferenceLevel) {
    Rig rig;
    // A sine of amplitude a has the mean square a^2 / 2 (the weighting is
    // close to 0 dB at 1 kHz): 0.1 aims at 0.05 with a gain near sqrt(10).
    rig.Run(2.5, 0.0f, 0.1f, 512, false);
    // The output mean square is taken ahead of the gain; measured behind it, it would settle at
    // 0.05 and this formula would give 1.
    EXPECT_NEAR(rig.agc.GetGain(), std::sqrt(0.05 / rig.agc.GetOutputMeanSquare()), 1e-9);
    EXPECT_NEAR(rig.agc.GetGain(), std::sqrt(10.0), 0.4);
    // A following set-up with inputs measures them again.
    rig.agc.Setup(2, kRate);
    rig.Run(2.5, 0.5f, 0.5f);
    // Were the reference still in use, the output's mean square of 0.125 would give sqrt(0.05 /
    // 0.125), about 0.63.
    EXPECT_NEAR(rig.agc.GetGain(), 1.0, 0.01);
}

TEST(YAutomaticGainControlTests, TheInputIsMeasuredBehindTheLatency) {
    struct Case {
        int32_t delay;
        bool lines, measured;
    };
    for (const Case& c : {Case{0, false, true}, Case{4800, true, false}}) {
        Rig rig(c.delay);
        EXPECT_EQ(rig.agc.HasDelayLines(), c.lines) << c.delay;
        // 50 ms of tone: ahead of a 100 ms delay, nothing reached the window.
        rig.Run(0.05, 0.5f, 0.5f, 480);
        EXPECT_EQ(rig.agc.GetInputMeanSquare() > 1e-4, c.measured) << c.delay;
    }
}

TEST(YAutomaticGainControlTests, LongBlocksMeasureAsTheirChunksDo) {
    Rig whole, chunked;
    // Both runs cover the same 24576 samples, as 6 blocks of 4096 and as 24 of 1024, so only the
    // block length differs.
    whole.Run(0.5, 0.3f, 0.2f, 4096);
    chunked.Run(0.5, 0.3f, 0.2f, 1024);
    EXPECT_NEAR(whole.agc.GetInputMeanSquare(), chunked.agc.GetInputMeanSquare(), 1e-6);
    EXPECT_NEAR(whole.agc.GetOutputMeanSquare() / chunked.agc.GetOutputMeanSquare(), 1.0, 0.02);
}

TEST(YAutomaticGainControlTests, HostileSamplesLeaveAFiniteGainThatRecovers) {
    const float kNan = std::numeric_limits<float>::quiet_NaN(), kInf = std::numeric_limits<float>::infinity();
    for (const float bad : {kNan, kInf, -kInf, 1e30f}) {
        // The delay of 300 samples is longer than the bad block of 256, so the bad input is still
        // in the delay line at the finite checks and reaches the measurement during the recovery
        // run.
        Rig rig(300);
        rig.Run(0.5, 0.5f, 0.25f);
        std::vector<float> in(256, bad), out(256, bad), out2(256, 0.1f);
        in[7] = 1e-42f;
        const float* inputs[2] = {in.data(), in.data()};
        float* outputs[2] = {out.data(), out2.data()};
        rig.agc.MeasureInput(inputs, 256, 2);
        rig.agc.ApplyGain(outputs, 256, 2);
        EXPECT_TRUE(std::isfinite(rig.agc.GetGain())) << bad;
        EXPECT_TRUE(std::isfinite(rig.agc.GetInputMeanSquare())) << bad;
        EXPECT_TRUE(std::isfinite(rig.agc.GetOutputMeanSquare())) << bad;
        rig.Run(2.5, 0.5f, 0.25f);
        EXPECT_NEAR(rig.agc.GetGain(), 2.0, 0.02) << bad;
    }
}
