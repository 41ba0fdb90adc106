// Proves that the shape parameters of a modulator (its own four, the block's
// ranged, switch and curve-point parameters) take ramp sets on the audio
// thread without allocating or waiting, also while the UI thread holds the
// generator's lock, and that the modulator then renders its table in the
// same block.

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "plugin/modulators/YModulatorPlugin.h"
#include "plugin/modulators/YModulatorShape.h"
#include "testing/YAllocationCounter.h"
#include "testing/YForeignLockHolder.h"
#include "testing/YTestHostAdapter.h"

namespace YModulatorShapeRealtimeTestsDetail {

// One modulator is enough for GetModulator(0), and the two channels match the pair of input arrays
// handed to ProcessBlock.
struct Plugin : YModulatorPlugin {
    Plugin() {
        options.defaultChannelCount = 2;
        options.modulatorCount = 1;
    }
};

} // namespace YModulatorShapeRealtimeTestsDetail

TEST(YModulatorShapeRealtimeTests, ShapeParametersRampOnTheAudioThreadWithoutAllocatingOrWaiting) {
    using namespace YModulatorShapeRealtimeTestsDetail;
    // The host is started with this limit and both input arrays have this length, so no entry of
    // the block size list may exceed it.
    constexpr int32_t kLargest = 4096;
    YTestHostAdapter host;
    Plugin& plugin = *new Plugin;
    ASSERT_TRUE(host.Start(&plugin, 48000, 2, 2, kLargest));
    YLFO& lfo = *plugin.GetModulator(0);
    // A fatal check, because the next lines dereference both the shape and its block.
    ASSERT_TRUE(lfo.GetSettings().oscillator.shape && lfo.GetSettings().oscillator.shape->GetBlock());
    YModulatorShape& shape = *lfo.GetSettings().oscillator.shape;
    YModulatorShapeParameters& b = *shape.GetBlock();
    std::vector<YAutomatable*> targets = {&shape.shape,      &shape.customMorph, &shape.stepSequencer,
                                          &shape.smoothness, &b.phase,           &b.skew,
                                          &b.fullSkew,       &b.halve,           &b.invert,
                                          &b.stepValues[3],  &b.stepTypes[3],    &b.harmonicLevels[2],
                                          &b.scale,          &b.offset};
    // The casts give both elements one pointer type, without which the braced list would have no
    // common element type to loop over.
    for (YModulatorSlot* slot : {(YModulatorSlot*)&b.customShapePoints, (YModulatorSlot*)&b.transformPoints})
        for (int32_t k : {0, 5, 10, 127}) targets.push_back(&slot->GetParameter(k));
    // Make every event post at least once before counting.
    for (YAutomatable* p : targets) p->SetNormalized(0.5);

    std::vector<float> left(kLargest, 0.25f), right(kLargest, -0.25f);
    float* inputs[2] = {left.data(), right.data()};
    const std::vector<int32_t> sizes = YAllocationCounter::SparseBlockSizes();
    for (bool busy : {false, true}) {
        // The holder is built before the audio thread starts and deleted after the join, so the
        // lock is taken during the whole measured run and not just for some blocks.
        YForeignLockHolder* holder =
            busy ? new YForeignLockHolder(lfo.GetSettings().oscillator.generator.GetLock()) : nullptr;
        // Both start at values the checks below reject, so a thread that never reached its last
        // lines could not pass.
        int64_t allocations = -1;
        uint64_t waits = 1;
        std::thread audio([&] {
            YRealtimeEventScope realtime;
            // Counting starts after the realtime scope is entered, so that neither the scope nor
            // the start of the thread adds to the counts.
            YAllocationCounter::Watch watch;
            double x = 0;
            for (int32_t n : sizes) {
                // Steps through 0.07, 0.14 and so on to 1.05, then restarts at 0. Every block
                // therefore brings a new value, and one step in each cycle lies just above 1.
                x = x > 1 ? 0 : x + 0.07;
                for (YAutomatable* p : targets) p->SetNormalized(x);
                lfo.ProcessBlock(inputs, n, 2);
            }
            // Both counts are copied out while the watch still lives. The expectations run on the
            // test's thread, since a failing one may allocate.
            allocations = watch.Allocations();
            waits = watch.Waits();
        });
        audio.join();
        delete holder;
        EXPECT_EQ(allocations, 0) << "busy lock: " << busy;
        EXPECT_EQ(waits, 0u) << "busy lock: " << busy;
        // Read after the join, so the flag is final: cleared by the last block when the lock was
        // free, still raised when it was held.
        EXPECT_EQ(lfo.GetSettings().oscillator.generator.renderNeeded.load() != 0, busy)
            << "a busy lock leaves the render for later";
    }
}

// The harmonics generator's parameters and the 64 harmonics ramp on the
// audio thread, which renders the harmonics table in the same block.
TEST(YModulatorShapeRealtimeTests, HarmonicGeneratorParametersRampWithoutAllocatingOrWaiting) {
    // No host or plug-in is involved here: the shape is bound directly to a generator, and the
    // test calls UpdateTable itself where a modulator's block would otherwise lead to it.
    YSignalGenerator generator;
    generator.mode = YSignalGenerator::kHarmonicsMode;
    generator.harmonicCount = YHarmonicSpectrum::kCount;
    YModulatorShape shape;
    // The option is set before Setup, and the block's parameters are fetched only after it.
    shape.options |= YModulatorShape::kHarmonicGenerator;
    shape.Setup(generator, YString(), false);
    YModulatorShapeParameters& b = *shape.GetBlock();
    std::vector<YAutomatable*> targets = {&b.harmonicity, &b.slope,    &b.fullness, &b.fundamentalMinimum,
                                          &b.sampleRatio, &b.sharpen,  &b.noise,    &b.clean,
                                          &b.compress,    &b.harmonize};
    // The first, an inner and the last of the 64 harmonics, so both ends of the level and phase
    // arrays are covered.
    for (int32_t k : {0, 7, 63}) {
        targets.push_back(&b.spectrumLevels[k]);
        targets.push_back(&b.spectrumPhases[k]);
    }
    for (YAutomatable* p : targets) p->SetNormalized(0.5);
    // Renders once with every target already changed, which keeps first-use work out of the
    // counted part.
    generator.UpdateTable();

    const std::vector<int32_t> sizes = YAllocationCounter::SparseBlockSizes();
    for (bool busy : {false, true}) {
        YForeignLockHolder* holder = busy ? new YForeignLockHolder(generator.GetLock()) : nullptr;
        int64_t allocations = -1;
        uint64_t waits = 1;
        std::thread audio([&] {
            YRealtimeEventScope realtime;
            YAllocationCounter::Watch watch;
            double x = 0;
            // The sizes themselves are not used, as no audio is processed; every eighth entry
            // merely sets the number of rounds.
            for (size_t i = 0; i < sizes.size(); i += 8) {
                x = x > 1 ? 0 : x + 0.07;
                for (YAutomatable* p : targets) p->SetNormalized(x);
                generator.UpdateTable();
            }
            allocations = watch.Allocations();
            waits = watch.Waits();
        });
        audio.join();
        delete holder;
        EXPECT_EQ(allocations, 0) << "busy lock: " << busy;
        EXPECT_EQ(waits, 0u) << "busy lock: " << busy;
        EXPECT_EQ(generator.renderNeeded.load() != 0, busy) << "a busy lock leaves the render for later";
    }
}
