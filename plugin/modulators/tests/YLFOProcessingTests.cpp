/*
 * Runs a modulator inside a started plug-in and checks the value it sends through one link to a
 * parameter. The fixture starts the host and links the modulator; a test then changes settings,
 * calls SetUpMode and feeds blocks of samples, notes or transport positions. Results are read from
 * the modulator's state and from the linked target, which Value maps back to -1..1. The tests
 * cover the shape, envelope, MIDI envelope, random and pitch modes, including input that is not
 * finite.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/YPitchDetector.h"
#include "plugin/modulators/YFollowerDetector.h"
#include "plugin/modulators/YModulatorPlugin.h"
#include "testing/YTestHostAdapter.h"

namespace YLFOProcessingTestsDetail {

struct Real : YRangedParameter {
    Real(YParameterOwner* owner, const char* name) : YRangedParameter(YValueCell<double>(0), 0, 1) {
        YParameter::SetupReal(*this, owner, YString::ConstructAnsi(name), YString::ConstructAnsi(name),
                              YString());
        SetOption(YParameterFlags::kImmediate, true);
    }
};

// The parameter is a member built with the plug-in as its owner, so "A" is registered before the
// constructor body sets the options and long before the host starts the plug-in.
struct Plugin : YModulatorPlugin {
    Plugin() {
        options.defaultChannelCount = 2;
        options.modulatorCount = 1;
    }
    Real target{this, "A"};
    // The host's transport of the next block of 512, as the block entry takes it.
    void TakeHostTransport(const YTransportInfo& host) {
        // The length and the rate are fixed here, so a test that uses this method has to run at
        // 48000 Hz in blocks of 512.
        transport.SetLastBlockLength(512);
        transport.Update(host, 48000);
    }
};

// Writes the stored value and the current value together, so that both agree before the next block
// runs.
template <typename P> void Set(P& parameter, double value) {
    parameter.Member().SetValue(value);
    parameter.SetCurrentValue(value);
}

// One modulator of a started plug-in with one link to "A" that maps -1..1 to 0..1.
struct LFOFixture : ::testing::Test {
    void Start(double rate = 48000) {
        plugin = new Plugin;
        ASSERT_TRUE(host.Start(plugin, rate, 2, 2, 256));
        lfo = plugin->GetModulator(0);
        YParameterLink& link = lfo->AddLink();
        link.SetParameterName(YString("A"));
        // With the centre at 0.5 and a range of 1, a modulator value v arrives as 0.5 + v / 2: -1
        // becomes 0 and 1 becomes 1.
        link.SetValue(0.5);
        link.SetRange(1);
        link.SetFullRange(0);
        // The link knows its target only by name so far. Resolving turns the name into the
        // parameter, so it has to follow SetParameterName.
        plugin->GetChildren().ResolveLinkTargets(*lfo);
        ASSERT_EQ(link.GetTarget(), &plugin->target);
    }
    // Setup has to follow the change of mode, since it makes the units the mode needs, such as the
    // level detector or the pitch tracker.
    void SetUpMode(int32_t mode) {
        lfo->GetSettings().mode = mode;
        lfo->Setup();
    }
    // Blocks of n samples of value on both channels; returns the target.
    double Run(float value, int32_t n, int32_t blocks) {
        left.assign(size_t(n), value);
        right.assign(size_t(n), value);
        float* channels[] = {left.data(), right.data()};
        for (int32_t b = 0; b < blocks; ++b) lfo->ProcessBlock(channels, n, 2);
        return plugin->target.GetCurrentValue();
    }
    // Undoes the link's mapping: a target of 0.75 is a modulator value of 0.5.
    double Value() const { return 2 * plugin->target.GetCurrentValue() - 1; }

    YTestHostAdapter host;
    Plugin* plugin = nullptr;
    YLFO* lfo = nullptr;
    std::vector<float> left, right;
};

// At 1 Hz, a block of 480 samples at 48000 Hz is 0.01 of a cycle. The first block reads position
// 0, so block k reads 0.01 * k; advancing before the read would put each value one block ahead.
TEST_F(LFOFixture, NormalModeReadsTheShapeOncePerBlockAndThenAdvances) {
    Start();
    Set(lfo->GetSettings().oscillator.frequency, 1.0);
    SetUpMode(YLFO::kNormal);
    for (int32_t k = 0; k < 5; ++k) {
        Run(0, 480, 1);
        EXPECT_NEAR(lfo->GetState().shapePosition, 0.01 * k, 1e-12) << k;
        // The editors' play mark.
        EXPECT_EQ(lfo->GetSettings().oscillator.generator.position.load(), lfo->GetState().shapePosition)
            << k;
        EXPECT_NEAR(Value(), lfo->GetSettings().oscillator.LookupShape(0.01 * k), 1e-6) << k;
    }
    // An empty block takes the value without moving the phase.
    const double phase = lfo->GetSettings().phase;
    // With a length of 0 the channel pointer is not needed and may be null.
    lfo->ProcessBlock(nullptr, 0, 0);
    EXPECT_EQ(lfo->GetSettings().phase, phase);
}

// The table has 8192 points, so the last one, 8191, lies at position 1 - 1/8192. Without the reset
// the shot holds there; with it, the position is 1.0 and the value is that of the first point.
TEST_F(LFOFixture, ASingleShotStopsAtTheLastPointOrAtTheFirst) {
    Start();
    const float* table = lfo->GetSettings().oscillator.generator.GetTable();
    struct Case {
        bool reset;
        double position, value;
    };
    for (const Case& c : {Case{false, 1.0 - 1.0 / 8192, table[8191]}, Case{true, 1.0, table[0]}}) {
        SetUpMode(YLFO::kNormal);
        lfo->midiResetEnabled = true;
        lfo->singleShot = true;
        lfo->singleShotReset = c.reset;
        // Well past the first cycle. A phase that simply wrapped would read the middle of the
        // shape, 0.5, and fail both cases.
        lfo->GetSettings().phase = 3.5;
        Run(0, 64, 1);
        EXPECT_EQ(lfo->GetState().shapePosition, c.position) << c.reset;
        EXPECT_NEAR(Value(), c.value, 1e-6) << c.reset;
    }
    // Positions that are not finite read the first point.
    for (double x : {double(NAN), double(INFINITY), -1.0})
        EXPECT_EQ(lfo->GetSettings().oscillator.LookupShape(x), table[0]) << x;
    // This position is finite but far beyond the range of an integer index, so the lookup has to
    // reduce it before it picks a point.
    EXPECT_TRUE(std::isfinite(lfo->GetSettings().oscillator.LookupShape(1e300)));
}

// The window from -50 to -20 dB maps linearly to 0..1: -35 dB gives 15 / 30 = 0.5 and -44 dB gives
// 6 / 30 = 0.2. Levels outside it, such as -60 and 0 dB, stop at 0 and 1.
TEST_F(LFOFixture, EnvelopeModeMapsTheLevelThroughItsDecibelWindow) {
    Start();
    Set(lfo->GetSettings().follower.levelMin, -50);
    Set(lfo->GetSettings().follower.levelMax, -20);
    lfo->GetSettings().follower.followerMode = YLFO::kLogarithmic;
    SetUpMode(YLFO::kEnvelope);
    ASSERT_TRUE(lfo->GetSettings().detection.detector);
    struct Case {
        double decibels, mapped;
    };
    for (const Case& c : {Case{-35, 0.5}, Case{-60, 0}, Case{0, 1}, Case{-44, 0.2}}) {
        // 400 blocks of 256 samples are about 2.1 seconds, which lets the follower settle before
        // its value is read.
        Run(float(std::pow(10.0, c.decibels / 20)), 256, 400);
        EXPECT_NEAR(lfo->GetState().followerValue, c.mapped, 2e-3) << c.decibels;
        // 0% LFO modulation: the value is 2F - 1 of the level of the block before.
        EXPECT_NEAR(Value(), 2 * c.mapped - 1, 5e-3) << c.decibels;
    }
    // A window at or below its minimum spans one dB.
    Set(lfo->GetSettings().follower.levelMax, -60);
    // The maximum of -60 lies below the minimum of -50, so the window runs from -50 to -49 dB and
    // -49.5 is its middle. Without the least width, the mapping would divide by a negative span.
    Run(float(std::pow(10.0, -49.5 / 20)), 256, 400);
    EXPECT_NEAR(lfo->GetState().followerValue, 0.5, 2e-3);
}

TEST_F(LFOFixture, BadInputNeverReachesTheLinksAndTheFollowerRecovers) {
    Start();
    Set(lfo->GetSettings().follower.levelMin, -50);
    Set(lfo->GetSettings().follower.levelMax, -20);
    Set(lfo->GetSettings().detection.pitchModulation, 0.5);
    Set(lfo->GetSettings().detection.transientModulation, 0.5);
    Set(lfo->GetSettings().follower.bandpassMin, 100);
    for (int32_t mode : {YLFO::kEnvelope, YLFO::kMIDIEnvelope, YLFO::kPitch}) {
        // Makes the MIDI envelope mode listen to the audio too, so the bad samples reach its
        // detector as well.
        lfo->GetSettings().envelope.source = YLFO::kSourceAudio;
        SetUpMode(mode);
        // 1e30 is finite, but its square does not fit in a float, so it tests an overflow inside
        // the level detection.
        for (float bad : {NAN, INFINITY, -INFINITY, 1e30f}) {
            const double target = Run(bad, 256, 20);
            // Comparisons with NaN are false, so this range check also catches a target that is
            // not a number.
            ASSERT_TRUE(target >= 0 && target <= 1) << mode << " " << bad;
            ASSERT_TRUE(std::isfinite(lfo->GetState().followerValue)) << mode << " " << bad;
            ASSERT_TRUE(std::fabs(lfo->GetState().pitchValue) <= 1) << mode << " " << bad;
        }
    }
    // The extra modulations go back to 0 and the band to 20 Hz, so that the plain window mapping
    // applies again and -35 dB has to read 0.5 right after the NaN blocks.
    Set(lfo->GetSettings().detection.pitchModulation, 0);
    Set(lfo->GetSettings().detection.transientModulation, 0);
    Set(lfo->GetSettings().follower.bandpassMin, 20);
    SetUpMode(YLFO::kEnvelope);
    Run(NAN, 256, 20);
    Run(float(std::pow(10.0, -35.0 / 20)), 256, 200);
    EXPECT_NEAR(lfo->GetState().followerValue, 0.5, 2e-3);
}

// The thresholds of -40 and -60 dB are amplitudes of 0.01 and 0.001. The level 0.005 lies between
// them and keeps the state it finds: closed at first, open after 0.02, closed again after 0.0005.
// The counter is 1 while the gate is open.
TEST_F(LFOFixture, TheAudioGateOpensAboveOneThresholdAndClosesBelowTheOther) {
    Start();
    lfo->GetSettings().envelope.source = YLFO::kSourceAudio;
    Set(lfo->GetSettings().envelope.thresholdOn, -40);
    Set(lfo->GetSettings().envelope.thresholdOff, -60);
    SetUpMode(YLFO::kMIDIEnvelope);
    struct Case {
        float level;
        int32_t counter;
    };
    for (const Case& c :
         {Case{0.005f, 0}, Case{0.02f, 1}, Case{0.005f, 1}, Case{0.0005f, 0}, Case{0.005f, 0}}) {
        Run(c.level, 256, 40);
        EXPECT_EQ(lfo->GetState().noteCounter, c.counter) << c.level;
    }
}

// The setting counts channels from 1 and the event from 0, so channel 2 matches the event's
// channel 1. The first two steps are ignored, one for its channel and one for key 30 below the
// minimum of 40. After that the counter goes to 1 with the first note, stays there for the second
// and through the first release, and returns to 0 when no note sounds.
TEST_F(LFOFixture, SingleActionsStartOnTheFirstNoteAndStopAfterTheLast) {
    Start();
    lfo->GetSettings().envelope.source = YLFO::kSourceMIDI;
    lfo->GetSettings().envelope.midiChannel = 2;
    lfo->GetSettings().envelope.midiNoteMin = 40;
    lfo->GetSettings().envelope.midiNoteMax = 80;
    SetUpMode(YLFO::kMIDIEnvelope);
    auto note = [&](bool on, int8_t key, uint8_t channel, int32_t sounding) {
        YMIDINoteEvent event;
        event.kind = on ? YMIDINoteEvent::kNoteOn : YMIDINoteEvent::kNoteOff;
        event.key = key;
        event.channel = channel;
        event.channelCount = sounding;
        lfo->ApplyNoteRules(event);
    };
    struct Step {
        bool on;
        int8_t key;
        uint8_t channel;
        int32_t sounding, counter;
    };
    for (const Step& s : {Step{true, 60, 0, 1, 0}, Step{true, 30, 1, 1, 0}, Step{true, 60, 1, 1, 1},
                          Step{true, 64, 1, 2, 1}, Step{false, 60, 1, 1, 1}, Step{false, 64, 1, 0, 0}}) {
        note(s.on, s.key, s.channel, s.sounding);
        EXPECT_EQ(lfo->GetState().noteCounter, s.counter) << int(s.key) << " " << s.on;
    }
    EXPECT_TRUE(lfo->GetState().envelopeVoice.inRelease || lfo->GetState().envelopeVoice.released);
}

TEST_F(LFOFixture, RandomStepsAreQuantisedBySmoothness) {
    Start();
    lfo->GetSettings().random.randomMode = YLFO::kSteps;
    Set(lfo->GetSettings().random.smoothness, 0.05);
    Set(lfo->GetSettings().random.speed, 4);
    SetUpMode(YLFO::kRandom);
    for (int32_t b = 0; b < 50; ++b) {
        const double target = Run(0, 512, 1);
        // With this smoothness the target moves in quarters: 0, 0.25, 0.5, 0.75 or 1.
        EXPECT_NEAR(target * 4, std::nearbyint(target * 4), 1e-9) << b;
    }
}

// A host before the song's start (a latency pre-roll, or the latency
// compensation near 0, here -0.128) gives a random modulator the same values
// when it plays however long the transport stood before.
TEST_F(LFOFixture, RandomValuesBeforeTheSongsStartDoNotCountTheStoppedBlocks) {
    Start();
    Set(lfo->GetSettings().random.speed, 4);
    std::vector<double> first;
    for (const int32_t stoppedBlocks : {3, 40}) {
        // Sets the modulator up afresh, so that both passes start alike and differ only in the
        // number of stopped blocks.
        SetUpMode(YLFO::kRandom);
        YTransportInfo host;
        host.tempo = 120;
        host.SetHostPosition(-0.128);
        for (int32_t b = 0; b < stoppedBlocks; ++b) {
            plugin->TakeHostTransport(host);
            Run(0, 512, 1);
        }
        std::vector<double> values;
        host.flags |= YTransportInfo::kPlaying;
        for (int32_t b = 0; b < 12; ++b) {
            // A block of 512 samples at tempo 120 is about 0.0213 quarter notes. The twelve blocks
            // end near -0.02, so the song's start is not reached.
            host.SetHostPosition(-0.256 + 0.0213 * b);
            plugin->TakeHostTransport(host);
            values.push_back(Run(0, 512, 1));
        }
        if (first.empty())
            first = values;
        else
            EXPECT_EQ(values, first) << stoppedBlocks << " stopped blocks";
    }
}

// The limits are log10 of Hz: 2.0 is 100 Hz and 3.0 is 1000 Hz. The frequency 316.227766 is
// 10^2.5, the middle, and gives 0. At 2000 Hz the value stops at 1, while the pitch is still below
// the highest recognised one of 10^3.5, about 3162 Hz.
TEST_F(LFOFixture, PitchModeMapsTheDetectedFrequencyLogarithmically) {
    Start();
    Set(lfo->GetSettings().pitch.minFrequency, 2.0);
    Set(lfo->GetSettings().pitch.maxFrequency, 3.0);
    Set(lfo->GetSettings().pitch.maxRecognizedFrequency, 3.5);
    SetUpMode(YLFO::kPitch);
    ASSERT_TRUE(lfo->GetSettings().detection.pitchTracker);
    EXPECT_EQ(lfo->GetSettings().detection.pitchTracker->frameSize, 4096);
    struct Case {
        double frequency, value;
    };
    for (const Case& c : {Case{316.227766, 0.0}, Case{100, -1.0}, Case{2000, 1.0}}) {
        left.assign(256, 0);
        right.assign(256, 0);
        float* channels[] = {left.data(), right.data()};
        for (int32_t b = 0; b < 400; ++b) {
            // The sine's time runs on across blocks through b * 256 + i. Restarting it in each
            // block would add jumps that disturb the detected pitch.
            for (int32_t i = 0; i < 256; ++i)
                left[size_t(i)] = right[size_t(i)] =
                    0.5f * float(std::sin(2 * M_PI * c.frequency * double(b * 256 + i) / 48000));
            lfo->ProcessBlock(channels, 256, 2);
        }
        EXPECT_NEAR(Value(), c.value, 0.03) << c.frequency;
    }
}

TEST(YLFOProcessingTests, ThePitchFrameFollowsTheRate) {
    struct Case {
        double rate;
        int32_t frame;
    };
    // The frame is a power of two that keeps roughly the same duration: 4096 samples at 48000 Hz
    // and 8192 at 96000 Hz are 85 ms, 2048 at 22050 Hz and 4096 at 44100 Hz are 93 ms.
    for (const Case& c : {Case{48000, 4096}, Case{22050, 2048}, Case{44100, 4096}, Case{96000, 8192}}) {
        YTestHostAdapter host;
        Plugin& plugin = *new Plugin;
        ASSERT_TRUE(host.Start(&plugin, c.rate, 2, 2, 256));
        YLFO& lfo = *plugin.GetModulator(0);
        lfo.GetSettings().mode = YLFO::kPitch;
        lfo.Setup();
        ASSERT_TRUE(lfo.GetSettings().detection.pitchTracker);
        EXPECT_EQ(lfo.GetSettings().detection.pitchTracker->frameSize, c.frame) << c.rate;
    }
}

} // namespace YLFOProcessingTestsDetail
