// Reads hostile bytes as a WAV file: samples or a YException, never a
// crash, a hang or an allocation larger than the bytes allow.
#include <cstdint>
#include <cstdlib>

#include "fuzz/AudioFileFuzz.h"
#include "media/YAudioFile.h"
#include "media/YWaveChunks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzAudioRead(data, size,
                  [](YAudioSampleBuffer& buffer, YStream& stream) { YAudioFile::ReadWAV(buffer, stream); });
    // The custom-chunk pass on the same bytes.
    YMemoryStream stream(const_cast<uint8_t*>(data), int64_t(size));
    YWaveChunks chunks;
    try {
        YAudioFile::ReadWAVChunks(chunks, stream);
    } catch (const YException&) {
    }
    for (const YBuffer& chunk : chunks.chunks)
        if (chunk.GetSize() < 8 || chunk.GetSize() > 1048576 + 8) std::abort();
    return 0;
}
