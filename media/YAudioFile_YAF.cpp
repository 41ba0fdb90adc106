/*
 * Decodes a YAF stream into a buffer: the 60-byte header is checked first, then the announced size
 * is held against the bytes left, and only then is memory allocated. The samples are 32-bit
 * integers stored one whole channel after another, which become floats scaled by a factor from the
 * header.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/YException.h"
#include "io/streams/YStream.h"
#include "media/YAudioFile.h"
#include "media/YAudioFileInput.h"
#include "media/YAudioSampleBuffer.h"

namespace YAudioFileYAFDetail {

constexpr int64_t kHeaderSize = 60;
// The longest channel whose block size still fits the buffer's 32-bit counts.
constexpr int64_t kLongestChannel = (int64_t(2147483647) - 16) / 4;

} // namespace YAudioFileYAFDetail

void YAudioFile::ReadYAF(YAudioSampleBuffer& buffer, YStream& stream) {
    using namespace YAudioFileInput;
    using namespace YAudioFileYAFDetail;
    buffer.Free();
    GuardRead(buffer, [&] {
        uint8_t header[kHeaderSize];
        if (stream.Read(header, kHeaderSize) < kHeaderSize)
            Invalid("Invalid file contents. No YAF header found.");
        const int32_t rate = LittleInt32(header + 36);
        const int32_t channels = LittleInt32(header + 40);
        const int32_t frames = LittleInt32(header + 44);
        float scale;
        std::memcpy(&scale, header + 48, 4);
        // The frames limit must be tested before the size product below: with channels under 2^31
        // and frames under 2^29, that product stays under 2^62 and cannot overflow.
        if (std::memcmp(header, "YAF1", 4) != 0 || rate <= 0 || channels <= 0 || frames <= 0 ||
            frames > kLongestChannel)
            Invalid("Invalid file contents. Invalid YAF header.");
        // 64-bit: channels x frames x 4 passes 32 bits for headers that lie.
        if (int64_t(channels) * frames * 4 > BytesLeft(stream))
            Invalid("Invalid file contents. Could not load samples.");
        buffer.sampleRate = rate;
        buffer.amplitudeScale = scale;
        buffer.bitDepth = 32;
        buffer.Allocate(channels, frames);
        // A stored 2147483647 becomes scale itself. The product is taken in double, as a float's
        // 24-bit mantissa would round the 32-bit sample before it is scaled.
        const double factor = double(scale) * (1.0 / 2147483647.0);
        constexpr int64_t kBlock = 16384;
        std::vector<uint8_t> scratch(size_t(std::min<int64_t>(kBlock, frames) * 4));
        for (int32_t c = 0; c < channels; ++c) {
            float* out = buffer.GetChannel(c);
            // 40000 frames are read as 16384, 16384 and 7232.
            for (int64_t at = 0; at < frames; at += kBlock) {
                const int64_t n = std::min<int64_t>(kBlock, frames - at);
                if (stream.Read(scratch.data(), n * 4) < n * 4)
                    Invalid("Invalid file contents. Could not load samples.");
                for (int64_t i = 0; i < n; ++i)
                    out[at + i] = float(double(LittleInt32(&scratch[size_t(i * 4)])) * factor);
            }
        }
    });
}
