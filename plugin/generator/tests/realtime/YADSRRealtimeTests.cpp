// Proves that the envelope's note-on, note-off, rendering and tempo changes
// (with stage snapping, which rebuilds the curve, and an edited tremolo
// shape, which renders at the note) never allocate and never
// wait on the audio thread, and that a busy envelope lock keeps the old
// curve and the changed mark instead of waiting.

#include <gtest/gtest.h>

#include "plugin/generator/YADSR.h"
#include "runtime/YEvent.h"
#include "testing/YAllocationCounter.h"
#include "testing/YForeignLockHolder.h"

TEST(YADSRRealtimeTests, NotesStepsAndTempoChangesNeverAllocateOrWait) {
    YADSR adsr;
    adsr.SetSampleRate(44100);
    adsr.SetValue(YADSR::kTremolo, 0.5);
    adsr.SetValue(YADSR::kHold, 0.01);
    adsr.switches.tremoloInDecayStage = true;
    adsr.switches.tremoloInReleaseStage = true;
    adsr.switches.tremoloRandomPhase = true;
    adsr.switches.adsrTempoSync = 3;
    adsr.switches.tempoSync = 9;
    adsr.Update();
    YADSRVoice voice;
    const std::vector<int32_t> sizes = YAllocationCounter::SparseBlockSizes();
    YRealtimeEventScope realtime;
    double tempo = 90;
    for (int32_t size : sizes) {
        // An edited tremolo shape renders at the next note.
        adsr.GetTremoloShape().edited.skew = size % 2 ? 0.5 : -0.5;
        adsr.GetTremoloShape().CommitPending();
        adsr.GetTremoloShape().renderNeeded.store(1);
        YAllocationCounter::Watch watch;
        adsr.NoteOn(voice, size / 2);
        for (int32_t step = 0; step < 64; ++step) {
            if (step == 40) adsr.NoteOff(voice, 1, true);
            if (step % 16 == 0) adsr.SetTempo(voice, tempo += 1);
            adsr.Advance(voice, size);
        }
        ASSERT_EQ(watch.Allocations(), 0) << size;
        ASSERT_EQ(watch.Waits(), 0u) << size;
    }
}

TEST(YADSRRealtimeTests, ABusyLockKeepsTheCurveAndTheMark) {
    YADSR adsr;
    adsr.SetSampleRate(48000);
    adsr.Update();
    adsr.SetValue(YADSR::kAttack, 1);
    const double attackEnd = adsr.GetTemplate().attackEnd;
    {
        YForeignLockHolder holder(adsr.GetLock());
        YRealtimeEventScope realtime;
        YAllocationCounter::Watch watch;
        EXPECT_FALSE(adsr.Update());
        EXPECT_EQ(watch.Waits(), 0u);
    }
    EXPECT_EQ(adsr.GetTemplate().attackEnd, attackEnd);
    EXPECT_TRUE(adsr.IsSettingsChanged());
    EXPECT_TRUE(adsr.Update());
    EXPECT_EQ(adsr.GetTemplate().attackEnd, 48000);
}

TEST(YADSRRealtimeTests, CustomCurvesRebuildWithoutAllocatingOrWaitForTheUIWhenTheyGrew) {
    YADSR adsr;
    adsr.SetSampleRate(48000);
    adsr.switches.customShape = true;
    adsr.switches.adsrTempoSync = 1;
    adsr.Update();
    YADSRVoice voice;
    {
        YRealtimeEventScope realtime;
        YAllocationCounter::Watch watch;
        for (double tempo : {100.0, 140.0, 80.0}) {
            adsr.SetTempo(adsr.GetTemplate(), tempo);
            adsr.NoteOn(voice, 0);
            adsr.Advance(voice, 4096);
        }
        EXPECT_EQ(watch.Allocations(), 0);
    }
    adsr.GetCustomAttack().AddPoint(0.75, 0.75);
    adsr.GetCustomAttack().Update();
    adsr.MarkSettingsChanged();
    {
        YRealtimeEventScope realtime;
        YAllocationCounter::Watch watch;
        EXPECT_FALSE(adsr.Update());
        EXPECT_EQ(watch.Allocations(), 0);
    }
    EXPECT_TRUE(adsr.IsSettingsChanged());
    EXPECT_TRUE(adsr.Update());
    EXPECT_EQ(adsr.GetShapeCurve().GetPointCount(), 6);
}
