// The UI thread rebuilds the crossover (type, slope, edges) off the lock and
// swaps it in under the ramp lock held exclusively, while the audio thread
// tries the lock shared for every block and splits: no race, no torn build.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "plugin/multiband/YMultibandCrossover.h"
#include "runtime/YLock.h"

TEST(YCrossoverThreadTests, RebuildsSwapInWhileTheAudioThreadSplits) {
    constexpr int32_t kBlock = 256;
    YRWLock rampLock;
    YCrossoverSettings settings;
    settings.bandCount = 4;
    settings.maxBlockSize = kBlock;
    settings.inputBusCount = 1;
    settings.channelStride = 2;
    // Edges are log10 of the frequency: 2.2, 2.8 and 3.4. The rounds below move the middle one
    // from 2.6 to 3.25, so the order holds.
    for (int32_t j = 0; j < 3; ++j) settings.edges[j] = 2.2 + 0.6 * j;
    auto current = std::make_unique<YMultibandCrossover>();
    current->Build(settings, true);
    std::atomic<bool> done{false};
    std::atomic<int32_t> blocks{0};
    // A plain bool is enough, because only the audio thread touches it until join has returned.
    bool finite = true;

    std::thread audio([&] {
        std::vector<float> input(kBlock), out(kBlock);
        for (int32_t i = 0; i < kBlock; ++i) input[std::size_t(i)] = float(std::sin(0.1 * i));
        while (!done.load()) {
            // A failed try goes round again without counting a block. The reference below must be
            // taken under the lock, since a swap changes what current points to.
            if (!rampLock.Acquire(false, 0)) continue;
            YMultibandCrossover& c = *current;
            for (int32_t b = 0; b < c.BandCount(); ++b)
                for (int32_t ch = 0; ch < 2; ++ch) {
                    // The analog mode is taken out first, so the range check after it covers just
                    // the convolving modes.
                    if (c.Mode() == kCrossoverAnalog)
                        c.analog.ProcessBand(c.analogStates[ch], b, input.data(), out.data(), kBlock);
                    else if (c.Mode() <= kCrossoverHybrid)
                        c.ConvolveBand(ch, b, input.data(), out.data(), kBlock);
                    else if (c.Mode() == kCrossoverLevel)
                        c.levelSplitter.ApplyBandWeights(b, input.data(), out.data(), kBlock, input.data());
                    for (float v : out) finite = finite && std::isfinite(v);
                }
            rampLock.Release(0);
            blocks.fetch_add(1);
        }
    });

    const int32_t types[] = {0, 2, 0, 4, 1, 3, 0};
    // Fourteen rounds pass through the types twice with differing slopes. Rounds 6 and 7 are both
    // type 0, so a swap within one mode is covered too.
    for (int32_t round = 0; round < 14; ++round) {
        settings.type = types[round % 7];
        settings.slope = 2 + round % 6;
        settings.edges[1] = 2.6 + 0.05 * round;
        auto spare = std::make_unique<YMultibandCrossover>();
        spare->Build(settings, false);
        {
            YScopedLock hold(rampLock);
            // The states are taken over while the audio thread is shut out, and before the swap,
            // after which spare is the old crossover.
            spare->ContinueFrom(*current);
            current.swap(spare);
        }
        // The old crossover is freed here, outside the lock.
        spare.reset();
        // A block split before the swap may be counted only after this load. Waiting for two more
        // guarantees that one ran on the new crossover.
        const int32_t seen = blocks.load();
        while (blocks.load() < seen + 2) std::this_thread::yield();
    }
    done.store(true);
    audio.join();
    EXPECT_TRUE(finite);
    EXPECT_GT(blocks.load(), 14);
}
