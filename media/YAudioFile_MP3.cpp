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

// libmad searches junk for a frame at about 17 MB/s. It is handed the input
// in windows, and the search stops when this many bytes pass without a
// frame: a stream with none in its first mebibyte after its ID3v2 tags is
// refused, and a later stretch without one ends the sound there. Real files
// keep their large data (pictures, lyrics) in the ID3v2 tags skipped first;
// between frames they hold at most a few kilobytes of padding or other tags.
constexpr int64_t kLongestSearch = 1048576;
constexpr int64_t kWindow = 65536;

// The context of one decode (libmad's callback data).
struct YMP3DecodeState {
    const uint8_t* input = nullptr;
    // Bytes of input, and where libmad starts (after the ID3v2 tags).
    int64_t size = 0;
    int64_t start = 0;
    // Where the last window handed to libmad ended; 0 before the first.
    int64_t fedEnd = 0;
    // Where the search for the next frame began, and the frames decoded then.
    int64_t searchStart = 0;
    int64_t framesAtSearchStart = 0;
    int64_t frames = 0;
    int32_t sampleRate = 0;
    int32_t channels = 0;
    std::vector<float> samples[2];
    // Nothing may unwind through libmad's C frames: a failed growth stops
    // the decode and the caller throws once libmad has returned.
    bool outOfMemory = false;
};

mad_flow MP3InputCallback(void* data, mad_stream* stream) {
    YMP3DecodeState& state = *static_cast<YMP3DecodeState*>(data);
    // libmad keeps the bytes from its next frame on, which may be a part
    // frame at the end of the last window.
    const int64_t offset = state.fedEnd == 0 ? state.start : int64_t(stream->next_frame - state.input);
    if (state.frames != state.framesAtSearchStart || state.fedEnd == 0) {
        state.searchStart = offset;
        state.framesAtSearchStart = state.frames;
    } else if (offset - state.searchStart >= kLongestSearch) {
        return MAD_FLOW_STOP;
    }
    const int64_t end = std::min(state.size, offset + kWindow);
    // Nothing new to hand over: the input is used up.
    if (end <= state.fedEnd || offset >= end) return MAD_FLOW_STOP;
    mad_stream_buffer(stream, state.input + offset, static_cast<unsigned long>(end - offset));
    state.fedEnd = end;
    return MAD_FLOW_CONTINUE;
}

// The first byte after the ID3v2 tags at the start of the bytes: each a
// 10-byte header with its size in four 7-bit bytes, the tag, and a 10-byte
// footer when its flags say so.
int64_t SkipID3v2Tags(const uint8_t* bytes, int64_t size) {
    int64_t at = 0;
    while (size - at >= 10 && std::memcmp(bytes + at, "ID3", 3) == 0 && bytes[at + 3] != 0xFF &&
           bytes[at + 4] != 0xFF && (bytes[at + 6] | bytes[at + 7] | bytes[at + 8] | bytes[at + 9]) < 0x80) {
        const int64_t tag = int64_t(bytes[at + 6]) << 21 | int64_t(bytes[at + 7]) << 14 |
                            int64_t(bytes[at + 8]) << 7 | int64_t(bytes[at + 9]);
        const bool footer = bytes[at + 3] >= 4 && (bytes[at + 5] & 0x10) != 0;
        at = std::min(size, at + 10 + tag + (footer ? 10 : 0));
    }
    return at;
}

mad_flow MP3OutputCallback(void* data, const mad_header*, mad_pcm* pcm) {
    YMP3DecodeState& state = *static_cast<YMP3DecodeState*>(data);
    ++state.frames;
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
        // An empty stream is no sound, not a damaged one.
        if (memory.GetSize() == 0) return;
        // libmad decodes a frame only when the next one's first bytes are
        // there: zero guard bytes let it decode the last frame too.
        const int64_t size = memory.GetSize();
        memory.Seek(0, 2);
        memory.WriteZeros(MAD_BUFFER_GUARD);
        YMP3DecodeState state;
        state.input = memory.GetData();
        state.size = memory.GetSize();
        state.start = SkipID3v2Tags(state.input, size);
        mad_decoder decoder;
        mad_decoder_init(&decoder, &state, MP3InputCallback, nullptr, nullptr, MP3OutputCallback,
                         MP3ErrorCallback, nullptr);
        mad_decoder_run(&decoder, MAD_DECODER_MODE_SYNC);
        mad_decoder_finish(&decoder);
        if (state.outOfMemory) throw std::bad_alloc();
        memory.FreeStorage();
        if (state.frames == 0) Invalid("Invalid file contents. No MPEG audio frame found.");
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
