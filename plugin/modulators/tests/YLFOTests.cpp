#include <gtest/gtest.h>

#include <cmath>

#include "plugin/midi/YParameterLink.h"
#include "plugin/modulators/YModulatorPlugin.h"
#include "testing/YTestHostAdapter.h"

namespace YLFOTestsDetail {

struct Plugin : YModulatorPlugin {
    explicit Plugin(int32_t ability) {
        options.defaultChannelCount = 2;
        options.modulatorCount = 1;
        SetModulatorAudioAbility(ability);
    }
    YLFO& Lfo() { return *GetModulator(0); }
};

} // namespace YLFOTestsDetail

TEST(YLFOTests, ANewModulatorHasTheDefinitionValues) {
    using namespace YLFOTestsDetail;
    YTestHostAdapter host;
    Plugin& plugin = *new Plugin(2);
    ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, 256));
    YLFO& lfo = plugin.Lfo();
    struct Case {
        const char* what;
        const YRangedParameter& parameter;
        double value, min, max;
    };
    const Case cases[] = {
        {"Frequency", lfo.frequency, 1.0, 0.001, 100},
        {"follower Release", lfo.follower.release, 0.1, 0, 10},
        {"Detector Release", lfo.envelope.detectorRelease, 0.01, 0, 10},
        {"Level min", lfo.follower.levelMin, -50, -120, 0},
        {"Bandpass Q", lfo.follower.bandpassQ, 0.7071067811865476, 0.05, 10},
        {"Threshold on", lfo.envelope.thresholdOn, -40, -80, 0},
        {"random Speed", lfo.random.speed, 0, -10, 10},
        {"Smoothness", lfo.random.smoothness, 1, 0, 1},
        {"Max recognized frequency", lfo.pitch.maxRecognizedFrequency, 3, 1.3010299956639813,
         4.301029995663981},
        {"envelope Attack", lfo.envelope.envelopeParameters.attack, 0.02, 0, 10},
        {"envelope Decay", lfo.envelope.envelopeParameters.decay, 0.01, 0, 10},
        {"envelope Release", lfo.envelope.envelopeParameters.release, 0.2, 0, 10},
        {"envelope Sustain", lfo.envelope.envelopeParameters.sustain, 1.0, 0, 1},
        {"Hold level", lfo.envelope.envelopeParameters.holdLevel, 1.0, 0, 1},
        {"Attack shape", lfo.envelope.envelopeParameters.attackShape, 0, -1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(c.parameter.GetValue(), c.value) << c.what;
        EXPECT_DOUBLE_EQ(c.parameter.Member().GetMin(), c.min) << c.what;
        EXPECT_DOUBLE_EQ(c.parameter.Member().GetMax(), c.max) << c.what;
    }
    EXPECT_EQ(lfo.pitch.fftSize.GetValue(), 12);
    EXPECT_EQ(lfo.pitch.detectionMode.GetIndex(), 0);
    EXPECT_EQ(lfo.envelope.source, YLFO::kSourceAudio);
    EXPECT_EQ(lfo.envelope.actionOff, YLFO::kStopSingle);
    EXPECT_EQ(lfo.follower.followerMode, YLFO::kLogarithmic);
    EXPECT_EQ(lfo.phase, 1.0);
    EXPECT_EQ(lfo.envelope.envelope.GetStored(YADSR::kAttack), 0.02);
}

TEST(YLFOTests, WithoutAudioTheEnvelopeListensToMIDI) {
    using namespace YLFOTestsDetail;
    YTestHostAdapter host;
    Plugin& plugin = *new Plugin(0);
    ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, 256));
    EXPECT_EQ(plugin.Lfo().envelope.source, YLFO::kSourceMIDI);
}

TEST(YLFOTests, DefiningAgainDropsLinksModeAndEdits) {
    using namespace YLFOTestsDetail;
    YTestHostAdapter host;
    Plugin& plugin = *new Plugin(2);
    ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, 256));
    YLFO& lfo = plugin.Lfo();
    lfo.AddLink();
    lfo.mode = YLFO::kPitch;
    lfo.follower.levelMax.Member().SetValue(-10);
    lfo.envelope.midiChannel = 3;
    lfo.DefineParameters();
    EXPECT_EQ(lfo.GetLinkCount(), 0);
    EXPECT_EQ(lfo.mode, YLFO::kNormal);
    EXPECT_EQ(lfo.follower.levelMax.GetValue(), 0.0);
    EXPECT_EQ(lfo.envelope.midiChannel, 3) << "the MIDI conditions are the constructor's";
}

TEST(YLFOTests, TimeEditsMarkOnlyTheirOwnDetector) {
    using namespace YLFOTestsDetail;
    YTestHostAdapter host;
    Plugin& plugin = *new Plugin(2);
    ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, 256));
    YLFO& lfo = plugin.Lfo();
    lfo.follower.delay.SetNormalized(0.5);
    EXPECT_TRUE(lfo.followerChanged.exchange(false));
    EXPECT_FALSE(lfo.detectorChanged.load());
    lfo.envelope.rmsLength.SetNormalized(0.5);
    EXPECT_TRUE(lfo.detectorChanged.load());
    EXPECT_FALSE(lfo.followerChanged.load());
}
