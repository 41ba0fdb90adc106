// A UI thread edits, commits and loads a generator's settings while an
// audio thread renders the table whenever it is marked and reads it under
// a lock attempt; run under ThreadSanitizer in CI.

#include <gtest/gtest.h>

#include <cmath>

#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"
#include "plugin/generator/YSignalGenerator.h"
#include "runtime/YEvent.h"
#include "testing/YAudioThread.h"

// The test's own thread plays the UI thread. Its edits touch only skew and phase, so the shape at
// the end can only come from the saved state.
TEST(YSignalGeneratorThreadTests, EditsAndLoadsWhileTheAudioThreadRenders) {
    YSignalGenerator generator;
    YXMLItem saved("Generator");
    {
        YSignalGenerator source;
        source.edited.shapePosition = 11.5;
        source.edited.smoothness = 0.2;
        source.edited.stepDepth = 0.5;
        source.CommitPending();
        YXMLStore store;
        store.flags = YXMLStore::kWriting;
        store.item = &saved;
        source.Store(store);
    }
    // Written by the audio thread alone and read after Stop, so it needs no atomic.
    int32_t badValues = 0;
    YAudioThread audio([&](int32_t) {
        YRealtimeEventScope realtime;
        if (generator.renderNeeded.load()) generator.UpdateTable();
        // This is an attempt, not a wait: if the other thread holds the lock, this pass skips the
        // read and tries again at the next call.
        if (generator.GetLock().Acquire(false, 1, false)) {
            const float* t = generator.GetTable();
            // Steps of 97 read 85 points spread over the table, from the guard point at -1 to
            // 8147, which keeps each pass short.
            for (int32_t i = -1; i < YSignalGenerator::kTableSize + 2; i += 97)
                if (!std::isfinite(t[i]) || std::fabs(t[i]) > 1.0001f) badValues++;
            generator.GetLock().Release(1);
        }
    });
    for (int32_t round = 0; round < 200; ++round) {
        generator.edited.skew = (round % 7) / 7.0 - 0.5;
        generator.edited.phase = round * 0.013;
        generator.CommitPending();
        // The mark is set after the commit, so a render that sees it finds the new settings in
        // place.
        generator.renderNeeded.store(1);
        if (round % 10 == 0) {
            YXMLStore store;
            store.item = &saved;
            generator.Store(store);
        }
    }
    audio.Stop();
    EXPECT_EQ(badValues, 0);
    // The last load is in round 190 and the commits after it carry the loaded shape along, so both
    // the edited and the active settings must have taken it.
    EXPECT_EQ(generator.active.shapePosition, 11.5);
}

TEST(YSignalGeneratorThreadTests, HarmonicsEditsAndLoadsWhileTheAudioThreadRenders) {
    YSignalGenerator generator;
    YXMLItem saved("Generator");
    {
        YSignalGenerator source;
        source.mode = YSignalGenerator::kHarmonicsMode;
        source.harmonicCount = 64;
        source.RenderHarmonicSpectrum(source.editedSpectrum);
        YXMLStore store{YXMLStore::kWriting, &saved};
        source.Store(store);
    }
    generator.mode = YSignalGenerator::kHarmonicsMode;
    int32_t badValues = 0;
    YAudioThread audio([&](int32_t) {
        YRealtimeEventScope realtime;
        // Either mark calls for a render: renderNeeded or a changed spectrum.
        if (generator.renderNeeded.load() || generator.spectrumDirty.load()) generator.UpdateTable();
        if (generator.GetLock().Acquire(false, 1, false)) {
            const float* t = generator.GetTable();
            for (int32_t i = -1; i < YSignalGenerator::kTableSize + 2; i += 97)
                if (!std::isfinite(t[i]) || std::fabs(t[i]) > 1.0001f) badValues++;
            generator.GetLock().Release(1);
        }
    });
    // The panel preset is the Harmonics element of the saved state, so one saved item serves both
    // kinds of load below.
    YXMLItem* harmonics = saved.FindSubItem(YString::Static("Harmonics"));
    ASSERT_NE(harmonics, nullptr);
    for (int32_t round = 0; round < 100; ++round) {
        generator.Randomize(round % 3 == 0 ? 1 : 0.1);
        generator.RenderHarmonicSpectrum(generator.editedSpectrum);
        generator.CommitPending();
        // As with renderNeeded above, the spectrum is marked only once it has been rendered and
        // committed.
        generator.spectrumDirty.store(true);
        if (round % 10 == 0) {
            // A panel preset and a whole state, loaded during playback.
            YXMLStore panel{0, harmonics};
            generator.StoreHarmonicsGenerator(panel);
            YXMLStore store{0, &saved};
            generator.Store(store);
        }
    }
    audio.Stop();
    EXPECT_EQ(badValues, 0);
    // Nothing in the loop assigns the count directly; 64 comes from the saved source.
    EXPECT_EQ(generator.harmonicCount, 64);
}
