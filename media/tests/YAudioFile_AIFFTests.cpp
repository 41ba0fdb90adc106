/*
 * Builds small AIFF and AIFC files in memory, reads them through YAudioFile::ReadAIFF and checks
 * samples, rate, depth and errors. The helpers nest: sample bytes go into an SSND body, the format
 * and an 80-bit rate go into a COMM body, and a FORM header wraps the chunks. Valid files are
 * compared with what libsndfile decodes from the same bytes. Broken ones are read into a buffer
 * that already holds sound, so that a cleared buffer can be told from one that was never filled.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/YException.h"
#include "media/YAudioFile.h"
#include "media/YAudioSampleBuffer.h"
#include "media/tests/AudioFileFixtures.h"
#include "testing/YExpectThrows.h"

using namespace AudioFileFixtures;

namespace YAudioFileAIFFTestsDetail {

// A positive rate as IEEE 754 80-bit extended.
std::string Extended(double rate) {
    // frexp gives a mantissa in [0.5, 1), while the 80-bit format stores one in [1, 2) with its
    // leading 1 explicit. Scaling by 2^64 puts that 1 in the top bit, and the exponent drops by
    // one to match. 44100 has exponent 16, so the file gets 16383 + 15 = 0x400E and a mantissa
    // starting with 0xAC44.
    int exponent = 0;
    const double mantissa = std::frexp(rate, &exponent);
    const uint64_t bits = uint64_t(std::ldexp(mantissa, 64));
    return Bytes().BE(uint64_t(16383 + exponent - 1), 2).BE(bits, 8).data;
}

std::string Comm(int channels, int bits, const std::string& rate, const char* compression = nullptr) {
    Bytes comm;
    // The frame count is always written as 0, yet the tests expect every frame back, so the length
    // has to come from the SSND data.
    comm.BE(uint64_t(channels), 2).BE(0, 4).BE(uint64_t(bits), 2).Raw(rate);
    // AIFC adds a four-letter compression type and a counted name. The count byte, four letters
    // and a zero make six bytes, which keeps the chunk length even: 18 + 4 + 6 = 28.
    if (compression) comm.Text(compression).Raw(std::string("\x04name\0", 6));
    return comm.data;
}

std::string Ssnd(const std::string& samples, uint32_t offset = 0) {
    // After the offset comes the block size, written as 0, then offset filler bytes that a reader
    // must step over to reach the samples.
    return Bytes().BE(offset, 4).BE(0, 4).Raw(std::string(offset, '\0')).Raw(samples).data;
}

std::string Form(const char* type, const std::string& chunks) {
    // The FORM length counts the four letters of the type as well as the chunks, but not its own
    // eight-byte header.
    return Bytes().Text("FORM").BE(chunks.size() + 4, 4).Text(type).Raw(chunks).data;
}

std::string Aiff(int channels, int bits, double rate, const std::string& samples,
                 const char* compression = nullptr) {
    return Form(compression ? "AIFC" : "AIFF",
                Bytes()
                    .Chunk("COMM", Comm(channels, bits, Extended(rate), compression), true)
                    .Chunk("SSND", Ssnd(samples), true)
                    .data);
}

void ReadAIFFBytes(YAudioSampleBuffer& buffer, const std::string& bytes) {
    ByteStream source(bytes);
    YAudioFile::ReadAIFF(buffer, source.stream);
}

// Reverses each group of width bytes: big-endian samples from little-endian ones.
std::string Swapped(std::string bytes, int width) {
    // A group cut short at the end stays as it is, and a width of 1 changes nothing, so 8-bit
    // samples can pass through here too.
    for (size_t at = 0; at + size_t(width) <= bytes.size(); at += size_t(width))
        std::reverse(bytes.begin() + long(at), bytes.begin() + long(at) + width);
    return bytes;
}

} // namespace YAudioFileAIFFTestsDetail

using namespace YAudioFileAIFFTestsDetail;

TEST(YAudioFileAIFFTests, EveryDepthAndByteOrderReadsLikeLibsndfile) {
    struct Case {
        int bits;
        const char* compression;
        double tolerance;
    };
    // The reader divides 16-bit samples by 32767 and libsndfile by 32768. At -32768 the two differ
    // by 1/32767, the largest gap, and the factor 1.0001 leaves room for rounding. Depths with
    // tolerance 0 have to match exactly.
    const Case cases[] = {{8, nullptr, 0},
                          {16, nullptr, 1.0001 / 32767},
                          {24, nullptr, 1.0 / 8388608},
                          {32, nullptr, 6e-8},
                          {16, "sowt", 1.0001 / 32767},
                          {24, "sowt", 1.0 / 8388608},
                          {16, "NONE", 1.0001 / 32767},
                          {32, "fl32", 0},
                          {64, "fl64", 1e-7}};
    for (const Case& c : cases)
        for (int channels : {1, 2, 5, 8}) {
            const size_t count = 900 * size_t(channels);
            // Of the compression types listed, just fl32 and fl64 begin with f.
            const bool isFloat = c.compression && c.compression[0] == 'f';
            std::string samples = isFloat ? FloatBytes(count, c.bits, 5) : NoiseBytes(count * c.bits / 8, 9);
            // "sowt" marks little-endian samples, so its bytes stay in the order they were
            // generated. The other cases are big-endian and get reversed in groups of one sample.
            if (!c.compression || std::string(c.compression) != "sowt")
                samples = Swapped(samples, c.bits / 8);
            const std::string file = Aiff(channels, c.bits, 44100, samples, c.compression);
            const std::string what = std::to_string(c.bits) + " bits " +
                                     (c.compression ? c.compression : "AIFF") + ", " +
                                     std::to_string(channels) + " channels";
            YAudioSampleBuffer buffer;
            ReadAIFFBytes(buffer, file);
            const Reference reference = ReadWithSndfile(file);
            ASSERT_EQ(buffer.GetChannelCount(), reference.channels) << what;
            ASSERT_EQ(buffer.GetLength(), 900) << what;
            // The loop below indexes the interleaved reference by frame and channel, so its size
            // must be known before anything is read from it.
            ASSERT_EQ(int64_t(reference.samples.size()), 900 * channels) << what;
            EXPECT_EQ(buffer.sampleRate, 44100.0) << what;
            EXPECT_EQ(buffer.isFloat, isFloat) << what;
            double worst = 0;
            for (int64_t i = 0; i < 900; ++i)
                for (int ch = 0; ch < channels; ++ch)
                    worst = std::max(worst, std::abs(double(buffer.GetChannel(ch)[i]) -
                                                     reference.samples[size_t(i * channels + ch)]));
            EXPECT_LE(worst, c.tolerance) << what;
        }
}

TEST(YAudioFileAIFFTests, ExtendedRatesRoundToWholeHertzTiesToEven) {
    struct Case {
        std::string rate;
        double expected;
    };
    // The first rate is spelled out by hand, which checks the reader without relying on Extended.
    // The two halves tell ties-to-even from rounding up: 22050.5 goes down to 22050, while 22051.5
    // goes up to 22052.
    const Case cases[] = {{Bytes().BE(0x400E, 2).BE(0xAC440000, 4).BE(0, 4).data, 44100.0},
                          {Extended(22050.5), 22050.0},
                          {Extended(22051.5), 22052.0},
                          {Extended(48000), 48000.0},
                          {Extended(7.4), 7.0}};
    for (const Case& c : cases) {
        YAudioSampleBuffer buffer;
        ReadAIFFBytes(buffer, Form("AIFF", Bytes()
                                               .Chunk("COMM", Comm(1, 16, c.rate), true)
                                               .Chunk("SSND", Ssnd(Bytes().BE(1, 2).data), true)
                                               .data));
        EXPECT_EQ(buffer.sampleRate, c.expected) << c.expected;
    }
}

TEST(YAudioFileAIFFTests, SkipsOddChunksAndTheSoundDataOffset) {
    // As an unsigned value, -16384 ends in the bytes 0xC0 0x00, which are the two that get
    // written.
    const std::string samples = Bytes().BE(16384, 2).BE(uint64_t(-16384), 2).data;
    YAudioSampleBuffer buffer;
    // IFF puts a pad byte after a chunk of odd length, so stepping over NAME by its three bytes
    // alone would miss the start of COMM. The SSND offset of 8 is filler: read as sound, it would
    // give six frames instead of two.
    ReadAIFFBytes(buffer, Form("AIFF", Bytes()
                                           .Chunk("NAME", "odd", true)
                                           .Chunk("COMM", Comm(1, 16, Extended(8000)), true)
                                           .Chunk("SSND", Ssnd(samples, 8), true)
                                           .data));
    ASSERT_EQ(buffer.GetLength(), 2);
    EXPECT_FLOAT_EQ(buffer.GetChannel(0)[1], -16384.0f / 32767);
    EXPECT_EQ(buffer.bitDepth, 16);
    EXPECT_FALSE(buffer.isFloat);
}

TEST(YAudioFileAIFFTests, MalformedFilesThrowTheirMessageAndLeaveTheBufferEmpty) {
    const std::string rate = Extended(44100);
    const std::string ssnd = Ssnd(NoiseBytes(64, 3));
    // An exponent of all ones with a zero fraction is not a finite rate.
    const std::string inf = Bytes().BE(0x7FFF, 2).BE(0, 8).data;
    const std::string dataMissing = "Could not read the required data from stream.";
    const std::string bad = "Invalid file contents. ";
    struct Case {
        std::string file;
        std::string message;
    };
    // Two oversized chunk lengths fail at different points. 0xFFFFFFF0 does not fit a signed
    // 32-bit integer and is refused as a length, while 0x7FFFFFF0 fits and fails when the samples
    // are loaded. The COMM chunk of length 10 is shorter than the 18 bytes the fields take.
    const Case cases[] = {
        {"FORM", dataMissing},
        {Bytes().Text("RIFF").BE(4, 4).Text("AIFF").data, bad + "The stream is not an AIFF standard file."},
        {Bytes().Text("FORM").BE(4, 4).Text("WAVE").data, bad + "The stream is not an AIFF standard file."},
        // A COMM chunk last in the file, and no SSND at all.
        {Form("AIFF", Bytes().Chunk("COMM", Comm(1, 16, rate), true).data), dataMissing},
        {Form("AIFF", Bytes().Text("COMM").BE(10, 4).Raw(Comm(1, 16, rate)).Chunk("SSND", ssnd, true).data),
         bad + "Invalid COMM chunk length."},
        {Form("AIFF", Bytes().Text("COMM").BE(0xFFFFFFF0u, 4).Raw(Comm(1, 16, rate)).data),
         bad + "Invalid chunk length."},
        {Form("AIFF", Bytes().Chunk("COMM", Comm(0, 16, rate), true).Chunk("SSND", ssnd, true).data),
         bad + "Invalid COMM chunk contents."},
        {Form("AIFF", Bytes().Chunk("COMM", Comm(1, 16, inf), true).Chunk("SSND", ssnd, true).data),
         bad + "Invalid COMM chunk contents."},
        {Form("AIFF", Bytes().Chunk("COMM", Comm(1, 16, Extended(2e7)), true).Chunk("SSND", ssnd, true).data),
         bad + "Invalid COMM chunk contents."},
        {Form("AIFF", Bytes().Chunk("COMM", Comm(1, 12, rate), true).Chunk("SSND", ssnd, true).data),
         "Invalid source bitrate."},
        {Form("AIFC", Bytes().Chunk("COMM", Comm(1, 16, rate, "ima4"), true).Chunk("SSND", ssnd, true).data),
         bad + "Unsupported AIFC compression type."},
        {Form("AIFF", Bytes().Chunk("SSND", ssnd, true).data), bad + "No COMM chunk found."},
        {Form("AIFF", Bytes()
                          .Chunk("COMM", Comm(1, 16, rate), true)
                          .Chunk("SSND", Ssnd("ab", 0).substr(0, 4), true)
                          .data),
         bad + "Invalid SSND chunk length."},
        {Form("AIFF",
              Bytes().Chunk("COMM", Comm(1, 16, rate), true).Text("SSND").BE(16, 4).BE(100, 4).BE(0, 4).data),
         bad + "Invalid SSND chunk offset."},
        // An SSND length past the end must not size the scratch.
        {Form("AIFF",
              Bytes().Chunk("COMM", Comm(1, 16, rate), true).Text("SSND").BE(0x7FFFFFF0, 4).Raw(ssnd).data),
         bad + "Could not load AIFF samples."},
    };
    for (const Case& c : cases) {
        YAudioSampleBuffer buffer;
        // Each round first loads one good 16-bit frame. The channel count of 0 at the end
        // therefore shows that the failed read emptied the buffer.
        ReadAIFFBytes(buffer, Aiff(1, 16, 8000, "ab"));
        ASSERT_EQ(buffer.GetLength(), 1);
        ExpectThrows([&] { ReadAIFFBytes(buffer, c.file); }, c.message);
        EXPECT_EQ(buffer.GetChannelCount(), 0) << c.message;
    }
}
