/*
 * Checks how YAudioFile::ConvertPCM turns raw little-endian samples into floats: the scale for
 * each width, the depths it refuses, and where it writes. In the calls here the channel count is
 * the number to keep, and the last two arguments are the input channels to skip in each frame and
 * the first frame to write. A start of 0 sizes the buffer from the data, while a later start
 * writes into one that is already allocated.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "media/YAudioFile.h"
#include "media/YAudioSampleBuffer.h"
#include "media/tests/AudioFileFixtures.h"
#include "testing/YExpectThrows.h"

using namespace AudioFileFixtures;

namespace YAudioFilePCMTestsDetail {

// The first sample of one channel from the bytes.
float Convert(const std::string& bytes, int bits, bool isFloat) {
    YAudioSampleBuffer buffer;
    // The buffer starts out empty, so the call with start 0 has to give it its size before the
    // sample can be read.
    YAudioFile::ConvertPCM(buffer, reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size()),
                           bits, 1, isFloat, 0, 0);
    return buffer.GetChannel(0)[0];
}

} // namespace YAudioFilePCMTestsDetail

using namespace YAudioFilePCMTestsDetail;

TEST(YAudioFilePCMTests, FullScaleMapsByWidth) {
    struct Case {
        std::string bytes;
        int bits;
        bool isFloat;
        float expected;
    };
    float quarter = 250.0f;
    double big = 250.0;
    std::string floatBytes(4, '\0'), doubleBytes(8, '\0');
    // The floats go in as the host lays them out in memory.
    std::memcpy(floatBytes.data(), &quarter, 4);
    std::memcpy(doubleBytes.data(), &big, 8);
    // 8-bit samples are unsigned and centred on 127, so 0x80 gives 1 / 127 and 0xFF slightly more
    // than 1. 16 bits divide by 32767, which puts -32768 just below -1. 24 bits divide by 8388608,
    // so the top value stays below 1. A 32-bit float of 250 passes unchanged, but as a double it
    // comes back as 100.
    const Case cases[] = {
        {std::string(1, '\0'), 8, false, -1.0f},
        {std::string(1, '\x7f'), 8, false, 0.0f},
        {std::string(1, '\x80'), 8, false, 0.007874016f},
        {std::string(1, '\xff'), 8, false, 128.0f / 127.0f},
        {Bytes().LE(0x8000, 2).data, 16, false, -32768.0f / 32767.0f},
        {Bytes().LE(32767, 2).data, 16, false, 1.0f},
        {Bytes().LE(0x800000, 3).data, 24, false, -1.0f},
        {Bytes().LE(0x7FFFFF, 3).data, 24, false, 0.99999988f},
        {Bytes().LE(2147483647, 4).data, 32, false, 1.0f},
        {Bytes().LE(0x80000000u, 4).data, 32, false, -1.0f},
        {floatBytes, 32, true, 250.0f},
        {doubleBytes, 64, true, 100.0f},
        {Bytes().LE(0x4000000000000000u, 8).data, 64, false, 0.5f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Convert(c.bytes, c.bits, c.isFloat), c.expected) << c.bits << " bits, float " << c.isFloat;
}

TEST(YAudioFilePCMTests, OtherDepthsThrowBeforeWriting) {
    for (int bits : {0, 4, 12, 40, 48, 56}) {
        YAudioSampleBuffer buffer;
        buffer.Allocate(1, 2);
        buffer.GetChannel(0)[0] = 0.25f;
        const std::string bytes(64, '\x11');
        ExpectThrows([&] { Convert(bytes, bits, false); }, "Invalid source bitrate.");
        // A start of 1 asks to add to existing sound, so the refusal must also leave the sample in
        // frame 0 alone.
        ExpectThrows(
            [&] {
                YAudioFile::ConvertPCM(buffer, reinterpret_cast<const uint8_t*>(bytes.data()), 64, bits, 1,
                                       false, 0, 1);
            },
            "Invalid source bitrate.");
        EXPECT_EQ(buffer.GetChannel(0)[0], 0.25f) << bits;
    }
}

TEST(YAudioFilePCMTests, ExtraChannelsAndPartialFramesAreSkippedAndLaterStartsWriteInPlace) {
    // Four 16-bit channels, two frames and a partial third; three are written.
    Bytes bytes;
    // Each value names its place: channel c of frame f holds 1000 * (c + 1) + f, so a mix-up of
    // channels or frames shows in the number.
    for (int f = 0; f < 2; ++f)
        for (int c = 0; c < 4; ++c) bytes.LE(uint64_t(1000 * (c + 1) + f), 2);
    // The data is now 18 bytes. At 8 bytes a frame that makes two whole frames, and the last two
    // bytes are dropped.
    bytes.LE(7, 2);
    YAudioSampleBuffer buffer;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data.data());
    YAudioFile::ConvertPCM(buffer, data, int32_t(bytes.data.size()), 16, 3, false, 1, 0);
    ASSERT_EQ(buffer.GetChannelCount(), 3);
    ASSERT_EQ(buffer.GetLength(), 2);
    for (int c = 0; c < 3; ++c)
        for (int f = 0; f < 2; ++f)
            EXPECT_EQ(buffer.GetChannel(c)[f], float(1000 * (c + 1) + f) * (1.0f / 32767.0f)) << c << f;

    buffer.Allocate(3, 5);
    // Two frames written from frame 3 fill frames 3 and 4, the end of the buffer. A start of 4
    // would need a sixth frame.
    YAudioFile::ConvertPCM(buffer, data, 16, 16, 3, false, 1, 3);
    EXPECT_EQ(buffer.GetLength(), 5);
    // Frame 4 holds the second input frame, whose third channel is 3001.
    EXPECT_EQ(buffer.GetChannel(2)[4], 3001.0f * (1.0f / 32767.0f));
    // A start that leaves no room is refused.
    ExpectThrows([&] { YAudioFile::ConvertPCM(buffer, data, 16, 16, 3, false, 1, 4); },
                 "Invalid sample layout.");
}
