/*
 * Adapts the FLAC stream reader and writer to the codec interface for custom samples, which works
 * on one plain array of floats.
 */
#include "media/YCustomSampleFLAC.h"

#include <algorithm>

#include "media/YAudioSampleBuffer.h"
#include "media/YFLACStream.h"
#include "plugin/generator/YCustomSampleCodec.h"

namespace YCustomSampleFLACDetail {

void Write(const float* samples, int32_t frames, YStream& out) {
    YAudioSampleBuffer buffer;
    float* channel = const_cast<float*>(samples);
    // Attaching avoids a copy; the writer takes the buffer as const, and its default depth of 32
    // selects 24-bit FLAC.
    buffer.AttachExternal(&channel, 1, frames, 0);
    WriteFLACStream(buffer, out);
}

int32_t Read(YStream& in, float* samples, int32_t maxFrames) {
    YAudioSampleBuffer buffer;
    ReadFLACStream(buffer, in, maxFrames);
    // Only the first channel is returned.
    const int64_t frames = std::min<int64_t>(buffer.GetLength(), maxFrames);
    std::copy(buffer.GetChannel(0), buffer.GetChannel(0) + frames, samples);
    return int32_t(frames);
}

const YCustomSampleCodec kCodec{Write, Read};

} // namespace YCustomSampleFLACDetail

void InstallCustomSampleFLAC() noexcept {
    SetCustomSampleCodec(&YCustomSampleFLACDetail::kCodec);
}
