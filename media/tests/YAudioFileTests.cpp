/*
 * Checks how audio files are matched to a reader, which errors reach the caller and where the
 * default sample folder lies. Three small fixtures, one each for WAV, AIFF and FLAC, are written
 * to a temporary folder under various names and loaded back. Their lengths of 10, 2 and 30 frames
 * tell which content was read.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/YException.h"
#include "io/streams/YMemoryStream.h"
#include "media/YAudioFile.h"
#include "media/YAudioSampleBuffer.h"
#include "media/tests/AudioFileFixtures.h"
#include "testing/YExpectThrows.h"
#include "testing/YTemporaryFolder.h"

using namespace AudioFileFixtures;

namespace YAudioFileTestsDetail {

std::string SmallWave() {
    return Wave(1, 1, 44100, 16, NoiseBytes(20, 1));
}

// The rate is an 80-bit float: exponent 0x400E less the bias 0x3FFF is 15, and the mantissa's top
// 16 bits, 0xAC44, are 44100. The SSND chunk's 12 bytes are 8 of offset and block size, then two
// 16-bit samples.
std::string SmallAiff() {
    return Bytes()
        .Text("FORM")
        .BE(46, 4)
        .Text("AIFF")
        .Text("COMM")
        .BE(18, 4)
        .BE(1, 2)
        .BE(0, 4)
        .BE(16, 2)
        .BE(0x400E, 2)
        .BE(0xAC440000, 4)
        .BE(0, 4)
        .Text("SSND")
        .BE(12, 4)
        .BE(0, 8)
        .BE(0x1234, 2)
        .BE(0x5678, 2)
        .data;
}

std::string SmallFlac() {
    YAudioSampleBuffer buffer;
    buffer.Setup(1, 22050, 30, true);
    buffer.bitDepth = 16;
    YMemoryStream stream;
    YAudioFile::WriteFLAC(buffer, stream);
    return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
}

} // namespace YAudioFileTestsDetail

using namespace YAudioFileTestsDetail;

TEST(YAudioFileTests, TheExtensionChoosesTheReaderAndUnknownOnesAreProbed) {
    YTemporaryFolder folder;
    folder.WriteFile("a.b/sound", SmallWave());
    folder.WriteFile("upper.WAV", SmallWave());
    folder.WriteFile("sound.AIFC", SmallAiff());
    folder.WriteFile("sound.aiffx", SmallAiff());
    folder.WriteFile("sound.ai", SmallAiff());
    folder.WriteFile("sound.mpg", SmallWave());
    folder.WriteFile("sound.dat", SmallFlac());
    folder.WriteFile("sound.Flac", SmallFlac());
    struct Case {
        const char* name;
        int64_t length;
        double rate;
    };
    // The only dot in a.b/sound belongs to the folder, so that file has no extension. The .mpg
    // file holds WAV bytes and the .dat file FLAC bytes.
    for (const Case& c :
         {Case{"a.b/sound", 10, 44100}, Case{"upper.WAV", 10, 44100}, Case{"sound.AIFC", 2, 44100},
          Case{"sound.aiffx", 2, 44100}, Case{"sound.ai", 2, 44100}, Case{"sound.mpg", 10, 44100},
          Case{"sound.dat", 30, 22050}, Case{"sound.Flac", 30, 22050}}) {
        YAudioSampleBuffer buffer;
        YAudioFile::Load(buffer, folder.TextOf(c.name));
        EXPECT_EQ(buffer.GetLength(), c.length) << c.name;
        EXPECT_EQ(buffer.sampleRate, c.rate) << c.name;
    }
}

TEST(YAudioFileTests, AKnownExtensionKeepsItsReadersErrorAndProbesReportTheWholePath) {
    YTemporaryFolder folder;
    folder.WriteFile("aiff.wav", SmallAiff());
    folder.WriteFile("noise.bin", NoiseBytes(3000, 5));
    // A probed file without samples is refused; with its own extension it is empty.
    const std::string empty = Wave(Bytes().Chunk("fmt ", Format(1, 1, 44100, 16)).data);
    folder.WriteFile("empty.raw", empty);
    folder.WriteFile("empty.wav", empty);
    YAudioSampleBuffer buffer;
    // The bytes are an AIFF file that loads under other names, so this error shows that the .wav
    // extension does not fall back to probing.
    ExpectThrows([&] { YAudioFile::Load(buffer, folder.TextOf("aiff.wav")); },
                 "Invalid file contents. The stream is not a RIFF standard file.", YException::kData);
    ExpectThrows([&] { YAudioFile::Load(buffer, folder.TextOf("noise.bin")); },
                 "Unknown audio format " + folder.PathOf("noise.bin") + ".", YException::kGeneral);
    ExpectThrows([&] { YAudioFile::Load(buffer, folder.TextOf("empty.raw")); }, "Empty audio file.");
    YAudioFile::Load(buffer, folder.TextOf("empty.wav"));
    EXPECT_EQ(buffer.GetLength(), 0);
    ExpectThrows([&] { YAudioFile::Load(buffer, folder.TextOf("missing.wav")); }, YException::kOpen);
}

TEST(YAudioFileTests, TheDefaultSampleFolderLiesUnderTheInstallPrefix) {
    const std::string folder = YAudioFile::GetDefaultSampleFolder().ToUtf8();
    // 31 is the length of the expected ending, so the prefix before it stays free; change both
    // together. A shorter path would wrap the unsigned start, and substr would throw and fail the
    // test.
    EXPECT_EQ(folder.substr(folder.size() - 31), "/share/OstrelCompressor/Samples");
}
