/*
 * Decodes AIFF and AIFC streams into a sample buffer. ReadAIFF walks the chunks until the sample
 * chunk, having ReadFormat turn the COMM chunk into a Format, then reads the samples block by
 * block. Each block is put into native byte order where needed and handed to ConvertPCMInto,
 * except 8-bit data, which ConvertSigned8 handles. COMM has to come before SSND, because the walk
 * ends at SSND.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "core/YException.h"
#include "io/streams/YStream.h"
#include "media/YAudioFile.h"
#include "media/YAudioFileInput.h"
#include "media/YAudioSampleBuffer.h"

namespace YAudioFileAIFFDetail {

using namespace YAudioFileInput;

// The IEEE 754 80-bit extended rate of a COMM chunk, rounded to a whole
// number of Hz (ties to even); infinity for the largest exponent.
double ExtendedRate(const uint8_t* p) {
    const bool negative = p[0] & 0x80;
    const int exponent = int(BigUInt16(p) & 0x7FFF);
    const uint32_t hi = uint32_t(BigInt32(p + 2));
    const uint32_t lo = uint32_t(BigInt32(p + 6));
    if (exponent == 0 && hi == 0 && lo == 0) return 0.0;
    if (exponent == 0x7FFF) return HUGE_VAL;
    // The mantissa is a 64-bit integer whose top bit weighs 2^(exponent - 16383); its two halves
    // are scaled separately. For 44100 Hz the exponent is 16398 and hi is 0xAC440000, so hi *
    // 2^-16 gives 44100 and lo adds 0.
    double value =
        std::ldexp(double(hi), exponent - 16383 - 31) + std::ldexp(double(lo), exponent - 16383 - 63);
    if (negative) value = -value;
    return std::nearbyint(value);
}

enum class Order { Big, Little };

struct Format {
    int32_t channels = 0;
    int32_t bits = 0;
    double rate = 0;
    Order order = Order::Big;
    bool isFloat = false;
};

// Puts the block's samples into native (little-endian) order.
void Swap(uint8_t* bytes, int64_t count, int32_t width) {
    for (int64_t at = 0; at + width <= count; at += width) std::reverse(bytes + at, bytes + at + width);
}

// 8-bit AIFF samples are signed, unlike WAV's offset bytes.
void ConvertSigned8(YAudioSampleBuffer& buffer, const uint8_t* bytes, int64_t frames, int64_t at) {
    const int32_t channels = buffer.GetChannelCount();
    // Channels are interleaved, so frame f of channel c sits at f * channels + c; -128 becomes
    // -1.0 and 127 becomes 0.9921875.
    for (int32_t c = 0; c < channels; ++c) {
        float* out = buffer.GetChannel(c) + at;
        for (int64_t f = 0; f < frames; ++f)
            out[f] = float(int8_t(bytes[f * channels + c])) * (1.0f / 128.0f);
    }
}

// Leaves the stream at the chunk after COMM; length is the chunk's declared size. Bytes 2 to 5,
// the frame count, are not used: ReadAIFF works the count out from the size of SSND.
void ReadFormat(YStream& stream, int64_t length, bool aifc, Format& format) {
    if (length < 18) Invalid("Invalid file contents. Invalid COMM chunk length.");
    uint8_t comm[18];
    stream.ReadRequired(comm, 18);
    format.channels = int16_t(BigUInt16(comm));
    format.bits = int16_t(BigUInt16(comm + 6));
    format.rate = ExtendedRate(comm + 8);
    // Reset, so that a second COMM chunk inherits nothing from the first.
    format.order = Order::Big;
    format.isFloat = false;
    // Chunks are padded to an even size: a length of 23 occupies 24 bytes, so 6 remain here and 2
    // once the compression type is read.
    int64_t skip = (length + 1) / 2 * 2 - 18;
    if (aifc && length >= 22) {
        uint8_t type[4];
        stream.ReadRequired(type, 4);
        skip -= 4;
        if (std::memcmp(type, "sowt", 4) == 0)
            format.order = Order::Little;
        else if (std::memcmp(type, "fl32", 4) == 0 || std::memcmp(type, "FL32", 4) == 0 ||
                 std::memcmp(type, "fl64", 4) == 0 || std::memcmp(type, "FL64", 4) == 0)
            format.isFloat = true;
        else if (std::memcmp(type, "NONE", 4) != 0 && std::memcmp(type, "twos", 4) != 0)
            // Compressed samples read as PCM would be noise.
            Invalid("Invalid file contents. Unsupported AIFC compression type.");
    }
    if (format.channels < 1 || !(format.rate >= 1.0 && format.rate <= 1e7))
        Invalid("Invalid file contents. Invalid COMM chunk contents.");
    const int32_t b = format.bits;
    if ((b != 8 && b != 16 && b != 24 && b != 32 && b != 64) || (format.isFloat && b != 32 && b != 64))
        ThrowYException(YString::Static("Invalid source bitrate."));
    stream.Seek(skip, 1);
}

} // namespace YAudioFileAIFFDetail

void YAudioFile::ReadAIFF(YAudioSampleBuffer& buffer, YStream& stream) {
    using namespace YAudioFileAIFFDetail;
    buffer.Free();
    GuardRead(buffer, [&] {
        uint8_t header[12];
        stream.ReadRequired(header, 12);
        const bool aifc = std::memcmp(header + 8, "AIFC", 4) == 0;
        if (std::memcmp(header, "FORM", 4) != 0 || (!aifc && std::memcmp(header + 8, "AIFF", 4) != 0))
            Invalid("Invalid file contents. The stream is not an AIFF standard file.");
        Format format;
        bool haveFormat = false;
        int64_t length = 0;
        for (;;) {
            uint8_t chunk[8];
            stream.ReadRequired(chunk, 8);
            // Read as signed, so a length of 2 GiB or more comes out negative and is refused.
            length = BigInt32(chunk + 4);
            if (length < 0) Invalid("Invalid file contents. Invalid chunk length.");
            if (std::memcmp(chunk, "SSND", 4) == 0) break;
            if (std::memcmp(chunk, "COMM", 4) == 0) {
                ReadFormat(stream, length, aifc, format);
                haveFormat = true;
            } else {
                stream.Seek((length + 1) / 2 * 2, 1);
            }
        }
        if (!haveFormat) Invalid("Invalid file contents. No COMM chunk found.");
        buffer.bitDepth = format.bits;
        buffer.isFloat = format.isFloat;
        buffer.sampleRate = format.rate;
        uint8_t place[8];
        if (length < 8) Invalid("Invalid file contents. Invalid SSND chunk length.");
        stream.ReadRequired(place, 8);
        // SSND opens with an offset and a block size, of which only the offset is used. Taken as
        // unsigned, it cannot be negative and move the seek backwards.
        const int64_t offset = int64_t(uint32_t(BigInt32(place)));
        if (offset > length - 8) Invalid("Invalid file contents. Invalid SSND chunk offset.");
        stream.Seek(offset, 1);
        const int64_t bytes = length - offset - 8;
        if (bytes > BytesLeft(stream)) Invalid("Invalid file contents. Could not load AIFF samples.");
        const int32_t width = format.bits / 8;
        const int64_t frameSize = int64_t(format.channels) * width;
        // A partial frame at the end is dropped: 1002 bytes of 16-bit stereo make 250 frames.
        const int64_t frames = bytes / frameSize;
        buffer.Allocate(format.channels, frames);
        // About 64 KiB per block, 16384 frames of 16-bit stereo, but at least one frame when a
        // single frame is larger than that.
        const int64_t block = std::max<int64_t>(1, 65536 / frameSize);
        std::vector<uint8_t> scratch(size_t(std::min(block, frames) * frameSize));
        for (int64_t at = 0; at < frames; at += block) {
            const int64_t n = std::min(block, frames - at);
            const int64_t count = n * frameSize;
            if (stream.Read(scratch.data(), count) < count)
                Invalid("Invalid file contents. Could not load AIFF samples.");
            // ConvertPCMInto takes 8-bit samples as unsigned, so the signed ones are converted
            // separately; single bytes need no swap.
            if (width == 1) {
                ConvertSigned8(buffer, scratch.data(), n, at);
                continue;
            }
            if (format.order == Order::Big) Swap(scratch.data(), count, width);
            ConvertPCMInto(buffer, scratch.data(), count, format.bits, format.channels, format.isFloat, 0,
                           at);
        }
    });
}
