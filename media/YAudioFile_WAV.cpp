#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "core/YException.h"
#include "io/streams/YStream.h"
#include "media/YAudioFile.h"
#include "media/YAudioFileInput.h"
#include "media/YAudioSampleBuffer.h"
#include "media/YWaveChunks.h"

namespace YAudioFileWAVDetail {

using namespace YAudioFileInput;

// Chunks this long or longer end the custom-chunk pass.
constexpr int64_t kLongestCustomChunk = 1048576;

// An extensible format names its samples by a sub-format GUID: the format
// tag in its first two bytes, then these fourteen for every standard one.
constexpr uint8_t kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
// The extensible fields after the 16 common ones: extension size, valid
// bits, channel mask and the sub-format.
constexpr int32_t kExtensionBytes = 24;

// The stream a read walks the chunks on. A file of many small chunks cost
// a seek, a read and a position query of the file per chunk; this one
// reads ahead in blocks and moves within them, so the file is asked once
// per block. Reads of half a block or more (the samples) go straight to the
// inner stream; Settle puts it back where the reading stopped.
class YWaveReadAhead : public YStream {
public:
    explicit YWaveReadAhead(YStream& inner) : inner(inner), block(kBlockBytes) {
        try {
            start = inner.GetPosition();
        } catch (const YException&) {
            // A stream that cannot tell its place: skips then go by reading.
            start = -1;
        }
    }

    int64_t Read(void* buffer, int64_t size) override {
        auto* out = static_cast<uint8_t*>(buffer);
        int64_t delivered = 0;
        while (delivered < size) {
            if (cursor == fill) {
                if (size - delivered >= kBlockBytes / 2) {
                    const int64_t read = std::max<int64_t>(inner.Read(out + delivered, size - delivered), 0);
                    innerOffset += read;
                    return delivered + read;
                }
                if (!Refill()) break;
            }
            const int64_t taken = std::min(fill - cursor, size - delivered);
            std::memcpy(out + delivered, block.data() + cursor, size_t(taken));
            cursor += taken;
            delivered += taken;
        }
        return delivered;
    }

    // Relative (origin 1) and absolute (origin 0) seeks; within the block
    // nothing reaches the inner stream.
    int64_t Seek(int64_t offset, int32_t origin) override {
        if (origin != 0 && origin != 1) {
            inner.Seek(offset, origin);
            innerOffset = inner.GetPosition() - GetStart();
            cursor = fill = 0;
            return 0;
        }
        const int64_t target = origin == 1 ? innerOffset - (fill - cursor) + offset : offset - GetStart();
        const int64_t blockStart = innerOffset - fill;
        if (target >= blockStart && target <= innerOffset) {
            cursor = target - blockStart;
            return 0;
        }
        if (start >= 0)
            inner.Seek(start + target, 0);
        else
            inner.Seek(target - innerOffset, 1);
        innerOffset = target;
        cursor = fill = 0;
        return 0;
    }

    // A stream that cannot tell its place cannot go back either; it stays
    // after the block.
    void Settle() {
        if (cursor == fill || start < 0) return;
        innerOffset -= fill - cursor;
        inner.Seek(start + innerOffset, 0);
        cursor = fill = 0;
    }

    int64_t GetPosition() override { return GetStart() + innerOffset - (fill - cursor); }
    bool IsEnd() override { return cursor == fill && inner.IsEnd(); }
    // Asked once: a file's size query moves it to its end and back.
    int64_t GetSize() override {
        if (size < 0) size = inner.GetSize();
        return size;
    }

private:
    static constexpr int64_t kBlockBytes = 65536;

    int64_t GetStart() { return start >= 0 ? start : inner.GetPosition(); }
    bool Refill() {
        cursor = 0;
        fill = std::max<int64_t>(inner.Read(block.data(), kBlockBytes), 0);
        innerOffset += fill;
        return fill > 0;
    }

    YStream& inner;
    std::vector<uint8_t> block;
    // Where the inner stream was at the start, -1 when it cannot tell.
    int64_t start = 0;
    // How far the inner stream is past the start.
    int64_t innerOffset = 0;
    // The block holds fill bytes that end at innerOffset; the next unread
    // one is at cursor.
    int64_t cursor = 0;
    int64_t fill = 0;
    int64_t size = -1;
};

// The state of one sample read.
struct YWaveReader {
    bool isFloat = false;
    bool haveFormat = false;
    YStream* stream = nullptr;
    int32_t channels = 0;
    int32_t bitsPerSample = 0;
    int32_t dataLength = 0;
    int32_t sampleRate = 0;

