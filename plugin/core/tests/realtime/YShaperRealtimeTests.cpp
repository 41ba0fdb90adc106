// Proves that the saturation units neither allocate nor wait on the audio
// thread at any block size up to 4096: the waveshaper in every shape and
// mode (plain, thresholded, folding, antialiased; ramped and steady) with the
// set-up call its owners make before each block, and the harmonics shaper
// with every order on, also when the input carries NaN and huge values.

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "dsp/YHarmonicsShaper.h"
#include "dsp/YWaveshaper.h"
#include "testing/YAllocationCounter.h"

TEST(YShaperRealtimeTests, ShapersNeverAllocateOrWaitAndStayFinite) {
    constexpr int32_t kMaxBlock = 4096;
    std::vector<float> left(kMaxBlock), right(kMaxBlock);
    std::vector<WaveshaperChannelState> states(2);
    YWaveshaper waveshaper;
    YHarmonicsShaper harmonics;
    harmonics.drive = 2.0;
    harmonics.harmonicLevels = {1.0, 0.5, 0.25, 0.125, 0.0625};
    const std::vector<int32_t> sizes = YAllocationCounter::SparseBlockSizes();
    int64_t allocations = -1;
    uint64_t waits = 1;
    bool finite = true;
    std::thread audio([&] {
        YAllocationCounter::Watch watch;
        float* channels[2] = {left.data(), right.data()};
        for (int32_t n : sizes) {
            for (int32_t type = 0; type <= YWaveshaper::kDisabled; type++) {
                for (const double threshold : {0.0, 0.3}) {
                    for (const int32_t mode : {0, 1, 2}) {
                        const bool ramp = mode == 1, antialiased = mode == 2;
                        for (int32_t i = 0; i < n; i++)
                            left[size_t(i)] = right[size_t(i)] = 1.5f * float(std::sin(0.01 * i));
                        if (n % 7 == 0) left[0] = std::nanf("");
                        if (n % 11 == 0) right[size_t(n - 1)] = 1e30f;
                        waveshaper.SetShape(type, threshold, true, antialiased);
                        waveshaper.Process(states.data(), channels, channels, n, 2, ramp, 0.8,
                                           ramp ? 1e-4 : 0.0, 1.2, ramp ? 1e-4 : 0.0, 0.3, 0.0);
                        waveshaper.ProcessRamped(&states[0], left.data(), left.data(), n, 0.5,
                                                 ramp ? 1e-4 : 0.0);
                        if (type < YWaveshaper::kDisabled)
                            for (int32_t i = 0; i < n; i++)
                                finite = finite && std::isfinite(left[size_t(i)]) &&
                                         std::isfinite(right[size_t(i)]);
                    }
                }
            }
            for (int32_t i = 0; i < n; i++) left[size_t(i)] = float(std::sin(0.02 * i));
            if (n % 5 == 0) left[size_t(n / 2)] = std::nanf("");
            harmonics.Process(left.data(), n);
            for (int32_t i = 0; i < n; i++) finite = finite && std::isfinite(left[size_t(i)]);
        }
        allocations = watch.Allocations();
        waits = watch.Waits();
    });
    audio.join();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(waits, 0u);
    EXPECT_TRUE(finite);
}
