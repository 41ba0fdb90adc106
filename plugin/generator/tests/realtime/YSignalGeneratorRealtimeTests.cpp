// Proves that rendering a generator's table on the audio thread, with every
// shape-mode transformation on, never allocates and never waits, and that a
// busy generator lock keeps the old table and the render mark, as does a
// harmonics render before the synthesis was planned off the audio thread.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "plugin/generator/YSignalGenerator.h"
#include "runtime/YEvent.h"
#include "testing/YAllocationCounter.h"
#include "testing/YForeignLockHolder.h"

TEST(YSignalGeneratorRealtimeTests, UpdateTableWithEveryTransformationNeverAllocatesOrWaits) {
    YSignalGenerator generator;
    YGeneratorSettings& s = generator.edited;
    s.customShapeDepth = 0.5;
    s.stepDepth = 0.5;
    s.smoothness = 0.5;
    s.phase = 0.1;
    s.skew = 0.3;
    s.fullSkew = -0.2;
    s.halve = 0.4;
    s.harmonics[1] = 0.5;
    s.harmonicPhases[1] = 0.2;
    s.postEnable = true;
    s.postWrap = true;
    generator.shapeTransformEnable = true;
    generator.amplitudeTransformEnable = true;
    generator.CommitPending();
    generator.UpdateTable();
    YRealtimeEventScope realtime;
    // Smoothness through the direct kernel, both ends of the FFT path and none.
    for (double smoothness : {0.05, 0.12, 1.0, 0.002, 0.5}) {
        generator.active.smoothness = smoothness;
        // A curve edit since the last render makes the evaluators rebuild.
        generator.customShape.BumpChangeCounter();
        YAllocationCounter::Watch watch;
        EXPECT_TRUE(generator.UpdateTable());
        ASSERT_EQ(watch.Allocations(), 0);
        ASSERT_EQ(watch.Waits(), 0u);
    }
}

TEST(YSignalGeneratorRealtimeTests, ABusyLockKeepsTheTableAndTheMark) {
    YSignalGenerator generator;
    const float before = generator.GetTable()[2048];
    generator.edited.shapePosition = 13;
    generator.CommitPending();
    generator.renderNeeded.store(1);
    {
        YForeignLockHolder holder(generator.GetLock());
        YRealtimeEventScope realtime;
        YAllocationCounter::Watch watch;
        EXPECT_FALSE(generator.UpdateTable());
        EXPECT_EQ(watch.Waits(), 0u);
    }
    EXPECT_EQ(generator.GetTable()[2048], before);
    EXPECT_EQ(generator.renderNeeded.load(), 1);
    EXPECT_TRUE(generator.UpdateTable());
    EXPECT_EQ(generator.renderNeeded.load(), 0);
}

TEST(YSignalGeneratorRealtimeTests, HarmonicsWithADirtySpectrumNeverAllocateOrWait) {
    YSignalGenerator generator;
    generator.mode = YSignalGenerator::kHarmonicsMode;
    generator.harmonicCount = YHarmonicSpectrum::kCount;
    generator.sampleAnalysis.available = true;
    generator.sampleAnalysis.magnitudes[4] = 1;
    YHarmonicSpectrum& s = generator.editedSpectrum;
    s.sampleRatio = 0.5;
    s.sharpen = 0.3;
    s.noise = 0.2;
    s.clean = 0.1;
    s.compress = 0.4;
    s.harmonize = 0.5;
    generator.CommitPending();
    generator.UpdateTable();
    YRealtimeEventScope realtime;
    for (bool normalize : {true, false}) {
        generator.normalize = normalize;
        generator.spectrumDirty.store(true);
        YAllocationCounter::Watch watch;
        EXPECT_TRUE(generator.UpdateTable());
        ASSERT_EQ(watch.Allocations(), 0);
        ASSERT_EQ(watch.Waits(), 0u);
        EXPECT_FALSE(generator.spectrumDirty.load());
    }
}

