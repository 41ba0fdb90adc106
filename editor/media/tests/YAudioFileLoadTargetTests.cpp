#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/YException.h"
#include "editor/media/YAudioFileLoadTarget.h"
#include "editor/media/YLevelAudioReader.h"
#include "gui/dialogs/YSampleLevelDialog.h"
#include "media/YAudioSampleBuffer.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YWaveFileBytes.h"

using namespace YWaveFileBytes;

namespace {

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace

// A file that loads replaces the samples, rate and name; a damaged one
// (cut off, not audio, missing) throws and leaves all of it as it was.
TEST(YAudioFileLoadTargetTests, OnlyAFileThatLoadsReplacesTheBuffer) {
    YTemporaryFolder folder;
    WriteFile(folder.PathOf("good.wav"), Wave(1, 2, 44100, 16, NoiseBytes(40, 3)));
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

// The level window's reader: the file's channels, rate and name; a damaged
// file throws and leaves the audio as it was.
TEST(YAudioFileLoadTargetTests, TheLevelWindowsReaderTakesOnlyAFileThatLoads) {
    YTemporaryFolder folder;
    WriteFile(folder.PathOf("good.wav"), Wave(1, 2, 44100, 16, NoiseBytes(40, 3)));
    WriteFile(folder.PathOf("text.wav"), "not audio at all");
    YLevelAudio audio;
    ReadLevelAudio(folder.TextOf("good.wav"), audio);
    ASSERT_EQ(audio.channels.size(), 2u);
    EXPECT_EQ(audio.Length(), 10);
    EXPECT_EQ(audio.sampleRate, 44100);
    EXPECT_EQ(audio.name.ToUtf8(), "good.wav");
    YAudioSampleBuffer buffer;
    YAudioFileLoadTarget(buffer).Load(folder.TextOf("good.wav"));
    EXPECT_EQ(audio.channels[1][9], buffer.GetChannel(1)[9]);
    for (const char* name : {"text.wav", "missing.wav"}) {
        EXPECT_THROW(ReadLevelAudio(folder.TextOf(name), audio), YException) << name;
        EXPECT_EQ(audio.Length(), 10) << name;
        EXPECT_EQ(audio.name.ToUtf8(), "good.wav") << name;
    }
    // Installed, the window's reader is this one.
    InstallLevelAudioReader();
    YLevelAudio installed;
    YSampleLevelDialog::Loader()(folder.PathOf("good.wav"), installed);
    EXPECT_EQ(installed.Length(), 10);
    YSampleLevelDialog::Loader() = nullptr;
}
