#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "plugin/core/YDryBlockFade.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double TimedWait(const YDryBlockFade& fade, double rate) {
    const Clock::time_point start = Clock::now();
    fade.WaitForBlockEnd(rate);
    return MillisecondsSince(start);
}

} // namespace

// The audio thread only counts its blocks: a load's wait finds a block end
// while blocks run, learns that the host stopped from a count that stands
// for two periods, and from then on does not wait until blocks run again.
TEST(YDryBlockFadeThreadTests, AWaitFollowsTheCountOfBlocks) {
    constexpr double kRate = 48000.0;
    // 100 ms blocks make the two-period wait plain beside a loaded machine's noise.
    constexpr int32_t kBlock = 4800;
    YDryBlockFade fade;
    const YProcessingConfiguration::BlockLayout layout{0, 0, 0, 0};
    EXPECT_LT(TimedWait(fade, kRate), 50.0) << "no block ran yet";

    std::atomic<bool> running{true};
    std::thread audio([&] {
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
        while (running.load() && Clock::now() < deadline) {
            fade.AfterDry(nullptr, layout, kBlock, true);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    // Blocks end every 20 ms here, far inside the 100 ms period.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int64_t before = fade.GetDryBlockCount();
    TimedWait(fade, kRate);
    EXPECT_GT(fade.GetDryBlockCount(), before) << "the wait returned before a block ended";
    running.store(false);
    audio.join();

    // The first wait after the stop sees the count stand; the next knows it.
    const double first = TimedWait(fade, kRate);
    EXPECT_LT(first, 1000.0);
    EXPECT_LT(TimedWait(fade, kRate), 50.0) << "the host stopped processing " << first << " ms ago";
}
