#include "media/YFLACStream.h"

#include <FLAC/stream_decoder.h>
#include <FLAC/stream_encoder.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/YException.h"
#include "io/streams/YStream.h"
#include "media/YAudioSampleBuffer.h"

namespace YFLACStreamDetail {

[[noreturn]] void Fail(const char* message) {
    ThrowYException(YString::Static(message), YException::kGeneral);
}

// The depths a stream may decode with; narrower ones are damage.
constexpr uint32_t kFewestBits = 8;
constexpr uint32_t kMostBits = 32;

// The writer's factor for its 16- and 24-bit samples: two steps of headroom.
double WrittenFullScale(uint32_t bits) {
    return double((int64_t(1) << (bits - 1)) - 3);
}

// What a b-bit sample is divided by when read. The writer's own depths use
// its factor, so that stored custom samples come back bit for bit; every
// other depth is read at its true full scale, never past it.
double ReadFullScale(uint32_t bits) {
    return bits == 16 || bits == 24 ? WrittenFullScale(bits) : double(int64_t(1) << (bits - 1));
}

struct EncoderDeleter {
    void operator()(FLAC__StreamEncoder* e) const { FLAC__stream_encoder_delete(e); }
};
struct DecoderDeleter {
    void operator()(FLAC__StreamDecoder* d) const { FLAC__stream_decoder_delete(d); }
};

// Whether a callback failed. Nothing may unwind through libFLAC's C frames,
// so a callback catches everything and returns libFLAC's abort status; the
// caller throws once libFLAC has returned.
struct Failure {
    bool failed = false;

    // Runs body; false when it threw.
    template <typename Body> bool Guard(Body&& body) noexcept {
        try {
            body();
            return true;
        } catch (...) {
            failed = true;
            return false;
        }
    }
    // A failure of the stream or of memory reads as the step's own failure,
    // as every damaged or unreadable stream does.
    void Rethrow(const char* message) const {
        if (failed) Fail(message);
    }
};

// The output stream and where the FLAC data starts in it.
struct Output {
    YStream* stream;
    int64_t start;
    // A stream that cannot tell where it is cannot seek either.
    bool placeable;
    // Whether the encoder went back to rewrite the header.
    bool moved = false;
    Failure failure;
};

FLAC__StreamEncoderWriteStatus Write(const FLAC__StreamEncoder*, const FLAC__byte data[], size_t bytes,
                                     uint32_t, uint32_t, void* client) {
    Output& out = *static_cast<Output*>(client);
    return out.failure.Guard([&] { out.stream->Write(data, int64_t(bytes)); })
               ? FLAC__STREAM_ENCODER_WRITE_STATUS_OK
               : FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
}

// A stream that refuses to seek or tell (a YException) only keeps the
// encoder from rewriting the header; anything else thrown is a failure.
FLAC__StreamEncoderSeekStatus Seek(const FLAC__StreamEncoder*, FLAC__uint64 offset, void* client) {
    Output& out = *static_cast<Output*>(client);
    bool refused = false;
    const bool done = out.failure.Guard([&] {
        try {
            if (!out.placeable) {
                refused = true;
                return;
            }
            out.stream->Seek(out.start + int64_t(offset), 0);
            out.moved = true;
        } catch (const YException&) {
            refused = true;
        }
    });
    if (!done) return FLAC__STREAM_ENCODER_SEEK_STATUS_ERROR;
    return refused ? FLAC__STREAM_ENCODER_SEEK_STATUS_UNSUPPORTED : FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
}

FLAC__StreamEncoderTellStatus Tell(const FLAC__StreamEncoder*, FLAC__uint64* offset, void* client) {
    Output& out = *static_cast<Output*>(client);
    bool refused = false;
    const bool done = out.failure.Guard([&] {
        try {
            if (!out.placeable) {
                refused = true;
                return;
            }
            *offset = FLAC__uint64(out.stream->GetPosition() - out.start);
        } catch (const YException&) {
            refused = true;
        }
    });
    if (!done) return FLAC__STREAM_ENCODER_TELL_STATUS_ERROR;
    return refused ? FLAC__STREAM_ENCODER_TELL_STATUS_UNSUPPORTED : FLAC__STREAM_ENCODER_TELL_STATUS_OK;
}

// What the decoder's callbacks fill.
struct Input {
    YStream* stream = nullptr;
    int64_t maxLength = 0;
    // The frame count the stream's header gives, 0 when it gives none.
    uint64_t totalFrames = 0;
    std::vector<std::vector<float>> channels;
    uint32_t rate = 0;
    uint32_t bits = 0;
    // Channels of STREAMINFO; every frame must have as many.
    uint32_t infoChannels = 0;
    // Bytes the stream holds after the decode's start; 0 when it cannot tell.
    int64_t streamBytes = 0;
    // While the header's length is believable the frames go straight into
    // the blocks of the result, else into the channels above.
    YAudioSampleBuffer direct;
    int64_t directFrames = 0;
    bool useDirect = false;
    bool started = false;
    // The marker, read before the decoder starts and handed to it first.
    uint8_t marker[4] = {};
    int32_t markerLeft = 0;

