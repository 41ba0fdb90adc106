// Proves that the follower stage (with its transfer follower) neither
// allocates nor waits on the audio thread once set up, for the shared list of
// block sizes up to 4096: every link, look-ahead, the side chain with its
// stages on, listening, the external side-chain input, bypass, gains only,
// state resets, every curve domain, and input that carries NaN and 1e30.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "dsp/YFollowerStage.h"
#include "dsp/YGainCurveBuilder.h"
#include "testing/YAllocationCounter.h"

namespace YFollowerStageRealtimeTestsDetail {

// Length of all four sample buffers. Process gets n without a check here, so no entry of the
// shared size list may be larger than this.
constexpr int32_t kLargest = 4096;

// One stage with its two channels, set up entirely in the constructor. The variants 0 to 6 spread
// the switches by remainders so that they meet in different mixes. Variant 4, for example, has the
// side-chain filter off, a look-ahead of 64, raw levels and second output on, the external side
// chain available, an RMS length of 0.01, and domain 1 with the second curve.
struct Stage {
    Stage(int32_t variant) {
        stage.Initialize(nullptr);
        YSideChainFilter& sc = stage.SideChain;
        sc.enabledSideChain = variant % 2 == 1;
        sc.psychoAcousticPrefiltering = variant % 2 == 1;
        sc.sideChainMinF = variant % 3 == 0 ? 100 : 20;
        sc.threePhaseFiltering = variant == 5;
        stage.SideChainListen = variant == 3;
        stage.SideChainAvailable = variant == 4;
        stage.LookAheadSamples = variant % 2 == 0 ? 64 : 0;
        stage.Bypassed = variant == 6;
        stage.KeepRawLevels = stage.SecondOutput = variant % 3 == 1;
        stage.PrepareSideChain(48000);
        YTransferFollowerSettings s;
        s.SampleRate = 48000;
        s.RMSLength = variant % 2 == 0 ? 0.01 : 0;
        s.PeakHold = variant == 2 ? 0.005 : 0;
        s.Domain = variant % 3;
        s.UseSecondCurve = variant % 3 == 1;
        YGainCurveProcessor p;
        p.threshold = 0.1;
        p.ratio = 4;
        p.knee = 0.5;
        // Fills s.Curve, so it has to run before Setup is given s.
        BuildGainCurveFromDb(&p, 1, s.Curve, 0, true);
        stage.Setup(s);
        for (auto& c : channels) {
            stage.ResetChannel(c);
            stage.ConfigureChannel(c);
        }
    }
    YFollowerStage stage;
    YFollowerStageChannel channels[2];
};

} // namespace YFollowerStageRealtimeTestsDetail

TEST(YFollowerStageRealtimeTests, StageNeverAllocatesOrWaits) {
    using namespace YFollowerStageRealtimeTestsDetail;
    std::vector<std::unique_ptr<Stage>> stages;
    // Holding each stage by pointer means that growth of the vector never moves one.
    for (int32_t variant = 0; variant < 7; ++variant) stages.push_back(std::make_unique<Stage>(variant));
    std::vector<float> left(kLargest), right(kLargest), a(kLargest), b(kLargest);
    for (int32_t i = 0; i < kLargest; ++i) {
        left[size_t(i)] = float(std::sin(i * 0.03));
        // Index 0 divides by both numbers and the NaN test comes first, so even a block of one
        // sample carries a NaN. The first 1e30 is at index 89.
        right[size_t(i)] = i % 97 == 0 ? std::numeric_limits<float>::quiet_NaN() : i % 89 == 0 ? 1e30f : 0.5f;
    }
    const std::vector<int32_t> sizes = YAllocationCounter::SparseBlockSizes();
    // Both start at failing values, so the checks pass only if the thread reached its last lines.
    int64_t allocations = -1;
    uint64_t waits = 1;
    std::thread audio([&] {
        YAllocationCounter::Watch watch;
        for (int32_t n : sizes) {
            for (auto& s : stages) {
                YFollowerStageChannel* channels[] = {&s->channels[0], &s->channels[1]};
                const float* inputs[] = {left.data(), right.data()};
                // Swapped against the inputs: channel 0 has a clean sine as its signal but meets
                // the NaN and 1e30 in its side chain.
                const float* sideChain[] = {right.data(), left.data()};
                float* outputs[] = {a.data(), b.data()};
                for (double link : {0.0, 0.5, 1.0}) {
                    s->stage.ChannelLink = link;
                    s->stage.Process(inputs, outputs, sideChain, n, 2, channels, link == 0.5);
                }
                // In place.
                const float* same[] = {a.data(), b.data()};
                // The input is what the pass with link 1.0 left in a and b. The side chain is null
                // here, also for variant 4, which was told that one is available.
                s->stage.Process(same, outputs, nullptr, n, 2, channels, false);
                // Runs under the watch, so the reset is held to the same promise as the
                // processing.
                s->stage.ResetState(n, 2, channels);
            }
        }
        allocations = watch.Allocations();
        waits = watch.Waits();
    });
    audio.join();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(waits, 0u);
    for (auto& s : stages) EXPECT_TRUE(std::isfinite(s->channels[0].Output));
}
