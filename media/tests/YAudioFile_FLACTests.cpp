/*
 * Checks FLAC writing and reading through YAudioFile against libFLAC, libsndfile and the flac
 * tool. Encode and Decode make the round trip in memory, while EncodeRaw drives libFLAC directly
 * to get depths and full-range samples that Encode is not used for. Other tests patch single
 * STREAMINFO fields so that the header disagrees with the frames. Comparisons are mostly made on
 * integer samples, by multiplying each float by the scale its reader divided by.
 */
#include <FLAC/stream_encoder.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/YException.h"
#include "io/streams/YMemoryStream.h"
#include "media/YAudioFile.h"
#include "media/YAudioSampleBuffer.h"
#include "media/tests/AudioFileFixtures.h"
#include "testing/YExpectThrows.h"
#include "testing/YTemporaryFolder.h"

using namespace AudioFileFixtures;

namespace YAudioFileFLACTestsDetail {

std::string Encode(const YAudioSampleBuffer& buffer) {
    YMemoryStream stream;
    YAudioFile::WriteFLAC(buffer, stream);
    // The bytes are copied out here because the stream that holds them ends with this function.
    return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
}

void Decode(YAudioSampleBuffer& buffer, const std::string& bytes, int32_t frameLimit = 2147483647) {
    ByteStream source(bytes);
    YAudioFile::ReadFLAC(buffer, source.stream, frameLimit);
}

// Integer samples (interleaved) of any depth libFLAC writes, encoded by
// libFLAC itself; empty when it refuses.
std::string EncodeRaw(uint32_t bits, uint32_t channels, uint32_t rate, const std::vector<int32_t>& samples) {
    // The settings have to come before the init call, since libFLAC refuses to change them once
    // the encoder is running.
    FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
    FLAC__stream_encoder_set_channels(encoder, channels);
    FLAC__stream_encoder_set_bits_per_sample(encoder, bits);
    FLAC__stream_encoder_set_sample_rate(encoder, rate);
    // Without a seek callback STREAMINFO keeps the frame count given here.
    FLAC__stream_encoder_set_total_samples_estimate(encoder, samples.size() / channels);
    // Depths such as 4 bits lie outside the streamable subset.
    FLAC__stream_encoder_set_streamable_subset(encoder, false);
    std::string bytes;
    // The lambda captures nothing so that it can convert to the C callback type. The output string
    // reaches it through the client pointer instead.
    const auto write = [](const FLAC__StreamEncoder*, const FLAC__byte data[], size_t count, uint32_t,
                          uint32_t, void* client) {
        static_cast<std::string*>(client)->append(reinterpret_cast<const char*>(data), count);
        return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
    };
    // The && chain stops at the first step that fails. The finish call must run before the result
    // is used, because it writes out the last, partly filled block.
    const bool done = FLAC__stream_encoder_init_stream(encoder, write, nullptr, nullptr, nullptr, &bytes) ==
                          FLAC__STREAM_ENCODER_INIT_STATUS_OK &&
                      FLAC__stream_encoder_process_interleaved(encoder, samples.data(),
                                                               uint32_t(samples.size() / channels)) &&
                      FLAC__stream_encoder_finish(encoder);
    // Deleting comes after the chain, so the encoder is freed whichever step failed.
    FLAC__stream_encoder_delete(encoder);
    return done ? bytes : std::string();
}

// A ramp over the whole range of the depth, both ends included.
std::vector<int32_t> FullRange(uint32_t bits, size_t count) {
    // The arithmetic is in 64 bits because at 32 bits the span is 2^32 - 1, which is then
    // multiplied by the index. For 4 bits the ramp runs from -8 to 7. The count must be at least
    // 2, since the step divides by count - 1.
    const int64_t low = -(int64_t(1) << (bits - 1)), high = (int64_t(1) << (bits - 1)) - 1;
    std::vector<int32_t> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = int32_t(low + (high - low) * int64_t(i) / int64_t(count - 1));
    return samples;
}

// The stream with STREAMINFO's bits-per-sample field (5 bits across bytes
// 20 and 21 of the file) set to bits.
std::string WithInfoBits(std::string bytes, uint32_t bits) {
    // The field holds the depth minus one. Its top bit is the lowest bit of byte 20 and its other
    // four are the high half of byte 21; the masks keep the neighbouring fields. For 24 bits the
    // field is 23, binary 10111, so byte 20 gets 1 and byte 21 gets 0x7 in its high half.
    const uint32_t field = bits - 1;
    bytes[20] = char((uint8_t(bytes[20]) & 0xFE) | (field >> 4));
    bytes[21] = char((uint8_t(bytes[21]) & 0x0F) | ((field & 0x0F) << 4));
    return bytes;
}

} // namespace YAudioFileFLACTestsDetail

