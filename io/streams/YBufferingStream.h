#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "io/streams/YStream.h"

// What a block cipher stream does with each block: prepares a plain block
// before it is enciphered and a cipher block before it is deciphered,
// chains blocks after each step, and decides how a final short block is
// handled. Lengths are byte counts.
// Threads: belongs to its stream.
class YBlockMode {
public:
    virtual ~YBlockMode() = default;
    virtual void Init(int64_t plainLength, int64_t cipherLength) = 0;
    // length: the bytes the block holds (below the plain length only for the
    // final block). True: the block is to be enciphered; false: the mode has
    // turned it into the bytes to write as they are.
    virtual bool PrepareEncode(uint8_t* plainBlock, int64_t& length) = 0;
    // Returns the cipher block length.
    virtual int64_t AfterEncode(uint8_t* cipherBlock) = 0;
    // length: the bytes read for the block. True: the block is to be
    // deciphered; false: the mode has turned a short final block into plain bytes.
    virtual bool PrepareDecode(uint8_t* cipherBlock, int64_t& length) = 0;
    // Returns the plain block length.
    virtual int64_t AfterDecode(uint8_t* plainBlock) = 0;
};

// Every block enciphered on its own; a final short block is filled with zero
// bytes and enciphered too, so the cipher text is whole blocks (the RSA stream).
class YECBBlockMode : public YBlockMode {
public:
    void Init(int64_t plain, int64_t cipher) override;
    bool PrepareEncode(uint8_t* plainBlock, int64_t& length) override;
    int64_t AfterEncode(uint8_t*) override { return cipherLength; }
    bool PrepareDecode(uint8_t*, int64_t&) override { return true; }
    int64_t AfterDecode(uint8_t*) override { return plainLength; }

private:
    int64_t plainLength = 0;
    int64_t cipherLength = 0;
};

// Cipher block chaining: each plain block is XORed with the previous cipher
// block before it is enciphered. A final short block is not enciphered but
// XORed with the last full plain block (zeros when there was none), so the
// cipher text is exactly as long as the plain text (the Blowfish stream).
class YCBCBlockMode : public YBlockMode {
public:
    // Both chaining buffers start at zero.
    void Init(int64_t plain, int64_t cipher) override;
    bool PrepareEncode(uint8_t* plainBlock, int64_t& length) override;
    int64_t AfterEncode(uint8_t* cipherBlock) override;
    bool PrepareDecode(uint8_t* cipherBlock, int64_t& length) override;
    int64_t AfterDecode(uint8_t* plainBlock) override;

private:
    // XORs the first min(length, chained bytes) bytes with the last plain block.
    void MaskShortBlock(uint8_t* block, int64_t length) const;

    int64_t plainLength = 0;
    int64_t cipherLength = 0;
    // The last plain block; while reading, the kept cipher bytes in between.
    std::vector<uint8_t> lastPlain;
    // The last cipher block; min(plain, cipher length) bytes, as lastPlain.
    std::vector<uint8_t> chaining;
    int64_t lastLength = 0;
};

// The base of the block cipher streams: collects written bytes into plain
// blocks, has each full block enciphered by its kind and written to the
// inner stream (not owned), and does the reverse when reading, with a block
// mode deciding what happens to each block and to a final short block. A
// writer must call Finish, or the last partial block is lost. Seeking only
// skips forward by reading; position, size, flush and end test are not
// offered.
// Threads: one thread at a time.
class YBufferingStream : public YStream {
public:
    ~YBufferingStream() override;

    // Throws "Buffering stream has not been initialized." (code 258) before
    // the kind has set up the blocks.
    void Write(const void* data, int64_t size) override;
    // Returns size unless the inner stream runs dry; as Write before set-up.
    int64_t Read(void* buffer, int64_t size) override;
    // Writes the buffered partial block as the mode says.
    virtual void Finish();
    virtual void EncryptBlock(const uint8_t* plainBlock, uint8_t* cipherBlock) = 0;
    virtual void DecryptBlock(const uint8_t* cipherBlock, uint8_t* plainBlock) = 0;

protected:
    // flag is kept for the kinds; the buffering does not look at it.
    YBufferingStream(YStream* inner, int32_t flag) : inner(inner), flag(flag) {}

    // Sizes both blocks (dropping anything buffered), installs mode when one
    // is given (else keeps the installed one) and initialises the mode with
    // the two lengths.
    void SetUpBlocks(int64_t plainLength, int64_t cipherLength, std::unique_ptr<YBlockMode> mode);

    YStream* GetInner() const noexcept { return inner; }
    int32_t GetFlag() const noexcept { return flag; }
    YBlockMode* GetBlockMode() const noexcept { return blockMode.get(); }
    int64_t GetPlainLength() const noexcept { return int64_t(plainBlock.size()); }
    int64_t GetCipherLength() const noexcept { return int64_t(cipherBlock.size()); }

private:
    void CheckSetUp() const;
    // Enciphers the full plain block (as the mode allows) and writes it out.
    void EmitPlainBlock(int64_t length);
    // Reads until the cipher block is full or the inner stream ends; returns
    // the bytes read. A stream that delivers in chunks (a socket) still
    // gives whole blocks.
    int64_t FillCipherBlock();

    YStream* inner;
    int32_t flag;
    std::vector<uint8_t> plainBlock;
    std::vector<uint8_t> cipherBlock;
    // Writing: bytes collected in the plain block. Reading: the next unread
    // byte of the current deciphered block (0 when none is pending).
    int64_t plainFill = 0;
    // Reading: the next unread byte of a pending short final block (0 when none).
    int64_t cipherFill = 0;
    // The bytes read for that short block.
    int64_t shortLength = 0;
    std::unique_ptr<YBlockMode> blockMode;
};
