/*
 * Fits libbzip2's buffer-to-buffer calls to the stream interface, in one direction per Init.
 * Written bytes pass through the compressor into the output buffer and on to the inner stream;
 * reading takes pieces from the inner stream and expands them straight into the caller's buffer.
 * The methods share the codec, which exists from a successful Init until Finish, Terminate or the
 * destructor releases it. A writer goes through Init, Write, Finish and then Terminate, which
 * refuses a compressor that still exists.
 */
#include "io/streams/YBzip2Stream.h"

#include <algorithm>
#include <bzlib.h>
#include <climits>

#include "core/YException.h"
#include "io/streams/YZlibStream.h"

namespace YBzip2StreamDetail {

[[noreturn]] void ThrowBzip2(const char* message, int32_t code) {
    ThrowYException(YString::Static(message), code);
}

// bzip2 counts in unsigned int; larger requests are fed in chunks.
unsigned Bzip2Piece(int64_t count) {
    // With a 32-bit unsigned, 5000000000 bytes go as 4294967295 and then 705032705.
    return unsigned(std::min<int64_t>(count, UINT_MAX));
}

} // namespace YBzip2StreamDetail

using YBzip2StreamDetail::Bzip2Piece;
using YBzip2StreamDetail::ThrowBzip2;

// The library's state; bz_stream cannot be declared ahead in the header.
struct YBzip2Stream::Codec {
    // The library keeps a pointer back to this struct, so it must stay at one address from init to
    // end; the heap allocation sees to that. The braces zero it, and null allocator pointers
    // select malloc and free.
    bz_stream stream{};
};

YBzip2Stream::YBzip2Stream() = default;

YBzip2Stream::~YBzip2Stream() {
    ReleaseCodec();
}

void YBzip2Stream::ReleaseCodec() noexcept {
    if (!codec) return;
    // The flag must still describe the run that made the codec, so Init changes it only after
    // Terminate.
    if (compressing)
        BZ2_bzCompressEnd(&codec->stream);
    else
        BZ2_bzDecompressEnd(&codec->stream);
    codec.reset();
}

void YBzip2Stream::Init(YStream* newInner, bool compress, int32_t quality) {
    Terminate();
    compressing = compress;
    inner = newInner;
    total = 0;
    ended = false;
    if (!inner) return;

    codec = std::make_unique<Codec>();
    if (compress) {
        // Quality 100 gives 99 / 10 = 9, and 11 gives 1. Quality 10 gives 0, which the library
        // rejects, as its block sizes run from 1 to 9.
        int blockSize = std::min((quality - 1) / 10, 9);
        if (blockSize < 1) blockSize = 0;
        if (BZ2_bzCompressInit(&codec->stream, blockSize, 0, 30) != BZ_OK) {
            // With no codec left, a later Terminate does not take the failed start for an
            // unfinished compressor.
            codec.reset();
            ThrowBzip2("Could not initialize deflating.", YException::kOpen);
        }
    } else if (BZ2_bzDecompressInit(&codec->stream, 0, 0) != BZ_OK) {
        codec.reset();
        ThrowBzip2("Could not initialize inflating.", YException::kOpen);
    }
}

void YBzip2Stream::Terminate() {
    if (!inner) return;
    if (compressing && codec) ThrowBzip2("BZIP2 stream has not been terminated.", YException::kData);
    ReleaseCodec();
    inner = nullptr;
}

void YBzip2Stream::Write(const void* data, int64_t size) {
    if (size < 0) ThrowBzip2("Trying to write a block of negative size.", YException::kGeneral);
    if (size == 0) return;
    if (!codec) ThrowBzip2("BZIP2 stream has not been initialized.", YException::kNotSetUp);
    if (!compressing) NotImplemented("write to stream");

    bz_stream& stream = codec->stream;
    const char* bytes = static_cast<const char*>(data);
    int64_t left = size;
    while (left > 0) {
        const unsigned piece = Bzip2Piece(left);
        stream.next_in = const_cast<char*>(bytes);
        stream.avail_in = piece;
        // A pass may make no output, as the compressor gathers input into blocks, or may fill the
        // buffer before all input is taken, hence the loop.
        do {
            stream.next_out = reinterpret_cast<char*>(outputBuffer);
            stream.avail_out = kOutputSize;
            if (BZ2_bzCompress(&stream, BZ_RUN) < 0)
                ThrowBzip2("Data could not be compressed.", YException::kData);
            const int64_t made = kOutputSize - stream.avail_out;
            if (made > 0) inner->Write(outputBuffer, made);
        } while (stream.avail_in > 0);
        bytes += piece;
        left -= piece;
    }
    total += size;
}

void YBzip2Stream::Finish() {
    if (!codec || !compressing) return;
    bz_stream& stream = codec->stream;
    stream.next_in = nullptr;
    stream.avail_in = 0;
    for (;;) {
        stream.next_out = reinterpret_cast<char*>(outputBuffer);
        stream.avail_out = kOutputSize;
        // BZ_FINISH is repeated with an emptied buffer until BZ_STREAM_END; stopping sooner would
        // cut off the tail of the data.
        const int result = BZ2_bzCompress(&stream, BZ_FINISH);
        if (result < 0) ThrowBzip2("Data could not be compressed.", YException::kGeneral);
        const int64_t made = kOutputSize - stream.avail_out;
        if (made > 0) inner->Write(outputBuffer, made);
        if (result == BZ_STREAM_END) break;
    }
    ReleaseCodec();
}

int64_t YBzip2Stream::Read(void* buffer, int64_t size) {
    if (size <= 0 || ended) return 0;
    if (!codec) ThrowBzip2("BZIP2 stream has not been initialized.", YException::kNotSetUp);
    if (compressing) NotImplemented("read from stream");

    bz_stream& stream = codec->stream;
    // Room for one byte past the limit, so that an overrun shows before the
    // caller sees a single byte of it.
    const int64_t allowed = std::max<int64_t>(GetInflateLimit() - total, 0);
    // With 10 bytes allowed and size 50, wanted is 11, and an eleventh byte raises the error. That
    // byte still fits the buffer, because size > allowed means size is at least allowed + 1.
    const int64_t wanted = size > allowed ? allowed + 1 : size;
    char* out = static_cast<char*>(buffer);
    int64_t produced = 0;
    for (;;) {
        bool starved = false;
        // Input left from the previous call is used up first. Reading ahead can leave the inner
        // stream past the end of the bzip2 data.
        if (stream.avail_in == 0) {
            const int64_t got = inner->Read(inputBuffer, kInputSize);
            if (got > 0) {
                stream.next_in = reinterpret_cast<char*>(inputBuffer);
                stream.avail_in = unsigned(got);
            } else {
                // The decompressor may still hold output; without it the data ended early.
                starved = true;
            }
        }
        const unsigned room = Bzip2Piece(wanted - produced);
        stream.next_out = out + produced;
        stream.avail_out = room;
        const int result = BZ2_bzDecompress(&stream);
        const unsigned made = room - stream.avail_out;
        produced += made;
        if (produced > allowed) ThrowBzip2("Decompressed data exceeds the size limit.", YException::kData);
        if (result == BZ_STREAM_END) {
            total += produced;
            ended = true;
            return produced;
        }
        if (result < 0) ThrowBzip2("Source compressed stream has invalid content.", YException::kData);
        if (starved && made == 0)
            ThrowBzip2("Source compressed stream has invalid content.", YException::kGeneral);
        if (produced == wanted) {
            total += produced;
            return produced;
        }
    }
}

void YBzip2Stream::Flush() {
    if (inner) inner->Flush();
}
