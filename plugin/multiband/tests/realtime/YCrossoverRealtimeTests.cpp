// Proves that every crossover mode, once built on the set-up path, splits
// blocks of any length up to the set-up's longest on the audio thread
// without allocating or waiting, and that the in-place rebuilds it allows
// there (moved edges in the analog and level modes) allocate nothing either.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "plugin/multiband/YMultibandCrossover.h"
#include "testing/YAllocationCounter.h"

namespace YCrossoverRealtimeTestsDetail {

// Sizes the buffers and is also the maxBlockSize given to Build, so no entry in the list of block
// sizes may exceed it.
constexpr int32_t kLongestCrossoverBlock = 4096;

// Splits one block of a stereo bus into every band the crossover's mode has.
void SplitBlock(YMultibandCrossover& crossover, const float* const* in, float* const* out, int32_t n) {
    const int32_t bands = crossover.BandCount();
    // Each band overwrites the same output, as only the work done matters here. What remains at
    // the end is the last result, which the test checks for finite values.
    for (int32_t b = 0; b < bands; ++b) {
        switch (crossover.Mode()) {
        case kCrossoverAnalog:
            for (int32_t c = 0; c < crossover.analogStates.Count(); ++c)
                crossover.analog.ProcessBand(crossover.analogStates[c], b, in[c], out[c], n);
            break;
        case kCrossoverAnalogLP:
        case kCrossoverLinearPhase:
        case kCrossoverHybrid:
            for (int32_t c = 0; c < crossover.convolutionStates.Count(); ++c)
                crossover.ConvolveBand(c, b, in[c], out[c], n);
            break;
        case kCrossoverLevel:
            // The level mode needs no state per channel to count, so the two channels of the bus
            // are written out. The input serves as its own level signal.
            for (int32_t c = 0; c < 2; ++c)
                crossover.levelSplitter.ApplyBandWeights(b, in[c], out[c], n, in[c]);
            break;
        case kCrossoverPanorama:
        case kCrossoverMidSide:
            crossover.stereoSplitter.ProcessBand(b, in[0], in[1], out[0], out[1], n);
            break;
        case kCrossoverSpectrum:
        case kCrossoverTonalTransient:
            // One splitter takes the whole bus at once, so there is no channel loop.
            crossover.spectralSplitters[0].ProcessBand(b, in, out, n);
            break;
        // The serial mode ends here, with nothing to split.
        default:
            break;
        }
    }
    // Other modes hold no analog states, so this runs in the analog mode alone.
    for (int32_t c = 0; c < crossover.analogStates.Count(); ++c)
        crossover.analog.ProcessAllpass(crossover.analogStates[c], 1, in[c], out[c], n);
}

} // namespace YCrossoverRealtimeTestsDetail

TEST(YCrossoverRealtimeTests, EveryModeSplitsWithoutAllocatingOrWaiting) {
    using YCrossoverRealtimeTestsDetail::kLongestCrossoverBlock;
    using YCrossoverRealtimeTestsDetail::SplitBlock;
    std::vector<float> tone(kLongestCrossoverBlock);
    for (int32_t i = 0; i < kLongestCrossoverBlock; ++i)
        tone[std::size_t(i)] = float(0.5 * std::sin(0.05 * i));
    std::vector<std::vector<float>> out(2, std::vector<float>(kLongestCrossoverBlock));
    const float* in[2] = {tone.data(), tone.data()};
    float* outs[2] = {out[0].data(), out[1].data()};
    const int32_t sizes[] = {1, 2, 3, 63, 64, 1000, 4096};
    for (int32_t type = 0; type <= kCrossoverSerial; ++type)
        for (int32_t slope : {0, 1, 2, 3, 5, 7}) {
            // Slopes are varied only for the first two types, and the rest run once at slope 3 to
            // keep the number of builds down.
            if (type > kCrossoverAnalogLP && slope != 3) continue;
            for (int32_t bands : {2, 6}) {
                YCrossoverSettings settings;
                settings.type = type;
                settings.slope = slope;
                settings.bandCount = bands;
                settings.maxBlockSize = kLongestCrossoverBlock;
                // Six bands get edges from 2.0 to 3.6, about 100 Hz to 4 kHz.
                for (int32_t j = 0; j < bands - 1; ++j) settings.edges[j] = 2.0 + 0.4 * j;
                YMultibandCrossover crossover;
                crossover.Build(settings, true);
                // Both start at values that fail the checks below, so a thread that never filled
                // them in cannot pass.
                int64_t allocations = -1;
                uint64_t waits = 1;
                std::thread audio([&] {
                    // The watch opens once the thread is running, which leaves the cost of
                    // starting it out of the counts.
                    YAllocationCounter::Watch watch;
                    for (int32_t n : sizes) {
                        SplitBlock(crossover, in, outs, n);
                        // An automated edge moves: rebuilt in place where that is allowed.
                        settings.edges[0] += 0.01;
                        // Seven steps of 0.01 take the first edge from 2.0 to 2.07, still below
                        // the next one at 2.4. Modes that refuse simply go on with their first
                        // build.
                        if (crossover.CanBuildInPlace(settings)) crossover.Build(settings, false);
                    }
                    allocations = watch.Allocations();
                    waits = watch.Waits();
                });
                audio.join();
                EXPECT_EQ(allocations, 0)
                    << "type " << type << " slope " << slope << ", " << bands << " bands";
                EXPECT_EQ(waits, 0u) << "type " << type;
                // The last block is the longest, so it has rewritten the full length of each
                // channel by now.
                for (const auto& channel : out)
                    for (float v : channel) ASSERT_TRUE(std::isfinite(v)) << "type " << type;
            }
        }
}