using namespace YAudioFileFLACTestsDetail;

TEST(YAudioFileFLACTests, WrittenSamplesReadBackBitExactlyAndAsLibsndfileReadsThem) {
    struct Case {
        int32_t depth, bits;
    };
    // The first number is the depth set on the buffer, the second the depth expected in the
    // stream: 32 is written as 24, and 8 as 16.
    for (const Case& c : {Case{16, 16}, Case{24, 24}, Case{32, 24}, Case{8, 16}}) {
        // Full scale in the written streams is 2^(bits-1) - 3, which is 32765 for 16 bits and
        // 8388605 for 24.
        const double scale = double((int64_t(1) << (c.bits - 1)) - 3);
        YAudioSampleBuffer source;
        source.Setup(2, 44100, 3000, true);
        source.bitDepth = c.depth;
        uint32_t seed = 11;
        for (int32_t ch = 0; ch < 2; ++ch)
            for (int64_t i = 0; i < 3000; ++i) {
                // The unsigned product wraps by definition, so the noise is the same on each run.
                // Read as a signed number over 2^31, it covers [-1, 1). The seed carries on from
                // channel to channel, which makes the two differ.
                seed = seed * 1664525u + 1013904223u;
                source.GetChannel(ch)[i] = float(double(int32_t(seed)) / 2147483648.0);
            }
        // Past full scale: held there, never wrapped.
        source.GetChannel(0)[0] = 1.5f;
        source.GetChannel(1)[0] = -7.0f;
        const std::string bytes = Encode(source);
        YAudioSampleBuffer read;
        Decode(read, bytes);
        ASSERT_EQ(read.GetLength(), 3000) << c.depth;
        EXPECT_EQ(read.bitDepth, c.bits);
        const Reference reference = ReadWithSndfile(bytes);
        ASSERT_EQ(int64_t(reference.samples.size()), 6000) << c.depth;
        // libsndfile divides by 2^(bits-1), so multiplying by that gives back the integer stored
        // in the stream, whatever scale the writer used.
        const double libsndfileScale = double(int64_t(1) << (c.bits - 1));
        for (int32_t ch = 0; ch < 2; ++ch)
            for (int64_t i = 0; i < 3000; ++i) {
                // This is the integer the stream should hold. At 16 bits the 1.5 becomes 32765 and
                // the -7 becomes -32765.
                const double expected =
                    std::round(std::clamp(double(source.GetChannel(ch)[i]), -1.0, 1.0) * scale);
                ASSERT_EQ(std::round(double(read.GetChannel(ch)[i]) * scale), expected)
                    << c.depth << " " << i;
                ASSERT_EQ(std::round(reference.samples[size_t(i * 2 + ch)] * libsndfileScale), expected)
                    << c.depth << " " << i;
            }
        // Writing what was read gives the same stream.
        EXPECT_EQ(Encode(read), bytes) << c.depth;
    }
}