    void ReadHeader(YStream& source);
    void ReadSamples(YAudioSampleBuffer& buffer) const;
};

void CheckRIFFHeader(YStream& stream) {
    uint8_t header[12];
    if (stream.Read(header, 12) < 12) Invalid("Invalid file contents. No WAVe header found.");
    if (std::memcmp(header, "RIFF", 4) != 0)
        Invalid("Invalid file contents. The stream is not a RIFF standard file.");
    if (std::memcmp(header + 8, "WAVE", 4) != 0) Invalid("Invalid file contents. Note a WAVe file.");
}

void YWaveReader::ReadHeader(YStream& source) {
    CheckRIFFHeader(source);
    if (source.IsEnd()) return;
    uint8_t id[4];
    while (source.Read(id, 4) == 4) {
        if (std::memcmp(id, "fmt ", 4) == 0) {
            uint8_t format[20];
            if (source.Read(format, 20) < 20) Invalid("Invalid file contents. No format chunk found.");
            const int32_t length = LittleInt32(format);
            uint16_t tag = LittleUInt16(format + 4);
            if (tag != 1 && tag != 3 && tag != 0xFFFE)
                Invalid("Invalid file contents. Invalid WAVe file format tag contents.");
            // A shorter chunk would make the skip below go backwards.
            if (length < 16) Invalid("Invalid file contents. Invalid format chunk length.");
            int32_t read = 16;
            if (tag == 0xFFFE) {
                // Recorders write float as extensible too: the sub-format
                // says which, and any other kind of sample is refused.
                uint8_t extension[kExtensionBytes];
                if (length < 16 + kExtensionBytes ||
                    source.Read(extension, kExtensionBytes) < kExtensionBytes)
                    Invalid("Invalid file contents. Invalid WAVe file format tag contents.");
                tag = LittleUInt16(extension + 8);
                if ((tag != 1 && tag != 3) || std::memcmp(extension + 10, kSubFormatTail, 14) != 0)
                    Invalid("Invalid file contents. Invalid WAVe file format tag contents.");
                read += kExtensionBytes;
            }
            isFloat = tag == 3;
            channels = int16_t(LittleUInt16(format + 6));
            sampleRate = LittleInt32(format + 8);
            bitsPerSample = int16_t(LittleUInt16(format + 18));
            const bool depth = bitsPerSample == 8 || bitsPerSample == 16 || bitsPerSample == 24 ||
                               bitsPerSample == 32 || bitsPerSample == 64;
            if (channels < 1 || sampleRate <= 0 || !depth || (isFloat && bitsPerSample < 32))
                Invalid("Invalid file contents. Invalid WAVe file format.");
            haveFormat = true;
            source.Seek((int64_t(length) + 1) / 2 * 2 - read, 1);
        } else if (std::memcmp(id, "data", 4) == 0) {
            uint8_t length[4];
            if (source.Read(length, 4) < 4) Invalid("Invalid file contents. No data chunk length found.");
            dataLength = LittleInt32(length);
            if (dataLength <= 0) Invalid("Invalid file contents. Invalid data chunk length.");
            if (!haveFormat) Invalid("Invalid file contents. No format chunk found.");
            stream = &source;
            return;
        } else {
            uint8_t length[4];
            if (source.Read(length, 4) < 4) Invalid("Invalid file contents. No unknown chunk length found.");
            const int64_t padded = (int64_t(LittleInt32(length)) + 1) / 2 * 2;
            if (padded < 0) Invalid("Invalid file contents. Invalid unknown chunk length.");
            source.Seek(padded, 1);
        }
        if (source.IsEnd()) return;
    }
    Invalid("Invalid file contents. No chunk identifier found.");
}

void YWaveReader::ReadSamples(YAudioSampleBuffer& buffer) const {
    const int64_t frameSize = int64_t(channels) * (bitsPerSample / 8);
    const int64_t frames = buffer.GetLength();
    // Blocks of about 64 KiB keep the scratch small and in the cache.
    const int64_t block = std::max<int64_t>(1, 65536 / frameSize);
    std::vector<uint8_t> scratch(size_t(std::min(block, frames) * frameSize));
    for (int64_t at = 0; at < frames; at += block) {
        const int64_t bytes = std::min(block, frames - at) * frameSize;
        if (stream->Read(scratch.data(), bytes) < bytes)
            Invalid("Invalid file contents. Could not load WAV samples.");
        YAudioFile::ConvertPCMInto(buffer, scratch.data(), bytes, bitsPerSample, buffer.GetChannelCount(),
                                   isFloat, channels - buffer.GetChannelCount(), at);
    }
}

} // namespace YAudioFileWAVDetail

