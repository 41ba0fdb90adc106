// Loads hostile bytes as a file through the format choice: the first byte
// picks the extension, known ones run their reader and the others the
// probing chain. Samples or a YException, never a crash or a hang.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/YException.h"
#include "media/YAudioFile.h"
#include "media/YAudioSampleBuffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const char* const extensions[8] = {"wav", "aiff", "yaf", "flac", "mp3", "mpg", "bin", "AIFC"};
    const std::string path =
        "/tmp/ostrel-audio-probe-" + std::to_string(getpid()) + "." + extensions[data[0] & 7];
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) std::abort();
    std::fwrite(data + 1, 1, size - 1, file);
    std::fclose(file);
    YAudioSampleBuffer buffer;
    try {
        YAudioFile::Load(buffer, YString::FromUtf8(path));
        for (int32_t c = 0; c < buffer.GetChannelCount(); ++c)
            if (buffer.GetChannel(c)[buffer.GetLength()] != 0.0f) std::abort();
    } catch (const YException&) {
    }
    std::remove(path.c_str());
    return 0;
}
