/*
 * Runs one load target over real files in a temporary folder: a good load first, then three that
 * must fail. The good load sets the channel count, length, rate, first sample and name that are
 * compared after each failure.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/YException.h"
#include "media/YAudioFileLoadTarget.h"
#include "media/YAudioSampleBuffer.h"
#include "media/tests/AudioFileFixtures.h"
#include "testing/YTemporaryFolder.h"

using namespace AudioFileFixtures;

namespace {

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace

// A file that loads replaces the samples, rate and name; a damaged one
// (cut off, not audio, missing) throws and leaves all of it as it was.
TEST(YAudioFileLoadTargetTests, OnlyAFileThatLoadsReplacesTheBuffer) {
    YTemporaryFolder folder;
    // 40 bytes of 16-bit stereo make the 10 frames expected below.
    WriteFile(folder.PathOf("good.wav"), Wave(1, 2, 44100, 16, NoiseBytes(40, 3)));
    // Mono at 22050 Hz differs from the good file, so a header value taken from the cut file would
    // show. Its 30 bytes end before any sample data.
    const std::string whole = Wave(1, 1, 22050, 16, NoiseBytes(400, 4));
    WriteFile(folder.PathOf("cut.wav"), whole.substr(0, 30));
    WriteFile(folder.PathOf("text.wav"), "not audio at all");

    YAudioSampleBuffer buffer;
    YAudioFileLoadTarget target(buffer);
    target.Load(folder.TextOf("good.wav"));
    EXPECT_EQ(buffer.GetChannelCount(), 2);
    EXPECT_EQ(buffer.GetLength(), 10);
    EXPECT_EQ(buffer.sampleRate, 44100);
    EXPECT_EQ(buffer.name, folder.TextOf("good.wav"));
    const float first = buffer.GetChannel(0)[0];

    for (const char* name : {"cut.wav", "text.wav", "missing.wav"}) {
        EXPECT_THROW(target.Load(folder.TextOf(name)), YException) << name;
        EXPECT_EQ(buffer.GetChannelCount(), 2) << name;
        EXPECT_EQ(buffer.GetLength(), 10) << name;
        EXPECT_EQ(buffer.sampleRate, 44100) << name;
        EXPECT_EQ(buffer.GetChannel(0)[0], first) << name;
        EXPECT_EQ(buffer.name, folder.TextOf("good.wav")) << name;
    }
}
