/*
 * Checks how YAudioFile::ReadYAF turns a fixed header and 32-bit integer samples into a float
 * buffer. Header builds the leading bytes from the few fields the tests vary, samples are appended
 * behind it, and ReadYAFBytes passes the result on as a stream. One test follows the values
 * through the header's scale, the other feeds damaged input and expects a kData exception and an
 * empty buffer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/YException.h"
#include "media/YAudioFile.h"
#include "media/YAudioSampleBuffer.h"
#include "media/tests/AudioFileFixtures.h"
#include "testing/YExpectThrows.h"

using namespace AudioFileFixtures;

namespace YAudioFileYAFTestsDetail {

// The result is 60 bytes: the magic at 0, 32 zeros, the rate at 36, channels at 40, frames at 44,
// the scale at 48 and 8 more zeros. The counts are signed so that a test can write a negative one.
std::string Header(int32_t rate, int32_t channels, int32_t frames, float scale, const char* magic = "YAF1") {
    uint32_t scaleBits;
    // Copies the bit pattern of the float, so the scale can go through the same little-endian
    // writer as the integers.
    std::memcpy(&scaleBits, &scale, 4);
    return Bytes()
        .Text(magic)
        .Raw(std::string(32, '\0'))
        .LE(uint32_t(rate), 4)
        .LE(uint32_t(channels), 4)
        .LE(uint32_t(frames), 4)
        .LE(scaleBits, 4)
        .Raw(std::string(8, '\0'))
        .data;
}

void ReadYAFBytes(YAudioSampleBuffer& buffer, const std::string& bytes) {
    ByteStream source(bytes);
    YAudioFile::ReadYAF(buffer, source.stream);
}

} // namespace YAudioFileYAFTestsDetail

using namespace YAudioFileYAFTestsDetail;

TEST(YAudioFileYAFTests, ChannelsFollowOneAnotherAndTakeTheHeadersScale) {
    for (float scale : {1.0f, 0.5f, 0.0f}) {
        // The first two integers belong to channel 0 and the next two to channel 1. Text behind
        // the last sample must be ignored.
        const std::string file = Header(44100, 2, 2, scale) + Bytes()
                                                                  .LE(2147483647, 4)
                                                                  .LE(uint32_t(-1073741824), 4)
                                                                  .LE(0, 4)
                                                                  .LE(1073741824, 4)
                                                                  .Text("trailing bytes")
                                                                  .data;
        YAudioSampleBuffer buffer;
        ReadYAFBytes(buffer, file);
        ASSERT_EQ(buffer.GetChannelCount(), 2);
        ASSERT_EQ(buffer.GetLength(), 2);
        EXPECT_EQ(buffer.sampleRate, 44100.0);
        EXPECT_EQ(buffer.amplitudeScale, scale);
        EXPECT_EQ(buffer.bitDepth, 32);
        // A sample is value / 2^31 * scale. 2147483647 has no exact float and rounds to 2^31, so
        // full scale gives exactly the header's scale. A scale of 0 is accepted and gives silence.
        EXPECT_EQ(buffer.GetChannel(0)[0], scale);
        // This tells the layouts apart: read as interleaved data, the second sample of channel 0
        // would be 0.
        EXPECT_FLOAT_EQ(buffer.GetChannel(0)[1], -0.5f * scale);
        EXPECT_FLOAT_EQ(buffer.GetChannel(1)[1], 0.5f * scale);
    }
}

TEST(YAudioFileYAFTests, DamagedHeadersAndShortDataThrowAndLeaveTheBufferEmpty) {
    // 32 bytes, enough for the 8 mono frames that the cases with a bad header announce.
    const std::string samples(8 * 4, '\x01');
    struct Case {
        std::string file;
        const char* message;
    };
    // The first case is one byte short of the header. 536870908 frames and the four guard samples
    // around a channel make 2^31 bytes, one more than a signed 32-bit size holds. 65536 * 65537 is
    // 2^32 + 65536 and would wrap to 65536. The last case needs 36 bytes and has 32.
    const Case cases[] = {
        {Header(44100, 1, 8, 1.0f).substr(0, 59), "No YAF header found."},
        {Header(44100, 1, 8, 1.0f, "YAF2") + samples, "Invalid YAF header."},
        {Header(0, 1, 8, 1.0f) + samples, "Invalid YAF header."},
        {Header(44100, 0, 8, 1.0f) + samples, "Invalid YAF header."},
        {Header(44100, 1, -8, 1.0f) + samples, "Invalid YAF header."},
        // Past what 32-bit block sizes hold.
        {Header(44100, 1, 536870908, 1.0f) + samples, "Invalid YAF header."},
        // Sizes whose 32-bit product wraps to something small.
        {Header(44100, 65536, 65537, 1.0f) + samples, "Could not load samples."},
        {Header(44100, 1, 9, 1.0f) + samples, "Could not load samples."},
    };
    for (const Case& c : cases) {
        YAudioSampleBuffer buffer;
        // One valid frame first, its four bytes being "abcd", so that the empty buffer below is
        // the work of the failed read.
        ReadYAFBytes(buffer, Header(8000, 1, 1, 1.0f) + "abcd");
        ExpectThrows([&] { ReadYAFBytes(buffer, c.file); },
                     std::string("Invalid file contents. ") + c.message, YException::kData);
        EXPECT_EQ(buffer.GetChannelCount(), 0) << c.message;
    }
}
