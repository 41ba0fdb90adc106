#pragma once
#include <cstdint>

#include "io/streams/YStream.h"

struct z_stream_s;

// The most uncompressed bytes one run of a zlib or bzip2 stream may deliver
// (256 MiB by default); reading past it throws "Decompressed data exceeds the
// size limit." (code 256), so hostile data cannot make a reader produce
// without bound. Process-wide; any thread may read or set it.
void SetInflateLimit(int64_t bytes);
int64_t GetInflateLimit();

// Stream kind that deflates what is written to it into an inner stream, or
// inflates what is read from an inner stream, in the zlib format (two-byte
// header, Adler-32 trailer, 32 KiB window). Compressed bytes may pass through
// the byte scrambler. It holds both 4096-byte buffers itself and is usually
// placed on the stack.
// Threads: one thread at a time.
class YZlibStream : public YStream {
public:
    YZlibStream();
    // Ends the codec quietly (an unfinished compressor is released without
    // completing its output), then deletes the inner stream when owned.
    ~YZlibStream() override;

    // Ends any previous run, then starts compressing (writing) or
    // decompressing (reading) over inner. Quality 0 to 100 maps to zlib level
    // (quality - 1) / 10 clamped to 0..9; callers pass 100 (level 9). A null
    // inner stream leaves the stream idle. Throws "Could not initialize
    // deflating." / "Could not initialize inflating." (code 257).
    void Init(YStream* inner, bool compress, int32_t quality);
    // Ends the current run: releases an inflater; throws "ZLIB stream has not
    // been terminated." (code 256) for a compressor that was not finished.
    void Terminate();
    // Completes the compressed data and releases the deflater.
    virtual void Finish();

    void Write(const void* data, int64_t size) override;
    // Inflates into buffer; returns the bytes produced, 0 after the end.
    int64_t Read(void* buffer, int64_t size) override;
    YStream* GetSubStream() override { return inner; }
    // Uncompressed bytes written or delivered since Init.
    int64_t GetPosition() override { return total; }
    // Flushes the inner stream, not the compressor.
    void Flush() override;
    // True once decompression reached the end of the zlib data.
    bool IsEnd() override { return ended; }

    // Set after Init: compressed bytes pass through the byte scrambler.
    void SetScramble(bool on) { scramble = on; }
    bool GetScramble() const { return scramble; }
    // Set after Init: this run delivers at most bytes (and never more than
    // the process-wide limit); a negative count sets no limit of its own.
    void SetLimit(int64_t bytes) { limit = bytes; }
    // The last read refused for the limit.
    bool IsOverLimit() const { return overLimit; }
    // Set after Init: the destructor deletes the inner stream.
    void SetOwnsInner(bool owns) { ownsInner = owns; }
    bool GetOwnsInner() const { return ownsInner; }

private:
    static constexpr int kBufferSize = 4096;

    // Ends the codec without throwing; used by the destructor.
    void ReleaseCodec() noexcept;
    // Scrambles (when set) and writes produced compressed bytes.
    void WriteCompressed(int64_t count);

    bool compressing = false;
    YStream* inner = nullptr;
    bool ownsInner = false;
    z_stream_s* state = nullptr;
    int64_t total = 0;
    bool ended = false;
    int64_t limit = -1;
    bool overLimit = false;
    uint8_t scrambleKey = 0;
    bool scramble = false;
    uint8_t inputBuffer[kBufferSize];
    uint8_t outputBuffer[kBufferSize];
};
