#pragma once
#include <cstdint>
#include <memory>

#include "io/streams/YStream.h"

// Stream kind that compresses what is written to it into an inner stream
// with bzip2, or decompresses what is read from an inner stream. Serves the
// entries of large resource libraries. The inner stream is never owned.
// Decompression stops with an error past the process-wide inflate limit of
// io/YZlibStream.h.
// Threads: one thread at a time.
class YBzip2Stream : public YStream {
public:
    YBzip2Stream();
    // Ends the codec quietly (an unfinished compressor is released without
    // completing its output).
    ~YBzip2Stream() override;

    // Ends any previous run, then starts compressing (writing) or
    // decompressing (reading) over inner. Quality 0 to 100 maps to block size
    // (quality - 1) / 10, at most 9 (callers pass 100); quality 10 or less
    // gives no valid block size and fails. A null inner stream leaves the
    // stream idle. Throws "Could not initialize deflating." / "Could not
    // initialize inflating." (code 257).
    void Init(YStream* inner, bool compress, int32_t quality);
    // Ends the current run: releases a decompressor; throws "BZIP2 stream has
    // not been terminated." (code 256) for a compressor that was not finished.
    virtual void Terminate();
    // Completes the compressed data and releases the compressor.
    virtual void Finish();

    void Write(const void* data, int64_t size) override;
    // Decompresses into buffer; returns the bytes produced, 0 after the end.
    int64_t Read(void* buffer, int64_t size) override;
    YStream* GetSubStream() override { return inner; }
    // Uncompressed bytes written or delivered since Init.
    int64_t GetPosition() override { return total; }
    // Flushes the inner stream, not the compressor.
    void Flush() override;
    // True once decompression reached the end of the bzip2 data.
    bool IsEnd() override { return ended; }

private:
    struct Codec;
    static constexpr int kInputSize = 4096;
    static constexpr int kOutputSize = 16384;

    void ReleaseCodec() noexcept;

    bool compressing = false;
    YStream* inner = nullptr;
    std::unique_ptr<Codec> codec;
    int64_t total = 0;
    bool ended = false;
    uint8_t inputBuffer[kInputSize];
    uint8_t outputBuffer[kOutputSize];
};
