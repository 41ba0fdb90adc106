/*
 * Runs a stereo follower stage on synthetic signals and checks the gains it reports against the
 * audio it puts out. The fixture prepares the stage, sets a gain curve and configures both
 * channels; Run then returns either gains or processed audio. Where gains and audio are compared,
 * two identically set up stages are used, because processing changes the follower state. Tests
 * that alter the stage do so before Configure.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "dsp/YFollowerStage.h"
#include "dsp/YGainCurveBuilder.h"

namespace YFollowerStageTestsDetail {

constexpr int32_t kLength = 1500;

// A stereo stage set up at 48 kHz with a -20 dB 4:1 curve (or the identity),
// its channels configured and reset.
struct Stereo {
    // Passing false for configure leaves the stage prepared but not set up, so a test can change
    // its fields first and call Configure itself.
    explicit Stereo(bool identity = false, bool configure = true) {
        stage.Initialize(nullptr);
        stage.PrepareSideChain(48000);
        if (configure) Configure(identity);
    }
    void Configure(bool identity = false) {
        YTransferFollowerSettings s;
        s.SampleRate = 48000;
        s.Attack = 0.001;
        // A release of 10 ms is 480 samples at 48 kHz.
        s.Release = 0.01;
        if (identity) {
            s.Curve.SetXRange(0, 100);
            s.Curve.SetYRange(0, 100);
            s.Curve.AddPoint(0, 0);
            s.Curve.AddPoint(100, 100);
        } else {
            YGainCurveProcessor p;
            // The threshold is linear: 0.1 is -20 dB.
            p.threshold = 0.1;
            p.ratio = 4;
            BuildGainCurveFromDb(&p, 1, s.Curve, 0, true);
        }
        // Setup comes first; the channels are then reset and configured against the stage it has
        // set up.
        stage.Setup(s);
        for (auto& c : channels) {
            stage.ResetChannel(c);
            stage.ConfigureChannel(c);
        }
    }
    // The output vectors must already be as long as the input, since only their data pointers are
    // handed over. Without a side chain the stage gets a null array, not an array of null
    // pointers.
    void Run(const std::vector<float>* in, std::vector<float>* out, bool gainsOnly,
             const std::vector<float>* sideChain = nullptr) {
        const float* i[] = {in[0].data(), in[1].data()};
        float* o[] = {out[0].data(), out[1].data()};
        const float* sc[] = {sideChain ? sideChain[0].data() : nullptr,
                             sideChain ? sideChain[1].data() : nullptr};
        YFollowerStageChannel* c[] = {&channels[0], &channels[1]};
        stage.Process(i, o, sideChain ? sc : nullptr, int32_t(in[0].size()), 2, c, gainsOnly);
    }
    YFollowerStage stage;
    YFollowerStageChannel channels[2];
};

// Both channels carry sines of different frequency, about 99 Hz and 252 Hz at 48 kHz. From sample
// 700 on they drop to a twentieth, which makes the followers release within the block.
void Signal(std::vector<float>* io, double level = 1) {
    for (int32_t ch = 0; ch < 2; ++ch) {
        io[ch].resize(kLength);
        for (int32_t i = 0; i < kLength; ++i)
            io[ch][size_t(i)] = float(level * std::sin(i * (0.013 + 0.02 * ch)) * (i < 700 ? 1 : 0.05));
    }
}

} // namespace YFollowerStageTestsDetail

TEST(YFollowerStageTests, BypassAppliesTheUnityGainOfTheCurve) {
    using namespace YFollowerStageTestsDetail;
    Stereo f(true, false);
    f.stage.Bypassed = true;
    f.Configure(true);
    std::vector<float> in[2], out[2],
        gains[2] = {std::vector<float>(kLength, 7), std::vector<float>(kLength, 7)};
    Signal(in);
    Signal(out);
    // Starting from 2 shows that the 1 expected further down was written by the stage.
    f.stage.GainChannels = 2;
    f.Run(in, out, false);
    EXPECT_EQ(out[0], in[0]);
    EXPECT_EQ(out[1], in[1]);
    f.stage.GainChannels = 2;
    f.Run(in, gains, true);
    EXPECT_EQ(f.stage.GainChannels, 1); // only the first block holds gains
    for (float g : gains[0]) EXPECT_EQ(g, 1.0f);
}

// The gains the stage reports are the ones it applies to the audio, which it
// delays by the look-ahead while detecting from the undelayed signal.
TEST(YFollowerStageTests, LookAheadDelaysAudioNotDetection) {
    using namespace YFollowerStageTestsDetail;
    for (int32_t lookAhead : {0, 64}) {
        // Both stages get the same settings and start from the same reset state, so the gains of
        // one are valid for the audio of the other.
        Stereo gainsOnly(false, false), audio(false, false);
        for (Stereo* s : {&gainsOnly, &audio}) {
            s->stage.LookAheadSamples = lookAhead;
            // With no link each channel has its own follower, hence the two gain blocks expected
            // below.
            s->stage.ChannelLink = 0;
            s->Configure();
        }
        std::vector<float> in[2], gains[2], out[2];
        Signal(in);
        gains[0] = gains[1] = out[0] = out[1] = std::vector<float>(kLength);
        gainsOnly.Run(in, gains, true);
        audio.Run(in, out, false);
        EXPECT_EQ(gainsOnly.stage.GainChannels, 2);
        // Sample 600 lies in the loud part, far above the threshold. Without this check the
        // comparison would also pass with gains stuck at 1.
        EXPECT_LT(gains[0][600], 0.9f);
        for (int32_t ch = 0; ch < 2; ++ch)
            for (int32_t i = 0; i < kLength; ++i) {
                // The first samples come out of an empty delay line and are zero. With a
                // look-ahead of 64, output sample 100 is input sample 36 times gain 100.
                const float delayed = i >= lookAhead ? in[ch][size_t(i - lookAhead)] : 0.0f;
                ASSERT_NEAR(out[ch][size_t(i)], delayed * gains[ch][size_t(i)], 1e-6)
                    << lookAhead << " " << i;
            }
    }
}

TEST(YFollowerStageTests, FullLinkGivesOneGainBlock) {
    using namespace YFollowerStageTestsDetail;
    Stereo f;
    std::vector<float> in[2], gains[2];
    Signal(in);
    gains[0] = gains[1] = std::vector<float>(kLength, 7);
    f.Run(in, gains, true);
    EXPECT_EQ(f.stage.GainChannels, 1);
    std::vector<float> out[2] = {in[0], in[1]};
    // A fresh stage is needed here, as f has already moved its followers through the signal.
    Stereo g;
    g.Run(out, out, false); // in place
    for (int32_t i = 0; i < kLength; ++i) {
        ASSERT_NEAR(out[0][size_t(i)], in[0][size_t(i)] * gains[0][size_t(i)], 1e-6);
        ASSERT_NEAR(out[1][size_t(i)], in[1][size_t(i)] * gains[0][size_t(i)], 1e-6);
    }
}

TEST(YFollowerStageTests, SideChainInputIsReadOnlyWhenAvailable) {
    using namespace YFollowerStageTestsDetail;
    std::vector<float> in[2], quiet[2], gains[2];
    Signal(in);
    // A level of 0.01 is -40 dB, below the threshold, so detecting from it leaves the gain at 1,
    // while detecting from the loud input lowers it. The gain therefore tells which signal was
    // used.
    Signal(quiet, 0.01);
    struct Case {
        bool available;
        bool gainsBelowOne;
    } cases[] = {{false, true}, {true, false}};
    for (const Case& c : cases) {
        Stereo f(false, false);
        f.stage.SideChainAvailable = c.available;
        f.Configure();
        EXPECT_EQ(f.stage.UseSideChainInput, c.available);
        gains[0] = gains[1] = std::vector<float>(kLength);
        f.Run(in, gains, true, quiet);
        EXPECT_EQ(gains[0][600] < 0.9f, c.gainsBelowOne) << c.available;
    }
}

// Listening gives the filtered detection signal, never the three-phase magnitude.
TEST(YFollowerStageTests, ListenOutputsTheFilteredDetectionSignal) {
    using namespace YFollowerStageTestsDetail;
    Stereo f(false, false);
    YSideChainFilter& sc = f.stage.SideChain;
    sc.enabledSideChain = true;
    sc.sideChainMinF = 500;
    sc.threePhaseFiltering = true;
    f.stage.SideChainListen = true;
    f.stage.LookAheadSamples = 32;
    f.Configure();

    // The reference has the same low limit but leaves three-phase filtering alone, so it yields
    // the plain filtered signal. The comparison isn't shifted by the 32 samples of look-ahead: the
    // listened signal is undelayed.
    YSideChainFilter reference;
    reference.Initialize(nullptr);
    reference.enabledSideChain = true;
    reference.sideChainMinF = 500;
    reference.Prepare(48000);
    YSideChainChannelState state;
    reference.Reset(state);

    std::vector<float> in[2], out[2];
    Signal(in);
    out[0] = out[1] = std::vector<float>(kLength);
    f.Run(in, out, false);
    std::vector<float> expected(kLength);
    reference.Process(state, in[0].data(), expected.data(), kLength, false);
    for (int32_t i = 0; i < kLength; ++i) ASSERT_NEAR(out[0][size_t(i)], expected[size_t(i)], 1e-6) << i;
    // A magnitude can't be negative, so a single negative sample shows that the signal kept its
    // sign.
    bool negative = false;
    for (float v : out[0]) negative |= v < 0;
    EXPECT_TRUE(negative);
}

// After a reset the followers have decayed as in silence: a quiet block right
// after a loud one is no longer compressed.
TEST(YFollowerStageTests, ResetStateLetsTheFollowersDecay) {
    using namespace YFollowerStageTestsDetail;
    // Full link and no link use one gain block and two, and the reset has to work for both.
    for (double link : {1.0, 0.0}) {
        Stereo f(false, false);
        f.stage.ChannelLink = link;
        f.Configure();
        std::vector<float> loud[2] = {std::vector<float>(512, 1.0f), std::vector<float>(512, 1.0f)}, gains[2];
        gains[0] = gains[1] = std::vector<float>(512);
        f.Run(loud, gains, true);
        // Full scale is 20 dB over the threshold; at 4:1 that settles near -15 dB, a gain of about
        // 0.18.
        EXPECT_LT(gains[0].back(), 0.5f);
        YFollowerStageChannel* c[] = {&f.channels[0], &f.channels[1]};
        // At 48 kHz 4800 samples are 100 ms, ten times the release.
        f.stage.ResetState(4800, 2, c);
        std::vector<float> soft[2] = {std::vector<float>(16, 0.01f), std::vector<float>(16, 0.01f)};
        f.Run(soft, gains, true);
        // The very first gain is checked, because a later one could have recovered by normal
        // release.
        EXPECT_NEAR(gains[0][0], 1.0f, 1e-3) << link;
        EXPECT_EQ(f.stage.GainChannels, link == 1.0 ? 1 : 2);
    }
}
