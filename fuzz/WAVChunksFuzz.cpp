// Scans hostile bytes for a WAV file's custom chunks: every chunk kept is
// at most 1 MiB with its true length, and a scan through a stream that
// delivers its bytes a few at a time finds exactly what a scan of the whole
// memory finds (the scan reads ahead in blocks and skips within them).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/YException.h"
#include "io/streams/YMemoryStream.h"
#include "media/YAudioFile.h"
#include "media/YWaveChunks.h"

namespace WAVChunksFuzzDetail {

// A memory stream whose reads stop after a few bytes, as a socket's do.
class TrickleStream : public YMemoryStream {
public:
    TrickleStream(uint8_t* data, int64_t size, int64_t piece) : YMemoryStream(data, size), piece(piece) {}
    int64_t Read(void* buffer, int64_t size) override {
        return YMemoryStream::Read(buffer, std::min(size, piece));
    }

private:
    int64_t piece;
};

// What one scan found: the chunks and flags, the error and where it left the stream.
std::string Scan(YStream& stream) {
    YWaveChunks chunks;
    std::string found;
    try {
        YAudioFile::ReadWAVChunks(chunks, stream);
        found = "position " + std::to_string(stream.GetPosition());
    } catch (const YException& e) {
        found = "error " + e.GetMessage().ToUtf8();
    }
    for (const YBuffer& chunk : chunks.chunks) {
        const int64_t size = chunk.GetSize();
        uint32_t stored = 0;
        if (size >= 8) std::memcpy(&stored, chunk.GetData() + 4, 4);
        if (size < 8 || size > 1048576 + 8 || int64_t(stored) != size - 8) std::abort();
        found.append(reinterpret_cast<const char*>(chunk.GetData()), size_t(size));
    }
    for (bool flag : {chunks.smplPresent, chunks.loopPresent, chunks.instPresent}) found += flag ? '1' : '0';
    found.append(reinterpret_cast<const char*>(chunks.smplHeader), sizeof chunks.smplHeader);
    found.append(reinterpret_cast<const char*>(chunks.firstLoop), sizeof chunks.firstLoop);
    found.append(reinterpret_cast<const char*>(chunks.inst), sizeof chunks.inst);
    return found;
}

} // namespace WAVChunksFuzzDetail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace WAVChunksFuzzDetail;
    uint8_t* bytes = const_cast<uint8_t*>(data);
    YMemoryStream whole(bytes, int64_t(size));
    // The chunk size comes from the last byte, so the fuzzer varies it too.
    TrickleStream trickle(bytes, int64_t(size), size > 0 ? 1 + data[size - 1] % 13 : 1);
    if (Scan(whole) != Scan(trickle)) std::abort();
    return 0;
}
