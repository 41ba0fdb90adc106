/*
 * Decodes an audio file into per-channel float arrays and installs that decoder as the level
 * window's loader.
 */
#include "editor/media/YLevelAudioReader.h"

#include <cstdint>
#include <limits>

#include "core/YException.h"
#include "gui/dialogs/YSampleLevelDialog.h"
#include "media/YAudioFile.h"
#include "media/YAudioSampleBuffer.h"
#include "runtime/YFile.h"

void ReadLevelAudio(const YString& path, YLevelAudio& into) {
    YAudioSampleBuffer buffer;
    YAudioFile::Load(buffer, path);
    const int64_t length = buffer.GetLength();
    // A length of exactly 2^31 - 1 still passes.
    if (length > std::numeric_limits<int32_t>::max())
        ThrowYException(YString::FromUtf8("The file is too long."));
    YLevelAudio read;
    read.sampleRate = buffer.sampleRate;
    read.name = YFile::GetFileName(path);
    read.channels.resize(size_t(buffer.GetChannelCount()));
    for (int32_t c = 0; c < buffer.GetChannelCount(); ++c) {
        const float* samples = buffer.GetChannel(c);
        // The samples are copied because the decoded buffer ends with this function.
        read.channels[size_t(c)].assign(samples, samples + length);
    }
    // Last step, so a failure above leaves the caller's audio unchanged.
    into = std::move(read);
}

void InstallLevelAudioReader() {
    // The hook passes the path as UTF-8 bytes.
    YSampleLevelDialog::Loader() = [](const std::string& path, YLevelAudio& into) {
        ReadLevelAudio(YString::FromUtf8(path.c_str()), into);
    };
}
