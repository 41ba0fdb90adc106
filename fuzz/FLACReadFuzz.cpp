// Decodes hostile bytes as a FLAC stream through libFLAC: samples or a
// YException, never a crash, a hang or writes past STREAMINFO's channels.
#include <cstdint>

#include "fuzz/AudioFileFuzz.h"
#include "media/YAudioFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // FLAC packs silence into a few bytes a frame; the limit keeps each run small.
    FuzzAudioRead(data, size, [](YAudioSampleBuffer& buffer, YStream& stream) {
        YAudioFile::ReadFLAC(buffer, stream, 1 << 20);
    });
    return 0;
}
