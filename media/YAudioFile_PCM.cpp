/*
 * Converts interleaved PCM bytes into a float buffer with one array per channel. ConvertPCM checks
 * the layout, makes or checks the room and calls ConvertPCMInto, which block readers also call
 * directly on a buffer already allocated. That picks a sample type by bit depth, and the Convert
 * template runs it over the frames, passing over extra channels. Samples are expected in
 * little-endian order.
 */
#include <algorithm>
#include <cstring>

#include "core/YException.h"
#include "media/YAudioFile.h"
#include "media/YAudioSampleBuffer.h"

namespace YAudioFilePCMDetail {

// Goes through memcpy because p need not be aligned for T.
template <typename T> T Load(const uint8_t* p) noexcept {
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// Bytes are centred on 127: 0 gives -1.0 and 127 gives 0.
struct Unsigned8 {
    static constexpr int kBytes = 1;
    float operator()(const uint8_t* p) const noexcept { return float(int(*p) - 127) * (1.0f / 127.0f); }
};
struct Int16 {
    static constexpr int kBytes = 2;
    float operator()(const uint8_t* p) const noexcept { return float(Load<int16_t>(p)) * (1.0f / 32767.0f); }
};
struct Int24 {
    static constexpr int kBytes = 3;
    float operator()(const uint8_t* p) const noexcept {
        // The three bytes in the top of a word, shifted down with their sign.
        const int32_t v = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
        // Full scale is 2^23: the bytes 00 00 40 make 4194304, which gives 0.5.
        return float(v) * (1.0f / 8388608.0f);
    }
};
struct Float32 {
    static constexpr int kBytes = 4;
    float operator()(const uint8_t* p) const noexcept { return Load<float>(p); }
};
struct Int32 {
    static constexpr int kBytes = 4;
    float operator()(const uint8_t* p) const noexcept {
        // Scaled in double, since a float holds only 24 significant bits, and narrowed once at the
        // end.
        return float(double(Load<int32_t>(p)) * (1.0 / 2147483647.0));
    }
};
struct Float64 {
    static constexpr int kBytes = 8;
    // Held to +-100 before narrowing, which also keeps huge values finite.
    float operator()(const uint8_t* p) const noexcept {
        return float(std::clamp(Load<double>(p), -100.0, 100.0));
    }
};
struct Int64 {
    static constexpr int kBytes = 8;
    float operator()(const uint8_t* p) const noexcept {
        return float(double(Load<int64_t>(p)) * (1.0 / 9223372036854775808.0));
    }
};

// Writes from frame start onwards and relies on its caller for the bounds. stride is the number of
// samples from one frame to the next; the mono and stereo branches give the same result as the
// general one.
template <typename Sample>
void Convert(YAudioSampleBuffer& buffer, const uint8_t* data, int64_t frames, int32_t channels,
             int32_t stride, int64_t start) {
    const Sample sample;
    constexpr int kBytes = Sample::kBytes;
    if (channels == 1 && stride == 1) {
        float* out = buffer.GetChannel(0) + start;
        for (int64_t f = 0; f < frames; ++f) out[f] = sample(data + f * kBytes);
    } else if (channels == 2 && stride == 2) {
        float* left = buffer.GetChannel(0) + start;
        float* right = buffer.GetChannel(1) + start;
        for (int64_t f = 0; f < frames; ++f) {
            left[f] = sample(data + f * 2 * kBytes);
            right[f] = sample(data + f * 2 * kBytes + kBytes);
        }
    } else {
        // With 2 channels and a stride of 3 in 16-bit data, channel 1 is read at bytes 2, 8, 14
        // and the third sample is passed over.
        for (int32_t c = 0; c < channels; ++c) {
            float* out = buffer.GetChannel(c) + start;
            const uint8_t* in = data + c * kBytes;
            for (int64_t f = 0; f < frames; ++f) out[f] = sample(in + f * stride * kBytes);
        }
    }
}

bool ValidDepth(int32_t bits) noexcept {
    return bits == 8 || bits == 16 || bits == 24 || bits == 32 || bits == 64;
}

[[noreturn]] void InvalidDepth() {
    ThrowYException(YString::Static("Invalid source bitrate."));
}

} // namespace YAudioFilePCMDetail

// The caller must make sure the buffer already has room for the converted frames from frame
// onwards. An unsupported depth throws, while a bad channel layout or less than one whole frame of
// data returns with the buffer unchanged.
void YAudioFile::ConvertPCMInto(YAudioSampleBuffer& buffer, const uint8_t* data, int64_t byteCount,
                                int32_t bitsPerSample, int32_t channels, bool isFloat, int32_t extraChannels,
                                int64_t frame) {
    using namespace YAudioFilePCMDetail;
    if (!ValidDepth(bitsPerSample)) InvalidDepth();
    const int32_t stride = channels + extraChannels;
    if (channels < 1 || extraChannels < 0 || channels > buffer.GetChannelCount()) return;
    // Rounds down: 1000 bytes of 16-bit stereo with one extra channel, 6 bytes a frame, give 166
    // frames.
    const int64_t frames = byteCount / (int64_t(stride) * (bitsPerSample / 8));
    if (frames <= 0) return;
    // isFloat counts only at 32 and 64 bits; narrower depths are read as integers whatever it
    // says.
    switch (bitsPerSample) {
    case 8:
        Convert<Unsigned8>(buffer, data, frames, channels, stride, frame);
        break;
    case 16:
        Convert<Int16>(buffer, data, frames, channels, stride, frame);
        break;
    case 24:
        Convert<Int24>(buffer, data, frames, channels, stride, frame);
        break;
    case 32:
        if (isFloat)
            Convert<Float32>(buffer, data, frames, channels, stride, frame);
        else
            Convert<Int32>(buffer, data, frames, channels, stride, frame);
        break;
    default:
        if (!isFloat) {
            Convert<Int64>(buffer, data, frames, channels, stride, frame);
            break;
        }
        Convert<Float64>(buffer, data, frames, channels, stride, frame);
        break;
    }
}

void YAudioFile::ConvertPCM(YAudioSampleBuffer& buffer, const uint8_t* data, int32_t byteCount,
                            int32_t bitsPerSample, int32_t channels, bool isFloat, int32_t extraChannels,
                            int32_t startFrame) {
    using namespace YAudioFilePCMDetail;
    if (!ValidDepth(bitsPerSample)) InvalidDepth();
    if (channels < 1 || extraChannels < 0 || byteCount < 0)
        ThrowYException(YString::Static("Invalid sample layout."), YException::kBadArgument);
    const int64_t frames = int64_t(byteCount) / (int64_t(channels + extraChannels) * (bitsPerSample / 8));
    // A start of zero or less allocates the buffer for exactly these frames; a positive one writes
    // into existing room, so a caller converting in pieces has to size the buffer beforehand.
    if (startFrame <= 0) {
        buffer.Allocate(channels, frames);
        startFrame = 0;
    } else if (buffer.GetChannelCount() < channels || buffer.GetLength() < startFrame + frames) {
        ThrowYException(YString::Static("Invalid sample layout."), YException::kBadArgument);
    }
    ConvertPCMInto(buffer, data, byteCount, bitsPerSample, channels, isFloat, extraChannels, startFrame);
}
