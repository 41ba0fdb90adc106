// Proves that feeding the meter sources on the audio thread makes no heap
// allocation once they are created, set up and registered. The counting
// allocation functions are those of YAllocationCounter.cpp in this binary.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "plugin/core/YMeterDisplay.h"
#include "plugin/core/YMeterSource.h"
#include "plugin/core/YMeters.h"
#include "testing/YAllocationCounter.h"
#include "testing/YPlainMeterDisplays.h"

namespace YMeterSourceRealtimeTestsDetail {

constexpr int32_t kMaxBlock = 1024;

TEST(YMeterSourceRealtimeTests, FeedingTheSourcesNeverAllocates) {
    YMeters meters;
    meters.SetActive(true);
    YLevelMeterSource level;
    YLinearMeterSource linear;
    YHistoryMeterSource history(64);
    // The same kind and size as history but never shown, to compare the two at the end.
    YHistoryMeterSource hidden(64);
    YPlainMeterDisplays displays;
    level.CreateDisplays(displays, YString("In"), YString("In"));
    linear.CreateDisplays(displays, YString("Lin"), YString("Lin"));
    history.CreateDisplays(displays, YString("Gr"), YString("Gr"));
    hidden.CreateDisplays(displays, YString("Hid"), YString("Hid"));
    // The casts give all entries one type, without which the braced list could not be deduced.
    for (YMeterSource* source : {static_cast<YMeterSource*>(&level), static_cast<YMeterSource*>(&linear),
                                 static_cast<YMeterSource*>(&history), static_cast<YMeterSource*>(&hidden)}) {
        source->GetDetector()->Setup(2, 40);
        source->Register(meters);
        source->Show(source != &hidden);
    }
    // Discarded by the set-up: the audio thread's first push makes the peak history again.
    auto* levelHistory = static_cast<YLevelHistory*>(history.GetDetector());
    // Stops the test if the peak history still exists, because its re-creation under the count
    // would then go untested.
    ASSERT_EQ(levelHistory->GetHistorySize(1), 0);
    std::vector<float> left(kMaxBlock), right(kMaxBlock);
    for (int32_t i = 0; i < kMaxBlock; i++) {
        // A square wave that starts at 0.5, so even a block of one sample reaches the peak
        // expected below.
        left[size_t(i)] = (i % 40 < 20 ? 0.5f : -0.5f);
        right[size_t(i)] = 0.25f;
    }

    int64_t allocations = -1;
    std::thread audio([&] {
        using namespace YAllocationCounter;
        // The counter is not reset here, so the result is the difference from this reading.
        // Counting is switched on inside the thread, after its start, and off before the second
        // reading.
        const int64_t before = gAllocations.load();
        gCounting = true;
        for (int32_t n = 1; n <= kMaxBlock; n++) {
            for (YMeterSource* source :
                 {static_cast<YMeterSource*>(&level), static_cast<YMeterSource*>(&linear),
                  static_cast<YMeterSource*>(&history), static_cast<YMeterSource*>(&hidden)}) {
                source->ProcessBlock(0, left.data(), n);
                source->ProcessBlock(1, right.data(), n);
                // Channel 1 gets a second, lower feed after its block of 0.25, so its maximum has
                // to stay 0.25.
                source->ProcessConstant(1, 0.125f, n);
            }
            const float* blocks[2] = {left.data(), right.data()};
            // Goes straight to the detector of history, past its source, and feeds both channels
            // in one call.
            levelHistory->BlockRange(blocks, 2, n);
            // Resets ten times, at 100 to 1000. The sizes 1001 to 1024 still follow, so the
            // history is fed again before it is checked.
            if (n % 100 == 0) levelHistory->Reset();
        }
        gCounting = false;
        allocations = gAllocations.load() - before;
    });
    audio.join();
    EXPECT_EQ(allocations, 0);
    // The feeding reached the shown detectors.
    EXPECT_EQ(levelHistory->GetHistorySize(1), 64);
    // The held peak is compared as a plain amplitude, not as decibels.
    EXPECT_FLOAT_EQ(float(static_cast<YDecibelDetector*>(level.GetDetector())->GetHeldPeak(0)), 0.5f);
    EXPECT_FLOAT_EQ(float(static_cast<YLinearDetector*>(linear.GetDetector())->TakeMaximum(1)), 0.25f);
    // The hidden source got the same ProcessBlock calls as history, yet its position must still be
    // 0: a source that is not shown does not pass its blocks on.
    EXPECT_EQ(static_cast<YLevelHistory*>(hidden.GetDetector())->GetHistoryPosition(0), 0);
}

} // namespace YMeterSourceRealtimeTestsDetail