// The synthesis is planned by the first render off the audio thread; one on
// it that comes first keeps the old table and the mark instead of planning.
TEST(YSignalGeneratorRealtimeTests, HarmonicsRenderedFirstOnTheAudioThreadWaitForARenderOffIt) {
    YSignalGenerator generator;
    generator.mode = YSignalGenerator::kHarmonicsMode;
    generator.CommitPending();
    const std::vector<float> shape(generator.GetTable(), generator.GetTable() + YSignalGenerator::kTableSize);
    generator.renderNeeded.store(1);
    {
        YRealtimeEventScope realtime;
        YAllocationCounter::Watch watch;
        EXPECT_FALSE(generator.UpdateTable());
        EXPECT_EQ(watch.Allocations(), 0);
        EXPECT_EQ(watch.Waits(), 0u);
    }
    EXPECT_EQ(generator.renderNeeded.load(), 1);
    EXPECT_TRUE(std::equal(shape.begin(), shape.end(), generator.GetTable()));

    EXPECT_TRUE(generator.UpdateTable());
    EXPECT_EQ(generator.renderNeeded.load(), 0);
    EXPECT_FALSE(std::equal(shape.begin(), shape.end(), generator.GetTable()));
    YRealtimeEventScope realtime;
    YAllocationCounter::Watch watch;
    EXPECT_TRUE(generator.UpdateTable());
    EXPECT_EQ(watch.Allocations(), 0);
}

// A smoothness that only a link moves, on the audio thread, smooths there by
// the direct convolution; the next render off it plans the FFT, which gives
// the same table.
TEST(YSignalGeneratorRealtimeTests, SmoothingMovedOnTheAudioThreadConvolvesDirectlyUntilPlanned) {
    YSignalGenerator generator;
    generator.edited.shapePosition = 11;
    generator.CommitPending();
    generator.UpdateTable();
    std::vector<float> direct;
    {
        YRealtimeEventScope realtime;
        generator.active.smoothness = 1.0;
        YAllocationCounter::Watch watch;
        EXPECT_TRUE(generator.UpdateTable());
        EXPECT_EQ(watch.Allocations(), 0);
        EXPECT_EQ(watch.Waits(), 0u);
        direct.assign(generator.GetTable(), generator.GetTable() + YSignalGenerator::kTableSize);
    }
    EXPECT_TRUE(generator.UpdateTable());
    for (int32_t i = 0; i < YSignalGenerator::kTableSize; ++i)
        ASSERT_NEAR(generator.GetTable()[i], direct[size_t(i)], 2e-6) << i;
    YRealtimeEventScope realtime;
    generator.active.smoothness = 0.4;
    YAllocationCounter::Watch watch;
    EXPECT_TRUE(generator.UpdateTable());
    EXPECT_EQ(watch.Allocations(), 0);
}

// Converting to harmonics again and again (the editor's Convert button, the
// sample analyzer) allocates nothing new once the first conversion warmed
// the transform and its scratch up.
TEST(YSignalGeneratorRealtimeTests, RepeatedConversionsToHarmonicsAllocateNothingNew) {
    YSignalGenerator generator;
    std::vector<float> period(size_t(YSignalGenerator::kTableSize));
    for (size_t i = 0; i < period.size(); ++i) period[i] = float(i) / float(period.size()) - 0.5f;
    float magnitudes[YHarmonicSpectrum::kCount];
    float phases[YHarmonicSpectrum::kCount];
    generator.AnalyzeToHarmonics(period.data(), magnitudes, phases);
    for (bool normalize : {false, true}) {
        generator.normalize = normalize;
        YAllocationCounter::Watch watch;
        generator.AnalyzeToHarmonics(period.data(), magnitudes, phases);
        EXPECT_EQ(watch.Allocations(), 0) << "normalize " << normalize;
    }
    EXPECT_GT(magnitudes[0], 0.5f);
}
