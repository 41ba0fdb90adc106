/*
 * Six threads wait for one start flag, then each repeatedly plans a transform, runs a round trip
 * in place and releases it. The main thread joins them before it reads the shared failure count.
 */
#include "dsp/YFFT.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

// FFTW's planner is not re-entrant: threads that plan, run and release
// transforms at once must each get working plans.
TEST(YFFTThreadTests, ThreadsPlanAndRunTransformsAtOnce) {
    std::atomic<int32_t> failures{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            while (!go.load()) std::this_thread::yield();
            for (int32_t round = 0; round < 8; ++round) {
                // Sizes run from 16 to 2048, and in any round the six threads use six different
                // ones: thread 5 in round 4 gets 16 << 1 = 32.
                const int32_t n = 16 << ((t + round) % 8);
                YFFT fft;
                fft.SetSize(n);
                std::vector<float> x(static_cast<std::size_t>(n));
                for (int32_t i = 0; i < n; ++i) x[std::size_t(i)] = float(std::sin(0.1 * (i + t)));
                std::vector<float> y(x);
                fft.Forward(y.data(), y.data());
                fft.Inverse(y.data(), y.data());
                for (int32_t i = 0; i < n; ++i)
                    if (std::fabs(y[std::size_t(i)] - x[std::size_t(i)]) > 1e-4f) {
                        failures++;
                        // One bad sample is enough, so a round counts at most once.
                        break;
                    }
            }
        });
    go = true;
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
}
