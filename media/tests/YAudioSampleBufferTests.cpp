/*
 * Pins down who owns the memory behind a YAudioSampleBuffer and when its samples survive a call. A
 * buffer can allocate its own blocks, take over vectors or another buffer's blocks, attach to
 * outside memory, or share a range of another buffer. The tests compare addresses to tell a move
 * or a view from a copy, and look at the old state after a refused call.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/YException.h"
#include "media/YAudioSampleBuffer.h"
#include "testing/YExpectThrows.h"

TEST(YAudioSampleBufferTests, TakenChannelsOfUnequalLengthAreRefusedAndChangeNothing) {
    YAudioSampleBuffer buffer;
    buffer.TakeChannels({{1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f}}, 48000.0);
    ASSERT_EQ(buffer.GetLength(), 3);
    ExpectThrows(
        [&] {
            // The lengths are 2 and 1. The check has to come before any change, or the three
            // samples of the first call would be lost.
            buffer.TakeChannels({{1.0f, 2.0f}, {3.0f}}, 44100.0);
        },
        "Channels of unequal length.");
    EXPECT_EQ(buffer.GetChannelCount(), 2);
    EXPECT_EQ(buffer.GetLength(), 3);
    EXPECT_EQ(buffer.GetChannel(1)[2], 6.0f);
}

TEST(YAudioSampleBufferTests, BlocksAreAlignedWithSilentGuardsAndKeptForTheSameShape) {
    YAudioSampleBuffer buffer;
    EXPECT_EQ(buffer.sampleRate, 48000.0);
    EXPECT_TRUE(buffer.isFloat);
    EXPECT_EQ(buffer.bitDepth, 32);
    // Length 0 is a valid shape too; its guards then lie at -1, 0, 1 and 2.
    for (int64_t length : {0, 1, 7, 8192}) {
        buffer.Allocate(2, length);
        for (int32_t c = 0; c < 2; ++c) {
            const float* channel = buffer.GetChannel(c);
            // The aligned address is that of the guard in front, so sample 0 itself sits 4 bytes
            // past a multiple of 32. Code that relies on alignment has to start at index -1.
            EXPECT_EQ(reinterpret_cast<uintptr_t>(channel - 1) % 32, 0u) << length;
            for (int64_t guard : {int64_t(-1), length, length + 1, length + 2})
                EXPECT_EQ(channel[guard], 0.0f) << length << " " << guard;
        }
    }
    // The loop ended with 2 channels of 8192, so the next call asks for the shape that is already
    // there and this mark must survive it.
    buffer.GetChannel(1)[5] = 0.5f;
    buffer.Allocate(2, 8192);
    EXPECT_EQ(buffer.GetChannel(1)[5], 0.5f);
    // A rate within 1e-10 keeps the samples; clear zeroes them.
    buffer.Setup(2, 48000.00000000001, 8192, false);
    // The rates differ by one step of a double near 48000, about 7e-12, so an exact comparison
    // would have seen a new rate.
    EXPECT_EQ(buffer.GetChannel(1)[5], 0.5f);
    buffer.Setup(2, 48000, 8192, true);
    EXPECT_EQ(buffer.GetChannel(1)[5], 0.0f);
    buffer.Setup(1, 44100, 100, true);
    EXPECT_EQ(buffer.sampleRate, 44100.0);
    EXPECT_EQ(buffer.GetChannelCount(), 1);
}

TEST(YAudioSampleBufferTests, AttachedMemoryIsReadInPlaceAndNeverReleased) {
    std::vector<float> samples(8192, 0.25f);
    float* channel = samples.data();
    YAudioSampleBuffer buffer;
    buffer.name = YString("kept");
    buffer.AttachExternal(&channel, 1, 8192, 0);
    EXPECT_TRUE(buffer.IsExternal());
    // The same address shows that no copy was made, so the vector has to outlive the attachment.
    EXPECT_EQ(buffer.GetChannel(0), samples.data());
    buffer.Detach();
    EXPECT_EQ(buffer.GetLength(), 0);
    EXPECT_FALSE(buffer.IsExternal());
    buffer.AttachExternal(&channel, 1, 100, 10);
    // The offset moves the start: sample 0 of the buffer is sample 10 of the vector.
    EXPECT_EQ(buffer.GetChannel(0), samples.data() + 10);
    buffer.Free();
    // The vector still owns its memory; if Free released it, this read and the vector's destructor
    // would touch freed memory. The name is not part of what Free clears.
    EXPECT_EQ(samples[10], 0.25f);
    EXPECT_TRUE(buffer.name == "kept");
}

TEST(YAudioSampleBufferTests, SharedBlocksFollowTheSourceAndBadRangesAreRefused) {
    YAudioSampleBuffer source;
    source.Setup(2, 44100, 100, true);
    source.name = YString("source");
    source.GetChannel(1)[40] = 0.75f;
    YAudioSampleBuffer view;
    // The length is a limit, not a demand: 100 - 40 = 60 samples are left, fewer than 1000. Source
    // sample 40 becomes sample 0 of the view.
    view.AttachShared(source, 1000, 40);
    EXPECT_EQ(view.GetLength(), 60);
    EXPECT_EQ(view.GetChannel(1)[0], 0.75f);
    EXPECT_EQ(view.sampleRate, 44100.0);
    EXPECT_TRUE(view.name == "source");
    view.AttachShared(source, 10, 0);
    EXPECT_EQ(view.GetLength(), 10);
    // The source has 100 samples, so offset 101 lies beyond its end. The other two pairs have a
    // negative offset and a negative limit.
    for (auto [limit, offset] : {std::pair<int64_t, int64_t>{10, 101}, {10, -1}, {-1, 0}}) {
        ExpectThrows([&] { view.AttachShared(source, limit, offset); }, "Invalid sample buffer range.",
                     YException::kBadArgument);
        // The view still has the range of the last good call, so the arguments are checked before
        // the old one is let go.
        EXPECT_EQ(view.GetLength(), 10);
    }
    // Taking another buffer's blocks moves them without copying.
    YAudioSampleBuffer result;
    result.Allocate(2, 8192);
    float* block = result.GetChannel(0);
    source.TakeBlocks(result);
    // Same address as before the call, so the block changed hands; the buffer it came from is left
    // without channels.
    EXPECT_EQ(source.GetChannel(0), block);
    EXPECT_EQ(source.GetLength(), 8192);
    EXPECT_EQ(result.GetChannelCount(), 0);
}