void YAudioFile::ReadWAV(YAudioSampleBuffer& buffer, YStream& stream) {
    using namespace YAudioFileWAVDetail;
    buffer.Free();
    GuardRead(buffer, [&] {
        YWaveReadAhead source(stream);
        YWaveReader reader;
        reader.ReadHeader(source);
        if (!reader.stream) return;
        buffer.bitDepth = reader.bitsPerSample;
        buffer.isFloat = reader.isFloat;
        const int64_t frameSize = int64_t(reader.channels) * (reader.bitsPerSample / 8);
        const int64_t frames = reader.dataLength / frameSize;
        // The declared length must be there before it sizes anything.
        if (frames * frameSize > BytesLeft(source))
            Invalid("Invalid file contents. Could not load WAV samples.");
        buffer.sampleRate = reader.sampleRate;
        buffer.Allocate(reader.channels, frames);
        reader.ReadSamples(buffer);
        source.Settle();
    });
}

void YAudioFile::ReadWAVChunks(YWaveChunks& chunks, YStream& file) {
    using namespace YAudioFileWAVDetail;
    YWaveReadAhead stream(file);
    chunks.Clear();
    CheckRIFFHeader(stream);
    if (stream.IsEnd()) return;
    int64_t dataPosition = -1;
    do {
        uint8_t id[4];
        if (stream.Read(id, 4) < 4) Invalid("Invalid file contents. No chunk identifier found.");
        const bool data = std::memcmp(id, "data", 4) == 0;
        if (data) dataPosition = stream.GetPosition();
        uint8_t lengthBytes[4];
        if (stream.Read(lengthBytes, 4) < 4) Invalid("Invalid file contents. No unknown chunk length found.");
        int64_t length = LittleInt32(lengthBytes);
        if (length < 0) Invalid("Invalid file contents. The file format seems to be broken.");
        if (!data) length = (length + 1) / 2 * 2;
        if (data || std::memcmp(id, "fmt ", 4) == 0) {
            stream.Seek(length, 1);
            continue;
        }
        if (length > kLongestCustomChunk) break;
        if (length > BytesLeft(stream)) Invalid("Invalid file contents. The file format seems to be broken.");
        YBuffer chunk;
        chunk.Resize(length + 8);
        std::memcpy(chunk.GetData(), id, 4);
        const uint32_t stored = uint32_t(length);
        const uint8_t storedBytes[4] = {uint8_t(stored), uint8_t(stored >> 8), uint8_t(stored >> 16),
                                        uint8_t(stored >> 24)};
        std::memcpy(chunk.GetData() + 4, storedBytes, 4);
        stream.ReadRequired(chunk.GetData() + 8, length);
        const uint8_t* bytes = chunk.GetData() + 8;
        if (std::memcmp(id, "smpl", 4) == 0) {
            std::memcpy(chunks.smplHeader, bytes, size_t(std::min<int64_t>(length, 36)));
            chunks.smplPresent = true;
            if (LittleInt32(chunks.smplHeader + 28) != 0) {
                chunks.loopPresent = true;
                if (length > 36)
                    std::memcpy(chunks.firstLoop, bytes + 36, size_t(std::min<int64_t>(length, 60) - 36));
            }
        } else if (std::memcmp(id, "inst", 4) == 0) {
            std::memcpy(chunks.inst, bytes, size_t(std::min<int64_t>(length, 7)));
            chunks.instPresent = true;
        }
        chunks.chunks.push_back(std::move(chunk));
    } while (!stream.IsEnd());
    if (dataPosition >= 0)
        file.Seek(dataPosition, 0);
    else
        stream.Settle();
}
