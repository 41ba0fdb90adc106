#pragma once
#include <cstdint>
#include <memory>

#include "io/streams/YStream.h"

// Write-only stream that computes a digest of everything written to it.
// Callers Reset, write the data in any chunks, Finish, and take the digest
// with WriteDigest. The base buffers input in blocks of blockSize bytes and
// hands each full block to ProcessBlock.
// Threads: one thread at a time.
class YHashStream : public YStream {
public:
    ~YHashStream() override;

    // Buffers data and runs ProcessBlock on each full block. Throws
    // "Cryptographic hash stream has not been initialized." (code 0) when the
    // stream has no block size.
    void Write(const void* data, int64_t size) override;

    // Starts a new digest.
    virtual void Reset();
    // Completes the digest; further writes need a Reset first.
    virtual void Finish();
    // Writes the GetDigestSize digest bytes to stream.
    virtual void WriteDigest(YStream& stream) = 0;
    virtual int32_t GetDigestSize() = 0;
    virtual void ProcessBlock(const uint8_t* block);

protected:
    // A block size of 0 or less gives no block buffer (the kind buffers itself).
    explicit YHashStream(int64_t blockSize);

    int64_t blockSize = 0;
    int64_t fillCount = 0;
    std::unique_ptr<uint8_t[]> block;
};

// MD5 (16-byte digest). Buffers its input itself.
class YMD5Stream : public YHashStream {
public:
    YMD5Stream();

    void Write(const void* data, int64_t size) override;
    void Reset() override;
    void Finish() override;
    void WriteDigest(YStream& stream) override;
    int32_t GetDigestSize() override { return 16; }

private:
    void Transform(const uint8_t* input);

    uint64_t bitCount = 0;
    uint8_t buffer[64] = {};
    uint32_t state[4] = {};
};

// RIPEMD-160 (20-byte digest) over the base's 64-byte blocks.
class YRIPEMD160Stream : public YHashStream {
public:
    YRIPEMD160Stream();

    void Reset() override;
    void Finish() override;
    void WriteDigest(YStream& stream) override;
    int32_t GetDigestSize() override { return 20; }
    void ProcessBlock(const uint8_t* input) override;

private:
    void Compress(const uint8_t* input);

    uint32_t state[5] = {};
    uint32_t countLow = 0;
    uint32_t countHigh = 0;
};
