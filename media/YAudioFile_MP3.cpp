#include <mad.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "core/YException.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YStream.h"
#include "media/YAudioFile.h"
#include "media/YAudioFileInput.h"
#include "media/YAudioSampleBuffer.h"

namespace YAudioFileMP3Detail {

// libmad counts the input in an unsigned long but frames in int; larger
// streams are refused rather than miscounted.
constexpr int64_t kLargestStream = 2147483647;

// The context of one decode (libmad's callback data).
struct YMP3DecodeState {
    const uint8_t* input = nullptr;
    int64_t remaining = 0;
    int32_t sampleRate = 0;
    int32_t channels = 0;
    std::vector<float> samples[2];
    // Nothing may unwind through libmad's C frames: a failed growth stops
    // the decode and the caller throws once libmad has returned.
    bool outOfMemory = false;
};

mad_flow MP3InputCallback(void* data, mad_stream* stream) {
    YMP3DecodeState& state = *static_cast<YMP3DecodeState*>(data);
    if (state.remaining == 0) return MAD_FLOW_STOP;
    mad_stream_buffer(stream, state.input, static_cast<unsigned long>(state.remaining));
    state.remaining = 0;
    return MAD_FLOW_CONTINUE;
}

mad_flow MP3OutputCallback(void* data, const mad_header*, mad_pcm* pcm) {
    YMP3DecodeState& state = *static_cast<YMP3DecodeState*>(data);
    state.sampleRate = int32_t(pcm->samplerate);
    state.channels = int32_t(pcm->channels);
    if (pcm->channels == 0) return MAD_FLOW_CONTINUE;
    const size_t n = state.samples[0].size();
    const size_t length = pcm->length;
    try {
        for (unsigned c = 0; c < std::min<unsigned>(pcm->channels, 2u); ++c) {
            std::vector<float>& out = state.samples[c];
            // A stereo frame after mono ones starts channel 1 where channel
            // 0 is; resize fills the gap with silence.
            if (out.capacity() < n + length) out.reserve(std::max(n + length, out.capacity() * 2));
            out.resize(n + length);
            for (size_t k = 0; k < length; ++k)
                out[n + k] = std::clamp(float(double(pcm->samples[c][k]) * (1.0 / 268435456.0)), -1.0f, 1.0f);
        }
    } catch (const std::bad_alloc&) {
        state.outOfMemory = true;
        return MAD_FLOW_BREAK;
    }
    return MAD_FLOW_CONTINUE;
}

// Damaged frames are skipped; libmad resynchronises on the next one.
mad_flow MP3ErrorCallback(void*, mad_stream*, mad_frame*) {
    return MAD_FLOW_CONTINUE;
}

} // namespace YAudioFileMP3Detail

void YAudioFile::ReadMP3(YAudioSampleBuffer& buffer, YStream& stream) {
    using namespace YAudioFileMP3Detail;
    using namespace YAudioFileInput;
    buffer.Free();
    GuardRead(buffer, [&] {
        YMemoryStream memory;
        stream.CopyTo(memory, kLargestStream);
        if (memory.GetSize() == kLargestStream && !stream.IsEnd())
            Invalid("Invalid file contents. The MP3 stream is too large.");
        // libmad decodes a frame only when the next one's first bytes are
        // there: zero guard bytes let it decode the last frame too.
        memory.Seek(0, 2);
        memory.WriteZeros(MAD_BUFFER_GUARD);
        YMP3DecodeState state;
        state.input = memory.GetData();
        state.remaining = memory.GetSize();
        mad_decoder decoder;
        mad_decoder_init(&decoder, &state, MP3InputCallback, nullptr, nullptr, MP3OutputCallback,
                         MP3ErrorCallback, nullptr);
        mad_decoder_run(&decoder, MAD_DECODER_MODE_SYNC);
        mad_decoder_finish(&decoder);
        if (state.outOfMemory) throw std::bad_alloc();
        memory.FreeStorage();
        const int64_t frames = int64_t(state.samples[0].size());
        const int32_t channels = std::min(state.channels, 2);
        buffer.sampleRate = state.sampleRate;
        buffer.Allocate(channels, frames);
        for (int32_t c = 0; c < channels; ++c) {
            // Channel 1 is shorter when mono frames came last.
            const std::vector<float>& decoded = state.samples[c];
            const int64_t n = std::min<int64_t>(int64_t(decoded.size()), frames);
            std::copy(decoded.begin(), decoded.begin() + n, buffer.GetChannel(c));
            std::fill(buffer.GetChannel(c) + n, buffer.GetChannel(c) + frames, 0.0f);
        }
    });
}
