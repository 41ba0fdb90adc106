#include <gtest/gtest.h>

#include <vector>

#include "media/YAudioSampleBuffer.h"
#include "testing/YExpectThrows.h"

TEST(YAudioSampleBufferTests, TakenChannelsOfUnequalLengthAreRefusedAndChangeNothing) {
    YAudioSampleBuffer buffer;
    buffer.TakeChannels({{1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f}}, 48000.0);
    ASSERT_EQ(buffer.GetLength(), 3);
    ExpectThrows(
        [&] {
            buffer.TakeChannels({{1.0f, 2.0f}, {3.0f}}, 44100.0);
        },
        "Channels of unequal length.");
    EXPECT_EQ(buffer.GetChannelCount(), 2);
    EXPECT_EQ(buffer.GetLength(), 3);
    EXPECT_EQ(buffer.GetChannel(1)[2], 6.0f);
}
