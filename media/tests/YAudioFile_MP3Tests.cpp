/*
 * Checks MP3 decoding through YAudioFile with files that the lame tool makes from sine tones, and
 * with byte strings that hold no audio. The streams are joined, tagged or broken up with junk in
 * memory, and the decoded length and channel count show which frames were read. Tests that need
 * lame are skipped when it is not installed; those on empty and frameless input run everywhere.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/YException.h"
#include "media/YAudioFile.h"
#include "media/YAudioSampleBuffer.h"
#include "media/tests/AudioFileFixtures.h"
#include "testing/YExpectThrows.h"
#include "testing/YTemporaryFolder.h"

using namespace AudioFileFixtures;

namespace YAudioFileMP3TestsDetail {

// An MP3 file made by lame from a sine of the channels.
std::string LameFile(const YTemporaryFolder& folder, const std::string& name, int channels, int64_t frames) {
    // Both files stay in the folder, so a test can load them by name later. An empty result means
    // that writing the WAV or running lame failed, and the callers assert on it.
    const std::string wave = folder.PathOf(name + ".wav");
    const std::string mp3 = folder.PathOf(name + ".mp3");
    if (!WriteWithSndfile(wave, SF_FORMAT_WAV | SF_FORMAT_PCM_16, channels, 44100,
                          Sine(channels, 44100, frames, 440)))
        return std::string();
    const std::string command = "lame --quiet -b 192 '" + wave + "' '" + mp3 + "'";
    if (std::system(command.c_str()) != 0) return std::string();
    return folder.ReadFile(name + ".mp3");
}

void ReadMP3Bytes(YAudioSampleBuffer& buffer, const std::string& bytes) {
    ByteStream source(bytes);
    YAudioFile::ReadMP3(buffer, source.stream);
}

} // namespace YAudioFileMP3TestsDetail

using namespace YAudioFileMP3TestsDetail;

TEST(YAudioFileMP3Tests, AStreamFromLameDecodesToItsSource) {
    if (!HaveTool("lame")) GTEST_SKIP() << "the lame tool is not installed";
    YTemporaryFolder folder;
    const std::string bytes = LameFile(folder, "sine", 2, 44100);
    ASSERT_FALSE(bytes.empty());
    YAudioSampleBuffer buffer;
    YAudioFile::Load(buffer, folder.TextOf("sine.mp3"));
    ASSERT_EQ(buffer.GetChannelCount(), 2);
    EXPECT_EQ(buffer.sampleRate, 44100.0);
    // Whole frames, the encoder's delay and padding included.
    EXPECT_EQ(buffer.GetLength() % 1152, 0);
    // The loops below compare buffers up to frame 40000 with a shift added, so there must be
    // enough sound to search in.
    ASSERT_GE(buffer.GetLength(), 44100);
    // lame's own decoder drops the encoder's delay: find it, then compare.
    const std::string command =
        "lame --quiet --decode '" + folder.PathOf("sine.mp3") + "' '" + folder.PathOf("decoded.wav") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    YAudioSampleBuffer decoded;
    YAudioFile::Load(decoded, folder.TextOf("decoded.wav"));
    ASSERT_GE(decoded.GetLength(), 40000);
    int64_t bestDelay = 0;
    double bestError = 1e9;
    // The second condition keeps i + delay inside the buffer for each i below 40000.
    for (int64_t delay = 0; delay < 4000 && delay + 40000 < buffer.GetLength(); ++delay) {
        double error = 0;
        // The start of the sound is left out, and a step of 7 still samples about 5400 frames for
        // each delay. The tone repeats roughly every 100 frames, 44100 / 440, so many delays come
        // close, and the smallest total error has to decide.
        for (int64_t i = 2000; i < 40000; i += 7)
            error += std::abs(buffer.GetChannel(0)[i + delay] - decoded.GetChannel(0)[i]);
        if (error < bestError) bestError = error, bestDelay = delay;
    }
    const std::vector<float> source = Sine(1, 44100, 44100, 440);
    // There are two measures: the largest difference from lame's own decoder, allowed three 16-bit
    // steps, and the root mean square error against the pure sine, which includes the loss of the
    // encoding.
    for (int32_t c = 0; c < 2; ++c) {
        double worst = 0, squares = 0;
        for (int64_t i = 0; i < 40000; ++i) {
            worst = std::max(
                worst, std::abs(double(buffer.GetChannel(c)[i + bestDelay]) - decoded.GetChannel(c)[i]));
            const double d = buffer.GetChannel(c)[i + bestDelay] - source[size_t(i)];
            squares += d * d;
        }
        EXPECT_LT(worst, 3.0 / 32768) << c << " delay " << bestDelay;
        // The codec itself loses about -30 dB on this tone.
        EXPECT_LT(std::sqrt(squares / 40000), 0.02) << c << " delay " << bestDelay;
    }
}

TEST(YAudioFileMP3Tests, MonoFramesBetweenStereoOnesLeaveSilenceInTheSecondChannel) {
    if (!HaveTool("lame")) GTEST_SKIP() << "the lame tool is not installed";
    YTemporaryFolder folder;
    const std::string stereo = LameFile(folder, "stereo", 2, 11025);
    const std::string mono = LameFile(folder, "mono", 1, 11025);
    ASSERT_FALSE(stereo.empty() || mono.empty());
    YAudioSampleBuffer first, second;
    ReadMP3Bytes(first, stereo);
    ReadMP3Bytes(second, mono);
    YAudioSampleBuffer buffer;
    // MP3 frames carry their own headers, so whole streams can be joined end to end and decoded as
    // one.
    ReadMP3Bytes(buffer, stereo + mono + stereo);
    ASSERT_EQ(buffer.GetChannelCount(), 2);
    // No frame may be lost or added where the streams meet.
    ASSERT_EQ(buffer.GetLength(), 2 * first.GetLength() + second.GetLength());
    const int64_t monoStart = first.GetLength();
    // The first 2000 frames after the switch, a little under two MP3 frames of 1152, are not
    // checked.
    for (int64_t i = monoStart + 2000; i < monoStart + second.GetLength(); ++i)
        ASSERT_EQ(buffer.GetChannel(1)[i], 0.0f) << i;
    // Ending on mono frames gives one channel of every frame.
    ReadMP3Bytes(buffer, stereo + mono);
    // The last frame decides the channel count: this stream ends in mono and gives one channel,
    // while the one ending in stereo gave two.
    EXPECT_EQ(buffer.GetChannelCount(), 1);
    EXPECT_EQ(buffer.GetLength(), first.GetLength() + second.GetLength());
}

TEST(YAudioFileMP3Tests, AnEmptyStreamDecodesToNothingWithoutAnError) {
    YAudioSampleBuffer buffer;
    // No bytes at all count as an empty sound, unlike the frameless streams in the next test,
    // which throw.
    ReadMP3Bytes(buffer, std::string());
    EXPECT_EQ(buffer.GetChannelCount(), 0);
    EXPECT_EQ(buffer.GetLength(), 0);
}

TEST(YAudioFileMP3Tests, StreamsWithoutAFrameSoonAfterTheirTagsAreRefused) {
    // Junk without a sync byte, as libmad finds no frame in it whatever its length.
    std::string junk = NoiseBytes(8 << 20, 5);
    // An MPEG frame header starts with the byte 0xFF, so without that byte no header can appear by
    // chance.
    for (char& b : junk)
        if (b == '\xff') b = '\x7f';
    struct Case {
        const char* what;
        std::string bytes;
    };
    // ID3 sizes use seven bits per byte. The first tag claims 2097151 bytes but just 1000 follow.
    // The second claims 127 * 128 + 127 = 16383 and has the footer flag set, so with ten more
    // bytes for the footer it ends exactly where the data does.
    for (const Case& c : {Case{"noise", NoiseBytes(5000, 3)}, Case{"sync bytes", std::string(4000, '\xff')},
                          Case{"8 MiB of junk", junk},
                          Case{"a tag past the end",
                               std::string("ID3\x03\x00\x00\x00\x7f\x7f\x7f", 10) + junk.substr(0, 1000)},
                          Case{"a tag of junk", std::string("ID3\x04\x00\x10\x00\x00\x7f\x7f", 10) +
                                                    junk.substr(0, 16383 + 10)}}) {
        YAudioSampleBuffer buffer;
        // Sound is put in first, so the zero counts below show that the failure emptied the
        // buffer.
        buffer.Setup(1, 44100, 10, true);
        ExpectThrows([&] { ReadMP3Bytes(buffer, c.bytes); },
                     "Invalid file contents. No MPEG audio frame found.", YException::kData);
        EXPECT_EQ(buffer.GetChannelCount(), 0) << c.what;
        EXPECT_EQ(buffer.GetLength(), 0) << c.what;
    }
}

TEST(YAudioFileMP3Tests, LargeTagsAreSkippedByTheirSizeAndLongJunkEndsTheSound) {
    if (!HaveTool("lame")) GTEST_SKIP() << "the lame tool is not installed";
    YTemporaryFolder folder;
    const std::string stereo = LameFile(folder, "stereo", 2, 11025);
    const std::string mono = LameFile(folder, "mono", 1, 44100);
    ASSERT_FALSE(stereo.empty() || mono.empty());
    YAudioSampleBuffer alone;
    ReadMP3Bytes(alone, stereo);
    ASSERT_GT(alone.GetLength(), 11025);
    // A 3 MiB tag (a picture, say) that holds frames of its own, then a
    // second tag: only the frames after the tags are the sound.
    std::string inside = mono;
    while (inside.size() < (3u << 20)) inside += mono;
    // The cut makes the body exactly 3 MiB, even if it falls in the middle of a frame.
    inside.resize(3u << 20);
    const auto tag = [](const std::string& body) {
        // The size goes out as four bytes of seven bits each. For 3 MiB, 3145728, they are 1, 64,
        // 0 and 0, since 2^21 + 64 * 2^14 gives that number. The ten-byte tag header is not
        // counted.
        const uint32_t n = uint32_t(body.size());
        return std::string("ID3\x03\x00\x00", 6) + char(n >> 21 & 0x7F) + char(n >> 14 & 0x7F) +
               char(n >> 7 & 0x7F) + char(n & 0x7F) + body;
    };
    YAudioSampleBuffer buffer;
    // If the frames inside the first tag were decoded, or the second tag stopped the search, the
    // length would differ from that of the plain stream.
    ReadMP3Bytes(buffer, tag(inside) + tag(std::string(300, '\0')) + stereo);
    EXPECT_EQ(buffer.GetChannelCount(), 2);
    ASSERT_EQ(buffer.GetLength(), alone.GetLength());
    for (int64_t i = 0; i < alone.GetLength(); i += 101)
        ASSERT_EQ(buffer.GetChannel(1)[i], alone.GetChannel(1)[i]) << i;
    // Two mebibytes of junk between frames end the sound before them.
    const std::string junk(2u << 20, 'j');
    ReadMP3Bytes(buffer, stereo + junk + mono);
    // Two channels show that the mono stream after the junk was not reached, as ending on mono
    // frames gives one.
    EXPECT_EQ(buffer.GetChannelCount(), 2);
    EXPECT_EQ(buffer.GetLength(), alone.GetLength());
    // A few kilobytes of it are passed over.
    ReadMP3Bytes(buffer, stereo + junk.substr(0, 5000) + stereo);
    EXPECT_EQ(buffer.GetLength(), 2 * alone.GetLength());
}
