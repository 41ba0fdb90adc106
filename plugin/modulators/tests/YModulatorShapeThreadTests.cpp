#include <gtest/gtest.h>

#include <cmath>

#include "plugin/modulators/YModulatorShape.h"
#include "runtime/YEvent.h"
#include "testing/YAudioThread.h"

// The audio thread ramps shape parameters while the UI thread edits,
// commits and renders: every value the render sees is whole (TSan checks
// that the writes and reads never race), and the table stays finite.
TEST(YModulatorShapeThreadTests, RampSetsOnTheAudioThreadNeverRaceARenderOrACommit) {
    YSignalGenerator generator;
    YModulatorShape shape;
    shape.Setup(generator, YString(), false);
    YModulatorShapeParameters& b = *shape.GetBlock();
    double x = 0;
    YAudioThread audio(
        [&](int32_t) {
            YRealtimeEventScope realtime;
            x = x >= 1 ? 0 : x + 0.013;
            shape.shape.SetNormalized(x);
            b.phase.SetNormalized(x);
            b.stepValues[1].SetNormalized(1 - x);
            b.scale.SetNormalized(x);
            b.customShapePoints.GetParameter(5).SetNormalized(x);
            if (generator.renderNeeded.load(std::memory_order_relaxed)) generator.UpdateTable();
        },
        4000, 4000);
    int32_t rounds = 0;
    while (!audio.IsDone() || rounds < 20) {
        generator.edited.skew = (rounds % 10) * 0.1;
        b.halve.SyncCurrentValue();
        generator.UpdateTable();
        ++rounds;
    }
    audio.Stop();
    generator.UpdateTable();
    for (int32_t i = 0; i < YSignalGenerator::kTableSize; i += 64)
        ASSERT_TRUE(std::isfinite(generator.GetTable()[i]));
    EXPECT_GE(generator.active.shapePosition, 0);
    EXPECT_LE(generator.active.shapePosition, 15);
}

// The same in harmonics mode: spectrum settings and harmonic entries ramped
// on the audio thread while the UI thread commits and renders.
TEST(YModulatorShapeThreadTests, HarmonicRampsOnTheAudioThreadNeverRaceARenderOrACommit) {
    YSignalGenerator generator;
    generator.mode = YSignalGenerator::kHarmonicsMode;
    YModulatorShape shape;
    shape.options |= YModulatorShape::kHarmonicGenerator;
    shape.Setup(generator, YString(), false);
    YModulatorShapeParameters& b = *shape.GetBlock();
    double x = 0;
    YAudioThread audio(
        [&](int32_t) {
            YRealtimeEventScope realtime;
            x = x >= 1 ? 0 : x + 0.013;
            b.harmonicity.SetNormalized(x);
            b.noise.SetNormalized(1 - x);
            b.spectrumLevels[2].SetNormalized(x);
            b.spectrumPhases[5].SetNormalized(1 - x);
            if (generator.renderNeeded.load(std::memory_order_relaxed)) generator.UpdateTable();
        },
        2000, 2000);
    int32_t rounds = 0;
    while (!audio.IsDone() || rounds < 20) {
        generator.editedSpectrum.magnitudes[9] = float(rounds % 10) * 0.1f;
        b.spectrumLevels[9].SyncCurrentValue();
        generator.UpdateTable();
        ++rounds;
    }
    audio.Stop();
    generator.UpdateTable();
    for (int32_t i = 0; i < YSignalGenerator::kTableSize; i += 64)
        ASSERT_TRUE(std::isfinite(generator.GetTable()[i]));
    EXPECT_GE(generator.activeSpectrum.harmonicity, -1);
    EXPECT_LE(generator.activeSpectrum.harmonicity, 1);
}
