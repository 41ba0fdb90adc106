#include "io/streams/YZlibStream.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <zlib.h>

#include "core/YException.h"
#include "kernels/ScrambleBytes.h"

namespace YZlibStreamDetail {

constexpr int64_t kDefaultInflateLimit = int64_t(256) << 20;

std::atomic<int64_t> inflateLimit{kDefaultInflateLimit};

[[noreturn]] void ThrowZlib(const char* message, int32_t code) {
    ThrowYException(YString::Static(message), code);
}

// zlib counts in unsigned int; larger requests are fed in chunks.
uInt ZlibPiece(int64_t count) {
    return uInt(std::min<int64_t>(count, UINT_MAX));
}

} // namespace YZlibStreamDetail

using YZlibStreamDetail::inflateLimit;
using YZlibStreamDetail::ThrowZlib;
using YZlibStreamDetail::ZlibPiece;

void SetInflateLimit(int64_t bytes) {
    inflateLimit.store(std::max<int64_t>(bytes, 0), std::memory_order_relaxed);
}

int64_t GetInflateLimit() {
    return inflateLimit.load(std::memory_order_relaxed);
}

YZlibStream::YZlibStream() : scrambleKey(kScrambleInitialKey) {}

YZlibStream::~YZlibStream() {
    ReleaseCodec();
    if (ownsInner) delete inner;
}

void YZlibStream::ReleaseCodec() noexcept {
    if (!state) return;
    if (compressing)
        deflateEnd(state);
    else
        inflateEnd(state);
    delete state;
    state = nullptr;
}

void YZlibStream::Init(YStream* newInner, bool compress, int32_t quality) {
    YStream* previous = inner;
    Terminate();
    // The owned stream of the previous run goes with that run.
    if (ownsInner && previous != newInner) delete previous;
    ownsInner = false;

    compressing = compress;
    inner = newInner;
    total = 0;
    ended = false;
    limit = -1;
    overLimit = false;
    scrambleKey = kScrambleInitialKey;
    if (!inner) return;

    state = new z_stream{};
    if (compress) {
        const int level = std::clamp((quality - 1) / 10, 0, 9);
        if (deflateInit(state, level) != Z_OK) {
            delete state;
            state = nullptr;
            ThrowZlib("Could not initialize deflating.", YException::kOpen);
        }
    } else if (inflateInit(state) != Z_OK) {
        delete state;
        state = nullptr;
        ThrowZlib("Could not initialize inflating.", YException::kOpen);
    }
}

void YZlibStream::Terminate() {
    if (!inner) return;
    if (compressing && state) ThrowZlib("ZLIB stream has not been terminated.", YException::kData);
    ReleaseCodec();
    inner = nullptr;
}

void YZlibStream::WriteCompressed(int64_t count) {
    if (count <= 0) return;
    if (scramble) ScrambleBytes(outputBuffer, int32_t(count), scrambleKey);
    inner->Write(outputBuffer, count);
}

void YZlibStream::Write(const void* data, int64_t size) {
    if (size < 0) ThrowZlib("Trying to write a block of negative size.", YException::kGeneral);
    if (size == 0) return;
    if (!state) ThrowZlib("ZLIB stream has not been initialized.", YException::kNotSetUp);
    if (!compressing) NotImplemented("write to stream");

    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    int64_t left = size;
    while (left > 0) {
        const uInt piece = ZlibPiece(left);
        state->next_in = const_cast<Bytef*>(bytes);
        state->avail_in = piece;
        do {
            state->next_out = outputBuffer;
            state->avail_out = kBufferSize;
            if (deflate(state, Z_NO_FLUSH) == Z_STREAM_ERROR)
                ThrowZlib("Data could not be compressed.", YException::kData);
            WriteCompressed(kBufferSize - state->avail_out);
        } while (state->avail_out == 0);
        bytes += piece;
        left -= piece;
    }
    total += size;
}

void YZlibStream::Finish() {
    if (!state || !compressing) return;
    state->next_in = nullptr;
    state->avail_in = 0;
    int result;
    do {
        state->next_out = outputBuffer;
        state->avail_out = kBufferSize;
        result = deflate(state, Z_FINISH);
        if (result == Z_STREAM_ERROR) ThrowZlib("Data could not be compressed.", YException::kData);
        WriteCompressed(kBufferSize - state->avail_out);
    } while (state->avail_out == 0 && result != Z_STREAM_END);
    ReleaseCodec();
}

int64_t YZlibStream::Read(void* buffer, int64_t size) {
    if (size <= 0 || ended) return 0;
    if (!state) ThrowZlib("ZLIB stream has not been initialized.", YException::kNotSetUp);
    if (compressing) NotImplemented("read from stream");

    // Room for one byte past the limit, so that an overrun shows before the
    // caller sees a single byte of it.
    const int64_t most = limit >= 0 ? std::min(limit, GetInflateLimit()) : GetInflateLimit();
    const int64_t allowed = std::max<int64_t>(most - total, 0);
    const int64_t wanted = size > allowed ? allowed + 1 : size;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    int64_t produced = 0;
    for (;;) {
        bool starved = false;
        if (state->avail_in == 0) {
            const int64_t got = inner->Read(inputBuffer, kBufferSize);
            if (got > 0) {
                if (scramble) ScrambleBytes(inputBuffer, int32_t(got), scrambleKey);
                state->next_in = inputBuffer;
                state->avail_in = uInt(got);
            } else {
                // The inflater may still hold output; without it the data ended early.
                starved = true;
            }
        }
        const uInt room = ZlibPiece(wanted - produced);
        state->next_out = out + produced;
        state->avail_out = room;
        const int result = inflate(state, Z_SYNC_FLUSH);
        const uInt made = room - state->avail_out;
        produced += made;
        if (produced > allowed) {
            overLimit = true;
            ThrowZlib("Decompressed data exceeds the size limit.", YException::kData);
        }
        if (result == Z_STREAM_END) {
            total += produced;
            ended = true;
            return produced;
        }
        if (result == Z_NEED_DICT || result == Z_DATA_ERROR || result == Z_MEM_ERROR ||
            result == Z_STREAM_ERROR)
            ThrowZlib("Source compressed stream has invalid content.", YException::kData);
        if (starved && made == 0)
            ThrowZlib("Source compressed stream has invalid content.", YException::kGeneral);
        if (produced == wanted) {
            total += produced;
            return produced;
        }
    }
}

void YZlibStream::Flush() {
    if (inner) inner->Flush();
}