    int64_t Decoded() const noexcept { return useDirect ? directFrames : int64_t(channels[0].size()); }
    // Leaves the direct blocks for the growable channels.
    void Spill() {
        for (size_t c = 0; c < channels.size(); ++c)
            channels[c].assign(direct.GetChannel(int32_t(c)), direct.GetChannel(int32_t(c)) + directFrames);
        direct.Free();
        useDirect = false;
    }
    bool damaged = false;
    bool full = false;
    Failure failure;
};

FLAC__StreamDecoderReadStatus Read(const FLAC__StreamDecoder*, FLAC__byte data[], size_t* bytes,
                                   void* client) {
    Input& in = *static_cast<Input*>(client);
    if (in.markerLeft > 0 && *bytes > 0) {
        const size_t n = std::min(*bytes, size_t(in.markerLeft));
        std::memcpy(data, in.marker + (4 - in.markerLeft), n);
        in.markerLeft -= int32_t(n);
        *bytes = n;
        return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    }
    int64_t n = 0;
    if (!in.failure.Guard([&] { n = *bytes > 0 ? in.stream->Read(data, int64_t(*bytes)) : 0; }))
        return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    *bytes = size_t(std::max<int64_t>(n, 0));
    return *bytes == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM
                       : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

FLAC__StreamDecoderWriteStatus Decoded(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                       const FLAC__int32* const samples[], void* client) {
    Input& in = *static_cast<Input*>(client);
    const uint32_t count = frame->header.channels;
    const uint32_t bits = frame->header.bits_per_sample;
    // Frames of another depth than STREAMINFO's would be scaled by the wrong
    // full scale, thousands of times past it.
    if (count == 0 || count != in.infoChannels || bits < kFewestBits || bits > kMostBits ||
        (in.bits != 0 && bits != in.bits) || (in.started && in.channels.size() != count)) {
        in.damaged = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    const bool taken = in.failure.Guard([&] {
        if (!in.started) {
            in.started = true;
            in.channels.resize(count);
            // The frames the header announces, as far as the stream's size
            // makes them likely: allocated once, in the result's blocks.
            const uint64_t likely = std::min<uint64_t>(in.totalFrames, uint64_t(in.streamBytes) * 8);
            const uint64_t limit = in.maxLength > 0 ? std::min(likely, uint64_t(in.maxLength)) : likely;
            if (limit > 0) {
                in.direct.Allocate(int32_t(count), int64_t(limit));
                in.useDirect = true;
            }
        }
        if (in.bits == 0) in.bits = bits;
        if (in.rate == 0) in.rate = frame->header.sample_rate;
        const double scale = 1 / ReadFullScale(bits);
        int64_t frames = frame->header.blocksize;
        const int64_t have = in.Decoded();
        if (in.maxLength > 0 && have + frames >= in.maxLength) {
            frames = in.maxLength - have;
            in.full = true;
        }
        if (in.useDirect && have + frames > in.direct.GetLength()) in.Spill();
        for (uint32_t c = 0; c < count; ++c) {
            float* out;
            if (in.useDirect) {
                out = in.direct.GetChannel(int32_t(c)) + have;
            } else {
                std::vector<float>& channel = in.channels[c];
                channel.resize(size_t(have + frames));
                out = channel.data() + have;
            }
            for (int64_t i = 0; i < frames; ++i) out[i] = float(samples[c][i] * scale);
        }
        if (in.useDirect) in.directFrames += frames;
    });
    if (!taken) return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    return in.full ? FLAC__STREAM_DECODER_WRITE_STATUS_ABORT : FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

// The metadata and error callbacks only copy fields and cannot throw.
void Metadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block, void* client) noexcept {
    Input& in = *static_cast<Input*>(client);
    if (block->type != FLAC__METADATA_TYPE_STREAMINFO) return;
    in.rate = block->data.stream_info.sample_rate;
    in.bits = block->data.stream_info.bits_per_sample;
    in.totalFrames = block->data.stream_info.total_samples;
    in.infoChannels = block->data.stream_info.channels;
}

void Error(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* client) noexcept {
    static_cast<Input*>(client)->damaged = true;
}

// Reads count bytes, or fewer only at the end of the stream.
int64_t ReadUpTo(YStream& stream, uint8_t* data, int64_t count) {
    int64_t got = 0;
    while (got < count) {
        const int64_t n = stream.Read(data + got, count - got);
        if (n <= 0) break;
        got += n;
    }
    return got;
}

// Moves past count bytes; false when the stream ends first.
bool Skip(YStream& stream, int64_t count) {
    uint8_t scratch[16384];
    while (count > 0) {
        const int64_t n = stream.Read(scratch, std::min<int64_t>(count, sizeof scratch));
        if (n <= 0) return false;
        count -= n;
    }
    return true;
}

// Reads the "fLaC" marker that opens the stream, after any ID3v2 tags:
// libFLAC would search the whole of a junk stream for it.
void ReadMarker(Input& in) {
    YStream& stream = *in.stream;
    uint8_t head[10];
    for (;;) {
        if (ReadUpTo(stream, head, 4) < 4) Fail("Could not load FLAC file.");
        if (std::memcmp(head, "fLaC", 4) == 0) break;
        // An ID3v2 header: "ID3", version, revision, flags and a 28-bit size
        // in four 7-bit bytes; from version 4 flag 0x10 adds a 10-byte footer.
        if (std::memcmp(head, "ID3", 3) != 0 || head[3] == 0xFF || ReadUpTo(stream, head + 4, 6) < 6 ||
            head[4] == 0xFF || ((head[6] | head[7] | head[8] | head[9]) & 0x80) != 0)
            Fail("Could not load FLAC file.");
        const int64_t size =
            (int64_t(head[6]) << 21) | (int64_t(head[7]) << 14) | (int64_t(head[8]) << 7) | int64_t(head[9]);
        const bool footer = head[3] >= 4 && (head[5] & 0x10) != 0;
        if (!Skip(stream, size + (footer ? 10 : 0))) Fail("Could not load FLAC file.");
    }
    std::memcpy(in.marker, head, 4);
    in.markerLeft = 4;
}

} // namespace YFLACStreamDetail

void ReadFLACStream(YAudioSampleBuffer& buffer, YStream& stream, int64_t maxLength) {
    using namespace YFLACStreamDetail;
    buffer.Free();
    std::unique_ptr<FLAC__StreamDecoder, DecoderDeleter> decoder(FLAC__stream_decoder_new());
    if (!decoder) Fail("Error allocating FLAC decoder.");
    Input in;
    in.stream = &stream;
    in.maxLength = maxLength;
    try {
        in.streamBytes = std::max<int64_t>(stream.GetSize() - stream.GetPosition(), 0);
    } catch (const YException&) {
        in.streamBytes = 0;
    }
    // A stream that fails here fails as every unreadable stream does.
    if (!in.failure.Guard([&] { ReadMarker(in); })) Fail("Could not load FLAC file.");
    if (FLAC__stream_decoder_init_stream(decoder.get(), Read, nullptr, nullptr, nullptr, nullptr, Decoded,
                                         Metadata, Error, &in) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        Fail("Error initializing FLAC decoder.");
    const bool ended = FLAC__stream_decoder_process_until_end_of_stream(decoder.get());
    in.failure.Rethrow("Could not load FLAC file.");
    // A stream of no frames still has its channels.
    if (ended && !in.started && in.infoChannels > 0 && in.totalFrames == 0) {
        in.channels.resize(in.infoChannels);
        in.started = true;
    }
    // A stream cut at the length limit ends with an abort of its own.
    if ((!ended && !in.full) || in.damaged || !in.started || in.bits < kFewestBits || in.bits > kMostBits)
        Fail("Could not load FLAC file.");
    // A stream cut between two frames decodes cleanly, only shorter than
    // its header says: that is damage too, not a shorter sound.
    const uint64_t wanted =
        in.maxLength > 0 && in.totalFrames > uint64_t(in.maxLength) ? uint64_t(in.maxLength) : in.totalFrames;
    if (uint64_t(in.Decoded()) < wanted) Fail("Could not load FLAC file.");
    if (in.useDirect && in.directFrames == in.direct.GetLength()) {
        buffer.TakeBlocks(in.direct);
        buffer.sampleRate = in.rate;
    } else {
        if (in.useDirect) in.Spill();
        buffer.TakeChannels(std::move(in.channels), in.rate);
    }
    buffer.bitDepth = int32_t(in.bits);
}

void WriteFLACStream(const YAudioSampleBuffer& buffer, YStream& stream) {
    using namespace YFLACStreamDetail;
    std::unique_ptr<FLAC__StreamEncoder, EncoderDeleter> encoder(FLAC__stream_encoder_new());
    if (!encoder) Fail("Error allocating FLAC encoder.");
    const uint32_t bits = buffer.bitDepth < 24 ? 16 : 24;
    const int32_t count = buffer.GetChannelCount();
    const int64_t length = buffer.GetLength();
    FLAC__StreamEncoder* e = encoder.get();
    const bool set = FLAC__stream_encoder_set_channels(e, uint32_t(count)) &&
                     FLAC__stream_encoder_set_bits_per_sample(e, bits) &&
                     FLAC__stream_encoder_set_sample_rate(e, uint32_t(std::lround(buffer.sampleRate))) &&
                     FLAC__stream_encoder_set_compression_level(e, 8) &&
                     FLAC__stream_encoder_set_total_samples_estimate(e, FLAC__uint64(length));
    Output out{&stream, 0, true, false, {}};
    try {
        out.start = stream.GetPosition();
    } catch (const YException&) {
        out.placeable = false;
    }
    if (!set || count <= 0 ||
        FLAC__stream_encoder_init_stream(e, Write, Seek, Tell, nullptr, &out) !=
            FLAC__STREAM_ENCODER_INIT_STATUS_OK) {
        out.failure.Rethrow("Error initializing FLAC encoder.");
        Fail("Error initializing FLAC encoder.");
    }
    const double scale = WrittenFullScale(bits);
    constexpr int64_t kBlock = 4096;
    std::vector<FLAC__int32> block(size_t(kBlock * count));
    for (int64_t at = 0; at < length; at += kBlock) {
        const int64_t n = std::min(kBlock, length - at);
        for (int32_t c = 0; c < count; ++c) {
            const float* source = buffer.GetChannel(c) + at;
            for (int64_t i = 0; i < n; ++i) {
                const double v = std::isnan(source[i]) ? 0.0 : std::clamp(double(source[i]), -1.0, 1.0);
                block[size_t(i * count + c)] = FLAC__int32(std::lround(v * scale));
            }
        }
        if (!FLAC__stream_encoder_process_interleaved(e, block.data(), uint32_t(n)) || out.failure.failed) {
            FLAC__stream_encoder_finish(e);
            out.failure.Rethrow("Error encoding FLAC stream.");
            Fail("Error encoding FLAC stream.");
        }
    }
    const bool finished = FLAC__stream_encoder_finish(e);
    out.failure.Rethrow("Error finishing FLAC stream.");
    if (!finished) Fail("Error finishing FLAC stream.");
    // After rewriting the header the stream is left after what was written;
    // one that never moved is there already.
    if (out.moved) stream.Seek(0, 2);
}
