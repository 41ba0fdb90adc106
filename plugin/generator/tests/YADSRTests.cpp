/*
 * Tests the YADSR envelope at 48 kHz, from its settings to the levels a voice plays. Tests change
 * settings, call Update to rebuild the template voice and the shape curve, and read stage ends in
 * samples; others run voices through NoteOn, Advance and NoteOff. Storage tests pass settings
 * through XML items, with Store working in both directions according to the store's flags. The
 * free functions for tempo snapping are tested without an envelope. Many expected numbers rest on
 * the default times, so changing a default breaks several tests at once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLItem.h"
#include "io/xml/YXMLWriter.h"
#include "parameters/YValue.h"
#include "plugin/generator/YADSR.h"

namespace YADSRTestsDetail {

struct Envelope : ::testing::Test {
    Envelope() {
        // At this rate 1 ms is 48 samples, which converts the times in the tests to the positions
        // they expect.
        adsr.SetSampleRate(48000);
        adsr.Update();
    }
    void Save(YXMLItem& item) {
        YXMLStore store;
        store.flags = YXMLStore::kWriting;
        store.item = &item;
        adsr.Store(store);
    }
    void Load(YADSR& target, YXMLItem& item) {
        YXMLStore store;
        // The flags keep their initial value here; only Save sets kWriting, and that makes the
        // same Store call write.
        store.item = &item;
        target.Store(store);
    }
    YADSR adsr;
};

} // namespace YADSRTestsDetail

using YADSRTestsDetail::Envelope;

TEST_F(Envelope, DefaultsBuildTheStageTimesAndCurve) {
    const YADSRVoice& voice = adsr.GetTemplate();
    EXPECT_DOUBLE_EQ(voice.delayEnd, 0);
    EXPECT_DOUBLE_EQ(voice.attackEnd, 480);
    EXPECT_DOUBLE_EQ(voice.holdEnd, 480);
    EXPECT_DOUBLE_EQ(voice.decayEnd, 960);
    EXPECT_DOUBLE_EQ(voice.releasePoint, 3360);
    EXPECT_DOUBLE_EQ(voice.releaseEnd, 5760);
    // Attack and decay take 480 samples (0.01 s) each, the drawn sustain and the release 2400
    // (0.05 s) each. The hold is empty and gets no point. The sustain's last point lies 1e-10
    // before releasePoint, a gap that EXPECT_DOUBLE_EQ can still tell from 3360.
    const double points[][2] = {{0, 0}, {480, 1}, {960, 0.5}, {3360 - 1e-10, 0.5}, {5760, 0}};
    YEnvelope& curve = adsr.GetShapeCurve();
    ASSERT_EQ(curve.GetPointCount(), 5);
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(curve.GetPoint(i).x, points[i][0]) << i;
        EXPECT_DOUBLE_EQ(curve.GetPoint(i).y, points[i][1]) << i;
    }
    EXPECT_DOUBLE_EQ(curve.GetMaxX(), 5760);
}

TEST(YADSRSnapTimeTests, SnapsToTheBeatGrid) {
    struct Case {
        int32_t mode;
        double time;
        double snapped;
    };
    // 120 BPM: beat 0.5 s.
    const Case cases[] = {
        {1, 0.3, 0.5}, {1, 0.2, 0.25},   {1, 0.05, 0.0625}, {1, 0.7, 1},
        {1, 0, 0},     {1, -1, 0},       {3, 0.3, 1.0 / 3}, {3, 0.1, 1.0 / 6},
        {3, 0.5, 0.5}, {5, 0.01, 0.125}, {5, 0.3, 0.375},   {0, 0.3, 0.3},
    };
    for (const Case& c : cases) EXPECT_NEAR(YADSRSnapTime(c.time, c.mode, 0.5), c.snapped, 1e-9) << c.time;
    // An eighth of the beat in mode 1, a sixth in mode 3, and a fixed 0.05 s without sync.
    EXPECT_DOUBLE_EQ(YADSRSustainSegment(1, 0.5), 0.0625);
    EXPECT_NEAR(YADSRSustainSegment(3, 0.5), 1.0 / 12, 1e-12);
    EXPECT_DOUBLE_EQ(YADSRSustainSegment(0, 0.5), 0.05);
}

TEST(YADSRSnapTimeTests, EndsForBeatsThatAreNotPositiveAndFinite) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // With an unusable beat each synced mode must act like mode 0: the time comes back unsnapped
    // and the sustain segment is 0.05 s.
    for (double beat : {0.0, -0.5, inf, nan})
        for (int32_t mode = 1; mode < YADSR::kADSRTempoSyncCount; ++mode) {
            EXPECT_DOUBLE_EQ(YADSRSnapTime(0.3, mode, beat), 0.3);
            EXPECT_DOUBLE_EQ(YADSRSustainSegment(mode, beat), 0.05);
        }
    // A NaN time ends as 0 so that it can't spread into the stage ends, while an infinite time
    // passes through.
    EXPECT_EQ(YADSRSnapTime(nan, 1, 0.5), 0);
    EXPECT_EQ(YADSRSnapTime(inf, 1, 0.5), inf);
}

TEST_F(Envelope, HoldAndSustainEdges) {
    // So short a hold counts as none: even its 4.8e-8 samples would fail the exact comparison
    // below.
    adsr.SetValue(YADSR::kHold, 1e-12);
    adsr.Update();
    EXPECT_DOUBLE_EQ(adsr.GetTemplate().holdEnd, adsr.GetTemplate().attackEnd);
    adsr.SetValue(YADSR::kAttack, 1);
    // 0.0001 s would be 4.8 samples, but after the one-second attack the hold comes out as 48, so
    // a nonzero hold has a lower bound.
    adsr.SetValue(YADSR::kHold, 0.0001);
    adsr.Update();
    EXPECT_NEAR(adsr.GetTemplate().holdEnd - adsr.GetTemplate().attackEnd, 48, 1e-9);

    adsr.SetValue(YADSR::kHold, 0);
    adsr.SetValue(YADSR::kSustain, 1);
    adsr.Update();
    EXPECT_EQ(adsr.GetShapeCurve().GetPointCount(), 4); // no decay point
    adsr.SetValue(YADSR::kSustain, 0);
    adsr.Update();
    const YEnvelope& curve = adsr.GetShapeCurve();
    ASSERT_EQ(curve.GetPointCount(), 6);
    // A zero sustain adds a point of level 0.5 at releasePoint, which gives the release part of
    // the curve a height to fall from. A voice scales that part to its own level.
    EXPECT_DOUBLE_EQ(curve.GetPoint(4).x, adsr.GetTemplate().releasePoint);
    EXPECT_DOUBLE_EQ(curve.GetPoint(4).y, 0.5);
}

TEST_F(Envelope, TempoSyncedTremoloRates) {
    adsr.SetValue(YADSR::kTremolo, 1);
    adsr.Update();
    struct Case {
        int32_t sync;
        double cyclesPerSecond;
    };
    // At 120 BPM a beat lasts 0.5 s, so sync 15 is one cycle per beat and 16 is three cycles in
    // two beats.
    const Case cases[] = {{15, 2}, {16, 3}, {1, 1.0 / 64}};
    for (const Case& c : cases) {
        adsr.switches.tempoSync = c.sync;
        adsr.SetTempo(adsr.GetTemplate(), 120);
        // tremoloRate is in cycles per sample, hence the factor 48000.
        EXPECT_NEAR(adsr.GetTemplate().tremoloRate * 48000, c.cyclesPerSecond, 1e-12) << c.sync;
    }
    // A tempo of zero has no beat length, so the synced tremolo stands still.
    adsr.SetTempo(adsr.GetTemplate(), 0);
    EXPECT_EQ(adsr.GetTemplate().tremoloRate, 0);
    // A tremolo that is off gives nothing whatever the settings.
    adsr.SetValue(YADSR::kTremolo, 0);
    adsr.Update();
    EXPECT_EQ(adsr.SetTempo(adsr.GetTemplate(), 90), 1);
    EXPECT_EQ(adsr.GetTemplate().tremoloDepth, 0);
}

TEST_F(Envelope, DefaultsWriteNothingAndSettingsRoundTrip) {
    YXMLItem empty("ADSR");
    Save(empty);
    EXPECT_EQ(empty.GetAttributeCount(), 0);
    EXPECT_EQ(empty.GetSubItemCount(), 1); // "TremoloShape", with the generator's step marker

    // Nearly all values differ, so a setting stored under another one's key would show up.
    const double values[YADSR::kSettingCount] = {0.1,  0.2,   0.3, 0.4,  0.5, 0.6,   0.25,
                                                 0.75, 0.125, 0.9, -0.5, 0.5, -0.25, 1.5};
    for (int32_t i = 0; i < YADSR::kSettingCount; ++i) adsr.SetValue(i, values[i]);
    adsr.switches.immediateRelease = false;
    adsr.switches.tremoloBySustain = true;
    adsr.switches.tempoSync = 18;
    adsr.switches.adsrTempoSync = 4;
    adsr.GetTremoloShape().edited.shapePosition = 13;
    // Edits go to the edited copy; the commit carries them to the active one, which is what the
    // loaded envelope is checked for.
    adsr.GetTremoloShape().CommitPending();
    YXMLItem item("ADSR");
    Save(item);
    YADSR loaded;
    Load(loaded, item);
    for (int32_t i = 0; i < YADSR::kSettingCount; ++i) {
        EXPECT_EQ(loaded.GetStored(i), values[i]) << YADSR::SettingKey(i);
        // No Update runs after the load, so loading itself must bring the values into effect.
        EXPECT_EQ(loaded.GetInEffect(i), values[i]) << YADSR::SettingKey(i);
    }
    EXPECT_FALSE(loaded.switches.immediateRelease);
    EXPECT_TRUE(loaded.switches.tremoloBySustain);
    EXPECT_EQ(loaded.switches.tempoSync, 18);
    EXPECT_EQ(loaded.switches.adsrTempoSync, 4);
    EXPECT_EQ(loaded.GetTremoloShape().active.shapePosition, 13);
    EXPECT_FLOAT_EQ(loaded.GetTremoloShape().GetTable()[0], 1); // the saw, rendered
}

// An envelope makes its tremolo shape only when asked or loaded: until then
// it saves what a made default shape saves, and sounds its table.
TEST_F(Envelope, AnUnmadeTremoloShapeSavesAndSoundsAsADefaultOne) {
    auto text = [](YADSR& envelope) {
        YXMLItem item("ADSR");
        YXMLStore write{YXMLStore::kWriting, &item};
        envelope.Store(write);
        YMemoryStream stream;
        WriteXMLTextTree(item, stream, true);
        return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
    };
    YADSR unmade, made;
    // Called only for its effect: asking for the shape makes it. The unmade envelope must not be
    // asked before its text is taken.
    made.GetTremoloShape();
    EXPECT_EQ(text(unmade), text(made));
    EXPECT_NE(text(unmade).find("TremoloShape"), std::string::npos);

    // A load without the item leaves the shape unmade; with it, the shape is read.
    YXMLItem item("ADSR");
    YXMLStore write{YXMLStore::kWriting, &item};
    made.GetTremoloShape().edited.shapePosition = 13;
    made.GetTremoloShape().CommitPending();
    made.Store(write);
    Load(unmade, item);
    EXPECT_EQ(unmade.GetTremoloShape().active.shapePosition, 13);

    // The tremolo sounds the default table whether or not the shape was made.
    YADSR fresh, withShape;
    withShape.GetTremoloShape();
    YADSRVoice a, b;
    for (YADSR* envelope : {&fresh, &withShape}) {
        envelope->SetSampleRate(48000);
        envelope->SetValue(YADSR::kTremolo, 1);
        envelope->Update();
    }
    fresh.NoteOn(a, 0);
    withShape.NoteOn(b, 0);
    // Covers 32000 samples, mostly in the sustain, and compares exactly, so both envelopes must
    // play identical table values.
    for (int32_t i = 0; i < 2000; ++i) ASSERT_EQ(fresh.Advance(a, 16), withShape.Advance(b, 16)) << i;
}

TEST_F(Envelope, ReadValuesAreHeldToTheirRangesAndNamesLookedUp) {
    YXMLItem item("ADSR");
    YVariant number;
    // NaN can't be clamped to a range end; the sustain then reads 0.5. The finite values go to the
    // nearest end: 1e30 to 10 and -7 to -2.
    number.SetDouble(std::numeric_limits<double>::quiet_NaN());
    item.SetAttribute(YHashedString("Sustain"), number);
    number.SetDouble(1e30);
    item.SetAttribute(YHashedString("Attack"), number);
    number.SetDouble(-7);
    item.SetAttribute(YHashedString("TremoloRate"), number);
    YVariant text;
    text.SetText(YString::Static("1/8 t"));
    item.SetAttribute(YHashedString("TempoSync"), text);
    // Not a known sync name, so the setting reads as 0, no sync.
    text.SetText(YString::Static("1/5"));
    item.SetAttribute(YHashedString("ADSRTempoSync"), text);
    Load(adsr, item);
    EXPECT_EQ(adsr.GetStored(YADSR::kSustain), 0.5);
    EXPECT_EQ(adsr.GetStored(YADSR::kAttack), 10);
    EXPECT_EQ(adsr.GetStored(YADSR::kTremoloRate), -2);
    EXPECT_EQ(adsr.switches.tempoSync, 18);
    EXPECT_EQ(adsr.switches.adsrTempoSync, 0);
}

TEST_F(Envelope, CustomShapeStoresTheCurvesInsteadOfTheStages) {
    adsr.SetValue(YADSR::kDelay, 0.5);
    adsr.switches.customShape = true;
    adsr.GetCustomAttack().AddPoint(0.75, 0.25);
    adsr.GetCustomAttack().Update();
    YXMLItem item("ADSR");
    Save(item);
    EXPECT_NE(item.FindSubItem(YString::Static("EnvelopeAttack")), nullptr);
    EXPECT_NE(item.FindSubItem(YString::Static("EnvelopeRelease")), nullptr);
    EXPECT_FALSE(item.HasAttribute(YHashedString("Delay")));

    YADSR loaded;
    // Differs from the 0.5 in the saved envelope, so the check after the load shows that this
    // value was neither replaced nor reset.
    loaded.SetValue(YADSR::kDelay, 0.25);
    Load(loaded, item);
    EXPECT_EQ(loaded.GetStored(YADSR::kDelay), 0.25); // stage values kept
    // The three points of the first state plus the one added above.
    EXPECT_EQ(loaded.GetCustomAttack().GetPointCount(), 4);

    // Without CustomShape both curves go back to their first state.
    YXMLItem plain("ADSR");
    Load(loaded, plain);
    EXPECT_EQ(loaded.GetCustomAttack().GetPointCount(), 3);
    EXPECT_EQ(loaded.GetCustomRelease().GetPointCount(), 2);
}

TEST_F(Envelope, NoteOnRetriggersFromTheCurrentLevel) {
    YADSRVoice voice;
    adsr.NoteOn(voice, 0);
    // Position 2000 lies between the decay end at 960 and the release point at 3360.
    adsr.Advance(voice, 2000); // into the sustain at 0.5
    // Advancing by 0 reads the level without moving the voice.
    EXPECT_NEAR(adsr.Advance(voice, 0), 0.5, 1e-9);
    adsr.NoteOn(voice, 0);
    EXPECT_NEAR(voice.position, 240, 1e-9); // half the linear attack

    // During the attack the position is kept.
    YADSRVoice attacking;
    adsr.NoteOn(attacking, 0);
    adsr.Advance(attacking, 100);
    // The start offset of 10 has no effect here, since the running attack simply goes on.
    adsr.NoteOn(attacking, 10);
    EXPECT_DOUBLE_EQ(attacking.position, 100);

    // A delay stage always restarts at -offset.
    adsr.SetValue(YADSR::kDelay, 0.1);
    adsr.Update();
    adsr.Advance(voice, 2000);
    adsr.NoteOn(voice, 16);
    // The negative position counts the 16 samples before the note starts. The old sustain level is
    // dropped, so the voice is silent through the delay.
    EXPECT_DOUBLE_EQ(voice.position, -16);
    EXPECT_EQ(adsr.Advance(voice, 0), 0);
}

TEST_F(Envelope, AdvanceRunsTheStartOffsetFirst) {
    YADSRVoice voice;
    adsr.NoteOn(voice, 0);
    // Position -100 means the stages begin 100 samples from now; after 64 of them 36 are left and
    // the level is still 0.
    voice.position = -100;
    EXPECT_EQ(adsr.Advance(voice, 64), 0);
    EXPECT_DOUBLE_EQ(voice.position, -36);
}

TEST_F(Envelope, NoteOffWaitsForTheDecayWithoutImmediateRelease) {
    for (bool immediate : {false, true}) {
        adsr.switches.immediateRelease = immediate;
        YADSRVoice voice;
        adsr.NoteOn(voice, 0);
        adsr.Advance(voice, 100);
        adsr.NoteOff(voice, 8, true);
        // At position 100 the decay end at 960 is 860 samples away, and that wait is added to the
        // note-off offset of 8.
        EXPECT_DOUBLE_EQ(voice.releaseCountdown, immediate ? 8 : 8 + 860);
        const double countdown = voice.releaseCountdown;
        adsr.NoteOff(voice, 0, true); // a second note-off changes nothing
        EXPECT_EQ(voice.releaseCountdown, countdown);
        // One sample past the countdown, so that the release has surely begun.
        adsr.Advance(voice, countdown + 1);
        EXPECT_TRUE(voice.inRelease);
    }
}

TEST_F(Envelope, AReleaseDuringTheDecayOfAZeroSustainStartsFromTheLevel) {
    adsr.SetValue(YADSR::kSustain, 0);
    adsr.Update();
    YADSRVoice voice;
    adsr.NoteOn(voice, 0);
    // The decay falls from 1 at 480 to 0 at 960, and 720 is its middle.
    adsr.Advance(voice, 720); // halfway down the decay: level 0.5
    adsr.NoteOff(voice, 0, true);
    const double level = adsr.Advance(voice, 1);
    EXPECT_TRUE(voice.inRelease);
    // The curve's release part starts at 0.5 when the sustain is 0, so level / 0.5 makes the
    // release continue from the current level without a jump.
    EXPECT_NEAR(voice.releaseScale, level / 0.5, 1e-9);
    EXPECT_NEAR(adsr.Advance(voice, 0), level, 1e-6);
}

TEST_F(Envelope, TremoloStaysWithinZeroAndOne) {
    adsr.SetValue(YADSR::kTremolo, 1);
    adsr.SetValue(YADSR::kSustain, 0.5);
    adsr.switches.tremoloBySustain = true;
    adsr.switches.tremoloInReleaseStage = true;
    adsr.Update();
    // Tremolo 1 times sustain 0.5: tremoloBySustain scales the depth by the sustain level.
    EXPECT_DOUBLE_EQ(adsr.GetTemplate().tremoloDepth, 0.5);
    // Extreme and non-finite tempos must not carry NaN or infinity into the phase or the level.
    const double tempos[] = {
        120, 0, -5, 1e300, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    for (double tempo : tempos)
        for (int32_t sync : {0, 1, 24}) {
            adsr.switches.tempoSync = sync;
            adsr.switches.adsrTempoSync = sync % 8;
            adsr.SetTempo(adsr.GetTemplate(), tempo);
            adsr.Update();
            YADSRVoice voice;
            adsr.NoteOn(voice, 0);
            for (int32_t step = 0; step < 400; ++step) {
                // Releases after 29100 samples, so the last 100 steps cover the tremolo during the
                // release and past its end.
                if (step == 300) adsr.NoteOff(voice, 0, true);
                const double level = adsr.Advance(voice, 97);
                // Both comparisons are false for NaN, so it fails here as well as values out of
                // range.
                ASSERT_TRUE(level >= 0 && level <= 1) << tempo << " " << sync;
                ASSERT_TRUE(voice.tremoloPhase >= 0 && voice.tremoloPhase < 1);
            }
        }
}
