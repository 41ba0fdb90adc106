/*
 * Feeds WAV images, built in memory or written by libsndfile, to YAudioFile and checks the
 * samples, the kept chunks and the error texts. ReadWAV fills a sample buffer from a stream, and
 * ReadWAVChunks is a separate pass over the same bytes that gathers further chunks into a
 * YWaveChunks; LoadWAV and Load start from a path instead. Checks that need a reference go through
 * ExpectLikeSndfile, which decodes the same bytes with both libraries and compares sample by
 * sample. Where a buffer or a chunk list is filled twice, the second read has to replace what the
 * first one left.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/YException.h"
#include "media/YAudioFile.h"
#include "media/YAudioSampleBuffer.h"
#include "media/YWaveChunks.h"
#include "media/tests/AudioFileFixtures.h"
#include "testing/YExpectThrows.h"
#include "testing/YTemporaryFolder.h"

using namespace AudioFileFixtures;

namespace YAudioFileWAVTestsDetail {

// Each call wraps the bytes in a stream of its own, while the buffer belongs to the caller, so a
// test can read twice into the same buffer and see what the second read does to the first result.
void ReadWAVBytes(YAudioSampleBuffer& buffer, const std::string& bytes) {
    ByteStream source(bytes);
    YAudioFile::ReadWAV(buffer, source.stream);
}

// Our samples against libsndfile's, within tolerance.
void ExpectLikeSndfile(const std::string& file, double tolerance, const std::string& what) {
    YAudioSampleBuffer buffer;
    ReadWAVBytes(buffer, file);
    const Reference reference = ReadWithSndfile(file);
    // A failed ASSERT leaves this helper but not the test that called it. The shape has to match
    // before the loop, which uses the reference's channel count on our buffer and our length on
    // the reference's samples.
    ASSERT_EQ(buffer.GetChannelCount(), reference.channels) << what;
    ASSERT_EQ(buffer.GetLength() * reference.channels, int64_t(reference.samples.size())) << what;
    EXPECT_EQ(buffer.sampleRate, double(reference.rate)) << what;
    // The largest difference is gathered and checked once, so a bad file gives one message instead
    // of one for each sample.
    double worst = 0;
    // Our channels are separate arrays while the reference is interleaved: in stereo, frame 3 of
    // channel 1 is reference sample 3 * 2 + 1 = 7.
    for (int64_t i = 0; i < buffer.GetLength(); ++i)
        for (int c = 0; c < reference.channels; ++c)
            worst = std::max(worst, std::abs(double(buffer.GetChannel(c)[i]) -
                                             reference.samples[size_t(i * reference.channels + c)]));
    EXPECT_LE(worst, tolerance) << what;
}

// The 40 bytes of an extensible "fmt " chunk; its sub-format is the
// standard GUID of the tag (1 PCM, 3 float) unless one is given.
std::string ExtensibleFormat(int channels, int rate, int bits, int subTag = 1, std::string guid = "") {
    const std::string format = Format(0xFFFE, channels, rate, bits);
    // The tag fills the first two bytes of the GUID and 14 fixed ones complete its 16. Their count
    // is passed because the literal starts with zero bytes, where a plain C string would end.
    if (guid.empty())
        guid = Bytes()
                   .LE(uint64_t(subTag), 2)
                   .Raw(std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14))
                   .data;
    // 16 + 2 + 2 + 4 + 16 = 40 bytes. The value 22 is the size of what follows it: the valid bits,
    // a channel mask of 0 and the sub-format, 2 + 4 + 16.
    return Bytes().Raw(format).LE(22, 2).LE(uint64_t(bits), 2).LE(0, 4).Raw(guid).data;
}

// A memory stream that counts what is asked of it.
class CountingStream : public YMemoryStream {
public:
    // Write is named with its base class, but Seek goes through the counting override, so a new
    // stream starts with the rewind already on its count.
    explicit CountingStream(const std::string& bytes) {
        YMemoryStream::Write(bytes.data(), int64_t(bytes.size())), Seek(0, 0);
    }
    // The comma operator counts first and then yields the base's result, so a reader sees the
    // behaviour of a plain memory stream.
    int64_t Read(void* buffer, int64_t size) override { return ++calls, YMemoryStream::Read(buffer, size); }
    int64_t Seek(int64_t offset, int32_t origin) override {
        return ++calls, YMemoryStream::Seek(offset, origin);
    }
    int64_t GetPosition() override { return ++calls, YMemoryStream::GetPosition(); }
    bool IsEnd() override { return ++calls, YMemoryStream::IsEnd(); }
    int64_t GetSize() override { return ++calls, YMemoryStream::GetSize(); }
    // Public so that a test can set it back to zero between two passes over one stream.
    int64_t calls = 0;
};

} // namespace YAudioFileWAVTestsDetail

using namespace YAudioFileWAVTestsDetail;

TEST(YAudioFileWAVTests, EveryDepthAndLayoutReadsLikeLibsndfile) {
    // One step of the source format; ours scales 16 bits by 1/32767 where
    // libsndfile takes 1/32768, which differs by just over a step at -32768.
    struct Case {
        // A tag as the file stores it, or 0xFFFE + 3 = 65537 as a private mark of this table for
        // extensible float.
        int tag, bits;
        double tolerance;
    };
    // A tolerance of 0 demands identical values, as 32-bit floats need no conversion. Doubles are
    // rounded to float, hence 1e-7. For 24 bits one step is 1 / 2^23 = 1 / 8388608. The factor
    // 1.0001 leaves room for rounding on top of the 16-bit step.
    const Case cases[] = {{1, 16, 1.0001 / 32767},
                          {0xFFFE, 16, 1.0001 / 32767},
                          {0xFFFE + 3, 32, 0},
                          {0xFFFE + 3, 64, 1e-7},
                          {1, 24, 1.0 / 8388608},
                          {0xFFFE, 24, 1.0 / 8388608},
                          {1, 32, 6e-8},
                          {3, 32, 0},
                          {3, 64, 1e-7}};
    for (const Case& c : cases)
        for (int channels : {1, 2, 3, 6, 8}) {
            // Nine formats with five channel counts make 45 files of 1500 frames.
            const size_t frames = 1500;
            // Tag 0xFFFE + n: extensible with the sub-format of tag n.
            const bool extensible = c.tag >= 0xFFFE, isFloat = c.tag == 3 || c.tag == 0xFFFE + 3;
            // The float helper takes a count of samples and the noise helper a count of bytes:
            // 1500 frames of 6 channels at 24 bits are 27,000 bytes. Noise taken as floats could
            // form NaNs, which no tolerance can compare.
            const std::string samples = isFloat
                                            ? FloatBytes(frames * channels, c.bits, 7)
                                            : NoiseBytes(frames * channels * c.bits / 8, uint32_t(channels));
            // The mark 65537 would not fit the 16-bit tag field, so it only selects the branch
            // here; the chunk itself gets 0xFFFE and the sub-tag 3.
            const std::string file =
                extensible
                    ? Wave(Bytes()
                               .Chunk("fmt ", ExtensibleFormat(channels, 44100, c.bits, isFloat ? 3 : 1))
                               .Chunk("data", samples)
                               .data)
                    : Wave(c.tag, channels, 44100, c.bits, samples);
            ExpectLikeSndfile(file, c.tolerance,
                              "tag " + std::to_string(c.tag) + ", " + std::to_string(c.bits) + " bits, " +
                                  std::to_string(channels) + " channels");
        }
}

TEST(YAudioFileWAVTests, EightBitAndSixtyFourBitIntegersUseTheirOwnScales) {
    YAudioSampleBuffer buffer;
    // The expected values follow (byte - 127) / 127: 0 gives -1, 127 gives 0, 128 gives 1 / 127 =
    // 0.007874 and 255 gives 128 / 127 = 1.007874. The top byte therefore reads slightly above
    // full scale and is not clipped.
    ReadWAVBytes(buffer, Wave(1, 1, 8000, 8, std::string("\x00\x7f\x80\xff", 4)));
    EXPECT_FALSE(buffer.isFloat);
    EXPECT_EQ(buffer.bitDepth, 8);
    EXPECT_FLOAT_EQ(buffer.GetChannel(0)[0], -1.0f);
    EXPECT_EQ(buffer.GetChannel(0)[1], 0.0f);
    EXPECT_FLOAT_EQ(buffer.GetChannel(0)[2], 0.007874016f);
    EXPECT_FLOAT_EQ(buffer.GetChannel(0)[3], 1.007874f);
    // libsndfile centres bytes on 128 and scales by 1/128: two steps apart at most.
    ExpectLikeSndfile(Wave(1, 2, 8000, 8, NoiseBytes(2000, 3)), 2.0 / 127, "8 bits");

    // One stereo frame of 16 bytes. Full scale is 2^63, so 2^62 reads as exactly 0.5, and its
    // negative, stored in two's complement, as -0.5.
    ReadWAVBytes(buffer, Wave(1, 2, 48000, 64,
                              Bytes().LE(uint64_t(1) << 62, 8).LE(uint64_t(-(int64_t(1) << 62)), 8).data));
    EXPECT_EQ(buffer.GetChannel(0)[0], 0.5f);
    EXPECT_EQ(buffer.GetChannel(1)[0], -0.5f);
}

TEST(YAudioFileWAVTests, ReadsWholeFramesAndSkipsPaddedChunks) {
    YAudioSampleBuffer buffer;
    // Ten bytes of 16-bit stereo hold two whole frames.
    ReadWAVBytes(buffer, Wave(1, 2, 22050, 16, NoiseBytes(10, 1)));
    // A frame is 4 bytes, so the last 2 of the 10 are dropped without an error.
    EXPECT_EQ(buffer.GetLength(), 2);
    EXPECT_EQ(buffer.sampleRate, 22050.0);
    // An odd private chunk before the data goes with its pad byte.
    const std::string file = Wave(Bytes()
                                      .Chunk("fmt ", Format(1, 1, 44100, 16))
                                      .Chunk("priv", "abc")
                                      .Chunk("data", Bytes().LE(16384, 2).LE(uint64_t(-16384), 2).data)
                                      .data);
    // The private chunk takes 8 + 3 + 1 = 12 bytes. Were the pad not stepped over, the next id
    // would be read one byte early, as the pad and "dat", and the samples would not be found.
    ReadWAVBytes(buffer, file);
    ASSERT_EQ(buffer.GetLength(), 2);
    EXPECT_FLOAT_EQ(buffer.GetChannel(0)[1], -16384.0f / 32767);
    // A longer format chunk is skipped past its extra bytes.
    std::string format = Format(1, 1, 44100, 16) + std::string(6, '\0');
    // The format chunk is 22 bytes here, 16 of fields and 6 more. A reader that stopped after 16
    // would take the zeros for the next chunk id.
    ReadWAVBytes(buffer, Wave(Bytes().Chunk("fmt ", format).Chunk("data", Bytes().LE(32767, 2).data).data));
    // 32767 times 1 / 32767 must come out as exactly 1, so this is an exact comparison.
    EXPECT_EQ(buffer.GetChannel(0)[0], 1.0f);
    // Guards around the data read as silence.
    EXPECT_EQ(buffer.GetChannel(0)[-1], 0.0f);
    // The buffer holds one sample, so index 1 is already behind the data, as index -1 is in front
    // of it. Both lie inside the allocated block.
    EXPECT_EQ(buffer.GetChannel(0)[1], 0.0f);
    // A stream ending before any data chunk gives an empty buffer.
    ReadWAVBytes(buffer, Wave(Bytes().Chunk("fmt ", Format(1, 1, 44100, 16)).data));
    // Running out exactly between two chunks is no error and the read returns normally. Ending in
    // the middle of an id or a length does throw, as the malformed cases show.
    EXPECT_EQ(buffer.GetLength(), 0);
}

TEST(YAudioFileWAVTests, MalformedHeadersThrowTheirMessageAndLeaveTheBufferEmpty) {
    // A valid format chunk and 100 stereo frames, so that a case fails by the one thing it spoils.
    const std::string fmt = Format(1, 2, 44100, 16);
    const std::string data = NoiseBytes(400, 2);
    struct Case {
        std::string file;
        // The part that differs between cases; the common prefix is added where it is checked. It
        // also names the case in a failure.
        const char* message;
    };
    // The first file is 11 bytes, one short of the 12-byte RIFF header. Lengths are read as signed
    // 32-bit values: 0x80000000 is negative and 0xFFFFFFF0 is -16, and both are refused as
    // lengths. 0x7FFFFFF0 is positive and passes that check, so it fails later, when the samples
    // turn out to be missing. An unknown tag and a known tag with an unsupported depth have
    // different messages: sub-tag 3 with 16 bits gives the second, as floats need 32 or 64.
    const Case cases[] = {
        {"RIFF1234WAV", "No WAVe header found."},
        {Bytes().Text("RIFX").LE(4, 4).Text("WAVE").Chunk("data", data).data,
         "The stream is not a RIFF standard file."},
        {Bytes().Text("RIFF").LE(4, 4).Text("AVI ").Chunk("data", data).data, "Note a WAVe file."},
        {Wave(Bytes().Text("fmt ").LE(16, 4).Text("abc").data), "No format chunk found."},
        {Wave(2, 2, 44100, 16, data), "Invalid WAVe file format tag contents."},
        // Extensible: only the PCM and float sub-formats, and a chunk long enough to name one.
        {Wave(Bytes().Chunk("fmt ", ExtensibleFormat(2, 44100, 16, 2)).Chunk("data", data).data),
         "Invalid WAVe file format tag contents."},
        {Wave(Bytes()
                  .Chunk("fmt ", ExtensibleFormat(2, 44100, 16, 1, std::string(16, '\x01')))
                  .Chunk("data", data)
                  .data),
         "Invalid WAVe file format tag contents."},
        {Wave(Bytes().Chunk("fmt ", Format(0xFFFE, 2, 44100, 16)).Chunk("data", data).data),
         "Invalid WAVe file format tag contents."},
        {Wave(Bytes().Chunk("fmt ", ExtensibleFormat(2, 44100, 16, 3)).Chunk("data", data).data),
         "Invalid WAVe file format."},
        // A format length below 16 would seek backwards and loop.
        {Wave(Bytes().Text("fmt ").LE(8, 4).Raw(fmt).Chunk("data", data).data),
         "Invalid format chunk length."},
        {Wave(1, 0, 44100, 16, data), "Invalid WAVe file format."},
        {Wave(1, 2, 44100, 4, data), "Invalid WAVe file format."},
        {Wave(1, 2, 44100, 12, data), "Invalid WAVe file format."},
        {Wave(3, 2, 44100, 16, data), "Invalid WAVe file format."},
        {Wave(1, 2, 0, 16, data), "Invalid WAVe file format."},
        {Wave(Bytes().Chunk("data", data).Chunk("fmt ", fmt).data), "No format chunk found."},
        {Wave(Bytes().Chunk("fmt ", fmt).Text("data").LE(0, 4).data), "Invalid data chunk length."},
        {Wave(Bytes().Chunk("fmt ", fmt).Text("data").LE(0x80000000u, 4).Raw(data).data),
         "Invalid data chunk length."},
        {Wave(Bytes().Chunk("fmt ", fmt).Text("da").data), "No chunk identifier found."},
        {Wave(Bytes().Chunk("fmt ", fmt).Text("data").LE(1, 2).data), "No data chunk length found."},
        {Wave(Bytes().Chunk("fmt ", fmt).Text("junk").LE(1, 2).data), "No unknown chunk length found."},
        {Wave(Bytes().Chunk("fmt ", fmt).Text("junk").LE(0xFFFFFFF0u, 4).Chunk("data", data).data),
         "Invalid unknown chunk length."},
        // A data length past the end must not size the buffer.
        {Wave(Bytes().Chunk("fmt ", fmt).Text("data").LE(0x7FFFFFF0, 4).Raw(data).data),
         "Could not load WAV samples."},
    };
    for (const Case& c : cases) {
        YAudioSampleBuffer buffer;
        // Four valid samples are loaded first. An empty buffer after the throw then shows that the
        // failed read cleared it, not that it was never filled.
        ReadWAVBytes(buffer, Wave(1, 1, 44100, 16, NoiseBytes(8, 1)));
        ExpectThrows([&] { ReadWAVBytes(buffer, c.file); },
                     std::string("Invalid file contents. ") + c.message, YException::kData);
        EXPECT_EQ(buffer.GetChannelCount(), 0) << c.message;
        EXPECT_EQ(buffer.GetLength(), 0) << c.message;
    }
}

TEST(YAudioFileWAVTests, ChunkPassKeepsSamplerChunksAndPrivateOnesUpToOneMebibyte) {
    // Nine 4-byte fields make the 36-byte header. The unity note 60 is the fourth, at byte 12, and
    // the loop count 1 is the eighth, at byte 28.
    std::string smpl =
        Bytes().LE(1, 4).LE(2, 4).LE(22675, 4).LE(60, 4).LE(0, 4).LE(0, 4).LE(0, 4).LE(1, 4).LE(0, 4).data;
    // One 24-byte loop record; its start, 100, lies at byte 8 and its end, 900, at byte 12.
    const std::string loop = Bytes().LE(0, 4).LE(0, 4).LE(100, 4).LE(900, 4).LE(0, 4).LE(0, 4).data;
    // Seven bytes, an odd size, so the chunk takes a pad byte in the file. The length is passed
    // because the text contains zero bytes.
    const std::string inst = std::string("\x3c\x00\x00\x00\x7f\x01\x7f", 7);
    // Exactly 1,048,576 bytes, the largest size still kept; "huge" below has one byte more.
    const std::string big(1048576, 'x');
    const std::string file = Wave(Bytes()
                                      .Chunk("fmt ", Format(1, 1, 44100, 16))
                                      .Chunk("smpl", smpl + loop)
                                      .Chunk("inst", inst)
                                      .Chunk("data", NoiseBytes(200, 4))
                                      .Chunk("priv", big)
                                      .Chunk("LIST", "INFOabcd")
                                      .Chunk("huge", big + "y")
                                      .Chunk("last", "zz")
                                      .data);
    YWaveChunks chunks;
    ByteStream source(file);
    YAudioFile::ReadWAVChunks(chunks, source.stream);
    // Kept are "smpl", "inst", "priv" and "LIST", in file order; the format and data chunks are
    // not in the list. "huge" is over the limit, and "last" behind it is not collected either, so
    // the oversized chunk ends the collecting.
    ASSERT_EQ(chunks.chunks.size(), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(chunks.chunks[0].GetData()), 4), "smpl");
    // An entry holds the whole chunk, so its size is the content plus 8 bytes of id and length.
    EXPECT_EQ(chunks.chunks[2].GetSize(), 1048576 + 8);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(chunks.chunks[3].GetData()), 16),
              std::string("LIST\x08\0\0\0INFOabcd", 16));
    EXPECT_TRUE(chunks.smplPresent && chunks.loopPresent && chunks.instPresent);
    // Bytes are compared, not fields: both numbers fit in the lowest byte of their little-endian
    // field.
    EXPECT_EQ(chunks.smplHeader[12], 60);
    EXPECT_EQ(chunks.firstLoop[8], 100);
    EXPECT_EQ(chunks.inst[4], 0x7f);
    // The stream is left after the data chunk's id.
    EXPECT_EQ(source.stream.GetPosition(), 12 + 8 + 16 + 8 + 60 + 8 + 8 + 4);

    // A header-only smpl chunk with a loop count sets both flags and no loop.
    smpl.resize(36);
    ByteStream shortSmpl(Wave(Bytes().Chunk("smpl", smpl).Chunk("data", "ab").data));
    YAudioFile::ReadWAVChunks(chunks, shortSmpl.stream);
    EXPECT_TRUE(chunks.smplPresent && chunks.loopPresent);
    // The same object held 100 here after the first file, so the pass must reset the loop and not
    // just leave it alone when the record is absent.
    EXPECT_EQ(chunks.firstLoop[8], 0);

    // A negative length stops the pass with its message.
    ByteStream negative(Wave(Bytes().Text("junk").LE(0xFFFFFFFEu, 4).data));
    ExpectThrows([&] { YAudioFile::ReadWAVChunks(chunks, negative.stream); },
                 "Invalid file contents. The file format seems to be broken.", YException::kData);
}

TEST(YAudioFileWAVTests, LoadKeepsTheSamplesWhenChunksAfterTheDataAreDamaged) {
    YTemporaryFolder folder;
    // The last chunk claims 5000 bytes but only 5 follow. The samples and the "inst" chunk lie in
    // front of it and are intact.
    const std::string file = Wave(Bytes()
                                      .Chunk("fmt ", Format(1, 1, 44100, 16))
                                      .Chunk("inst", "1234567")
                                      .Chunk("data", NoiseBytes(200, 4))
                                      .Text("junk")
                                      .LE(5000, 4)
                                      .Text("short")
                                      .data);
    folder.WriteFile("damaged.wav", file);
    YAudioSampleBuffer buffer;
    YAudioFile::LoadWAV(buffer, folder.TextOf("damaged.wav"));
    EXPECT_EQ(buffer.GetLength(), 100);
    // Stops the test on null, since the next two lines dereference the pointer.
    ASSERT_NE(buffer.GetCustomChunks(), nullptr);
    // "inst" is kept and the cut-off "junk" is not, so what was collected before the damage stays
    // in the buffer.
    EXPECT_EQ(buffer.GetCustomChunks()->chunks.size(), 1u);
    EXPECT_TRUE(buffer.GetCustomChunks()->instPresent);
}

TEST(YAudioFileWAVTests, FilesWrittenByLibsndfileReadTheSame) {
    YTemporaryFolder folder;
    const std::vector<float> sine = Sine(2, 48000, 4800, 1000);
    struct Case {
        const char* name;
        int format;
        double tolerance;
    };
    // Doubles may be compared with tolerance 0 here, unlike above: the file was written from
    // floats, which a double holds exactly, so rounding back loses nothing.
    for (const Case& c : {Case{"pcm16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1.0001 / 32767},
                          Case{"pcm24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1.0 / 8388608},
                          Case{"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0},
                          Case{"double.wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 0},
                          Case{"extensible.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 1.0 / 8388608},
                          Case{"extensible-float.wav", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 0},
                          Case{"extensible-double.wav", SF_FORMAT_WAVEX | SF_FORMAT_DOUBLE, 0}}) {
        ASSERT_TRUE(WriteWithSndfile(folder.PathOf(c.name), c.format, 2, 48000, sine)) << c.name;
        YAudioSampleBuffer buffer;
        YAudioFile::Load(buffer, folder.TextOf(c.name));
        ASSERT_EQ(buffer.GetLength(), 4800) << c.name;
        double worst = 0;
        for (int64_t i = 0; i < 4800; ++i)
            for (int ch = 0; ch < 2; ++ch)
                worst =
                    std::max(worst, std::abs(double(buffer.GetChannel(ch)[i]) - sine[size_t(i * 2 + ch)]));
        // The sine was rounded when it was written, so the comparison with the original gets 1 /
        // 65536 extra, half a 16-bit step. The comparison below has both libraries read the same
        // stored values and needs no such allowance.
        EXPECT_LE(worst, c.tolerance + 1.0 / 65536) << c.name;
        ExpectLikeSndfile(folder.ReadFile(c.name), c.tolerance, c.name);
    }
}

TEST(YAudioFileWAVTests, ManySmallChunksAreScannedInBlocksOfTheStream) {
    // 20,000 two-byte chunks on each side of the samples: 400 KB, a few
    // blocks of reading ahead where each chunk once cost several calls.
    Bytes before, after;
    // Each chunk is 8 + 2 = 10 bytes and carries its number, so the order can be checked later.
    for (int i = 0; i < 20000; ++i) {
        before.Chunk("junk", Bytes().LE(uint64_t(i), 2).data);
        after.Chunk("priv", Bytes().LE(uint64_t(i), 2).data);
    }
    const std::string samples = NoiseBytes(2000, 9);
    const std::string file = Wave(Bytes()
                                      .Chunk("fmt ", Format(1, 2, 44100, 16))
                                      .Raw(before.data)
                                      .Chunk("data", samples)
                                      .Raw(after.data)
                                      .data);
    CountingStream stream(file);
    YAudioSampleBuffer buffer;
    YAudioFile::ReadWAV(buffer, stream);
    ASSERT_EQ(buffer.GetLength(), 500);
    // The last sample of the right channel: frame 499 starts at byte 1996 and its second half at
    // 1998. The equality is exact, so the expected value multiplies by the rounded float
    // reciprocal of 32767; a division could differ in the last bit.
    EXPECT_EQ(buffer.GetChannel(1)[499],
              float(int16_t(uint8_t(samples[1998]) | uint8_t(samples[1999]) << 8) * 3.0518509e-05f));
    // The count includes the rewind in the constructor. Even one call for each chunk in front of
    // the data would make 20,000.
    EXPECT_LT(stream.calls, 100);
    // Reset before the rewind, which therefore counts for the second pass.
    stream.calls = 0;
    stream.Seek(0, 0);
    YWaveChunks chunks;
    YAudioFile::ReadWAVChunks(chunks, stream);
    EXPECT_LT(stream.calls, 100);
    ASSERT_EQ(chunks.chunks.size(), 40000u);
    // The last entry is number 19,999 of the second group, since the 20,000 "junk" chunks come
    // first in the list.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(chunks.chunks[39999].GetData()), 10),
              Bytes().Chunk("priv", Bytes().LE(19999, 2).data).data);
    // Left after the data chunk's id, as an unbuffered scan leaves it; at
    // the end without one.
    EXPECT_EQ(stream.GetPosition(), int64_t(12 + 24 + before.data.size() + 4));
    // 1000 bytes cut the run exactly between two chunks, after 100 of them. With the 12-byte RIFF
    // header the stream ends at 1012, where the pass then stays.
    CountingStream noData(Wave(before.data.substr(0, 1000)));
    YAudioFile::ReadWAVChunks(chunks, noData);
    EXPECT_EQ(chunks.chunks.size(), 100u);
    EXPECT_EQ(noData.GetPosition(), 1012);
}
