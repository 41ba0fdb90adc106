// Proves that the detection blocks of the DSP library (level detectors on
// every detection path and link, delay lines, RMS window, meter sources)
// neither allocate nor wait for a lock on the audio thread once set up, for
// the shared list of block sizes up to 4096 and with non-finite input.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "dsp/YDelayLine.h"
#include "dsp/YGainReductionMeterSource.h"
#include "dsp/YLatencyDelay.h"
#include "dsp/YLevelDetector.h"
#include "dsp/YLevelFollower.h"
#include "dsp/YPeakMeterSource.h"
#include "dsp/YRMSWindow.h"
#include "testing/YAllocationCounter.h"

namespace YDetectionRealtimeTestsDetail {

// Drives level detectors, delay lines, an RMS window and two meter sources through one audio
// thread and checks that they neither allocate nor wait. Everything is configured on the test
// thread first; then each block size passes through all followers and the other units under a
// single Watch, so one allocation anywhere fails the test. The buffers hold kLargest samples,
// which no block size may exceed.
constexpr int32_t kLargest = 4096;

// A follower on one detection path with two configured detectors.
struct Path {
    // The follower's coefficients are set up first because both detectors are configured from it.
    // Attack and release share one shape.
    Path(double rms, double hold, bool trueRMS, bool trueHold, int32_t shape, int32_t releaseTimeMode) {
        YFollowerSettings s;
        s.SetDefaults();
        s.SampleRate = 48000;
        s.RMSLength = rms;
        s.PeakHold = hold;
        s.TrueRMS = trueRMS;
        s.TrueHold = trueHold;
        s.AttackMode = s.ReleaseMode = shape;
        s.ReleaseTimeMode = releaseTimeMode;
        follower.SetupCoefficients(s);
        for (YLevelDetector& d : detectors) d.Configure(follower);
    }
    YLevelFollower follower;
    YLevelDetector detectors[2];
};

} // namespace YDetectionRealtimeTestsDetail

TEST(YDetectionRealtimeTests, DetectionNeverAllocatesOrWaits) {
    using namespace YDetectionRealtimeTestsDetail;
    // Held by pointer, so a Path with its follower and detectors stays at one address while the
    // vector grows.
    std::vector<std::unique_ptr<Path>> paths;
    // The different remainders vary the options from shape to shape. Shape 3, for example, gives
    // RMS length 0.01, peak hold 0, both true modes off and release time mode 3.
    for (int32_t shape = 0; shape < YFollowerSettings::kShapeCount; ++shape)
        paths.push_back(std::make_unique<Path>(shape % 2 ? 0.01 : 0, shape % 3 ? 0.002 : 0, shape % 4 < 2,
                                               shape % 5 < 3, shape, shape % 6));
    YDelayLine line;
    line.SetLength(300);
    line.Clear();
    YLatencyDelay latency;
    latency.SetLength(77);
    latency.Clear();
    YRMSWindow window;
    window.SetLength(480);
    YMeterHost host;
    YPeakMeterSource peaks;
    YGainReductionMeterSource reduction;
    // The casts give both pointers one type, which the braced list needs.
    for (YDSPUnit* unit : {static_cast<YDSPUnit*>(&peaks), static_cast<YDSPUnit*>(&reduction)}) {
        unit->SetHost(&host);
        unit->Setup(2, 4800);
        unit->SetHistoryLength(128);
    }

    std::vector<float> left(kLargest), right(kLargest), a(kLargest), b(kLargest);
    for (int32_t i = 0; i < kLargest; ++i) {
        left[size_t(i)] = float(std::sin(i * 0.03));
        // Index 0 is a multiple of 97, so even a block of one sample contains a NaN. The left
        // channel stays finite.
        right[size_t(i)] = i % 97 == 0 ? std::numeric_limits<float>::quiet_NaN() : 0.5f * left[size_t(i)];
    }
    const std::vector<int32_t> sizes = YAllocationCounter::SparseBlockSizes();
    int64_t allocations = -1;
    uint64_t waits = 1;
    std::thread audio([&] {
        YAllocationCounter::Watch watch;
        for (int32_t n : sizes) {
            for (auto& path : paths) {
                for (double link : {0.0, 0.5, 1.0}) {
                    const float* inputs[2] = {left.data(), right.data()};
                    float* outputs[2] = {a.data(), b.data()};
                    YLevelDetector::ProcessLinked(path->follower, inputs, outputs, n, 2, path->detectors,
                                                  link);
                }
                // In place.
                std::copy(left.begin(), left.begin() + n, a.begin());
                // The calls above wrote to a and b, so the raw signal, NaN included, is copied
                // back before the in-place run.
                std::copy(right.begin(), right.begin() + n, b.begin());
                const float* inputs[2] = {a.data(), b.data()};
                float* outputs[2] = {a.data(), b.data()};
                YLevelDetector::ProcessLinked(path->follower, inputs, outputs, n, 2, path->detectors, 0.3);
                // The result is not used; the call is here to be covered by the Watch.
                YLevelDetector::FollowersSettled(2, path->detectors);
            }
            line.Process(left.data(), a.data(), n);
            // Works on the output of the call before it, and the latency delay then takes that
            // result in place.
            line.ProcessInPlace(a.data(), n);
            latency.Process(a.data(), a.data(), n);
            latency.Write(left.data(), n);
            window.Push(b.data(), n);
            window.Process(b.data(), b.data(), n);
            for (YDSPUnit* unit : {static_cast<YDSPUnit*>(&peaks), static_cast<YDSPUnit*>(&reduction)}) {
                unit->FeedChannel(0, left.data(), n);
                // Odd sizes feed the channel with NaNs, even sizes a null pointer.
                unit->FeedChannel(1, n % 2 ? right.data() : nullptr, n);
            }
        }
        // Read while the Watch is alive; the join below makes both values visible to the test
        // thread.
        allocations = watch.Allocations();
        waits = watch.Waits();
    });
    audio.join();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(waits, 0u);
    for (auto& path : paths) EXPECT_TRUE(std::isfinite(path->detectors[0].Output));
    // The left sine first passes 0.9 at sample 38 (sin 1.14 is about 0.909), so the maximum shows
    // that the meter really took in the longer blocks.
    EXPECT_GT(peaks.GetMaximum(), 0.9);
}
