// A UI thread commits edits to an envelope and loads its settings while an
// audio thread follows the tempo, plays notes and advances them; run under
// ThreadSanitizer in CI.

#include <gtest/gtest.h>

#include <cmath>

#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"
#include "plugin/generator/YADSR.h"
#include "runtime/YEvent.h"
#include "testing/YAudioThread.h"

TEST(YADSRThreadTests, EditsAndLoadsWhileTheAudioThreadPlays) {
    // Two saved states: shaped stages with a tempo-synced tremolo, and
    // custom curves with snapped stages.
    YXMLItem shaped("ADSR"), custom("ADSR");
    {
        YADSR source;
        source.SetValue(YADSR::kAttack, 0.002);
        source.SetValue(YADSR::kTremolo, 0.6);
        source.SetValue(YADSR::kAttackShape, 0.5);
        source.switches.tempoSync = 15;
        source.switches.tremoloInReleaseStage = true;
        YXMLStore store{YXMLStore::kWriting, &shaped};
        source.Store(store);
        source.switches.customShape = true;
        source.switches.adsrTempoSync = 3;
        source.switches.immediateRelease = false;
        YXMLStore customStore{YXMLStore::kWriting, &custom};
        source.Store(customStore);
    }
    YADSR adsr;
    adsr.SetSampleRate(48000);
    adsr.Update();
    int32_t badLevels = 0;
    YADSRVoice voice;
    YAudioThread audio([&](int32_t block) {
        YRealtimeEventScope realtime;
        if (adsr.IsSettingsChanged()) adsr.Update();
        adsr.SetTempo(adsr.GetTemplate(), block % 50 < 25 ? 120 : 93);
        if (block % 8 == 0) adsr.NoteOn(voice, 3);
        if (block % 8 == 5) adsr.NoteOff(voice, 7, true);
        const double level = adsr.Advance(voice, 64);
        if (!(level >= 0 && level <= 1)) badLevels++;
    });
    for (int32_t round = 0; round < 300; ++round) {
        adsr.pending.numbers[YADSR::kDecay] = 0.001 * (round % 17);
        adsr.pending.numbers[YADSR::kSustain] = (round % 5) / 4.0;
        adsr.CommitPendingSettings();
        adsr.MarkSettingsChanged();
        adsr.switches.tremoloRandomPhase = round % 2 == 0;
        if (round % 10 == 0) {
            YXMLStore store{0, round % 20 == 0 ? &shaped : &custom};
            adsr.Store(store);
        }
    }
    audio.Stop();
    EXPECT_EQ(badLevels, 0);
    EXPECT_TRUE(adsr.switches.customShape);
    EXPECT_EQ(adsr.switches.adsrTempoSync, 3);
}
