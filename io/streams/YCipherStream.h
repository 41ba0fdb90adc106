#pragma once
#include <cstdint>

#include "core/YBigInteger.h"
#include "io/streams/YBufferingStream.h"

// The cipher streams below keep the block layouts and key files of earlier
// versions of the framework, which other files may hold. They are NOT fit
// for secrets: the RSA stream is textbook RSA without padding (equal blocks
// give equal cipher blocks, and a block can be altered undetected), and the
// Blowfish stream has no integrity check, a fixed zero starting chain and a
// final short block that is only XORed with the previous plain block. Use
// them for obscuring data, never for protecting it.

// The key operations that both cipher streams add to the block-buffering
// stream. Writing enciphers and passes the result to the inner stream (not
// owned); reading deciphers from it. A writer must call Finish. Writing or
// reading before the blocks are sized throws "Buffering stream has not been
// initialized." (code 258); with the blocks sized but no key, "The cipher
// stream has no key." (code 258).
// Threads: one thread at a time.
class YCipherStream : public YBufferingStream {
public:
    void Write(const void* data, int64_t size) override;
    int64_t Read(void* buffer, int64_t size) override;

    // Throws "Service \"set crypto key length\" is not implemented." (code 1)
    // unless the kind sizes its key by bits.
    virtual void SetKeyLength(int32_t bits);
    // A new random key from the system's random source; flag: see the kind.
    virtual void GenerateKey(bool flag) = 0;
    virtual void WriteKey(YStream& stream, bool flag) = 0;
    virtual void ReadKey(YStream& stream, bool flag) = 0;
    // Throws "Service \"set crypto-stream key in text form\" is not implemented." (code 1).
    virtual void SetKeyText(const YString& text);

protected:
    YCipherStream(YStream* inner, int32_t flag) : YBufferingStream(inner, flag) {}
    // Whether the key can encipher (writing) or decipher (reading).
    virtual bool HasKey(bool enciphering) const = 0;
    // Throws the no-key message once the blocks are sized and the key is missing.
    void CheckKey(bool enciphering) const;
};

// Textbook RSA over blocks: with W = ceil(bits / 64), plain blocks of 4W
// bytes become cipher blocks of 8W bytes (c = m^e mod n, each block read as
// little-endian 32-bit words); a final short plain block is filled with
// zeros, so reading gives back the padding too. Key file: the 2W modulus
// words, then the 2W words of the private (flag set) or public exponent,
// each word 4 bytes little-endian.
class YRSAStream : public YCipherStream {
public:
    // A key length of 0 leaves the stream unsized until SetKeyLength.
    YRSAStream(YStream* inner, int32_t flag, int32_t keyBits);

    // Sizes the blocks and the key values (new words zero; the key is kept
    // only as far as it fits). Throws "Invalid crypto key length." (code 0)
    // outside 1 ... kMaxKeyBits.
    void SetKeyLength(int32_t bits) override;
    // A new key pair: two different random probable primes of W words, the
    // public exponent 65537 or, with flag set, a random probable prime of 2W
    // words, and the private exponent its inverse modulo (p - 1)(q - 1).
    void GenerateKey(bool flag) override;
    // Modulus, then the private exponent (flag set) or the public one.
    void WriteKey(YStream& stream, bool flag) override;
    // The same layout back; a short stream throws "Could not read the
    // required data from stream." (code 256).
    void ReadKey(YStream& stream, bool flag) override;

    void EncryptBlock(const uint8_t* plainBlock, uint8_t* cipherBlock) override;
    void DecryptBlock(const uint8_t* cipherBlock, uint8_t* plainBlock) override;

    static constexpr int32_t kMaxKeyBits = 16384;

protected:
    bool HasKey(bool enciphering) const override;

private:
    // Reads or writes the 2W words of value as little-endian bytes.
    void ReadValue(YStream& stream, YBigInteger& value);
    void WriteValue(YStream& stream, const YBigInteger& value);

    // W; the modulus length is 8W bytes.
    int32_t quarterWords = 0;
    YBigInteger publicExponent;
    YBigInteger privateExponent;
    YBigInteger modulus;
    YBigInteger input;
    YBigInteger output;
};

// The published Blowfish block cipher: the P-array and S-boxes start from
// the hexadecimal digits of pi, and a key of 1 to 56 bytes is scheduled into
// them. Blocks are two 32-bit halves, left first.
// Threads: one thread at a time.
class YBlowfishCipher {
public:
    static constexpr int32_t kMaxKeyBytes = 56;

    YBlowfishCipher() noexcept = default;
    YBlowfishCipher(const YBlowfishCipher&) = delete;
    YBlowfishCipher& operator=(const YBlowfishCipher&) = delete;
    // Wipes the schedule.
    ~YBlowfishCipher();

    // Throws "Invalid crypto key length." (code 0) for a length outside 1 ... 56.
    void SetKey(const uint8_t* key, int32_t length);
    void Encrypt(uint32_t& left, uint32_t& right) const noexcept;
    void Decrypt(uint32_t& left, uint32_t& right) const noexcept;

private:
    uint32_t F(uint32_t x) const noexcept;

    uint32_t p[18] = {};
    uint32_t s[4][256] = {};
};

// Blowfish in cipher block chaining mode with 8-byte blocks and the
// framework's own framing: the key is always 56 bytes (a shorter text key is
// filled with zeros, so its schedule differs from the reference algorithm's
// for the short key), each block's halves are bytes 0-3 and 4-7 read as
// little-endian words, and a final short block is XORed with the last plain
// block instead of being enciphered, so cipher text and plain text have the
// same length. Key file: the 56 key bytes.
class YBlowfishStream : public YCipherStream {
public:
    static constexpr int32_t kKeyBytes = 56;

    // Without a key until GenerateKey, ReadKey or SetKeyString.
    YBlowfishStream(YStream* inner, int32_t flag);
    // Wipes the key.
    ~YBlowfishStream() override;

    // 56 random bytes from the system's random source; flag ignored.
    void GenerateKey(bool flag) override;
    void WriteKey(YStream& stream, bool flag) override;
    // Exactly 56 bytes; fewer throw "Could not read the required data from
    // stream." (code 256) and leave the key as it was.
    void ReadKey(YStream& stream, bool flag) override;
    // The first 56 characters of text, each reduced to its low 8 bits, then
    // zeros up to 56 bytes. An empty text throws "A cipher key text must not
    // be empty." (code 0).
    virtual void SetKeyString(const YString& text);

    void EncryptBlock(const uint8_t* plainBlock, uint8_t* cipherBlock) override;
    void DecryptBlock(const uint8_t* cipherBlock, uint8_t* plainBlock) override;

protected:
    bool HasKey(bool) const override { return hasKey; }

private:
    // Schedules the key bytes into the cipher.
    void UseKey();

    uint8_t key[kKeyBytes] = {};
    bool hasKey = false;
    YBlowfishCipher cipher;
};