TEST(YAudioFileFLACTests, RatesChannelsAndLengthsOutsideTheLimitsFail) {
    YAudioSampleBuffer source;
    source.Setup(1, 8000, 100, true);
    YAudioSampleBuffer read;
    // The rate is what fails here: one channel at 48000 Hz makes the round trip at the end of this
    // test.
    ExpectThrows([&] { Decode(read, Encode(source)); }, "Could not load FLAC file.", YException::kGeneral);
    EXPECT_EQ(read.GetChannelCount(), 0);
    source.Setup(2, 48000, 100, true);
    const std::string bytes = Encode(source);
    // The frame limit is inclusive: 100 frames pass with a limit of 100 and fail with 99.
    Decode(read, bytes, 100);
    EXPECT_EQ(read.GetLength(), 100);
    ExpectThrows([&] { Decode(read, bytes, 99); }, "Could not load FLAC file.", YException::kGeneral);
    EXPECT_EQ(read.GetChannelCount(), 0);
    // Frames with more channels than STREAMINFO declares stop the decode.
    std::string fewer = bytes;
    // These three bits hold the channel count minus one. Clearing them declares one channel while
    // the frames still carry two.
    fewer[20] = char(uint8_t(fewer[20]) & ~0x0E);
    ExpectThrows([&] { Decode(read, fewer); }, "Could not load FLAC file.", YException::kGeneral);
    // A header that announces fewer frames than follow, or none, still reads them all.
    source.Setup(2, 48000, 5000, false);
    for (int64_t i = 0; i < 5000; ++i)
        source.GetChannel(0)[i] = source.GetChannel(1)[i] = float(i % 100) / 200;
    const std::string full = Encode(source);
    YAudioSampleBuffer expected;
    Decode(expected, full);
    // A total of 0 means "unknown" in FLAC. With 1000, trusting the header would lose 4000 of the
    // 5000 frames.
    for (uint64_t total : {1000u, 0u}) {
        std::string patched = full;
        // The low 36 bits of STREAMINFO's bytes 13 to 17 hold the total.
        patched[25] = char(total & 0xFF);
        // For 1000, which is 0x3E8, byte 25 gets 0xE8 and this one 0x03.
        patched[24] = char((total >> 8) & 0xFF);
        patched[23] = patched[22] = 0;
        // Only the low half of this byte belongs to the total. The high half is part of the sample
        // depth and must survive, or the frames would no longer match the header.
        patched[21] = char(uint8_t(patched[21]) & 0xF0);
        Decode(read, patched);
        ASSERT_EQ(read.GetLength(), 5000) << total;
        for (int64_t i = 0; i < 5000; i += 7)
            ASSERT_EQ(read.GetChannel(1)[i], expected.GetChannel(1)[i]) << total;
    }
    // An empty buffer still makes a valid stream.
    source.Setup(1, 48000, 0, true);
    Decode(read, Encode(source));
    EXPECT_EQ(read.GetLength(), 0);
}

