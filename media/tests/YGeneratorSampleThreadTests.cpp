/*
 * Holds the generator's lock from elsewhere while a second thread loads a custom sample, and
 * checks that flag and table change only after the lock is released.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "media/YAudioSampleBuffer.h"
#include "media/YGeneratorSample.h"
#include "plugin/generator/YSignalGenerator.h"
#include "testing/YForeignLockHolder.h"

TEST(YGeneratorSampleThreadTests, TheCustomSampleWaitsForTheGeneratorLockBeforeItChangesTheTable) {
    YSignalGenerator generator;
    YAudioSampleBuffer sample;
    sample.Setup(1, 48000, 1000, false);
    for (int64_t i = 0; i < 1000; ++i) sample.GetChannel(0)[i] = 0.5f;
    std::thread loader;
    {
        YForeignLockHolder holder(generator.GetLock());
        loader = std::thread([&] { YGeneratorSample::LoadCustomSample(generator, sample); });
        // The resampling runs meanwhile; the table is not touched.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(generator.customSamplePresent);
        EXPECT_EQ(generator.GetCustomSample()[4096], 0.0f);
    }
    // The join must come after the block has ended and released the lock; inside it, both threads
    // would wait for ever.
    loader.join();
    EXPECT_TRUE(generator.customSamplePresent);
    EXPECT_NEAR(generator.GetCustomSample()[4096], 0.5f, 1e-4);
}
