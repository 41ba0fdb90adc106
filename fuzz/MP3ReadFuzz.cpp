// Reads hostile bytes as a MP3 file: samples or a YException, never a
// crash, a hang or an allocation larger than the bytes allow.
#include <cstdint>

#include "fuzz/AudioFileFuzz.h"
#include "media/YAudioFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzAudioRead(data, size,
                  [](YAudioSampleBuffer& buffer, YStream& stream) { YAudioFile::ReadMP3(buffer, stream); });
    return 0;
}