TEST(YAudioFileFLACTests, FilesFromTheFlacToolMatchTheirSource) {
    if (!HaveTool("flac")) GTEST_SKIP() << "the flac tool is not installed";
    YTemporaryFolder folder;
    const std::vector<float> sine = Sine(2, 44100, 20000, 440);
    ASSERT_TRUE(
        WriteWithSndfile(folder.PathOf("source.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, sine));
    // The quotes keep a folder path with spaces in one piece for the shell.
    const std::string command =
        "flac --silent --force -o '" + folder.PathOf("tool.flac") + "' '" + folder.PathOf("source.wav") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    YAudioSampleBuffer wave, flac;
    YAudioFile::Load(wave, folder.TextOf("source.wav"));
    YAudioFile::Load(flac, folder.TextOf("tool.flac"));
    ASSERT_EQ(flac.GetLength(), 20000);
    ASSERT_EQ(flac.GetChannelCount(), 2);
    EXPECT_EQ(flac.sampleRate, 44100.0);
    EXPECT_EQ(flac.bitDepth, 16);
    // The two readers use different scales, 32765 for FLAC and 32767 for WAV. Multiplying each by
    // its own brings both back to the 16-bit integers of the source, which lossless coding must
    // preserve.
    for (int32_t ch = 0; ch < 2; ++ch)
        for (int64_t i = 0; i < 20000; ++i)
            ASSERT_EQ(std::round(flac.GetChannel(ch)[i] * 32765.0),
                      std::round(wave.GetChannel(ch)[i] * 32767.0))
                << i;
}

TEST(YAudioFileFLACTests, HostileDepthsFailWithCodeZeroAndLeaveTheBufferEmpty) {
    const std::string sixteen = EncodeRaw(16, 1, 44100, FullRange(16, 5000));
    ASSERT_FALSE(sixteen.empty());
    // Patching in the depth already there must change nothing, which proves that WithInfoBits hits
    // the right bits before the cases below rely on it.
    ASSERT_EQ(WithInfoBits(sixteen, 16), sixteen);
    struct Case {
        const char* what;
        std::string bytes;
    };
    for (const Case& c : {Case{"4-bit stream", EncodeRaw(4, 1, 44100, FullRange(4, 5000))},
                          Case{"7-bit stream", EncodeRaw(7, 2, 44100, FullRange(7, 5000))},
                          Case{"4 bits in STREAMINFO, 16 in the frames", WithInfoBits(sixteen, 4)},
                          Case{"24 bits in STREAMINFO, 16 in the frames", WithInfoBits(sixteen, 24)},
                          Case{"8 bits in STREAMINFO, 16 in the frames", WithInfoBits(sixteen, 8)}}) {
        // The marker, the block header and STREAMINFO take 4 + 4 + 34 = 42 bytes. Anything longer
        // has data after them, and an empty string from a refused encode stops here.
        ASSERT_GT(c.bytes.size(), 42u) << c.what;
        YAudioSampleBuffer read;
        // The buffer starts with ten frames, so finding it empty afterwards shows that the failure
        // cleared it.
        read.Setup(1, 48000, 10, true);
        ExpectThrows([&] { Decode(read, c.bytes); }, "Could not load FLAC file.", YException::kGeneral);
        EXPECT_EQ(read.GetChannelCount(), 0) << c.what;
        EXPECT_EQ(read.GetLength(), 0) << c.what;
    }
}

TEST(YAudioFileFLACTests, DepthsNoCustomSampleIsWrittenInReadWithinFullScale) {
    // Full-range ramps: the ends are the most negative and positive samples.
    struct Case {
        uint32_t bits;
        double scale;
    };
    // For 8, 12, 20 and 32 bits the scale is 2^(bits-1). For 16 and 24 it is three less, the same
    // scale the writer uses.
    for (const Case& c : {Case{8, 128}, Case{12, 2048}, Case{20, 524288}, Case{32, 2147483648.0},
                          Case{16, 32765}, Case{24, 8388605}}) {
        const std::vector<int32_t> samples = FullRange(c.bits, 4000);
        const std::string bytes = EncodeRaw(c.bits, 1, 44100, samples);
        ASSERT_FALSE(bytes.empty()) << c.bits;
        YAudioSampleBuffer read;
        Decode(read, bytes);
        ASSERT_EQ(read.GetLength(), 4000) << c.bits;
        EXPECT_EQ(read.bitDepth, int32_t(c.bits));
        // The division is done in double and rounded to float once, so the comparison can be
        // exact.
        for (size_t i = 0; i < samples.size(); ++i)
            ASSERT_EQ(read.GetChannel(0)[i], float(samples[i] / c.scale)) << c.bits << " " << i;
        // With the smaller scale the lowest sample passes -1: -32768 / 32765 is about -1.00009.
        // The limits below therefore hold just for the other depths.
        if (c.bits == 16 || c.bits == 24) continue;
        // Never past full scale, and for 8 bits the same reading as libsndfile's.
        EXPECT_EQ(read.GetChannel(0)[0], -1.0f) << c.bits;
        // The top sample stays below 1 at 8 bits, 127 / 128, but at 32 bits it rounds to exactly
        // 1.0f, so the bound includes 1.
        EXPECT_LE(read.GetChannel(0)[3999], 1.0f) << c.bits;
        if (c.bits == 8) {
            const Reference reference = ReadWithSndfile(bytes);
            ASSERT_EQ(reference.samples.size(), samples.size()) << c.bits;
            for (size_t i = 0; i < samples.size(); i += 37)
                ASSERT_EQ(read.GetChannel(0)[i], reference.samples[i]) << c.bits << " " << i;
        }
    }
}
